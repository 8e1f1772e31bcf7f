#pragma once

#include "I420Buffer.h"

#include <cstdint>
#include <memory>

namespace zuv::media {

// How a picture's samples map to colours, in the code points of H.273 (as H.264's VUI
// carries them). 2 is "unspecified"; range 0 is invalid, 1 limited, 2 full.
struct ColorSpace {
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
    int range = 0;
    bool operator==(const ColorSpace&) const = default;
};

// One decoded or captured picture. Cheap to copy: the pixels are shared.
struct VideoFrame {
    std::shared_ptr<const I420Buffer> buffer;
    // Capture time on the steady clock, microseconds. Kept end to end on our own
    // peers (it rides in the RTP timestamp mapping), so receivers can measure latency.
    std::int64_t timestampUs = 0;
    std::uint32_t rtpTimestamp = 0;
    int rotation = 0;  // 0, 90, 180, 270
    std::uint16_t id = 0;
    ColorSpace colorSpace;

    int width() const { return buffer ? buffer->width() : 0; }
    int height() const { return buffer ? buffer->height() : 0; }
};

}  // namespace zuv::media
