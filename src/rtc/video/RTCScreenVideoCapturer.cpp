/*
 * Starts capture of one display by index. The display list is read afresh for each start, the
 * index is turned into a source id, and the base class begins ticking after that id has been
 * selected. A failed lookup or selection returns before the base class is asked to start.
 */
#include "RTCScreenVideoCapturer.h"

#include "VideoLog.h"

namespace zuv::rtc {

RTCScreenVideoCapturer::RTCScreenVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate,
                                               const char* displayName)
    : RTCDesktopVideoCapturer(std::move(delegate), platform::screen::createScreenCapturer(displayName))
{
}

bool RTCScreenVideoCapturer::startCapture(std::uint64_t fps, std::uint64_t screenIndex)
{
    ZUV_VIDEO_LOG("[screen sharing] startCapture in fps:" << fps << " screenIndex:" << screenIndex);
    m_fps = fps;
    std::vector<platform::screen::DesktopSource> screens;
    sourceList(screens);
    ZUV_VIDEO_LOG("[screen sharing] screen count:" << screens.size());
    // An empty list rejects every index, 0 included.
    if (screenIndex >= screens.size()) {
        ZUV_VIDEO_LOG("[screen sharing] The capture screen index " << screenIndex << " is out of screen source range:"
                                                                  << screens.size());
        return false;
    }
    if (!selectSource(screens[screenIndex].id)) {
        ZUV_VIDEO_LOG("[screen sharing] select screen " << screenIndex << " failed");
        return false;
    }
    return commonStart();
}

}  // namespace zuv::rtc
