// The eraser's colour picking and emission over a world whose read-backs the test answers.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/ScriptedReadBackWorld.h"
#include "graphics/effects/misc/EraserEffect.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

namespace {

using effect::Color4B;
using effect::EmiterSource;

// A w x h picture of transparent pixels; set() paints one.
struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    // The members are initialised in the order w, h, px. Widening w to size_t first makes the
    // whole byte count a size_t product; the zero fill gives every pixel alpha 0.
    Picture(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h * 4, 0) {}
    // Returns the picture itself so that calls can be chained inside an initialiser. Coordinates
    // are not checked, so they must lie inside w x h, and a second call on the same pixel
    // overwrites the first.
    Picture& set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        // Four bytes per pixel, row after row: (2, 1) in a 4 x 4 picture starts at byte (1 * 4 +
        // 2) * 4 = 24.
        uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        return *this;
    }
    EmiterSource major(bool circle = false) const { return effect::getMajorColor(px.data(), 0, 0, w, h, w, circle); }
};

// EXPECT rather than ASSERT, so one wrong channel still lets the others report; the name tells
// which table row failed.
void expectColour(const EmiterSource& s, int r, int g, int b, int a, const char* name)
{
    EXPECT_EQ(s.color.r, r) << name;
    EXPECT_EQ(s.color.g, g) << name;
    EXPECT_EQ(s.color.b, b) << name;
    EXPECT_EQ(s.color.a, a) << name;
}

TEST(EraserColours, BucketsPickTheDominantColour)
{
    // r, g, b and a are the expected colour; x and y are the pixel the pick should report as its
    // source.
    struct Case {
        const char* name;
        Picture picture;
        int r, g, b, a, x, y;
    };
    // The white rows fit a running integer average that starts at zero and halves both sides: 200
    // gives 100, then 100 / 2 + 130 / 2 = 115. Alpha goes 127, then 63 + 127 = 190, not 191,
    // because each half is cut separately. The coloured rows expect one real pixel back,
    // unaveraged: of blues 100, 90 and 110 it is 110 at (5, 0).
    const Case cases[] = {
        {"one white pixel is halved", Picture(4, 4).set(2, 1, 255, 255, 255), 127, 127, 127, 127, 2, 1},
        {"whites average, the last one placed",
         Picture(4, 4).set(0, 0, 200, 200, 200).set(3, 2, 130, 140, 150, 255), 115, 120, 125, 190, 3, 2},
        {"3 red and 3 blue: blue",
         Picture(6, 1).set(0, 0, 200, 0, 0).set(1, 0, 210, 0, 0).set(2, 0, 190, 0, 0).set(3, 0, 0, 0, 100)
             .set(4, 0, 0, 0, 90).set(5, 0, 0, 0, 110),
         0, 0, 110, 255, 5, 0},
        {"3 red and 3 green: green",
         Picture(7, 1).set(0, 0, 200, 0, 0).set(1, 0, 210, 0, 0).set(2, 0, 190, 0, 0).set(3, 0, 0, 100, 0)
             .set(4, 0, 0, 120, 0).set(5, 0, 0, 90, 0).set(6, 0, 0, 0, 80),
         0, 120, 0, 255, 4, 0},
        {"red wins keeping its most intense, the first of equals",
         Picture(4, 1).set(0, 0, 150, 0, 0).set(1, 0, 220, 10, 0).set(2, 0, 220, 0, 10).set(3, 0, 0, 0, 50),
         220, 10, 0, 255, 1, 0},
        {"grey counts for blue", Picture(2, 2).set(1, 1, 100, 100, 100), 100, 100, 100, 255, 1, 1},
        {"alpha 9 and black are ignored", Picture(3, 1).set(0, 0, 255, 0, 0, 9).set(1, 0, 0, 0, 0), 0, 0, 0, 0, 0, 0},
        {"alpha 10 counts", Picture(3, 1).set(2, 0, 255, 0, 0, 10), 255, 0, 0, 10, 2, 0},
    };
    for (const Case& c : cases) {
        const EmiterSource s = c.picture.major();
        expectColour(s, c.r, c.g, c.b, c.a, c.name);
        EXPECT_EQ(s.x, c.x) << c.name;
        EXPECT_EQ(s.y, c.y) << c.name;
    }
}

TEST(EraserColours, TheCircleKeepsPixelsNearerThanHalfTheLongerSide)
{
    // 20 x 10: centre (10, 5), radius 10.
    EXPECT_TRUE(Picture(20, 10).set(0, 5, 255, 0, 0).major(true).color.isTransparent()) << "distance 10";
    EXPECT_EQ(Picture(20, 10).set(1, 5, 255, 0, 0).major(true).color.r, 255) << "distance 9";
    // The corner is 9 across and 5 up from the centre, about 10.3 away, so just beyond the radius.
    EXPECT_TRUE(Picture(20, 10).set(19, 0, 255, 0, 0).major(true).color.isTransparent()) << "a corner";
    // The same corner pixel is found without the circle, which shows that the circle alone
    // excluded it above.
    EXPECT_EQ(Picture(20, 10).set(19, 0, 255, 0, 0).major(false).color.r, 255);
}

// Describes a width x height view placed at (xOffset, yOffset) of a larger buffer. The result only
// points into px, so the vector must outlive it and must not be resized meanwhile.
gfx::PickColorResult resultOf(std::vector<uint8_t>& px, int bufferWidth, int bufferHeight, int xOffset, int yOffset,
                              int width, int height)
{
    gfx::PickColorResult r;
    r.status = 0;
    r.pixels = px.data();
    r.bufferWidth = bufferWidth;
    r.bufferHeight = bufferHeight;
    r.xOffset = xOffset;
    r.yOffset = yOffset;
    r.width = width;
    r.height = height;
    return r;
}

TEST(EraserClean, OnePointPerCellTurnedUprightOnOpenGl)
{
    Picture view(100, 100);
    view.set(30, 10, 0, 200, 0);  // cell (15, 5) of 2 x 2 pixels
    gfx::PickColorResult r = resultOf(view.px, 100, 100, 0, 0, 100, 100);
    // Backends 1 and 2 turn the row over, 100 - 10 = 90, while backend 0 keeps row 10. The column
    // is 30 for all three.
    for (int backend : {1, 2, 0}) {
        std::vector<EmiterSource> points = effect::EraserEffect::compute(r, 100, 100, backend);
        // Stops the test here on a wrong count, since the lines below index the first point.
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].x, 30);
        EXPECT_EQ(points[0].y, backend == 0 ? 10 : 90) << backend;
        EXPECT_EQ(points[0].color.g, 200);
    }
    // Narrower or lower than the grid: nothing is sampled.
    EXPECT_TRUE(effect::EraserEffect::compute(resultOf(view.px, 100, 100, 0, 0, 49, 100), 49, 100, 1).empty());
    // A side of 100 pixels in 2-pixel cells makes 50 cells, so 49 is the largest side that leaves
    // less than one pixel per cell.
    EXPECT_TRUE(effect::EraserEffect::compute(resultOf(view.px, 100, 100, 0, 0, 100, 49), 100, 49, 1).empty());
}

TEST(EraserClean, AViewInASharedReadBackIsReadThroughItsOwnRows)
{
    // The 50 x 50 view sits at (7, 3) of a 64 x 60 buffer read with another pick of the frame.
    Picture buffer(64, 60);
    // Buffer pixel (27, 33) is view pixel (20, 30) once the offset is taken off. With 50 pixels
    // for 50 cells, each cell is a single pixel.
    buffer.set(7 + 20, 3 + 30, 0, 0, 250);
    buffer.set(0, 0, 250, 0, 0);  // outside the view
    std::vector<EmiterSource> points =
        effect::EraserEffect::compute(resultOf(buffer.px, 64, 60, 7, 3, 50, 50), 50, 50, 0);
    // A second point would mean the red pixel outside the view had been read.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 20);
    EXPECT_EQ(points[0].y, 30);
    EXPECT_EQ(points[0].color.b, 250);
}

TEST(EraserClean, PointsShareAbout2000ParticlesAtMost50Each)
{
    EXPECT_EQ(effect::EraserEffect::perPoint(0), 0u);
    EXPECT_EQ(effect::EraserEffect::perPoint(1), 50u);
    EXPECT_EQ(effect::EraserEffect::perPoint(40), 50u);
    // 2000 / 41 is about 48.8 and 49 is expected, so the share is not simply cut down; 41 points
    // then throw 2009 particles, slightly over the target.
    EXPECT_EQ(effect::EraserEffect::perPoint(41), 49u);
    // 2000 / 2500 is below one, yet each point still gets a particle, so a full grid throws 2500.
    EXPECT_EQ(effect::EraserEffect::perPoint(2500), 1u);
}

// Centres and colours of a simulator's live particles.
struct Particle {
    float x, y;
    uint32_t colour;
};
std::vector<Particle> particles(gfx::particle::SizeRotAlphaSimulator* sim)
{
    // The simulator writes four vertices per particle, so the buffer needs size() * 4 of them.
    std::vector<gfx::PosTexColorVertex> v(static_cast<size_t>(sim->size()) * 4);
    const int n = sim->visualize(v.data(), nullptr, sim->size());
    std::vector<Particle> out;
    for (int i = 0; i < n; ++i) {
        const gfx::PosTexColorVertex* q = &v[static_cast<size_t>(i) * 4];
        // Corners 0 and 2 are opposite each other, so their midpoint is the particle's centre
        // however the square is turned or sized. The colour is taken from the first corner.
        out.push_back({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2, q[0].color});
    }
    return out;
}

class EraserEffectTest : public ::testing::Test {
protected:
    // Textures must be loadable before create() runs, or the effect starts without emitters, as
    // the last test shows.
    void SetUp() override { world.textures = true; }
    // Belongs to the fixture, so it outlives the effects held in the test bodies, which give their
    // texture and particle systems back to it.
    test::ScriptedReadBackWorld world;
};

TEST_F(EraserEffectTest, EraseEmitsTwoParticlesOfThePickedColourAroundItsPixel)
{
    gfx::ParticleTable* table = world.getDB()->getParticleSystemTable();
    auto* eraser = effect::EraserEffect::create(&world);
    // One particle system for erasing and one for clearing, both made at creation.
    EXPECT_EQ(table->count(), 2u);
    EXPECT_EQ(world.textureUses[effect::EraserEffect::kTexture], 1);
    eraser->eraserEffect(100, 200, 20, 20, 8);
    ASSERT_EQ(world.requests.size(), 1u);
    // The pick is marked as an ordinary one, not as a screenshot.
    EXPECT_FALSE(world.requests[0].shot);
    EXPECT_EQ(world.requests[0].layer, gfx::LAYER_FRONT);
    EXPECT_EQ(world.requests[0].x, 100);
    EXPECT_EQ(world.requests[0].width, 20);
    // The 20 x 20 rectangle at (2, 1) of a 30 x 25 shared buffer; its ink at (3, 4).
    Picture buffer(30, 25);
    buffer.set(2 + 3, 1 + 4, 40, 200, 60);
    // The first argument is the status: 0 delivers the pixels and 1 refuses the read-back. The
    // last two place the rectangle inside the buffer.
    world.answer(0, &buffer.px, 30, 25, 2, 1);
    std::vector<Particle> p = particles(eraser->eraseSimulator());
    ASSERT_EQ(p.size(), 2u);
    for (const Particle& q : p) {
        // The ink at (3, 4) of a rectangle at (100, 200) is (103, 204) in the world. Each axis may
        // stray by sqrt(20), about 4.47, plus a little for float rounding.
        EXPECT_LE(std::fabs(q.x - 103), std::sqrt(20.0f) + 0.01f);
        EXPECT_LE(std::fabs(q.y - 204), std::sqrt(20.0f) + 0.01f);
        // Packed as 0xAABBGGRR: FF is alpha, 3C is blue 60, C8 is green 200 and 28 is red 40.
        EXPECT_EQ(q.colour, 0xFF3CC828u);  // 40, 200, 60 at full alpha, born this instant
    }

    // A rectangle without usable ink, and a refused read-back, throw nothing.
    eraser->eraserEffect(0, 0, 20, 20, 8);
    Picture empty(20, 20);
    world.answer(0, &empty.px, 20, 20);
    eraser->eraserEffect(0, 0, 20, 20, 8);
    world.answer(1);
    // Still the two from the first erase: nothing advances time in this test, so they have not
    // aged away.
    EXPECT_EQ(eraser->eraseSimulator()->size(), 2u);

    eraser->cleanParticle();
    EXPECT_EQ(eraser->eraseSimulator()->size(), 0u);
    delete eraser;
    // Deleting the effect must remove both systems and release its use of the texture.
    EXPECT_EQ(table->count(), 0u);
    EXPECT_EQ(world.textureUses[effect::EraserEffect::kTexture], 0);
}

TEST_F(EraserEffectTest, CleanBurstsEveryCellAndAlwaysCallsBack)
{
    auto eraser = std::unique_ptr<effect::EraserEffect>(effect::EraserEffect::create(&world));
    int called = 0;
    // 40 cells with ink: 50 particles each.
    Picture view(100, 100);
    // Steps of two pixels put each dot in its own 2 x 2 cell, ten to a row: i = 23 paints (6, 4),
    // which is cell (3, 2).
    for (int i = 0; i < 40; ++i) view.set((i % 10) * 2, (i / 10) * 2, 250, 10, 10);
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    ASSERT_EQ(world.requests.size(), 1u);
    EXPECT_EQ(world.requests[0].width, 100);
    EXPECT_EQ(world.requests[0].layer, gfx::LAYER_FRONT);
    world.answer(0, &view.px, 100, 100);
    // The callback runs inside the answer itself, so no waiting is needed.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(eraser->cleanSimulator()->size(), 40u * 50u);

    // Every cell inked: 2500 points of one particle each.
    eraser->cleanParticle();
    Picture full(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) full.set(x, y, 10, 10, 250);
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    world.answer(0, &full.px, 100, 100);
    EXPECT_EQ(eraser->cleanSimulator()->size(), 2500u);

    // Nothing to burst, a refused read-back, a view below the grid: the callback still runs.
    eraser->cleanParticle();
    Picture blank(100, 100);
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    world.answer(0, &blank.px, 100, 100);
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    world.answer(1);
    eraser->cleanEffect([&] { ++called; }, 40, 100);
    world.answer(0, &view.px, 100, 100);
    // Two bursts and the three empty cases, one call each.
    EXPECT_EQ(called, 5);
    EXPECT_EQ(eraser->cleanSimulator()->size(), 0u);
}

TEST_F(EraserEffectTest, ReadBacksArrivingAfterTheEffectWentDoNothing)
{
    auto* eraser = effect::EraserEffect::create(&world);
    int called = 0;
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    eraser->eraserEffect(0, 0, 20, 20, 8);
    // Both requests are still open when the effect goes, so their answers must not reach it.
    delete eraser;
    Picture view(100, 100);
    view.set(5, 5, 200, 0, 0);
    world.answer(0, &view.px, 100, 100);
    world.answer(0, &view.px, 100, 100);
    // The callback is promised only while the effect lives; once it is deleted the caller hears
    // nothing.
    EXPECT_EQ(called, 0);
    EXPECT_EQ(world.getDB()->getParticleSystemTable()->count(), 0u);
}

TEST_F(EraserEffectTest, WithoutItsTextureTheEffectThrowsNothingUntilTheTextureLoads)
{
    world.textures = false;  // an unbound world loads nothing
    auto eraser = std::unique_ptr<effect::EraserEffect>(effect::EraserEffect::create(&world));
    // Creation succeeds without the texture but registers no particle systems.
    EXPECT_EQ(world.getDB()->getParticleSystemTable()->count(), 0u);
    int called = 0;
    eraser->cleanEffect([&] { ++called; }, 100, 100);
    eraser->eraserEffect(0, 0, 20, 20, 8);
    Picture view(100, 100);
    view.set(5, 5, 200, 0, 0);
    // The one request belongs to the clearing, which still reads back and so reaches its callback.
    ASSERT_EQ(world.requests.size(), 1u) << "nothing to throw: the eraser asks for no pixels";
    world.answer(0, &view.px, 100, 100);
    EXPECT_EQ(called, 1);
    // Must also be harmless while there are no emitters to empty.
    eraser->cleanParticle();

    // Bound later, the next request makes the emitters.
    world.textures = true;
    eraser->eraserEffect(0, 0, 20, 20, 8);
    EXPECT_EQ(world.getDB()->getParticleSystemTable()->count(), 2u);
    world.answer(0, &view.px, 100, 100);
    EXPECT_EQ(eraser->eraseSimulator()->size(), 2u);
    // Destroyed by hand so that the counts below can be read while the world still exists.
    eraser.reset();
    EXPECT_EQ(world.textureUses[effect::EraserEffect::kTexture], 0);
    EXPECT_EQ(world.getDB()->getParticleSystemTable()->count(), 0u);
}

}  // namespace
