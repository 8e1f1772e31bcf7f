// The DPMS level of the X server, kept apart: the X headers' macros clash with Qt's names, so
// they come after every Qt header.

// clang-format off
#include "DisplayPower.h"

#include <cstdlib>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
// clang-format on

namespace zuv::platform {

DisplayPowerLevel DisplaySleepWatch::x11PowerLevel()
{
    // One connection of its own for the program's life, opened on the first reading.
    static std::once_flag opened;
    static Display* display = nullptr;
    static bool dpms = false;
    std::call_once(opened, [] {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        display = XOpenDisplay(name);
        int event = 0, error = 0;
        dpms = display && DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    });
    if (!display || !dpms) return DisplayPowerLevel::Unknown;
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(display, &level, &enabled)) return DisplayPowerLevel::Unknown;
    // With DPMS off the server never powers the displays down.
    if (!enabled || level == DPMSModeOn) return DisplayPowerLevel::On;
    return DisplayPowerLevel::Asleep;  // standby, suspend or off
}

}  // namespace zuv::platform
