#pragma once

#include <cstdint>

namespace gfx {

// Signed distance field of an 8-bit coverage image (width x height, rows `stride` bytes apart)
// into out (same layout): 255 * clamp(0.5 - d / (2 * radius), 0, 1), d the distance in pixels
// to the glyph's edge, negative inside (coverage >= 128). Edges come from the coverage and its
// gradient, so anti-aliased outlines keep their sub-pixel position.
void buildDistanceField(uint8_t* out, int outStride, float radius, const uint8_t* image, int width, int height,
                        int stride);

}  // namespace gfx
