#pragma once

#include "platform/webrtc/VideoCodec.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace zuv::webrtc::internal {

// What every encoder does with a finished access unit: it carries the coded picture's
// size and the source frame's times to the callback.
inline void deliverEncoded(EncodedImage& encoded, int codedWidth, int codedHeight, const media::VideoFrame& source,
                           EncodedImageCallback* callback)
{
    encoded.width = codedWidth;
    encoded.height = codedHeight;
    encoded.rtpTimestamp = source.rtpTimestamp;
    encoded.captureTimeUs = source.timestampUs;
    if (callback) callback->onEncodedImage(encoded);
}

// Hands a decoded picture on with the encoded image's times.
inline void deliverDecodedBuffer(std::shared_ptr<media::I420Buffer> buffer, const EncodedImage& image,
                                 DecodedImageCallback* callback, const media::ColorSpace& colorSpace = {},
                                 int qp = -1)
{
    media::VideoFrame frame;
    frame.buffer = std::move(buffer);
    frame.colorSpace = colorSpace;
    frame.rtpTimestamp = image.rtpTimestamp;
    frame.timestampUs = image.captureTimeUs;
    if (callback) callback->onDecoded(frame, qp);
}

// What every decoder does with a decoded I420 picture in its own memory: copy it out and
// hand it on. False when the planes make no picture (a size the buffer refuses).
inline bool deliverDecoded(int width, int height, const std::uint8_t* y, int strideY, const std::uint8_t* u,
                           int strideU, const std::uint8_t* v, int strideV, const EncodedImage& image,
                           DecodedImageCallback* callback, const media::ColorSpace& colorSpace = {}, int qp = -1)
{
    auto buffer = media::I420Buffer::copy(width, height, y, strideY, u, strideU, v, strideV);
    if (!buffer) return false;
    deliverDecodedBuffer(std::move(buffer), image, callback, colorSpace, qp);
    return true;
}

}  // namespace zuv::webrtc::internal
