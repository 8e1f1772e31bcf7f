/*
 * Asks the X server whether a pointer button is down, and emits released when a watch finds none
 * left down. pointerButtonHeld() polls over one process-wide connection, while a
 * PointerReleaseWatch opens its own on the first successful watch() and keeps it until
 * destruction. watch() selects raw releases on the root window, a socket notifier hands them to
 * readEvents(), and stop() drops the selection before released is emitted.
 */
#include "PointerButtons.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace zuv::platform {

namespace {

bool buttonHeldOn(Display* display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    // The mask carries modifier keys too: Shift alone makes it nonzero but sets no button bit, so
    // the answer is false.
    return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

}  // namespace

bool pointerButtonHeld()
{
    // One connection for the process, opened on first use.
    static Display* display = XOpenDisplay(nullptr);
    return display && buttonHeldOn(display);
}

struct PointerReleaseWatch::Impl {
    Display* display = nullptr;
    int inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    bool watching = false;
};

PointerReleaseWatch::PointerReleaseWatch(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>()) {}

PointerReleaseWatch::~PointerReleaseWatch()
{
    // The notifier listens on the connection's descriptor, so it goes before the display is
    // closed.
    m_impl->notifier.reset();
    if (m_impl->display) XCloseDisplay(m_impl->display);
}

bool PointerReleaseWatch::watch()
{
    if (!m_impl->display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        int event = 0, error = 0, major = 2, minor = 1;  // raw events under grabs: 2.1
        if (!XQueryExtension(display, "XInputExtension", &m_impl->inputOpcode, &event, &error) ||
            XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
            XCloseDisplay(display);
            return false;
        }
        m_impl->display = display;
        m_impl->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        connect(m_impl->notifier.get(), &QSocketNotifier::activated, this, &PointerReleaseWatch::readEvents);
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_impl->display, DefaultRootWindow(m_impl->display), &mask, 1);
    XSync(m_impl->display, False);
    m_impl->watching = true;
    // Let go before the selection took hold: told all the same.
    if (!buttonHeldOn(m_impl->display))
        QMetaObject::invokeMethod(this, [this] {
            if (!m_impl->watching) return;
            stop();
            emit released();
        }, Qt::QueuedConnection);
    // The round trips above can already have moved events from the socket into Xlib's queue, where
    // the notifier would not see them.
    readEvents();
    return true;
}

void PointerReleaseWatch::stop()
{
    if (!m_impl->watching) return;
    m_impl->watching = false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_impl->display, DefaultRootWindow(m_impl->display), &mask, 1);
    XFlush(m_impl->display);
}

void PointerReleaseWatch::readEvents()
{
    if (!m_impl->display) return;
    bool let = false;
    while (XPending(m_impl->display)) {
        XEvent event;
        XNextEvent(m_impl->display, &event);
        if (event.type == GenericEvent && event.xcookie.extension == m_impl->inputOpcode &&
            event.xcookie.evtype == XI_RawButtonRelease)
            let = true;
    }
    // With two buttons down, letting one go leaves the other's bit set, so the watch goes on until
    // the last release.
    if (let && m_impl->watching && !buttonHeldOn(m_impl->display)) {
        // Stopped before the signal, so a slot may call watch() again without this stop ending the
        // new watch.
        stop();
        emit released();
    }
}

}  // namespace zuv::platform
