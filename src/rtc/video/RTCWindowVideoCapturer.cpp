/*
 * Starts capture of one window by id: the id is recorded, selected as the source, and then the
 * shared capture thread is started.
 */
#include "RTCWindowVideoCapturer.h"

#include "VideoLog.h"

namespace zuv::rtc {

RTCWindowVideoCapturer::RTCWindowVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate,
                                               const char* displayName)
    : RTCDesktopVideoCapturer(std::move(delegate), platform::screen::createWindowCapturer(displayName))
{
}

bool RTCWindowVideoCapturer::startCapture(std::uint64_t fps, std::uint64_t winId)
{
    ZUV_VIDEO_LOG("[screen sharing] startCapture in fps:" << fps << " wid:" << winId);
    m_fps = fps;
    // Stored before the selection, so wid() reports the requested window even when selecting it
    // fails.
    m_wid = winId;
    if (!selectSource(winId)) {
        ZUV_VIDEO_LOG("[screen sharing] select window " << winId << " failed");
        return false;
    }
    return commonStart();
}

}  // namespace zuv::rtc
