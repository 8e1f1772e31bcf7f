#pragma once

#include <cstdint>

namespace geom {

// Pixel rectangle of a drawable's bound; empty when right <= left or bottom <= top.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct PointI {
    int x = 0, y = 0;
};

struct SizeI {
    int width = 0, height = 0;
};

}  // namespace geom

namespace gfx {

// 0 while a drawable's geometry still changes, 2 once it is finished (its batch is built once
// more and turns it 1), 1 while its batch may come from the previous frame's cache.
enum Stable : int { STABLE_NONE = 0, STABLE_CACHED = 1, STABLE_DONE = 2 };

}  // namespace gfx

// One laid-out line of a text.
struct TextLineDesc {
    float height = 0;
    float gap = 0;
    int32_t start = 0;
    int32_t count = 0;
};

// Filled by the caller (maxWidth, lineCount as capacity, lines) and by the world's text layout.
struct TextLineLayoutDesc {
    float maxWidth = 0;
    float width = 0;
    float height = 0;
    int32_t lineCount = 0;
    TextLineDesc* lines = nullptr;
    // Out: the entries `lines` holds (the capacity lineCount gave), so drawing reads no further.
    int32_t lineCapacity = 0;
};
