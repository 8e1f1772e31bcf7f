#pragma once

#include <vector>

#include "common/HitTest.h"

namespace utils {

float clamp(float v, float lo, float hi);
float smoothstep(float e0, float e1, float x);
float distance(Brush2::PointF& a, Brush2::PointF& b);
float calcMinWidth(float minWidth, float maxWidth, float fullLength, float distance, float time);

// Per-point widths of a pen stroke: full width along the body, a tail tapered by the end speed.
class VirtualWidthAlgorithm {
public:
    struct Segment {
        int headEndIdx = 0;
        int tailStartIdx = 0;
    };

    // widths must already have the size of points.
    static int calculateWidth(Segment& segment, std::vector<Brush2::PointF>& points, std::vector<float>& widths,
                              float width, bool unused = false);
};

// Widths read back for n stored points: missing entries take the stroke's line width, extra
// entries are dropped.
std::vector<float> completePointWidths(const float* widths, int widthCount, int pointCount, float lineWidth);

}  // namespace utils
