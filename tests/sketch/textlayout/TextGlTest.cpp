// Text drawn on llvmpipe: glyphs of the packaged font baked into the world's atlas and drawn
// with the distance-field program into the front layer, then read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../support/HeadlessGl.h"
#include "ResourceReader.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/text/CubeAtlas.h"
#include "graphics/engine/gfx/text/RenderText.h"
#include "textlayout/TextLayoutManager.h"

using Brush2::RenderThread;
using test::onRender;

namespace {

// The font from the build's resource tree, everything else (shaders) from the source tree's.
class Resources : public asset::FileReaderI {
public:
    bool open(const char* path, asset::Error* err) override
    {
        m_font = std::string(path).rfind("font/", 0) == 0;
        return m_font ? m_fonts.open(path, err) : m_rest.open(path, err);
    }
    void close() override { m_font ? m_fonts.close() : m_rest.close(); }
    int read(void* data, int size, asset::Error* err) override
    {
        return m_font ? m_fonts.read(data, size, err) : m_rest.read(data, size, err);
    }
    long long seek(long long offset, asset::Whence::Enum whence) override
    {
        return m_font ? m_fonts.seek(offset, whence) : m_rest.seek(offset, whence);
    }

private:
    bool m_font = false;
    test::ResourceReader m_fonts;
    Brush2::iOSFileReaderImpl m_rest{ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"};
};

const uint8_t* at(const std::vector<uint8_t>& px, int w, int h, int x, int y)
{
    return px.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
}

class TextGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = test::installEngine();
        auto reader = std::make_shared<Resources>();
        asset::setFileReader(reader);
        asset::setGlobalFileReader(reader);
        world = gfx::World::newWorld();
        view = std::make_unique<test::FakeBrushView>(world);
        RenderThread::get()->postCreateEngine(view.get(), &window);
        RenderThread::get()->waitUntilReady();
        ASSERT_TRUE(engine->isInited());
        onRender([&] { render = std::make_unique<gfx::RenderText>(engine->getTextLayoutManager()); });
    }
    void TearDown() override
    {
        RenderThread* rt = RenderThread::get();
        onRender([this] {
            view->onUpdate = nullptr;
            render.reset();
        });
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        onRender([this] { delete world; });
        rt->setEngine(nullptr);
        asset::setGlobalFileReader(nullptr);
    }
    // Lays the text out through the world and draws it each frame at (x, y) of the front layer.
    void show(const gfx::TextMarker& text, int x, int y)
    {
        marker = text;
        onRender([&] {
            desc = {};
            desc.maxWidth = 3.4028235e38f;
            desc.lineCount = 4;
            desc.lines = lines;
            world->metricsTextSize(&marker, desc);
        });
        view->onUpdate = [this, x, y](gfx::IWorld*) {
            render->beginFrame();
            gfx::LayerManager* lm = world->getRenderSystem()->getLayerManager();
            const uint16_t id = lm->allocViewid(world->getFrontLayer());
            drawn = render->render(&world->getCamera()->getModelMat()[0][0], {x, y}, id, marker, desc);
            world->updateFrame();
            render->endFrame();
        };
    }
    static gfx::TextMarker text(const char* s, float size, const gfx::Markup& style = {})
    {
        gfx::TextMarker m;
        std::vector<short> units(s, s + std::strlen(s));
        m.text = gfx::B16String(units.data(), static_cast<int>(units.size()));
        gfx::TextStyleField run;
        run.end = static_cast<int>(units.size()) - 1;
        run.markup = style;
        run.markup.fontSizeF = size;
        m.styles.push_back(run);
        return m;
    }

    test::HeadlessWindow window{96, 64};
    gfx::Engine* engine = nullptr;
    gfx::World* world = nullptr;
    std::unique_ptr<test::FakeBrushView> view;
    std::unique_ptr<gfx::RenderText> render;
    gfx::TextMarker marker;
    TextLineDesc lines[4];
    TextLineLayoutDesc desc;
    // The line arrays of the text components: their owner outlives the world's last frame.
    TextLineDesc componentLines[4][4];
    bool drawn = false;
    void expectEveryGlyphDrawn(int glyphs, uint32_t minPages);
};

TEST_F(TextGl, BlackHCoversItsStems)
{
    show(text("H", 48), 10, 0);
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 96, 64, gfx::LAYER_FRONT);
    ASSERT_EQ(px.size(), 96u * 64u * 4u);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(desc.lineCount, 1);
    // Find the stems along the bar-free row a quarter down the cap height: two covered runs.
    const gfx::GlyphInfo* g = engine->getTextLayoutManager()->getGlyphInfo(
        engine->getTextLayoutManager()->getFontHandle(48, false, false), 'H');
    ASSERT_TRUE(g);
    const float ascender = engine->getTextLayoutManager()->getFontInfo(
        engine->getTextLayoutManager()->getFontHandle(48, false, false)).ascender;
    const int capTop = static_cast<int>(ascender + g->offset_y + 6);  // inside the padding
    const int row = capTop + 8;
    int runs = 0, covered = 0;
    bool in = false;
    for (int x = 0; x < 96; ++x) {
        const uint8_t* p = at(px, 96, 64, x, row);
        const bool dark = p[3] > 200 && p[0] < 40 && p[1] < 40 && p[2] < 40;
        covered += dark;
        if (dark && !in) ++runs;
        in = dark;
    }
    EXPECT_EQ(runs, 2) << "row " << row;
    EXPECT_GT(covered, 6);
    EXPECT_EQ(at(px, 96, 64, 2, row)[3], 0) << "left of the glyph stays clear";
}

// A glyph baked on the atlas's second page (the first filled with empty bitmaps in the frame
// that draws it) is drawn from that page's texture: the first page's texels where it lies are
// empty.
TEST_F(TextGl, GlyphOnALaterAtlasPageIsDrawnFromItsPage)
{
    show(text("H", 48), 10, 0);
    std::atomic<int> page{-1};
    onRender([&] {
        // Emptied as the world does it, so that the next frame's pages are that frame's own.
        world->getAtlas()->reset();
        engine->getTextLayoutManager()->atlasEmptied();
        const auto draw = view->onUpdate;
        view->onUpdate = [&, draw](gfx::IWorld* w) {
            gfx::Atlas* atlas = world->getAtlas();
            const std::vector<uint8_t> empty(509 * 509, 0);
            while (atlas->getPageCount() == 1)
                atlas->addRegion(509, 509, empty.data(), gfx::AtlasRegion::TYPE_GRAY, 0);
            draw(w);
            gfx::TextLayoutManager* tlm = engine->getTextLayoutManager();
            const gfx::GlyphInfo* g = tlm->getGlyphInfo(tlm->getFontHandle(48, false, false), 'H');
            page = g ? atlas->getRegionPage(g->regionIndex) : -1;
        };
    });
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 96, 64, gfx::LAYER_FRONT);
    onRender([&] { view->onUpdate = nullptr; });
    ASSERT_EQ(px.size(), 96u * 64u * 4u);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(page, 1);
    int row = 0;
    onRender([&] {
        gfx::TextLayoutManager* tlm = engine->getTextLayoutManager();
        const gfx::FontHandle font = tlm->getFontHandle(48, false, false);
        row = static_cast<int>(tlm->getFontInfo(font).ascender + tlm->getGlyphInfo(font, 'H')->offset_y + 6) + 8;
    });
    int runs = 0, covered = 0;
    bool in = false;
    for (int x = 0; x < 96; ++x) {
        const uint8_t* p = at(px, 96, 64, x, row);
        const bool dark = p[3] > 200 && p[0] < 40 && p[1] < 40 && p[2] < 40;
        covered += dark;
        if (dark && !in) ++runs;
        in = dark;
    }
    EXPECT_EQ(runs, 2) << "row " << row;
    EXPECT_GT(covered, 6);
}

TEST_F(TextGl, BackgroundUnderlineAndHalfTransparentBlue)
{
    gfx::Markup style;
    style.background = true;
    style.backgroundColor = static_cast<int>(0xFF00FF00u);  // opaque green
    style.underline = true;
    style.underlineColor = static_cast<int>(0xFF0000FFu);  // opaque red
    style.fontColor = static_cast<int>(0x80FF0000u);       // blue at alpha 0x80
    show(text("I", 40, style), 20, 4);
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 96, 64, gfx::LAYER_FRONT);
    ASSERT_EQ(px.size(), 96u * 64u * 4u);
    gfx::TextLayoutManager* tlm = engine->getTextLayoutManager();
    const gfx::FontHandle font = tlm->getFontHandle(40, false, false);
    const gfx::FontInfo& fi = tlm->getFontInfo(font);
    const gfx::GlyphInfo* g = tlm->getGlyphInfo(font, 'I');
    ASSERT_TRUE(g);
    const int x0 = 20, x1 = 20 + static_cast<int>(g->advance_x);
    // Background: green from the pen's top row down, left edge of the cell (outside the stem).
    const uint8_t* bg = at(px, 96, 64, x0 + 1, 6);
    EXPECT_GT(bg[1], 200);
    EXPECT_LT(bg[0], 40);
    EXPECT_GT(bg[3], 200);
    // Underline: red rows just under the baseline.
    const int underline = 4 + static_cast<int>(fi.ascender - 0.5f * fi.descender);
    const uint8_t* ul = at(px, 96, 64, x0 + 1, underline);
    EXPECT_GT(ul[0], 200) << "row " << underline;
    EXPECT_LT(ul[1], 60);
    // Middle of the stem: blue blended half over the green.
    const int stemX = (x0 + x1) / 2;
    const int stemY = 4 + static_cast<int>(fi.ascender * 0.6f);
    const uint8_t* stem = at(px, 96, 64, stemX, stemY);
    EXPECT_GT(stem[2], 100);
    EXPECT_LT(stem[2], 160);
    EXPECT_GT(stem[1], 100);
    EXPECT_LT(stem[1], 160) << "half the green shows through";
}

// Text components in the world's frame: measured, listed by the text feature in sort order and
// drawn through the atlas; invisible ones and ones without lines draw nothing.
TEST_F(TextGl, TextComponentsDrawnInTheWorldsFrameInSortOrder)
{
    struct Case {
        uint32_t background;
        uint16_t zOrder;
        bool visible;
        bool measured;
        geom::PointI at;
    };
    const Case cases[] = {
        {0xFF00FF00u, 5, true, true, {10, 4}},   // green, on top though listed first
        {0xFF0000FFu, 3, true, true, {10, 4}},   // red, under the green
        {0xFFFF0000u, 1, false, true, {60, 4}},  // blue, invisible
        {0xFFFF0000u, 1, true, false, {60, 30}}, // blue, no lines
    };
    int drawn = -1;
    bool built = false;
    view->onUpdate = [&](gfx::IWorld*) {
        gfx::TextTable* table = world->getDB()->getTextTable();
        if (!built) {
            built = true;
            for (size_t i = 0; i < std::size(cases); ++i) {
                const Case& k = cases[i];
                gfx::Markup style;
                style.background = true;
                style.backgroundColor = static_cast<int>(k.background);
                const gfx::TextMarker marker = text("H", 24, style);
                TextLineLayoutDesc d;
                d.maxWidth = 3.4028235e38f;
                d.lineCount = 4;
                d.lines = componentLines[i];
                if (k.measured) world->metricsTextSize(&marker, d);
                else d.lineCount = 0;
                gfx::TextComp* c = table->newComp(world->newEntity());
                c->setTextLineLayoutDesc(d);
                c->setVisible(k.visible);
                c->setStable(gfx::STABLE_DONE);
                c->setText(marker);
                c->setPosition(k.at);
                c->setZOrder(k.zOrder);
            }
        }
        world->updateFrame();
        for (int id = 0; world->getRenderSystem()->getFeature(id); ++id)
            if (auto* f = dynamic_cast<gfx::TextFeature*>(world->getRenderSystem()->getFeature(id)))
                drawn = f->lastDrawn();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 96, 64, gfx::LAYER_FRONT);
    ASSERT_EQ(px.size(), 96u * 64u * 4u);
    onRender([&] {
        view->onUpdate = nullptr;
        EXPECT_EQ(world->getRenderSystem()->getFeature(0)->getName(), std::string("TextFeature"));
        EXPECT_EQ(drawn, 2) << "the invisible text and the one without lines are not drawn";
    });
    const uint8_t* top = at(px, 96, 64, 10, 6);  // the pen's column: background, left of the glyph
    EXPECT_GT(top[1], 200) << "the higher z order is drawn last";
    EXPECT_LT(top[0], 40);
    int dark = 0;
    for (int x = 10; x < 40; ++x) {
        const uint8_t* p = at(px, 96, 64, x, 8);
        dark += p[3] > 200 && p[0] < 40 && p[1] < 40 && p[2] < 40;
    }
    EXPECT_GE(dark, 2) << "the black glyph over its background";
    EXPECT_EQ(at(px, 96, 64, 61, 6)[3], 0);
    EXPECT_EQ(at(px, 96, 64, 61, 32)[3], 0);
}

// The display link's refreshes while nothing is posted: each request is taken, drawn or not.
void refresh(int times)
{
    RenderThread* rt = RenderThread::get();
    for (int i = 0; i < times; ++i) {
        const int handled = rt->handledCount();
        rt->requestRender();
        ASSERT_TRUE(test::eventually([&] { return rt->handledCount() > handled; }));
    }
}

// A text typed into an atlas that has no region left: the frame that lays it out refuses every
// letter, the world is not quiet with its atlas full, and the next frame, asked for by nothing
// but the display, empties the atlas and bakes the letters again.
TEST_F(TextGl, LettersRefusedByAFullAtlasAreBakedByTheNextFrame)
{
    const char* letters = "ABCDEFGH";
    bool typed = false, built = false, quietWhileFull = true;
    onRender([&] {
        view->quiet = true;
        gfx::Atlas* atlas = world->getAtlas();
        const uint8_t texel = 0;
        while (atlas->getRegionCount() < 4096) atlas->addRegion(1, 1, &texel, gfx::AtlasRegion::TYPE_GRAY);
        ASSERT_FALSE(atlas->isFull()) << "full only once a region is refused";
        view->onUpdate = [&](gfx::IWorld*) {
            if (typed && !built) {
                built = true;
                const gfx::TextMarker marker = text(letters, 24);
                TextLineLayoutDesc d;
                d.maxWidth = 3.4028235e38f;
                d.lineCount = 4;
                d.lines = componentLines[0];
                world->metricsTextSize(&marker, d);
                gfx::TextComp* c = world->getDB()->getTextTable()->newComp(world->newEntity());
                c->setTextLineLayoutDesc(d);
                c->setVisible(true);
                c->setStable(gfx::STABLE_DONE);
                c->setText(marker);
                c->setPosition({4, 4});
                EXPECT_TRUE(world->getAtlas()->isFull());
                quietWhileFull = world->isQuiet();
            }
            world->updateFrame();
        };
    });
    refresh(4);  // drawn, then resting
    onRender([&] { typed = true; });  // the typing's task wakes drawing
    refresh(4);
    onRender([&] {
        ASSERT_TRUE(built);
        EXPECT_FALSE(quietWhileFull);
        EXPECT_FALSE(world->getAtlas()->isFull());
        gfx::TextLayoutManager* tlm = engine->getTextLayoutManager();
        const gfx::FontHandle font = tlm->getFontHandle(24, false, false);
        for (const char* c = letters; *c; ++c) {
            const gfx::GlyphInfo* g = tlm->getGlyphInfo(font, static_cast<uint32_t>(*c));
            ASSERT_TRUE(g);
            EXPECT_NE(g->regionIndex, gfx::kInvalidRegion) << *c;
        }
    });
}

// A page whose text holds more distinct ideographs than one atlas texture takes (about 1500 at
// 512 texels, 6000 at 1024, at the 48-pixel master's size): from the first frame on, every one of
// them gets its glyph quad on one of the atlas's pages, drawn one draw a page, and the frames
// after it bake nothing again.
void TextGl::expectEveryGlyphDrawn(int glyphs, uint32_t minPages)
{
    std::vector<short> units;
    for (int i = 0; i < glyphs; ++i) units.push_back(static_cast<short>(0x4E00 + i));
    gfx::TextMarker m;
    m.text = gfx::B16String(units.data(), static_cast<int>(units.size()));
    gfx::TextStyleField run;
    run.end = glyphs - 1;
    run.markup.fontSizeF = 24;
    m.styles.push_back(run);
    show(m, 0, 0);

    // The glyph quads of the text as the frame about to draw it finds its glyphs.
    auto counted = std::make_shared<gfx::TextBuffer>(engine->getTextLayoutManager());
    std::atomic<int> glyphQuads{-1}, frames{0}, steadyFrames{0}, misplaced{0};
    std::atomic<uint32_t> pages{0}, quadPages{0};
    std::atomic<uint16_t> regions{0};
    const auto draw = view->onUpdate;
    view->onUpdate = [&, draw, counted](gfx::IWorld* w) {
        render->layOut(*counted, {0, 0}, marker, desc);
        const gfx::Atlas* atlas = world->getAtlas();
        int quads = 0, wrong = 0;
        for (uint32_t v = 0; v < counted->vertexCount(); v += 4) {
            if (counted->styleTags()[v] != 0) continue;
            ++quads;
            wrong += counted->quadPages()[v / 4] >= atlas->getPageCount();
        }
        const bool same = quads == glyphQuads && atlas->getRegionCount() == regions;
        steadyFrames = same ? steadyFrames + 1 : 0;
        glyphQuads = quads;
        misplaced = wrong;
        regions = atlas->getRegionCount();
        pages = atlas->getPageCount();
        quadPages = counted->pageSpan();
        draw(w);
        frames = frames + drawn;
    };
    RenderThread* rt = RenderThread::get();
    const bool allDrawn = test::eventually(
        [&] {
            rt->wakeUp();
            rt->requestRender();
            onRender([] {});
            return glyphQuads == glyphs && steadyFrames >= 3;
        },
        std::chrono::seconds(30));
    onRender([&] { view->onUpdate = nullptr; });  // it counts into this test's locals
    EXPECT_TRUE(allDrawn) << "glyph quads " << glyphQuads << " of " << glyphs;
    EXPECT_GT(frames, 0) << "the text was drawn";
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(desc.lineCount, 1);
    EXPECT_GE(pages, minPages);
    EXPECT_EQ(quadPages, pages) << "the text samples every page";
    onRender([&] {
        const gfx::Atlas* atlas = world->getAtlas();
        EXPECT_FALSE(atlas->wantsReset());
        // A texture of its own for each page.
        std::vector<uint16_t> textures;
        for (uint16_t p = 0; p < atlas->getPageCount(); ++p) textures.push_back(atlas->getPageTextureHandle(p));
        std::sort(textures.begin(), textures.end());
        EXPECT_EQ(std::unique(textures.begin(), textures.end()), textures.end());
    });
}

TEST_F(TextGl, TextOfMoreGlyphsThanTheAtlasHoldsDrawsEveryGlyph)
{
    expectEveryGlyphDrawn(3000, 2);
}

// More than the largest texture's six faces hold: the tail of the text once went undrawn.
TEST_F(TextGl, TextOfMoreGlyphsThanTheLargestAtlasTextureHoldsDrawsEveryGlyph)
{
    expectEveryGlyphDrawn(7000, 5);
}

}  // namespace
