#pragma once

// Keeping the display awake and hearing about displays that go away or fall asleep.
// The display is kept awake through the session bus's org.freedesktop.ScreenSaver (Inhibit /
// UnInhibit); without a session bus or that service the request is a logged no-op.
// Display events reach observers of the default NotificationCenter under the names below: a removed
// screen (QGuiApplication::screenRemoved) and the displays powering down (the X server's DPMS level
// leaving "on", or logind announcing that the machine goes to sleep). A screen saver or a locked
// screen alone is not the displays falling asleep.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace zuv::platform {

inline constexpr const char* kDisplayRemovedNotification = "zuv.display.removed";  // userInfo "name"
inline constexpr const char* kScreensDidSleepNotification = "zuv.display.screensDidSleep";

class DisplayPower {
public:
    // The cookie of the inhibition, 0 when nothing could be inhibited (no bus, no service, refused).
    static std::uint32_t preventDisplaySleep(const QString& application, const QString& reason);
    // False when the cookie is 0 or the service refused it.
    static bool allowDisplaySleep(std::uint32_t cookie);

    // Starts forwarding screen removals and display power-downs into the notifications above; done
    // once, on the application's thread. Without a Qt application it does nothing.
    static void watchDisplays();

    // Posts kScreensDidSleepNotification each time logind says the machine is about to sleep
    // (PrepareForSleep(true) of org.freedesktop.login1.Manager): the displays sleep with it. Waking
    // (PrepareForSleep(false)) tells nothing. On the system bus; on the session bus when asked, for
    // tests. Once per bus, on the application's thread; false when the bus cannot be reached.
    static bool followSystemSleep(bool onSessionBus = false);

    // Test hooks: post the notifications as the platform would.
    static void simulateDisplayRemoved(const QString& name);
    static void simulateScreensDidSleep();
};

enum class DisplayPowerLevel { Unknown, On, Asleep };

// Reads the displays' power level every interval on its thread and posts
// kScreensDidSleepNotification when it goes from on to asleep. Unknown readings change nothing.
class DisplaySleepWatch : public QObject {
public:
    using Reader = std::function<DisplayPowerLevel()>;
    DisplaySleepWatch(Reader reader, int intervalMs, QObject* parent = nullptr);
    void poll();
    // The DPMS level of the X server named by DISPLAY; Unknown without one or without DPMS.
    static DisplayPowerLevel x11PowerLevel();

private:
    Reader m_reader;
    QTimer m_timer;
    DisplayPowerLevel m_last = DisplayPowerLevel::Unknown;
};

}  // namespace zuv::platform
