#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

using effects::PathConfig;
using effects::PathEffects;

namespace {

constexpr unsigned kRed = 0xFF0000FFu;

// Path effects over the unbound world of a builder, with their meshes read back.
struct Paths {
    Paths() { config.gradient.addItem(effects::PercentValue(0, kRed)); }
    std::unique_ptr<PathEffects> make()
    {
        return std::unique_ptr<PathEffects>(static_cast<PathEffects*>(builder.newPathEffects(config)));
    }
    gfx::DB* db() { return static_cast<gfx::World*>(builder.getWorld())->getDB(); }
    gfx::Shape2dComp* mesh(uint32_t entity) { return db()->getShape2dTable()->comp(entity); }
    int count(PathEffects& p) { return mesh(p.getEntity())->getVertexCount(); }
    std::vector<gfx::PosTexColorVertex> vertices(uint32_t entity)
    {
        gfx::Shape2dComp* m = mesh(entity);
        const gfx::PosTexColorVertex* v = m->getVertex() ? m->getVertex()->getData() : nullptr;
        return v ? std::vector<gfx::PosTexColorVertex>(v, v + m->getVertexCount()) : std::vector<gfx::PosTexColorVertex>();
    }
    // Farthest vertex from a point.
    float reach(PathEffects& p, float x, float y)
    {
        float best = 0;
        for (const auto& v : vertices(p.getEntity())) best = std::max(best, std::hypot(v.x - x, v.y - y));
        return best;
    }
    float maxX(PathEffects& p)
    {
        float best = -1e9f;
        for (const auto& v : vertices(p.getEntity())) best = std::max(best, v.x);
        return best;
    }
    float minX(PathEffects& p)
    {
        float best = 1e9f;
        for (const auto& v : vertices(p.getEntity())) best = std::min(best, v.x);
        return best;
    }
    effects::BrushGraphicsBuilder builder;
    PathConfig config;
};

// A stroke that starts fresh, as the curve operations start one on their second point.
std::unique_ptr<PathEffects> freshStroke(Paths& paths, float width)
{
    paths.config.width = width;
    auto p = paths.make();
    p->moveTo(0, 0, 0, width);
    p->clear();
    return p;
}

}  // namespace

TEST(PathEffects, MeshesOfANewPathAndTheirRelease)
{
    Paths paths;
    gfx::Tex2d bg, fg;
    bg.id = 4;
    fg.id = 5;
    paths.config.texture = &bg;
    paths.config.overlayTexture = &fg;
    paths.config.zOrder = 1011;
    paths.config.overlayZOrder = 1012;
    paths.config.blend = 6;
    paths.config.layer = gfx::LAYER_MAIN;
    paths.config.videoEffect = true;
    paths.config.videoEffectInt = 1;
    paths.config.videoEffectFloat = 3;
    const uint32_t meshes = paths.db()->getShape2dTable()->count();
    auto p = paths.make();
    gfx::Shape2dComp* main = paths.mesh(p->getEntity());
    gfx::Shape2dComp* overlay = paths.mesh(p->getOverlayEntity());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(main->getVisible());
    EXPECT_EQ(main->getZOrder(), 1011);
    EXPECT_EQ(main->getBatchId(), 4);
    EXPECT_EQ(main->getTexId(), 4);
    EXPECT_EQ(main->getLayer(), gfx::LAYER_MAIN);
    EXPECT_EQ(main->getBlend(), gfx::BLEND_PREMULTIPLIED);
    EXPECT_EQ(overlay->getZOrder(), 1012);
    EXPECT_EQ(overlay->getTexId(), 5);
    EXPECT_EQ(overlay->getLayer(), gfx::LAYER_FRONT);
    const gfx::VideoEffectComp* blur = paths.db()->getVideoEffectTable()->comp(p->getEntity());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->strength, 3.0f);
    EXPECT_EQ(blur->taps, 1);
    p->close();
    EXPECT_EQ(main->getStable(), gfx::STABLE_DONE);
    EXPECT_EQ(overlay->getStable(), gfx::STABLE_DONE);
    const uint32_t entity = p->getEntity();
    p.reset();
    EXPECT_EQ(paths.db()->getShape2dTable()->count(), meshes);
    EXPECT_EQ(paths.db()->getVideoEffectTable()->comp(entity), nullptr);
    EXPECT_FALSE(paths.db()->getEntityManager()->alive(entity));
}

// Untextured vertices carry the -2 marker whatever was computed; the overlay mesh keeps step
// with the main mesh, in white and with the computed coordinates.
TEST(PathEffects, TextureMarkerAndOverlayInStep)
{
    Paths plain;
    plain.config.width = 10;
    auto p = plain.make();
    p->moveTo(10, 10, 0);
    p->quadTo(60, 10, 0, false);
    p->quadTo(90, 40, 0, true);
    p->rect2(0, 0, 10, 0, 10, 10, 0, 10);
    ASSERT_GT(plain.count(*p), 0);
    for (const auto& v : plain.vertices(p->getEntity())) {
        EXPECT_EQ(v.u, -2.0f);
        EXPECT_EQ(v.v, -2.0f);
        EXPECT_EQ(v.color, kRed);
    }

    Paths layered;
    gfx::Tex2d bg, fg;
    layered.config.texture = &bg;
    layered.config.overlayTexture = &fg;
    layered.config.width = 10;
    layered.config.period = 40;
    auto q = layered.make();
    auto inStep = [&] {
        const auto main = layered.vertices(q->getEntity()), over = layered.vertices(q->getOverlayEntity());
        ASSERT_EQ(main.size(), over.size());
        for (size_t i = 0; i < main.size(); ++i) {
            EXPECT_EQ(over[i].color, 0xFFFFFFFFu);
            EXPECT_EQ(over[i].u, main[i].u);
            EXPECT_EQ(over[i].x, main[i].x);
        }
    };
    q->moveTo(10, 10, 0);
    inStep();
    q->quadTo(60, 10, 0, false);
    inStep();
    q->quadTo(90, 40, 0, true);
    inStep();
    q->arcLine(50, 50, 20, 0, 3);
    q->circleFill(50, 50, 5, kRed, true, 2);
    inStep();
    q->rect2(0, 0, 10, 0, 10, 10, 0, 10);
    inStep();
    const auto last = layered.vertices(q->getEntity());
    EXPECT_EQ(last[last.size() - 3].u, 1.0f);  // textured: the given coordinates pass through
    EXPECT_EQ(last[last.size() - 2].v, 1.0f);
}

// The first point is a dot of two half caps; the second half is provisional.
TEST(PathEffects, MoveToDrawsTheStartingDot)
{
    Paths paths;
    paths.config.width = 20;
    paths.config.capTexScale = 1.5f;
    auto p = paths.make();
    p->moveTo(100, 100, 0);
    EXPECT_EQ(paths.count(*p), 64);
    EXPECT_EQ(p->getResult().vertexCount, 32);
    EXPECT_NEAR(paths.reach(*p, 100, 100), 15.0f, 1e-3);
    // A second moveTo wipes everything drawn since the first.
    p->quadTo(200, 100, 0, false);
    p->quadTo(300, 150, 0, true);
    p->moveTo(400, 50, 0);
    EXPECT_EQ(paths.count(*p), 64);
    // The first join of an untextured path set the cap scale to 1 for good.
    EXPECT_NEAR(paths.reach(*p, 400, 50), 10.0f, 1e-3);

    Paths flat;
    flat.config.width = 20;
    flat.config.roundCap = false;
    auto q = flat.make();
    q->moveTo(100, 100, 0);
    EXPECT_EQ(flat.count(*q), 0);
}

TEST(PathEffects, RepeatedQuadPointsChangeNothing)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(10, 10, 0);
    p->quadTo(40, 10, 0, false);
    const int before = paths.count(*p);
    const effects::IPathEffects::Result saved = p->getResult();
    p->quadTo(40.005f, 10.009f, 0, false);
    p->quadTo(39.995f, 10, 0, false);
    EXPECT_EQ(paths.count(*p), before);
    EXPECT_EQ(p->getResult().vertexCount, saved.vertexCount);
    EXPECT_EQ(p->getResult().bezierIndex, saved.bezierIndex);
}

// Straight on, a right angle and a reversal give 4, 12 (capped to 10) and 4 pieces.
TEST(PathEffects, QuadPiecesFollowTheTurn)
{
    Paths paths;
    paths.config.width = 4;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    p->quadTo(100, 0, 0, false);
    EXPECT_EQ(p->getResult().bezierIndex, 5);  // start, 3 pieces' inner points, the midpoint
    p->quadTo(100, 100, 0, false);
    EXPECT_EQ(p->getResult().bezierIndex, 15);
    p->quadTo(100, 0, 0, false);
    EXPECT_EQ(p->getResult().bezierIndex, 19);
}

// Two points with the end flag: a stroke from the first to the second with round caps.
TEST(PathEffects, TwoPointStrokeEndsAtThePen)
{
    Paths paths;
    paths.config.width = 10;
    auto p = paths.make();
    p->moveTo(100, 100, 0);
    p->quadTo(200, 100, 0, true);
    EXPECT_NEAR(paths.minX(*p), 95, 1e-3);
    EXPECT_NEAR(paths.maxX(*p), 205, 1e-3);
    EXPECT_EQ(p->endCapVertexCount(), 32);
    EXPECT_EQ(p->getResult().vertexCount, paths.count(*p) - 32);
}

// A curve step of 0 or less would divide the curve length by it: it counts as 1.
TEST(PathEffects, CurveStepOfZeroCountsAsOne)
{
    int counts[2] = {};
    const float steps[2] = {1.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        Paths paths;
        paths.config.width = 4;
        paths.config.stepLength = steps[i];
        auto p = paths.make();
        p->moveTo(0, 0, 0);
        p->quadTo(100, 0, 0, false);
        p->quadTo(100, 100, 0, true);
        p->cubicTo(20, 30, 50, 60, 80, 0);
        counts[i] = paths.count(*p);
    }
    EXPECT_EQ(counts[1], counts[0]);
}

// The cubic mode always reaches the pen with a tail that the next point replaces.
TEST(PathEffects, CubicTailIsReplaced)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    p->cubicTo(60, 0, 0);
    EXPECT_NEAR(paths.maxX(*p), 63, 1e-3);
    const int finished = paths.count(*p) - p->endCapVertexCount();
    EXPECT_GT(p->endCapVertexCount(), 0);
    p->cubicTo(120, 0, 0);
    EXPECT_EQ(paths.count(*p) - p->endCapVertexCount(), finished);
    EXPECT_NEAR(paths.maxX(*p), 123, 1e-3);
    p->cubicTo(180, 0, 0);
    EXPECT_GT(paths.count(*p) - p->endCapVertexCount(), finished);
    EXPECT_NEAR(paths.maxX(*p), 183, 1e-3);
    p->cubicTo2(200, 20, 0);  // the spline mode draws through the same joins
    EXPECT_GT(paths.count(*p), 0);
}

TEST(PathEffects, ExplicitCubicEndingAtItsStartDrawsNothing)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(50, 50, 0);
    const int dot = paths.count(*p);
    p->cubicTo(80, 10, 20, 10, 50.004f, 50);
    EXPECT_EQ(paths.count(*p), dot);
    p->cubicTo(80, 10, 20, 10, 90, 50);
    EXPECT_GT(paths.count(*p), dot);
    EXPECT_NEAR(paths.maxX(*p), 93, 0.5);
    const int one = paths.count(*p);
    p->cubicTo(100, 90, 120, 90, 130, 50);  // continues from the end of the first
    EXPECT_GT(paths.count(*p), one);
}

TEST(PathEffects, FigureVertexCounts)
{
    struct Case {
        const char* name;
        bool joinFringe, capFringe;
        int vertices;
        void (*draw)(PathEffects&);
    } cases[] = {
        {"arc full circle", false, false, 64 * 4, [](PathEffects& p) { p.arcLine(100, 100, 40, 0, 6.2831853f); }},
        {"arc with fringes", true, true, (64 * 3 + 6) * 4,
         [](PathEffects& p) { p.arcLine(100, 100, 40, 0, 6.2831853f); }},
        {"arc of sweep 0", true, true, 0, [](PathEffects& p) { p.arcLine(100, 100, 40, 1, 0); }},
        {"disc", false, false, 68, [](PathEffects& p) { p.circleFill(50, 50, 10, kRed, false, 2); }},
        {"disc with rim", false, false, 204, [](PathEffects& p) { p.circleFill(50, 50, 10, kRed, true, 2); }},
        {"line", false, false, 4, [](PathEffects& p) { p.line(0, 0, 30, 40, 3, kRed); }},
        {"line with fringe", false, true, 12, [](PathEffects& p) { p.line(0, 0, 30, 40, 3, kRed); }},
        {"line too short", false, true, 0, [](PathEffects& p) { p.line(5, 5, 5.009f, 4.995f, 3, kRed); }},
        {"rect", false, false, 4, [](PathEffects& p) { p.rect(0, 0, 5, 0, 5, 5, 0, 5, kRed); }},
        {"point", false, false, 4, [](PathEffects& p) { p.point(10, 10, 4); }},
        {"circle of radius 0", false, false, 0, [](PathEffects& p) { p.circle(10, 10, 0, 1); }},
        // A peer's eraser width as the cursor's outline: a point per pixel of the octant.
        {"circle past any view", false, false, 0, [](PathEffects& p) { p.circle(10, 10, 1 << 20, 1); }},
    };
    for (const Case& c : cases) {
        Paths paths;
        paths.config.width = 4;
        paths.config.joinFringe = c.joinFringe;
        paths.config.capFringe = c.capFringe;
        auto p = paths.make();
        c.draw(*p);
        EXPECT_EQ(paths.count(*p), c.vertices) << c.name;
    }
}

TEST(PathEffects, CircleOutlineRunsRound)
{
    Paths paths;
    auto p = paths.make();
    p->circle(100, 100, 20, 1);
    ASSERT_GT(paths.count(*p), 0);
    for (const auto& v : paths.vertices(p->getEntity())) {
        EXPECT_NEAR(std::hypot(v.x - 100, v.y - 100), 20, 1.5);
        EXPECT_EQ(v.color, 0xFF000000u);
    }
    EXPECT_NEAR(paths.minX(*p), 80, 1);
    EXPECT_NEAR(paths.maxX(*p), 120, 1);
}

// Fan quads of a join: 90 degrees 4, 60 degrees 3, an exact reversal 8; a straight join none.
TEST(PathEffects, JoinFansFollowTheTurn)
{
    struct Case {
        const char* name;
        glm::vec2 p2;
        int fanQuads;
    } cases[] = {
        {"straight", {200, 0}, 0},
        {"90 degrees", {100, 100}, 4},
        {"60 degrees", {100 + 50, 86.6025403f}, 3},
        {"reversal", {50, 0}, 8},
        // A turn past the wrap limit 3.1415 (below pi) wraps to a magnitude above pi: 18 steps.
        {"just past the wrap limit", {100 + 100 * std::cos(3.14155f), 100 * std::sin(3.14155f)}, 9},
    };
    for (const Case& c : cases) {
        Paths paths;
        auto p = freshStroke(paths, 10);
        const int got = p->joinPoint({0, 0}, {100, 0}, c.p2, false);
        // start cap 8 quads, first segment, the fan, second segment
        EXPECT_EQ(paths.count(*p), (8 + 1 + c.fanQuads + 1) * 4) << c.name;
        EXPECT_EQ(got, paths.count(*p)) << c.name;
    }
}

// Along a textured stroke the distance grows by the start cap's radius, both segments and the
// join's arc: the chord in full past a quarter turn, an eighth of it up to one. Untextured, only
// by the cap and the arc.
TEST(PathEffects, JoinsAdvanceTheDistanceAlongTheStroke)
{
    struct Case {
        const char* name;
        bool textured;
        glm::vec2 p2;
        double distance;
    } cases[] = {
        {"straight", true, {200, 0}, 5 + 100 + 100},
        {"90 degrees, the chord in full", true, {100, 100}, 5 + 100 + 5 * std::sqrt(2.0) + 100},
        {"60 degrees, an eighth of the chord", true, {150, 86.6025403f}, 5 + 100 + 5.0 / 8 + 100},
        {"reversal", true, {50, 0}, 5 + 100 + 10 + 50},
        {"untextured 90 degrees", false, {100, 100}, 5 + 5 * std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        Paths paths;
        gfx::Tex2d tex;
        if (c.textured) paths.config.texture = &tex;
        paths.config.period = 40;
        auto p = freshStroke(paths, 10);
        p->joinPoint({0, 0}, {100, 0}, c.p2, true);
        EXPECT_NEAR(p->distance(), c.distance, 1e-3) << c.name;  // the end cap adds nothing
    }
}

TEST(PathEffects, JoinsRemoveTheProvisionalEndCap)
{
    Paths paths;
    auto p = freshStroke(paths, 10);
    const int first = p->joinPoint({0, 0}, {100, 0}, {200, 0}, true);
    EXPECT_EQ(first, (8 + 1 + 1) * 4);
    EXPECT_EQ(paths.count(*p), first + 32);
    EXPECT_EQ(p->endCapVertexCount(), 32);
    const int second = p->joinPoint({100, 0}, {200, 0}, {300, 0}, true);
    EXPECT_EQ(second, first + 4);  // no start cap, no first segment again
    EXPECT_EQ(paths.count(*p), second + 32);
    // Coincident points: the outer two equal draws nothing; a middle equal to a neighbour moves.
    EXPECT_EQ(p->joinPoint({10, 10}, {20, 10}, {10, 10}, true), -1);
    EXPECT_EQ(paths.count(*p), second + 32);
    EXPECT_EQ(p->joinPoint({300, 0}, {300, 0}, {400, 0}, false), second + 4);
}

TEST(PathEffects, CapsSwitchedOffDrawNoFirstSegment)
{
    Paths paths;
    paths.config.roundCap = false;
    auto p = freshStroke(paths, 10);
    EXPECT_EQ(p->roundCap({0, 0}, {1, 0}, true, 10), 0.0f);
    EXPECT_EQ(p->joinPoint({0, 0}, {100, 0}, {200, 0}, true), 4);
    EXPECT_EQ(paths.count(*p), 4);
}

// The streaming builder: no sector across the seam at 180 degrees, one for a bend above 10.
TEST(PathEffects, CurvePiecesAndSectors)
{
    const float d = 3.14159265f / 180;
    struct Case {
        const char* name;
        float first, second;
        int added;
    } cases[] = {
        {"straight", 0, 0, 4},
        {"bend below 10 degrees", 0, 9.9f * d, 4},
        {"bend of 20 degrees", 0, 20 * d, 36 + 4},
        {"bend of -20 degrees", 0, -20 * d, 36 + 4},
        {"across the seam", 179 * d, -179 * d, 4},
    };
    for (const Case& c : cases) {
        Paths paths;
        auto p = freshStroke(paths, 8);
        glm::vec2 a(100, 100), b = a + 50.0f * glm::vec2(std::cos(c.first), std::sin(c.first));
        glm::vec2 e = b + 50.0f * glm::vec2(std::cos(c.second), std::sin(c.second));
        p->lineTo(a, b, true);
        EXPECT_EQ(paths.count(*p), 32 + 4) << c.name;  // start cap and the piece, never an end cap
        p->lineTo(b, e, false);
        EXPECT_EQ(paths.count(*p), 36 + c.added) << c.name;
    }
    Paths paths;
    auto p = freshStroke(paths, 8);
    glm::vec2 centre(10, 10);
    p->sector(centre, 5, 1, 0);
    ASSERT_EQ(paths.count(*p), 36);
    for (const auto& v : paths.vertices(p->getEntity())) EXPECT_EQ(v.u, -2.0f);
}

TEST(PathEffects, IntersectionOfLines)
{
    const glm::vec2 crossing = PathEffects::intersectPoint({0, 0}, {2, 2}, {0, 2}, {2, 0});
    EXPECT_FLOAT_EQ(crossing.x, 1);
    EXPECT_FLOAT_EQ(crossing.y, 1);
    // Parallel lines never cross: the first line's point, never a division by zero.
    const glm::vec2 parallel = PathEffects::intersectPoint({1, 3}, {2, 4}, {5, 5}, {6, 6});
    EXPECT_EQ(parallel, glm::vec2(1, 3));
}

TEST(PathEffects, SavedResultsRewindTheStroke)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    p->quadTo(50, 0, 0, false);
    p->quadTo(100, 30, 0, false);
    effects::IPathEffects::Result saved = p->getResult();
    const int finished = saved.vertexCount;
    p->quadTo(150, 0, 0, false);
    p->quadTo(200, 40, 0, false);
    ASSERT_GT(p->getResult().vertexCount, finished);
    p->setResult(saved);
    EXPECT_EQ(paths.count(*p), finished);
    EXPECT_EQ(p->endCapVertexCount(), 0);
    p->quadTo(150, 0, 0, true);
    EXPECT_GT(paths.count(*p), finished);

    // The finished count leaves the provisional cap; a smaller one removes it too.
    p->setCurrentVertexCount(paths.count(*p) - p->endCapVertexCount());
    EXPECT_EQ(p->endCapVertexCount(), 32);
    p->setCurrentVertexCount(8);
    EXPECT_EQ(paths.count(*p), 8);
    EXPECT_EQ(p->endCapVertexCount(), 0);
}

// A saved index past the smoothed points is held to them: the stroke goes on drawing.
TEST(PathEffects, ResultIndexBeyondThePointsIsClamped)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    p->quadTo(50, 0, 0, false);
    effects::IPathEffects::Result bad = p->getResult();
    bad.bezierIndex = 100;
    p->setResult(bad);
    const int before = paths.count(*p);
    p->quadTo(100, 30, 0, true);
    EXPECT_GT(paths.count(*p), before);
    EXPECT_LE(p->getResult().bezierIndex, 100);
}

// Bounds grow around new geometry with the margin of the width and are never shrunk.
TEST(PathEffects, BoundsOnlyGrow)
{
    Paths paths;
    paths.config.width = 10;
    auto p = paths.make();
    p->moveTo(100, 100, 0);
    p->quadTo(200, 100, 0, true);
    const geom::Rect big = paths.mesh(p->getEntity())->getBound();
    EXPECT_EQ(big.left, 84);  // 100 - (int)(5 + 1 + 10)
    EXPECT_EQ(big.right, 216);
    EXPECT_EQ(big.top, 84);
    p->clear();
    p->moveTo(150, 100, 0);
    const geom::Rect kept = paths.mesh(p->getEntity())->getBound();
    EXPECT_EQ(kept.left, big.left);
    EXPECT_EQ(kept.right, big.right);
}

// A peer's width or fringe past the int range: the bound is the stroke's scissor, so it must
// still cover the stroke (an empty one left the stroke undrawn).
TEST(PathEffects, BoundOfAFarWidthCoversTheStroke)
{
    const struct {
        float width, fringe;
    } cases[] = {{1e10f, 1}, {3e38f, 1}, {4, 1e10f}};
    for (const auto& c : cases) {
        Paths paths;
        paths.config.width = c.width;
        paths.config.fringeWidth = c.fringe;
        auto p = paths.make();
        p->moveTo(100, 100, 0);
        p->quadTo(200, 100, 0, false);
        p->quadTo(300, 150, 0, true);
        const geom::Rect b = paths.mesh(p->getEntity())->getBound();
        EXPECT_LE(b.left, 100) << c.width << " " << c.fringe;
        EXPECT_LE(b.top, 100) << c.width << " " << c.fringe;
        EXPECT_GE(b.right, 300) << c.width << " " << c.fringe;
        EXPECT_GE(b.bottom, 150) << c.width << " " << c.fringe;
    }
}

TEST(PathEffects, ConfigurationChangesApplyToLaterGeometry)
{
    Paths paths;
    paths.config.width = 4;
    auto p = paths.make();
    p->line(0, 0, 10, 0, 4, 0);
    p->getPathConfig().gradient.reset();
    p->getPathConfig().gradient.addItem(effects::PercentValue(0, 0xFF00FF00u));
    p->rect2(0, 0, 1, 0, 1, 1, 0, 1);
    const auto v = paths.vertices(p->getEntity());
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color, 0u);
    EXPECT_EQ(v[4].color, 0xFF00FF00u);
}

TEST(PathEffects, TransformsMoveBothMeshes)
{
    Paths paths;
    gfx::Tex2d bg, fg;
    paths.config.texture = &bg;
    paths.config.overlayTexture = &fg;
    auto p = paths.make();
    p->moveComp(5, 6);
    p->scaleComp(2, 3, 10, 20);
    for (uint32_t e : {p->getEntity(), p->getOverlayEntity()}) {
        const gfx::Transform* t = paths.db()->getTransformTable()->comp(e);
        EXPECT_EQ(t->getPosition(), glm::vec2(5, 6));
        EXPECT_EQ(t->getScale(), glm::vec2(2, 3));
        EXPECT_EQ(t->getPivot(), glm::vec2(10, 20));
    }
    p->resetComp();
    EXPECT_EQ(paths.db()->getTransformTable()->comp(p->getOverlayEntity())->getScale(), glm::vec2(1, 1));
    p->setVisible(false);
    EXPECT_FALSE(paths.mesh(p->getEntity())->getVisible());
    EXPECT_FALSE(paths.mesh(p->getOverlayEntity())->getVisible());
}

// A mesh holds 32764 vertices: a longer stroke stops growing, and keeps its last cap.
TEST(PathEffects, FullMeshStopsTheStroke)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    for (int i = 1; i < 3000; ++i) p->quadTo(static_cast<float>(i * 7 % 800), static_cast<float>(i * 13 % 600), 0, false);
    EXPECT_EQ(paths.count(*p), gfx::Shape2dComp::kMaxVertices);
}

// A stroke begun in a cubic mode and continued in the quadratic one reads a width for every
// smoothed point.
TEST(PathEffects, SmoothingModesShareTheirPoints)
{
    Paths paths;
    paths.config.width = 6;
    auto p = paths.make();
    p->moveTo(0, 0, 0);
    p->cubicTo(40, 0, 0);
    p->cubicTo(80, 30, 0);
    p->cubicTo(120, 0, 0);
    const int cubic = paths.count(*p);
    p->quadTo(160, 40, 0, false);
    p->quadTo(200, 0, 0, true);
    EXPECT_GT(paths.count(*p), cubic);
    for (const auto& v : paths.vertices(p->getEntity())) EXPECT_LT(std::hypot(v.x - 100, v.y - 20), 120);
}

// Points handed several at a time with the end caps held give the mesh, the overlay, every saved
// result and the path distance that handing them one at a time gives, bit for bit.
TEST(PathEffects, HeldEndCapsLeaveTheMeshAsDrawingThemDoes)
{
    struct Step {
        enum Kind { Move, Quad, Rewind, Line, Cap, Close } kind;
        float x = 0, y = 0;
        bool end = false;
        int to = 0;  // Rewind: to the result saved after this step
    };
    using S = Step;
    auto zigzag = [](int points) {
        std::vector<Step> steps{{S::Move, 0, 0}};
        for (int i = 1; i < points; ++i)
            steps.push_back({S::Quad, static_cast<float>(i * 7 % 800), static_cast<float>(i * 13 % 600), i == points - 1});
        return steps;
    };
    struct Case {
        const char* name;
        bool textured;  // texture, overlay and a gradient: u, v and colours follow the distance
        bool fringes;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"the meeting's pen", false, true,
         {{S::Move, 10, 10}, {S::Quad, 16, 14}, {S::Quad, 22, 18}, {S::Quad, 28, 10}, {S::Quad, 34, 14},
          {S::Quad, 40, 18, true}, {S::Close}}},
        {"textured", true, false,
         {{S::Move, 10, 10}, {S::Quad, 60, 10}, {S::Quad, 90, 40}, {S::Quad, 20, 80}, {S::Quad, 30, 30, true}}},
        {"a dot alone", true, true, {{S::Move, 50, 50}, {S::Close}}},
        {"a repeated second point keeps the dot", false, true,
         {{S::Move, 50, 50}, {S::Quad, 50.001f, 50}, {S::Quad, 80, 60, true}}},
        {"two points", false, true, {{S::Move, 5, 5}, {S::Quad, 40, 5, true}}},
        {"a cap asked after the dot takes its end half", false, true, {{S::Move, 5, 5}, {S::Cap, 5, 5}}},
        {"an open end, then lines after it", true, true,
         {{S::Move, 0, 0}, {S::Quad, 50, 0}, {S::Quad, 100, 30}, {S::Line, 0, 0}}},
        {"a rewind between points", false, true,
         {{S::Move, 0, 0}, {S::Quad, 50, 0}, {S::Quad, 100, 30}, {S::Quad, 150, 0}, {S::Rewind, 0, 0, false, 2},
          {S::Quad, 150, 60}, {S::Quad, 180, 20, true}}},
        {"a mesh that fills", false, true, zigzag(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run {
            std::vector<std::vector<gfx::PosTexColorVertex>> meshes;
            std::vector<effects::IPathEffects::Result> results;
            double distance = 0;
            int endCap = 0;
        };
        auto run = [&](bool hold) {
            Paths paths;
            gfx::Tex2d bg, fg;
            paths.config.width = 5;
            paths.config.capFringe = paths.config.joinFringe = c.fringes;
            if (c.textured) {
                bg.id = 4;
                fg.id = 5;
                paths.config.texture = &bg;
                paths.config.overlayTexture = &fg;
                paths.config.period = 40;
                paths.config.gradient.addItem(effects::PercentValue(100, 0xFF00FF00u));
            }
            auto p = paths.make();
            Run r;
            if (hold) {
                p->holdEndCaps(true);
                p->expectPoints(static_cast<int>(c.steps.size()));
            }
            for (const Step& s : c.steps) {
                switch (s.kind) {
                case S::Move: p->moveTo(s.x, s.y, 0, 5); break;
                case S::Quad: p->quadTo(s.x, s.y, 0, s.end, 5); break;
                case S::Rewind: p->setResult(r.results[static_cast<size_t>(s.to)]); break;
                case S::Line: p->line(s.x, s.y, s.x + 30, s.y + 30, 2, kRed); break;
                case S::Cap: p->roundCap({s.x, s.y}, {1, 0}, true, 5); break;
                case S::Close: p->close(); break;
                }
                r.results.push_back(p->getResult());
            }
            if (hold) p->holdEndCaps(false);
            r.meshes = {paths.vertices(p->getEntity())};
            if (c.textured) r.meshes.push_back(paths.vertices(p->getOverlayEntity()));
            r.distance = p->distance();
            r.endCap = p->endCapVertexCount();
            return r;
        };
        const Run one = run(false), held = run(true);
        ASSERT_EQ(held.meshes.size(), one.meshes.size());
        for (size_t m = 0; m < one.meshes.size(); ++m) {
            ASSERT_EQ(held.meshes[m].size(), one.meshes[m].size());
            ASSERT_FALSE(one.meshes[m].empty());
            EXPECT_EQ(std::memcmp(held.meshes[m].data(), one.meshes[m].data(),
                                  one.meshes[m].size() * sizeof(gfx::PosTexColorVertex)),
                      0);
        }
        ASSERT_EQ(held.results.size(), one.results.size());
        for (size_t i = 0; i < one.results.size(); ++i) {
            EXPECT_EQ(held.results[i].vertexCount, one.results[i].vertexCount) << "after step " << i;
            EXPECT_EQ(held.results[i].bezierIndex, one.results[i].bezierIndex) << "after step " << i;
        }
        EXPECT_EQ(held.distance, one.distance);
        EXPECT_EQ(held.endCap, one.endCap);
    }
}

// A stroke of the meeting's pen handed whole (a received one) is built in the one array it takes
// room for at first, not in arrays of 64, 128, 256 and 512 vertices each copied to the next.
TEST(PathEffects, AStrokeHandedWholeIsBuiltInOneArray)
{
    constexpr int kPoints = 6;
    for (const float width : {3.0f, 5.0f}) {
        SCOPED_TRACE(width);
        Paths paths;
        paths.config.width = width;
        paths.config.capFringe = paths.config.joinFringe = true;
        auto p = paths.make();
        p->holdEndCaps(true);
        p->expectPoints(kPoints);
        const gfx::PosTexColorVertex* first = paths.mesh(p->getEntity())->getVertex()->getData();
        p->moveTo(10, 10, 0, width);
        for (int i = 1; i < kPoints; ++i)
            p->quadTo(10.0f + 6.0f * i, 10.0f + 1.0f * (i % 3), 0, i == kPoints - 1, width);
        p->holdEndCaps(false);
        gfx::Shape2dComp* mesh = paths.mesh(p->getEntity());
        EXPECT_GT(paths.count(*p), 256);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(mesh->getVertex()->getData(), first);
    }
}
