// The eraser's particles and the screenshot grabber over ink drawn on llvmpipe.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>

#include "../support/EngineFixture.h"
#include "brush2/io/BrushOperationThread.h"
#include "graphics/effects/misc/EraserEffect.h"
#include "graphics/effects/misc/ScreenShot.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/particle/Simulate.h"

using test::EngineGl;
using test::onRender;

namespace {

// A square of one colour (0xAABBGGRR) on the front layer.
void ink(gfx::World* world, float x, float y, float w, float h, uint32_t abgr)
{
    // The shape goes into the world's own table under a new entity, so nothing has to be kept or
    // freed here. The callers run this on the render thread, from the view's update hook.
    gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->newComp(world->newEntity());
    // The corners go round the square from (x, y), so neighbouring vertices share an edge.
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        gfx::PosTexColorVertex v{};
        v.init(xs[i], ys[i], -2, -2, abgr);
        c->addVertex(v);
    }
    c->setVisible(true);
}

// Colours of a simulator's live particles.
std::vector<uint32_t> colours(gfx::particle::SizeRotAlphaSimulator* sim)
{
    // Four vertices come back per particle; the first one's colour stands for all four.
    std::vector<gfx::PosTexColorVertex> v(static_cast<size_t>(sim->size()) * 4);
    const int n = sim->visualize(v.data(), nullptr, sim->size());
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(v[static_cast<size_t>(i) * 4].color);
    return out;
}

class ScreenEffectsGl : public EngineGl {
protected:
    // The hook goes first because it refers to the test's locals and to the eraser. The eraser
    // then goes on the render thread, before the base class tears the engine down; left to the
    // member's destructor, it would go only after that.
    void TearDown() override
    {
        onRender([this] {
            view->onUpdate = nullptr;
            eraser.reset();
        });
        EngineGl::TearDown();
    }
    // The front layer as the next frames draw it.
    std::vector<uint8_t> front(int w, int h) { return test::readBack(world, 0, 0, w, h, gfx::LAYER_FRONT); }
    // Green must lead red and blue by more than 40, so a faded or blended particle still counts:
    // (100, 150, 100) passes and (120, 150, 100) does not. The sums are done in int, so 250 + 40
    // does not wrap.
    static bool greenish(const uint8_t* p) { return p[3] > 16 && p[1] > p[0] + 40 && p[1] > p[2] + 40; }

    // A member rather than a local, so TearDown still destroys it when an ASSERT leaves the test
    // early.
    std::unique_ptr<effect::EraserEffect> eraser;
};

}  // namespace

TEST_F(ScreenEffectsGl, TheEraserThrowsParticlesInTheColourOfTheInkUnderIt)
{
    // Particles fly up and right at 250 px/s for their second: room enough to stay in view.
    constexpr int w = 260, h = 300;
    test::HeadlessWindow& window = makeWindow(w, h);
    bind(window);
    int frame = 0;
    onRender([&] {
        // Runs on each frame and counts them in frame. The ink goes in at frame 0 and the eraser
        // starts at frame 2, so the ink has been through earlier frames before its pixels are
        // asked for.
        view->onUpdate = [&](gfx::IWorld*) {
            if (frame == 0) ink(world, 60, 260, 8, 8, 0xFF00FF00u);
            if (frame == 2) {
                eraser.reset(effect::EraserEffect::create(world));
                // The rectangle covers 54 to 74 across and 254 to 274 down, with the 8 x 8 ink at
                // (60, 260) in its middle.
                eraser->eraserEffect(54, 254, 20, 20, 8);
            }
            ++frame;
            // The hook calls updateFrame itself, after adding what this frame needs.
            world->updateFrame();
        };
    });
    // The eraser is null until frame 2, hence the first half of the test. The particles appear
    // only once the read-back has been answered.
    ASSERT_TRUE(test::pumpUntil([&] { return eraser && eraser->eraseSimulator()->size() == 2; }));
    onRender([&] {
        // The mask drops alpha, which may already have changed since the particles were born, and
        // compares blue, green and red only.
        for (uint32_t c : colours(eraser->eraseSimulator())) EXPECT_EQ(c & 0xFFFFFFu, 0x00FF00u);
    });
    // Green on the empty layer above the ink.
    bool seen = false;
    // Particles move between read-backs, so up to 20 frames are looked at and the first green
    // pixel ends the search.
    for (int i = 0; i < 20 && !seen; ++i) {
        const std::vector<uint8_t> px = front(w, h);
        // Stops two rows above the ink at y = 260, so green found here comes from a particle and
        // not from the square.
        for (int y = 0; y < 258 && !seen; ++y)
            for (int x = 50; x < w && !seen; ++x) seen = greenish(test::at(px, w, h, x, y));
    }
    EXPECT_TRUE(seen);
    onRender([&] { view->onUpdate = nullptr; });  // it refers to this test's locals
}

TEST_F(ScreenEffectsGl, ClearingBurstsThePageIntoItsColours)
{
    test::HeadlessWindow& window = makeWindow(200, 100);
    bind(window);
    int frame = 0, called = 0;
    onRender([&] {
        view->onUpdate = [&](gfx::IWorld*) {
            // The window gives 50 x 50 cells of 4 x 2 pixels, and the square starts on a cell
            // edge: columns 25 to 27 and rows 20 to 25, with no cell partly covered.
            if (frame == 0) ink(world, 100, 40, 12, 12, 0xFF00FF00u);
            if (frame == 2) {
                eraser.reset(effect::EraserEffect::create(world));
                eraser->cleanEffect([&] { ++called; }, 200, 100);
            }
            ++frame;
            world->updateFrame();
        };
    });
    ASSERT_TRUE(test::pumpUntil([&] { return called == 1; }));
    onRender([&] {
        // 4 x 2-pixel cells: the 12-pixel square covers three columns by six rows of them.
        EXPECT_EQ(eraser->cleanSimulator()->size(), 18u * 50u);
        for (uint32_t c : colours(eraser->cleanSimulator())) EXPECT_EQ(c & 0xFFFFFFu, 0x00FF00u);
    });
    bool seen = false;
    for (int i = 0; i < 20 && !seen; ++i) {
        const std::vector<uint8_t> px = front(200, 100);
        for (int y = 0; y < 100 && !seen; ++y)
            for (int x = 0; x < 200 && !seen; ++x)
                if (x < 96 || x > 116 || y < 36 || y > 56) seen = greenish(test::at(px, 200, 100, x, y));
    }
    EXPECT_TRUE(seen);
    // The hook refers to frame and called, which end with this test.
    onRender([&] { view->onUpdate = nullptr; });
}

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return px.data() + (static_cast<size_t>(y) * width + x) * 4; }
};
// Returns false when the file cannot be opened or decoded. The picture is only meaningful after
// true.
bool readPng(const std::string& path, Png& img)
{
    png_image image{};
    // libpng checks this field, so it must be set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asks for four bytes per pixel whatever the file stores, which at() relies on. It must come
    // before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(image.width);
    img.height = static_cast<int>(image.height);
    img.px.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, img.px.data(), 0, nullptr) != 0;
}

}  // namespace

TEST_F(ScreenEffectsGl, ScreenshotsAreUprightAndTilesMergeIntoTheWholeFrame)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "screen-effects";
    fs::create_directories(dir);
    Brush2::BrushOperationThread worker(nullptr, nullptr);
    worker.start();
    // ScreenShot hands its file writing to this handler; without one each save is refused.
    asset::setGlobalTaskHandle(&worker);

    test::HeadlessWindow& window = makeWindow(60, 60);
    bind(window);
    std::unique_ptr<ScreenShot> shot;
    // Atomic because the callback runs on the worker for saves, while this thread polls the
    // totals.
    std::atomic<int> written{0};
    std::atomic<int> failed{0};
    // The conditional yields the chosen counter itself, so the increment lands on it.
    auto done = [&](bool ok, std::string) { (ok ? written : failed)++; };
    std::string tiles[9];
    int frame = 0;
    onRender([&] {
        view->onUpdate = [&](gfx::IWorld*) {
            if (frame == 0) {
                ink(world, 0, 0, 60, 30, 0xFF0000FFu);   // red on top
                ink(world, 0, 30, 60, 30, 0xFFFF0000u);  // blue below
            }
            if (frame == 2) {
                shot = std::make_unique<ScreenShot>(world);
                // The whole picture and the nine tiles are requested in the same frame, so they
                // can be compared byte for byte later.
                shot->captureScreen((dir / "whole.png").string(), 0, 0, 60, 60, gfx::LAYER_FRONT, 1, done);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) {
                        std::string name = "brush_";
                        name += std::to_string(r * 3 + c + 1);
                        name += ".png";
                        // Row by row, the order in which mergePng is given them: r = 1, c = 2 is
                        // entry 5, brush_6.png, taken at (40, 20).
                        tiles[r * 3 + c] = (dir / name).string();
                        shot->captureScreen(tiles[r * 3 + c], c * 20, r * 20, 20, 20, gfx::LAYER_FRONT, 1, done);
                    }
            }
            ++frame;
            world->updateFrame();
        };
    });
    // One whole picture and nine tiles make ten callbacks. A save still counts as busy while its
    // callback runs, so the count alone would not show that the last one has finished.
    ASSERT_TRUE(test::pumpUntil([&] { return written + failed == 10 && shot && !shot->isBusy(); }));
    EXPECT_EQ(failed.load(), 0);

    Png whole;
    ASSERT_TRUE(readPng((dir / "whole.png").string(), whole));
    // Checked first because at() does not test its coordinates.
    ASSERT_EQ(whole.width, 60);
    EXPECT_EQ(whole.at(10, 0)[0], 255) << "the file's first row is the frame's top";
    EXPECT_EQ(whole.at(10, 0)[2], 0);
    EXPECT_EQ(whole.at(10, 59)[2], 255);
    EXPECT_EQ(whole.at(10, 59)[0], 0);

    int code = -1;
    onRender([&] { code = shot->mergePng(tiles, 3, 3, (dir / "merged.png").string().c_str(), 1); });
    EXPECT_EQ(code, 0);
    Png merged;
    ASSERT_TRUE(readPng((dir / "merged.png").string(), merged));
    ASSERT_EQ(merged.width, 60);
    ASSERT_EQ(merged.height, 60);
    // Equal bytes show that no tile is misplaced, turned over or changed in colour by the merge.
    EXPECT_EQ(merged.px, whole.px);

    // The hook refers to shot, so it is cleared before shot is destroyed, and both happen on the
    // render thread.
    onRender([&] {
        view->onUpdate = nullptr;
        shot.reset();
    });
    // The handler is withdrawn before the worker stops, so no save can be posted to a stopped
    // worker. The folder goes last, when nothing writes to it any more.
    asset::setGlobalTaskHandle(nullptr);
    worker.stop();
    fs::remove_all(dir);
}
