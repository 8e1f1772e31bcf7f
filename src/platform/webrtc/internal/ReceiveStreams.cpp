#include "ReceiveStreams.h"

#include "SteadyTime.h"

namespace zuv::webrtc::internal {

AudioReceiveStream::AudioReceiveStream(std::shared_ptr<RemoteAudioTrack> track)
    : m_track(std::move(track)), m_decoder(OpusAudioDecoder::create(48000, 1))
{
}

void AudioReceiveStream::onBuffer(GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    ++m_counters.framesReceived;
    m_counters.bytesReceived += map.size;
    m_frames.clear();
    const bool ok = m_decoder && m_decoder->decode(map.data, map.size, m_frames);
    gst_buffer_unmap(buffer, &map);
    if (!ok) {
        ++m_counters.decodeErrors;
        return;
    }
    const std::int64_t now = steadyNowUs();
    for (auto& frame : m_frames) {
        frame.timestampUs = now;
        ++m_counters.framesDecoded;
        m_counters.totalSamplesReceived += static_cast<std::uint64_t>(frame.samplesPerChannel);
        m_counters.audioLevel = frame.levelDbov();
        m_track->deliver(frame);
    }
}

VideoReceiveStream::VideoReceiveStream(std::shared_ptr<RemoteVideoTrack> track, std::unique_ptr<VideoDecoder> decoder,
                                       bool h264, std::function<void()> requestKeyFrame)
    : m_track(std::move(track)), m_decoder(std::move(decoder)), m_requestKeyFrame(std::move(requestKeyFrame)),
      m_tap(VideoStreamTap::Direction::Receive, [this] { return m_track ? m_track->id() : std::string(); },
            [h264] { return h264 ? std::string("H264") : std::string("VP8"); },
            [this] { requestStartupKeyFrame(); })
{
    m_assemble = m_decoder && h264;
    m_tap.add();
    if (m_decoder) {
        m_decoder->configure(2);
        m_decoder->registerDecodeCompleteCallback(this);
    }
}

VideoReceiveStream::~VideoReceiveStream()
{
    m_tap.remove();
    if (m_decoder) m_decoder->release();
}

std::string VideoReceiveStream::implementationName() const
{
    return m_decoder ? m_decoder->implementationName() : std::string();
}

void VideoReceiveStream::onBuffer(GstBuffer* buffer)
{
    if (!m_decoder) return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const bool key = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    const bool discont = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    if (m_assemble) {
        // The H.264 depayloader hands over slices one by one; a picture is complete
        // when the next one starts (a new time stamp) or the marker says so.
        if (m_pending.has_value() && m_pendingPts != pts) flush();
        // A picture that never ends (no new time stamp, no marker) is dropped before it
        // takes the memory: no real access unit comes near this size.
        if (m_pending && m_pending->data.size() + map.size > kMaxPictureBytes) {
            m_pending.reset();
            ++m_counters.decodeErrors;
            requestKeyFrame(steadyNowUs());
        }
        if (!m_pending) {
            m_pending = EncodedImage{};
            m_pending->frameType = key ? VideoFrameType::Key : VideoFrameType::Delta;
            m_pendingPts = pts;
            m_pendingDiscont = discont;
        }
        m_pending->data.insert(m_pending->data.end(), map.data, map.data + map.size);
        if (key) m_pending->frameType = VideoFrameType::Key;
        m_pendingDiscont = m_pendingDiscont || discont;
        gst_buffer_unmap(buffer, &map);
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_MARKER)) flush();
        return;
    }
    EncodedImage image;
    image.data.assign(map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
    image.frameType = key ? VideoFrameType::Key : VideoFrameType::Delta;
    decodeImage(std::move(image), pts, discont);
}

void VideoReceiveStream::flush()
{
    if (!m_pending) return;
    EncodedImage image = std::move(*m_pending);
    m_pending.reset();
    decodeImage(std::move(image), m_pendingPts, m_pendingDiscont);
}

void VideoReceiveStream::decodeImage(EncodedImage image, GstClockTime pts, bool discontFlag)
{
    image.rtpTimestamp =
        GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::uint32_t>(gst_util_uint64_scale(pts, 90000, GST_SECOND)) : 0;
    const bool discont = discontFlag && m_seenKeyFrame;
    ++m_counters.framesReceived;
    m_counters.bytesReceived += image.data.size();
    const std::int64_t now = steadyNowUs();
    ++m_windowReceived;

    const int result = m_decoder->decode(image, discont);
    m_tap.frame(image, m_counters.width, m_counters.height);  // decoding is synchronous: the size is this picture's
    if (result < 0) {
        ++m_counters.decodeErrors;
        requestKeyFrame(now);
    } else if (image.frameType == VideoFrameType::Key) {
        m_seenKeyFrame = true;
        m_keyFrameDecoded.store(true);
        ++m_counters.keyFramesDecoded;
    }
    if (!m_windowStartUs) m_windowStartUs = now;
    if (now - m_windowStartUs >= 1000000) {
        m_counters.framerateReceived = m_windowReceived;
        m_counters.framerateOutput = m_windowDecoded;
        m_windowReceived = m_windowDecoded = 0;
        m_windowStartUs = now;
    }
}

void VideoReceiveStream::requestKeyFrame(std::int64_t nowUs)
{
    // At most one request per 300 ms: a burst of losses needs one key frame.
    if (!m_requestKeyFrame || nowUs - m_lastRequestUs <= 300000) return;
    m_lastRequestUs = nowUs;
    ++m_counters.keyFrameRequestsSent;
    m_requestKeyFrame();
}

void VideoReceiveStream::onDecoded(const media::VideoFrame& decoded, int)
{
    ++m_counters.framesDecoded;
    ++m_windowDecoded;
    m_counters.width = decoded.width();
    m_counters.height = decoded.height();
    media::VideoFrame frame = decoded;
    frame.timestampUs = steadyNowUs();
    m_track->deliver(frame);
}

}  // namespace zuv::webrtc::internal
