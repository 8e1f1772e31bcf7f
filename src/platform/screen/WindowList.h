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

}  // namespace zuv::platform::screen
