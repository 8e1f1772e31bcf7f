// The three lasers drawn on llvmpipe from scripted pointer paths, read back from the front layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../support/EngineFixture.h"
#include "graphics/effects/laser/IceSnow.h"
#include "graphics/effects/laser/PeachBlossom.h"
#include "graphics/effects/laser/Rainbow.h"
#include "graphics/engine/gfx/particle/Simulate.h"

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

    // Press at (20, 80), one 20-pixel move per frame to (300, 80), then `finish` once; the
    // front layer is read back in the frame after.
    std::vector<uint8_t> sweep(const Make& make, const std::function<void(effects::LaserBase*)>& finish)
    {
        test::HeadlessWindow& window = makeWindow(kW, kH);
        bind(window);
        int frame = 0;
        bool answered = false;
        std::vector<uint8_t> pixels;
        view->onUpdate = [&, make, finish](gfx::IWorld*) {
            if (frame == 0) {
                laser.reset(make(world, &zOrders));
                laser->resize(0.03125f * kW);
                laser->touchDown(20, 80, 0);
            } else if (frame <= 14) {
                laser->touchMove(20.0f + 20 * frame, 80, 16);
            } else if (frame == 15) {
                finish(laser.get());
                world->shotscreen(
                    0, 0, kW, kH,
                    [&](gfx::PickColorResult r) {
                        if (r.status == 0) pixels.assign(r.pixels, r.pixels + r.width * r.height * 4);
                        answered = true;
                    },
                    gfx::LAYER_FRONT);
            }
            ++frame;
            world->updateFrame();
        };
        EXPECT_TRUE(test::pumpUntil([&] { return answered; }));
        return pixels;
    }
    // Reads the front layer back every frame until `pass` holds for a shot.
    bool untilShot(const std::function<bool(const std::vector<uint8_t>&)>& pass)
    {
        bool asked = false, ok = false;
        view->onUpdate = [&](gfx::IWorld*) {
            if (!asked) {
                asked = true;
                world->shotscreen(
                    0, 0, kW, kH,
                    [&](gfx::PickColorResult r) {
                        asked = false;
                        if (r.status != 0) return;
                        std::vector<uint8_t> px(r.pixels, r.pixels + r.width * r.height * 4);
                        ok = ok || pass(px);
                    },
                    gfx::LAYER_FRONT);
            }
            world->updateFrame();
        };
        return test::pumpUntil([&] { return ok; });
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
    // The rainbow head shows at the end of the last curve.
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) { return countIf(s, 250, 50, 320, 110, inked) > 100; }));
    // Nothing hides the trail: it fades out within its quarter second.
    EXPECT_TRUE(untilShot([](const std::vector<uint8_t>& s) { return countIf(s, 0, 0, 200, kH, inked) == 0; }));
}

TEST_F(LaserGl, PeachBlossomScattersLeavesAndShowsItsFlowerAtTheRelease)
{
    const std::vector<uint8_t> px = sweep(
        [](gfx::World* w, effects::ZOrderManager* z) {
            auto* p = new effects::PeachBlossom(w, z);
            // Steps drawn from 150 to 350 would leave some trails empty on a 280-pixel path.
            for (int i = 0; i < effects::PeachBlossom::kSystems; ++i) p->system(i).getSimulator()->setThreshold(25);
            return p;
        },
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
