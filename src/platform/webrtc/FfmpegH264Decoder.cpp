/*
 * Decodes H.264 units with libavcodec and passes 4:2:0 pictures on with the registered callback.
 * configure() has to succeed before decode(), and may be repeated because it frees the previous
 * context first. A key-frame gate spans the calls: configuring, reported missing frames and a
 * refused packet close it, and delta frames are rejected until a key frame opens it.
 */
#include "FfmpegH264Decoder.h"

#include "internal/CodecOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cstring>

namespace zuv::webrtc {

FfmpegH264Decoder::FfmpegH264Decoder() = default;
FfmpegH264Decoder::~FfmpegH264Decoder() { release(); }

bool FfmpegH264Decoder::configure(int numberOfCores)
{
    release();
    av_log_set_level(AV_LOG_FATAL);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    m_context = avcodec_alloc_context3(codec);
    if (!m_context) return false;
    // One thread: our pictures are one slice, and at 720p a frame decodes in a couple of
    // milliseconds; threads only add wake-ups. (Frame threading would add a frame of
    // delay per thread.)
    (void)numberOfCores;
    m_context->thread_count = 1;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        release();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_needKeyFrame = true;
    return m_frame && m_packet;
}

int FfmpegH264Decoder::registerDecodeCompleteCallback(DecodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

int FfmpegH264Decoder::decode(const EncodedImage& image, bool missingFrames)
{
    if (!m_context) return codec_result::kUninitialized;
    if (image.data.empty()) return codec_result::kErrParameter;
    if (missingFrames) m_needKeyFrame = true;
    if (m_needKeyFrame && image.frameType != VideoFrameType::Key) return codec_result::kError;
    m_needKeyFrame = false;

    // libavcodec reads past the end by up to the padding size.
    std::vector<std::uint8_t> padded(image.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), image.data.data(), image.data.size());
    m_packet->data = padded.data();
    m_packet->size = static_cast<int>(image.data.size());
    m_packet->pts = image.rtpTimestamp;
    const int sent = avcodec_send_packet(m_context, m_packet);
    // The packet only borrows `padded`, which dies with this call, so the pointer is cleared
    // before it can dangle. libavcodec copies a packet that has no reference-counted buffer, so
    // decoding does not need these bytes afterwards.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent < 0) {
        m_needKeyFrame = true;
        return codec_result::kError;
    }
    bool any = false;
    // One packet can yield no picture or several, so the loop drains until a nonzero code, be it
    // "needs more input" or an error. Without a delivered picture both end as kNoOutput.
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        if ((m_frame->format == AV_PIX_FMT_YUV420P || m_frame->format == AV_PIX_FMT_YUVJ420P) &&
            internal::deliverDecoded(m_frame->width, m_frame->height, m_frame->data[0], m_frame->linesize[0],
                                     m_frame->data[1], m_frame->linesize[1], m_frame->data[2], m_frame->linesize[2],
                                     image, m_callback))
            any = true;
        av_frame_unref(m_frame);
    }
    return any ? codec_result::kOk : codec_result::kNoOutput;
}

int FfmpegH264Decoder::release()
{
    // The free functions null the pointers they are given, so release() can run again, as it does
    // from the destructor.
    if (m_packet) av_packet_free(&m_packet);
    if (m_frame) av_frame_free(&m_frame);
    if (m_context) avcodec_free_context(&m_context);
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
