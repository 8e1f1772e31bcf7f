/*
 * Routes captured frames to the native source, either directly or by way of a processor that hands
 * its results back through onProcessedVideoFrame. The native source must not be null, since both
 * paths push into it.
 */
#include "RTCVideoSource.h"

namespace zuv::rtc {

std::shared_ptr<RTCVideoSource> RTCVideoSource::create(bool screencast)
{
    return create(webrtc::VideoSource::create(screencast));
}

std::shared_ptr<RTCVideoSource> RTCVideoSource::create(std::shared_ptr<webrtc::VideoSource> native)
{
    return std::make_shared<RTCVideoSource>(std::move(native));
}

RTCVideoSource::RTCVideoSource(std::shared_ptr<webrtc::VideoSource> native)
    : m_nativeVideoSource(std::move(native))
{
}

void RTCVideoSource::didCaptureVideoFrame(RTCVideoCapturer*, const media::VideoFrame& frame)
{
    // Held during the processor call, so a processor change on another thread waits until this
    // frame has been handed over.
    std::lock_guard lock(m_lock);
    if (m_videoProcessor)
        m_videoProcessor->onVideoFrame(frame);
    else
        m_nativeVideoSource->pushFrame(frame);
}

void RTCVideoSource::onProcessedVideoFrame(const media::VideoFrame& frame)
{
    m_nativeVideoSource->pushFrame(frame);
}

void RTCVideoSource::setVideoProcessor(std::shared_ptr<ZUVVideoProcessorInterface> processor)
{
    std::lock_guard lock(m_lock);
    // Detaching comes first, so setting the same processor again still ends with it attached.
    if (m_videoProcessor) m_videoProcessor->setVideoProcessorDelegate({});
    m_videoProcessor = std::move(processor);
    if (m_videoProcessor) m_videoProcessor->setVideoProcessorDelegate(weak_from_this());
}

std::shared_ptr<ZUVVideoProcessorInterface> RTCVideoSource::videoProcessor() const
{
    std::lock_guard lock(m_lock);
    return m_videoProcessor;
}

}  // namespace zuv::rtc
