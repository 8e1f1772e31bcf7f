// After the first frame of a binding the engine draws once, offscreen, with what strokes, the
// settled picture and the composition draw with (llvmpipe builds their shaders then): on
// llvmpipe, what is shown, read back and counted is as it is without that warm-up.
#include <gtest/gtest.h>

#include <vector>

#include "../support/EngineFixture.h"
#include "../support/QuadStrokes.h"
#include "graphics/engine/gfx/Shape2d.h"

using Brush2::RenderThread;
using test::abgr;
using test::at;
using test::expectPixel;
using test::onRender;

namespace {

constexpr int kW = 48, kH = 30;

// The same engine with nothing done after a frame: no warm-up.
class NoWarmUpEngine : public gfx::Engine {
public:
    NoWarmUpEngine() : gfx::Engine(true) {}
    void afterFrame(gfx::IWorld*) override {}
};

struct FirstFrames {
    int warmed = -1;
    std::vector<uint8_t> early;  // asked before the first frame, answered after the warm-up
    std::vector<uint8_t> main, front;
    uint32_t repeated = 0;  // of the resting page's frames after them
    uint32_t textures = 0;  // the kit's live textures then
};

// A page of two finished strokes (drawn from the settled picture), the one on top
// half-transparent, on a background, through its first frames on the engine.
FirstFrames firstFrames(gfx::Engine* engine)
{
    test::installEngine();
    RenderThread* rt = RenderThread::get();
    rt->setEngine(engine);
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow window(kW, kH);
    view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    FirstFrames f;
    onRender([&] {
        world->setBackgroundColor(0xFF80C0FF);
        test::addQuad(world, 4, 4, 20, 12, abgr(200, 40, 40, 255), gfx::BLEND_PREMULTIPLIED)
            ->setStable(gfx::STABLE_DONE);
        test::addQuad(world, 14, 10, 24, 10, abgr(20, 20, 200, 128), gfx::BLEND_PREMULTIPLIED, 1)
            ->setStable(gfx::STABLE_DONE);
    });
    f.early = test::readBack(world, 0, 0, kW, kH);
    f.main = test::readBack(world, 0, 0, kW, kH);
    f.front = test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT);
    uint32_t before = 0;
    onRender([&] {
        f.warmed = world->getRenderSystem()->warmedDraws();
        before = rkit::getStats()->framesRepeated;
    });
    const int until = view.updates + 3;
    EXPECT_TRUE(test::pumpUntil([&] { return view.updates >= until; }));
    onRender([&] {
        f.repeated = rkit::getStats()->framesRepeated - before;
        f.textures = rkit::liveTextures();
        view.onUpdate = nullptr;
    });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    onRender([&] { delete world; });
    rt->setEngine(nullptr);
    return f;
}

}  // namespace

TEST(WarmUpGl, RunsAfterTheFirstFrameAndChangesNothingShownReadOrCounted)
{
    const FirstFrames warm = firstFrames(new gfx::Engine(true));
    const FirstFrames cold = firstFrames(new NoWarmUpEngine());
    EXPECT_GT(warm.warmed, 0);
    EXPECT_EQ(cold.warmed, 0);
    ASSERT_EQ(warm.main.size(), static_cast<size_t>(kW * kH * 4));
    // The page is there, in both.
    expectPixel(at(warm.main, kW, kH, 6, 6), 200, 40, 40, 255);
    expectPixel(at(warm.main, kW, kH, 45, 27), 0xFF, 0xC0, 0x80, 0xFF);
    EXPECT_EQ(warm.early, cold.early);
    EXPECT_EQ(warm.main, cold.main);
    EXPECT_EQ(warm.front, cold.front);
    // The resting page's frames still repeat the one before, and the warm-up kept no texture.
    EXPECT_EQ(warm.repeated, cold.repeated);
    EXPECT_GT(warm.repeated, 0u);
    EXPECT_EQ(warm.textures, cold.textures);
}
