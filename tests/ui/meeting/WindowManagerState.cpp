#include "WindowManagerState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

int windowManagerState(unsigned long window)
{
    static Display* display = XOpenDisplay(nullptr);  // a connection of its own, for the test's life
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
        if (format == 32 && count >= 1) state = int(reinterpret_cast<const unsigned long*>(data)[0]);
        XFree(data);
    }
    return state;
}
