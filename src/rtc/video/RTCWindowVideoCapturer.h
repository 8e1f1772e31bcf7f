#pragma once

#include "RTCDesktopVideoCapturer.h"

namespace zuv::rtc {

// Captures one window, chosen by its X window id.
class RTCWindowVideoCapturer final : public RTCDesktopVideoCapturer {
public:
    explicit RTCWindowVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate = {},
                                    const char* displayName = nullptr);
    bool startCapture(std::uint64_t fps, std::uint64_t winId);
    std::uint64_t wid() const { return m_wid; }
    void setWid(std::uint64_t wid) { m_wid = wid; }

private:
    std::atomic<std::uint64_t> m_wid{0};
};

}  // namespace zuv::rtc
