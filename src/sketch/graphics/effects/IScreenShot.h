#pragma once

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
    virtual void captureScreen(std::string path, int x, int y, int width, int height, gfx::LayerType layer,
                               CompressionLevel level, std::function<void(bool, std::string)> callback) = 0;
    virtual bool isBusy() = 0;
    virtual bool isPickColoring() = 0;
    // 0 success, 1 a file cannot be opened, 5 a tile is no PNG, 7 total width or height 0.
    virtual int mergePng(std::string* paths, int rows, int columns, const char* path, int level) = 0;
};
