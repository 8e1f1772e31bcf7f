/*
 * Reads windows and pixels from the X server and watches for desktop switches. windowList() and
 * grab() each open a connection for the one call, while DesktopWatch keeps its own for as long as
 * it lives. When Qt does not run on xcb, the list is empty, the picture comes from Qt and the
 * watch stays silent.
 */
#include "SnipScreen.h"

#include "platform/screen/WindowList.h"
#include "platform/screen/X11Display.h"
#include "platform/screen/X11ImageGrabber.h"
#include "ui/util/NativePixels.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QPixmap>
#include <QScreen>
#include <unistd.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace zuv::platform::screen;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

QList<SnipUtil::WindowInfo> SnipScreen::windowList()
{
    QList<SnipUtil::WindowInfo> out;
    if (!onX11()) return out;
    auto display = X11Display::open();
    if (!display) return out;
    const int self = int(::getpid());
    for (const StackedWindow& w : listStackedWindows(*display)) {
        if (!w.normalLayer || !w.visible || !w.onCurrentDesktop || w.pid == self) continue;
        SnipUtil::WindowInfo info;
        // The X server reports pixels; the selection compares against Qt's scaled coordinates.
        info.bounds = fromNativePixels(QRectF(w.x, w.y, w.width, w.height));
        info.layer = 0;
        out.append(info);
    }
    return out;
}

QImage SnipScreen::grab(QScreen* screen)
{
    if (!screen) return {};
    if (onX11()) {
        if (auto display = X11Display::open()) {
            const double ratio = screen->devicePixelRatio();
            // On a scaled desktop Qt keeps each screen's corner where the X server has it and
            // scales only the size: scaling the corner too grabs the screen beside it.
            const QRect g = screen->geometry();
            RootImageGrabber grabber(*display);
            DesktopFrame frame;
            // A screen at x 2560 with 1280 by 720 points and a ratio of 2 is read as 2560 by 1440
            // pixels from x 2560.
            if (grabber.grab(g.x(), g.y(), qRound(g.width() * ratio), qRound(g.height() * ratio), frame)) {
                QImage image(frame.pixels.data(), frame.width, frame.height, frame.stride,
                             QImage::Format_RGB32);
                // The first image only wraps the frame's buffer, so a deep copy is needed to
                // outlive it.
                QImage copy = image.copy();
                copy.setDevicePixelRatio(ratio);
                return copy;
            }
        }
    }
    return screen->grabWindow(0).toImage();
}

struct SnipScreen::DesktopWatch::X {
    std::unique_ptr<X11Display> display;
    Atom currentDesktop = None;
    QSocketNotifier* notifier = nullptr;
};

SnipScreen::DesktopWatch::DesktopWatch(QObject* parent) : QObject(parent)
{
    // Without a connection m_x stays null; drain() is then not reached, as only the notifier calls
    // it.
    if (!onX11()) return;
    auto display = X11Display::open();
    if (!display) return;
    m_x = std::make_unique<X>();
    m_x->display = std::move(display);
    Display* d = m_x->display->display();
    m_x->currentDesktop = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    XSelectInput(d, m_x->display->rootWindow(), PropertyChangeMask);
    // Xlib buffers requests, and without the flush the event selection might never reach the
    // server.
    XFlush(d);
    m_x->notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(m_x->notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

// Defined here because unique_ptr needs the complete X to delete it.
SnipScreen::DesktopWatch::~DesktopWatch() = default;

void SnipScreen::DesktopWatch::drain()
{
    Display* d = m_x->display->display();
    bool changed = false;
    // XNextEvent() blocks on an empty queue, hence the XPending() test. Several switches read in
    // one go give one signal.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == m_x->currentDesktop) changed = true;
    }
    if (changed) emit desktopChanged();
}
