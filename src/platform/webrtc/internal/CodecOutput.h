#pragma once

#include "platform/webrtc/VideoCodec.h"

#include <cstdint>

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

// What every decoder does with a decoded I420 picture: copy it out of the decoder's
// memory, give it the encoded image's times and hand it on. False when the planes
// make no picture (a size the buffer refuses).
inline bool deliverDecoded(int width, int height, const std::uint8_t* y, int strideY, const std::uint8_t* u,
                           int strideU, const std::uint8_t* v, int strideV, const EncodedImage& image,
                           DecodedImageCallback* callback, const media::ColorSpace& colorSpace = {})
{
    auto buffer = media::I420Buffer::copy(width, height, y, strideY, u, strideU, v, strideV);
    if (!buffer) return false;
    media::VideoFrame frame;
    frame.buffer = buffer;
    frame.colorSpace = colorSpace;
    frame.rtpTimestamp = image.rtpTimestamp;
    frame.timestampUs = image.captureTimeUs;
    if (callback) callback->onDecoded(frame, -1);
    return true;
}

}  // namespace zuv::webrtc::internal
