#include "MacWidgetHelper.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/system/NotificationCenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>

#include <mutex>

namespace {

// Keeps a window's content at a fixed width:height while the user resizes it.
class AspectRatioKeeper : public QObject {
public:
    AspectRatioKeeper(QWidget* window, QSize ratio) : QObject(window), m_ratio(ratio) {}
    void setRatio(QSize ratio) { m_ratio = ratio; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !m_adjusting && m_ratio.width() > 0) {
            auto* window = static_cast<QWidget*>(watched);
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            const int wanted = static_cast<int>(static_cast<qint64>(size.width()) * m_ratio.height() / m_ratio.width());
            if (wanted != size.height() && !window->isMaximized() && !window->isFullScreen()) {
                m_adjusting = true;
                window->resize(size.width(), wanted);
                m_adjusting = false;
            }
        }
        return false;
    }

private:
    QSize m_ratio;
    bool m_adjusting = false;
};

std::mutex g_handlerMutex;
NativeWindowHandlers g_handlers;

NativeWindowHandlers handlers()
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return g_handlers;
}

} // namespace

void MacWidgetHelper::putItOnScreenTop(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true); // _NET_WM_STATE_ABOVE on X11
    if (visible)
        window->show();
    window->raise();
}

QSize MacWidgetHelper::fixedRatioFor(int frameHeight, int contentHeight)
{
    return QSize(1280, frameHeight - contentHeight + 720);
}

void MacWidgetHelper::makeMainWindowFixedRatio(QWidget* widget)
{
    if (!widget || !widget->window()->windowHandle())
        return;
    QWidget* window = widget->window();
    // The window system draws the title bar outside the widget, so the content itself keeps 1280:720.
    const QSize ratio(1280, 720);
    if (auto* keeper = window->findChild<AspectRatioKeeper*>(QString(), Qt::FindDirectChildrenOnly)) {
        keeper->setRatio(ratio);
        return;
    }
    auto* keeper = new AspectRatioKeeper(window, ratio);
    window->installEventFilter(keeper);
}

intptr_t MacWidgetHelper::getWidgetId(QWidget* widget)
{
    if (!widget)
        return 0;
    QWidget* window = widget->window();
    if (!window->testAttribute(Qt::WA_WState_Created) || !window->internalWinId())
        return 0;
    return static_cast<intptr_t>(window->winId());
}

void MacWidgetHelper::setParticipantNumberChangedHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_handlers.participantNumberChanged = std::move(handler);
}

void MacWidgetHelper::setNativeWindowHandlers(NativeWindowHandlers replacement)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_handlers = std::move(replacement);
}

NativeWindowHandlers MacWidgetHelper::nativeWindowHandlers()
{
    return handlers();
}

void MacWidgetHelper::notifyParticipantNumberChanged()
{
    zuv::platform::MainQueue::post([] {
        if (const auto handler = handlers().participantNumberChanged)
            handler();
    });
}

void MacWidgetHelper::muteLocalVideo()
{
    if (const auto handler = handlers().muteLocalVideo)
        handler();
}

void MacWidgetHelper::notifyExternalVideoCaptureStateChanged(const QString& deviceId, int state)
{
    if (const auto handler = handlers().externalVideoCaptureStateChanged)
        handler(deviceId, state != 0);
}

void MacWidgetHelper::enterFloatModeView(QWidget* widget)
{
    if (const auto handler = handlers().showVoiceActiveWindow)
        handler(widget);
}

void MacWidgetHelper::hideVOAView()
{
    if (const auto handler = handlers().hideVoiceActiveWindow)
        handler();
}

void MacWidgetHelper::updateSpeakerName(const QString& name)
{
    if (const auto handler = handlers().updateSpeakerContent)
        handler(name);
}

void MacWidgetHelper::mockMouseRelease(QWidget* widget)
{
    if (!widget)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), widget->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

QString MacWidgetHelper::quitWhenSystemSleepHint()
{
    const QString text = QCoreApplication::translate("Meeting", "QuitWhenSystemSleep");
    return text == QLatin1String("QuitWhenSystemSleep") ? QString() : text;
}

void MacWidgetHelper::postShouldStartRTCNotification()
{
    zuv::platform::NotificationCenter::defaultCenter().post("ShouldStartRTCStaticVariable");
}

void MacWidgetHelper::postShouldStopRTCNotification()
{
    zuv::platform::NotificationCenter::defaultCenter().post("ShouldStopRTCStaticVariable");
}

void ClearListItems(QListWidget* list)
{
    if (!list)
        return;
    list->setCurrentItem(nullptr);
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (QWidget* w = list->itemWidget(item)) {
            list->removeItemWidget(item);
            delete w;
        }
    }
    list->clear();
}

void ClearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            ClearLayout(nested); // stays, empty, as a child of its parent layout
        } else if (QWidget* widget = item->widget()) {
            delete item;
            delete widget;
        } else {
            delete item;
        }
    }
}

QListWidgetItem* TakeListItem(QListWidget* list, int row)
{
    if (!list)
        return nullptr;
    if (QListWidgetItem* item = list->item(row)) {
        if (QWidget* w = list->itemWidget(item)) {
            list->removeItemWidget(item);
            delete w;
        }
    }
    return list->takeItem(row);
}

void DeleteListItem(QListWidget* list, QListWidgetItem* item)
{
    if (!list || !item)
        return;
    if (QWidget* w = list->itemWidget(item)) {
        list->removeItemWidget(item);
        delete w;
    }
    delete item;
}
