#pragma once

#include <vector>

namespace Brush2 {

// Point of strokes and outlines: canvas units and the milliseconds since the previous point.
struct PointF {
    float x = 0;
    float y = 0;
    int dt = 0;
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

// Geometry of the pointer tools: box overlap, segment crossing, point-in-outline and stroke
// splitting against a rectangular eraser's swept outline. Pure functions.
class HitTest {
public:
    struct FastRegion {
        PointF min;
        PointF max;
    };

    enum SegmentFlag { OUT = 0, IN = 1 };
    enum CutFlag { NONE = 0, ONLY_HEAD = 1, ONLY_TAIL = 2, HEAD_AND_TAIL = 3 };

    struct SegmentDesc {
        int segmentflag = OUT;
        int startIndex = 0;
        int endIndex = 0;
        int flag = NONE;
        PointF headPoint;
        PointF tailPoint;
    };

    static bool RectCollision(const FastRegion& a, const FastRegion& b);
    static bool RectCollision(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                              float by2);
    static bool RectCollisionWithoutEdge(const RectF& a, const RectF& b);
    static bool LineSegmentCollision(const PointF& a, const PointF& b, const PointF& c, const PointF& d);
    static void getMaxBox(const PointF* pts, int n, FastRegion& out);
    static void getMaxBox(float x1, float y1, float x2, float y2, FastRegion& out);
    static void getBox(PointF* box, int& count, FastRegion& region, float w, float h, const PointF& p1,
                       const PointF& p2);
    static std::vector<SegmentDesc> SpliteLineCollision(const PointF* poly, int n, const FastRegion& polyBox,
                                                        const std::vector<PointF>& line);
    static bool PointLineCollision(float x, float y, std::vector<PointF>& line, float d);
    static bool ShapeCollision(const std::vector<PointF>& poly, const std::vector<PointF>& pts);
};

}  // namespace Brush2
