#include <gtest/gtest.h>

#include <cmath>

#include "brush2/BrushGeometry.h"

using namespace Brush2;

namespace {
Region region(float x1, float y1, float x2, float y2)
{
    Region r;
    r.p1 = Point(x1, y1);
    r.p2 = Point(x2, y2);
    return r;
}
}  // namespace

// A page's bounds are the union of its shapes' bounds: every corner of both counts, and a corner
// that is not a number gives way to the other's.
TEST(Geometry, UnionIsTheBoxAroundAllFourCorners)
{
    const float nan = std::nanf("");
    struct Case {
        Region a, b, want;
    } cases[] = {
        {region(0, 0, 10, 10), region(5, -5, 20, 8), region(0, -5, 20, 10)},
        {region(10, 0, 0, 10), region(2, 2, 3, 3), region(0, 0, 10, 10)},  // first corner the larger x
        {region(2, 2, 3, 3), region(10, 0, 0, 10), region(0, 0, 10, 10)},
        {region(nan, nan, nan, nan), region(1, 2, 3, 4), region(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        Region a = c.a;
        Region& result = a.u(c.b);
        EXPECT_EQ(&result, &a);
        EXPECT_EQ(a.p1.x, c.want.p1.x);
        EXPECT_EQ(a.p1.y, c.want.p1.y);
        EXPECT_EQ(a.p2.x, c.want.p2.x);
        EXPECT_EQ(a.p2.y, c.want.p2.y);
    }
}
