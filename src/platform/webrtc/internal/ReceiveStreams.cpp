/*
 * Turns what GStreamer's streaming thread delivers into decoded audio and video frames for the
 * remote tracks, counting as it goes. Audio packets pass from onRtp through the RED receiver to
 * decodeFrame, which fills short gaps by concealment before decoding, and then to deliver. H.264
 * video buffers are first gathered in m_pending and flushed as one picture, VP8 buffers are
 * decoded as they come, and both meet in decodeImage, during which the decoder calls back into
 * onDecoded. Key frames are requested along two paths: a rate-limited one for losses, and a
 * repeating one for recordings that runs until a key picture arrives.
 */
#include "ReceiveStreams.h"

#include "SteadyTime.h"
#include "platform/system/TimeMarks.h"

#include <gst/rtp/rtp.h>

namespace zuv::webrtc::internal {

AudioReceiveStream::AudioReceiveStream(std::shared_ptr<RemoteAudioTrack> track, DropFilter drop)
    : m_track(std::move(track)), m_decoder(OpusAudioDecoder::create(48000, 1)), m_drop(std::move(drop))
{
}

void AudioReceiveStream::addPayloadType(int payloadType, bool red)
{
    // Numbers outside 0 to 127 are ignored, as m_red has one slot for each 7-bit payload type.
    if (payloadType >= 0 && payloadType < 128) m_red[static_cast<std::size_t>(payloadType)] = red;
}

void AudioReceiveStream::onBuffer(GstBuffer* buffer)
{
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
        ++m_counters.decodeErrors;
        return;
    }
    onRtp(gst_rtp_buffer_get_seq(&rtp), gst_rtp_buffer_get_timestamp(&rtp), gst_rtp_buffer_get_payload_type(&rtp),
          static_cast<const std::uint8_t*>(gst_rtp_buffer_get_payload(&rtp)), gst_rtp_buffer_get_payload_len(&rtp));
    // The payload pointer given to onRtp lies in the mapped packet, so the unmap has to wait until
    // decoding is done.
    gst_rtp_buffer_unmap(&rtp);
}

bool AudioReceiveStream::onRtp(std::uint16_t sequenceNumber, std::uint32_t timestamp, int payloadType,
                               const std::uint8_t* payload, std::size_t size)
{
    if (payloadType < 0 || payloadType >= 128) return false;
    // A dropped packet counts as handled but touches no counter; the hole it leaves in the time
    // stamps is treated like a loss.
    if (m_drop && m_drop(sequenceNumber)) return true;
    ++m_counters.framesReceived;
    m_counters.bytesReceived += size;
    if (!m_red[static_cast<std::size_t>(payloadType)]) {
        // Plain frames are reported to the RED receiver too, and its answer decides whether this
        // one is still to be decoded.
        if (m_redReceiver.OnPlainFrame(timestamp)) decodeFrame(timestamp, payload, size);
        return true;
    }
    m_redFrames.clear();
    if (!m_redReceiver.OnPacket(timestamp, payload, size, m_redFrames)) {
        // Malformed: nothing of it is played.
        ++m_counters.decodeErrors;
        return true;
    }
    for (const auto& frame : m_redFrames) {
        // A block on a RED type would nest RED: not ours to decode.
        if (frame.payload_type < 128 && m_red[static_cast<std::size_t>(frame.payload_type)]) continue;
        if (frame.recovered) ++m_counters.redundantFramesUsed;
        decodeFrame(frame.timestamp, frame.bytes.data(), frame.bytes.size());
    }
    return true;
}

// Frames must come in time stamp order: anything at or before the last one is refused.
void AudioReceiveStream::decodeFrame(std::uint32_t timestamp, const std::uint8_t* data, std::size_t size)
{
    if (!m_decoder) return;
    const std::int64_t now = steadyNowUs();
    if (m_haveLast) {
        // The signed difference survives the wrap of the 32-bit time stamp: from 0xFFFFFC40 to 0
        // is 960 ahead, not far behind.
        const auto ahead = static_cast<std::int32_t>(timestamp - m_lastTimestamp);
        if (ahead <= 0) return;  // a duplicate or a late copy
        // With 960 ticks a frame, a step of 2880 is three frames on, so two are missing. A step
        // shorter than a frame gives a value below zero and conceals nothing.
        const std::int32_t missing = ahead / static_cast<std::int32_t>(m_frameTicks) - 1;
        if (missing > 0 && missing <= kMaxConcealedFrames) {
            ++m_counters.concealmentEvents;
            for (std::int32_t i = 0; i < missing; ++i) {
                m_frames.clear();
                // No data asks the decoder to make up a frame; if it can't, the rest of the gap is
                // left and the real frame is decoded all the same.
                if (!m_decoder->decode(nullptr, 0, m_frames)) break;
                for (const auto& f : m_frames) m_counters.concealedSamples += static_cast<std::uint64_t>(f.samplesPerChannel);
                deliver(now);
            }
        }
    }
    // Set before decoding, so a frame that fails still moves the position on and its gap is not
    // concealed later.
    m_haveLast = true;
    m_lastTimestamp = timestamp;
    m_frames.clear();
    if (!m_decoder->decode(data, size, m_frames)) {
        ++m_counters.decodeErrors;
        return;
    }
    std::uint32_t samples = 0;
    for (const auto& f : m_frames) samples += static_cast<std::uint32_t>(f.samplesPerChannel);
    // The decoder runs at 48000 Hz, so samples per channel equal time stamp ticks: a 10 ms packet
    // sets 480. Zero is never stored, because the gap calculation divides by this.
    if (samples > 0) m_frameTicks = samples;
    deliver(now);
}

// Concealed frames pass through here as well, so framesDecoded and totalSamplesReceived include
// them. All frames of one call get the same time.
void AudioReceiveStream::deliver(std::int64_t now)
{
    for (auto& frame : m_frames) {
        frame.timestampUs = now;
        ++m_counters.framesDecoded;
        m_counters.totalSamplesReceived += static_cast<std::uint64_t>(frame.samplesPerChannel);
        m_counters.audioLevel = frame.levelDbov();
        m_track->deliver(frame);
    }
}

bool rtpPayloadStartsKeyFrame(bool h264, const std::uint8_t* p, std::size_t size)
{
    if (!p || size == 0) return false;
    if (h264) {
        // 5 is an IDR slice, 7 and 8 are the sequence and picture parameter sets.
        const auto startsPicture = [](std::uint8_t type) { return type == 5 || type == 7 || type == 8; };
        const std::uint8_t type = p[0] & 0x1f;
        if (type == 24) {  // STAP-A: units of two size bytes each
            for (std::size_t at = 1; at + 2 < size;) {
                const std::size_t length = std::size_t(p[at]) << 8 | p[at + 1];
                // A unit that claims more bytes than are left ends the walk, which keeps the next
                // read inside the payload. In 78 00 02 67 42 the length is 2 and the unit's type
                // is 7, so the answer is true.
                if (length == 0 || at + 2 + length > size) return false;
                if (startsPicture(p[at + 2] & 0x1f)) return true;
                at += 2 + length;
            }
            return false;
        }
        // The second byte holds the start bit and the real type: 7C 85 starts an IDR slice, while
        // 7C 05 is a later part of one and gives false.
        if (type == 28) return size >= 2 && (p[1] & 0x80) && startsPicture(p[1] & 0x1f);  // FU-A's first part
        return startsPicture(type);
    }
    // VP8 payload descriptor: the start of partition 0, then the frame tag's inverse key bit.
    if (!(p[0] & 0x10) || (p[0] & 0x0f) != 0) return false;
    // Here `at` walks over the optional descriptor bytes to the frame tag. For 90 80 81 23 it ends
    // at 4: two fixed bytes and a 15-bit picture id.
    std::size_t at = 1;
    if (p[0] & 0x80) {
        if (size < 2) return false;
        const std::uint8_t x = p[1];
        at = 2;
        if (x & 0x80) {
            if (at >= size) return false;
            at += (p[at] & 0x80) ? 2 : 1;  // picture id of 15 or 7 bits
        }
        if (x & 0x40) ++at;  // TL0PICIDX
        if (x & 0x30) ++at;  // TID, Y, KEYIDX
    }
    // The optional bytes were added without a look at the size, so the bound is checked before the
    // tag is read.
    return at < size && (p[at] & 0x01) == 0;
}

VideoReceiveStream::VideoReceiveStream(std::shared_ptr<RemoteVideoTrack> track, std::unique_ptr<VideoDecoder> decoder,
                                       bool h264, std::function<void()> requestKeyFrame)
    : m_track(std::move(track)), m_decoder(std::move(decoder)), m_requestKeyFrame(std::move(requestKeyFrame)), m_h264(h264),
      m_tap(VideoStreamTap::Direction::Receive, [this] { return m_track ? m_track->id() : std::string(); },
            [h264] { return h264 ? std::string("H264") : std::string("VP8"); },
            [this] { requestRecordingKeyFrame(); })
{
    // Without a decoder nothing is assembled, as onBuffer returns at once.
    m_assemble = m_decoder && h264;
    m_tap.add();
    if (m_decoder) {
        m_decoder->configure(2);
        m_decoder->registerDecodeCompleteCallback(this);
    }
}

VideoReceiveStream::~VideoReceiveStream()
{
    // The tap's callbacks use this object, so it is removed before the decoder is released.
    m_tap.remove();
    if (m_decoder) m_decoder->release();
}

void VideoReceiveStream::onFirstPacket(const std::uint8_t* payload, std::size_t size)
{
    const bool key = rtpPayloadStartsKeyFrame(m_h264, payload, size);
    platform::timeMark("video-first-packet", key ? "key" : "delta");
    // This goes through the rate limit, so a decode error right after it does not send a second
    // request.
    if (!key) requestKeyFrame(steadyNowUs());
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
        // One key slice makes the whole picture a key picture, and one discontinuity marks all of
        // it.
        if (key) m_pending->frameType = VideoFrameType::Key;
        m_pendingDiscont = m_pendingDiscont || discont;
        // The bytes have been copied by now, so the buffer need not stay mapped while flush
        // decodes.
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
    // The picture is moved out and m_pending emptied first, so the next buffer starts a new one
    // whatever decoding does.
    EncodedImage image = std::move(*m_pending);
    m_pending.reset();
    decodeImage(std::move(image), m_pendingPts, m_pendingDiscont);
}

void VideoReceiveStream::decodeImage(EncodedImage image, GstClockTime pts, bool discontFlag)
{
    // Nanoseconds become ticks of the 90 kHz video clock: a time of 2 s gives 180000. The cast
    // lets the value wrap at 32 bits as RTP time stamps do.
    image.rtpTimestamp =
        GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::uint32_t>(gst_util_uint64_scale(pts, 90000, GST_SECOND)) : 0;
    // Before the first key frame there is no decoded picture a gap could damage, so the decoder is
    // not told of one.
    const bool discont = discontFlag && m_seenKeyFrame;
    ++m_counters.framesReceived;
    m_counters.bytesReceived += image.data.size();
    const std::int64_t now = steadyNowUs();
    ++m_windowReceived;

    if (m_counters.framesReceived == 1)
        platform::timeMark("video-first-picture-in", image.frameType == VideoFrameType::Key ? "key" : "delta");
    const int result = m_decoder->decode(image, discont);
    m_tap.frame(image, m_counters.width, m_counters.height);  // decoding is synchronous: the size is this picture's
    followRecordingKeyRequest(image.frameType == VideoFrameType::Key,
                              GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::int64_t>(pts / 1000) : now);
    if (result < 0) {
        ++m_counters.decodeErrors;
        requestKeyFrame(now);
    } else if (image.frameType == VideoFrameType::Key) {
        if (!m_seenKeyFrame) platform::timeMark("video-first-key");
        m_seenKeyFrame = true;
        // m_seenKeyFrame serves this thread; the atomic twin is what hasDecodedKeyFrame reads from
        // others.
        m_keyFrameDecoded.store(true);
        ++m_counters.keyFramesDecoded;
    }
    if (!m_windowStartUs) m_windowStartUs = now;
    // The window closes on the first picture at least one second after it opened, and its counts
    // become the rates.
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

// The flag may be set on any thread, while the time of asking is kept on the streaming thread
// alone. The first delta picture after the ask starts the clock; one that comes 1 s of stream time
// later asks again, and a key picture ends it.
void VideoReceiveStream::followRecordingKeyRequest(bool key, std::int64_t streamUs)
{
    if (!m_recordingWantsKey.load()) return;
    if (key) {
        m_recordingWantsKey.store(false);
        m_recordingAskedUs = -1;
        return;
    }
    if (m_recordingAskedUs < 0) {
        m_recordingAskedUs = streamUs;  // the ask that set the flag went out just now
    } else if (streamUs - m_recordingAskedUs >= kRecordingKeyAskGapUs) {
        m_recordingAskedUs = streamUs;
        requestStartupKeyFrame();
    }
}

void VideoReceiveStream::onDecoded(const media::VideoFrame& decoded, int)
{
    if (++m_counters.framesDecoded == 1) platform::timeMark("video-first-decoded");
    ++m_windowDecoded;
    m_counters.width = decoded.width();
    m_counters.height = decoded.height();
    // The decoder's frame is const, so a copy carries the new time stamp.
    media::VideoFrame frame = decoded;
    frame.timestampUs = steadyNowUs();
    m_track->deliver(frame);
}

}  // namespace zuv::webrtc::internal
