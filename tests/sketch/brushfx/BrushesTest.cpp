// The smile, dazzling and magic brushes in a world without a window: what they make, where
// their points go, and that they give it all back.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "graphics/ZOrderManager.h"
#include "graphics/effects/brush/DazzlingBrush.h"
#include "graphics/effects/brush/MagicBrush.h"
#include "graphics/effects/brush/SmileBrush.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/VideoEffect.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

namespace {

using effects::magicbrush::MagicBrush;

// Every table an effect may take from, counted.
struct Counts {
    explicit Counts(gfx::DB* db)
        : shapes(db->getShape2dTable()->count()),
          transforms(db->getTransformTable()->count()),
          parts(db->getPartSpriteTable()->count()),
          particles(db->getParticleSystemTable()->count()),
          scripts(db->getScriptTable()->count()),
          effects(db->getVideoEffectTable()->count())
    {
    }
    bool operator==(const Counts&) const = default;
    uint32_t shapes, transforms, parts, particles, scripts, effects;
};

class BrushesTest : public ::testing::Test {
protected:
    void TearDown() override { delete world; }
    gfx::World* world = gfx::World::newWorld();
    gfx::DB* db = world->getDB();
};

TEST_F(BrushesTest, SmileStampsAreSpacedBySizeAndGapFixedAtTheDown)
{
    const Counts before(db);
    auto smile = std::make_unique<effects::SmileBrush>(world, 7);
    effects::SmileImplPartSprite* impl = smile->impl();
    smile->onTouchDown(0, 0, 0);
    EXPECT_TRUE(db->getPartSpriteTable()->comp(impl->getEntity())->getVisible());
    smile->onTouchMove(130, 0, 0);  // 62 and 124 along
    EXPECT_EQ(impl->getStampCount(), 3);
    smile->onTouchMove(186, 0, 0);  // exactly 62 from the last: not beyond it
    EXPECT_EQ(impl->getStampCount(), 3);
    smile->setGap(0);  // takes effect at the next down
    smile->onTouchMove(187, 0, 0);
    EXPECT_EQ(impl->getStampCount(), 4);
    smile->onTouchUp(1000, 0, 0);  // the up places none
    EXPECT_EQ(impl->getStampCount(), 4);
    // Without its picture (no window) nothing is stamped, but every stamp is counted.
    EXPECT_EQ(db->getPartSpriteTable()->comp(impl->getEntity())->getPartSpriteCount(), 0u);
    smile->setVisible(false);
    EXPECT_FALSE(db->getPartSpriteTable()->comp(impl->getEntity())->getVisible());

    // A size and gap adding up to 0 or less would never end a move.
    smile->setSize(0);
    smile->setGap(-5);
    smile->onTouchDown(0, 0, 0);
    smile->onTouchMove(10.5f, 0, 0);
    EXPECT_EQ(impl->getStampCount(), 11);
    smile.reset();
    EXPECT_EQ(Counts(db), before);
}

// A peer's smile stroke may jump any distance, or to where one step no longer moves a float:
// a move stamps a bounded number of faces and ends.
TEST_F(BrushesTest, SmileMoveFarAwayStampsABoundedNumber)
{
    auto smile = std::make_unique<effects::SmileBrush>(world, 7);
    effects::SmileImplPartSprite* impl = smile->impl();
    smile->onTouchDown(0, 0, 0);
    smile->onTouchMove(1e7f, 0, 0);  // 161 290 steps of 62
    EXPECT_EQ(impl->getStampCount(), 1 + effects::SmileImplPartSprite::kMaxStampsPerMove);
    smile->onTouchMove(1e7f + 100, 0, 0);  // goes on from the end of the long move
    EXPECT_EQ(impl->getStampCount(), 2 + effects::SmileImplPartSprite::kMaxStampsPerMove);
    smile->onTouchDown(3e9f, 0, 0);
    smile->onTouchMove(4e9f, 0, 0);  // a step of 62 is lost in a float of this size
    EXPECT_LE(impl->getStampCount(), 3 + 2 * effects::SmileImplPartSprite::kMaxStampsPerMove);
    // A long stroke of far moves stamps no more than one part sprite draws, until the next down.
    smile->onTouchDown(0, 0, 0);
    const int per = effects::SmileImplPartSprite::kMaxStampsPerStroke;
    for (int i = 1; i <= per / effects::SmileImplPartSprite::kMaxStampsPerMove + 5; ++i)
        smile->onTouchMove(1e6f * static_cast<float>(i % 2), 0, 0);
    EXPECT_EQ(impl->getStampCount(), per);
    smile->onTouchDown(0, 0, 0);
    smile->onTouchMove(130, 0, 0);
    EXPECT_EQ(impl->getStampCount(), 3);
    smile->setSize(INT_MAX);
    smile->setGap(INT_MAX);
    smile->onTouchDown(0, 0, 0);  // a spacing that does not overflow
    smile->onTouchMove(100, 0, 0);
    // Size and gap add up past the largest int: the spacing is the largest, not a wrapped one,
    // so the move stamps nothing (a wrapped spacing of 1 stamped every pixel).
    EXPECT_EQ(impl->getStampCount(), 1);
    smile->setSize(INT_MIN);
    smile->setGap(INT_MIN);
    smile->onTouchDown(0, 0, 0);  // below the smallest: a spacing of 1
    smile->onTouchMove(10.5f, 0, 0);
    EXPECT_EQ(impl->getStampCount(), 11);
}

TEST_F(BrushesTest, DazzlingStrokeWithoutItsTexturesStillDrawsAndGivesItAllBack)
{
    const Counts before(db);
    effects::ZOrderManager z;
    for (bool star : {false, true}) {
        auto brush = std::make_unique<effects::DazzlingBrush>(world, &z, 20, 1200, 1201, star);
        // No window: no textures, so no stars and an untextured stroke.
        EXPECT_EQ(brush->getStars(), nullptr);
        effects::PathConfig& c = brush->getPathEffects()->getPathConfig();
        EXPECT_EQ(c.width, 20);
        EXPECT_EQ(c.zOrder, 1200);
        EXPECT_EQ(c.overlayZOrder, 1201);
        EXPECT_EQ(c.stepLength, 5.0f);
        EXPECT_TRUE(c.videoEffect);
        EXPECT_EQ(c.videoEffectInt, 1);
        EXPECT_EQ(c.period, 0);
        brush->onTouchDown(10, 10, 0);
        brush->onTouchMove(60, 20, 16);
        brush->onTouchUp(120, 40, 32);
        auto* path = static_cast<effects::PathEffects*>(brush->getPathEffects());
        EXPECT_GT(db->getShape2dTable()->comp(path->getEntity())->getVertexCount(), 0);
        brush->setVisible(false);
        EXPECT_FALSE(db->getShape2dTable()->comp(path->getEntity())->getVisible());
    }
    EXPECT_EQ(Counts(db), before);
    EXPECT_EQ(z.getLevel(effects::LEVEL_LASER), effects::LEVEL_LASER);  // no stars, no level taken
}

TEST_F(BrushesTest, MagicStrokesFollowTheLineWidth)
{
    struct Case {
        float width, glow, core;
        int blur;
    } cases[] = {{8, 10, 3.2f, 3}, {40, 42, 16, 10}, {4e10f, 4e10f, 1.6e10f, 1 << 29}};  // a peer's far-out width
    for (const Case& k : cases) {
        effects::MagicBrushParams p;
        p.bgZOrder = 1100;
        p.fgZOrder = 1101;
        p.width = k.width;
        p.bgColor = 0x80ff0000u;
        p.fgColor = 0xffffffffu;
        MagicBrush brush(world, p);
        EXPECT_EQ(brush.getPath()->getGlow(), nullptr);  // made by the first down
        brush.onTouchDown(10.9f, -0.5f, 3);
        effects::PathConfig& glow = brush.getPath()->getGlow()->getPathConfig();
        effects::PathConfig& core = brush.getPath()->getCore()->getPathConfig();
        EXPECT_FLOAT_EQ(glow.width, k.glow);
        EXPECT_FLOAT_EQ(core.width, k.core);
        EXPECT_EQ(glow.videoEffectFloat, k.blur);
        EXPECT_EQ(glow.videoEffectInt, k.blur);
        EXPECT_TRUE(glow.videoEffect);
        EXPECT_FALSE(core.videoEffect);
        EXPECT_EQ(glow.blend, 2);
        EXPECT_EQ(core.blend, 13);
        EXPECT_EQ(glow.zOrder, 1100);
        EXPECT_EQ(core.zOrder, 1101);
        EXPECT_TRUE(core.capFringe && core.joinFringe);
        EXPECT_FALSE(glow.capFringe || glow.joinFringe);
        EXPECT_EQ(glow.gradient.getColor(0.5f), 0x80ff0000u);
        EXPECT_EQ(core.gradient.getColor(0.5f), 0xffffffffu);
        // Coordinates reach both strokes truncated, with the time.
        for (effects::IPathEffects* s : {brush.getPath()->getGlow(), brush.getPath()->getCore()}) {
            EXPECT_EQ(s->getResult().points[0].x, 10.0f);
            EXPECT_EQ(s->getResult().points[0].y, 0.0f);
            EXPECT_EQ(s->getResult().points[0].z, 3.0f);  // the point's time as its tag
        }
    }
}

// A peer's magic line may run past the 32-bit range: the strokes head toward its far point, so
// their bounds (which stop at 0) reach out to the right or down exactly when that point lies
// there, and never across to the other side of the view.
TEST_F(BrushesTest, MagicStrokeTowardAFarPointKeepsItsDirection)
{
    const struct {
        float x, y;
    } cases[] = {{3e9f, 20}, {-5e9f, 20}, {20, 4e10f}, {20, -3e9f}, {-1e12f, 1e12f}};
    constexpr int kFar = 100000;
    for (const auto& k : cases) {
        effects::MagicBrushParams p;
        p.width = 8;
        MagicBrush brush(world, p);
        brush.onTouchDown(10.9f, 10.9f, 0);
        brush.onTouchMove(k.x, k.y, 16);
        brush.onTouchMove(k.x, k.y, 32);
        brush.onTouchUp(k.x, k.y, 48);
        for (effects::IPathEffects* s : {brush.getPath()->getGlow(), brush.getPath()->getCore()}) {
            const uint32_t entity = static_cast<effects::PathEffects*>(s)->getEntity();
            const geom::Rect& b = db->getShape2dTable()->comp(entity)->getBound();
            EXPECT_EQ(b.right > kFar, k.x > kFar) << k.x << ", " << k.y;
            EXPECT_EQ(b.bottom > kFar, k.y > kFar) << k.x << ", " << k.y;
        }
    }
}

TEST_F(BrushesTest, MagicParticlesAreMadeOnlyWhenAskedAndWithTheirPicture)
{
    const Counts before(db);
    effects::MagicBrushParams p;
    p.width = 8;
    auto plain = std::make_unique<MagicBrush>(world, p);
    EXPECT_EQ(plain->getParticles(), nullptr);
    p.particles = true;
    auto asked = std::make_unique<MagicBrush>(world, p);
    ASSERT_NE(asked->getParticles(), nullptr);
    for (MagicBrush* b : {plain.get(), asked.get()}) {
        b->onTouchDown(0, 0, 0);
        b->onTouchMove(65, 0, 16);
        b->onTouchUp(70, 0, 32);
    }
    // No window, no particle picture: the particles are left out, the strokes drawn.
    EXPECT_EQ(asked->getParticles()->getEntity(), gfx::kInvalidEntity);
    EXPECT_EQ(db->getParticleSystemTable()->count(), before.particles);
    EXPECT_GT(db->getShape2dTable()->count(), before.shapes);
    plain.reset();
    asked.reset();
    EXPECT_EQ(Counts(db), before);
}

}  // namespace
