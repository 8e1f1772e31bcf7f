/*
 * Fills the device combos and handles the volume sliders for the dialogs that deal with audio
 * devices. The two fill functions differ only in the list they take from the audio context and
 * share one template for the rest; the caller supplies the function that makes an entry's text.
 * Nothing is kept between calls.
 */
#include "DeviceControls.h"

#include <ConferenceText.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSlider>

#include <cmath>

#include <zuvsdk/IAudioSettingContext.h>

namespace device_controls {

namespace {

template <typename Item>
int fill(QComboBox* combo, ZUVSDK::IList<Item*>* list,
         const std::function<QString(const QString& id, const QString& name)>& text)
{
    // Clearing and inserting both move the current index. Unblocked, that would run the dialog's
    // currentIndexChanged slot, which switches the device in use.
    QSignalBlocker block(combo);
    combo->clear();
    const int count = list ? list->count() : 0;
    int selection = 0;
    for (int i = 0; i < count; ++i) {
        Item* item = list->item(i);
        if (!item) continue;
        const QString id = fromWide(item->getDeviceId());
        combo->insertItem(i, text(id, fromWide(item->getDeviceName())), id);
        if (item->isSelected()) selection = i;
    }
    if (count > 0) combo->setCurrentIndex(selection);
    return count;
}

}  // namespace

QString listText(const QString& rawName)
{
    QString name = rawName;
    // Case matters here and 7 is the length of "default". translate() returns its source text when
    // it knows no translation, so a name like "USB Mic" passes through unchanged.
    const int at = name.indexOf(QLatin1String("default"));
    if (at >= 0) name.replace(at, 7, QCoreApplication::translate("QApplication", "default"));
    return QCoreApplication::translate("QApplication", name.toUtf8().constData());
}

int fillSpeakers(QComboBox* combo, ZUVSDK::IAudioSettingContext* audio,
                 const std::function<QString(const QString&, const QString&)>& text)
{
    return fill(combo, audio ? audio->getSpeakerList() : nullptr, text);
}

int fillMicrophones(QComboBox* combo, ZUVSDK::IAudioSettingContext* audio,
                    const std::function<QString(const QString&, const QString&)>& text)
{
    return fill(combo, audio ? audio->getMicList() : nullptr, text);
}

bool handleVolumeSlider(QSlider* slider, QEvent* event, const std::function<void(int)>& apply)
{
    if (!slider || !slider->isEnabled()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && mouse->button() != Qt::LeftButton) return false;
            // Calling event() directly bypasses the event filters, so a filter that called this
            // function is not entered again. The setValue() below then replaces whatever step the
            // slider took by itself.
            slider->event(event);
            const int r = int(std::lround(mouse->position().x()));
            const int w = slider->width();
            // With a range of 0 to 255 and a width of 200, a press at x = 50 gives 63.75 + 0.5,
            // cut to 64. A drag past either end is held within the range by setValue(). The width
            // check avoids a division by zero.
            if (w > 0) slider->setValue(int(slider->minimum() + double(slider->maximum() - slider->minimum()) * r / w + 0.5));
            return true;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::MouseButtonRelease:
            if (apply) apply(slider->value());
            // The release is not consumed, so the slider sees it too and ends its own pressed
            // state.
            return false;
        default:
            return false;
    }
}

}  // namespace device_controls
