#pragma once

#include "RTCDesktopVideoCapturer.h"

namespace zuv::rtc {

// Captures one display, chosen by its index in the display list.
class RTCScreenVideoCapturer final : public RTCDesktopVideoCapturer {
public:
    explicit RTCScreenVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate = {},
                                    const char* displayName = nullptr);
    // True when a capture thread was started.
    bool startCapture(std::uint64_t fps, std::uint64_t screenIndex);
};

}  // namespace zuv::rtc
