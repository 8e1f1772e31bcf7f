// The three lasers drawn on llvmpipe from scripted pointer paths, read back from the front layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../support/EngineFixture.h"
#include "graphics/effects/laser/IceSnow.h"
#include "graphics/effects/laser/PeachBlossom.h"
#include "graphics/effects/laser/Rainbow.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

using test::EngineGl;
using test::onRender;

namespace {

constexpr int kW = 320, kH = 160;

// Pixels of a read-back (rows lowest first) inside a rectangle given top-left, that pass.
int countIf(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1,
            const std::function<bool(const uint8_t*)>& pass)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pass(test::at(px, kW, kH, x, y))) ++n;
    return n;
}
bool inked(const uint8_t* p)
{
    return p[3] > 24;
}

// A pointer sweep of one laser, one move per frame, and read-backs of the whole front layer.
class LaserGl : public EngineGl {
protected:
    using Make = std::function<effects::LaserBase*(gfx::World*, effects::ZOrderManager*)>;

    // What a frame's read-back hands over; shared, since a shot may still be pending when its
    // asker has returned.
    struct Shot {
        bool asked = false, answered = false, ok = false;
        std::vector<uint8_t> pixels;
        std::function<bool(const std::vector<uint8_t>&)> pass;
    };
    void ask(const std::shared_ptr<Shot>& shot)
    {
        shot->asked = true;
        world->shotscreen(
            0, 0, kW, kH,
            [shot](gfx::PickColorResult r) {
                shot->asked = false;
                shot->answered = true;
                if (r.status != 0) return;
                shot->pixels.assign(r.pixels, r.pixels + r.width * r.height * 4);
                if (shot->pass) shot->ok = shot->ok || shot->pass(shot->pixels);
            },
            gfx::LAYER_FRONT);
    }

    // Press at (20, 80) and 20-pixel moves to (300, 80) in one frame, then `finish`; the front
    // layer is read back in the frame after, so no particle is older than one frame there,
    // however slow the frames run.
    std::vector<uint8_t> sweep(const Make& make, const std::function<void(effects::LaserBase*)>& finish)
    {
        test::HeadlessWindow& window = makeWindow(kW, kH);
        bind(window);
        auto shot = std::make_shared<Shot>();
        auto frame = std::make_shared<int>(0);
        onRender([&] {
            view->onUpdate = [this, shot, frame, make, finish](gfx::IWorld*) {
                if (*frame == 0) {
                    laser.reset(make(world, &zOrders));
                    laser->resize(0.03125f * kW);
                    laser->touchDown(20, 80, 0);
                    for (int i = 1; i <= 14; ++i) laser->touchMove(20.0f + 20 * i, 80, 16);
                    finish(laser.get());
                } else if (*frame == 1) {
                    ask(shot);
                }
                ++*frame;
                world->updateFrame();
            };
        });
        EXPECT_TRUE(test::pumpUntil([&] { return shot->answered; }));
        return shot->pixels;
    }
    // Reads the front layer back frame after frame until `pass` holds for a shot.
    bool untilShot(const std::function<bool(const std::vector<uint8_t>&)>& pass)
    {
        auto shot = std::make_shared<Shot>();
        shot->pass = pass;
        onRender([&] {
            view->onUpdate = [this, shot](gfx::IWorld*) {
                if (!shot->asked && !shot->ok) ask(shot);
                world->updateFrame();
            };
        });
        return test::pumpUntil([&] { return shot->ok; });
    }
    // Once the trail faded drawing rests, the laser's systems still there; the next press and
    // moves (posted, as the event path posts them, which wakes a resting thread) draw again.
    void restsAndWakes(const Make& make, const std::function<void(effects::LaserBase*)>& finish)
    {
        sweep(make, finish);
        onRender([this] { view->quiet = true; });  // a view at rest: the world decides
        uint32_t live = 1, systems = 0;
        EXPECT_TRUE(test::pumpUntil([&] {
            live = world->liveParticles();
            systems = world->getDB()->getParticleSystemTable()->count();
            return engine->isQuiet(world);  // the frame repeated the one before, the world quiet
        }));
        EXPECT_EQ(live, 0u);
        EXPECT_GT(systems, 0u);
        bool quiet = true;
        onRender([&] {
            laser->touchDown(20, 40, 0);
            for (int i = 1; i <= 10; ++i) laser->touchMove(20.0f + 20 * i, 40, 16);
            quiet = world->isQuiet();
            live = world->liveParticles();
        });
        EXPECT_FALSE(quiet) << "the move's particles wake the board";
        EXPECT_GT(live, 0u);
    }
    void TearDown() override
    {
        onRender([this] {
            view->onUpdate = nullptr;
            laser.reset();
        });
        EngineGl::TearDown();
    }

    effects::ZOrderManager zOrders;
    std::unique_ptr<effects::LaserBase> laser;
};

effects::LaserBase* peachBlossom(gfx::World* w, effects::ZOrderManager* z)
{
    auto* p = new effects::PeachBlossom(w, z);
    // Steps drawn from 150 to 350 would leave some trails empty on a 280-pixel path.
    for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) p->system(i).getSimulator()->setThreshold(25);
    return p;
}

}  // namespace

TEST_F(LaserGl, IceSnowLeavesABlueTrailAndPopsItsHeadWhereThePointerRests)
{
    const std::vector<uint8_t> px = sweep([](gfx::World* w, effects::ZOrderManager* z) { return new effects::IceSnow(w, z); },
                                          [](effects::LaserBase* l) { l->touchMove(301, 80, 1000); });
    ASSERT_EQ(px.size(), static_cast<size_t>(kW) * kH * 4);
    // The halo's blue along the smoothed path, nothing far off it.
    EXPECT_GT(countIf(px, 60, 70, 260, 90, [](const uint8_t* p) { return inked(p) && p[2] > p[0] + 40; }), 100);
    EXPECT_EQ(countIf(px, 0, 0, kW, 30, inked), 0);
    // The head at the resting point.
    EXPECT_GT(countIf(px, 290, 70, 312, 90, inked), 20);
    // Released, the trail goes at once; the head shows at the release point, then goes too.
    onRender([&] { laser->touchUp(301, 80, 16); });
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) { return countIf(s, 0, 0, kW, kH, inked) == 0; }));
}

TEST_F(LaserGl, RainbowTrailFadesBackToTheBackgroundAfterItsLife)
{
    const std::vector<uint8_t> px = sweep([](gfx::World* w, effects::ZOrderManager* z) { return new effects::Rainbow(w, z); },
                                          [](effects::LaserBase* l) { l->touchUp(300, 80, 16); });
    ASSERT_EQ(px.size(), static_cast<size_t>(kW) * kH * 4);
    // Violet-blue and pink streams along the path.
    EXPECT_GT(countIf(px, 60, 65, 260, 95, [](const uint8_t* p) { return inked(p) && p[2] > p[1] + 40; }), 50);
    EXPECT_GT(countIf(px, 60, 65, 260, 95, [](const uint8_t* p) { return inked(p) && p[0] > p[1] + 40; }), 20);
    // Nothing hides the trail: it fades out within its quarter second, while the head shows on
    // for the touch-up time-out where the last emitted curve ended, short of the last point.
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) {
        return countIf(s, 0, 0, 200, kH, inked) == 0 && countIf(s, 250, 60, 290, 100, inked) > 40;
    }));
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) { return countIf(s, 0, 0, kW, kH, inked) == 0; }));
}

TEST_F(LaserGl, PeachBlossomScattersLeavesAndShowsItsFlowerAtTheRelease)
{
    const std::vector<uint8_t> px = sweep(
        peachBlossom,
        [](effects::LaserBase* l) { l->touchUp(300, 80, 16); });
    ASSERT_EQ(px.size(), static_cast<size_t>(kW) * kH * 4);
    // Pink petals and green leaves about the path.
    EXPECT_GT(countIf(px, 40, 20, 280, kH, [](const uint8_t* p) { return inked(p) && p[0] > p[1] + 30; }), 30);
    EXPECT_GT(countIf(px, 40, 20, 280, kH, [](const uint8_t* p) { return inked(p) && p[1] > p[0] + 20; }), 10);
    // The flower at the release point, gone 1.1 s later with the leaves.
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) {
        return countIf(s, 290, 70, 310, 90, [](const uint8_t* p) { return inked(p) && p[0] > p[2]; }) > 50;
    }));
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) { return countIf(s, 0, 0, kW, kH, inked) == 0; }));
}

TEST_F(LaserGl, DrawingRestsAfterARainbowTrailFadedAndWakesForTheNextMove)
{
    restsAndWakes([](gfx::World* w, effects::ZOrderManager* z) { return new effects::Rainbow(w, z); },
                  [](effects::LaserBase* l) { l->touchUp(300, 80, 16); });
}

TEST_F(LaserGl, DrawingRestsAfterIceSnowFadedAndWakesForTheNextMove)
{
    restsAndWakes([](gfx::World* w, effects::ZOrderManager* z) { return new effects::IceSnow(w, z); },
                  [](effects::LaserBase* l) { l->touchUp(300, 80, 16); });
}

TEST_F(LaserGl, DrawingRestsAfterPeachBlossomFadedAndWakesForTheNextMove)
{
    restsAndWakes(peachBlossom,
                  [](effects::LaserBase* l) { l->touchUp(300, 80, 16); });
}
