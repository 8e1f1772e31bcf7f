#include "MacWidgetHelper.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/system/NotificationCenter.h"
#include "window/PointerButtons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <mutex>

namespace {

// Keeps a window's content at a fixed width:height where the user resizes it. The window manager
// resizes for the user with a pointer button down (in its own grab): each such step is set to the
// ratio, and once the button is up the size the drag left, and the window manager's next one
// (openbox puts the pointer's size back as it ends the drag). The program's own resizes, and
// those of the window system that are none of the user's (full screen, maximised, put back from
// either), stay as they come.
class AspectRatioKeeper : public QObject {
public:
    AspectRatioKeeper(QWidget* window, QSize ratio) : QObject(window), m_window(window), m_ratio(ratio)
    {
        connect(&m_release, &zuv::platform::PointerReleaseWatch::released, this, [this] {
            m_dragging = false;
            m_closing = true;
            keep(m_window->size(), true, false);
        });
    }
    void setRatio(QSize ratio) { m_ratio = ratio; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            forget();
        } else if (event->type() == QEvent::Resize && !m_adjusting) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (!event->spontaneous() || !normal()) {
                forget();
            } else if (zuv::platform::pointerButtonHeld()) {
                if (!m_dragging) {
                    m_dragging = true;
                    m_closing = false;
                    m_dragFrom = resize->oldSize();
                    m_asked = QSize();
                    // Without XInput 2 the window manager's next size of its own ends the drag.
                    m_release.watch();
                }
                keep(resize->size(), false);
            } else if (m_dragging || m_closing) {
                // The window manager's last size of the drag, before or after the release was told.
                m_closing = false;
                keep(resize->size(), true);
            }
        }
        return false;
    }

private:
    bool normal() const { return (m_window->windowState() & ~Qt::WindowActive) == Qt::WindowNoState; }

    void forget()
    {
        m_release.stop();
        m_dragging = m_closing = false;
        m_dragFrom = m_asked = QSize();
        ++m_turn;  // what was asked and not yet done is dropped
    }

    // The side the user moved most since the drag began decides the other; read from the window
    // manager's sizes alone (`step`), not from those the keeper asked for.
    void keep(QSize size, bool last, bool step = true)
    {
        if (m_ratio.width() <= 0 || m_ratio.height() <= 0 || !m_dragFrom.isValid()) return;
        if (step) {
            const qint64 widthMoved = qAbs(size.width() - m_dragFrom.width()) * qint64(m_ratio.height());
            const qint64 heightMoved = qAbs(size.height() - m_dragFrom.height()) * qint64(m_ratio.width());
            m_heightDecides = heightMoved > widthMoved;
        }
        QSize wanted = size;
        if (m_heightDecides)
            wanted.setWidth(int(qint64(size.height()) * m_ratio.width() / m_ratio.height()));
        else
            wanted.setHeight(int(qint64(size.width()) * m_ratio.height() / m_ratio.width()));
        // A window manager that will not take the size asked (a limit of its own) is asked once a
        // step, not again at each answer.
        if (wanted == size || (!last && wanted == m_asked)) return;
        m_asked = wanted;
        // After this event: the window takes the window manager's size in full first.
        QMetaObject::invokeMethod(this, [this, wanted, turn = m_turn] {
            if (turn != m_turn || !normal()) return;
            m_adjusting = true;
            m_window->resize(wanted);
            m_adjusting = false;
        }, Qt::QueuedConnection);
    }

    QWidget* m_window;  // owns the keeper
    QSize m_ratio;
    zuv::platform::PointerReleaseWatch m_release;
    bool m_dragging = false;  // a button is held since the drag's first step
    bool m_closing = false;   // let go: the window manager's next size is the drag's last
    QSize m_dragFrom;         // the size before the user's last drag
    QSize m_asked;            // the size last asked for in it
    bool m_heightDecides = false;
    bool m_adjusting = false;
    unsigned m_turn = 0;      // counts what ends a drag's asking: the program's resizes, state changes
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
    if (!widget)
        return;
    // No native window needed: the UI entry asks before the window first shows.
    QWidget* window = widget->window();
    // The window system draws the title bar outside the widget, so the content itself keeps 1280:720.
    const QSize ratio(1280, 720);
    // The keeper has no meta-object of its own, so findChild would take any child for it: look by its type.
    for (QObject* child : window->children()) {
        if (auto* keeper = dynamic_cast<AspectRatioKeeper*>(child)) {
            keeper->setRatio(ratio);
            return;
        }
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
