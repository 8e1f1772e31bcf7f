// The picture-decoding road of board images: bytes (possibly from a peer) to a decoded image,
// bounded as the texture manager bounds it.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "graphics/engine/asset/ImageScale.h"
#include "graphics/rkit/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rkit::ImageContainer* image = rkit::imageParse(data, size);
    if (!image) return 0;
    if (image->width > 64 || image->height > 64) {
        const float ratio = std::max(image->width / 64.0f, image->height / 64.0f);
        const auto w = std::max<uint32_t>(1, static_cast<uint32_t>(image->width / ratio));
        const auto h = std::max<uint32_t>(1, static_cast<uint32_t>(image->height / ratio));
        if (rkit::ImageContainer* scaled = asset::ImageScale::imageScale(image, w, h)) image = scaled;
    }
    asset::imageScale1(image, 16, 16);
    rkit::imageFree(image);
    return 0;
}
