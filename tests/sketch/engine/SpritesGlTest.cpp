// Sprites, part sprites and flipbooks drawn from a strip texture on llvmpipe.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../support/EngineFixture.h"
#include "../support/QuadStrokes.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/anim/AnimationSystem.h"
#include "graphics/engine/util/Png.h"

using test::at;
using test::EngineGl;
using test::expectPixel;
using test::onRender;

namespace {

// A PNG strip of opaque 4 x 4 cells, each full in one colour channel (0 red, 1 green, 2 blue).
std::string writeStrip(const char* name, std::initializer_list<int> channels)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    const int w = 4 * static_cast<int>(channels.size());
    std::vector<uint8_t> px(static_cast<size_t>(w) * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (y * w + x) * 4;
            p[channels.begin()[x / 4]] = 255;
            p[3] = 255;
        }
    EXPECT_EQ(util::writePng(path, w, 4, w * 4, px.data(), false, util::COMPRESSION_FAST), util::PngOk);
    return path;
}

// Cell i of a strip of n, its region inside the cell, away from the filtering.
gfx::Tex2d cellOf(const gfx::Tex2d& strip, int i, int n)
{
    gfx::Tex2d cell = strip;
    cell.region[0] = (i + 0.25f) / static_cast<float>(n);
    cell.region[2] = (i + 0.75f) / static_cast<float>(n);
    return cell;
}

}  // namespace

TEST_F(EngineGl, SpritesPartSpritesAndAFlipbookFromAStripTexture)
{
    // A 12 x 4 strip of three 4 x 4 cells: red, green, blue.
    const std::string path = writeStrip("zuv_sprite_strip.png", {0, 1, 2});
    test::HeadlessWindow& window = makeWindow(64, 32);
    bind(window);
    gfx::Tex2d cells[3];
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            gfx::Tex2d* strip = world->loadTex(path, 0, 0, 0);
            ASSERT_NE(strip, nullptr);
            for (int i = 0; i < 3; ++i) {
                cells[i] = cellOf(*strip, i, 3);
                cells[i].width = cells[i].height = 8;
            }
            gfx::DB* db = world->getDB();
            auto sprite = [&](float x, float y, gfx::Tex2d* tex) {
                const uint32_t e = world->newEntity();
                gfx::SpriteComp* s = db->getSpriteTable()->newComp(e);
                s->setSprite(tex);
                s->setVisible(true);
                db->getTransformTable()->newComp(e)->setPosition({x, y});
                return e;
            };
            sprite(8, 8, &cells[1]);                    // green, centred on (8, 8)
            const uint32_t flip = sprite(8, 24, &cells[0]);  // red until its flipbook sets blue
            gfx::Tex2d* frames[2] = {&cells[2], &cells[1]};
            world->getAnimationSystem()->getSpriteEngine()->newAnimation("strip", frames, 2);
            gfx::anim::frame::FlipbookComp* book = db->getFlipbookTable()->newComp(flip);
            book->name = "strip";
            book->interval = 1000;
            book->loop = true;

            const uint32_t e = world->newEntity();
            gfx::PartSpriteComp* parts = db->getPartSpriteTable()->newComp(e);
            parts->setSprite(&cells[0]);
            parts->setVisible(true);
            for (int i = 0; i < 2; ++i) {
                const gfx::Tex2d& c = cells[i == 0 ? 0 : 2];
                parts->addPartSprite({30.0f + 16.0f * i, 16.0f, 8, 8, c.region[0], 0, c.region[2], 1});
            }
            db->getTransformTable()->newComp(e);
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> shot = test::readBack(world, 0, 0, 64, 32, gfx::LAYER_FRONT);
    ASSERT_EQ(shot.size(), 64u * 32u * 4u);
    expectPixel(at(shot, 64, 32, 8, 8), 0, 255, 0, 255);
    expectPixel(at(shot, 64, 32, 8, 24), 0, 0, 255, 255);  // the flipbook's frame 0
    expectPixel(at(shot, 64, 32, 30, 16), 255, 0, 0, 255);
    expectPixel(at(shot, 64, 32, 46, 16), 0, 0, 255, 255);
    expectPixel(at(shot, 64, 32, 20, 8), 0, 0, 0, 0);
    std::filesystem::remove(path);
}

// Drawables of several kinds draw in one order by z order, not kind after kind: a shape between
// two sprites lies over the lower one and under the upper one.
TEST_F(EngineGl, SpritesAndShapesInterleaveByZOrder)
{
    const std::string path = writeStrip("zuv_sprite_cells.png", {0, 2});  // red, blue
    test::HeadlessWindow& window = makeWindow(48, 16);
    bind(window);
    gfx::Tex2d cells[2];
    view->onUpdate = [&](gfx::IWorld*) {
        if (gfx::Tex2d* strip = cells[0].width ? nullptr : world->loadTex(path, 0, 0, 0)) {
            // Red over x 4 .. 20 at z 5, the shape over x 10 .. 30 at z 6, blue over x 20 .. 36 at z 7.
            for (int i = 0; i < 2; ++i) {
                cells[i] = cellOf(*strip, i, 2);
                const uint32_t e = world->newEntity();
                gfx::SpriteComp* s = world->getDB()->getSpriteTable()->newComp(e);
                s->setSprite(&cells[i]);
                s->setSize({16, 12});
                s->setZOrder(static_cast<uint16_t>(5 + 2 * i));
                s->setVisible(true);
                world->getDB()->getTransformTable()->newComp(e)->setPosition({12.0f + 16.0f * i, 8});
            }
            test::addQuad(world, 10, 2, 20, 12, test::abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED, 6);
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> shot = test::readBack(world, 0, 0, 48, 16, gfx::LAYER_FRONT);
    ASSERT_EQ(shot.size(), 48u * 16u * 4u);
    expectPixel(at(shot, 48, 16, 6, 8), 255, 0, 0, 255);
    expectPixel(at(shot, 48, 16, 15, 8), 0, 255, 0, 255);   // the shape over the lower sprite
    expectPixel(at(shot, 48, 16, 25, 8), 0, 0, 255, 255);   // the upper sprite over the shape
    expectPixel(at(shot, 48, 16, 42, 8), 0, 0, 0, 0);
    std::filesystem::remove(path);
}

// A flipbook keeps drawing awake with nothing else asking for frames, past the end of a pass
// that does not loop (the engine starts it again), until it is deleted.
TEST_F(EngineGl, AFlipbookKeepsDrawingAwakeUntilItIsDeleted)
{
    test::HeadlessWindow& window = makeWindow(16, 16);
    std::atomic<int> updates{0};
    view->quiet = true;  // only the world keeps drawing awake
    view->onUpdate = [&](gfx::IWorld*) {
        world->updateFrame();
        ++updates;
    };
    bind(window);
    gfx::Tex2d cells[2];
    gfx::DB* db = world->getDB();
    uint32_t e = 0;
    onRender([&] {
        e = world->newEntity();
        db->getSpriteTable()->newComp(e)->setSprite(&cells[0]);  // not shown: only its frames count
        db->getTransformTable()->newComp(e);
        gfx::Tex2d* frames[2] = {&cells[0], &cells[1]};
        world->getAnimationSystem()->getSpriteEngine()->newAnimation("pass", frames, 2);
        gfx::anim::frame::FlipbookComp* book = db->getFlipbookTable()->newComp(e);
        book->name = "pass";
        book->interval = 0;  // a step every frame
    });
    // The display asks for a frame every refresh; a resting thread draws none of them.
    std::atomic<bool> paced{true};
    std::thread display([&] {
        while (paced) {
            Brush2::RenderThread::get()->requestRender();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    });
    const int from = updates;
    EXPECT_TRUE(test::eventually([&] { return updates - from >= 20; }, std::chrono::seconds(10)))
        << "drawing rested after " << updates - from << " frames";
    paced = false;
    display.join();
    int steps = 0;
    onRender([&] {
        steps = db->getFlipbookTable()->comp(e)->steps;
        db->getFlipbookTable()->deleteComp(e);
    });
    EXPECT_GE(steps, 20);
    EXPECT_TRUE(test::pumpUntil([&] { return world->isQuiet(); }));
    onRender([&] {
        db->getSpriteTable()->deleteComp(e);
        view->onUpdate = nullptr;  // what it counted with is gone
    });
}

// A tween keeps drawing awake while it runs or owes its end call; a stopped one (which keeps
// endPending set) waits for its owner and lets drawing rest.
TEST_F(EngineGl, TweensKeepDrawingAwakeOnlyWhileTheyOweACall)
{
    test::HeadlessWindow& window = makeWindow(16, 16);
    bind(window);
    ASSERT_TRUE(test::pumpUntil([&] { return world->isQuiet(); }));
    gfx::DB* db = world->getDB();
    bool running = true, stopped = false, finished = true, ended = false;
    onRender([&] {
        const uint32_t e = world->newEntity();
        gfx::anim::tween::TweenComp* t = db->getTweenTable()->newComp(e);
        t->setDuration(0.1f);
        t->setRepeat(-1, gfx::anim::tween::Restart);
        t->forward();
        running = world->isQuiet();
        t->stop();
        stopped = world->isQuiet();
        t->forward();
        gfx::anim::tween::TweenEngine tweens;
        tweens.setTable(db->getTweenTable());
        tweens.animate(t, 1.0f);  // past its one pass: finished, the end call still owed
        finished = world->isQuiet();
        tweens.update(0);  // makes the end call
        ended = world->isQuiet();
        db->getTweenTable()->deleteComp(e);
        world->destroyEntity(e);
    });
    EXPECT_FALSE(running);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(ended);
}
