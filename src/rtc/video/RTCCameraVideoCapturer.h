#pragma once

#include "CameraBackend.h"
#include "RTCVideoCapturer.h"

#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zuv::rtc {

// The local camera: every picture is cut to its largest centred 16:9 rectangle before it
// leaves. Start and stop run on the capture-session queue; frames are handled on
// "org.webrtc.cameravideocapturer.video".
class RTCCameraVideoCapturer final : public RTCVideoCapturer {
public:
    explicit RTCCameraVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate = {},
                                    std::shared_ptr<CameraBackend> backend = makePlatformCameraBackend());
    ~RTCCameraVideoCapturer() override;

    static std::vector<CameraDevice> captureDevices();
    static std::vector<CameraFormat> supportedFormatsForDevice(const CameraDevice& device);

    // Asynchronous; fps is the slowest rate the camera may deliver at.
    void startCaptureWithDevice(const CameraDevice& device, const CameraFormat& format, int fps,
                                std::function<void(bool)> completion = {});
    void stopCapture(std::function<void()> completion = {});

    bool willBeRunning() const
    {
        std::lock_guard lock(m_requestMutex);
        return m_willBeRunning;
    }
    bool isRunning() const { return m_isRunning; }
    // Frames delivered since the capturer was made; a restart does not reset it.
    std::uint64_t frameCount() const { return m_frameCount; }

private:
    void captureOutput(const media::VideoFrame& frame);

    std::shared_ptr<CameraBackend> m_backend;
    // Start and stop requests in the order asked: a failed start clears "will be running" only
    // while it is still the latest request.
    mutable std::mutex m_requestMutex;
    std::uint64_t m_requests = 0;
    bool m_willBeRunning = false;
    std::atomic<bool> m_isRunning{false};
    std::atomic<std::uint64_t> m_frameCount{0};
    std::atomic<int> m_framesQueued{0};
    platform::SerialQueue m_frameQueue{"org.webrtc.cameravideocapturer.video"};
    platform::SerialQueue m_sessionQueue{"zuv.camera.session"};
};

}  // namespace zuv::rtc
