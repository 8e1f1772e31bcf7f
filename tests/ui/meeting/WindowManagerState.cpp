/*
 * Reads what the window manager has written on a window, and asks it for full screen, over an X
 * connection separate from Qt's. Without a display, or when the property is absent or of another
 * type, the readers answer 0 or false. The window manager acts in its own time, so a caller has to
 * poll after a request.
 */
#include "WindowManagerState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
Display* connection()
{
    // Opened once, on first use; a failed open is kept as null and not tried again.
    static Display* display = XOpenDisplay(nullptr);  // a connection of its own, for the test's life
    return display;
}
}  // namespace

int windowManagerState(unsigned long window)
{
    Display* display = connection();
    if (!display) return 0;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int state = 0;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib hands out items of format 32 as unsigned long, which is 8 bytes on 64-bit Linux, so
        // reading them as 32-bit integers would go wrong.
        if (format == 32 && count >= 1) state = int(reinterpret_cast<const unsigned long*>(data)[0]);
        XFree(data);
    }
    return state;
}

bool windowManagerFullScreen(unsigned long window)
{
    Display* display = connection();
    if (!display) return false;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool full = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; format == 32 && i < count; ++i) full = full || atoms[i] == fullScreen;
        XFree(data);
    }
    return full;
}

void askWindowManagerFullScreen(unsigned long window, bool full)
{
    Display* display = connection();
    if (!display) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = full ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 2;  // from a pager: the user asked for it
    // Goes to the root window with these masks because that is where a window manager listens for
    // requests.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // XSendEvent only fills the output buffer; without the flush the request could wait there.
    XFlush(display);
}
