#pragma once

#include "RTCVideoCapturer.h"
#include "ZUVVideoProcessorInterface.h"

#include "platform/webrtc/MediaSource.h"

#include <memory>
#include <mutex>

namespace zuv::rtc {

// The video source of one local track: capturers deliver into it, and it feeds the layer's
// native source, directly or through the installed processor. Frames arrive on any thread.
class RTCVideoSource final : public RTCVideoCapturerDelegate,
                             public ZUVVideoProcessorDelegate,
                             public std::enable_shared_from_this<RTCVideoSource> {
public:
    // Screen, application and whiteboard sources are screencast sources.
    static std::shared_ptr<RTCVideoSource> create(bool screencast = false);
    static std::shared_ptr<RTCVideoSource> create(std::shared_ptr<webrtc::VideoSource> native);

    const std::shared_ptr<webrtc::VideoSource>& nativeVideoSource() const { return m_nativeVideoSource; }

    void didCaptureVideoFrame(RTCVideoCapturer* capturer, const media::VideoFrame& frame) override;
    void onProcessedVideoFrame(const media::VideoFrame& frame) override;

    // Null restores the direct path.
    void setVideoProcessor(std::shared_ptr<ZUVVideoProcessorInterface> processor);
    std::shared_ptr<ZUVVideoProcessorInterface> videoProcessor() const;

    explicit RTCVideoSource(std::shared_ptr<webrtc::VideoSource> native);

private:
    std::shared_ptr<webrtc::VideoSource> m_nativeVideoSource;
    // Recursive: a processor may deliver a pass-through frame while routing holds it.
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<ZUVVideoProcessorInterface> m_videoProcessor;
};

}  // namespace zuv::rtc
