#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/rkit/rkit.h"

namespace rkit {

// A decoded picture: packed rows, top row first.
struct ImageContainer {
    TextureFormat format = TextureFormat::RGBA8;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint16_t numLayers = 1;
    uint8_t numMips = 1;
    bool cubeMap = false;
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Pictures whose header claims more pixels than this are refused before decoding.
constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

ImageContainer* imageAlloc(TextureFormat format, uint32_t width, uint32_t height, uint32_t depth = 1,
                           uint16_t numLayers = 1, bool cubeMap = false, bool hasMips = false);
void imageFree(ImageContainer* image);
// PNG or JPEG bytes to RGBA8; null (and one log line) for anything else, a damaged file or a
// header above kMaxImagePixels.
ImageContainer* imageParse(const void* data, size_t size);

}  // namespace rkit
