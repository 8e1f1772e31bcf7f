/*
 * Lets libavcodec decode 4:2:0 video straight into the pool's I420 buffers, so a picture is handed
 * on without copying its pixels. getPooledBuffer() allocates for the decoder and attaches a
 * shared_ptr to the buffer to the frame; pooledPicture() later takes a share from there. A buffer
 * thus stays alive while either the decoder or a receiver of the picture holds it.
 */
#include "PooledPictures.h"

#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zuv::webrtc::internal {

namespace {

using Held = std::shared_ptr<media::I420Buffer>;

// Runs when the last reference to the AVBuffer goes; it gives up the decoder's share, not the
// pixels themselves.
void releaseHeld(void* opaque, std::uint8_t*) { delete static_cast<Held*>(opaque); }

int roundUp(int n, int to) { return (n + to - 1) / to * to; }

bool isI420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

int getPooledBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    if (frame->width > kMaxDecodedSide || frame->height > kMaxDecodedSide) {
        // A broken or forged stream: its pictures would take hundreds of megabytes each.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            ZUV_RTC_LOG(Warning, "Dropping decoded pictures larger than " << kMaxDecodedSide << "x" << kMaxDecodedSide
                                                                          << ": " << frame->width << "x"
                                                                          << frame->height);
        return AVERROR(ERANGE);
    }
    if (!isI420(frame->format)) return avcodec_default_get_buffer2(context, frame, flags);
    auto& pool = *static_cast<media::I420BufferPool*>(context->opaque);
    int width = frame->width, height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    // The decoder may write beyond the visible picture, so the planes get the enlarged size while
    // the layout keeps the frame's own as visible. Strides are then rounded up: 1081 aligned to 32
    // gives 1088.
    avcodec_align_dimensions2(context, &width, &height, strideAlign);
    const int alignY = std::max<int>(strideAlign[0], media::I420Buffer::kPlaneAlignment);
    const int alignUV = std::max<int>(strideAlign[1], media::I420Buffer::kPlaneAlignment);
    const media::I420Buffer::Layout layout{frame->width,        frame->height,   roundUp(width, alignY),
                                           roundUp((width + 1) / 2, alignUV), height, (height + 1) / 2};
    Held buffer = pool.acquire(layout);
    if (!buffer) return AVERROR(ENOMEM);
    auto* held = new Held(buffer);
    frame->buf[0] = av_buffer_create(buffer->mutableDataY(), buffer->sizeBytes(), releaseHeld, held, 0);
    // On failure libavutil does not call releaseHeld, so the share is dropped by hand.
    if (!frame->buf[0]) {
        delete held;
        return AVERROR(ENOMEM);
    }
    frame->data[0] = buffer->mutableDataY();
    frame->data[1] = buffer->mutableDataU();
    frame->data[2] = buffer->mutableDataV();
    frame->linesize[0] = buffer->strideY();
    frame->linesize[1] = buffer->strideU();
    frame->linesize[2] = buffer->strideV();
    frame->extended_data = frame->data;
    return 0;
}

std::shared_ptr<media::I420Buffer> pooledPicture(const AVFrame* frame)
{
    // A 4:2:0 picture is always in one of ours (getPooledBuffer).
    if (!isI420(frame->format) || !frame->buf[0]) return nullptr;
    const Held& held = *static_cast<Held*>(av_buffer_get_opaque(frame->buf[0]));
    // Cropping at the left or top moves the data pointers into the planes; the buffer's own start
    // would then show the wrong pixels.
    if (frame->data[0] != held->dataY() || frame->data[1] != held->dataU() || frame->data[2] != held->dataV())
        return nullptr;
    if (!held->setVisibleSize(frame->width, frame->height)) return nullptr;
    return held;
}

int sendPadded(AVCodecContext* context, AVPacket* packet, std::vector<std::uint8_t>& padded, const std::uint8_t* data,
               std::size_t size)
{
    // libavcodec may read past the end of its input, so zeroed padding must follow the data; the
    // packet's size leaves it out.
    padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded.data(), data, size);
    std::memset(padded.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet->data = padded.data();
    packet->size = static_cast<int>(size);
    const int sent = avcodec_send_packet(context, packet);
    // The packet must not keep pointing into padded, which the next call may reallocate.
    packet->data = nullptr;
    packet->size = 0;
    return sent;
}

// The free functions null the caller's own pointers through these references, so a second call
// does nothing.
void releaseDecoder(AVCodecContext*& context, AVPacket*& packet, AVFrame*& frame)
{
    if (packet) av_packet_free(&packet);
    if (frame) av_frame_free(&frame);
    if (context) avcodec_free_context(&context);
}

}  // namespace zuv::webrtc::internal
