/*
 * Decodes H.264 units with libavcodec and hands each usable picture to the callback with its
 * colour space and quantiser. configure() builds the context, decode() feeds one unit and drains
 * the pictures, and deliver() picks the way out by pixel format. A callback has to be registered
 * before decode(). Delta frames are refused until a key frame has arrived, and a key frame that
 * yields no picture makes decode() rebuild the context and try once more. Setup and the first
 * failure are counted in a histogram.
 */
#include "H264DecoderImpl.h"

#include "Metrics.h"
#include "WebRtcLog.h"
#include "internal/CodecOutput.h"
#include "internal/PooledPictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <libyuv/convert.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

namespace zuv::webrtc {

namespace {
constexpr const char* kEventHistogram = "WebRTC.Video.ZuvH264DecoderImpl.Event";
constexpr int kEventBoundary = 16;

}  // namespace

media::ColorSpace h264ColorSpace(int primaries, int transfer, int matrix, int range)
{
    // Spans include both ends. For primaries, 9 lies in 4 to 12 and stays 9, 22 is kept by its own
    // span, and 3 falls between spans and becomes 2.
    auto kept = [](int code, std::initializer_list<std::pair<int, int>> spans) {
        for (auto [low, high] : spans)
            if (code >= low && code <= high) return code;
        return 2;
    };
    media::ColorSpace out;
    out.primaries = kept(primaries, {{1, 1}, {4, 12}, {22, 22}});
    out.transfer = kept(transfer, {{1, 1}, {4, 18}});
    out.matrix = kept(matrix, {{0, 1}, {4, 11}});
    out.range = range == 1 || range == 2 ? range : 0;
    return out;
}

H264DecoderImpl::H264DecoderImpl() = default;

H264DecoderImpl::~H264DecoderImpl() { release(); }

// The flag is never cleared, so a decoder counts one init event in its lifetime, however often it
// is configured or rebuilt by decode().
void H264DecoderImpl::reportInit()
{
    if (m_initReported) return;
    metrics::addEnumeration(kEventHistogram, kEventInit, kEventBoundary);
    m_initReported = true;
}

// Only the first failure of this object is counted; a damaged stream that fails on every frame
// still adds one event.
void H264DecoderImpl::reportError()
{
    if (m_errorReported) return;
    metrics::addEnumeration(kEventHistogram, kEventError, kEventBoundary);
    m_errorReported = true;
}

bool H264DecoderImpl::configure(int numberOfCores)
{
    // One thread: our pictures are one slice, and at 720p a frame decodes in a couple of
    // milliseconds; threads only add wake-ups (frame threading adds a frame of delay each).
    (void)numberOfCores;
    // Default settings leave the render size at 0, so no coded size is preset on the context.
    return configure(Settings{});
}

bool H264DecoderImpl::configure(const Settings& settings)
{
    reportInit();
    // This refusal comes before the settings are stored and the old context is freed, so a decoder
    // that was already configured keeps working. Later failures leave it unconfigured.
    if (!settings.h264) {
        reportError();
        return false;
    }
    m_settings = settings;
    release();
    av_log_set_level(AV_LOG_FATAL);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        ZUV_RTC_LOG(Error, "FFmpeg H.264 decoder not found.");
        reportError();
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    if (!m_context) {
        reportError();
        return false;
    }
    m_context->codec_type = AVMEDIA_TYPE_VIDEO;
    m_context->codec_id = AV_CODEC_ID_H264;
    // Both sides have to be positive to count. The size is only a starting value, as the stream's
    // own parameter sets decide the picture size.
    if (settings.maxRenderWidth > 0 && settings.maxRenderHeight > 0) {
        m_context->coded_width = settings.maxRenderWidth;
        m_context->coded_height = settings.maxRenderHeight;
    }
    m_context->pix_fmt = AV_PIX_FMT_YUV420P;
    m_context->opaque = &m_pool;
    m_context->get_buffer2 = &internal::getPooledBuffer;
    m_context->thread_count = 1;
    m_context->thread_type = FF_THREAD_SLICE;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (const int opened = avcodec_open2(m_context, codec, nullptr); opened < 0) {
        ZUV_RTC_LOG(Error, "avcodec_open2 error: " << opened);
        release();
        reportError();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_needKeyFrame = true;
    if (!m_frame || !m_packet) {
        release();
        reportError();
        return false;
    }
    return true;
}

int H264DecoderImpl::registerDecodeCompleteCallback(DecodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

// Returns whether the picture counts as output. False means it was dropped, and when that holds
// for all pictures of a key frame, decode() starts a fresh decoder.
bool H264DecoderImpl::deliver(const EncodedImage& image, int qp)
{
    const int w = m_frame->width, h = m_frame->height;
    // A colour space that came with the image wins over the one FFmpeg read from the bitstream.
    const media::ColorSpace colorSpace =
        image.colorSpace ? *image.colorSpace
                         : h264ColorSpace(m_frame->color_primaries, m_frame->color_trc, m_frame->colorspace,
                                          m_frame->color_range);
    switch (m_frame->format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P: {
            // Ours: handed on as it is, unless a crop moved the planes' start.
            if (auto held = internal::pooledPicture(m_frame)) {
                internal::deliverDecodedBuffer(std::move(held), image, m_callback, colorSpace, qp);
                return true;
            }
            return internal::deliverDecoded(w, h, m_frame->data[0], m_frame->linesize[0], m_frame->data[1],
                                            m_frame->linesize[1], m_frame->data[2], m_frame->linesize[2], image,
                                            m_callback, colorSpace, qp);
        }
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUV444P:
        case AV_PIX_FMT_YUVJ444P: {
            // Streams of the high profiles may carry more chroma than we hand on.
            auto buffer = media::I420Buffer::create(w, h);
            if (!buffer) return false;
            const bool is422 = m_frame->format == AV_PIX_FMT_YUV422P || m_frame->format == AV_PIX_FMT_YUVJ422P;
            // Both libyuv functions take the same arguments, so one call serves both formats. At
            // 1280x720 the 4:2:2 chroma planes are 640x720 and lose half their rows; the 4:4:4
            // ones are 1280x720 and are halved both ways. Either way 640x360 remains.
            const auto convert = is422 ? libyuv::I422ToI420 : libyuv::I444ToI420;
            if (convert(m_frame->data[0], m_frame->linesize[0], m_frame->data[1], m_frame->linesize[1],
                        m_frame->data[2], m_frame->linesize[2], buffer->mutableDataY(), buffer->strideY(),
                        buffer->mutableDataU(), buffer->strideU(), buffer->mutableDataV(), buffer->strideV(), w,
                        h) != 0)
                return false;
            media::VideoFrame frame;
            frame.buffer = buffer;
            // The times come from the image being decoded, not from the picture's pts, so a
            // picture is stamped with the unit whose decode() call let it out.
            frame.rtpTimestamp = image.rtpTimestamp;
            frame.timestampUs = image.captureTimeUs;
            frame.colorSpace = colorSpace;
            if (m_callback) m_callback->onDecoded(frame, qp);
            return true;
        }
        default:
            ZUV_RTC_LOG(Error, "H.264 picture in pixel format " << m_frame->format << " is not decoded");
            return false;
    }
}

int H264DecoderImpl::decode(const EncodedImage& image, bool missingFrames)
{
    if (!m_context) {
        reportError();
        return codec_result::kUninitialized;
    }
    if (!m_callback) {
        ZUV_RTC_LOG(Warning, "Configure() has been called, but a callback function has not been set with "
                             "RegisterDecodeCompleteCallback()");
        reportError();
        return codec_result::kUninitialized;
    }
    if (image.data.empty()) {
        reportError();
        return codec_result::kErrParameter;
    }
    if (image.data.size() > static_cast<std::size_t>(INT_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) {
        reportError();
        return codec_result::kError;
    }
    if (missingFrames) m_needKeyFrame = true;
    // A refused delta frame returns kError but is not counted as an error event.
    if (m_needKeyFrame && image.frameType != VideoFrameType::Key) return codec_result::kError;
    m_needKeyFrame = false;

    m_packet->pts = image.rtpTimestamp;
    const int sent = internal::sendPadded(m_context, m_packet, m_padded, image.data.data(), image.data.size());
    if (sent < 0) {
        ZUV_RTC_LOG(Error, "avcodec_send_packet error: " << sent);
        reportError();
        m_needKeyFrame = true;
        return codec_result::kError;
    }
    // The quantiser the picture was coded with, from the last slice of the unit.
    m_parser.parse(image.data.data(), image.data.size());
    // -1 tells the receiver of the picture that no quantiser could be read. The value belongs to
    // this unit and goes with every picture drained below.
    const int qp = m_parser.lastSliceQp().value_or(-1);
    bool any = false;
    int received;
    while ((received = avcodec_receive_frame(m_context, m_frame)) == 0) {
        if (deliver(image, qp)) any = true;
        av_frame_unref(m_frame);
    }
    if (!any && image.frameType == VideoFrameType::Key) {
        // Our streams never reorder, so a whole key frame that stays inside is held by state
        // damaged input left (an assumed reordering delay, a field pairing), which would also
        // delay every later picture: start a fresh decoder with this key frame.
        const Settings settings = m_settings;
        const bool reported = m_errorReported;
        // Only the context, packet and frame are rebuilt; the pool and the callback stay. The
        // settings were copied first because configure() writes to `m_settings` while reading its
        // argument.
        if (!configure(settings)) return codec_result::kError;
        m_errorReported = reported;
        // configure() has just closed the key-frame gate. The key frame is fed again right here,
        // so the gate is opened by hand; otherwise the next delta frame would be refused.
        m_needKeyFrame = false;
        m_packet->pts = image.rtpTimestamp;
        received = internal::sendPadded(m_context, m_packet, m_padded, image.data.data(), image.data.size());
        // A failed send skips the draining and leaves its code in `received` for the check below.
        while (received >= 0 && (received = avcodec_receive_frame(m_context, m_frame)) == 0) {
            if (deliver(image, qp)) any = true;
            av_frame_unref(m_frame);
        }
    }
    // EAGAIN without a picture means that the decoder waits for more input and ends as kNoOutput.
    // Any other code is a failure, unless a picture was already delivered.
    if (!any && received != AVERROR(EAGAIN)) {
        ZUV_RTC_LOG(Error, "avcodec_receive_frame error: " << received);
        reportError();
        return codec_result::kError;
    }
    return any ? codec_result::kOk : codec_result::kNoOutput;
}

int H264DecoderImpl::release()
{
    internal::releaseDecoder(m_context, m_packet, m_frame);
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
