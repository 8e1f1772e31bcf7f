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

class OwnedWindowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before Qt maps the window: the hint is set once it has.
        if (event->type() == QEvent::Show && watched->isWidgetType() && owned(static_cast<QWidget*>(watched))) {
            QPointer<QWidget> w = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this, [w] { if (w) mark(w); }, Qt::QueuedConnection);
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

}  // namespace zuv::platform
