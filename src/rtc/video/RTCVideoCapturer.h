#pragma once

#include "platform/media/VideoFrame.h"

#include <memory>
#include <mutex>

namespace zuv::rtc {

class RTCVideoCapturer;

// Receives every frame a capturer produces, on the capturer's own thread.
class RTCVideoCapturerDelegate {
public:
    virtual ~RTCVideoCapturerDelegate() = default;
    virtual void didCaptureVideoFrame(RTCVideoCapturer* capturer, const media::VideoFrame& frame) = 0;
};

// Base of the camera, screen and window capturers: its only state is the weak delegate.
class RTCVideoCapturer {
public:
    explicit RTCVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate = {})
        : m_delegate(std::move(delegate))
    {
    }
    virtual ~RTCVideoCapturer() = default;
    RTCVideoCapturer(const RTCVideoCapturer&) = delete;
    RTCVideoCapturer& operator=(const RTCVideoCapturer&) = delete;

    std::shared_ptr<RTCVideoCapturerDelegate> delegate() const
    {
        std::lock_guard lock(m_delegateMutex);
        return m_delegate.lock();
    }
    void setDelegate(std::weak_ptr<RTCVideoCapturerDelegate> delegate)
    {
        std::lock_guard lock(m_delegateMutex);
        m_delegate = std::move(delegate);
    }

protected:
    void deliver(const media::VideoFrame& frame)
    {
        if (auto d = delegate()) d->didCaptureVideoFrame(this, frame);
    }

private:
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<RTCVideoCapturerDelegate> m_delegate;
};

}  // namespace zuv::rtc
