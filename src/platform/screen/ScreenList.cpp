/*
 * Asks RandR for the monitors and falls back to the root window when that yields none, so the
 * returned list is never empty.
 */
#include "ScreenList.h"

#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace zuv::platform::screen {

std::vector<DisplayInfo> listDisplays(X11Display& x11)
{
    Display* dpy = x11.display();
    std::vector<DisplayInfo> displays;
    if (x11.hasRandr()) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(dpy, x11.rootWindow(), True, &count);
        for (int i = 0; i < count; ++i) {
            DisplayInfo info;
            info.id = monitors[i].name;
            if (char* name = XGetAtomName(dpy, monitors[i].name)) {
                info.name = name;
                XFree(name);
            }
            info.x = monitors[i].x;
            info.y = monitors[i].y;
            info.width = monitors[i].width;
            info.height = monitors[i].height;
            info.primary = monitors[i].primary;
            displays.push_back(info);
        }
        if (monitors) XRRFreeMonitors(monitors);
        // Stable, so the other monitors keep the server's order: A, B (primary), C becomes B, A,
        // C.
        std::stable_partition(displays.begin(), displays.end(), [](const DisplayInfo& d) { return d.primary; });
    }
    if (displays.empty()) {
        Screen* screen = DefaultScreenOfDisplay(dpy);
        // The id is the root window's here, not a name atom; it serves equally for finding the
        // display again by comparison.
        displays.push_back({x11.rootWindow(), "screen", 0, 0, WidthOfScreen(screen), HeightOfScreen(screen), true});
    }
    return displays;
}

}  // namespace zuv::platform::screen
