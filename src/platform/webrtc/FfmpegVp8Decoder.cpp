/*
 * Decodes VP8 frames with libavcodec into pictures from the decoder's own pool and hands those
 * buffers to the callback. configure() builds the context, packet and frame or leaves nothing
 * behind, and decode() needs it to have succeeded. Errors and missing frames make decode() refuse
 * delta frames until the next key frame.
 */
#include "FfmpegVp8Decoder.h"

#include "WebRtcLog.h"
#include "internal/CodecOutput.h"
#include "internal/PooledPictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <climits>

namespace zuv::webrtc {

FfmpegVp8Decoder::FfmpegVp8Decoder() = default;
FfmpegVp8Decoder::~FfmpegVp8Decoder() { release(); }

bool FfmpegVp8Decoder::configure(int numberOfCores)
{
    // One thread: a 720p picture decodes in a couple of milliseconds; frame threads would add
    // a picture of delay each, and slice threads have only one partition to share.
    (void)numberOfCores;
    release();
    av_log_set_level(AV_LOG_FATAL);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_VP8);
    if (!codec) {
        ZUV_RTC_LOG(Error, "FFmpeg VP8 decoder not found.");
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    if (!m_context) return false;
    // The context carries the pool in its user pointer, next to the callback that supplies picture
    // buffers; both are set before the codec is opened.
    m_context->opaque = &m_pool;
    m_context->get_buffer2 = &internal::getPooledBuffer;
    m_context->thread_count = 1;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet || avcodec_open2(m_context, codec, nullptr) < 0) {
        release();
        return false;
    }
    m_needKeyFrame = true;
    return true;
}

int FfmpegVp8Decoder::registerDecodeCompleteCallback(DecodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

int FfmpegVp8Decoder::decode(const EncodedImage& image, bool missingFrames)
{
    if (!m_context) return codec_result::kUninitialized;
    if (image.data.empty()) return codec_result::kErrParameter;
    // FFmpeg counts packet bytes in an int, so the data plus its padding has to stay within
    // INT_MAX.
    if (image.data.size() > static_cast<std::size_t>(INT_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return codec_result::kError;
    if (missingFrames) m_needKeyFrame = true;
    if (m_needKeyFrame) {
        if (image.frameType != VideoFrameType::Key) return codec_result::kError;
        m_needKeyFrame = false;
    }
    const int sent = internal::sendPadded(m_context, m_packet, m_padded, image.data.data(), image.data.size());
    if (sent < 0) {
        m_needKeyFrame = true;
        return codec_result::kError;
    }
    bool any = false;
    int received;
    while ((received = avcodec_receive_frame(m_context, m_frame)) == 0) {
        // Every 4:2:0 picture is in a pooled buffer; VP8 has no other format.
        if (auto buffer = internal::pooledPicture(m_frame)) {
            internal::deliverDecodedBuffer(std::move(buffer), image, m_callback);
            any = true;
        }
        av_frame_unref(m_frame);
    }
    // EAGAIN only means that the decoder wants more input, which ends as kNoOutput. Another code
    // without a picture is a decoding failure, so later delta frames would build on a broken
    // reference and are refused. Once a picture was delivered, the final code is ignored.
    if (!any && received != AVERROR(EAGAIN)) {
        m_needKeyFrame = true;
        return codec_result::kError;
    }
    return any ? codec_result::kOk : codec_result::kNoOutput;
}

int FfmpegVp8Decoder::release()
{
    internal::releaseDecoder(m_context, m_packet, m_frame);
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
