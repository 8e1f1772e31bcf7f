#pragma once

#include "RecorderTypes.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/frame.h>
}

namespace zuv::recorder {

inline void ToCompBuffer(const AVFrame* f, CompBuffer& b)
{
    b.width = static_cast<std::uint32_t>(f->width);
    b.height = static_cast<std::uint32_t>(f->height);
    b.stride_y = f->linesize[0];
    b.stride_u = f->linesize[1];
    b.stride_v = f->linesize[2];
    b.y = f->data[0];
    b.u = f->data[1];
    b.v = f->data[2];
}

// The codec of a recorded key frame: VP8 by its key frame start code, else H.264 (the
// recorder keeps both as they came off the wire or the encoder).
inline AVCodecID CodecOfKeyFrame(const VideoRecordFrame& f)
{
    const std::vector<std::uint8_t>& d = f.data;
    const bool vp8 = d.size() >= 10 && (d[0] & 1) == 0 && d[3] == 0x9d && d[4] == 0x01 && d[5] == 0x2a;
    return vp8 ? AV_CODEC_ID_VP8 : AV_CODEC_ID_H264;
}

// A YUV420P picture with buffers aligned to 32 bytes, or null.
inline AVFrame* AllocPicture(int width, int height)
{
    AVFrame* f = av_frame_alloc();
    if (!f) return nullptr;
    f->format = 0;  // AV_PIX_FMT_YUV420P
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 32) < 0) av_frame_free(&f);
    return f;
}

}  // namespace zuv::recorder
