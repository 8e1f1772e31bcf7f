// Finished strokes kept in a picture of their own on llvmpipe: the picture shows what drawing
// every stroke each frame shows, is drawn again only when what it shows changes, and a world
// where nothing changes stops drawing until something wakes it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "../support/EngineFixture.h"
#include "../support/QuadStrokes.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/rkit/rkit.h"

using test::abgr;
using test::at;
using test::EngineGl;
using test::expectPixel;
using test::onRender;

namespace {

constexpr int kW = 64, kH = 32;

// A quad stroke, finished unless said otherwise.
gfx::Shape2dComp* addQuad(gfx::World* world, float x, float y, float w, float h, uint32_t colour,
                          gfx::Blend blend = gfx::BLEND_PREMULTIPLIED, gfx::Stable stable = gfx::STABLE_DONE,
                          uint16_t zOrder = 1)
{
    gfx::Shape2dComp* c = test::addQuad(world, x, y, w, h, colour, blend, zOrder);
    c->setStable(stable);
    return c;
}

// A page of overlapping strokes in blend modes that read what lies under them, one of them
// moved by a transform, and a stroke being drawn (never finished) on top.
void buildPage(gfx::World* world)
{
    const gfx::Blend blends[] = {gfx::BLEND_PREMULTIPLIED, gfx::BLEND_ALPHA, gfx::BLEND_MULTIPLY, gfx::BLEND_MAX,
                                 gfx::BLEND_SUBTRACT,      gfx::BLEND_SCREEN, gfx::BLEND_ADD};
    int i = 0;
    for (gfx::Blend b : blends) {
        addQuad(world, 2.0f + 7 * i, 3.0f + (i % 3) * 5, 14, 12, abgr(40 * i, 200 - 25 * i, 90, 160 + 12 * i), b);
        ++i;
    }
    gfx::Shape2dComp* moved = addQuad(world, 1, 1, 9, 9, abgr(250, 250, 20, 200));
    world->getDB()->getTransformTable()->newComp(moved->getEntity())->setPosition({40, 18});
    addQuad(world, 20, 10, 30, 6, abgr(10, 10, 240, 128), gfx::BLEND_PREMULTIPLIED, gfx::STABLE_NONE, 2);
}

// The view's frames each take the first of `frames` (run before the frame is drawn), until none is left.
void playFrames(test::FakeBrushView& view, gfx::World* world, std::vector<std::function<void()>>& frames)
{
    view.onUpdate = [world, &frames](gfx::IWorld*) {
        if (!frames.empty()) {
            if (frames.front()) frames.front()();
            frames.erase(frames.begin());
        }
        world->updateFrame();
    };
}

struct Counts {
    int redraws = 0, appends = 0, parts = 0, count = 0;
};

Counts counts(gfx::World* world)
{
    Counts c;
    onRender([&] {
        gfx::RenderSystem* rs = world->getRenderSystem();
        c = {rs->settledRedraws(), rs->settledAppends(), rs->settledPartials(), rs->settledCount()};
    });
    return c;
}

// The same bytes in a read-back of the layer as in the reference.
void expectSamePixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int layer)
{
    ASSERT_EQ(got.size(), static_cast<size_t>(kW * kH * 4));
    ASSERT_EQ(want.size(), got.size());
    int differ = 0, first = -1;
    for (size_t k = 0; k < got.size(); ++k)
        if (got[k] != want[k]) {
            if (first < 0) first = static_cast<int>(k);
            ++differ;
        }
    EXPECT_EQ(differ, 0) << "layer " << layer << ", first at pixel " << first / 4 << ": "
                         << (first >= 0 ? int(got[first]) : 0) << " vs " << (first >= 0 ? int(want[first]) : 0);
}

// The main and front layers as they are now.
std::array<std::vector<uint8_t>, 2> readLayers(gfx::World* world)
{
    return {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN), test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
}

// Frames until `frames` more were drawn.
void drawFrames(test::FakeBrushView& view, int frames)
{
    const int until = view.updates + frames;
    ASSERT_TRUE(test::pumpUntil([&] { return view.updates >= until; }));
}

// The main and front layers as they are now against the same with every stroke drawn each
// frame; the picture is on again afterwards (and so drawn anew at the next frame).
void expectAsDrawnLive(gfx::World* world, test::FakeBrushView& view)
{
    const std::vector<uint8_t> picture[2] = {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN),
                                             test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
    onRender([&] { world->getRenderSystem()->setSettledInk(false); });
    drawFrames(view, 3);
    const std::vector<uint8_t> everyFrame[2] = {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN),
                                                test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
    onRender([&] { world->getRenderSystem()->setSettledInk(true); });
    for (int layer = 0; layer < 2; ++layer) expectSamePixels(picture[layer], everyFrame[layer], layer);
}

}  // namespace

TEST_F(EngineGl, TheSettledPictureShowsWhatDrawingEveryStrokeShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    onRender([&] { buildPage(world); });
    gfx::Shape2dTable* shapes = world->getDB()->getShape2dTable();
    auto nth = [&](uint32_t j) { return shapes->at(j); };
    // Each change made while the picture stands (so that it is drawn again in part, or anew),
    // then both layers a read-back can ask for compared with every stroke drawn each frame.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool inPart;  // drawn again within a rectangle of the picture
    };
    const Step steps[] = {
        {"as built", [] {}, false},
        {"a stroke under others hidden", [&] { nth(2)->setVisible(false); }, true},
        {"a stroke under others rebuilt smaller", [&] {
             gfx::Shape2dComp* c = nth(4);
             c->clear();
             const float xs[4] = {30, 36, 36, 30}, ys[4] = {10, 10, 14, 14};
             for (int k = 0; k < 4; ++k) {
                 gfx::PosTexColorVertex v{};
                 v.init(xs[k], ys[k], -2, -2, abgr(200, 30, 30, 220));
                 c->addVertex(v);
             }
         }, true},
        {"a stroke under others moved", [&] {
             world->getDB()->getTransformTable()->newComp(nth(1)->getEntity())->setPosition({6, 4});
         }, true},
        {"the camera moved", [&] { world->getCamera()->translate(3, 2); }, false},  // within the margin
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int partsBefore = [&] {
            int n = 0;
            onRender([&] { n = world->getRenderSystem()->settledPartials(); });
            return n;
        }();
        onRender(step.change);
        drawFrames(*view, 3);
        int parts = 0;
        onRender([&] { parts = world->getRenderSystem()->settledPartials() - partsBefore; });
        EXPECT_EQ(parts, step.inPart ? 1 : 0);
        EXPECT_GT(counts(world).count, 5) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
        drawFrames(*view, 3);  // the picture drawn anew before the next change
    }
}

// The looks and the draw order kept between frames see every change to a stroke, its transform
// and the tables: after each, the picture shows what drawing every stroke each frame shows.
TEST_F(EngineGl, TheKeptLooksAndOrderSeeEveryChange)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    std::vector<uint32_t> e;
    onRender([&] {
        buildPage(world);
        world->getDB()->getShape2dTable()->foreach([&](uint32_t, gfx::Shape2dComp* c) { e.push_back(c->getEntity()); });
    });
    ASSERT_EQ(e.size(), 9u);  // seven blends, the moved one (7), the one being drawn (8)
    gfx::DB* db = world->getDB();
    auto shape = [&](int i) { return db->getShape2dTable()->comp(e[static_cast<size_t>(i)]); };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a stroke's transform moved again", [&] { db->getTransformTable()->comp(e[7])->setPosition({30, 4}); }},
        {"a stroke's transform deleted", [&] { db->getTransformTable()->deleteComp(e[7]); }},
        {"a transform given to a stroke without one", [&] { db->getTransformTable()->newComp(e[3])->setPosition({9, 7}); }},
        {"a stroke's blend changed", [&] { shape(2)->setBlend(gfx::BLEND_SCREEN); }},
        {"a stroke reordered among the others", [&] { shape(0)->setBatchId(1); }},
        {"a stroke put on the back layer", [&] { shape(4)->setLayer(gfx::LAYER_BACK); }},
        {"vertices taken off a stroke", [&] { shape(5)->removeVertex(1); }},
        {"a stroke deleted, the last one moved into its place", [&] { db->getShape2dTable()->deleteComp(e[1]); }},
        {"the moved-in stroke finished", [&] { shape(8)->setStable(gfx::STABLE_DONE); }},
    };
    drawFrames(*view, 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        onRender(step.change);
        drawFrames(*view, 3);
        EXPECT_GT(counts(world).count, 0) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
        drawFrames(*view, 3);  // the picture drawn anew before the next change
    }
}

TEST_F(EngineGl, TheSettledPictureIsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    std::function<void()> change;
    view->onUpdate = [&](gfx::IWorld*) {
        if (change) change();
        change = nullptr;
        world->updateFrame();
    };
    // Entities: a component's address holds only until the table changes.
    uint32_t left = 0, middle = 0, top = 0;
    auto shape = [&](uint32_t e) { return world->getDB()->getShape2dTable()->comp(e); };
    onRender([&] {
        left = addQuad(world, 2, 2, 10, 10, abgr(255, 0, 0, 255))->getEntity();
        middle = addQuad(world, 20, 2, 10, 10, abgr(0, 255, 0, 255))->getEntity();
    });
    drawFrames(*view, 3);
    struct Case {
        const char* name;
        std::function<void()> change;
        int redraws, appends, parts;  // the picture drawn anew, drawn on, drawn again in part
        int x, y, r, g, b, a;  // a pixel that shows the change
    };
    const Case cases[] = {
        {"nothing", [] {}, 0, 0, 0, 25, 7, 0, 255, 0, 255},
        {"a stroke finished on top",
         [&] {
             top = addQuad(world, 40, 2, 10, 10, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED, gfx::STABLE_DONE, 3)
                       ->getEntity();
         },
         0, 1, 0, 45, 7, 0, 0, 255, 255},
        {"a stroke under others erased", [&] { shape(middle)->setVisible(false); }, 0, 0, 1, 25, 7, 0, 0, 0, 0},
        {"a stroke rebuilt", [&] {
             gfx::Shape2dComp* c = shape(left);
             c->clear();
             const float xs[4] = {2, 6, 6, 2}, ys[4] = {20, 20, 30, 30};
             for (int i = 0; i < 4; ++i) {
                 gfx::PosTexColorVertex v{};
                 v.init(xs[i], ys[i], -2, -2, abgr(255, 0, 0, 255));
                 c->addVertex(v);
             }
         }, 0, 0, 1, 7, 7, 0, 0, 0, 0},
        {"a stroke moved", [&] { world->getDB()->getTransformTable()->newComp(top)->setPosition({0, 16}); },
         0, 0, 1, 45, 23, 0, 0, 255, 255},
        {"the view moved", [&] { world->getCamera()->translate(-4, 0); }, 0, 0, 0, 41, 23, 0, 0, 255, 255},
        {"a stroke being drawn on top", [&] {
             addQuad(world, 30, 20, 6, 6, abgr(255, 255, 0, 255), gfx::BLEND_PREMULTIPLIED, gfx::STABLE_NONE, 4);
         }, 0, 0, 0, 29, 22, 255, 255, 0, 255},
        {"the view zoomed", [&] { world->getCamera()->scale(2, 2, 0, 0); }, 1, 0, 0, 41, 23, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Counts before = counts(world);
        onRender([&] { change = c.change; });
        drawFrames(*view, 4);
        const Counts after = counts(world);
        EXPECT_EQ(after.redraws - before.redraws, c.redraws) << c.name;
        EXPECT_EQ(after.appends - before.appends, c.appends) << c.name;
        EXPECT_EQ(after.parts - before.parts, c.parts) << c.name;
        const std::vector<uint8_t> px = test::readBack(world, 0, 0, kW, kH);
        ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4)) << c.name;
        SCOPED_TRACE(c.name);
        expectPixel(at(px, kW, kH, c.x, c.y), c.r, c.g, c.b, c.a);
    }
}

// A page switch hides one page's strokes and shows the other's: the picture of the page left is
// kept, and a switch back to it as it was lays it on again instead of drawing it anew.
TEST_F(EngineGl, APageShownAgainAsItWasIsLaidOnFromItsKeptPicture)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    std::vector<uint32_t> first, second;  // the two pages' strokes
    auto shape = [&](uint32_t e) { return world->getDB()->getShape2dTable()->comp(e); };
    onRender([&] {
        for (int i = 0; i < 6; ++i)
            first.push_back(addQuad(world, 2.0f + 9 * i, 3.0f + (i % 3) * 6, 14, 12,
                                    abgr(40 * i, 200 - 25 * i, 90, 200), i % 2 ? gfx::BLEND_MULTIPLY : gfx::BLEND_PREMULTIPLIED)
                                ->getEntity());
        for (int i = 0; i < 4; ++i)
            second.push_back(addQuad(world, 5.0f + 12 * i, 14, 10, 10, abgr(220, 30 * i, 200, 255))->getEntity());
        for (uint32_t e : second) shape(e)->setVisible(false);
    });
    auto show = [&](const std::vector<uint32_t>& page, bool on) {
        return [&, on] {
            for (uint32_t e : page) shape(e)->setVisible(on);
        };
    };
    // A switch in one frame, as the view makes it.
    auto turn = [&](const std::vector<uint32_t>& from, const std::vector<uint32_t>& to) {
        return [&] {
            for (uint32_t e : from) shape(e)->setVisible(false);
            for (uint32_t e : to) shape(e)->setVisible(true);
        };
    };
    struct Step {
        const char* name;
        std::vector<std::function<void()>> frames;  // one a frame, a few frames apart
        int redraws, appends;  // over all of them
    };
    const Step steps[] = {
        {"back from an empty page", {show(first, false), show(first, true)}, 0, 0},
        {"back from a page of strokes", {turn(first, second), turn(second, first)}, 1, 0},
        {"to and fro twice", {turn(first, second), turn(second, first), turn(first, second), turn(second, first)}, 1, 0},
        {"back after a stroke of it was rebuilt meanwhile",
         {show(first, false),
          [&] {
              gfx::Shape2dComp* c = shape(first[2]);
              c->clear();
              const float xs[4] = {30, 40, 40, 30}, ys[4] = {20, 20, 28, 28};
              for (int k = 0; k < 4; ++k) {
                  gfx::PosTexColorVertex v{};
                  v.init(xs[k], ys[k], -2, -2, abgr(200, 30, 30, 220));
                  c->addVertex(v);
              }
          },
          show(first, true)},
         1, 0},
        {"back after a stroke was finished on it meanwhile",
         {show(first, false),
          [&] {
              gfx::Shape2dComp* c = addQuad(world, 44, 4, 8, 8, abgr(0, 0, 255, 255), gfx::BLEND_PREMULTIPLIED,
                                            gfx::STABLE_DONE, 3);
              c->setVisible(false);
              first.push_back(c->getEntity());
          },
          show(first, true)},
         0, 1},
        {"back after the view moved", {show(first, false), [&] { world->getCamera()->translate(3, 2); }, show(first, true)}, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        drawFrames(*view, 3);
        const Counts before = counts(world);
        for (const std::function<void()>& change : step.frames) {
            onRender(change);
            drawFrames(*view, 3);
        }
        const Counts after = counts(world);
        EXPECT_EQ(after.redraws - before.redraws, step.redraws);
        EXPECT_EQ(after.appends - before.appends, step.appends);
        EXPECT_GT(after.count, 3) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
    }
}

// Quads beyond every edge, in three blends and at parts of pixels.
static void addEdgeQuads(gfx::World* world)
{
    addQuad(world, -20, 4, 30, 5, abgr(200, 40, 120, 180), gfx::BLEND_MULTIPLY);
    addQuad(world, 50.3f, -12, 25, 20.6f, abgr(30, 160, 60, 220));
    addQuad(world, 8.5f, 26, 40, 15, abgr(90, 20, 200, 150), gfx::BLEND_SCREEN);
}

// The view moved over a page wider than the window, frame after frame as a drag moves it: within
// the margin drawn around the window nothing is drawn, past it the picture is moved and only what
// the move uncovers is drawn, and it shows what drawing the page there shows, however many moves
// it was carried through.
TEST_F(EngineGl, AMovedViewShowsWhatDrawingThePageThereShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    constexpr int kMargin = 6;
    std::vector<glm::vec2> moves;  // one a frame, by the camera's translation
    glm::vec2 at{0, 0};
    view->onUpdate = [&](gfx::IWorld*) {
        if (!moves.empty()) {
            at += moves.front();
            moves.erase(moves.begin());
            world->getCamera()->translate(at.x, at.y);
        }
        world->updateFrame();
    };
    onRender([&] {
        buildPage(world);
        // Beyond every edge, over the strips a move uncovers, slanted and at parts of pixels.
        addEdgeQuads(world);
        gfx::Shape2dComp* slanted = addQuad(world, 30, 20, 30, 4, abgr(240, 120, 0, 255));
        world->getDB()->getTransformTable()->newComp(slanted->getEntity())->setRotation(25, {45, 22});
        // Wholly in the margin right of and below the window.
        addQuad(world, 66, 10, 3, 6, abgr(20, 200, 200, 230));
        addQuad(world, 20, 33, 6, 3, abgr(220, 60, 20, 200), gfx::BLEND_SCREEN);
        world->getRenderSystem()->setSettledMargin(kMargin);
    });
    struct Step {
        const char* name;
        std::vector<glm::vec2> moves;
        int parts, redraws;  // the picture moved (drawn again in part), drawn anew
    };
    const Step steps[] = {
        {"right and down, within the margin", {{2, 1}}, 0, 0},
        {"onto the strokes that lay in the margin only", {{-6, -4}}, 0, 0},
        {"past the margin", {{-kMargin - 1, 0}}, 1, 0},
        {"out and back within the margin", {{5, -4}, {-5, 4}}, 0, 0},
        {"past the margin and back", {{-kMargin - 3, 0}, {kMargin + 3, 0}}, 2, 0},
        {"by a part of a pixel", {{1.5f, 0}}, 0, 1},
        {"by whole pixels from a part of one", {{2, -1}}, 0, 0},
        {"further than half the picture", {{-40, 0}}, 0, 1},
        {"dragged about for thirty frames",
         {{1, 1}, {2, 0},  {-1, 2}, {0, -1}, {-3, -1}, {1, 0}, {4, 3}, {-2, 0}, {0, 1},  {1, -2},
          {-1, 1}, {3, 2}, {0, -3}, {-2, 1}, {1, 1},   {-4, 0}, {2, -2}, {1, 1}, {0, 2}, {-1, -1},
          {5, 0}, {0, 4}, {-5, -4}, {2, 2}, {1, -1},  {-2, 0}, {0, -2}, {3, 3}, {-1, 0}, {0, -1}},
         1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        drawFrames(*view, 2);  // the picture stands before the move
        const Counts before = counts(world);
        onRender([&] { moves = step.moves; });
        drawFrames(*view, static_cast<int>(step.moves.size()) + 2);
        const Counts after = counts(world);
        EXPECT_EQ(after.parts - before.parts, step.parts);
        EXPECT_EQ(after.redraws - before.redraws, step.redraws);
        EXPECT_GT(after.count, 5) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
    }
}

// Strokes changed while the view stands moved within the margin are drawn again where they lie in
// the picture, in the window or in the margin only, and show so once the view moves onto them.
TEST_F(EngineGl, AChangeWhileTheViewStandsMovedIsDrawnWhereItLiesInThePicture)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    std::vector<uint32_t> e;
    onRender([&] {
        buildPage(world);
        addEdgeQuads(world);
        e.push_back(addQuad(world, 67, 12, 4, 6, abgr(20, 200, 200, 230))->getEntity());  // right of the window
        e.push_back(addQuad(world, 12, -7, 8, 4, abgr(220, 60, 20, 200), gfx::BLEND_MULTIPLY)->getEntity());  // above
        world->getRenderSystem()->setSettledMargin(10);
    });
    std::vector<std::function<void()>> frames;  // one a frame, before it is drawn
    playFrames(*view, world, frames);
    gfx::Shape2dTable* shapes = world->getDB()->getShape2dTable();
    auto to = [&](float x, float y) { return [&, x, y] { world->getCamera()->translate(x, y); }; };
    // Each step starts from the picture drawn for the camera where the last one left it. The
    // stroke finished is one of the run (the z order of the strokes beneath).
    struct Step {
        const char* name;
        std::vector<std::function<void()>> frames;
        int parts, appends;
    };
    const Step steps[] = {
        {"a stroke in the window hidden", {to(3, -2), [&] { shapes->at(3)->setVisible(false); }}, 1, 0},
        {"a stroke in the margin only hidden, then moved onto",
         {to(-3, 0), [&] { shapes->comp(e[0])->setVisible(false); }, to(-7, 0)}, 1, 0},
        {"a stroke finished in the margin only, then moved onto",
         {[&] { addQuad(world, 30, 36, 6, 4, abgr(90, 20, 200, 150), gfx::BLEND_SCREEN); },
          to(-7, -6)},
         0, 1},
        {"moved onto the stroke above", {to(0, 4)}, 0, 0},
    };
    drawFrames(*view, 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Counts before = counts(world);
        onRender([&] { frames = step.frames; });
        drawFrames(*view, static_cast<int>(step.frames.size()) + 2);
        const Counts after = counts(world);
        EXPECT_EQ(after.parts - before.parts, step.parts);
        EXPECT_EQ(after.appends - before.appends, step.appends);
        EXPECT_EQ(after.redraws - before.redraws, 0);
        EXPECT_GT(after.count, 5) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
        drawFrames(*view, 3);  // the picture drawn anew for the camera as it stands
    }
}

// One stroke of square quads of side 2 * half about each centre, turned by `degrees` about it,
// in two colours by turns (quads overlap where the centres are nearer than a side).
static gfx::Shape2dComp* addPath(gfx::World* world, const std::vector<glm::vec2>& centres, float half,
                                 float degrees, uint32_t a, uint32_t b, gfx::Blend blend)
{
    gfx::Shape2dComp* c = addQuad(world, 0, 0, 1, 1, a, blend);
    c->clear();
    const float turn = degrees * 3.14159265f / 180, cs = std::cos(turn) * half, sn = std::sin(turn) * half;
    const glm::vec2 corners[4] = {
        {-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
    glm::vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (size_t q = 0; q < centres.size(); ++q)
        for (const glm::vec2& corner : corners) {
            const glm::vec2 p = centres[q] + corner;
            gfx::PosTexColorVertex v{};
            v.init(p.x, p.y, -2, -2, q % 2 ? b : a);
            c->addVertex(v);
            lo = glm::min(lo, p), hi = glm::max(hi, p);
        }
    c->setBound({static_cast<int>(std::floor(lo.x)), static_cast<int>(std::floor(lo.y)),
                 static_cast<int>(std::ceil(hi.x)), static_cast<int>(std::ceil(hi.y))});
    return c;
}

// Only the quads reaching into the strips a move uncovers are drawn again there, and the strips
// show what drawing every quad shows: long strokes across the window whose few quads in a strip
// lie in the middle of their lists, overlapping in an order that shows, one placed by its own
// transform, one slanted, strokes of other blends over them, and one beside the strips batched
// with them. A margin of a pixel, so that every move here goes past it.
TEST_F(EngineGl, AMovedViewDrawsOnlyTheQuadsReachingTheUncoveredStrips)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    onRender([&] { world->getRenderSystem()->setSettledMargin(1); });
    std::vector<glm::vec2> moves;
    glm::vec2 at{0, 0};
    view->onUpdate = [&](gfx::IWorld*) {
        if (!moves.empty()) {
            gfx::g_State.resetBatchCounters();
            at += moves.front();
            moves.erase(moves.begin());
            world->getCamera()->translate(at.x, at.y);
        }
        world->updateFrame();
    };
    int held = 0;  // the vertices of the strokes reaching into every strip of a move sideways
    onRender([&] {
        auto row = [](float y, float from, float to) {
            std::vector<glm::vec2> centres;
            for (float x = from; from < to ? x <= to : x >= to; x += from < to ? 2.0f : -2.0f)
                centres.push_back({x, y});
            return centres;
        };
        // Back and forth, from the right edge past the left one and back, four times.
        std::vector<glm::vec2> zigzag;
        for (int k = 0; k < 4; ++k) {
            const float from = k % 2 ? -10.0f : 74.0f;
            const std::vector<glm::vec2> r = row(3.3f + 7 * k, from, 64 - from);
            zigzag.insert(zigzag.end(), r.begin(), r.end());
        }
        const uint32_t ink[4] = {abgr(200, 30, 60, 170), abgr(20, 90, 220, 150), abgr(240, 200, 20, 200),
                                 abgr(30, 160, 60, 140)};
        // Each batched with a quad beside every strip: the strips' batches are no cached ones.
        gfx::TransformTable* transforms = world->getDB()->getTransformTable();
        auto beside = [&](gfx::Blend blend, const glm::vec2* position = nullptr) {
            gfx::Shape2dComp* c = addQuad(world, 24, 12, 8, 4, ink[2], blend);
            if (position) transforms->newComp(c->getEntity())->setPosition(*position);
        };
        held += addPath(world, zigzag, 1.5f, 0, ink[0], ink[1], gfx::BLEND_PREMULTIPLIED)->getVertexCount();
        std::vector<glm::vec2> slant;
        for (float x = -10; x <= 74; x += 1.5f) slant.push_back({x, 30 - x * 0.4f});
        held += addPath(world, slant, 1.2f, 22, ink[1], ink[3], gfx::BLEND_PREMULTIPLIED)->getVertexCount();
        beside(gfx::BLEND_PREMULTIPLIED);
        const glm::vec2 place{-3.4f, 0.6f};
        gfx::Shape2dComp* moved =
            addPath(world, row(28.5f, 70, -6), 1.25f, 0, ink[2], ink[3], gfx::BLEND_ALPHA);
        transforms->newComp(moved->getEntity())->setPosition(place);
        held += moved->getVertexCount();
        beside(gfx::BLEND_ALPHA, &place);
        for (const gfx::Blend blend : {gfx::BLEND_MULTIPLY, gfx::BLEND_SUBTRACT}) {
            const bool multiply = blend == gfx::BLEND_MULTIPLY;
            const std::vector<glm::vec2> band = multiply ? row(10, -8, 72) : row(20.5f, 72, -8);
            held += addPath(world, band, multiply ? 1.6f : 1.4f, 0, ink[3], ink[0], blend)->getVertexCount();
            beside(blend);
        }
    });
    struct Step {
        const char* name;
        glm::vec2 move;
    };
    const Step steps[] = {
        {"right", {2, 0}}, {"left", {-3, 0}}, {"right and down", {1, 2}}, {"left and up", {-2, -1}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        drawFrames(*view, 2);
        const Counts before = counts(world);
        onRender([&] { moves = {step.move}; });
        drawFrames(*view, 3);
        const Counts after = counts(world);
        EXPECT_EQ(after.parts - before.parts, 1);
        EXPECT_EQ(after.redraws - before.redraws, 0);
        int uploaded = 0;
        onRender([&] { uploaded = gfx::g_State.uploadedVertices; });
        EXPECT_GT(uploaded, 0);
        EXPECT_LT(uploaded * 2, held) << "the strips hold a few quads of each stroke";
        expectAsDrawnLive(world, *view);
    }
}

// A zoom (or a turn, or a move by a part of a pixel) of a page of more than one slice shows the
// picture mapped to the camera while the one for the camera is drawn a slice a frame, which
// stands once whole and shows what drawing the page there shows; the frames go on meanwhile.
TEST_F(EngineGl, AZoomedViewIsDrawnInSlicesAndThenShowsWhatDrawingThePageThereShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    std::vector<std::function<void(gfx::MainCamera*)>> moves;  // one a frame
    view->onUpdate = [&](gfx::IWorld*) {
        if (!moves.empty()) {
            moves.front()(world->getCamera());
            moves.erase(moves.begin());
        }
        world->updateFrame();
    };
    onRender([&] {
        buildPage(world);
        addEdgeQuads(world);
        // Two quads a slice: the eleven finished strokes take six.
        world->getRenderSystem()->setSettledSliceVertices(8);
    });
    auto zoom = [](float s, float px, float py) { return [=](gfx::MainCamera* c) { c->scale(s, s, px, py); }; };
    struct Step {
        const char* name;
        std::vector<std::function<void(gfx::MainCamera*)>> moves;
    };
    const Step steps[] = {
        {"zoomed in", {zoom(1.5f, 20, 10)}},
        {"zoomed in further over five frames",
         {zoom(1.6f, 20, 10), zoom(1.7f, 20, 10), zoom(1.8f, 20, 10), zoom(1.9f, 20, 10), zoom(2.0f, 20, 10)}},
        {"zoomed out", {zoom(0.7f, 40, 20)}},
        {"turned", {[](gfx::MainCamera* c) { c->rotate(10, 32, 16); }}},
        {"moved by a part of a pixel", {[](gfx::MainCamera* c) { c->translate(1.5f, 0.25f); }}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        drawFrames(*view, 2);  // the picture stands before the change
        int interims = 0, slices = 0, redraws = 0;
        onRender([&] {
            gfx::RenderSystem* rs = world->getRenderSystem();
            interims = rs->settledInterims(), slices = rs->settledSlices(), redraws = rs->settledRedraws();
            moves = step.moves;
        });
        // The world is never quiet while slices remain: drawing would rest with the interim shown.
        bool restsWhileBusy = false;
        ASSERT_TRUE(test::pumpUntil([&] {
            const bool busy = world->getRenderSystem()->settledBusy();
            if (busy && world->isQuiet()) restsWhileBusy = true;
            return !busy && moves.empty();
        }));
        EXPECT_FALSE(restsWhileBusy);
        onRender([&] {
            gfx::RenderSystem* rs = world->getRenderSystem();
            const int frames = static_cast<int>(step.moves.size());
            EXPECT_EQ(rs->settledInterims() - interims, frames + 4) << "each change, then five slices to go";
            EXPECT_EQ(rs->settledSlices() - slices, frames + 5);
            EXPECT_EQ(rs->settledRedraws() - redraws, 1);
        });
        EXPECT_GT(counts(world).count, 5) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
    }
}

// The interim shows the picture mapped to the camera over the whole window, to its far corner.
TEST_F(EngineGl, TheInterimShowsThePictureMappedOverTheWholeWindow)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    std::vector<std::function<void()>> frames;  // one a frame, before it is drawn
    playFrames(*view, world, frames);
    onRender([&] {
        addQuad(world, 1, 1, 10, 8, abgr(255, 0, 0, 255));
        addQuad(world, kW - 11, kH - 9, 10, 8, abgr(0, 255, 0, 255));
        world->getRenderSystem()->setSettledSliceVertices(4);  // a slice each
    });
    drawFrames(*view, 3);
    // Zoomed by 1.1 about the middle, each quad's middle lands at (3, 4) and (60, 28); read from
    // the very frame, which shows the interim (one slice of two drawn).
    uint8_t corners[2][4] = {};
    uint32_t ready = 0;
    int interims = 0;
    onRender([&] {
        interims = world->getRenderSystem()->settledInterims();
        frames = {[&] {
            world->getCamera()->scale(1.1f, 1.1f, kW / 2.0f, kH / 2.0f);
            const rkit::FrameBufferHandle fb = world->getMainLayer()->getFrameBuffer();
            rkit::requestPickColor(fb, 3, 4, 1, 1, corners[0]);
            ready = rkit::requestPickColor(fb, 60, 28, 1, 1, corners[1]);
        }};
    });
    ASSERT_TRUE(test::pumpUntil([&] { return frames.empty() && ready != 0 && rkit::getFrameNumber() >= ready; }));
    onRender([&] { EXPECT_EQ(world->getRenderSystem()->settledInterims() - interims, 1); });
    expectPixel(corners[0], 255, 0, 0, 255);
    expectPixel(corners[1], 0, 255, 0, 255);
    ASSERT_TRUE(test::pumpUntil([&] { return !world->getRenderSystem()->settledBusy(); }));
    expectAsDrawnLive(world, *view);
}

// Strokes finished, erased or shown again while the view zooms are drawn in slices too: one
// finished on top shows in the very frame, drawn over the interim; a change among the slices
// drawn for the camera starts them again with it, one among those to draw does not; the picture
// that stands shows what drawing the page there shows. A move by whole pixels with a change
// draws the page anew, as an interim would show the strips the move uncovers empty.
TEST_F(EngineGl, AZoomWhileTheStrokesChangeIsDrawnInSlicesAndThenShowsWhatDrawingThePageThereShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    std::vector<std::function<void()>> frames;  // one a frame, before it is drawn
    playFrames(*view, world, frames);
    std::vector<uint32_t> e;
    onRender([&] {
        buildPage(world);
        addEdgeQuads(world);
        world->getDB()->getShape2dTable()->foreach([&](uint32_t, gfx::Shape2dComp* c) { e.push_back(c->getEntity()); });
        // Two quads a slice: the eleven finished strokes take six.
        world->getRenderSystem()->setSettledSliceVertices(8);
    });
    // Drawn in this order: the seven blends (0-6), the moved one (7), the edge quads (9-11),
    // then the one being drawn (8).
    ASSERT_EQ(e.size(), 12u);
    gfx::Shape2dTable* shapes = world->getDB()->getShape2dTable();
    auto zoom = [&](float s) { return [&, s] { world->getCamera()->scale(s, s, 20, 10); }; };
    auto erase = [&](int i) { return [&, i] { shapes->comp(e[static_cast<size_t>(i)])->setVisible(false); }; };
    // A stroke finished on top of the others (the same z order, so before the one being drawn),
    // and its middle read from the very frame that draws it, bypassing the engine's read-backs
    // (which wait for the exact picture).
    uint32_t top = 0;
    uint8_t probe[4] = {};
    uint32_t probeReady = 0;
    auto finishOnTop = [&] {
        top = addQuad(world, 30, 20, 8, 6, abgr(255, 0, 255, 255))->getEntity();
        // At x 40, y 28 once zoomed by 1.5 or 1.6 about (20, 10), below the stroke being drawn.
        probeReady = rkit::requestPickColor(world->getMainLayer()->getFrameBuffer(), 40, 28, 1, 1, probe);
    };
    auto both = [](std::function<void()> a, std::function<void()> b) { return [=] { a(), b(); }; };
    struct Step {
        const char* name;
        std::vector<std::function<void()>> frames;
        int interims, slices, redraws;  // the redraw of slices swapped in counts as drawn anew
        bool probed;
    };
    const Step steps[] = {
        {"a stroke finished on top as the view zooms", {both(zoom(1.5f), finishOnTop)}, 5, 6, 1, true},
        {"a stroke finished on top while the slices are drawn", {zoom(1.5f), {}, finishOnTop}, 5, 6, 1, true},
        {"the view zoomed again as a stroke is finished on top", {zoom(1.5f), both(zoom(1.6f), finishOnTop)}, 6, 7, 1,
         true},
        {"a stroke under the others erased as the view zooms", {both(zoom(1.5f), erase(2))}, 4, 5, 1, false},
        {"a stroke erased among the slices drawn", {zoom(1.5f), {}, erase(0)}, 6, 7, 1, false},
        {"a stroke erased among the slices to draw", {zoom(1.5f), {}, erase(9)}, 4, 5, 1, false},
        {"a stroke finished on top as the view moves by whole pixels within the margin",
         {both([&] { world->getCamera()->translate(3, 2); }, finishOnTop)}, 0, 0, 0, false},
        {"a stroke finished on top as the view moves by whole pixels past the margin",
         {both([&] { world->getCamera()->translate(200, 2); }, finishOnTop)}, 0, 0, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The whole page standing for the camera at rest.
        onRender([&] {
            world->getCamera()->resetModel();
            shapes->foreach([](uint32_t, gfx::Shape2dComp* c) { c->setVisible(true); });
            if (top != 0) shapes->deleteComp(top);
            top = 0;
            probeReady = 0;
        });
        ASSERT_TRUE(test::pumpUntil([&] { return !world->getRenderSystem()->settledBusy(); }));
        drawFrames(*view, 2);
        int interims = 0, slices = 0, redraws = 0;
        onRender([&] {
            gfx::RenderSystem* rs = world->getRenderSystem();
            interims = rs->settledInterims(), slices = rs->settledSlices(), redraws = rs->settledRedraws();
            frames = step.frames;
        });
        ASSERT_TRUE(test::pumpUntil([&] {
            return frames.empty() && !world->getRenderSystem()->settledBusy() &&
                   rkit::getFrameNumber() >= probeReady;
        }));
        onRender([&] {
            gfx::RenderSystem* rs = world->getRenderSystem();
            interims = rs->settledInterims() - interims, slices = rs->settledSlices() - slices;
            redraws = rs->settledRedraws() - redraws;
        });
        EXPECT_EQ(interims, step.interims);
        EXPECT_EQ(slices, step.slices);
        EXPECT_EQ(redraws, step.redraws);
        if (step.probed) {
            SCOPED_TRACE("the stroke finished on top, in its first frame");
            expectPixel(probe, 255, 0, 255, 255);
        }
        EXPECT_GT(counts(world).count, 5) << "the finished strokes come from the picture";
        expectAsDrawnLive(world, *view);
    }
}

// A read-back or a screenshot asked while the view zooms gets the picture for the camera whole,
// never the interim one.
TEST_F(EngineGl, AReadBackWhileTheViewZoomsGetsThePictureForTheCamera)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    bool zooming = false;
    float s = 1.0f;
    view->onUpdate = [&](gfx::IWorld*) {
        if (zooming) {
            s += 0.1f;
            world->getCamera()->scale(s, s, 20, 10);
        }
        world->updateFrame();
    };
    onRender([&] {
        buildPage(world);
        world->getRenderSystem()->setSettledSliceVertices(8);
    });
    for (const bool shot : {false, true}) {
        SCOPED_TRACE(shot ? "a screenshot" : "a read-back");
        onRender([&] { zooming = true; });
        drawFrames(*view, 3);
        // Asked while the picture for the camera is not whole; the zoom stops with it.
        std::vector<uint8_t> got[2];
        int answered = 0, interims = 0;
        bool busy = false;
        onRender([&] {
            gfx::RenderSystem* rs = world->getRenderSystem();
            busy = rs->settledBusy();
            interims = rs->settledInterims();
            zooming = false;
            for (int k = 0; k < 2; ++k) {
                const gfx::LayerType layer = k == 0 ? gfx::LAYER_MAIN : gfx::LAYER_FRONT;
                auto done = [&got, &answered, k](gfx::PickColorResult r) {
                    if (r.status == 0) got[k].assign(r.pixels, r.pixels + r.width * r.height * 4);
                    ++answered;
                };
                if (shot)
                    world->shotscreen(0, 0, kW, kH, done, layer);
                else
                    world->pickColor(0, 0, kW, kH, done, layer);
            }
        });
        ASSERT_TRUE(busy);
        EXPECT_GT(interims, 0);
        ASSERT_TRUE(test::eventually([&] {
            int n = 0;
            onRender([&] { n = answered; });
            if (n == 2) return true;
            Brush2::RenderThread::get()->requestRender();
            return false;
        }));
        onRender([&] { world->getRenderSystem()->setSettledInk(false); });
        drawFrames(*view, 3);
        const std::vector<uint8_t> live[2] = {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN),
                                              test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
        onRender([&] { world->getRenderSystem()->setSettledInk(true); });
        for (int layer = 0; layer < 2; ++layer) expectSamePixels(got[layer], live[layer], layer);
        drawFrames(*view, 3);
    }
}

TEST_F(EngineGl, AQuietWorldRestsDrawingUntilSomethingWakesIt)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    onRender([&] {
        view->quiet = true;
        addQuad(world, 2, 2, 10, 10, abgr(255, 0, 0, 255));
    });
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    // Frames asked for as the display does, without waking (a posted task wakes drawing, so
    // each request is waited for by the count of tasks taken): drawing comes to rest. One
    // request at a time: one dropped while a frame is drawn is asked again only after a pause,
    // so the queue never fills with requests that a later count would take as its own.
    auto framesOf = [&](int requests) {
        const int before = view->updates;
        for (int i = 0; i < requests; ++i) {
            const int handled = rt->handledCount();
            test::eventually([&] {
                rt->requestRender();
                const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                while (rt->handledCount() == handled && std::chrono::steady_clock::now() < pause)
                    std::this_thread::yield();
                return rt->handledCount() > handled;
            });
        }
        return view->updates - before;
    };
    ASSERT_TRUE(test::eventually([&] { return framesOf(5) == 0; }));
    EXPECT_EQ(framesOf(20), 0);

    // A posted change is drawn, then drawing rests again.
    rt->post([&] { addQuad(world, 20, 2, 10, 10, abgr(0, 255, 0, 255), gfx::BLEND_PREMULTIPLIED,
                           gfx::STABLE_DONE, 2); });
    EXPECT_GT(framesOf(20), 0);
    EXPECT_EQ(framesOf(20), 0);
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, kW, kH);
    ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));
    expectPixel(at(px, kW, kH, 25, 7), 0, 255, 0, 255);
    ASSERT_TRUE(test::eventually([&] { return framesOf(5) == 0; }));

    // What waits on time keeps the frames coming: a running timer, then a view that is busy.
    auto* timer = new gfx::ScriptTimer(100000, false);
    uint32_t timerEntity = 0;
    rt->post([&] {
        timerEntity = world->newEntity();
        world->getDB()->getScriptTable()->newComp(timerEntity)->setScript(timer);  // the table owns it
        timer->start();
    });
    EXPECT_GT(framesOf(30), 20);
    onRender([&] { timer->stop(); });
    ASSERT_TRUE(test::eventually([&] { return framesOf(5) == 0; }));
    onRender([&] { view->quiet = false; });
    rt->wakeUp();
    EXPECT_GT(framesOf(30), 20);
}

// The composition leaves out a back layer with nothing drawn on it and a front layer that would
// hold only the settled picture, unless a read-back asks for that layer: read alone, each layer
// must show what it shows when every stroke is drawn live and all three are read in one frame.
TEST_F(EngineGl, ALayerLeftOutOfTheCompositionShowsWhatTheWholeLayerShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF804020);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    auto readAll = [&] {
        std::vector<uint8_t> out[3];
        int done = 0;
        onRender([&] {
            for (int layer = 0; layer < 3; ++layer)
                world->shotscreen(
                    0, 0, kW, kH,
                    [&out, &done, layer](gfx::PickColorResult r) {
                        if (r.status == 0) out[layer].assign(r.pixels, r.pixels + r.width * r.height * 4);
                        ++done;
                    },
                    static_cast<gfx::LayerType>(layer));
        });
        test::eventually([&] {
            int n = 0;
            onRender([&] { n = done; });
            if (n == 3) return true;
            Brush2::RenderThread::get()->requestRender();
            return false;
        });
        return std::vector<std::vector<uint8_t>>(out, out + 3);
    };
    uint32_t back = 0;
    onRender([&] {
        const gfx::Blend blends[] = {gfx::BLEND_PREMULTIPLIED, gfx::BLEND_MULTIPLY, gfx::BLEND_SUBTRACT,
                                     gfx::BLEND_SCREEN};
        int i = 0;
        for (gfx::Blend b : blends) {
            addQuad(world, 2.0f + 9 * i, 3.0f + (i % 2) * 6, 16, 12, abgr(60 * i, 220 - 40 * i, 90, 150 + 25 * i), b);
            ++i;
        }
    });
    struct Step {
        const char* name;
        std::function<void()> change;
        bool backShows = false;  // the back layer's stroke in the main layer: red over a dark background
    };
    const Step steps[] = {
        {"finished strokes only", [] {}},
        {"another background", [&] { world->setBackgroundColor(0xFF204060); }},
        {"a stroke finished on top", [&] { addQuad(world, 4, 16, 12, 10, abgr(30, 200, 200, 230)); }},
        {"a stroke on the back layer", [&] {
             gfx::Shape2dComp* c = test::addQuad(world, 30, 14, 30, 14, abgr(250, 40, 40, 255), gfx::BLEND_PREMULTIPLIED, 3);
             c->setLayer(gfx::LAYER_BACK);
             back = c->getEntity();
         }, true},
        {"the back layer's stroke hidden", [&] { world->getDB()->getShape2dTable()->comp(back)->setVisible(false); }},
        {"a stroke being drawn", [&] {
             addQuad(world, 10, 20, 30, 8, abgr(10, 10, 240, 200), gfx::BLEND_PREMULTIPLIED, gfx::STABLE_NONE, 2);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        onRender(step.change);
        drawFrames(*view, 3);
        EXPECT_GT(counts(world).count, 0) << "the finished strokes come from the picture";
        // Each layer alone first: a layer left out since the step before would still show that step.
        std::vector<uint8_t> alones[3];
        for (int layer : {gfx::LAYER_MAIN, gfx::LAYER_FRONT, gfx::LAYER_BACK})
            alones[layer] = test::readBack(world, 0, 0, kW, kH, static_cast<gfx::LayerType>(layer));
        // The reference: every stroke drawn live, so the front layer is drawn on in every frame.
        onRender([&] { world->getRenderSystem()->setSettledInk(false); });
        drawFrames(*view, 2);
        const std::vector<std::vector<uint8_t>> whole = readAll();
        onRender([&] { world->getRenderSystem()->setSettledInk(true); });
        for (int layer : {gfx::LAYER_MAIN, gfx::LAYER_FRONT, gfx::LAYER_BACK}) {
            const std::vector<uint8_t>& alone = alones[layer];
            ASSERT_EQ(alone.size(), static_cast<size_t>(kW * kH * 4));
            ASSERT_EQ(whole[layer].size(), alone.size());
            int differ = 0, first = -1;
            for (size_t k = 0; k < alone.size(); ++k)
                if (alone[k] != whole[layer][k]) {
                    if (first < 0) first = static_cast<int>(k);
                    ++differ;
                }
            EXPECT_EQ(differ, 0) << "layer " << layer << ", first at pixel " << first / 4;
            if (layer == gfx::LAYER_MAIN) {
                EXPECT_EQ(at(alone, kW, kH, 50, 24)[0] > 200, step.backShows);
            }
        }
    }
}

// Quad q of stroke n of overlapping quads whose corners take colours by turns, as a pen's fringes
// give them: one colour, two, a few, and more than a packed stroke names (kept unpacked).
static void addShadedQuad(gfx::Shape2dComp* c, int n, int q)
{
    const int looks[4] = {1, 2, 9, 300};
    const float x = -4.0f + static_cast<float>(n) * 3 + static_cast<float>(q) * 1.7f;
    const float y = 2.0f + static_cast<float>(n) * 6 + static_cast<float>(q % 5) * 1.5f;
    const float xs[4] = {x, x + 5, x + 5, x}, ys[4] = {y, y, y + 4, y + 4};
    for (int k = 0; k < 4; ++k) {
        const int s = (q * 4 + k) % looks[n];
        gfx::PosTexColorVertex v{};
        v.init(xs[k], ys[k], -2, -2, abgr(40 + s * 13 % 200, 200 - s * 7 % 180, 30 + 50 * n, 255));
        c->addVertex(v);
    }
}

// The four strokes built anew; `grown` gives the second the quad a later edit adds.
static void shadedStrokes(std::vector<gfx::Shape2dComp*>& strokes, gfx::Stable stable, bool grown)
{
    for (int n = 0; n < static_cast<int>(strokes.size()); ++n) {
        gfx::Shape2dComp* c = strokes[static_cast<size_t>(n)];
        c->clear();
        const int quads = n == 3 ? 80 : 24 + (grown && n == 1 ? 1 : 0);
        for (int q = 0; q < quads; ++q) addShadedQuad(c, n, q);
        c->setBound({-4, 0, 100, 40});
        c->setStable(stable);
    }
}

// A finished stroke keeps its vertices packed once built, and every draw that reads them again
// (the picture drawn anew, in slices for a zoom, in the strips a move uncovers, in the rectangle
// of a stroke hidden or shown again, a stroke grown after it was packed) shows what the strokes
// drawn from their own unpacked vertices show.
TEST_F(EngineGl, PackedStrokesDrawWhatTheirVerticesDraw)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    std::vector<gfx::Shape2dComp*> strokes;
    bool hidden = false, grown = false;
    onRender([&] {
        for (int n = 0; n < 4; ++n) strokes.push_back(addQuad(world, 0, 0, 1, 1, 0, gfx::BLEND_PREMULTIPLIED));
        shadedStrokes(strokes, gfx::STABLE_DONE, false);
        world->getRenderSystem()->setSettledMargin(4);
        world->getRenderSystem()->setSettledSliceVertices(96);
    });
    struct Step {
        const char* name;
        std::function<void()> change;
        int parts, redraws;
    };
    const Step steps[] = {
        {"as built", [] {}, 0, 0},
        {"moved past the margin", [&] { world->getCamera()->translate(-6, 3); }, 1, 0},
        {"zoomed", [&] { world->getCamera()->scale(1.4f, 1.4f, 20, 12); }, 0, 1},
        {"a stroke under another hidden", [&] { strokes[1]->setVisible(!(hidden = true)); }, 1, 0},
        {"shown again", [&] { strokes[1]->setVisible(!(hidden = false)); }, 1, 0},
        {"a packed stroke grown", [&] { addShadedQuad(strokes[1], 1, 24), grown = true; }, 1, 0},
    };
    drawFrames(*view, 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        bool packed[4] = {};
        onRender([&] {
            for (int n = 0; n < 4; ++n) packed[n] = strokes[static_cast<size_t>(n)]->positions().stride == 2;
        });
        EXPECT_TRUE(packed[0] && packed[1] && packed[2]) << "built, the strokes keep their vertices packed";
        EXPECT_FALSE(packed[3]) << "too many looks to pack";
        const Counts before = counts(world);
        onRender(step.change);
        ASSERT_TRUE(test::pumpUntil([&] { return !world->getRenderSystem()->settledBusy(); }));
        drawFrames(*view, 3);
        const Counts after = counts(world);
        EXPECT_EQ(after.parts - before.parts, step.parts);
        EXPECT_GE(after.redraws - before.redraws, step.redraws);
        const std::vector<uint8_t> picture[2] = {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN),
                                                 test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
        // The same page built anew of unfinished strokes (never packed), every one drawn each frame.
        onRender([&] {
            shadedStrokes(strokes, gfx::STABLE_NONE, grown);
            strokes[1]->setVisible(!hidden);
            world->getRenderSystem()->setSettledInk(false);
        });
        drawFrames(*view, 3);
        const std::vector<uint8_t> unpacked[2] = {test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN),
                                                  test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT)};
        for (int layer = 0; layer < 2; ++layer) expectSamePixels(picture[layer], unpacked[layer], layer);
        onRender([&] {
            shadedStrokes(strokes, gfx::STABLE_DONE, grown);
            world->getRenderSystem()->setSettledInk(true);
        });
        drawFrames(*view, 3);  // the picture drawn anew before the next change
    }
}

// Batches whose every vertex is untextured are drawn with the solid program, and show the bytes
// the mesh program shows for them, finished (in the picture, packed) or being drawn, in every
// blend; a shape with texture coordinates keeps its batch on the mesh program.
TEST_F(EngineGl, UntexturedBatchesShowWhatTheMeshProgramShows)
{
    test::HeadlessWindow& window = makeWindow(kW, kH);
    bind(window);
    world->setBackgroundColor(0xFF80C0FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    struct Case {
        const char* name;
        bool textured;  // a shape with texture coordinates (and no texture) joins the batch
    };
    for (const Case& c : {Case{"untextured", false}, Case{"a textured shape in the batch", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<gfx::Shape2dComp*> strokes;
        onRender([&] {
            world->getRenderSystem()->setSolidMeshes(true);
            world->getRenderSystem()->setSettledInk(true);
            for (int n = 0; n < 3; ++n) strokes.push_back(addQuad(world, 0, 0, 1, 1, 0, gfx::BLEND_PREMULTIPLIED));
            shadedStrokes(strokes, gfx::STABLE_DONE, false);
            if (c.textured) {
                const float xs[4] = {30, 38, 38, 30}, ys[4] = {2, 2, 9, 9};
                for (int k = 0; k < 4; ++k) {
                    gfx::PosTexColorVertex v{};
                    v.init(xs[k], ys[k], 0.25f, 0.5f, abgr(250, 120, 40, 255));
                    strokes[1]->addVertex(v);
                }
            }
            const gfx::Blend blends[] = {gfx::BLEND_ALPHA, gfx::BLEND_MULTIPLY, gfx::BLEND_SCREEN};
            for (int i = 0; i < 3; ++i)
                strokes.push_back(addQuad(world, 6.0f + 9 * i, 14, 12, 10, abgr(200 - 60 * i, 40 * i, 150, 170), blends[i],
                                          gfx::STABLE_DONE, 3));
            strokes.push_back(addQuad(world, 20, 8, 30, 7, abgr(10, 200, 240, 140), gfx::BLEND_PREMULTIPLIED,
                                      gfx::STABLE_NONE, 4));
        });
        int before = 0;
        onRender([&] { before = world->getRenderSystem()->solidDraws(); });
        drawFrames(*view, 3);
        int after = 0;
        onRender([&] { after = world->getRenderSystem()->solidDraws(); });
        EXPECT_GT(after, before) << "the untextured batches took the solid program";
        const auto solid = readLayers(world);
        // Every stroke drawn each frame with the mesh program alone.
        onRender([&] {
            world->getRenderSystem()->setSolidMeshes(false);
            world->getRenderSystem()->setSettledInk(false);
        });
        drawFrames(*view, 3);
        const auto mesh = readLayers(world);
        for (int layer = 0; layer < 2; ++layer) expectSamePixels(solid[size_t(layer)], mesh[size_t(layer)], layer);
        onRender([&] {
            for (gfx::Shape2dComp* s : strokes) world->destroyEntity(s->getEntity());
        });
        drawFrames(*view, 2);
    }
}
