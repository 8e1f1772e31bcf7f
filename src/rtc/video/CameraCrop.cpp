/*
 * Computes the centred 16:9 cut of a picture and applies it to I420 frames; the rectangle from the
 * first function is the input of the second.
 */
#include "CameraCrop.h"

#include <algorithm>

namespace zuv::rtc {

CropRect cameraCropRect(int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    // The tighter side sets the scale: 640x480 gives min(40, 53.3) = 40, so 640x360 at y = 60.
    const double scale = std::min(width / 16.0, height / 9.0);
    const double w = 16 * scale;
    const double h = 9 * scale;
    CropRect rect;
    rect.width = int(w);
    rect.height = int(h);
    rect.x = int((width - w) / 2) & ~1;
    rect.y = int((height - h) / 2) & ~1;
    return rect;
}

media::VideoFrame cropFrame(const media::VideoFrame& frame, const CropRect& rect)
{
    media::VideoFrame out = frame;
    out.rotation = 0;
    if (!frame.buffer || rect.width <= 0 || rect.height <= 0) return out;
    const media::I420Buffer& src = *frame.buffer;
    if (rect.x == 0 && rect.y == 0 && rect.width == src.width() && rect.height == src.height()) return out;
    // The rectangle must lie inside the picture and have an even origin; an odd one would shift
    // chroma against luma.
    const int cx = rect.x / 2, cy = rect.y / 2;
    out.buffer = media::I420Buffer::copy(rect.width, rect.height, src.dataY() + rect.y * src.strideY() + rect.x,
                                         src.strideY(), src.dataU() + cy * src.strideU() + cx, src.strideU(),
                                         src.dataV() + cy * src.strideV() + cx, src.strideV());
    return out;
}

}  // namespace zuv::rtc
