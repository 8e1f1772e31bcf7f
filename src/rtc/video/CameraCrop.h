#pragma once

#include "platform/media/VideoFrame.h"

namespace zuv::rtc {

struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CropRect&) const = default;
};

// The largest centred 16:9 rectangle inside a width x height picture: sizes truncated, the
// origin then rounded down to even coordinates so the chroma planes stay aligned.
CropRect cameraCropRect(int width, int height);

// A frame holding only that rectangle of the given one (same time stamp, rotation 0).
media::VideoFrame cropFrame(const media::VideoFrame& frame, const CropRect& rect);

}  // namespace zuv::rtc
