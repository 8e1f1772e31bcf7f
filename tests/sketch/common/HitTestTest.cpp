/*
 * Checks the geometry behind erasing: segment and box tests, the outline swept by an eraser, the
 * splitting of a stroke by that outline, and point tests against lines and polygons. getBox
 * produces an outline, its corner count and its bounding region, and SpliteLineCollision needs all
 * three together with the stroke. The Eraser struct bundles them for an eraser at rest, and
 * expectRuns compares the resulting runs. The tests keep no state between them.
 */
#include <gtest/gtest.h>

#include "common/HitTest.h"

using namespace Brush2;
using HT = HitTest;

namespace {
PointF p(float x, float y) { return PointF{x, y, 0}; }

// The outline of a 10 x 10 eraser resting on (x, y).
struct Eraser {
    // Six corners are the most these tests see: an eraser at rest fills four, a diagonal move
    // fills six.
    PointF box[6];
    int count = 0;
    HT::FastRegion region;
    // Passing one point as both positions describes an eraser that has not moved. At (5, 5) with
    // size 10 the region runs from 0 to 10 on both axes.
    Eraser(float x, float y, float size = 10) { HT::getBox(box, count, region, size, size, p(x, y), p(x, y)); }
};

struct Run {
    // Both indices are inclusive, so a run of one point has start equal to end.
    int segmentflag, start, end, flag;
};

void expectRuns(const std::vector<HT::SegmentDesc>& got, const std::vector<Run>& want) {
    // A size mismatch returns from this helper only, which keeps the loop from reading past the
    // end of got; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].segmentflag, want[i].segmentflag) << "run " << i;
        EXPECT_EQ(got[i].startIndex, want[i].start) << "run " << i;
        EXPECT_EQ(got[i].endIndex, want[i].end) << "run " << i;
        EXPECT_EQ(got[i].flag, want[i].flag) << "run " << i;
    }
}
}  // namespace

TEST(HitTest, SegmentCrossings) {
    struct Case {
        PointF a, b, c, d;
        bool meet;
    } cases[] = {
        {p(0, 0), p(0, 1), p(0, 1), p(1, 1), true},     // shared end point
        {p(0, 0), p(0, 1), p(0, 2), p(0, 3), false},    // collinear, apart
        {p(0, 0), p(0, 1), p(0, 0), p(0, 1), true},     // the same segment
        {p(0, 0), p(0, 1), p(-2, -2), p(1, -2), false},
        {p(0, 0), p(2, 2), p(0, 2), p(2, 0), true},
    };
    for (const auto& c : cases) EXPECT_EQ(HT::LineSegmentCollision(c.a, c.b, c.c, c.d), c.meet);
}

TEST(HitTest, BoxesTouchingCountOnlyWithEdges) {
    HT::FastRegion a{p(0, 0), p(10, 10)}, b{p(10, 0), p(20, 10)}, far{p(11, 0), p(20, 10)};
    EXPECT_TRUE(HT::RectCollision(a, b));
    EXPECT_FALSE(HT::RectCollision(a, far));
    // The pairs are (10, 10) to (0, 0) and (20, 0) to (10, 10). Put in order they cover x from 0
    // to 10 and from 10 to 20, and they meet at x = 10.
    EXPECT_TRUE(HT::RectCollision(10, 10, 0, 0, 20, 0, 10, 10));  // any corner order
    EXPECT_FALSE(HT::RectCollisionWithoutEdge(RectF{0, 0, 10, 10}, RectF{10, 0, 10, 10}));
    EXPECT_TRUE(HT::RectCollisionWithoutEdge(RectF{0, 0, 10, 10}, RectF{9, 9, 10, 10}));
    EXPECT_TRUE(HT::RectCollisionWithoutEdge(RectF{0, 0, 1, 1}, RectF{0, 50, 3, 3}) == false);
}

TEST(HitTest, EraserOutlineOfRestAndDiagonalMove) {
    Eraser rest(5, 5);
    EXPECT_EQ(rest.count, 4);
    EXPECT_FLOAT_EQ(rest.region.min.x, 0);
    EXPECT_FLOAT_EQ(rest.region.max.y, 10);

    PointF box[6];
    int count = 0;
    HT::FastRegion region;
    // The region is the path grown by half the size on each side: 0 - 5 = -5 and 20 + 5 = 25.
    HT::getBox(box, count, region, 10, 10, p(0, 0), p(20, 20));  // dx < 0, dy < 0
    EXPECT_EQ(count, 6);
    EXPECT_FLOAT_EQ(region.min.x, -5);
    EXPECT_FLOAT_EQ(region.min.y, -5);
    EXPECT_FLOAT_EQ(region.max.x, 25);
    EXPECT_FLOAT_EQ(region.max.y, 25);
    // The same outputs are passed again, so getBox must overwrite them; adding to count would give
    // 12 here.
    HT::getBox(box, count, region, 10, 10, p(0, 20), p(20, 0));  // dx < 0, dy > 0
    EXPECT_EQ(count, 6);
    EXPECT_FLOAT_EQ(region.min.y, -5);
    EXPECT_FLOAT_EQ(region.max.y, 25);
}

TEST(HitTest, StrokeSplitting) {
    // This eraser covers 45 to 55 on both axes, which decides the expected runs below.
    Eraser e(50, 50);
    const std::vector<PointF> empty;
    EXPECT_TRUE(HT::SpliteLineCollision(e.box, e.count, e.region, empty).empty());
    expectRuns(HT::SpliteLineCollision(e.box, e.count, e.region, {p(50, 50)}), {{HT::IN, 0, 0, HT::NONE}});
    expectRuns(HT::SpliteLineCollision(e.box, e.count, e.region, {p(0, 50), p(50, 50), p(100, 50)}),
               {{HT::OUT, 0, 0, HT::ONLY_TAIL}, {HT::IN, 1, 1, HT::NONE}, {HT::OUT, 2, 2, HT::ONLY_HEAD}});
    // Neither point is inside, yet the segment between them crosses the eraser. The stroke is cut
    // there, and no IN run appears because no point would belong to it.
    expectRuns(HT::SpliteLineCollision(e.box, e.count, e.region, {p(0, 50), p(100, 50)}),
               {{HT::OUT, 0, 0, HT::ONLY_TAIL}, {HT::OUT, 1, 1, HT::ONLY_HEAD}});
    expectRuns(HT::SpliteLineCollision(e.box, e.count, e.region, {p(48, 50), p(50, 50), p(52, 52)}),
               {{HT::IN, 0, 2, HT::NONE}});
    expectRuns(HT::SpliteLineCollision(e.box, e.count, e.region, {p(0, 0), p(10, 0), p(20, 0)}),
               {{HT::OUT, 0, 2, HT::NONE}});
    // A cut within distance 1 of the single point before it makes that run erased.
    auto near = HT::SpliteLineCollision(e.box, e.count, e.region, {p(44.5f, 50), p(50, 50), p(100, 50)});
    // The first point lies 0.5 before the edge at x = 45, so its run turns to IN, yet it stays
    // separate from the IN run of the second point.
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near[0].segmentflag, HT::IN);
    EXPECT_EQ(near[0].flag, HT::NONE);
    // The last run starts where the stroke leaves the eraser, at 50 + 5 = 55, and not at its first
    // stored point.
    EXPECT_NEAR(near[2].headPoint.x, 55, 1e-3);
}

TEST(HitTest, PointNearPolylineAndInsidePolygon) {
    std::vector<PointF> none;
    EXPECT_FALSE(HT::PointLineCollision(0, 0, none, 5));
    std::vector<PointF> one{p(0, 0)};
    EXPECT_TRUE(HT::PointLineCollision(3, 0, one, 4));
    EXPECT_FALSE(HT::PointLineCollision(4, 0, one, 4));  // exactly d is not near
    std::vector<PointF> line{p(0, 0), p(10, 0)};
    EXPECT_TRUE(HT::PointLineCollision(5, 1.9f, line, 2));
    // Distance is measured to the segment, not to the endless line: 13 is 3 past the end at x =
    // 10, which is more than 2.
    EXPECT_FALSE(HT::PointLineCollision(13, 0, line, 2));

    std::vector<PointF> square{p(0, 0), p(10, 0), p(10, 10), p(0, 10)};
    EXPECT_TRUE(HT::ShapeCollision(square, {p(20, 20), p(5, 5)}));
    EXPECT_FALSE(HT::ShapeCollision(square, {p(20, 20)}));
    // Two points enclose no area, so even a point halfway between them does not count as inside.
    EXPECT_FALSE(HT::ShapeCollision({p(0, 0), p(10, 10)}, {p(5, 5)}));
}
