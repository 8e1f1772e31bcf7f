/*
 * Resizes pixel buffers in two ways: bilinear resampling into a new buffer, and in-place reduction
 * by a whole factor that just drops pixels. The resampling entry points allocate the target and
 * share one loop, which expects source rows to follow each other without padding; a source with a
 * wider pitch is packed first. Who owns the source differs: the container version frees it on
 * success, the raw pixel versions leave it to the caller.
 */
#include "graphics/engine/asset/ImageScale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace asset {

// The four weights add up to 1. With fx = 0.25 and fy = 0 the result is 0.75 * p00 + 0.25 * p10,
// and the lower row has no part in it.
double bilinear(double fx, double fy, double p00, double p10, double p01, double p11)
{
    return p00 * (1 - fx) * (1 - fy) + p10 * fx * (1 - fy) + p01 * fy * (1 - fx) + p11 * fx * fy;
}

void imageBilinear(uint8_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint8_t* src, uint32_t srcWidth,
                   uint32_t srcHeight, uint32_t channels)
{
    if (!dst || !src || !dstWidth || !dstHeight || !srcWidth || !srcHeight || !channels) return;
    const size_t srcRow = static_cast<size_t>(srcWidth) * channels;
    for (uint32_t j = 0; j < dstHeight; ++j) {
        // Maps a target row to a source position. From 4 rows to 8, j = 3 gives 1.5: rows 1 and 2,
        // half each. j = 7 gives 3.5, where y1 is held at row 3, so that row is blended with
        // itself. Columns work the same way.
        const double sy = static_cast<double>(srcHeight) * j / dstHeight;
        const uint32_t y0 = std::min(static_cast<uint32_t>(sy), srcHeight - 1);
        const uint32_t y1 = std::min(y0 + 1, srcHeight - 1);
        const double fy = sy - static_cast<uint32_t>(sy);
        for (uint32_t k = 0; k < dstWidth; ++k) {
            const double sx = static_cast<double>(srcWidth) * k / dstWidth;
            const uint32_t x0 = std::min(static_cast<uint32_t>(sx), srcWidth - 1);
            const uint32_t x1 = std::min(x0 + 1, srcWidth - 1);
            const double fx = sx - static_cast<uint32_t>(sx);
            uint8_t* out = dst + (static_cast<size_t>(j) * dstWidth + k) * channels;
            for (uint32_t c = 0; c < channels; ++c) {
                const double v = bilinear(fx, fy, src[y0 * srcRow + x0 * channels + c],
                                          src[y0 * srcRow + x1 * channels + c], src[y1 * srcRow + x0 * channels + c],
                                          src[y1 * srcRow + x1 * channels + c]);
                // The cast drops the fraction instead of rounding: 99.9 becomes 99.
                out[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
            }
        }
    }
}

void imageScale1(rkit::ImageContainer* image, uint32_t maxWidth, uint32_t maxHeight)
{
    if (!image || !maxWidth || !maxHeight) return;
    if (image->width < maxWidth && image->height < maxHeight) return;
    // Adding 0.6 before truncation moves to the next factor once the fraction reaches about 0.4. A
    // width of 1200 against 800 gives 1.5 + 0.6 = 2.1, so factor 2 and width 600; 1000 against 800
    // gives 1.85, so factor 1 and no change.
    const float fw = static_cast<float>(image->width) / static_cast<float>(maxWidth) + 0.6f;
    const float fh = static_cast<float>(image->height) / static_cast<float>(maxHeight) + 0.6f;
    const uint32_t factor = std::max(static_cast<uint32_t>(fw), static_cast<uint32_t>(fh));
    if (factor <= 1) return;
    const uint32_t bpp = rkit::bytesPerPixel(image->format);
    const uint32_t width = image->width / factor;
    const uint32_t height = image->height / factor;
    const size_t srcRow = static_cast<size_t>(image->width) * bpp;
    // Going forward is what makes the in-place copy work: a pixel's target never lies behind its
    // source in memory, so no pixel is overwritten before it has been read.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            std::memmove(image->data + (static_cast<size_t>(y) * width + x) * bpp,
                         image->data + y * factor * srcRow + static_cast<size_t>(x) * factor * bpp, bpp);
    image->width = width;
    image->height = height;
    image->size = width * height * bpp;
}

rkit::ImageContainer* ImageScale::imageScale(rkit::ImageContainer* image, uint32_t width, uint32_t height)
{
    if (!image || !width || !height || !image->width || !image->height) return nullptr;
    rkit::ImageContainer* out = rkit::imageAlloc(image->format, width, height, image->depth, image->numLayers,
                                                 image->cubeMap, image->numMips != 1);
    if (!out) return nullptr;
    // Bytes per pixel come from the buffer itself: 8192 bytes at 64 x 32 give 4.
    const uint32_t channels = image->size / image->height / image->width;
    imageBilinear(out->data, width, height, image->data, image->width, image->height, channels);
    // Freed only now, because the resampling above still reads from it.
    rkit::imageFree(image);
    return out;
}

uint8_t* ImageScale::imageScale(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t newWidth,
                                uint32_t newHeight)
{
    if (!pixels || width == newWidth || height == newHeight || !newWidth || !newHeight) return nullptr;
    auto* out = new uint8_t[static_cast<size_t>(newWidth) * newHeight * 4];
    imageBilinear(out, newWidth, newHeight, pixels, width, height, 4);
    return out;
}

uint8_t* ImageScale::imageScaleWithPitch(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                                         uint32_t newWidth, uint32_t newHeight)
{
    if (!pixels || width == newWidth || height == newHeight || pitch < width * 4) return nullptr;
    // imageBilinear steps by width * 4 bytes per row, so the padding has to go: at width 3 and
    // pitch 16, 12 bytes of each row are copied and 4 skipped.
    std::vector<uint8_t> packed(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(packed.data() + static_cast<size_t>(y) * width * 4, pixels + static_cast<size_t>(y) * pitch,
                    width * 4);
    return imageScale(width, height, packed.data(), newWidth, newHeight);
}

}  // namespace asset
