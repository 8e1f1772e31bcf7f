#include "OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

// Last: Xlib defines names the Qt headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zuv::platform {
namespace {

Display* qtDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// A request to the window manager about a managed window, as a client sends it once it mapped it.
void askWindowManager(Display* display, ::Window window, const char* message, long a, long b)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool owned(const QWidget* w)
{
    return w->isWindow() && w->windowType() == Qt::Window && w->parentWidget();
}

// On Qt's own connection, so the hint follows the map request Qt sent (Qt clears the property of a
// plain window each time it maps it).
void mark(QWidget* w)
{
    Display* display = qtDisplay();
    if (!display || !w->isVisible() || !owned(w)) return;
    const WId owner = w->parentWidget()->window()->internalWinId();
    const WId self = w->internalWinId();
    if (!owner || !self || owner == self) return;
    XSetTransientForHint(display, ::Window(self), ::Window(owner));
    XFlush(display);
}

bool keptAbove(const QWidget* w)
{
    return w->isWindow() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Qt writes the state for the map, but a window manager that lets go of the window's last map only
// after that write (a busy one, the window hidden and shown again) forgets it; asked once mapped,
// the state holds.
void askKeptAbove(QWidget* w)
{
    Display* display = qtDisplay();
    if (!display || !w->isVisible() || !keptAbove(w) || !w->internalWinId()) return;
    constexpr long kAdd = 1;
    askWindowManager(display, ::Window(w->internalWinId()), "_NET_WM_STATE", kAdd,
                     long(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)));
    XFlush(display);
}

class OwnedWindowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before Qt maps the window: the hint and the state are set once it has.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (owned(widget) || keptAbove(widget)) {
                QPointer<QWidget> w = widget;
                QMetaObject::invokeMethod(
                    this, [w] { if (w) { mark(w); askKeptAbove(w); } }, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

}  // namespace

void keepOwnedWindowsAbove()
{
    if (!qApp || !qtDisplay()) return;
    static OwnedWindowFilter* filter = nullptr;
    if (filter) return;
    filter = new OwnedWindowFilter(qApp);
    qApp->installEventFilter(filter);
}

unsigned long transientOwnerOf(QWidget* window)
{
    Display* display = qtDisplay();
    if (!display || !window || !window->internalWinId()) return 0;
    ::Window owner = 0;
    if (!XGetTransientForHint(display, ::Window(window->internalWinId()), &owner)) return 0;
    return owner;
}

namespace {

void putOnEveryDesktop(QWidget* w)
{
    Display* display = qtDisplay();
    if (!display || !w->isVisible() || !w->internalWinId()) return;
    const ::Window self = ::Window(w->internalWinId());
    constexpr long kAllDesktops = 0xFFFFFFFF;
    constexpr long kAdd = 1;
    askWindowManager(display, self, "_NET_WM_DESKTOP", kAllDesktops, 0);
    askWindowManager(display, self, "_NET_WM_STATE", kAdd, long(XInternAtom(display, "_NET_WM_STATE_STICKY", False)));
    XFlush(display);
}

class EveryDesktopFilter : public QObject {
public:
    explicit EveryDesktopFilter(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown again, the window comes back on the desktop in view: asked once more after the map.
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> w = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this, [w] { if (w) putOnEveryDesktop(w); }, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void keepOnEveryDesktop(QWidget* window)
{
    if (!window || !qtDisplay() || window->findChild<EveryDesktopFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new EveryDesktopFilter(window);
    if (window->isVisible()) putOnEveryDesktop(window);
}

}  // namespace zuv::platform
