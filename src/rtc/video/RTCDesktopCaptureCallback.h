#pragma once

#include "platform/media/I420Buffer.h"
#include "platform/screen/DesktopCapturer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zuv::rtc {

class RTCDesktopVideoCapturer;

// Turns each captured desktop picture into an I420 frame (at most 1920 wide) and hands it to
// the capturer's delegate. Capture thread only.
class RTCDesktopCaptureCallback {
public:
    static constexpr int kMaxWidth = 1920;

    explicit RTCDesktopCaptureCallback(RTCDesktopVideoCapturer& capturer) : m_capturer(capturer) {}

    void OnCaptureResult(platform::screen::CaptureResult result, const platform::screen::DesktopFrame& frame);

    // The delivered size for a picture of w x h.
    static std::pair<int, int> targetSize(int w, int h);

private:
    std::shared_ptr<media::I420Buffer> writableBuffer(int width, int height);

    RTCDesktopVideoCapturer& m_capturer;
    std::shared_ptr<media::I420Buffer> m_frameBuffer;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_scaledPixels;
};

using RTCScreenVideoCaptureCallback = RTCDesktopCaptureCallback;
using RTCWindowVideoCaptureCallback = RTCDesktopCaptureCallback;

}  // namespace zuv::rtc
