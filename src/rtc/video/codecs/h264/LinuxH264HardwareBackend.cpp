/*
 * Codes and decodes H.264 through libavcodec: on a VA-API render node where one works, else with
 * libx264 on the CPU if the settings choose it. The first question put to the backend runs one
 * probe, which codes a synthetic picture on the nodes in turn until one succeeds and tries
 * decoding as well; the answer then stays fixed. Sessions are opened along the road found and
 * share its device by reference count. encode() and decode() push one picture and hand over
 * whatever is ready through the output callback before they return. A new rate waits in the
 * encoder session for the next encode().
 */
#include "LinuxH264HardwareBackend.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}
#include <libyuv/convert.h>
#include <libyuv/convert_from.h>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

namespace {

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// The libav free functions take the address of a pointer and null it. Here that is the parameter's
// own copy, which is enough because unique_ptr forgets its pointer itself.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct BufferUnref {
    void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;

// Adds a reference of its own, so the result and the caller's buffer are released independently.
// Null stays null, and a failed allocation gives null too.
BufferPtr ref(AVBufferRef* b)
{
    return BufferPtr(b ? av_buffer_ref(b) : nullptr);
}

// The VBV window is a second of the target, so a changed rate shows on the wire within it;
// the ceiling is the rate itself.
void applyRates(AVCodecContext& c, int bitrateBps, int bufferBits)
{
    // The callers pass half the target's bits as the buffer: 1,000,000 bps gives 500,000 bits.
    c.bit_rate = bitrateBps;
    c.rc_max_rate = bitrateBps;
    c.rc_buffer_size = bufferBits;
}

// x264 under a VBV ceiling falls short of its rate by up to a tenth, more on noisy pictures:
// the rate asked of it is the target times a gain that the coded rate of the last second
// steers, half a second at a time, once a second has passed since the target changed.
class RateGain {
public:
    static constexpr std::int64_t kWindowUs = 1000000;

    void targetChanged(std::int64_t ptsUs) { m_changedUs = ptsUs; }
    // True when the gain moved.
    bool coded(std::int64_t ptsUs, std::size_t bytes, int targetBps)
    {
        // The window holds the packets of the last second, and m_bytes is always the sum of their
        // sizes, so each push and pop must change both. The newest packet is never popped.
        m_window.push_back({ptsUs, bytes});
        m_bytes += bytes;
        while (m_window.size() > 1 && m_window.front().pts <= ptsUs - kWindowUs) {
            m_bytes -= m_window.front().bytes;
            m_window.pop_front();
        }
        // The first packet starts the clock, so the opening second, with its large key frame,
        // steers nothing by itself. After a target change the same wait lets pictures coded at the
        // old rate leave the window.
        if (m_changedUs == kNever) m_changedUs = ptsUs;
        if (ptsUs - m_changedUs < kWindowUs || ptsUs - m_adjustedUs < kWindowUs || m_window.size() < 3)
            return false;
        // n packets enclose only n - 1 intervals, so the span is stretched by n / (n - 1). With 31
        // packets 33333 us apart, 999990 us becomes 1033323 us, the time 31 pictures really stand
        // for. At least three packets are required above, so the divisor is not zero.
        const double span = double(ptsUs - m_window.front().pts) * double(m_window.size()) / double(m_window.size() - 1);
        const double codedBps = m_bytes * 8.0 * 1e6 / span;
        if (codedBps <= 0 || targetBps <= 0) return false;
        m_adjustedUs = ptsUs;
        const double before = m_gain;
        // The square root takes only part of the correction at each step, which damps swings. With
        // a target of 1,000,000 and 640,000 coded, the ratio 1.5625 moves a gain of 1.0 to 1.25.
        // The clamp stops a still picture, which needs few bits, from driving the gain up without
        // end.
        m_gain = std::clamp(m_gain * std::pow(targetBps / codedBps, 0.5), 0.8, 1.4);
        return m_gain != before;
    }
    double gain() const { return m_gain; }

private:
    // Half of the minimum, so that subtracting it from a picture time does not overflow, while the
    // difference still exceeds the window.
    static constexpr std::int64_t kNever = INT64_MIN / 2;
    struct Sent {
        std::int64_t pts;
        std::size_t bytes;
    };
    std::deque<Sent> m_window;
    std::size_t m_bytes = 0;
    std::int64_t m_changedUs = kNever;
    std::int64_t m_adjustedUs = kNever;
    double m_gain = 1.0;
};

// One encoder session over libavcodec: libx264 on the CPU, or h264_vaapi on a render node
// (pictures uploaded as NV12). Output is delivered from within encode().
class LibavEncoderSession final : public H264HardwareEncoderSession {
public:
    // The only way to make a session: the constructor just stores values, and openCodec() can
    // fail. On failure the half-made session is destroyed, null is returned and the reason goes to
    // why, if given.
    static std::unique_ptr<LibavEncoderSession> open(const H264HardwareEncoderConfig& config,
                                                     const LinuxH264Settings& settings, AVBufferRef* vaapiDevice,
                                                     Output output, std::string* why)
    {
        auto session = std::unique_ptr<LibavEncoderSession>(new LibavEncoderSession(config, std::move(output)));
        const int opened = session->openCodec(settings, vaapiDevice);
        if (opened < 0) {
            if (why) *why = avError(opened);
            return nullptr;
        }
        return session;
    }

    int encode(const media::VideoFrame& frame, bool keyFrame) override
    {
        // A second handle on the picture, which may be exchanged for a scaled one without touching
        // the caller's frame.
        std::shared_ptr<const media::I420Buffer> input = frame.buffer;
        if (!input) return AVERROR(EINVAL);
        // One pixel over the coded size (an odd side) is cut off; any other size is scaled.
        if ((input->width() & ~1) != m_width || (input->height() & ~1) != m_height) {
            input = input->scaled(m_width, m_height);
            if (!input) return AVERROR(EINVAL);
        }
        if (m_pendingRate) {
            m_pendingRate = false;
            if (m_vaapi) {
                // h264_vaapi takes its rate at open only: reopen, the next picture a key frame.
                const int reopened = reopen();
                if (reopened < 0) return reopened;
                keyFrame = true;
            } else {
                m_gain.targetChanged(frame.timestampUs);
                applyX264Rates();
            }
        }
        // Strictly rising times: the rate control spends bits by the time between pictures.
        std::int64_t pts = frame.timestampUs;
        // A repeated or backward time is moved one microsecond past the last one: 1000, 1000, 990
        // are sent as 1000, 1001, 1002. The true capture time travels in m_pending and is what the
        // output reports.
        if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts) pts = m_lastPts + 1;
        m_lastPts = pts;

        FramePtr picture(av_frame_alloc());
        if (!picture) return AVERROR(ENOMEM);
        int status = m_vaapi ? uploadNv12(*input, *picture) : wrapI420(input, *picture);
        if (status < 0) return status;
        picture->pts = pts;
        picture->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        // The packet brings back only its pts, so the RTP and capture times wait here under that
        // key. An entry whose picture is refused stays behind until drain() meets a later pts and
        // discards it.
        m_pending.push_back({pts, frame.rtpTimestamp, frame.timestampUs});
        if (m_pending.size() > 64) m_pending.pop_front();  // an encoder that never answers
        status = avcodec_send_frame(m_context.get(), picture.get());
        if (status < 0) {
            ZUV_RTC_LOG(Error, "H.264 " << codecName() << " refused a picture: " << avError(status));
            return status;
        }
        return drain();
    }

    void setRates(int bitrateBps, int framerate) override
    {
        // A rate of zero or less is ignored together with its frame rate. Accepted values are only
        // noted here; the codec context is left alone until the next encode().
        if (bitrateBps <= 0) return;
        // VA-API reopens for a new rate: a change within 5 % is not worth a key frame.
        if (m_vaapi && std::abs(bitrateBps - m_bitrateBps) * 20 <= m_bitrateBps) return;
        // This is also the base of the next 5 % test, so small steps add up: from 1,000,000 a
        // change to 1,040,000 is skipped, and a later 1,080,000 is taken.
        m_bitrateBps = bitrateBps;
        if (framerate > 0) m_config.expectedFramerate = framerate;
        m_pendingRate = true;
    }

private:
    struct Pending {
        std::int64_t pts;
        std::uint32_t rtpTimestamp;
        std::int64_t captureTimeUs;
    };

    LibavEncoderSession(const H264HardwareEncoderConfig& config, Output output)
        : m_config(config), m_output(std::move(output)), m_width(config.width & ~1), m_height(config.height & ~1),
          m_bitrateBps(std::max(1, config.bitrateBps))
    {
    }

    // libx264 reconfigures at the next picture. Its rate control spends the rate over the
    // frame rate it opened with: another real rate scales the target.
    void applyX264Rates()
    {
        // Opened at 30 and now fed 15 pictures a second, a 500,000 bps target with gain 1.0 is
        // asked for as 1,000,000, since each picture is budgeted as a thirtieth of a second. The
        // buffer still follows the true target, 250,000 bits.
        const int fps = m_config.expectedFramerate > 0 ? m_config.expectedFramerate : m_openedFps;
        const double asked = m_bitrateBps * m_gain.gain() * m_openedFps / std::max(1, fps);
        applyRates(*m_context, int(std::min<double>(INT32_MAX, asked)), m_bitrateBps / 2);
    }

    const char* codecName() const { return m_vaapi ? "h264_vaapi" : "libx264"; }

    int openCodec(const LinuxH264Settings& settings, AVBufferRef* vaapiDevice)
    {
        // On a reopen both arguments are this object's own members. ref() takes the new reference
        // before the assignment drops the old one, so the device survives; from here on use
        // m_device, not the parameter.
        m_settings = settings;
        m_vaapi = vaapiDevice != nullptr;
        if (m_vaapi) m_device = ref(vaapiDevice);
        if (m_width < 16 || m_height < 16) return AVERROR(EINVAL);
        if (m_vaapi && !m_config.nonInterleaved) return AVERROR(ENOSYS);  // no slice size limit there
        const AVCodec* codec = avcodec_find_encoder_by_name(codecName());
        if (!codec) return AVERROR_ENCODER_NOT_FOUND;
        CodecContextPtr c(avcodec_alloc_context3(codec));
        if (!c) return AVERROR(ENOMEM);
        c->width = m_width;
        c->height = m_height;
        c->time_base = {1, 1000000};  // capture times in microseconds
        const int fps = m_config.expectedFramerate > 0 ? m_config.expectedFramerate : 30;
        c->framerate = {fps, 1};
        m_openedFps = fps;
        // Without B-frames packets leave in the order the pictures came, which the front-to-back
        // search of m_pending in drain() relies on.
        c->max_b_frames = 0;
        c->gop_size = m_config.keyFrameIntervalFrames > 0 ? m_config.keyFrameIntervalFrames : 3000;
        applyRates(*c, m_bitrateBps, m_bitrateBps / 2);
        AVDictionary* options = nullptr;
        const std::string level = std::to_string(static_cast<int>(m_config.profileLevel.level) / 10) + "." +
                                  std::to_string(static_cast<int>(m_config.profileLevel.level) % 10);
        if (m_vaapi) {
            c->pix_fmt = AV_PIX_FMT_VAAPI;
            // Only the level is taken from the configured profileLevel. This road sets constrained
            // baseline itself and the x264 one passes "baseline", whichever profile was asked for.
            c->profile = FF_PROFILE_H264_CONSTRAINED_BASELINE;
            // The encoder needs its surface pool before it is opened. It is made ahead of the
            // first av_dict_set, so this early return leaves no dictionary to free.
            const int framesMade = makeFrames(*c);
            if (framesMade < 0) return framesMade;
            av_dict_set(&options, "level", level.c_str(), 0);
            // One picture in flight at a time: a deeper queue would gain throughput by delivering
            // packets later.
            av_dict_set(&options, "async_depth", "1", 0);
        } else {
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->thread_count = std::max(1, m_settings.x264Threads);
            // Slices of one picture on the threads: frame threads would hold pictures back.
            c->thread_type = FF_THREAD_SLICE;
            av_dict_set(&options, "preset", m_settings.x264Preset.c_str(), 0);
            av_dict_set(&options, "tune", "zerolatency", 0);
            av_dict_set(&options, "profile", "baseline", 0);
            av_dict_set(&options, "level", level.c_str(), 0);
            av_dict_set(&options, "forced-idr", "1", 0);
            // Key frames come on request: a camera does not cut. (Pacing by picture times,
            // force-cfr=0, would hold every picture back by one.)
            std::string params = "scenecut=0";
            if (!m_config.nonInterleaved) params += ":slice-max-size=" + std::to_string(m_config.maxPayloadSize);
            av_dict_set(&options, "x264-params", params.c_str(), 0);
        }
        // avcodec_open2 takes out the options it used and leaves the rest in the dictionary, so it
        // must be freed on success and on failure alike. An option the encoder does not know is
        // not reported.
        const int opened = avcodec_open2(c.get(), codec, &options);
        av_dict_free(&options);
        if (opened < 0) return opened;
        m_context = std::move(c);
        m_packet.reset(av_packet_alloc());
        return m_packet ? 0 : AVERROR(ENOMEM);
    }

    int reopen()
    {
        // The old encoder is not flushed: pictures it still held are gone, so their pending
        // entries go too. Picture times start afresh with the new context.
        m_context.reset();
        m_frames.reset();
        m_pending.clear();
        m_lastPts = AV_NOPTS_VALUE;
        return openCodec(m_settings, m_device.get());
    }

    int makeFrames(AVCodecContext& c)
    {
        BufferPtr frames(av_hwframe_ctx_alloc(m_device.get()));
        if (!frames) return AVERROR(ENOMEM);
        auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
        fc->format = AV_PIX_FMT_VAAPI;
        fc->sw_format = AV_PIX_FMT_NV12;
        fc->width = m_width;
        fc->height = m_height;
        fc->initial_pool_size = 8;
        if (const int made = av_hwframe_ctx_init(frames.get()); made < 0) return made;
        // Two references to one pool: the context's is released with the context, and m_frames
        // serves uploadNv12(), which draws a surface from it for each picture.
        c.hw_frames_ctx = av_buffer_ref(frames.get());
        m_frames = std::move(frames);
        return c.hw_frames_ctx ? 0 : AVERROR(ENOMEM);
    }

    // The picture's own planes, kept alive by the frame: no copy on the way into x264.
    int wrapI420(const std::shared_ptr<const media::I420Buffer>& input, AVFrame& picture)
    {
        // The shared_ptr copy lives on the heap because the encoder may keep the picture after
        // encode() returns. The free callback deletes it with the last reference to the buffer; if
        // the buffer was never created the callback will not run, hence the delete below.
        auto* keep = new std::shared_ptr<const media::I420Buffer>(input);
        picture.buf[0] = av_buffer_create(
            const_cast<std::uint8_t*>(input->dataY()), input->sizeBytes(),
            [](void* opaque, std::uint8_t*) { delete static_cast<std::shared_ptr<const media::I420Buffer>*>(opaque); },
            keep, AV_BUFFER_FLAG_READONLY);
        if (!picture.buf[0]) {
            delete keep;
            return AVERROR(ENOMEM);
        }
        picture.format = AV_PIX_FMT_YUV420P;
        picture.width = m_width;
        picture.height = m_height;
        // The casts only satisfy libav's types: the buffer is flagged read-only, so these planes
        // must not be written, as others may hold the same picture.
        picture.data[0] = const_cast<std::uint8_t*>(input->dataY());
        picture.data[1] = const_cast<std::uint8_t*>(input->dataU());
        picture.data[2] = const_cast<std::uint8_t*>(input->dataV());
        picture.linesize[0] = input->strideY();
        picture.linesize[1] = input->strideU();
        picture.linesize[2] = input->strideV();
        return 0;
    }

    int uploadNv12(const media::I420Buffer& input, AVFrame& picture)
    {
        // Two steps: the planes are interleaved into a frame in ordinary memory, then copied to a
        // surface from the pool. Converting at the coded size is what cuts off an odd last column
        // or row.
        FramePtr nv12(av_frame_alloc());
        if (!nv12) return AVERROR(ENOMEM);
        nv12->format = AV_PIX_FMT_NV12;
        nv12->width = m_width;
        nv12->height = m_height;
        if (const int got = av_frame_get_buffer(nv12.get(), 0); got < 0) return got;
        libyuv::I420ToNV12(input.dataY(), input.strideY(), input.dataU(), input.strideU(), input.dataV(),
                           input.strideV(), nv12->data[0], nv12->linesize[0], nv12->data[1], nv12->linesize[1],
                           m_width, m_height);
        if (const int got = av_hwframe_get_buffer(m_frames.get(), &picture, 0); got < 0) return got;
        return av_hwframe_transfer_data(&picture, nv12.get(), 0);
    }

    int drain()
    {
        for (;;) {
            const int got = avcodec_receive_packet(m_context.get(), m_packet.get());
            // EAGAIN is the normal end: the encoder wants another picture. Reading until then on
            // each call keeps room for the next avcodec_send_frame.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) {
                ZUV_RTC_LOG(Error, "H.264 " << codecName() << " failed: " << avError(got));
                m_output(got, false, {});
                return 0;  // reported through the output
            }
            webrtc::EncodedImage image;
            image.data.assign(m_packet->data, m_packet->data + m_packet->size);
            image.frameType =
                (m_packet->flags & AV_PKT_FLAG_KEY) ? webrtc::VideoFrameType::Key : webrtc::VideoFrameType::Delta;
            image.width = m_width;
            image.height = m_height;
            std::size_t statsSize = 0;
            if (const std::uint8_t* stats = av_packet_get_side_data(m_packet.get(), AV_PKT_DATA_QUALITY_STATS, &statsSize);
                stats && statsSize >= 4) {
                // The side data opens with the quality as a 32-bit number scaled by FF_QP2LAMBDA,
                // 118: a quantizer of 26 arrives as 3068. It is copied out because the bytes need
                // not be aligned. Without side data qp keeps its default.
                std::int32_t quality;
                std::memcpy(&quality, stats, 4);
                image.qp = quality / FF_QP2LAMBDA;
            }
            while (!m_pending.empty() && m_pending.front().pts < m_packet->pts) m_pending.pop_front();
            // Older entries were dropped just above, so the front is either this picture or a
            // later one. Without a match the image keeps its default times rather than another
            // picture's.
            if (!m_pending.empty() && m_pending.front().pts == m_packet->pts) {
                image.rtpTimestamp = m_pending.front().rtpTimestamp;
                image.captureTimeUs = m_pending.front().captureTimeUs;
                m_pending.pop_front();
            }
            // Measured against the true target, not the raised rate asked of x264, so the loop
            // settles on what is really sent. A moved gain applies from the next picture.
            if (!m_vaapi && m_gain.coded(m_packet->pts, image.data.size(), m_bitrateBps)) applyX264Rates();
            av_packet_unref(m_packet.get());
            m_output(0, false, image);
        }
    }

    H264HardwareEncoderConfig m_config;
    LinuxH264Settings m_settings;
    Output m_output;
    int m_width;
    int m_height;
    int m_bitrateBps;
    // The frame rate the open context was given, which later changes of the expected rate are
    // scaled against; it changes only when the codec is opened again.
    int m_openedFps = 30;
    bool m_vaapi = false;
    bool m_pendingRate = false;
    std::int64_t m_lastPts = AV_NOPTS_VALUE;
    std::deque<Pending> m_pending;
    RateGain m_gain;
    // A reference of the session's own, set for VA-API only; reopen() builds the next context from
    // it.
    BufferPtr m_device;
    BufferPtr m_frames;
    CodecContextPtr m_context;
    PacketPtr m_packet;
};

// libavcodec calls this with the formats it can offer for the stream. Returning none makes
// decoding fail, so a successful test decode proves that the node did the work.
AVPixelFormat pickVaapi(AVCodecContext*, const AVPixelFormat* formats)
{
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_VAAPI) return *f;
    return AV_PIX_FMT_NONE;  // no software decoding behind the render node's back
}

// Decoding on the render node; pictures come back to memory as I420.
class VaapiDecoderSession final : public H264HardwareDecoderSession {
public:
    static std::unique_ptr<VaapiDecoderSession> open(AVBufferRef* device, Output output, std::string* why)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        int status = AVERROR_DECODER_NOT_FOUND;
        if (codec) {
            CodecContextPtr c(avcodec_alloc_context3(codec));
            if (!c) return nullptr;
            // The context owns this reference and releases it when freed. Both the device and the
            // format callback must be in place before the first packet, when the output format is
            // negotiated.
            c->hw_device_ctx = av_buffer_ref(device);
            c->get_format = &pickVaapi;
            status = avcodec_open2(c.get(), codec, nullptr);
            if (status >= 0) {
                auto session = std::unique_ptr<VaapiDecoderSession>(new VaapiDecoderSession(std::move(output)));
                session->m_context = std::move(c);
                session->m_packet.reset(av_packet_alloc());
                session->m_frame.reset(av_frame_alloc());
                session->m_memory.reset(av_frame_alloc());
                if (session->m_packet && session->m_frame && session->m_memory) return session;
                status = AVERROR(ENOMEM);
            }
        }
        if (why) *why = avError(status);
        return nullptr;
    }

    int decode(const webrtc::EncodedImage& image) override
    {
        // libavcodec reads past the end by up to the padding, which must be zero.
        m_padded.assign(image.data.begin(), image.data.end());
        m_padded.resize(image.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        // The packet points at m_padded without a reference-counted buffer, so libavcodec copies
        // what it needs to keep and the vector can be refilled on the next call.
        m_packet->data = m_padded.data();
        m_packet->size = static_cast<int>(image.data.size());
        const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
        if (sent < 0) return sent;
        for (;;) {
            const int got = avcodec_receive_frame(m_context.get(), m_frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) {
                m_output(got, {});
                return 0;
            }
            // m_memory comes in blank, so the library chooses the format in ordinary memory. Only
            // NV12 is converted; another format leaves out.buffer empty and is reported as EINVAL
            // below.
            const int moved = av_hwframe_transfer_data(m_memory.get(), m_frame.get(), 0);
            media::VideoFrame out;
            if (moved >= 0 && m_memory->format == AV_PIX_FMT_NV12) {
                auto buffer = media::I420Buffer::create(m_frame->width, m_frame->height);
                if (buffer &&
                    libyuv::NV12ToI420(m_memory->data[0], m_memory->linesize[0], m_memory->data[1],
                                       m_memory->linesize[1], buffer->mutableDataY(), buffer->strideY(),
                                       buffer->mutableDataU(), buffer->strideU(), buffer->mutableDataV(),
                                       buffer->strideV(), m_frame->width, m_frame->height) == 0)
                    out.buffer = std::move(buffer);
            }
            // Gives the surface back to the decoder's pool and blanks m_memory for the next
            // transfer. The sizes above are read from m_frame before this.
            av_frame_unref(m_memory.get());
            av_frame_unref(m_frame.get());
            // The picture takes the times of the image passed to this call, which relies on
            // pictures coming out in the call that fed them.
            out.rtpTimestamp = image.rtpTimestamp;
            out.timestampUs = image.captureTimeUs;
            // A failed picture is reported too, with its times: the transfer's own error if that
            // failed, else EINVAL for a format or conversion problem.
            m_output(out.buffer ? 0 : (moved < 0 ? moved : AVERROR(EINVAL)), out);
        }
    }

private:
    explicit VaapiDecoderSession(Output output) : m_output(std::move(output)) {}

    Output m_output;
    CodecContextPtr m_context;
    PacketPtr m_packet;
    FramePtr m_frame;
    FramePtr m_memory;
    std::vector<std::uint8_t> m_padded;
};

H264HardwareEncoderConfig testPictureConfig()
{
    // Packetization mode 1 stays at its default here, without which the VA-API road would refuse
    // to open.
    H264HardwareEncoderConfig config;
    config.profileLevel = {H264Profile::ConstrainedBaseline, H264Level::Level5_2};
    config.width = 320;
    config.height = 240;
    config.expectedFramerate = 30;
    config.bitrateBps = 300000;
    return config;
}

media::VideoFrame testPicture()
{
    auto buffer = media::I420Buffer::create(320, 240);
    // A diagonal luma ramp that wraps at 256, with neutral chroma: the picture has detail to code
    // but needs no file. The chroma planes have 120 rows, half of 240.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) buffer->mutableDataY()[y * buffer->strideY() + x] = std::uint8_t((x + y) & 0xff);
    std::memset(buffer->mutableDataU(), 128, std::size_t(buffer->strideU()) * 120);
    std::memset(buffer->mutableDataV(), 128, std::size_t(buffer->strideV()) * 120);
    media::VideoFrame frame;
    frame.buffer = std::move(buffer);
    return frame;
}

// Codes the test picture; empty when nothing came out.
std::vector<webrtc::EncodedImage> codeTestPicture(const LinuxH264Settings& settings, AVBufferRef* device,
                                                  std::string* why)
{
    std::vector<webrtc::EncodedImage> out;
    int failed = 0;
    // The callback writes to locals by reference. The session is declared after them and so is
    // destroyed first.
    auto session = LibavEncoderSession::open(testPictureConfig(), settings, device,
                                             [&](int status, bool, const webrtc::EncodedImage& image) {
                                                 if (status == 0) out.push_back(image);
                                                 else failed = status;
                                             },
                                             why);
    if (!session) return out;
    // A hardware encoder may hold its first picture back: a few more bring it out.
    const media::VideoFrame picture = testPicture();
    for (int i = 0; i < 4 && out.empty() && failed == 0; ++i) {
        media::VideoFrame f = picture;
        f.timestampUs = i * 33333;
        if (const int status = session->encode(f, i == 0); status != 0) failed = status;
    }
    if (out.empty() && why) *why = failed != 0 ? avError(failed) : "no picture came out";
    return out;
}

bool decodesTestPicture(AVBufferRef* device, const std::vector<webrtc::EncodedImage>& stream, std::string* why)
{
    int decoded = 0, failed = 0;
    // The decoder is not flushed at the end, so a picture that it holds back counts as a failure,
    // just like an error.
    auto session = VaapiDecoderSession::open(
        device,
        [&](int status, const media::VideoFrame&) {
            if (status == 0) ++decoded;
            else failed = status;
        },
        why);
    if (!session) return false;
    for (const auto& image : stream)
        if (const int status = session->decode(image); status != 0) failed = status;
    if (decoded == 0 && why) *why = failed != 0 ? avError(failed) : "no picture came out";
    return decoded > 0;
}

}  // namespace

// Apart from the settings, these fields are written only inside decided()'s call_once and just
// read afterwards. A device with a road other than VaApi is there for decoding alone.
struct LinuxH264HardwareBackend::State {
    LinuxH264Settings settings;
    std::once_flag decide;
    LinuxH264Road road = LinuxH264Road::None;
    BufferPtr device;  // the render node, for VA-API encoding or decoding
    bool decodeOnDevice = false;
};

LinuxH264Settings defaultLinuxH264Settings()
{
    LinuxH264Settings settings;
    // A named node replaces the whole list, so no other node is tried; an empty variable counts as
    // unset. Otherwise the list is renderD128 to renderD135, as Linux numbers render nodes from
    // 128.
    if (const char* named = std::getenv("ZUV_VAAPI_DEVICE"); named && *named) {
        settings.renderNodes.emplace_back(named);
        return settings;
    }
    for (int i = 128; i < 136; ++i) settings.renderNodes.push_back("/dev/dri/renderD" + std::to_string(i));
    return settings;
}

LinuxH264HardwareBackend::LinuxH264HardwareBackend(LinuxH264Settings settings) : m_state(std::make_unique<State>())
{
    m_state->settings = std::move(settings);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
LinuxH264HardwareBackend::~LinuxH264HardwareBackend() = default;

const LinuxH264HardwareBackend::State& LinuxH264HardwareBackend::decided() const
{
    State& s = *m_state;
    // Callers that arrive during the probe wait for it, then all read the same answer. It is not
    // repeated, so a node that appears later goes unnoticed. The first call pays for opening
    // devices and coding test pictures.
    std::call_once(s.decide, [&s] {
        // libavcodec's own lines would repeat ours (and x264 prints its set-up per session).
        av_log_set_level(AV_LOG_FATAL);
        std::ostringstream refused;
        std::vector<webrtc::EncodedImage> sample;
        const auto& nodes = s.settings.renderNodes;
        for (const auto& node : nodes) {
            std::error_code error;
            // The error_code form does not throw; a path that cannot be examined counts as absent.
            if (!std::filesystem::exists(node, error)) {
                // Absent nodes past the first are the usual case: only the first is named.
                if (&node == &nodes.front()) refused << node << ": absent; ";
                continue;
            }
            AVBufferRef* opened = nullptr;
            if (const int status = av_hwdevice_ctx_create(&opened, AV_HWDEVICE_TYPE_VAAPI, node.c_str(), nullptr, 0);
                status < 0) {
                refused << node << ": " << avError(status) << "; ";
                continue;
            }
            // Owns the device for this turn of the loop: unless it is moved into s.device, it
            // closes before the next node is tried.
            BufferPtr device(opened);
            std::string why;
            sample = codeTestPicture(s.settings, device.get(), &why);
            if (!sample.empty()) {
                s.road = LinuxH264Road::VaApi;
                // Replaces a decode-only device kept from an earlier node. Decoding is then judged
                // on this node alone, and may be refused while encoding stays here.
                s.device = std::move(device);
                s.decodeOnDevice = decodesTestPicture(s.device.get(), sample, &why);
                ZUV_RTC_LOG(Info, "H.264 platform codec: VA-API on " << node << ", decoding "
                                                                     << (s.decodeOnDevice ? "on it" : "in software"));
                return;
            }
            refused << node << ": no test picture (" << why << "); ";
            // A node that decodes but cannot encode still takes the decoding (the test
            // picture coded by x264, whether or not x264 codes the streams).
            if (!s.device) {
                std::string x264Why;
                // A null device selects libx264 for the sample. If that yields nothing there is no
                // stream to test with, and the node is passed over for decoding as well.
                auto x264Sample = codeTestPicture(s.settings, nullptr, &x264Why);
                if (!x264Sample.empty() && decodesTestPicture(device.get(), x264Sample, &why))
                    s.device = std::move(device);
            }
        }
        std::string why;
        // Reached only when no node could encode, so a device kept by now has already passed the
        // decoding test.
        s.decodeOnDevice = s.device != nullptr;
        if (!s.settings.x264)
            why = "x264 not chosen: more CPU than OpenH264 at its quality; ";
        else if (avcodec_find_encoder_by_name("libx264"))
            s.road = LinuxH264Road::X264;
        else
            why = "libx264 missing; ";
        std::string reasons = refused.str();
        // Reasons are empty only when the node list was empty. The substitute text ends in "; "
        // like the others, so cutting two characters works for both.
        if (reasons.empty()) reasons = "no render node; ";
        reasons.resize(reasons.size() - 2);
        ZUV_RTC_LOG(Info, "H.264 platform codec: "
                              << (s.road == LinuxH264Road::X264 ? "x264" : "none, OpenH264 codes")
                              << (s.decodeOnDevice ? ", decoding on VA-API" : "") << " (" << why << "VA-API: "
                              << reasons << ")");
    });
    return s;
}

LinuxH264Road LinuxH264HardwareBackend::road() const
{
    return decided().road;
}

bool LinuxH264HardwareBackend::decodesOnRenderNode() const
{
    return decided().decodeOnDevice;
}

std::string LinuxH264HardwareBackend::name() const
{
    switch (decided().road) {
        case LinuxH264Road::VaApi:
            return "VA-API";
        case LinuxH264Road::X264:
            return "x264";
        case LinuxH264Road::None:
            break;
    }
    return "LinuxHardwareH264";
}

std::string LinuxH264HardwareBackend::decoderName() const
{
    return decided().decodeOnDevice ? "VA-API" : "FFmpeg";
}

std::unique_ptr<H264HardwareEncoderSession> LinuxH264HardwareBackend::createEncoderSession(
    const H264HardwareEncoderConfig& config, H264HardwareEncoderSession::Output output)
{
    const State& s = decided();
    // Null sends the caller to another encoder. A VA-API session that is refused, for example for
    // packetization mode 0, is not retried with x264 here.
    if (s.road == LinuxH264Road::None) return nullptr;
    std::string why;
    auto session = LibavEncoderSession::open(config, s.settings,
                                             s.road == LinuxH264Road::VaApi ? s.device.get() : nullptr,
                                             std::move(output), &why);
    if (!session)
        ZUV_RTC_LOG(Error, "H.264 " << name() << " session for " << config.width << "x" << config.height
                                    << " refused: " << why);
    return session;
}

std::unique_ptr<H264HardwareDecoderSession> LinuxH264HardwareBackend::createDecoderSession(
    const std::vector<std::uint8_t>&, H264HardwareDecoderSession::Output output)
{
    // The parameter sets are not handed to the decoder, so the SPS and PPS must arrive inside the
    // images given to decode().
    const State& s = decided();
    if (!s.decodeOnDevice) return nullptr;
    std::string why;
    auto session = VaapiDecoderSession::open(s.device.get(), std::move(output), &why);
    if (!session) ZUV_RTC_LOG(Error, "H.264 VA-API decoder refused: " << why);
    return session;
}

std::shared_ptr<H264HardwareBackend> linuxH264HardwareBackend()
{
    // Built on first use, once even when threads race for it. The static holds a reference of its
    // own, so the probe's result outlives the callers' pointers.
    static const auto backend = std::make_shared<LinuxH264HardwareBackend>();
    return backend;
}

}  // namespace zuv::rtc
