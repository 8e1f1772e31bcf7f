#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuv::platform::screen {

class X11Display;

struct WindowInfo {
    std::uint64_t id = 0;  // the X window id
    std::string title;
};

// The managed top-level windows the window manager lists (_NET_CLIENT_LIST), in its order.
std::vector<WindowInfo> listWindows(X11Display& display);

// Where a window is now, from its X attributes; nothing when it no longer exists.
struct WindowGeometry {
    int x = 0, y = 0;  // root coordinates of the window's inside
    int width = 0, height = 0;
    int border = 0;
    bool viewable = false;
};
std::optional<WindowGeometry> windowGeometry(X11Display& display, std::uint64_t window);

// The managed top-level window that holds `window` (itself when it is one, else the nearest such
// ancestor: a native child window of a program's window); 0 when none does or it is gone.
std::uint64_t topLevelOf(X11Display& display, std::uint64_t window);

// A top-level window as the window manager stacks it, with what a share picker needs to know.
struct StackedWindow {
    std::uint64_t id = 0;
    std::string title;      // _NET_WM_NAME, else WM_NAME
    std::string ownerName;  // the WM_CLASS class, else the name of the _NET_WM_PID process
    int pid = 0;            // _NET_WM_PID, 0 when unknown
    int x = 0, y = 0, width = 0, height = 0;  // the inside, in root coordinates
    bool normalLayer = false;  // a normal or dialog window (no type counts as normal)
    bool visible = false;      // mapped and not fully transparent (_NET_WM_WINDOW_OPACITY 0)
    bool onCurrentDesktop = true;
};

// Front to back (_NET_CLIENT_LIST_STACKING read from its top); windows gone meanwhile are left out.
std::vector<StackedWindow> listStackedWindows(X11Display& display);

// Asks the window manager to raise and focus the window (_NET_ACTIVE_WINDOW).
bool activateWindow(X11Display& display, std::uint64_t window);

// The largest icon of the window (_NET_WM_ICON) as 32-bit ARGB pixels, row by row.
struct WindowIcon {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};
std::optional<WindowIcon> windowIcon(X11Display& display, std::uint64_t window);

}  // namespace zuv::platform::screen
