// The art brush's pen modes and its head-body-tail texture mapping, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/effects/art/ArtBrush.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/world/Tex2d.h"

namespace {

using VirtualPen::ArtBrush;
using VirtualPen::ArtBrushType;
using VirtualPen::GLVirtualPen;

// gtest builds a new fixture for each test, so every test has its own world. TearDown runs after
// the test body has returned, which means brushes and pens held as locals are destroyed before the
// world they were built on.
class ArtBrushTest : public ::testing::Test {
protected:
    void TearDown() override { delete world; }
    gfx::World* world = gfx::World::newWorld();
};

// In band 3, modes 0, 3, 4 and 7 take 4 off the width and keep at least 1: 10 becomes 6 and 4
// becomes 1. Modes 1 and 2 store 10 and 4 unchanged. Fractions are cut, so 7.9 gives 7, and huge
// widths stop at 1 << 29 in either direction.
TEST_F(ArtBrushTest, PenModesAdjustTheWidthByTheBand)
{
    struct Case {
        int mode, band;
        float width;
        int stored;
    } cases[] = {
        {4, 1, 5, 5},  {4, 1, 0, 1}, {3, 1, -3, 1},  {3, 3, 4, 1}, {3, 3, 10, 6},   {4, 3, 10, 6},
        {0, 3, 10, 6}, {7, 3, 4, 1}, {1, 3, 10, 10}, {2, 3, 4, 4}, {1, 1, 7.9f, 7},
        // A peer's width that is no number or past the int range.
        {1, 1, NAN, 0}, {0, 1, NAN, 0}, {2, 1, 3e9f, 1 << 29}, {1, 1, -3e9f, -(1 << 29)},
    };
    for (const Case& c : cases) {
        ArtBrush brush(world, 3);
        // The band has to be set before setPenMode, which uses it to work out the stored width.
        brush.setConfig(2, c.band);
        // A value other than zero, so that the 0 expected below proves setPenMode resets this
        // entry.
        brush.setConfig(3, 5);
        brush.setPenMode(static_cast<ArtBrushType>(c.mode), c.width, 0x7f102030);
        EXPECT_EQ(brush.getConfig(0), c.stored) << c.mode << " " << c.band << " " << c.width;
        EXPECT_EQ(brush.getConfig(1), 0x7f102030);
        EXPECT_EQ(brush.getConfig(3), 0);
    }
}

TEST_F(ArtBrushTest, ModesSetSwitchesCapsAndRendererTypes)
{
    ArtBrush brush(world, 3);
    EXPECT_EQ(brush.getFeature(0), 1);  // marker at construction
    EXPECT_EQ(brush.getShape2dComp()->getType(), 4);
    brush.setPenMode(VirtualPen::ART_PEN, 10, -1);
    EXPECT_EQ(brush.getConfig(4), 2);
    EXPECT_EQ(brush.getFeature(1), 1);
    // The flag takes effect in setPenMode, so feature 1 still reads 1 until the next call.
    brush.set_enable_virtual_width(false);  // stored for the next mode only
    EXPECT_EQ(brush.getFeature(1), 1);
    brush.setPenMode(VirtualPen::ART_CRAYON, 10, -1);
    EXPECT_EQ(brush.getFeature(0), 0);
    EXPECT_EQ(brush.getFeature(1), 0);
    EXPECT_EQ(brush.getConfig(4), 0);
    EXPECT_EQ(brush.getShape2dComp()->getType(), 3);
    brush.setPenMode(VirtualPen::ART_C2H4, 10, -1);
    EXPECT_EQ(brush.getShape2dComp()->getType(), 1);
}

TEST_F(ArtBrushTest, BandLengthsComeFromTheTextureWidthInSinglePrecision)
{
    GLVirtualPen pen(world, 1);
    // The pen has no width to multiply yet, so the head length stays 0.
    pen.setHBT(0.08f, 0.8f, 20);  // no texture: nothing to derive the bands from
    EXPECT_EQ(pen.getHeadLen(), 0);
    gfx::Tex2d tex;
    tex.width = 128;
    pen.setTexture(&tex);
    pen.setHBT(0.08f, 0.8f, 20);
    // 0.08 * 128 = 10.24 gives 10, (0.8 - 0.08) * 128 = 92.16 gives 92, and 0.2 * 128 = 25.6 is
    // cut to 25 before the cap of 20 applies.
    EXPECT_EQ(pen.getHeadLen(), 10);
    EXPECT_EQ(pen.getBodyLen(), 92);
    EXPECT_EQ(pen.getTailLen(), 20);  // 25 capped
    // The pen keeps the pointer to the texture, so the new width is seen without another
    // setTexture, but the bands change only when setHBT runs again.
    tex.width = 100;
    pen.setHBT(0.08f, 0.8f, 20);
    EXPECT_EQ(pen.getHeadLen(), 8);
    EXPECT_EQ(pen.getBodyLen(), 72);
    // 1 - 0.8f is slightly below 0.2 in float, so times 100 it falls just short of 20 and is cut
    // to 19. Computing in double from decimal constants would change the result.
    EXPECT_EQ(pen.getTailLen(), 19);
    tex.width = 1;
    pen.setHBT(0.08f, 0.8f, 20);
    // 0.08 and 0.72 are both cut to 0, which is replaced by 10. It is no general minimum: the head
    // of 8 at width 100 stays 8.
    EXPECT_EQ(pen.getHeadLen(), 10);  // floors
    EXPECT_EQ(pen.getBodyLen(), 10);
}

// Lays virtual points along x and binds one quad per segment, as the pen's emit step does.
class Stroke {
public:
    explicit Stroke(GLVirtualPen& pen) : m_pen(pen) {}
    // Returns the quad for the segment that ends at x. The first point has no segment yet and
    // yields a zeroed quad. Binding comes before addQuad so that the quad goes into the mesh with
    // its texture coordinates.
    Brush::V3F_C4B_T2F_Quad to(float x)
    {
        VirtualPen::VirtualPoint p;
        p.pos = {x, 0};
        m_pen.getAssembly().addVirtualPoint(p);
        Brush::V3F_C4B_T2F_Quad q{};
        if (m_pen.getAssembly().getPassVirtualPointCount() > 1) {
            m_pen.hbt_bindTextureColor(&q);
            m_pen.addQuad(&q);
        }
        return q;
    }

private:
    GLVirtualPen& m_pen;
};

TEST_F(ArtBrushTest, HeadAndBodyBandsRepeatAlongTheStroke)
{
    GLVirtualPen pen(world, 1);
    gfx::Tex2d tex;
    tex.width = 128;
    pen.setTexture(&tex);
    pen.setHBT(0.08f, 0.8f, 20);
    Stroke s(pen);
    s.to(0);
    s.to(5);
    // This segment runs from 5 to 15 across the end of the 10 pixel head. Its start is halfway
    // through the head, 0.5 * 0.08 = 0.04, and its end is 5 pixels into the 92 pixel body.
    const Brush::V3F_C4B_T2F_Quad q = s.to(15);
    EXPECT_FLOAT_EQ(q.v[0].u, 0.04f);
    EXPECT_NEAR(q.v[2].u, 0.08f + 5.0f / 92 * 0.72f, 1e-6);
    EXPECT_FLOAT_EQ(q.v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q.v[1].v, 0.0f);
    // 102 is head plus one whole body, 10 + 92, so the next segment starts exactly where the body
    // band wraps.
    s.to(102);
    const Brush::V3F_C4B_T2F_Quad r = s.to(110);
    EXPECT_NEAR(r.v[0].u, 0.08f, 1e-6);  // the body band starts over
}

// 3e9 is beyond the largest 32-bit int, so the wrap has to be computed without a cast to int.
// Floats of that size are 256 apart, which is why taking off the head's 10 changes nothing.
TEST_F(ArtBrushTest, BandsRepeatOnAStrokePastTheIntRange)
{
    GLVirtualPen pen(world, 1);
    gfx::Tex2d tex;
    tex.width = 128;
    pen.setTexture(&tex);
    pen.setHBT(0.08f, 0.8f, 20);
    Stroke s(pen);
    s.to(0);
    s.to(5);
    // 3e9 pixels along (3e9 past the head too, in float): 3e9 mod 92 = 60 into the body band.
    const Brush::V3F_C4B_T2F_Quad q = s.to(3e9f);
    EXPECT_NEAR(q.v[2].u, 0.08f + 60.0f / 92 * 0.72f, 1e-6);
    // 25.5 mod 10 is 5.5, and 0.2 + 0.55 * 0.6 = 0.53: the fraction of a pixel survives the wrap.
    EXPECT_NEAR(GLVirtualPen::calc_tex_coord(25.5f, 10, 0.2f, 0.8f), 0.53f, 1e-6);
}

TEST_F(ArtBrushTest, TailBandRemapsTheLastSegmentsAtTheEnd)
{
    GLVirtualPen pen(world, 1);
    gfx::Tex2d tex;
    tex.width = 128;
    pen.setTexture(&tex);
    pen.setHBT(0.08f, 0.8f, 20);
    Stroke s(pen);
    for (int i = 0; i <= 6; ++i) s.to(8.0f * i);
    // Six segments of 8 were drawn, but the tail is 20 long: two make 16 and fit, a third would
    // make 24.
    ASSERT_EQ(pen.getTailSegments().size(), 2u);
    EXPECT_FLOAT_EQ(pen.getTailSegments()[0], 8);
    EXPECT_FLOAT_EQ(pen.getTailSegments()[1], 8);
    pen.hbt_sufBindTextureColor();
    const gfx::PosTexColorVertex* v = pen.getShape2dComp()->getVertex()->getData();
    const int n = pen.getVertexCount();
    // With four vertices a quad, the last two quads start at n - 8 and n - 4, and the end of each
    // lies two vertices on. Each 8 pixels advance u by 8 / 20 * 0.2 = 0.08, so the stroke ends at
    // 0.96 and not at 1, because the scale is the full tail length and not the 16 pixels queued.
    EXPECT_NEAR(v[n - 8].u, 0.8f, 1e-6);
    EXPECT_NEAR(v[n - 6].u, 0.88f, 1e-6);
    EXPECT_NEAR(v[n - 4].u, 0.88f, 1e-6);
    EXPECT_NEAR(v[n - 2].u, 0.96f, 1e-6);
    EXPECT_TRUE(pen.getTailSegments().empty());

    GLVirtualPen shortPen(world, 1);
    shortPen.setTexture(&tex);
    shortPen.setHBT(0.08f, 0.8f, 20);
    Stroke t(shortPen);
    t.to(0);
    t.to(9);  // within the head: nothing queued
    EXPECT_TRUE(shortPen.getTailSegments().empty());
}

TEST_F(ArtBrushTest, AStrokeInEveryModeDrawsAndTheBrushGivesItsComponentsBack)
{
    gfx::DB* db = world->getDB();
    // Counts taken before any brush exists; the same tables are compared after all four modes, so
    // a component left behind by any one of them shows.
    const uint32_t meshes = db->getShape2dTable()->count(), transforms = db->getTransformTable()->count();
    for (int mode = 1; mode <= 4; ++mode) {
        VirtualPen::IArtBrush* brush = new ArtBrush(world, 3);
        brush->setPenMode(static_cast<ArtBrushType>(mode), 8, static_cast<int>(0xff00ff00u));
        brush->onBeforeMotion();
        brush->onMotionDown(0, 10, 10, 0, 0);
        for (int i = 1; i < 10; ++i) brush->onMotionMove(0, 10.0f + 12 * i, 10.0f + 3 * i, 16.0f * i, 0);
        // The up event continues the even steps of the moves: a tenth step would also be at 130,
        // 40 and time 160.
        brush->onMotionUp(0, 130, 40, 160, 0);
        brush->onAfterMotion();
        brush->draw(0);
        auto* art = static_cast<ArtBrush*>(brush);
        EXPECT_GT(art->getVertexCount(), 40) << mode;
        EXPECT_EQ(art->getShape2dComp()->getStable(), gfx::STABLE_DONE);
        brush->setVisible(false);
        EXPECT_FALSE(art->getShape2dComp()->getVisible());
        delete brush;
    }
    EXPECT_EQ(db->getShape2dTable()->count(), meshes);
    EXPECT_EQ(db->getTransformTable()->count(), transforms);
}

}  // namespace
