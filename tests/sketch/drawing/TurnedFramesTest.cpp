#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Editing.h"
#include "brush2/BrushView.h"
#include "brush2/shape/Shape2D.h"

// Turned, mirrored and grouped shapes edited on board 1 and compared, corner by corner, with
// board 2's copies: live, after undo and redo, and on a board that joins afterwards and replays
// board 1's history.

using namespace Brush2;
using test::drain;
using test::onRender;
using test::Pair;

namespace {

// A shape's own corners in order: its first one, along its x edge, its opposite one, along its
// y edge. Compared one for one, a shape mirrored on one board only shows.
struct Corners {
    Point p[4];
};
Corners cornersOf(const std::shared_ptr<Shape>& s)
{
    Corners c{};
    onRender([&] {
        auto* shape = dynamic_cast<Shape2D*>(s.get());
        if (!shape) return;
        const int types[4] = {ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT, ANCHOR_BOTTOM_RIGHT, ANCHOR_BOTTOM_LEFT};
        for (int i = 0; i < 4; ++i) c.p[i] = shape->getAnchorPoint(types[i]);
    });
    return c;
}
float length(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
std::string describe(const Corners& c)
{
    std::ostringstream out;
    for (const Point& p : c.p) out << "(" << p.x << ", " << p.y << ") ";
    out << "sides " << length(c.p[0], c.p[1]) << " x " << length(c.p[0], c.p[3]);
    return out.str();
}
void expectSameCorners(const std::shared_ptr<Shape>& a, const std::shared_ptr<Shape>& b)
{
    const Corners ca = cornersOf(a), cb = cornersOf(b);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ca.p[i].x, cb.p[i].x, 0.05) << "corner " << i << "\nsent     " << describe(ca)
                                                << "\narrived  " << describe(cb);
        EXPECT_NEAR(ca.p[i].y, cb.p[i].y, 0.05) << "corner " << i;
    }
}
float rotationOf(const std::shared_ptr<Shape>& s)
{
    float r = 0;
    onRender([&] { r = s->getRotate(); });
    return r;
}
Point centreOf(const std::shared_ptr<Shape>& s)
{
    Point c;
    onRender([&] { c = s->getCenterPoint(); });
    return c;
}
std::shared_ptr<Shape> onB(Pair& p, const std::shared_ptr<Shape>& s)
{
    std::shared_ptr<Shape> out;
    onRender([&] { out = p.b().getCurScene()->findShape(s->getShapeId()); });
    return out;
}

// Board 1's user clicks the shape and turns it by its rotation handle, in steps of at most 30
// degrees around its centre (positive: clockwise on the screen).
void turn(Pair& p, const std::shared_ptr<Shape>& s, float degrees)
{
    const Point c = centreOf(s);
    p.drag({{c.x, c.y}, {c.x, c.y}});
    if (degrees == 0) return;
    Point handle;
    onRender([&] { handle = dynamic_cast<Shape2D*>(s.get())->getAnchorPoint(ANCHOR_ROTATE); });
    const float vx = handle.x - c.x, vy = handle.y - c.y;
    std::vector<std::pair<float, float>> points{{handle.x, handle.y}};
    const int steps = static_cast<int>(std::ceil(std::fabs(degrees) / 30));
    for (int k = 1; k <= steps; ++k) {
        const double r = degrees * k / steps * 3.14159265358979 / 180;
        points.emplace_back(c.x + std::cos(r) * vx - std::sin(r) * vy, c.y + std::sin(r) * vx + std::cos(r) * vy);
    }
    points.push_back(points.back());
    p.drag(points);
}
// Board 1's user drags the shape by its middle.
void dragBy(Pair& p, const std::shared_ptr<Shape>& s, float dx, float dy)
{
    const Point c = centreOf(s);
    p.drag({{c.x, c.y}, {c.x + dx / 2, c.y + dy / 2}, {c.x + dx, c.y + dy}, {c.x + dx, c.y + dy}});
}

struct Case {
    const char* name;
    float degrees;
    bool mirrored;  // its right side first dragged over its left one
    bool preview;   // drags and handles move a shadow of the shape until they let go
};
const Case kCases[] = {
    {"upright", 0, false, false},
    {"44 degrees", 44, false, false},
    {"60 degrees", 60, false, false},
    {"90 degrees", 90, false, false},
    {"180 degrees", 180, false, false},
    {"270 degrees", 270, false, false},
    {"mirrored", 0, true, false},
    {"mirrored, 60 degrees", 60, true, false},
    {"60 degrees, with the preview", 60, false, true},
};

// A 100 x 60 rectangle (100, 100)-(200, 160) on board 1, mirrored and turned as the case says.
std::shared_ptr<Shape> makeShape(Pair& p, const Case& c)
{
    if (c.preview) p.tool(1041, 1);
    p.tool(1004);
    p.drag({{100, 100}, {200, 160}, {200, 160}});
    p.tool(1001);
    auto shapes = Pair::shapes(p.a());
    if (shapes.size() != 1) return nullptr;
    std::shared_ptr<Shape> s = shapes[0];
    if (c.mirrored) {
        // One step across: the handle does not stop at the left side's minimum width.
        p.drag({{130, 130}, {130, 130}});
        p.drag({{200, 130}, {20, 130}, {20, 130}});
    }
    turn(p, s, c.degrees);
    return s;
}

// Two rectangles drawn on board 1 and lassoed there into one group, which is selected.
std::shared_ptr<Shape> lassoGroup(Pair& p, std::vector<std::shared_ptr<Shape>>& members)
{
    p.tool(1004);
    p.drag({{100, 100}, {150, 140}, {150, 140}});
    p.drag({{200, 100}, {260, 150}, {260, 150}});
    members = Pair::shapes(p.a());
    p.tool(1001, 1);
    p.drag({{50, 50}, {300, 50}, {300, 200}, {50, 200}, {50, 60}, {50, 60}});
    auto selected = p.selected(p.localA());
    if (members.size() != 2 || selected.size() != 1 || selected[0]->getShapeType() != 1012) return nullptr;
    return selected[0];
}

// Each member of board 1 is the same on board 2.
void expectMembersAlike(Pair& p, const std::vector<std::shared_ptr<Shape>>& members)
{
    for (const auto& member : members) {
        std::shared_ptr<Shape> there = onB(p, member);
        ASSERT_TRUE(there) << member->getShapeId();
        expectSameCorners(member, there);
    }
}

}  // namespace

// Turned, dragged, resized, undone and redone on board 1, the shape is the same on board 2 at
// every step:
// the frames carry the shape's own corners, which the receiver sets back after turning it.
TEST(TurnedFrames, TurnedAndMirroredShapesArriveAsTheyLeft)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Pair p;
        std::shared_ptr<Shape> a = makeShape(p, c);
        ASSERT_TRUE(a);
        std::shared_ptr<Shape> b = onB(p, a);
        ASSERT_TRUE(b);
        EXPECT_NEAR(std::fmod(rotationOf(a) + 360, 360), std::fmod(c.degrees, 360), 0.05);
        const Corners made = cornersOf(a);
        EXPECT_NEAR(length(made.p[0], made.p[1]), c.mirrored ? 80 : 100, 0.05);
        EXPECT_NEAR(length(made.p[0], made.p[3]), 60, 0.05);
        if (c.mirrored && c.degrees == 0) {
            EXPECT_LT(made.p[1].x, made.p[0].x) << "not mirrored";
        }
        {
            SCOPED_TRACE("turned");
            expectSameCorners(a, b);
        }
        dragBy(p, a, 80, 40);
        {
            SCOPED_TRACE("dragged");
            const Corners moved = cornersOf(a);
            EXPECT_NEAR(moved.p[0].x - made.p[0].x, 80, 0.05);
            EXPECT_NEAR(moved.p[0].y - made.p[0].y, 40, 0.05);
            expectSameCorners(a, b);
        }
        {
            SCOPED_TRACE("resized");
            const Corners moved = cornersOf(a);
            const Point corner = moved.p[2], centre = centreOf(a);
            const float dx = (corner.x - centre.x) / 5, dy = (corner.y - centre.y) / 5;
            p.drag({{corner.x, corner.y}, {corner.x + dx / 2, corner.y + dy / 2}, {corner.x + dx, corner.y + dy},
                    {corner.x + dx, corner.y + dy}});
            const Corners resized = cornersOf(a);
            EXPECT_GT(length(resized.p[0], resized.p[3]), 65) << describe(resized);
            expectSameCorners(a, b);
        }
        // The resize, the drag and the turn are taken back one by one, and brought back.
        const int steps[] = {1015, 1015, 1015, 1016, 1016, 1016};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(steps[i] == 1015 ? "undone " : "redone ") + std::to_string(i));
            p.tool(steps[i]);
            if (i == 2) {
                EXPECT_NEAR(rotationOf(a), 0, 0.05) << "the turn was not taken back";
            }
            expectSameCorners(a, b);
        }
        EXPECT_NEAR(std::fmod(rotationOf(a) + 360, 360), std::fmod(c.degrees, 360), 0.05);
    }
}

// Two rectangles lassoed into one group, the group turned, dragged and copied: each member and
// each copy of one is the same on both boards.
TEST(TurnedFrames, ATurnedGroupAndItsCopyArriveAsTheyLeft)
{
    for (float degrees : {0.0f, 60.0f, 90.0f}) {
        SCOPED_TRACE(degrees);
        Pair p;
        std::vector<std::shared_ptr<Shape>> members;
        std::shared_ptr<Shape> group = lassoGroup(p, members);
        ASSERT_TRUE(group);
        turn(p, group, degrees);
        dragBy(p, group, 80, 40);
        expectMembersAlike(p, members);
        // A copy of it holds a copy of each member, shifted by the copy offset and otherwise alike.
        p.tool(1062, 0, 0, 0, 0, group->getShapeId().c_str());
        const float d = 1000.f / 96;
        for (size_t i = 0; i < members.size(); ++i) {
            const std::string id = p.selected(p.localA()).at(0)->getShapeId() + "_" + std::to_string(i);
            std::shared_ptr<Shape> copy, copyOnB;
            onRender([&] {
                copy = p.a().getCurScene()->findShape(id);
                copyOnB = p.b().getCurScene()->findShape(id);
            });
            ASSERT_TRUE(copy && copyOnB) << id;
            const Corners source = cornersOf(members[i]), copied = cornersOf(copy);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(copied.p[k].x - source.p[k].x, d, 0.05) << "corner " << k << "\n" << describe(copied);
                EXPECT_NEAR(copied.p[k].y - source.p[k].y, d, 0.05) << "corner " << k;
            }
            expectSameCorners(copy, copyOnB);
        }
    }
}

// A board that joins after the edits replays board 1's history and ends with the same shapes.
TEST(TurnedFrames, ALateJoinerReadsTheTurnedShapesAsTheyAre)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Pair p(false);
        onRender([&] {
            p.a().setIsServer(true);
            p.a().getGlobalProperty()->saveEventHistory = true;
        });
        std::shared_ptr<Shape> a = makeShape(p, c);
        ASSERT_TRUE(a);
        dragBy(p, a, 80, 40);
        ASSERT_TRUE(Pair::shapes(p.b()).empty());
        p.boards.channel->setJoin(true);
        p.b().startNetworkSync(NET_SYNC_FULL);
        drain();
        ASSERT_EQ(p.b().getSyncState(), 2);
        std::shared_ptr<Shape> b = onB(p, a);
        ASSERT_TRUE(b);
        expectSameCorners(a, b);
    }
}

// A shape turned by nearly, not exactly, a right angle keeps its size through the frames of a
// drag: each one sets the shape's own corners again (setBounds), as every receiver does.
TEST(TurnedFrames, NearlyUprightShapesKeepTheirSizeThroughManyFrames)
{
    for (float degrees : {45.0f, 89.99f, 89.994f, 90.0f, 90.006f, 269.994f}) {
        SCOPED_TRACE(degrees);
        Pair p;
        p.tool(1004);
        p.drag({{100, 100}, {400, 160}, {400, 160}});
        auto shapes = Pair::shapes(p.a());
        ASSERT_EQ(shapes.size(), 1u);
        onRender([&] {
            auto* shape = dynamic_cast<Shape2D*>(shapes[0].get());
            shape->rotate(degrees);
            Point a, b;
            shape->getBounds(&a, &b);
            for (int i = 0; i < 20; ++i) shape->setBounds(a, b);
        });
        const Corners c = cornersOf(shapes[0]);
        EXPECT_NEAR(length(c.p[0], c.p[1]), 300, 0.01) << describe(c);
        EXPECT_NEAR(length(c.p[0], c.p[3]), 60, 0.01) << describe(c);
    }
}

// A board that opens a snapshot taken while a turned group was selected, then follows the group's
// drag on the board that took it and its undo, holds each member where that board does, also
// while the drag runs.
TEST(TurnedFrames, ATurnedGroupFromASnapshotFollowsTheDrag)
{
    for (float degrees : {0.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        const std::string zip = ::testing::TempDir() + "turned-group.zip";
        Pair p(false);
        std::vector<std::shared_ptr<Shape>> members;
        std::shared_ptr<Shape> group = lassoGroup(p, members);
        ASSERT_TRUE(group);
        turn(p, group, degrees);
        int saved = 0, opened = 0;
        onRender([&] { saved = p.a().saveZipSnapshot(zip); });
        ASSERT_EQ(saved, 1);
        onRender([&] { opened = p.b().openZipSnapshot(zip); });
        std::remove(zip.c_str());
        ASSERT_EQ(opened, 1);
        p.boards.channel->setJoin(true);
        const Point c = centreOf(group);
        p.motion(2001, c.x, c.y);
        p.motion(2002, c.x + 40, c.y + 20);
        {
            SCOPED_TRACE("mid-drag");
            expectMembersAlike(p, members);
        }
        p.motion(2002, c.x + 80, c.y + 40);
        p.motion(2003, c.x + 80, c.y + 40);
        for (const char* step : {"let go", "undone"}) {
            SCOPED_TRACE(step);
            if (std::string(step) == "undone") p.tool(1015);
            expectMembersAlike(p, members);
        }
    }
}
