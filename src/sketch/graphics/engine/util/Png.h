#pragma once

#include <cstdint>
#include <string>

namespace util {

// Handed to the encoder unchanged as the zlib level.
enum CompressionLevel : int {
    COMPRESSION_NONE = 0,
    COMPRESSION_FAST = 1,
    COMPRESSION_DEFAULT = 6,
    COMPRESSION_BEST = 9,
};

// One tile of a merge.
struct PngElement {
    std::string path;
};

// Result codes of writePng and mergePng.
enum PngResult : int {
    PngOk = 0,
    PngCannotOpen = 1,   // a tile or the output cannot be opened
    PngWriteFailed = 2,  // the encoder failed (a full disk); the output is removed
    PngNotPng = 5,       // a tile is no PNG file or its header is unreadable
    PngReadFailed = 6,   // a tile's rows are corrupt; the output is removed
    PngEmpty = 7,         // nothing to write: a size of 0
    PngGridMismatch = 8, // the tiles do not form a grid of one format; nothing is written
};

// Saves premultiplied RGBA rows as an RGBA PNG file, un-premultiplying the buffer in place
// (a colour above its alpha clamps to 255); with flip the buffer's last row comes first.
int writePng(const std::string& path, uint32_t width, uint32_t height, uint32_t stride, uint8_t* pixels, bool flip,
             CompressionLevel level);

// Joins rows x columns tiles (row-major) into one PNG file, one row of each tile at a time.
int mergePng(const PngElement* tiles, int rows, int columns, const std::string& path, CompressionLevel level);

}  // namespace util
