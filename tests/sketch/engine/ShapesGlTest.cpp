// 2-D shapes drawn through the world's batching on llvmpipe, read back from the layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../support/EngineFixture.h"
#include "../support/QuadStrokes.h"
#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"

using test::abgr;
using test::addQuad;
using test::at;
using test::EngineGl;
using test::expectPixel;
using test::onRender;

TEST_F(EngineGl, StrokesLandWithTheirColoursAndTransforms)
{
    test::HeadlessWindow& window = makeWindow(96, 48);
    bind(window);
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            addQuad(world, 4, 4, 20, 20, abgr(255, 0, 0, 255), gfx::BLEND_PREMULTIPLIED)->setStable(gfx::STABLE_DONE);
            gfx::Shape2dComp* moved = addQuad(world, 4, 4, 20, 20, abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED);
            gfx::Transform* t = world->getDB()->getTransformTable()->newComp(moved->getEntity());
            t->setPosition({40, 20});
            addQuad(world, 70, 4, 20, 20, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED)->setVisible(false);
        }
        world->updateFrame();
    };
    // Twice: the settled stroke is built in one frame and drawn from the cache later.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> px = test::readBack(world, 0, 0, 96, 48);
        ASSERT_EQ(px.size(), 96u * 48u * 4u);
        expectPixel(at(px, 96, 48, 10, 10), 255, 0, 0, 255);
        expectPixel(at(px, 96, 48, 50, 30), 0, 255, 0, 255);
        expectPixel(at(px, 96, 48, 10, 30), 0, 0, 0, 0);
        expectPixel(at(px, 96, 48, 80, 10), 0, 0, 0, 0);  // invisible
    }
}

TEST_F(EngineGl, EachBlendModeGivesItsPixel)
{
    constexpr int kModes = 16;
    test::HeadlessWindow& window = makeWindow(kModes * 4, 4);
    bind(window);
    const float d[4] = {64 / 255.f, 128 / 255.f, 192 / 255.f, 1};
    const float s[4] = {128 / 255.f, 64 / 255.f, 0, 128 / 255.f};
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            for (int b = 0; b < kModes; ++b) {
                const float x = static_cast<float>(b * 4);
                addQuad(world, x, 0, 4, 4, abgr(64, 128, 192, 255), gfx::BLEND_REPLACE, 0);
                addQuad(world, x, 0, 4, 4, abgr(128, 64, 0, 128), static_cast<gfx::Blend>(b), 1,
                        static_cast<uint16_t>(b));
            }
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, kModes * 4, 4, gfx::LAYER_FRONT);
    ASSERT_EQ(px.size(), static_cast<size_t>(kModes) * 16u * 4u);
    auto expected = [&](int mode, int i) -> float {
        const float S = s[i], D = d[i], sa = s[3], da = d[3];
        switch (mode) {
        case 0: case 9: return S;
        case 1: return S + D;
        case 2: case 15: return S * sa + D * (1 - sa);
        case 3: return std::min(S, D);
        case 4: case 11: return std::max(S, D);
        case 5: return S * D;
        case 6: case 13: case 14: return S + D * (1 - sa);
        case 7: return S + D * (1 - S);
        case 8: return S * D - D * (1 - D);
        case 10: return S * (1 - da) + D;
        case 12: return i == 3 ? da : S * sa + D * (1 - sa);
        default: return -1;
        }
    };
    for (int mode = 0; mode < kModes; ++mode) {
        const uint8_t* p = at(px, kModes * 4, 4, mode * 4 + 2, 2);
        for (int i = 0; i < 4; ++i) {
            const float want = std::clamp(expected(mode, i), 0.0f, 1.0f) * 255.0f;
            EXPECT_NEAR(p[i], want, 3.0) << "blend " << mode << " channel " << i;
        }
    }
}

TEST_F(EngineGl, ThreeHundredUnbatchableStrokesInOneFrameAllLand)
{
    test::HeadlessWindow& window = makeWindow(160, 32);
    bind(window);
    bool built = false;
    int batches = 0;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            for (int i = 0; i < 300; ++i) {
                const float x = static_cast<float>((i % 40) * 4), y = static_cast<float>((i / 40) * 4);
                addQuad(world, x, y, 2, 2, abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED, 0,
                        static_cast<uint16_t>(i));
            }
        }
        gfx::g_State.resetBatchCounters();
        world->updateFrame();
        batches = gfx::g_State.batchesFlushed;
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 160, 32);
    ASSERT_EQ(px.size(), 160u * 32u * 4u);
    int landed = 0;
    for (int i = 0; i < 300; ++i) {
        const uint8_t* p = at(px, 160, 32, (i % 40) * 4, (i / 40) * 4);
        if (p[1] > 0xF0 && p[0] < 0x10) ++landed;
    }
    EXPECT_EQ(landed, 300);
    onRender([&] { EXPECT_EQ(batches, 300); });
}

TEST_F(EngineGl, ASettledStrokeRebuiltWithoutClosingShowsItsNewGeometry)
{
    // A selected rectangle is rebuilt with its frame and closed; deselected, it is rebuilt without
    // the frame and not closed again: the cached batch must not keep the frame on screen.
    test::HeadlessWindow& window = makeWindow(64, 32);
    bind(window);
    gfx::Shape2dComp* stroke = nullptr;
    int frame = 0;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!stroke) {
            stroke = addQuad(world, 4, 4, 8, 8, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED);
            const float xs[4] = {40, 48, 48, 40}, ys[4] = {4, 4, 12, 12};
            for (int i = 0; i < 4; ++i) {
                gfx::PosTexColorVertex v{};
                v.init(xs[i], ys[i], -2, -2, abgr(128, 128, 128, 255));  // the "frame"
                stroke->addVertex(v);
            }
            stroke->setBound({4, 4, 48, 12});
            stroke->setStable(gfx::STABLE_DONE);
        } else if (++frame == 3) {
            stroke->clear();  // rebuilt without the frame, left as it was
            const float xs[4] = {4, 12, 12, 4}, ys[4] = {4, 4, 12, 12};
            for (int i = 0; i < 4; ++i) {
                gfx::PosTexColorVertex v{};
                v.init(xs[i], ys[i], -2, -2, abgr(0, 0, 255, 255));
                stroke->addVertex(v);
            }
        }
        world->updateFrame();
    };
    std::vector<uint8_t> px = test::readBack(world, 0, 0, 64, 32);
    expectPixel(at(px, 64, 32, 44, 8), 128, 128, 128, 255);
    onRender([&] { EXPECT_EQ(stroke->getStable(), gfx::STABLE_CACHED); });
    test::eventually([&] {
        int f = 0;
        onRender([&] { f = frame; });
        if (f < 3) Brush2::RenderThread::get()->requestRender();
        return f >= 3;
    });
    px = test::readBack(world, 0, 0, 64, 32);
    expectPixel(at(px, 64, 32, 44, 8), 0, 0, 0, 0);
    expectPixel(at(px, 64, 32, 8, 8), 0, 0, 255, 255);
}

TEST_F(EngineGl, APageFarPastTenThousandStrokesStillDrawsItsLastOne)
{
    // Each stroke holds a 2-D shape and a transform, as a pen stroke does; the tables once
    // stopped at 10240 and the ink after that never appeared, and a frame's draw list once
    // addressed no more than 65536 components of a table.
    test::HeadlessWindow& window = makeWindow(64, 32);
    bind(window);
    const int strokes = 70000;
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            for (int i = 0; i < strokes; ++i) {
                const bool last = i == strokes - 1;
                gfx::Shape2dComp* c = addQuad(world, last ? 40.f : static_cast<float>(i % 30), last ? 10.f : 2.f,
                                              last ? 8.f : 1.f, last ? 8.f : 1.f,
                                              last ? abgr(255, 0, 0, 255) : abgr(0, 0, 255, 255),
                                              gfx::BLEND_PREMULTIPLIED, 1, last ? 1 : 0);
                ASSERT_NE(c, nullptr) << i;
                ASSERT_NE(world->getDB()->getTransformTable()->newComp(c->getEntity()), nullptr) << i;
            }
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 64, 32);
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    expectPixel(at(px, 64, 32, 44, 14), 255, 0, 0, 255);
    expectPixel(at(px, 64, 32, 5, 2), 0, 0, 255, 255);
}

TEST_F(EngineGl, AStrokeUnderAVideoEffectIsBlurredOntoItsLayerAlsoAfterResize)
{
    test::HeadlessWindow& window = makeWindow(40, 40);
    bind(window);
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            gfx::Shape2dComp* dot = addQuad(world, 20, 20, 1, 1, abgr(255, 255, 255, 255), gfx::BLEND_ADD);
            dot->setBound({10, 10, 30, 30});  // the composite is limited to the bound
            gfx::VideoEffectComp* blur = world->getDB()->getVideoEffectTable()->newComp(dot->getEntity());
            EXPECT_EQ(blur->strength, 2.0f);
            EXPECT_EQ(blur->taps, 4);
            // An unblurred neighbour far away keeps its sharp edge.
            addQuad(world, 2, 2, 4, 4, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED);
        }
        world->updateFrame();
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            window.width = 48;
            Brush2::RenderThread::get()->postUpdateSize();
        }
        const int w = round == 0 ? 40 : 48;
        const std::vector<uint8_t> px = test::readBack(world, 0, 0, w, 40, gfx::LAYER_FRONT);
        ASSERT_EQ(px.size(), static_cast<size_t>(w) * 40u * 4u);
        const uint8_t* centre = at(px, w, 40, 20, 20);
        EXPECT_LT(centre[0], 200) << round;  // spread out
        EXPECT_GT(centre[0], 0) << round;
        EXPECT_GT(at(px, w, 40, 22, 20)[0], 0) << "along x, round " << round;
        EXPECT_GT(at(px, w, 40, 20, 22)[0], 0) << "along y, round " << round;
        EXPECT_EQ(at(px, w, 40, 20, 20)[0], at(px, w, 40, 20, 20)[3]) << "premultiplied";
        EXPECT_EQ(at(px, w, 40, 35, 35)[3], 0) << round;
        EXPECT_EQ(at(px, w, 40, 20, 31)[3], 0) << "outside the bound, round " << round;
        expectPixel(at(px, w, 40, 3, 3), 0, 0, 255, 255);
    }
}

// The composite of a blurred stroke is limited to its bound where the stroke is drawn on
// screen: on a panned board, and with the bound reaching left of the window's edge.
TEST_F(EngineGl, ABlurredStrokeIsCompositedWhereItIsDrawnOnAPannedBoard)
{
    struct Case {
        const char* name;
        float dotX;        // the stroke, in board units
        geom::Rect bound;  // in board units
        int seenX;         // on screen, the board panned by 30
    };
    const Case cases[] = {
        {"inside the window", 10, {0, 10, 20, 30}, 40},
        {"bound left of the window", -28, {-38, 10, -18, 30}, 2},
    };
    test::HeadlessWindow& window = makeWindow(64, 40);
    bind(window);
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            world->getCamera()->translate(30, 0);
            uint16_t batch = 0;
            for (const Case& c : cases) {
                // Batched apart: each with its own bound.
                gfx::Shape2dComp* dot =
                    addQuad(world, c.dotX, 20, 1, 1, abgr(255, 255, 255, 255), gfx::BLEND_ADD, 0, ++batch);
                dot->setBound(c.bound);
                world->getDB()->getVideoEffectTable()->newComp(dot->getEntity());
            }
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 64, 40, gfx::LAYER_FRONT);
    ASSERT_EQ(px.size(), 64u * 40u * 4u);
    for (const Case& c : cases) {
        EXPECT_GT(at(px, 64, 40, c.seenX, 20)[3], 0) << c.name;
        EXPECT_GT(at(px, 64, 40, c.seenX + 2, 20)[3], 0) << "spread along x, " << c.name;
        EXPECT_EQ(at(px, 64, 40, c.seenX, 32)[3], 0) << "outside the bound, " << c.name;
    }
}

// A frame of the same draws over unchanged buffers and textures is presented as the frame
// before left it, undrawn; any change — a stroke recoloured in its cached buffer, a new stroke,
// a move, another background — is drawn.
TEST_F(EngineGl, AnUnchangedFrameIsPresentedUndrawnAndEveryChangeIsDrawn)
{
    test::HeadlessWindow& window = makeWindow(64, 32);
    bind(window);
    world->setBackgroundColor(0xFFFF0000);  // blue
    gfx::Shape2dComp* stroke = nullptr;
    std::function<void()> change;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!stroke) {
            stroke = addQuad(world, 4, 4, 20, 20, abgr(255, 0, 0, 255), gfx::BLEND_PREMULTIPLIED);
            stroke->setStable(gfx::STABLE_DONE);
        }
        if (change) change();
        change = nullptr;
        world->updateFrame();
    };
    auto reused = [] { return rkit::getStats()->framesReused; };
    // Settled: frames come from the targets as they stand, and read back as drawn.
    uint32_t before = 0;
    onRender([&] { before = reused(); });
    ASSERT_TRUE(test::pumpUntil([&] { return reused() > before + 2; }));
    std::vector<uint8_t> px = test::readBack(world, 0, 0, 64, 32);
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    expectPixel(at(px, 64, 32, 10, 10), 255, 0, 0, 255);
    expectPixel(at(px, 64, 32, 40, 10), 0, 0, 255, 255);

    struct Case {
        const char* name;
        std::function<void()> change;
        int x, y;
        int r, g, b;
    };
    gfx::Shape2dComp* added = nullptr;
    const Case cases[] = {
        {"recoloured in place",
         [&] {
             for (uint32_t i = 0; i < stroke->getVertex()->size(); ++i)
                 stroke->getVertex()->getData()[i].color = abgr(255, 255, 0, 255);
             stroke->setStable(gfx::STABLE_DONE);
         },
         10, 10, 255, 255, 0},
        {"a new stroke",
         [&] {
             added = addQuad(world, 30, 4, 10, 10, abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED);
             added->setStable(gfx::STABLE_DONE);
         },
         34, 8, 0, 255, 0},
        {"moved", [&] { world->getDB()->getTransformTable()->newComp(added->getEntity())->setPosition({12, 12}); },
         46, 20, 0, 255, 0},
        {"another background", nullptr, 60, 2, 255, 255, 255},
    };
    for (const Case& c : cases) {
        int updates = 0;
        onRender([&] {
            before = reused();
            updates = view->updates;
            if (c.change)
                change = c.change;  // while the frame is drawn
            else
                world->setBackgroundColor(0xFFFFFFFF);  // before it
        });
        // The next frame is drawn, then the picture settles again.
        ASSERT_TRUE(test::pumpUntil([&] { return view->updates > updates; })) << c.name;
        onRender([&] { EXPECT_EQ(reused(), before) << c.name; });
        ASSERT_TRUE(test::pumpUntil([&] { return reused() > before; })) << c.name;
        px = test::readBack(world, 0, 0, 64, 32);
        ASSERT_EQ(px.size(), 64u * 32u * 4u) << c.name;
        expectPixel(at(px, 64, 32, c.x, c.y), c.r, c.g, c.b, 255);
    }
}

TEST_F(EngineGl, PastTheTopZOrderALaterStrokeStaysOnTop)
{
    // A page's z-order counters stop at 65535; strokes given it then once sorted by batch id (a
    // pen of a lower batch id went under every earlier stroke) or by table position.
    test::HeadlessWindow& window = makeWindow(32, 16);
    bind(window);
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            addQuad(world, 2, 2, 20, 12, abgr(255, 0, 0, 255), gfx::BLEND_PREMULTIPLIED, 0xFFFF, 7);
            addQuad(world, 8, 2, 20, 12, abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED, 0xFFFF, 1);
            // One below the top keeps its place under both.
            addQuad(world, 0, 0, 32, 16, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED, 0xFFFE, 9);
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 32, 16);
    ASSERT_EQ(px.size(), 32u * 16u * 4u);
    expectPixel(at(px, 32, 16, 4, 8), 255, 0, 0, 255);
    expectPixel(at(px, 32, 16, 15, 8), 0, 255, 0, 255);
    expectPixel(at(px, 32, 16, 30, 1), 0, 0, 255, 255);
}
