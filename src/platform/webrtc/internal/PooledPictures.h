#pragma once

#include "platform/media/I420BufferPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zuv::webrtc::internal {

// The largest side of a peer's picture we decode: an 8K screen shared whole fits; a larger one
// is dropped (its frame fails to decode).
constexpr int kMaxDecodedSide = 8192;

// FFmpeg's get_buffer2 for a decoder whose context's opaque is the pool: 4:2:0 pictures are
// decoded straight into pooled buffers, other formats into FFmpeg's own. FFmpeg holds one
// reference (the AVBuffer's opaque) while it keeps the picture for prediction, each frame
// handed on holds another; the buffer goes back to the pool when the last of them is gone.
int getPooledBuffer(AVCodecContext* context, AVFrame* frame, int flags);

// The pooled buffer a decoded frame lies in, at the frame's size; null when the frame is not
// in one or a crop moved its planes' start (the caller copies it then).
std::shared_ptr<media::I420Buffer> pooledPicture(const AVFrame* frame);

// Hands `size` bytes to the decoder through `padded` (reused; FFmpeg reads past the end by up
// to its padding, which must be zero); the packet keeps its other fields, its data is cleared
// after. Returns avcodec_send_packet's result.
int sendPadded(AVCodecContext* context, AVPacket* packet, std::vector<std::uint8_t>& padded, const std::uint8_t* data,
               std::size_t size);

// Frees an FFmpeg decoder's packet, frame and context, leaving each null.
void releaseDecoder(AVCodecContext*& context, AVPacket*& packet, AVFrame*& frame);

}  // namespace zuv::webrtc::internal
