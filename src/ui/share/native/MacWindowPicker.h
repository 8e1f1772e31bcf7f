#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One shareable window of another application.
struct MacAppWindowSource {
    std::uint32_t windowId = 0;  // the X window id
    std::string name;            // the title, else the owner's name
    float bounds[4] = {0, 0, 0, 0};  // x, y, width, height in root coordinates
    std::int32_t pid = 0;
};

// What can be shared on this desktop (X11): screens and the windows of other applications, with
// their thumbnails, screen captures and icons as files of the capture folder. A Wayland session
// has no window list: it offers no windows (screens go through the portal).
class MacWindowPicker {
public:
    static MacWindowPicker* getInstance();

    void enumerateApp();
    static void enumerateApp(std::vector<MacAppWindowSource>& out);
    const std::vector<MacAppWindowSource>& sources() const { return m_sources; }

    // In Qt's device-independent pixels, as widgets are placed.
    static QRect getWindowBounds(std::uint32_t windowId);
    // The X server's pixels to Qt's; reads Qt's screens, so only on the GUI thread.
    static QRect toWidgetGeometry(const QRect& native);
    static bool isWindowOnScreen(std::uint32_t windowId);
    static bool isWindowValid(std::uint32_t windowId);
    static std::uint32_t getNextPossibleWid(std::uint32_t windowId);
    static void bringWidToFront(std::uint32_t windowId);
    static QString getThumbForWindow(std::uint32_t windowId);
    static QString getScreenCapture(int screenIndex);
    static QString getAppIconForPid(std::int32_t pid);
    static bool hasPermission();
    static std::uint32_t selfWindowId();
    // Tells the native share manager which window is shared (0: none).
    static void setShareWid(std::uint32_t windowId);

    // There is no screen-recording permission on X11: granted unless a check is installed.
    static void setPermissionCheck(std::function<bool()> check);
    // <application data>/windowcapture: 0700, its files 0600.
    static QString captureFolder();
    // Thumbnails, captures and icons are private to the share: emptied when it ends, when the
    // selection closes without one, and at exit.
    static void clearCaptureFolder();
    static QString placeholderImage();

private:
    MacWindowPicker() = default;
    std::vector<MacAppWindowSource> m_sources;
    std::int32_t m_sharedOwnerPid = 0;
};
