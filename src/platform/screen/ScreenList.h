#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuv::platform::screen {

class X11Display;

// One monitor of the X screen, in root-window coordinates.
struct DisplayInfo {
    std::uint64_t id = 0;  // the monitor's name atom; stable while the monitor exists
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

// The RandR monitors in the order the Qt screens list them (primary first); the whole root
// window as one display when the server has no monitors to tell.
std::vector<DisplayInfo> listDisplays(X11Display& display);

}  // namespace zuv::platform::screen
