#pragma once

// Keeping the display awake and hearing about displays that go away or fall asleep.
// The display is kept awake through the session bus's org.freedesktop.ScreenSaver (Inhibit /
// UnInhibit); without a session bus or that service the request is a logged no-op.
// Display events reach observers of the default NotificationCenter under the names below: a removed
// screen (QGuiApplication::screenRemoved) and the screen saver turning active (ActiveChanged(true)).

#include <QString>
#include <cstdint>

namespace zuv::platform {

inline constexpr const char* kDisplayRemovedNotification = "zuv.display.removed";  // userInfo "name"
inline constexpr const char* kScreensDidSleepNotification = "zuv.display.screensDidSleep";

class DisplayPower {
public:
    // The cookie of the inhibition, 0 when nothing could be inhibited (no bus, no service, refused).
    static std::uint32_t preventDisplaySleep(const QString& application, const QString& reason);
    // False when the cookie is 0 or the service refused it.
    static bool allowDisplaySleep(std::uint32_t cookie);

    // Starts forwarding the screen and screen-saver signals into the notifications above; done once,
    // on the application's thread. Without a Qt application it does nothing.
    static void watchDisplays();

    // Test hooks: post the notifications as the platform would.
    static void simulateDisplayRemoved(const QString& name);
    static void simulateScreensDidSleep();
};

}  // namespace zuv::platform
