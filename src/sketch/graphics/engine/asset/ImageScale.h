#pragma once

#include <cstdint>

#include "graphics/rkit/Image.h"

namespace asset {

double bilinear(double fx, double fy, double p00, double p10, double p01, double p11);
// Bilinear resampling of packed 8-bit channels; neighbours past the last column or row are
// taken from that column or row, so nothing past the source is read.
void imageBilinear(uint8_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint8_t* src, uint32_t srcWidth,
                   uint32_t srcHeight, uint32_t channels);
// In place: keeps the top-left pixel of each factor x factor block.
void imageScale1(rkit::ImageContainer* image, uint32_t maxWidth, uint32_t maxHeight);

class ImageScale {
public:
    virtual ~ImageScale() = default;
    // A new image of the given size; the source is freed. Null (source kept) when it cannot be made.
    static rkit::ImageContainer* imageScale(rkit::ImageContainer* image, uint32_t width, uint32_t height);
    // New 4-byte-pixel buffers (free with delete[]); null when a side already has the new size.
    static uint8_t* imageScale(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t newWidth,
                               uint32_t newHeight);
    static uint8_t* imageScaleWithPitch(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                                        uint32_t newWidth, uint32_t newHeight);
};

}  // namespace asset
