// The three laser looks over a world whose textures are stand-ins, stepped frame by frame with
// times chosen by the test: their numbers, their head effects and what they give back.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/ScriptedReadBackWorld.h"
#include "graphics/effects/laser/IceSnow.h"
#include "graphics/effects/laser/PeachBlossom.h"
#include "graphics/effects/laser/Rainbow.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/anim/AnimationSystem.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

namespace {

// The size of every table a laser takes from, and the number of live entities.
struct Counts {
    uint32_t scripts, particles, sprites, transforms, tweens, videoEffects, entities;
    // The defaulted comparison covers every member, so one == catches a leak in whichever table it
    // happened. A member added here needs its value at the same position in counts(), which fills
    // the struct by order.
    bool operator==(const Counts&) const = default;
};

class LaserLooks : public ::testing::Test {
protected:
    // Must be set before a look is constructed: with textures off, construction adds no sprite and
    // no particle system, and the lookups below would have nothing to find.
    void SetUp() override { world.textures = true; }
    gfx::DB* db() { return world.getDB(); }
    // Freed indices come back before new ones, and a new index has generation 0: taking
    // entities until a new one comes counts the free ones. All are given back.
    uint32_t liveEntities()
    {
        // An id holds the generation in its top 8 bits and the index in the lower 24. Say indices
        // 0 to 4 were handed out and two of them freed: the loop takes those two, then index 5
        // with generation 0, and the result is 5 - 2 = 3. The next call finds three free indices
        // and gets 6 as the new one, so it again returns 3.
        std::vector<uint32_t> taken;
        do {
            taken.push_back(world.newEntity());
        } while (taken.back() >> 24 != 0);
        const uint32_t fresh = taken.back() & 0xFFFFFFu;
        // Released after the loop and not inside it: a freed index is handed out first, so
        // releasing at once would bring the same index back with a generation above 0 and the loop
        // would not advance.
        for (uint32_t id : taken) world.destroyEntity(id);
        return fresh - static_cast<uint32_t>(taken.size() - 1);
    }
    Counts counts()
    {
        // The order follows the members of Counts. All but the two particle and sprite counts
        // checked elsewhere share one integer type, so a swapped pair would compile and merely
        // mislabel a difference.
        return {db()->getScriptTable()->count(),     db()->getParticleSystemTable()->count(),
                db()->getSpriteTable()->count(),     db()->getTransformTable()->count(),
                db()->getTweenTable()->count(),      db()->getVideoEffectTable()->count(),
                liveEntities()};
    }
    // Frames of 1/64 s (exact in binary) through scripts, particles and tweens.
    void run(float seconds)
    {
        // The length is rounded up to whole frames: 0.25 gives exactly 16, while 0.1 gives 7
        // frames, or 0.109375 s. All three systems get the same step, so script timers, particle
        // ages and tweens stay on one clock.
        for (float t = 0; t < seconds; t += 1.0f / 64) {
            scripts.update(db(), 1.0f / 64);
            particles.update(&world, db(), 1.0f / 64);
            world.getAnimationSystem()->update(db(), 1.0f / 64);
        }
    }
    gfx::SpriteComp* sprite(uint32_t e) { return db()->getSpriteTable()->comp(e); }
    gfx::Transform* transform(uint32_t e) { return db()->getTransformTable()->comp(e); }
    gfx::ParticleComp* particle(uint32_t e) { return db()->getParticleSystemTable()->comp(e); }

    // Each test holds its looks as locals or deletes them itself, so they are gone before these
    // members are destroyed. That order matters, as a look is handed pointers to both the world
    // and the z-order manager.
    test::ScriptedReadBackWorld world;
    effects::ZOrderManager zOrders;
    gfx::ScriptSystem scripts;
    gfx::ParticleSimulateSystem particles;
};

// Here x and y are the centre of a particle's quad, and size is the length of one of its edges.
struct Born {
    float x, y, size;
};
// Centres and sizes of a simulator's live particles.
std::vector<Born> live(gfx::particle::AbsSimulate* sim)
{
    // Four vertices are reserved per particle, and visualize() returns how many particles it
    // wrote; the loop trusts that number rather than size().
    std::vector<gfx::PosTexColorVertex> v(static_cast<size_t>(sim->size()) * 4);
    const int n = sim->visualize(v.data(), nullptr, sim->size());
    std::vector<Born> out;
    for (int i = 0; i < n; ++i) {
        const gfx::PosTexColorVertex* q = &v[static_cast<size_t>(i) * 4];
        const float cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4, cy = (q[0].y + q[1].y + q[2].y + q[3].y) / 4;
        // The edge is measured from corner to corner, and the centre is the mean of all four
        // corners, so neither changes when a particle is rotated.
        out.push_back({cx, cy, std::hypot(q[1].x - q[0].x, q[1].y - q[0].y)});
    }
    return out;
}

TEST_F(LaserLooks, PeachBlossomDropsLeavesAtItsStepsAlongEachMove)
{
    effects::PeachBlossom laser(&world, &zOrders);
    // Replaces the steps drawn at construction, so that the leaf positions below can be computed.
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i)
        laser.system(i).getSimulator()->setThreshold(100);
    laser.touchDown(0, 0, 0);
    laser.touchMove(250, 0, 10);  // 2.5 steps: leaves at 0.4 and 0.8
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) {
        std::vector<Born> b = live(laser.system(i).getSimulator());
        ASSERT_EQ(b.size(), 2u) << i;
        EXPECT_NEAR(b[0].x, 100, 0.01f);
        EXPECT_NEAR(b[1].x, 200, 0.01f);
        EXPECT_NEAR(b[0].y, 0, 0.01f);
    }
    gfx::particle::SizeRotAlphaSimulator* sim = laser.system(3).getSimulator();
    // 50 pixels from 250, half a step. Because the last point stays at 250, short moves add up
    // until they reach a step.
    laser.touchMove(300, 0, 10);  // shorter than a step: nothing, the last point stays
    EXPECT_EQ(sim->size(), 2u);
    laser.touchMove(350, 0, 10);  // one step from 250 exactly: nothing, but the point moves on
    EXPECT_EQ(sim->size(), 2u);
    EXPECT_EQ(sim->getLastPoint().x, 350);
    // Measured from 350 this is again 2.5 steps, with leaves at 450 and 550. Had the last point
    // stayed at 250, the 3.5 steps would have dropped three leaves and the count would be 5.
    laser.touchMove(600, 0, 10);
    ASSERT_EQ(sim->size(), 4u);
    EXPECT_NEAR(live(sim)[3].x, 550, 0.01f);

    // The seven trails draw seven cells of the strip.
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) {
        const gfx::Tex2d* tex = particle(laser.system(i).getEntity())->getTex2d();
        EXPECT_FLOAT_EQ(tex->region[0], static_cast<float>(i / 7.0)) << i;
        EXPECT_FLOAT_EQ(tex->region[2], static_cast<float>((i + 1) / 7.0)) << i;
    }
}

TEST_F(LaserLooks, PeachBlossomStepsLieBetween150And350)
{
    // A 149-pixel move is below every step; two 350-pixel halves pass every step.
    effects::PeachBlossom laser(&world, &zOrders);
    laser.touchDown(0, 0, 0);
    laser.touchMove(149, 0, 10);
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) EXPECT_EQ(laser.system(i).getSimulator()->size(), 0u);
    // A fresh press puts the start back at 0, so the 149 pixels before it do not count towards the
    // next move.
    laser.touchDown(0, 0, 0);
    // The extra half pixel matters: a move of exact steps drops no leaf at its end point, so 700
    // pixels could give a step of 350 one leaf where two are expected.
    laser.touchMove(700.5f, 0, 10);
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) EXPECT_GE(laser.system(i).getSimulator()->size(), 2u);
}

TEST_F(LaserLooks, PeachBlossomResizesFlowerComponentsAndNewLeaves)
{
    effects::PeachBlossom laser(&world, &zOrders);
    laser.resize(40);
    // The flower is 1.5 times the base size, 40 * 1.5 = 60. The leaves are 1.28 times, 51.2, which
    // the component's size below holds as 51.
    EXPECT_EQ(sprite(laser.flower().getEntity())->getSize().width, 60);
    EXPECT_EQ(sprite(laser.flower().getEntity())->getSize().height, 60);
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) {
        EXPECT_EQ(particle(laser.system(i).getEntity())->getSize().width, 51);
        laser.system(i).getSimulator()->setThreshold(10);
    }
    laser.touchDown(0, 0, 0);
    // A step of 10 over 1000 pixels yields many leaves, so the bounds of 8 either side of 51.2 are
    // tried on many sizes and not on a lucky few.
    laser.touchMove(1000, 0, 10);
    for (const Born& b : live(laser.system(0).getSimulator())) {
        EXPECT_GE(b.size, 51.2f - 8 - 0.01f);
        EXPECT_LE(b.size, 51.2f + 8 + 0.01f);
    }
}

TEST_F(LaserLooks, PeachBlossomBloomsAtTheReleaseAndSettlesOnAWholeTurn)
{
    effects::PeachBlossom laser(&world, &zOrders);
    gfx::Transform* t = transform(laser.flower().getEntity());
    ASSERT_TRUE(t);
    const uint32_t flower = laser.flower().getEntity();
    laser.touchDown(10, 10, 0);
    EXPECT_FALSE(sprite(flower)->getVisible());
    laser.touchUp(30, 40, 10);
    // The release is about 36 pixels from the press, below the smallest step of 150, so the trails
    // stay empty and the flower is alone.
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) EXPECT_EQ(laser.system(i).getSimulator()->size(), 0u);
    EXPECT_TRUE(sprite(flower)->getVisible());
    EXPECT_EQ(transform(flower)->getPosition(), glm::vec2(30, 40));
    run(1.0f);  // grown, spun and settled: 0.08 s, then 0.8 + 0.28 s
    EXPECT_TRUE(sprite(flower)->getVisible());
    // These two short runs of 4 frames each bracket the time-out: at 1.0625 s the flower still
    // shows, at 1.125 s it is hidden.
    run(0.0625f);
    EXPECT_TRUE(sprite(flower)->getVisible());
    run(0.0625f);  // 1100 ms after the release
    EXPECT_FALSE(sprite(flower)->getVisible());
    EXPECT_NEAR(transform(flower)->getRotation(), math::toRad(360), 1e-4f);
    EXPECT_EQ(transform(flower)->getScale(), glm::vec2(1, 1));

    // A bloom stopped during its spin never settles (no rest shows it again here).
    laser.setStayTimeOut(100000);
    laser.touchDown(10, 10, 0);
    laser.touchUp(10, 10, 10);
    // 16 frames are past the 0.08 s of growing and well inside the spin, so the next press
    // interrupts a running tween.
    run(0.25f);
    laser.touchDown(10, 10, 0);  // head off
    const float stopped = transform(flower)->getRotation();
    // Longer than a whole bloom. A spin or settling step still alive would have changed the angle
    // by now, which is why exact equality is the right check.
    run(2.0f);
    EXPECT_EQ(transform(flower)->getRotation(), stopped);
    EXPECT_LT(stopped, math::toRad(390));

    // The idle hide hides the flower only; leaves live on.
    laser.system(0).getSimulator()->setThreshold(10);
    // 90 pixels in a time step of 1 is a fast move that drops leaves at the new step of 10. The
    // next one, a single pixel in 1000, is below a step and slow enough to count as resting.
    laser.touchMove(100, 10, 1);
    laser.touchMove(101, 10, 1000);  // slow: the flower shows
    EXPECT_TRUE(sprite(flower)->getVisible());
    const uint32_t leaves = laser.system(0).getSimulator()->size();
    EXPECT_GT(leaves, 0u);
    laser.setVisible(false);
    EXPECT_FALSE(sprite(flower)->getVisible());
    EXPECT_TRUE(particle(laser.system(0).getEntity())->getVisible());
}

TEST_F(LaserLooks, IceSnowPlacesItsSystemsAboveTheLaserLevelAndSizesThemFromThePointer)
{
    // The number in the name goes on counting from look to look, so a throwaway look reads where
    // it stands. "PathLayer:" has 10 characters, hence substr(10). Its seven systems take seven
    // numbers, so the next look starts at before + 7, whichever tests ran earlier.
    const unsigned before = [&] {
        effects::IceSnow first(&world, &zOrders);
        return static_cast<unsigned>(std::stoul(particle(first.system(0).getEntity())->getName().substr(10)));
    }();
    effects::IceSnow laser(&world, &zOrders);
    EXPECT_EQ(particle(laser.system(0).getEntity())->getName(), "PathLayer:" + std::to_string(before + 7));
    for (int i = 0; i < effects::IceSnow::kSystems; ++i) {
        gfx::ParticleComp* c = particle(laser.system(i).getEntity());
        EXPECT_EQ(c->getZOrder(), 65335 + i);
        EXPECT_FALSE(c->getVisible());
        EXPECT_EQ(c->getBlend(), gfx::BLEND_ALPHA);
    }
    const uint16_t dotId = static_cast<uint16_t>(particle(laser.system(0).getEntity())->getTex2d()->id);
    // Expected relative to the texture's id, not as fixed numbers. Systems 0 and 1 must get
    // different batch ids.
    EXPECT_EQ(particle(laser.system(0).getEntity())->getBatchId(), dotId + 1);
    EXPECT_EQ(particle(laser.system(1).getEntity())->getBatchId(), dotId + 2);
    EXPECT_EQ(sprite(laser.head().getEntity())->getZOrder(), 65352);
    EXPECT_EQ(particle(laser.head().getSparkEntity(0))->getZOrder(), 65351);
    EXPECT_EQ(particle(laser.head().getSparkEntity(1))->getZOrder(), 65350);
    // The strip's cells: 4 is the first, 2 the fourth.
    EXPECT_FLOAT_EQ(particle(laser.system(4).getEntity())->getTex2d()->region[2], 0.2f);
    EXPECT_FLOAT_EQ(particle(laser.system(2).getEntity())->getTex2d()->region[0], 0.6f);

    laser.resize(40);
    EXPECT_EQ(sprite(laser.head().getEntity())->getSize().width, 60);
    EXPECT_EQ(particle(laser.head().getSparkEntity(1))->getSize().width, 51);
    EXPECT_EQ(particle(laser.system(5).getEntity())->getSize().width, 51);
    // The configured dot size is 0.8 times the base, 40 * 0.8 = 32, separate from the component's
    // size of 51 above.
    EXPECT_FLOAT_EQ(laser.config(0)->size.start.value, 32);
    EXPECT_FLOAT_EQ(laser.config(6)->size.end.value, 32);
    laser.resize(0);
    EXPECT_EQ(particle(laser.system(5).getEntity())->getSize().width, 0);
    // The end size has a floor of 1, even when the base size is 0 and the component shrinks to
    // nothing.
    EXPECT_EQ(laser.config(4)->size.end.value, 1);

    // With the counter near the wrap the offsets stop at 65535 instead of wrapping under.
    for (int i = 0; i < 190; ++i) zOrders.requestLevel(effects::LEVEL_LASER);
    effects::IceSnow high(&world, &zOrders);
    EXPECT_EQ(particle(high.system(6).getEntity())->getZOrder(), 65531);
    EXPECT_EQ(sprite(high.head().getEntity())->getZOrder(), 65535);
    // The stacking survives at the ceiling: the head is on top, this spark system two below it as
    // in the normal case, and the trail's last system below both at 65531.
    EXPECT_EQ(particle(high.head().getSparkEntity(1))->getZOrder(), 65533);
}

TEST_F(LaserLooks, IceSnowTrailNeedsFourPointsAndItsHeadStaysWhereItFirstShowed)
{
    effects::IceSnow laser(&world, &zOrders);
    laser.resize(40);
    laser.touchDown(0, 0, 0);
    EXPECT_TRUE(particle(laser.system(0).getEntity())->getVisible());
    laser.touchMove(40, 0, 10);
    laser.touchMove(80, 0, 10);
    EXPECT_EQ(laser.system(0).getSimulator()->size(), 0u) << "three points make no curve";
    laser.touchMove(120, 0, 10);
    // The fourth point completes the first curve. It starts at x = (0 + 40) / 2 = 20, so no dot
    // may lie left of that.
    EXPECT_GT(laser.system(0).getSimulator()->size(), 0u);
    // The curve runs from the midpoint of the first two points.
    for (const Born& b : live(laser.system(0).getSimulator())) EXPECT_GE(b.x, 20 - 0.01f);

    laser.touchMove(121, 0, 1000);  // slow: the head pops in
    const uint32_t head = laser.head().getEntity();
    EXPECT_TRUE(sprite(head)->getVisible());
    EXPECT_EQ(transform(head)->getPosition(), glm::vec2(121, 0));
    run(0.25f);  // popped, now pulsing
    // Still resting, one pixel further on. The head was placed when it popped in and is not moved
    // again, so it stays at 121 while its scale pulses between 0.6 and 1.
    laser.touchMove(122, 0, 1000);
    EXPECT_EQ(transform(head)->getPosition(), glm::vec2(121, 0));
    const float s = transform(head)->getScale().x;
    EXPECT_GE(s, 0.6f);
    EXPECT_LE(s, 1.0f);
    EXPECT_TRUE(particle(laser.head().getSparkEntity(0))->getVisible());

    laser.touchUp(122, 0, 10);
    EXPECT_FALSE(particle(laser.system(0).getEntity())->getVisible()) << "the trail goes at the release";
    // Unlike the trail, the head outlasts the release, so time has to pass before it and its
    // sparks are gone.
    run(1.0f);
    EXPECT_FALSE(sprite(head)->getVisible());
    EXPECT_EQ(laser.head().getSparkSimulator(1)->size(), 0u) << "stopping clears the sparks";
}

TEST_F(LaserLooks, RainbowHeadPopsAtTheLastCurvePointAndItsStarsJoinInTurn)
{
    effects::Rainbow laser(&world, &zOrders);
    const effects::RainbowSprite& head = laser.head();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(particle(laser.system(i).entity)->getZOrder(), 65335 + i);
    EXPECT_EQ(particle(laser.starSystem().entity)->getZOrder(), 65338);
    for (int i = 0; i < effects::RainbowSprite::kSprites; ++i) {
        EXPECT_EQ(sprite(head.getEntity(i))->getZOrder(), 65338 + i);
        EXPECT_FALSE(sprite(head.getEntity(i))->getVisible());
    }
    EXPECT_EQ(sprite(head.getEntity(0))->getSize().width, 60);
    EXPECT_EQ(sprite(head.getEntity(5))->getSize().width, 13);

    laser.resize(40);  // head base 60
    laser.touchDown(50, 60, 0);
    laser.touchMove(50, 60, 100);  // no move: the head shows at the press point
    EXPECT_TRUE(sprite(head.getEntity(0))->getVisible());
    EXPECT_EQ(transform(head.getEntity(0))->getPosition(), glm::vec2(50, 60));
    // The head is 60 wide, so half of it is 30 and the offset is 0.3 * 30 = 9: this sprite sits at
    // (59, 51), up and right of the press point.
    EXPECT_EQ(transform(head.getEntity(4))->getPosition(), glm::vec2(50 + 0.3f * 30, 60 - 0.3f * 30));
    EXPECT_FALSE(sprite(head.getEntity(1))->getVisible());
    // Sprites join by timer: 1 and 4 within 0.25 s, the full set by 0.75 s.
    run(0.25f);
    EXPECT_TRUE(sprite(head.getEntity(1))->getVisible());
    EXPECT_TRUE(sprite(head.getEntity(4))->getVisible());
    run(0.5f);
    for (int i = 0; i < effects::RainbowSprite::kSprites; ++i)
        EXPECT_TRUE(sprite(head.getEntity(i))->getVisible()) << i;
    // Alpha is the top byte of the colour, so the shift by 24 leaves it alone.
    EXPECT_EQ(sprite(head.getEntity(1))->getColor() >> 24, 255u) << "shown at once, it stays opaque";
    EXPECT_LT(sprite(head.getEntity(2))->getColor() >> 24, 255u) << "the turned groups twinkle";

    laser.resize(0);
    for (int i = 0; i < effects::RainbowSprite::kSprites; ++i) EXPECT_EQ(sprite(head.getEntity(i))->getSize().width, 0);
    EXPECT_EQ(laser.system(2).config->size.start.value, 0);
    EXPECT_EQ(laser.system(2).config->size.end.value, 1);
}

// A peer's move may carry a time step below 0; the rainbow never clears its trail, so a dot
// aged below new would stay, swollen, long after the stroke.
TEST_F(LaserLooks, RainbowTrailOfAPeersBackwardTimeStepsFadesWithinItsLife)
{
    effects::Rainbow laser(&world, &zOrders);
    laser.resize(40);
    laser.touchDown(0, 0, 0);
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    // Six moves of 40 pixels give the trail several curves aged with it.
    for (int i = 1; i <= 6; ++i) laser.touchMove(40.0f * static_cast<float>(i), 0, -2147483647 - 1);
    laser.touchUp(240, 0, 16);
    gfx::particle::AbsSimulate* trail = laser.system(0).simulator;
    // Without this, an empty trail would pass both the size loop and the final check.
    ASSERT_GT(trail->size(), 0u);
    for (const Born& b : live(trail)) EXPECT_LE(b.size, 40 * 1.5f);
    run(0.3f);  // past the trail's life of 0.25 s
    EXPECT_EQ(trail->size(), 0u);
}

TEST_F(LaserLooks, RainbowShowsNoFurtherSpritesWhileIdleHidden)
{
    effects::Rainbow laser(&world, &zOrders);
    const effects::RainbowSprite& head = laser.head();
    laser.setStayTimeOut(0.0f);
    laser.touchDown(50, 60, 0);
    laser.touchMove(50, 60, 100);  // slow: head on
    run(4.6f);                     // the idle timer fired meanwhile
    EXPECT_TRUE(laser.getTouchMoveTimeOut());
    // Starts at 1 because sprite 0 appears with the slow move itself; the others join later by
    // timer, and by then the idle state must hold them back.
    for (int i = 1; i < effects::RainbowSprite::kSprites; ++i) EXPECT_FALSE(sprite(head.getEntity(i))->getVisible()) << i;
}

TEST_F(LaserLooks, EachLookGivesBackEverythingItTookAndNoTweenRunsAfterwards)
{
    struct Maker {
        const char* name;
        std::function<effects::LaserBase*()> make;
    };
    const Maker makers[] = {
        {"ice-snow", [&] { return new effects::IceSnow(&world, &zOrders); }},
        {"rainbow", [&] { return new effects::Rainbow(&world, &zOrders); }},
        {"peach-blossom", [&] { return new effects::PeachBlossom(&world, &zOrders); }},
    };
    for (const Maker& m : makers) {
        // Taken anew for each look, so a leak is reported under the name of the look that caused
        // it.
        const Counts before = counts();
        effects::LaserBase* laser = m.make();
        laser->resize(40);
        laser->touchDown(10, 10, 0);
        for (int i = 1; i < 20; ++i) laser->touchMove(10.0f + 30 * i, 10, 16);
        // 20 pixels in 1000 is slow enough to show the head. The short run after it leaves its
        // tweens unfinished, and the release leaves a time-out pending, so the delete comes at the
        // busiest moment.
        laser->touchMove(600, 10, 1000);  // head on, tweens running
        run(0.1f);
        laser->touchUp(600, 10, 10);
        delete laser;
        EXPECT_EQ(counts(), before) << m.name;
        for (const auto& [path, uses] : world.textureUses) EXPECT_EQ(uses, 0) << m.name << " " << path;
        run(2.0f);  // a callback into the deleted laser would be a use after free (ASan)
    }
}

TEST_F(LaserLooks, WithoutTexturesTheLooksDrawNothingAndStillRunTheirPointerLogic)
{
    // Overrides SetUp() and has to come before the looks are built.
    world.textures = false;
    const Counts before = counts();
    for (int kind = 0; kind < 3; ++kind) {
        // Declared inside the loop so each look is destroyed before the next is built; otherwise
        // its entities would still be held when the counts are compared at the end.
        std::unique_ptr<effects::LaserBase> laser;
        if (kind == 0) laser = std::make_unique<effects::IceSnow>(&world, &zOrders);
        if (kind == 1) laser = std::make_unique<effects::Rainbow>(&world, &zOrders);
        if (kind == 2) laser = std::make_unique<effects::PeachBlossom>(&world, &zOrders);
        EXPECT_EQ(db()->getParticleSystemTable()->count(), 0u) << kind;
        EXPECT_EQ(db()->getSpriteTable()->count(), 0u) << kind;
        laser->resize(40);
        laser->touchDown(10, 10, 0);
        laser->touchMove(50, 10, 10);
        // The slow move and the release take the paths that would show a head, and the runs let
        // their timers fire, all with no sprite or particle system behind them.
        laser->touchMove(51, 10, 1000);
        run(0.5f);
        laser->touchUp(60, 10, 10);
        run(1.5f);
        laser->setVisible(false);
    }
    EXPECT_EQ(counts(), before);
}

}  // namespace
