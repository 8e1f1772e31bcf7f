#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/VideoCapture.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/MediaSource.h"

namespace zuv::rtc::base {

// Size a captured frame is delivered at: kept when within the maximum (with 120 pixels of
// slack each way), else scaled to exactly the maximum.
std::pair<int, int> CapFrameSize(int width, int height, int maxWidth, int maxHeight);
// Size that honours the sinks' pixel limit (0: none), aspect kept, even sides.
std::pair<int, int> AdaptFrameSize(int width, int height, int maxPixelCount);

// The SDK's camera: opens a camera, caps and adapts its frames and hands them to the video
// source that local video tracks read. Module work runs on its own capture queue.
class VcmCapturer : public zuv::media::VideoSinkInterface {
public:
    static std::unique_ptr<VcmCapturer> Create(int width, int height, int targetFps, int deviceIndex,
                                               std::shared_ptr<zuv::webrtc::VideoSource> output);
    // Opens the camera but does not start it.
    static std::unique_ptr<VcmCapturer> Create(int width, int height, int targetFps,
                                               const std::string& uniqueId,
                                               std::shared_ptr<zuv::webrtc::VideoSource> output);
    ~VcmCapturer() override;

    zuv::capture::CaptureCapability CaptureSettings() const;
    bool ResetCaptureCapability(int width, int height);
    void Destroy();
    void SetMaxResolution(int width, int height);
    std::pair<int, int> MaxResolution() const;

    void onFrame(const zuv::media::VideoFrame& frame) override;

private:
    explicit VcmCapturer(std::shared_ptr<zuv::webrtc::VideoSource> output);
    bool Init(int width, int height, int targetFps, int deviceIndex);
    bool InitByUniqueId(int width, int height, int targetFps, const std::string& uniqueId);
    int StartCaptureOnVcmThread();

    std::shared_ptr<zuv::webrtc::VideoSource> m_output;
    std::unique_ptr<zuv::platform::SerialQueue> m_captureThread;
    std::unique_ptr<zuv::capture::VideoCapturer> m_module;  // used on the capture thread
    mutable std::mutex m_mutex;                             // capability and maximum
    zuv::capture::CaptureCapability m_capability;
    int m_maxWidth = 1920;
    int m_maxHeight = 1080;
};

// The video source of a local camera track; the camera runs as long as the source lives.
class CameraTrackSource {
public:
    static std::shared_ptr<zuv::webrtc::VideoSource> Create(int width, int height, int fps, int deviceIndex);
    static std::shared_ptr<zuv::webrtc::VideoSource> Create(int width, int height, int fps,
                                                            const std::string& uniqueId);
};

}  // namespace zuv::rtc::base
