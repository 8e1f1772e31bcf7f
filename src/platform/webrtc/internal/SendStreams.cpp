#include "SendStreams.h"

#include "SteadyTime.h"
#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/rtp/rtp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zuv::webrtc::internal {

namespace {
constexpr std::size_t kRtpOverheadBytes = 12 + 8;
}  // namespace

const char* dropReasonMember(DropReason reason)
{
    switch (reason) {
    case DropReason::EncoderBusy: return "framesDroppedEncoderBusy";
    case DropReason::RateControl: return "framesDroppedRateControl";
    case DropReason::FramerateLimit: return "framesDroppedFramerateLimit";
    case DropReason::EncodeError: return "framesDroppedEncodeError";
    case DropReason::SizeRefused: return "framesDroppedSizeRefused";
    case DropReason::PipelineRefused: return "framesDroppedPipelineRefused";
    }
    return "framesDroppedOther";
}

AppSrcPusher::AppSrcPusher(GstElement* appsrc) : m_appsrc(GST_ELEMENT(gst_object_ref(appsrc))) {}

AppSrcPusher::~AppSrcPusher() { gst_object_unref(m_appsrc); }

bool AppSrcPusher::push(const std::uint8_t* data, std::size_t size, std::int64_t captureUs, bool delta,
                        int audioLevel)
{
    GstClock* clock = gst_element_get_clock(m_appsrc);
    if (!clock) return false;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(m_appsrc);
    if (now < base) return false;
    const GstClockTime running = now - base;
    if (captureUs <= 0) captureUs = steadyNowUs();

    GstClockTime pts;
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_firstCaptureUs = captureUs;
            m_firstRunning = running;
            m_lastPts = 0;
        }
        const std::int64_t offsetUs = captureUs - m_firstCaptureUs;
        pts = offsetUs > 0 ? m_firstRunning + static_cast<GstClockTime>(offsetUs) * GST_USECOND : m_firstRunning;
        // A capture clock that jumps back must not make the stream go back in time.
        if (m_lastPts && pts <= m_lastPts) pts = m_lastPts + GST_MSECOND;
        // Ahead of the pipeline's clock: this frame came through quicker than the one the
        // mapping was made with (the first key frame codes slowly). Pull the mapping back,
        // or every later frame would wait that difference in a sink that syncs.
        if (pts > running) {
            m_firstRunning -= std::min(m_firstRunning, pts - running);
            pts = running;
            if (m_lastPts && pts <= m_lastPts) pts = m_lastPts + GST_MSECOND;
        }
        // Too far behind the pipeline (a stall): start a fresh mapping.
        if (pts + 2 * GST_SECOND < running) {
            m_firstCaptureUs = captureUs;
            m_firstRunning = running;
            pts = running;
        }
        m_lastPts = pts;
    }

    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(buffer, 0, data, size);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DTS(buffer) = pts;
    if (delta) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    if (audioLevel >= 0) gst_buffer_add_audio_level_meta(buffer, static_cast<guint8>(audioLevel), audioLevel < 60);
    return gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer) == GST_FLOW_OK;
}

void PayloadTypeNotes::note(std::size_t size, int payloadType)
{
    std::lock_guard lock(m_mutex);
    // Packets the payloader never passed on must not pile up.
    if (m_notes.size() >= 64) m_notes.pop_front();
    m_notes.emplace_back(size, payloadType);
}

void PayloadTypeNotes::unnote()
{
    std::lock_guard lock(m_mutex);
    if (!m_notes.empty()) m_notes.pop_back();
}

int PayloadTypeNotes::take(std::size_t size)
{
    std::lock_guard lock(m_mutex);
    while (!m_notes.empty()) {
        const auto [noted, pt] = m_notes.front();
        m_notes.pop_front();
        if (noted == size) return pt;
    }
    return -1;
}

void PayloadTypeNotes::install(GstElement* payloader, std::shared_ptr<PayloadTypeNotes> notes)
{
    GstPad* pad = gst_element_get_static_pad(payloader, "src");
    if (!pad) return;
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto& notes = *static_cast<std::shared_ptr<PayloadTypeNotes>*>(data);
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
            if (!buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return GST_PAD_PROBE_OK;
            const std::size_t size = gst_rtp_buffer_get_payload_len(&rtp);
            const int current = gst_rtp_buffer_get_payload_type(&rtp);
            gst_rtp_buffer_unmap(&rtp);
            const int pt = notes->take(size);
            if (pt < 0 || pt == current) return GST_PAD_PROBE_OK;
            buffer = gst_buffer_make_writable(buffer);
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
            if (gst_rtp_buffer_map(buffer, GST_MAP_WRITE, &rtp)) {
                gst_rtp_buffer_set_payload_type(&rtp, static_cast<guint8>(pt));
                gst_rtp_buffer_unmap(&rtp);
            }
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<PayloadTypeNotes>(std::move(notes)),
        [](gpointer data) { delete static_cast<std::shared_ptr<PayloadTypeNotes>*>(data); });
    gst_object_unref(pad);
}

AudioSendStream::AudioSendStream(GstElement* appsrc, int bitrateBps, int payloadType, int redPayloadType,
                                 const RedEncoderFactory& redFactory, std::shared_ptr<PayloadTypeNotes> notes)
    : m_notes(std::move(notes)), m_bitrateBps(bitrateBps), m_targetBps(bitrateBps), m_pusher(appsrc)
{
    std::unique_ptr<AudioEncoder> speech = OpusSpeechEncoder::create(payloadType, bitrateBps);
    if (speech && redPayloadType >= 0 && redFactory) {
        m_encoder = redFactory(redPayloadType, std::move(speech));
        ZUV_RTC_LOG(Info, "AudioSendStream: redundant audio on payload type " << redPayloadType);
    } else {
        m_encoder = std::move(speech);
    }
    m_counters.targetBitrateBps = bitrateBps;
    // RTP header and the mid extension in front of every payload.
    if (m_encoder) m_encoder->OnReceivedOverhead(kRtpOverheadBytes);
}

void AudioSendStream::onNetworkFeedback(float lossFraction, int rttMs)
{
    std::lock_guard lock(m_encoderMutex);
    if (!m_encoder) return;
    m_encoder->OnReceivedRtt(rttMs);
    m_encoder->OnReceivedUplinkPacketLossFraction(lossFraction);
    // The allocation again with every report: the redundant encoder smooths its bitrate per
    // copy over these, so it follows the copies the loss adds and the target as it moves.
    m_encoder->OnReceivedUplinkAllocation({m_targetBps, m_targetBps});
}

AudioSendStream::~AudioSendStream() { setTrack(nullptr); }

// The sink is moved outside m_trackMutex: a delivery holds the source's lock and then
// takes m_trackMutex, so holding it here while waiting for the source would deadlock.
void AudioSendStream::setTrack(std::shared_ptr<AudioTrack> track)
{
    std::shared_ptr<AudioTrack> old;
    {
        std::lock_guard lock(m_trackMutex);
        if (m_track == track) return;
        old = std::exchange(m_track, track);
    }
    if (old && old->source()) old->source()->removeSink(this);
    if (track && track->source()) track->source()->addSink(this);
}

void AudioSendStream::setMaxBitrate(std::optional<int> bps)
{
    std::lock_guard lock(m_encoderMutex);
    const int target = bps && *bps > 0 ? std::min(*bps, m_bitrateBps) : m_bitrateBps;
    m_targetBps = target;
    if (m_encoder) m_encoder->OnReceivedUplinkAllocation({target, target});
    m_counters.targetBitrateBps = target;
}

void AudioSendStream::onAudioFrame(const media::AudioFrame& frame)
{
    if (!m_sending) return;
    bool enabled = true;
    {
        std::lock_guard lock(m_trackMutex);
        enabled = m_track && m_track->enabled();
    }
    std::lock_guard lock(m_encoderMutex);
    if (!m_encoder) return;
    // A frame whose samples do not fill its header would be read past its end.
    if (frame.samplesPerChannel <= 0 || frame.channels <= 0 ||
        frame.samples.size() != static_cast<std::size_t>(frame.samplesPerChannel) * frame.channels)
        return;
    const media::AudioFrame* input = &frame;
    media::AudioFrame converted;
    // The encoder runs at 48 kHz mono; other layouts are mixed down or refused.
    if (frame.channels == 2 && frame.sampleRate == 48000) {
        converted = media::AudioFrame::silence(48000, 1, frame.samplesPerChannel);
        converted.timestampUs = frame.timestampUs;
        for (int i = 0; i < frame.samplesPerChannel; ++i)
            converted.samples[i] = static_cast<std::int16_t>((frame.samples[2 * i] + frame.samples[2 * i + 1]) / 2);
        input = &converted;
    } else if (frame.sampleRate != 48000 || frame.channels != 1) {
        return;
    }
    if (!enabled) {
        converted = media::AudioFrame::silence(48000, 1, input->samplesPerChannel);
        converted.timestampUs = input->timestampUs;
        input = &converted;
    }
    const int level = input->levelDbov();
    m_counters.audioLevel = level;
    // The frame's last sample was taken when it came, at the latest. A frame that came sooner
    // than the clock says (the anchor frame was late) or long after (the device stopped or the
    // process stalled) moves the clock there.
    const std::int64_t samples = input->samplesPerChannel;
    const std::int64_t cameUs = input->timestampUs > 0 ? input->timestampUs : steadyNowUs();
    const std::int64_t lagUs = cameUs - timeOfSample(m_samplesCoded + samples);
    if (m_samplesCoded == 0 || lagUs < 0 || lagUs > kMaxClockLagUs) {
        m_clockSample = m_samplesCoded + samples;
        m_clockUs = cameUs;
    }
    m_packet.clear();
    const std::uint32_t frameTimestamp = m_rtpTimestamp;
    const EncodedInfo info = m_encoder->Encode(frameTimestamp, *input, &m_packet);
    m_rtpTimestamp += static_cast<std::uint32_t>(samples);
    const std::int64_t frameSample = m_samplesCoded;
    m_samplesCoded += samples;
    if (info.encoded_bytes == 0 || m_packet.empty()) return;
    // The packet starts with the frame its encoder time names (the one before this, for 20 ms).
    const std::int64_t captureUs =
        timeOfSample(frameSample - static_cast<std::int32_t>(frameTimestamp - info.encoded_timestamp));
    if (m_notes) m_notes->note(m_packet.size(), info.payload_type);
    if (m_pusher.push(m_packet.data(), m_packet.size(), captureUs, false, level)) {
        ++m_counters.framesEncoded;
        m_counters.bytesEncoded += m_packet.size();
    } else if (m_notes) {
        m_notes->unnote();
    }
}

class VideoSendStream::Output final : public EncodedImageCallback {
public:
    explicit Output(VideoSendStream& stream) : m_stream(stream) {}
    void onEncodedImage(const EncodedImage& image) override
    {
        const bool key = image.frameType == VideoFrameType::Key;
        if (m_stream.m_pusher.push(image.data.data(), image.data.size(), image.captureTimeUs, !key)) {
            ++m_stream.m_counters.framesEncoded;
            if (key) ++m_stream.m_counters.keyFramesEncoded;
            m_stream.m_counters.bytesEncoded += image.data.size();
            m_stream.m_tap.frame(image);
        } else {
            m_stream.m_counters.drop(DropReason::PipelineRefused);
            // The receiver must still get a key frame once the pipeline runs.
            if (key) m_stream.m_keyFrameWanted = true;
        }
    }

private:
    VideoSendStream& m_stream;
};

VideoSendStream::VideoSendStream(GstElement* appsrc, std::unique_ptr<VideoEncoder> encoder,
                                 const NegotiatedCodec& codec, int startBitrateBps)
    : m_encoder(std::move(encoder)), m_output(std::make_unique<Output>(*this)), m_codec(codec), m_pusher(appsrc),
      m_startBitrateBps(startBitrateBps),
      m_tap(VideoStreamTap::Direction::Send,
            [this] {
                std::lock_guard lock(m_trackMutex);
                return m_track ? m_track->id() : std::string();
            },
            [this] { return m_codec.name; }, [this] { requestKeyFrame(); },
            // Asked on the encoder queue, where the encoder is used.
            [this] { return m_encoder ? m_encoder->layerCount() : 1; }),
      m_queue(std::make_unique<platform::SerialQueue>("webrtc.encoder"))
{
    if (m_encoder) m_encoder->registerEncodeCompleteCallback(m_output.get());
}

VideoSendStream::~VideoSendStream()
{
    setTrack(nullptr);
    m_queue->shutdown();
    if (m_encoder) m_encoder->release();
}

std::string VideoSendStream::implementationName() const
{
    return m_encoder ? m_encoder->implementationName() : std::string();
}

// As for audio: the sink moves outside m_trackMutex, which a delivery takes.
void VideoSendStream::setTrack(std::shared_ptr<VideoTrack> track)
{
    std::shared_ptr<VideoTrack> old;
    {
        std::lock_guard lock(m_trackMutex);
        if (m_track == track) return;
        old = std::exchange(m_track, track);
    }
    if (old && old->source()) old->source()->removeSink(this);
    if (track && track->source()) track->source()->addOrUpdateSink(this, {});
    m_keyFrameWanted = true;
    if (track)
        m_tap.add();
    else
        m_tap.remove();
}

void VideoSendStream::setMaxBitrate(std::optional<int> bps) { m_maxBitrateBps = bps && *bps > 0 ? *bps : 0; }

void VideoSendStream::setMaxFramerate(std::optional<double> fps) { m_maxFramerate = fps && *fps > 0 ? *fps : 30.0; }

void VideoSendStream::requestKeyFrame()
{
    ++m_counters.keyFrameRequests;
    m_keyFrameWanted = true;
}

void VideoSendStream::onFrame(const media::VideoFrame& frame)
{
    if (!m_sending || !frame.buffer || !m_encoder) return;
    // Keep up with the capturer: at most one frame waits behind the one being encoded.
    if (m_pending.load() >= 2) {
        m_counters.drop(DropReason::EncoderBusy);
        return;
    }
    ++m_pending;
    media::VideoFrame copy = frame;
    {
        std::lock_guard lock(m_trackMutex);
        if (m_track && !m_track->enabled()) {
            auto black = media::I420Buffer::create(frame.width(), frame.height());
            std::memset(black->mutableDataY(), 16, static_cast<std::size_t>(black->width()) * black->height());
            const std::size_t chroma = static_cast<std::size_t>(black->chromaWidth()) * black->chromaHeight();
            std::memset(black->mutableDataU(), 128, chroma);
            std::memset(black->mutableDataV(), 128, chroma);
            copy.buffer = black;
        }
    }
    if (copy.timestampUs <= 0) copy.timestampUs = steadyNowUs();
    m_queue->post([this, copy]() {
        encodeOnQueue(copy);
        --m_pending;
    });
}

void VideoSendStream::encodeOnQueue(media::VideoFrame frame)
{
    // Frame-rate cap on a grid of the cap's period: a frame may come up to a quarter
    // period early (capture jitter), so a source at the cap loses none and a faster one
    // loses the frames between. The first frame, and one after a pause, starts the grid.
    const double maxFps = m_maxFramerate.load();
    if (maxFps > 0) {
        const auto periodUs = static_cast<std::int64_t>(1000000.0 / maxFps);
        if (!m_nextDueUs || frame.timestampUs > m_nextDueUs + periodUs) {
            m_nextDueUs = frame.timestampUs + periodUs;
        } else if (frame.timestampUs < m_nextDueUs - periodUs / 4) {
            m_counters.drop(DropReason::FramerateLimit);
            return;
        } else {
            m_nextDueUs = std::max(m_nextDueUs + periodUs, frame.timestampUs + periodUs * 3 / 4);
        }
    }
    const int maxBitrate = m_maxBitrateBps.load();
    const int target = maxBitrate > 0 ? std::min(maxBitrate, m_startBitrateBps.load()) : m_startBitrateBps.load();
    bool screencast = false;
    {
        std::lock_guard lock(m_trackMutex);
        screencast = m_track && m_track->source() && m_track->source()->isScreencast();
    }
    // A track of another kind of source (a share after the camera) sets the encoder up anew.
    if (frame.width() != m_encWidth || frame.height() != m_encHeight || screencast != m_encScreencast) {
        if (frame.width() == m_refusedWidth && frame.height() == m_refusedHeight &&
            screencast == m_refusedScreencast) {
            m_counters.drop(DropReason::SizeRefused);
            return;
        }
        m_encoder->release();
        VideoEncoderSettings settings;
        settings.width = frame.width();
        settings.height = frame.height();
        settings.maxFramerate = static_cast<int>(std::lround(maxFps > 0 ? maxFps : 30.0));
        settings.startBitrateKbps = target / 1000;
        settings.maxBitrateKbps = std::max(target / 1000, 100);
        settings.numberOfCores = 2;
        // Shared screens code as screen content: sharp text, and a cut is a new scene.
        settings.screencast = screencast;
        if (m_encoder->initEncode(settings) != codec_result::kOk) {
            ZUV_RTC_LOG(Error, "VideoSendStream: " << m_encoder->implementationName() << " init failed for "
                                                   << settings.width << "x" << settings.height);
            m_encWidth = m_encHeight = 0;
            m_refusedWidth = settings.width;
            m_refusedHeight = settings.height;
            m_refusedScreencast = screencast;
            m_counters.drop(DropReason::SizeRefused);
            return;
        }
        m_encWidth = frame.width();
        m_encHeight = frame.height();
        m_encScreencast = screencast;
        m_appliedBitrate = target;
        m_appliedFramerate = maxFps;
        m_keyFrameWanted = true;
        m_counters.width = m_encWidth;
        m_counters.height = m_encHeight;
    }
    // The encoder's rate control spreads the bitrate over the frames it expects: a new cap on
    // either reaches it.
    if (target != m_appliedBitrate || maxFps != m_appliedFramerate) {
        m_encoder->setRates(target, maxFps);
        m_appliedBitrate = target;
        m_appliedFramerate = maxFps;
    }
    m_counters.targetBitrateBps = target;
    const bool key = m_keyFrameWanted.exchange(false);
    const int result = m_encoder->encode(frame, key);
    if (result < 0) {
        m_counters.drop(DropReason::EncodeError);
        m_keyFrameWanted = true;
        return;
    }
    if (result == codec_result::kNoOutput) m_counters.drop(DropReason::RateControl);
    if (!m_fpsWindowStartUs) m_fpsWindowStartUs = frame.timestampUs;
    ++m_fpsWindowFrames;
    if (frame.timestampUs - m_fpsWindowStartUs >= 1000000) {
        m_counters.framerate = m_fpsWindowFrames;
        m_fpsWindowFrames = 0;
        m_fpsWindowStartUs = frame.timestampUs;
    }
}

}  // namespace zuv::webrtc::internal
