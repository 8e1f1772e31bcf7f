#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/world/World.h"

enum CompressionLevel : int {
    COMPRESSION_NONE = 0,
    COMPRESSION_FAST = 1,
    COMPRESSION_DEFAULT = 6,
    COMPRESSION_BEST = 9
};

// Reads back a rectangle of a layer and writes it as a PNG; merges tiles. Slot order is fixed.
class IScreenShot {
public:
    virtual ~IScreenShot() = default;
    // A read-back or a save is still running.
    virtual bool isBusy() = 0;
    virtual bool isPickColoring() = 0;
    virtual bool isSaving() = 0;
    virtual void captureScreen(std::string path, int32_t x, int32_t y, int32_t width, int32_t height,
                               gfx::LayerType layer, int32_t level,
                               std::function<void(bool, std::string)> callback) = 0;
    // 0 success, 1 a file cannot be opened, 5 a tile is no PNG, 7 total width or height 0.
    virtual int32_t mergePng(std::string* paths, int32_t rows, int32_t columns, const char* outPath,
                             int32_t level) = 0;
};
