// The pens and brushes drawn into a bound world on llvmpipe and read back from the front layer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "../support/EngineFixture.h"
#include "graphics/ZOrderManager.h"
#include "graphics/effects/art/ArtBrush.h"
#include "graphics/effects/brush/DazzlingBrush.h"
#include "graphics/effects/brush/MagicBrush.h"
#include "graphics/effects/brush/SmileBrush.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/util/Png.h"

using test::at;
using test::EngineGl;
using test::onRender;

namespace {

// The pixel buffer has four bytes to a pixel, so a full read of this view is 320 x 200 x 4 =
// 256000 bytes, the size asserted before a pixel is looked at.
constexpr int kW = 320, kH = 200;

// Fed on the render thread inside the first frame, as shape drawing feeds them.
template <typename Build>
std::vector<uint8_t> drawOnce(gfx::World* world, test::FakeBrushView& view, Build&& build)
{
    // Guards against a second frame during the read: building again would lay a second set of
    // strokes over the first and replace the objects the test still inspects.
    bool built = false;
    view.onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            build();
        }
        // Runs after the build, so the strokes fed in this callback are part of the very frame it
        // draws.
        world->updateFrame();
    };
    std::vector<uint8_t> shot = test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT);
    // The callback holds references to this function's locals, so it has to be gone before the
    // return. Clearing it on the render thread keeps it from being swapped while a frame runs it.
    onRender([&] { view.onUpdate = nullptr; });
    return shot;
}

// Points into the caller's buffer, so the result is valid only as long as that vector is neither
// destroyed nor resized. The four bytes are red, green, blue and alpha.
const uint8_t* px(const std::vector<uint8_t>& shot, int x, int y)
{
    return at(shot, kW, kH, x, y);
}

// Draws frames until the check, run on the render thread after a frame, holds.
template <typename Check>
bool framesUntil(Check&& check)
{
    // Each try asks for one more frame and then runs the check as a render-thread task. The check
    // may run many times, so one that changes something must do it in the try that returns true,
    // as the deletion test at the end does.
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    return test::eventually([&] {
        rt->wakeUp();
        rt->requestRender();
        bool ok = false;
        onRender([&] { ok = check(); });
        return ok;
    });
}

// Positions of the live particles of a simulator, as born (before any step moves them).
std::vector<glm::vec2> positions(gfx::particle::AbsSimulate* sim)
{
    // Copies the points, so the result still holds after later steps move the particles or the
    // simulator is freed. Call it on the render thread, in the same task that emitted them, or a
    // frame may move them first.
    std::vector<glm::vec2> out;
    gfx::particle::Block* b = sim->pool()->field(gfx::particle::Position);
    const auto* p = reinterpret_cast<const glm::vec2*>(b->data);
    // Just the first size() entries of the block belong to live particles.
    for (uint32_t i = 0; i < sim->size(); ++i) out.push_back(p[i]);
    return out;
}

// Counts the points in a square reaching d to each side of (x, y), edges included. It is not a
// circle: with d = 4 a point off by 4 on both axes still counts.
int near(const std::vector<glm::vec2>& ps, float x, float y, float d)
{
    int n = 0;
    for (const glm::vec2& p : ps)
        if (std::fabs(p.x - x) <= d && std::fabs(p.y - y) <= d) ++n;
    return n;
}

}  // namespace

// Draws the four modes as level strokes at y 40, 80, 120 and 160, samples each at three places,
// then checks that the brushes share textures by path and release them.
TEST_F(EngineGl, EveryPenModeDrawsItsStrokeInThePenColour)
{
    bind(makeWindow(kW, kH));
    std::unique_ptr<VirtualPen::ArtBrush> brushes[4];
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        for (int mode = 1; mode <= 4; ++mode) {
            auto& b = brushes[mode - 1];
            b = std::make_unique<VirtualPen::ArtBrush>(world, 100 + mode);
            // Colours carry red in the lowest byte, so 0xff0000ff is opaque red and comes back as
            // p[0] = p[3] = 255 where the pen covers fully.
            b->setPenMode(static_cast<VirtualPen::ArtBrushType>(mode), 14, static_cast<int>(0xff0000ffu));
            const float y = 40.0f * mode;
            // The motion calls come bracketed: before, down, moves, up, after. The moves run from
            // x 40 to 280 and the up closes the stroke at 300.
            b->onBeforeMotion();
            b->onMotionDown(0, 20, y, 0, 0);
            for (int i = 1; i < 14; ++i) b->onMotionMove(0, 20.0f + 20 * i, y, 16.0f * i, 0);
            b->onMotionUp(0, 300, y, 300, 0);
            b->onAfterMotion();
        }
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    for (int mode = 1; mode <= 4; ++mode) {
        const int y = 40 * mode;
        for (int x : {60, 160, 240}) {
            const uint8_t* p = px(shot, x, y);
            SCOPED_TRACE(testing::Message() << "mode " << mode << " x " << x);
            EXPECT_GT(p[0], mode == 2 ? 60 : 150);  // the crayon's grain lets some paper through
            EXPECT_LT(p[1], 10);
            EXPECT_LT(p[2], 10);
            EXPECT_EQ(p[0], p[3]);  // opaque red, premultiplied
        }
        // 15 below the centre is well past half the pen size of 14, yet 25 short of the next
        // stroke's centre, so a neighbour cannot ink it.
        EXPECT_EQ(px(shot, 160, y + 15)[3], 0) << mode;  // beyond the stroke's edge
    }
    onRender([&] {
        EXPECT_NE(brushes[0]->getTexture(), nullptr);
        // getTex finds a texture already loaded under that path, which makes equal pointers proof
        // of sharing rather than of a second load.
        EXPECT_EQ(brushes[0]->getTexture(), world->getTex("texture\\pen1.png"));
        // Crayon, then marker: the crayon's texture stays bound.
        brushes[1]->setPenMode(VirtualPen::ART_MARKER, 14, -1);
        EXPECT_EQ(brushes[1]->getTexture(), world->getTex("texture\\pen5.png"));
        // The brushes have to go before the lookups below, since one remaining user keeps its
        // texture in the world. They go on the render thread, where they were made.
        for (auto& b : brushes) b.reset();
        EXPECT_EQ(world->getTex("texture\\pen1.png"), nullptr);  // every use given back
        EXPECT_EQ(world->getTex("texture\\pen5.png"), nullptr);
    });
}

// The spacing is size plus gap, 50 + 12 = 62, measured from the last stamp and not from the last
// touch point. From the down at 40 the stamps therefore fall at 102, 164 and 226.
TEST_F(EngineGl, SmilesAreStampedSixtyTwoPixelsApartCyclingThroughTheFaces)
{
    bind(makeWindow(kW, kH));
    std::unique_ptr<effects::SmileBrush> smile;
    // Taken before the brush exists, so that the count after its deletion can be compared with it.
    const uint32_t parts = world->getDB()->getPartSpriteTable()->count();
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        smile = std::make_unique<effects::SmileBrush>(world, 200);
        smile->onTouchDown(40, 100, 0);
        smile->onTouchMove(170, 100, 16);  // 130 away: stamps at 102 and 164
        smile->setSize(40);                // the next stamps at once, the spacing at the next down
        // Had the new size changed the spacing at once, it would be 40 + 12 = 52 and this move
        // would stamp at 216. It also shows that a distance equal to the spacing is not enough.
        smile->onTouchMove(226, 100, 32);  // 62 from the last: nothing
        // 66 from the last stamp, so one fits, and it lands at 164 + 62 = 226 and not under the
        // finger at 230.
        smile->onTouchMove(230, 100, 48);  // one more at 226
        // 92 from the last stamp: a move to here would have placed a face at 288, which is why x
        // 290 is checked to be empty below.
        smile->onTouchUp(318, 100, 64);    // the up places none
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    for (int x : {40, 102, 164, 226}) {
        const uint8_t* p = px(shot, x, 95);  // the face's yellow between the eyes and the mouth
        EXPECT_GT(p[0], 200) << x;
        EXPECT_GT(p[1], 150) << x;
        EXPECT_LT(p[2], 90) << x;
        EXPECT_EQ(p[3], 255) << x;
    }
    // The first face ends at 40 + 25 = 65 and the second begins at 102 - 25 = 77, so 71 is the
    // middle of the gap.
    EXPECT_EQ(px(shot, 71, 100)[3], 0);  // the 12-pixel gap
    EXPECT_EQ(px(shot, 290, 100)[3], 0);
    onRender([&] {
        gfx::PartSpriteComp* comp = world->getDB()->getPartSpriteTable()->comp(smile->impl()->getEntity());
        ASSERT_NE(comp, nullptr);
        ASSERT_EQ(comp->getPartSpriteCount(), 4u);
        // The faces lie side by side in one picture, each a third of its width. The fourth stamp
        // starts over at the first face.
        const float strips[4] = {0, 1 / 3.0f, 2 / 3.0f, 0};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(comp->getPartSprites()[i].startU, strips[i]) << i;
        // A stamp keeps the size it was placed with: the third came before setSize(40), the fourth
        // after it.
        EXPECT_EQ(comp->getPartSprites()[2].width, 50);
        EXPECT_EQ(comp->getPartSprites()[3].width, 40);
        EXPECT_NE(comp->getStable(), gfx::STABLE_NONE);  // finished (the batch has since cached it)
        smile.reset();
        EXPECT_EQ(world->getDB()->getPartSpriteTable()->count(), parts);
        EXPECT_EQ(world->getTex(effects::SMILE_PATH), nullptr);
    });
}

// A peer's press may lie far past the int range: the stamps' bound still grows toward it,
// held to the saturation limit, and stays ordered.
TEST_F(EngineGl, SmileBoundReachesTowardStampsFarOffTheView)
{
    bind(makeWindow(kW, kH));
    // The saturation limit, 536870912. Coordinates such as 3e9 do not fit an int, so the bound
    // stops here instead of wrapping to a negative edge.
    constexpr int kFar = 1 << 29;
    struct Case {
        const char* name;
        float x, y;
        int size;
        geom::Rect bound;
    };
    // Each expected bound joins the boxes of both stamps, a box reaching one full size out from
    // its centre, then holds the left and top at 0 and the right and bottom at kFar. For "far
    // right" the first box, -10 to 90, gives left 0 and the second pushes right to kFar, while top
    // and bottom stay 50 and 150.
    const Case cases[] = {
        {"far right", 3e9f, 100, 50, {0, 50, kFar, 150}},
        {"far below", 40, 3e9f, 50, {0, 50, 90, kFar}},
        {"far up and left", -3e9f, -3e9f, 50, {0, 0, 90, 150}},
        {"a size past the int range about the view", 40, 100, 2147483647, {0, 0, kFar, kFar}},
    };
    onRender([&] {
        for (const Case& c : cases) {
            // A new brush for each case, because a bound only grows and would carry the last
            // case's reach into the next.
            effects::SmileBrush smile(world, 200);
            smile.onTouchDown(40, 100, 0);  // the stamp's box: -10, 50 to 90, 150
            smile.onTouchUp(40, 100, 0);
            // Set between the two downs, so the first stamp keeps its 50 and the case's size
            // applies to the second alone.
            smile.setSize(c.size);
            smile.onTouchDown(c.x, c.y, 0);
            gfx::PartSpriteComp* comp = world->getDB()->getPartSpriteTable()->comp(smile.impl()->getEntity());
            ASSERT_NE(comp, nullptr) << c.name;
            // A second down adds to the same component, which is what lets one bound cover both
            // stamps.
            ASSERT_EQ(comp->getPartSpriteCount(), 2u) << c.name;
            const geom::Rect b = comp->getBound();
            EXPECT_EQ(b.left, c.bound.left) << c.name;
            EXPECT_EQ(b.top, c.bound.top) << c.name;
            EXPECT_EQ(b.right, c.bound.right) << c.name;
            EXPECT_EQ(b.bottom, c.bound.bottom) << c.name;
        }
    });
}

TEST_F(EngineGl, DazzlingStrokeDrawsItsTexturedLayersAndSpraysStars)
{
    // The window comes before the brush: without one the textures do not load, and the brush would
    // have neither its period nor its stars.
    bind(makeWindow(kW, kH));
    // Declared before the brush, which is given its address, so that it is destroyed after it.
    effects::ZOrderManager z;
    std::unique_ptr<effects::DazzlingBrush> brush;
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        brush = std::make_unique<effects::DazzlingBrush>(world, &z, 20, 1200, 1201, false);
        brush->onTouchDown(30, 100, 0);
        for (int i = 1; i < 13; ++i) brush->onTouchMove(30.0f + 20 * i, 100, 16 * i);
        brush->onTouchUp(290, 100, 220);
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    // The colour comes from the textures, so the centre line is checked for coverage alone.
    for (int x : {60, 160, 260}) EXPECT_GT(px(shot, x, 100)[3], 120) << x;
    EXPECT_EQ(px(shot, 160, 130)[3], 0);
    onRender([&] {
        EXPECT_EQ(brush->getPathEffects()->getPathConfig().period, 40);  // 20 x 64 / 32
        // A peer's far-out width gives the largest period, not a wrapped one.
        for (float width : {4e10f, 3e38f}) {
            effects::DazzlingBrush wide(world, &z, width, 1200, 1201, false);
            // 4e10 doubled is far past the int range, and 3e38 times 64 is past the float range as
            // well, so both an oversized and an infinite product have to end at the limit.
            EXPECT_EQ(wide.getPathEffects()->getPathConfig().period, 1 << 29) << width;
        }
        EXPECT_EQ(brush->getStars(), nullptr);

        const uint32_t particles = world->getDB()->getParticleSystemTable()->count();
        auto starry = std::make_unique<effects::DazzlingBrush>(world, &z, 20, 1300, 1301, true);
        // Making a brush with stars takes a level from the manager, and the stars are drawn at
        // that level, as their z order below confirms. Brushes without stars leave the level as it
        // was.
        EXPECT_EQ(z.getLevel(effects::LEVEL_LASER), 65336);
        ASSERT_NE(starry->getStars(), nullptr);
        gfx::particle::SizeRotAlphaSimulator* sim = starry->getStars()->getSimulator();
        starry->onTouchDown(100, 50, 0);
        // Were the point moved to 104 here, the next move would be 8 long and give a single star
        // at 109 instead of two at 105 and 110.
        starry->onTouchMove(104, 50, 16);  // under 5 pixels: nothing, and the point stays
        EXPECT_EQ(sim->size(), 0u);
        EXPECT_EQ(sim->getLastPoint().x, 100);
        starry->onTouchMove(112, 50, 32);
        const std::vector<glm::vec2> born = positions(sim);
        ASSERT_EQ(born.size(), 2u);
        EXPECT_NEAR(born[0].x, 105, 1e-3);
        EXPECT_NEAR(born[1].x, 110, 1e-3);
        // Once stars are born the point jumps to the finger, not to the last star at 110: the 2
        // pixels left over are dropped.
        EXPECT_EQ(sim->getLastPoint().x, 112);
        gfx::ParticleComp* stars =
            world->getDB()->getParticleSystemTable()->comp(starry->getStars()->getEntity());
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->getZOrder(), 65336);
        starry->setVisible(false);  // the stroke only
        auto* path = static_cast<effects::PathEffects*>(starry->getPathEffects());
        EXPECT_FALSE(world->getDB()->getShape2dTable()->comp(path->getEntity())->getVisible());
        EXPECT_TRUE(
            world->getDB()->getParticleSystemTable()->comp(starry->getStars()->getEntity())->getVisible());
        // Both brushes use the same background and foreground textures, so both must be gone
        // before the lookups expect null.
        starry.reset();
        brush.reset();
        EXPECT_EQ(world->getDB()->getParticleSystemTable()->count(), particles);
        for (const char* t : {effects::DazzlingBrush::kBackground, effects::DazzlingBrush::kForeground,
                              effects::DazzlingBrush::kStar})
            EXPECT_EQ(world->getTex(t), nullptr) << t;
    });
}

// The glow is the width plus 2 and the core 0.4 of the width. For 12 that is 14 and 4.8, so they
// reach 7 and 2.4 from the centre line, and a sample 5 away meets the glow alone.
TEST_F(EngineGl, MagicGlowIsWiderThanItsCore)
{
    bind(makeWindow(kW, kH));
    std::unique_ptr<effects::magicbrush::MagicBrush> brush;
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        effects::MagicBrushParams p;
        // The glow takes the lower z order, so the white core is drawn over it and not hidden
        // beneath.
        p.bgZOrder = 1100;
        p.fgZOrder = 1101;
        p.width = 12;
        p.bgColor = 0xffff0000u;  // blue
        p.fgColor = 0xffffffffu;  // white
        brush = std::make_unique<effects::magicbrush::MagicBrush>(world, p);
        brush->onTouchDown(30, 100, 0);
        for (int i = 1; i < 13; ++i) brush->onTouchMove(30.0f + 20 * i, 100, 16 * i);
        brush->onTouchUp(290, 100, 220);
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    for (int x : {80, 160, 240}) {
        const uint8_t* core = px(shot, x, 100);
        EXPECT_GT(core[0], 200) << x;  // white
        EXPECT_GT(core[1], 200) << x;
        const uint8_t* glow = px(shot, x, 105);  // beyond the core's 2.4, inside the glow's 7
        EXPECT_GT(glow[2], 60) << x;
        EXPECT_LT(glow[0], glow[2] / 2) << x;  // blue, not white
    }
    EXPECT_EQ(px(shot, 160, 140)[3], 0);
    onRender([&] { brush.reset(); });
}

// Follows the particles through their whole life: none until the stroke has gone 30 pixels, ten at
// each 30-pixel step, then a second after the up, and a removal spread over two steps.
TEST_F(EngineGl, MagicLightParticlesFollowTheStrokeAndGoWhenItEnds)
{
    bind(makeWindow(kW, kH));
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    gfx::DB* db = world->getDB();
    uint32_t particles = 0, scripts = 0, entity = gfx::kInvalidEntity;
    std::unique_ptr<effects::magicbrush::MagicBrush> brush;
    onRender([&] {
        particles = db->getParticleSystemTable()->count();
        scripts = db->getScriptTable()->count();
        effects::MagicBrushParams p;
        p.width = 8;
        p.particles = true;
        p.particleZOrder = 65335;
        p.particleColor = 0xff00ff00u;
        brush = std::make_unique<effects::magicbrush::MagicBrush>(world, p);
        brush->onTouchDown(10, 50, 0);
        brush->onTouchMove(30, 50, 16);  // not 30 pixels away: nothing
        effects::magicbrush::LightParticle* light = brush->getParticles();
        ASSERT_NE(light->getSimulator(), nullptr);
        EXPECT_EQ(light->getSimulator()->size(), 0u);
        // The points lie on the line at 10 + 30 = 40 and 10 + 60 = 70; the last 5 pixels give
        // nothing.
        brush->onTouchMove(75, 50, 32);  // 65 from the down: 10 at 30/65 and 10 at 60/65
        const std::vector<glm::vec2> born = positions(light->getSimulator());
        EXPECT_EQ(born.size(), 20u);
        // The squares around 40 and 70 cover 36 to 44 and 66 to 74 and do not overlap, so 10 in
        // each accounts for the 20 born.
        EXPECT_EQ(near(born, 40, 50, 4), 10);
        EXPECT_EQ(near(born, 70, 50, 4), 10);
        // Kept aside because the brush resets its own entity to invalid when the particles end,
        // and the component's removal is checked through the old number.
        entity = light->getEntity();
        gfx::ParticleComp* comp = db->getParticleSystemTable()->comp(entity);
        ASSERT_NE(comp, nullptr);
        EXPECT_EQ(comp->getZOrder(), 65335);
        EXPECT_EQ(comp->getBlend(), 13);
        brush->onTouchUp(75, 50, 48);
        // The stroke took longer than the second the up leaves it.
        light->getSimulator()->simulate(1.1f);
    });
    // Gone at the next step: the component at once, its system once the notification returned.
    ASSERT_TRUE(framesUntil([&] { return brush->getParticles()->getEntity() == gfx::kInvalidEntity; }));
    onRender([&] { EXPECT_EQ(db->getParticleSystemTable()->comp(entity), nullptr); });
    // A separate wait, since the simulator outlives the component: it cannot be freed while its
    // own notification is still running.
    ASSERT_TRUE(framesUntil([&] { return brush->getParticles()->getSimulator() == nullptr; }));
    onRender([&] {
        EXPECT_EQ(brush->getParticles()->getConfig(), nullptr);
        EXPECT_EQ(db->getParticleSystemTable()->count(), particles);
        // The script that drives the particles has to leave too, or it would go on running for a
        // system that is gone.
        EXPECT_EQ(db->getScriptTable()->count(), scripts);
        brush->onTouchDown(0, 0, 0);  // a reused brush finds no particles, and draws its strokes
        brush.reset();
        EXPECT_EQ(world->getTex(effects::magicbrush::s_particlePath), nullptr);
    });
    onRender([&] { view->onUpdate = nullptr; });
}

// Every pen and brush on one white page, as a user sees them; the picture goes to
// <build>/test-artifacts/brush_effects/contact_sheet.png.
TEST_F(EngineGl, ContactSheetOfEveryPenAndBrush)
{
    constexpr int w = 640, h = 480;
    bind(makeWindow(w, h));
    effects::ZOrderManager z;
    std::vector<std::unique_ptr<VirtualPen::IArtBrush>> pens;
    std::vector<std::unique_ptr<effects::IBrushEffect>> brushes;
    const float rows[7] = {40, 100, 160, 220, 290, 360, 430};
    // Rows lie at least 60 apart and the wave swings 14 each way, so neighbouring centre lines
    // stay 32 or more apart.
    auto wave = [](float x, float row) { return row + 14 * std::sin(x / 45); };
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            // Ink is recognised below as anything darker than the paper, so the paper must be
            // white: an unpainted pixel reads 0 and would count as ink.
            world->setBackgroundColor(0xffffffffu);
            const int colours[4] = {static_cast<int>(0xff2050e0u), static_cast<int>(0xff20a040u),
                                    static_cast<int>(0xffd04080u), static_cast<int>(0xff1060d0u)};
            for (int mode = 1; mode <= 4; ++mode) {
                auto pen = std::make_unique<VirtualPen::ArtBrush>(world, 100 + mode);
                pen->setPenMode(static_cast<VirtualPen::ArtBrushType>(mode), 16, colours[mode - 1]);
                const float row = rows[mode - 1];
                pen->onBeforeMotion();
                pen->onMotionDown(0, 40, wave(40, row), 0, 0);
                for (int i = 1; i < 55; ++i) {
                    const float x = 40.0f + 10 * i;
                    pen->onMotionMove(0, x, wave(x, row), 16.0f * i, 0);
                }
                pen->onMotionUp(0, 600, wave(600, row), 900, 0);
                pen->onAfterMotion();
                pens.push_back(std::move(pen));
            }
            auto smile = std::make_unique<effects::SmileBrush>(world, 200);
            smile->setSize(40);
            smile->setGap(10);
            auto dazzling = std::make_unique<effects::DazzlingBrush>(world, &z, 24, 300, 301, true);
            effects::MagicBrushParams p;
            p.bgZOrder = 400;
            p.fgZOrder = 401;
            p.width = 14;
            p.bgColor = 0xffd08020u;
            p.fgColor = 0xffffffffu;
            p.particles = true;
            // Read after the dazzling brush was made, which took this level for its stars, so both
            // sprays are drawn at the same level.
            p.particleZOrder = z.getLevel(effects::LEVEL_LASER);
            p.particleColor = 0xff40e0ffu;
            auto magic = std::make_unique<effects::magicbrush::MagicBrush>(world, p);
            effects::IBrushEffect* touch[3] = {smile.get(), dazzling.get(), magic.get()};
            // These three strokes get no up. For the magic brush an up would start the last second
            // of its particles.
            for (int k = 0; k < 3; ++k) {
                const float row = rows[4 + k];
                touch[k]->onTouchDown(40, wave(40, row), 0);
                for (int i = 1; i < 55; ++i) {
                    const float x = 40.0f + 10 * i;
                    touch[k]->onTouchMove(x, wave(x, row), 16 * i);
                }
            }
            // The brushes move into the outer vectors because they must outlive this callback:
            // later frames still draw them, and the test deletes them itself at the end.
            brushes.push_back(std::move(smile));
            brushes.push_back(std::move(dazzling));
            brushes.push_back(std::move(magic));
        }
        world->updateFrame();
    };
    std::vector<uint8_t> shot = test::readBack(world, 0, 0, w, h, gfx::LAYER_MAIN);
    ASSERT_EQ(shot.size(), size_t(w) * h * 4);
    for (float row : rows) {
        int inked = 0;
        for (int x = 60; x < 580; x += 4) {
            const int y = static_cast<int>(wave(static_cast<float>(x), row));
            bool ink = false;  // the magic core is white: look across the stroke
            for (int dy = -8; dy <= 8; ++dy) {
                const uint8_t* p = at(shot, w, h, x, y + dy);
                ink = ink || p[0] < 235 || p[1] < 235 || p[2] < 235;
            }
            inked += ink;
        }
        // The loop looks at (580 - 60) / 4 = 130 columns. The slack is for the smile row, where
        // 10-pixel gaps between 40-pixel faces can leave about a fifth of them bare.
        EXPECT_GT(inked, 100) << row;
    }
    const std::string folder = ZUV_BINARY_DIR "/test-artifacts/brush_effects";
    // Creates missing parent folders too, and an existing folder from an earlier run is no error.
    std::filesystem::create_directories(folder);
    EXPECT_EQ(
        util::writePng(folder + "/contact_sheet.png", w, h, w * 4, shot.data(), true, util::COMPRESSION_FAST),
        util::PngOk);
    // Done here and not left to the end of the scope, so that the pens and brushes are deleted on
    // the render thread, while the world and the z-order manager they were given still exist.
    onRender([&] {
        view->onUpdate = nullptr;
        pens.clear();
        brushes.clear();
    });
}

TEST_F(EngineGl, MagicBrushDeletedWithParticlesPendingLeavesNothingBehind)
{
    bind(makeWindow(kW, kH));
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    gfx::DB* db = world->getDB();
    uint32_t particles = 0, scripts = 0, entities = 0;
    std::unique_ptr<effects::magicbrush::MagicBrush> flying, ending;
    // Call it on the render thread. The move is about 190 long, well past the 30 pixels needed, so
    // the brush comes back with particles already born.
    auto make = [&] {
        effects::MagicBrushParams p;
        p.width = 8;
        p.particles = true;
        p.particleColor = 0xff00ff00u;
        auto b = std::make_unique<effects::magicbrush::MagicBrush>(world, p);
        b->onTouchDown(10, 50, 0);
        b->onTouchMove(200, 60, 16);
        return b;
    };
    // The counts come first, so they describe the world without either brush.
    onRender([&] {
        particles = db->getParticleSystemTable()->count();
        scripts = db->getScriptTable()->count();
        entities = db->getShape2dTable()->count();
        flying = make();  // deleted with its particles in the air
        ending = make();  // deleted after its system finished, before it was freed
        ending->onTouchUp(200, 60, 32);
        ending->getParticles()->getSimulator()->simulate(1.1f);
    });
    // Deleted in the frame task that first sees the system finished, so mostly before the next
    // frame's scripts would have freed it.
    ASSERT_TRUE(framesUntil([&] {
        // Waits for the moment between the two removal steps, when the component is gone but the
        // simulator may remain. Deleting in this same task matters: with a separate one, a frame
        // in between could free the system first. Returning true ends the loop, so the deleted
        // brush is not asked again.
        if (ending->getParticles()->getEntity() != gfx::kInvalidEntity) return false;
        flying.reset();
        ending.reset();
        return true;
    }));
    onRender([&] {
        EXPECT_EQ(db->getParticleSystemTable()->count(), particles);
        EXPECT_EQ(db->getScriptTable()->count(), scripts);
        EXPECT_EQ(db->getShape2dTable()->count(), entities);
    });
    // Frames after the deletion run nothing of the brushes.
    int frames = 0;
    // The counts alone would not show a callback still queued for a deleted brush; letting five
    // more frames run gives it the chance to fire.
    ASSERT_TRUE(framesUntil([&] { return ++frames >= 5; }));
    onRender([&] { view->onUpdate = nullptr; });
}
