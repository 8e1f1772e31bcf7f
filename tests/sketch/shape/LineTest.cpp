/*
 * Tests the stroke shapes: the plain line, the straight line, the dotted line and the pen line
 * with a width per point. A stroke stores its points relative to the smallest corner of its box
 * and keeps that corner as the shift of its matrix, so the tests map points through the matrix to
 * compare canvas positions. Points come in through moveTo() and up(), or in one go from a record,
 * and both ways must give the same box and points. The pen tests add that the widths stay in step
 * with the points and survive a width change or a clone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "brush2/shape/StrokeShapes.h"

using namespace Brush2;

namespace {

// Turns a stored point, which is local to the stroke, into its canvas position.
Point canvasOf(LineShape& line, const PointF& p)
{
    Point out;
    line.getMatrix()->mapPoint(p.x, p.y, out.x, out.y);
    return out;
}

}  // namespace

TEST(Line, PointsLiveInALocalFrameAtTheSmallestCorner)
{
    test::Page page;
    LineShape line(page.context());
    EXPECT_TRUE(line.moveTo(PointF{100, 50, 0}));
    ASSERT_EQ(line.getPoints()->size(), 1u);
    EXPECT_FLOAT_EQ((*line.getPoints())[0].x, 0);
    EXPECT_FLOAT_EQ(canvasOf(line, (*line.getPoints())[0]).x, 100);
    // The smallest corner moves from (100,50) to (90,50), so the first point is rewritten from
    // (0,0) to (10,0) and the new one is stored as (0,10).
    EXPECT_TRUE(line.moveTo(PointF{90, 60, 16}));
    const std::vector<PointF>& pts = *line.getPoints();
    EXPECT_FLOAT_EQ(pts[0].x, 10);
    EXPECT_FLOAT_EQ(pts[0].y, 0);
    EXPECT_FLOAT_EQ(pts[1].x, 0);
    EXPECT_FLOAT_EQ(pts[1].y, 10);
    EXPECT_FLOAT_EQ(line.getMinCorner().x, 90);
    EXPECT_FLOAT_EQ(line.getMaxCorner().y, 60);
    // Rewriting the points and shifting the matrix cancel out: 10 + 90 = 100 and 10 + 50 = 60, so
    // nothing moves on the canvas.
    EXPECT_FLOAT_EQ(canvasOf(line, pts[0]).x, 100);
    EXPECT_FLOAT_EQ(canvasOf(line, pts[1]).y, 60);
    EXPECT_FALSE(line.moveTo(PointF{90, 60, 0}));  // a repeat is dropped
    // pts refers to the stroke's own list, so its size shows whether the repeat was stored.
    EXPECT_EQ(pts.size(), 2u);
}

TEST(Line, UpWithoutPointsOnlyCloses)
{
    test::Page page;
    LineShape line(page.context());
    // With no stroke begun, the point given here is not taken in; the line is still closed and
    // marked for rebuilding.
    line.up(PointF{5, 5, 0});
    EXPECT_TRUE(line.getPoints()->empty());
    EXPECT_TRUE(line.getIsClose());
    EXPECT_TRUE(line.getNeedsRebuild());
}

TEST(Line, HitStrictlyBelowHalfTheWidth)
{
    test::Page page;  // width 0.01 of a 1000-wide canvas: 10 units, radius 5
    LineShape line(page.context());
    line.init(0, HandleValue<float>{-1, 0.01f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
    // A single point is enough to be hit, as a dot. A distance of 4.9 is inside the radius of 5,
    // while exactly 5, to the right or above, already misses.
    line.moveTo(PointF{100, 100, 0});
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {
        {100, 100, true}, {104.9f, 100, true}, {105, 100, false}, {100, 95, false}, {200, 200, false}};
    for (const Case& c : cases) EXPECT_EQ(line.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Line, RoundTripKeepsCanvasPointsUnderATranslation)
{
    test::Page page;
    LineShape line(page.context());
    for (PointF p : {PointF{10, 10, 0}, PointF{30, 20, 8}, PointF{50, 5, 8}}) line.moveTo(p);
    line.up(PointF{60, 40, 8});
    line.move(5, 5);
    line.rotate(90);
    // Canvas positions are recorded after the move and the turn, as the reference for the copy.
    std::vector<Point> before;
    for (const PointF& p : *line.getPoints()) before.push_back(canvasOf(line, p));
    BrushProto::Shape rec;
    line.serialize(rec);
    LineShape back(page.context());
    back.deserialize(rec);
    ASSERT_EQ(back.getPoints()->size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const Point p = canvasOf(back, (*back.getPoints())[i]);
        EXPECT_NEAR(p.x, before[i].x, 1e-3);
        EXPECT_NEAR(p.y, before[i].y, 1e-3);
    }
    // The record carries the points already turned, so the copy's matrix must be a plain shift; a
    // turn in it as well would rotate the stroke twice.
    const float* m = back.getMatrix()->getMatrix();
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[1], 0);
    // The turn stays: a peer's later frame carries its absolute turn, and this copy turns by the
    // difference only.
    EXPECT_FLOAT_EQ(back.getRotate(), 90);
    EXPECT_TRUE(back.getIsClose());
}

// A record drawn right to left and upwards: the box, the origin, a dropped repeat and the pen's
// one width per point come out as when the stroke was drawn point by point.
TEST(Line, RecordDrawnBackwardsKeepsBoxAndPoints)
{
    test::Page page;
    BrushProto::Shape rec;
    {
        // An empty pen writes the common fields of the record, and the points are then added by
        // hand.
        PenLineShape pen(page.context());
        pen.serialize(rec);
    }
    BrushProto::LineShape* pts = rec.MutableExtension(BrushProto::lineShape);
    // The second (40,60) repeats its neighbour and is dropped, leaving entries 0, 1 and 3. The box
    // is x 30 to 50 and y 40 to 60, though the stroke starts at its right side.
    const float xy[4][2] = {{50, 50}, {40, 60}, {40, 60}, {30, 40}};
    for (const auto& q : xy) {
        BrushProto::Point* p = pts->add_points();
        p->set_x(q[0]);
        p->set_y(q[1]);
    }
    pts->set_isclose(true);
    // Without the pen's part the record has no widths, so the pen must work out one for each point
    // it keeps, three and not four.
    rec.ClearExtension(BrushProto::penLineShape);
    for (bool isPen : {false, true}) {
        SCOPED_TRACE(isPen ? "pen" : "line");
        std::unique_ptr<LineShape> line = isPen ? std::make_unique<PenLineShape>(page.context())
                                                : std::make_unique<LineShape>(page.context());
        line->deserialize(rec);
        ASSERT_EQ(line->getPoints()->size(), 3u);
        if (isPen) {
            EXPECT_EQ(line->getPointsWidth()->size(), 3u);
        }
        EXPECT_FLOAT_EQ(line->getMinCorner().x, 30);
        EXPECT_FLOAT_EQ(line->getMinCorner().y, 40);
        EXPECT_FLOAT_EQ(line->getMaxCorner().x, 50);
        EXPECT_FLOAT_EQ(line->getMaxCorner().y, 60);
        // The origin of the frame must agree with the smallest corner, or the stored points would
        // map to the wrong place.
        const Point origin = line->getAnchorPoint(0.0f, 0.0f);
        EXPECT_FLOAT_EQ(origin.x, 30);
        EXPECT_FLOAT_EQ(origin.y, 40);
        const int kept[3] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            const Point c = canvasOf(*line, (*line->getPoints())[i]);
            EXPECT_FLOAT_EQ(c.x, xy[kept[i]][0]);
            EXPECT_FLOAT_EQ(c.y, xy[kept[i]][1]);
        }
    }
}

// A point of a record that is no finite number (a damaged file, a peer's snapshot) is left out:
// taken in, it turned the stroke's matrix, and with it every point written again, into NaN.
TEST(Line, RecordPointsThatAreNotFiniteAreLeftOut)
{
    test::Page page;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One bad value per point is enough to reject the whole point: NaN in x with a good y, or
    // infinity in y with a good x.
    const float bad[][2] = {{nan, 5}, {5, inf}};
    for (const auto& b : bad)
        for (int at : {0, 1}) {
            SCOPED_TRACE(at);
            BrushProto::Shape rec;
            {
                LineShape line(page.context());
                line.serialize(rec);
            }
            BrushProto::LineShape* pts = rec.MutableExtension(BrushProto::lineShape);
            const float good[2][2] = {{10, 10}, {20, 30}};
            for (int i = 0; i < 3; ++i) {
                BrushProto::Point* p = pts->add_points();
                // Places the bad point at index at and fills the rest from good. For at = 1 the
                // order is good[0], bad, good[1]; for at = 0 the bad point comes first, where the
                // box would start from it.
                const float* q = i == at ? b : good[i < at ? i : i - 1];
                p->set_x(q[0]);
                p->set_y(q[1]);
            }
            LineShape line(page.context());
            line.deserialize(rec);
            ASSERT_EQ(line.getPoints()->size(), 2u);
            // Writing the stroke again sends the points through its matrix, so a NaN left there
            // would show in the output even though the count is right.
            BrushProto::Shape again;
            line.serialize(again);
            const BrushProto::LineShape& out = again.GetExtension(BrushProto::lineShape);
            ASSERT_EQ(out.points_size(), 2);
            for (int i = 0; i < 2; ++i) {
                EXPECT_FLOAT_EQ(out.points(i).x(), good[i][0]);
                EXPECT_FLOAT_EQ(out.points(i).y(), good[i][1]);
            }
        }
}

TEST(Line, CloneWithoutPointsKeepsTheBox)
{
    test::Page page;
    LineShape line(page.context());
    line.moveTo(PointF{10, 10, 0});
    line.moveTo(PointF{20, 30, 0});
    // False leaves the points out, but the box and the matrix are still copied: the largest y is
    // 30 and the shift in x is 10.
    auto copy = std::static_pointer_cast<LineShape>(line.clone(page.context(), false));
    EXPECT_TRUE(copy->getPoints()->empty());
    EXPECT_FLOAT_EQ(copy->getMaxCorner().y, 30);
    EXPECT_FLOAT_EQ(copy->getMatrix()->getMatrix()[2], 10);
}

TEST(StraightLine, HoldsTwoPoints)
{
    test::Page page;
    StraightLineShape line(page.context());
    // The third point replaces the second. The box must then shrink from x 10 to x 4, so it has to
    // be computed anew from the two points; merely growing it would keep 10.
    for (PointF p : {PointF{0, 0, 0}, PointF{10, 5, 0}, PointF{4, 20, 0}}) line.moveTo(p);
    ASSERT_EQ(line.getPoints()->size(), 2u);
    EXPECT_FLOAT_EQ(line.getMaxCorner().x, 4);
    EXPECT_FLOAT_EQ(line.getMaxCorner().y, 20);
    EXPECT_FLOAT_EQ(line.getMatrix()->getMatrix()[2], 0);
    // Now the end lies left of the start: the smallest corner is (-2,0), and the start at canvas x
    // 0 is stored as 0 - (-2) = 2.
    line.moveTo(PointF{-2, 3, 0});
    EXPECT_FLOAT_EQ(line.getMatrix()->getMatrix()[2], -2);
    EXPECT_FLOAT_EQ(line.getMatrix()->getMatrix()[5], 0);
    EXPECT_FLOAT_EQ((*line.getPoints())[0].x, 2);
    EXPECT_FLOAT_EQ((*line.getPoints())[0].y, 0);
}

TEST(DottedLine, LoopClosesOnItsFirstPoint)
{
    test::Page page;
    DottedLineShape line(page.context());
    line.setEnableEndToEnd(true);
    for (PointF p : {PointF{0, 0, 0}, PointF{10, 0, 0}, PointF{10, 10, 0}}) line.moveTo(p);
    // Three points are given and four stored, the last one repeating the first to close the loop.
    ASSERT_EQ(line.getPoints()->size(), 4u);
    EXPECT_FLOAT_EQ(line.getPoints()->back().x, line.getPoints()->front().x);
    EXPECT_TRUE(line.getIsClose());
    line.moveTo(PointF{0, 10, 0});
    // Five fits four given points and one closing point; a closing point left over from the
    // earlier step would make it six.
    EXPECT_EQ(line.getPoints()->size(), 5u);
    line.setSerializable(false);
    EXPECT_FALSE(line.serializable());
    // The flag belongs to this one line: a clone starts out serializable again.
    EXPECT_TRUE(line.clone(page.context(), true)->serializable());
}

TEST(PenLine, WidthsFollowPointsAndUpdates)
{
    test::Page page;
    PenLineShape pen(page.context());
    // The width is a fraction of the 1000 unit canvas, so 0.002 gives 2 units, which the first
    // point takes in full.
    pen.init(0, HandleValue<float>{-1, 0.002f}, HandleValue<unsigned int>{-1, 0xff000000u}, 1);
    pen.moveTo(PointF{0, 0, 0});
    ASSERT_EQ(pen.getPointsWidth()->size(), 1u);
    EXPECT_FLOAT_EQ((*pen.getPointsWidth())[0], 2);
    pen.moveTo(PointF{1, 0, 10});
    pen.up(PointF{2, 0, 10});
    // After up() the widths are final and no longer computed from the points.
    EXPECT_FALSE(pen.getCalcPointWidth());
    // A copy, since the pointer leads to the list that updateWidth() changes.
    std::vector<float> before = *pen.getPointsWidth();
    HandleValue<float> twice{-1, 0.004f};
    // The widths are scaled by new over old, 0.004 / 0.002 = 2, which keeps the shape of the
    // stroke.
    pen.updateWidth(twice);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_FLOAT_EQ((*pen.getPointsWidth())[i], before[i] * 2);
}

TEST(PenLine, WidthUpdateFromZeroKeepsTheWidths)
{
    test::Page page;
    // init() is left out, so the stroke's width is still 0, and 0.004 / 0 would turn the widths
    // infinite.
    PenLineShape pen(page.context());
    std::vector<float> widths{3, 2};
    pen.moveTo(PointF{0, 0, 0});
    pen.moveTo(PointF{5, 0, 0});
    pen.setPointsWidth(widths);
    HandleValue<float> w{-1, 0.004f};
    pen.updateWidth(w);  // the stroke had width 0: no ratio
    EXPECT_EQ(*pen.getPointsWidth(), widths);
}

TEST(PenLine, CloneKeepsPointsAndWidthsWithoutRecomputing)
{
    test::Page page;
    PenLineShape pen(page.context());
    pen.init(0, HandleValue<float>{-1, 0.002f}, HandleValue<unsigned int>{-1, 0}, 1);
    for (int i = 0; i < 5; ++i) pen.moveTo(PointF{float(i * 10), 0, 20});
    // Widths set by hand, rising from 1 to 5, differ from what a stroke of 2 units would compute,
    // so a clone that worked them out again would be noticed.
    std::vector<float> widths{1, 2, 3, 4, 5};
    pen.setPointsWidth(widths);
    auto copy = std::static_pointer_cast<PenLineShape>(pen.clone(page.context(), true));
    EXPECT_EQ(copy->getPoints()->size(), 5u);
    EXPECT_EQ(*copy->getPointsWidth(), widths);
    // The clone must also have computing switched off, or a later step could overwrite the copied
    // widths.
    EXPECT_FALSE(copy->getCalcPointWidth());
}
