#pragma once

// Our SVG reader: the geometry of a drawing as cubic Bezier paths, lengths in pixels.
// Elements it does not know are skipped; nesting and path size are capped.

enum NSVGflags { NSVG_FLAGS_VISIBLE = 0x01 };

struct NSVGpath {
    float* pts = nullptr;  // x0, y0, then (cp1x, cp1y, cp2x, cp2y, x, y) per cubic segment
    int npts = 0;          // number of points (pairs)
    char closed = 0;
    float bounds[4] = {0, 0, 0, 0};
    NSVGpath* next = nullptr;
};

struct NSVGshape {
    char id[64] = {};
    unsigned int fillColor = 0;  // packed RGBA, red in the low byte; 0 for none
    unsigned int strokeColor = 0;
    float strokeWidth = 0;
    unsigned char flags = 0;
    float bounds[4] = {0, 0, 0, 0};
    NSVGpath* paths = nullptr;
    NSVGshape* next = nullptr;
};

struct NSVGimage {
    float width = 0;
    float height = 0;
    NSVGshape* shapes = nullptr;
};

namespace svg {
// Limits for text that peers send.
constexpr int kMaxDepth = 64;
constexpr int kMaxPoints = 1 << 20;
constexpr long kMaxFileBytes = 16l << 20;
}  // namespace svg

// Parses SVG text (not changed) with the unit ("px", "pt", "pc", "mm", "cm", "in") and dpi
// of the output; null for text that is no SVG document.
NSVGimage* nsvgParse(char* input, const char* units, float dpi);
NSVGimage* nsvgParseFromFile(const char* filename, const char* units, float dpi);
void nsvgDelete(NSVGimage* image);
