#pragma once

#include <cstdint>
#include <functional>

namespace gfx {

// Pixels of a read-back: status 0 success, 1 rectangle rejected, -1 world not bound. The
// pixels (r, g, b, a bytes, lowest row first on OpenGL) are valid only during the callback.
struct PickColorResult {
    int32_t status = -1;
    uint8_t* pixels = nullptr;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t getRowBytes() const { return width * 4; }
    int32_t getRowCount() const { return height; }
    uint8_t* getRowBase(int row) const
    {
        return pixels + (static_cast<size_t>(yOffset + row) * bufferWidth + xOffset) * 4;
    }
};

using PickColorCallback = std::function<void(PickColorResult)>;

}  // namespace gfx
