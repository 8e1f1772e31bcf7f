#pragma once

#include "DesktopFrame.h"

#include <cstdint>
#include <memory>

namespace zuv::platform::screen {

class X11Display;

// Copies a region of the root window: XShm while the server grants shared memory, XGetImage
// otherwise. One thread at a time.
class RootImageGrabber {
public:
    explicit RootImageGrabber(X11Display& display);
    ~RootImageGrabber();
    RootImageGrabber(const RootImageGrabber&) = delete;
    RootImageGrabber& operator=(const RootImageGrabber&) = delete;

    bool grab(int x, int y, int width, int height, DesktopFrame& out);

private:
    struct Shm;
    bool grabShm(int x, int y, int width, int height, DesktopFrame& out);
    X11Display& m_display;
    std::unique_ptr<Shm> m_shm;
    bool m_shmRefused = false;
};

// The window's own content from the named pixmap of the redirected window, so a covered
// window still shows itself. False when the window is gone or cannot be redirected.
bool redirectWindow(X11Display& display, std::uint64_t window);
bool grabWindowImage(X11Display& display, std::uint64_t window, DesktopFrame& out);

}  // namespace zuv::platform::screen
