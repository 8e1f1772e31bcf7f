// The engine on llvmpipe through the render thread: surfaceless EGL, read back with the kit.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "../drawing/LogCapture.h"
#include "../support/EngineFixture.h"
#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/text/CubeAtlas.h"
#include "textlayout/TextLayoutManager.h"
#include "../textlayout/ResourceReader.h"

using Brush2::RenderThread;
using test::at;
using test::EngineGl;
using test::expectPixel;
using test::eventually;
using test::onRender;

namespace {

bool writePng(const std::string& path, uint32_t rgba, uint32_t width = 2, uint32_t height = 2)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size() / 4; ++i) {
        px[i * 4 + 0] = static_cast<uint8_t>(rgba >> 24);
        px[i * 4 + 1] = static_cast<uint8_t>(rgba >> 16);
        px[i * 4 + 2] = static_cast<uint8_t>(rgba >> 8);
        px[i * 4 + 3] = static_cast<uint8_t>(rgba);
    }
    return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// The mesh shaders' vertex (gfx::MeshRender's layout): position, texture coordinate (-2 for none), colour.
struct MeshVertex {
    float x, y, u, v;
    uint32_t c;
};

}  // namespace

TEST_F(EngineGl, BackAndFrontCompositeIntoMain)
{
    test::HeadlessWindow& window = makeWindow(64, 48);
    bind(window);
    ASSERT_TRUE(engine->isInited());
    EXPECT_EQ(world->getRenderBackend(), 1);
    world->setBackgroundColor(0xFF804020);  // ABGR: r 0x20, g 0x40, b 0x80
    test::QuadDrawer quad;
    view->onUpdate = [&](gfx::IWorld*) {
        // Half-transparent white (premultiplied) over the right half of the front layer.
        quad.draw(world, world->getFrontLayer(), 32, 0, 32, 48, 0x80808080);
        world->updateFrame();
    };
    const std::vector<uint8_t> main = test::readBack(world, 0, 0, 64, 48);
    ASSERT_EQ(main.size(), 64u * 48u * 4u);
    expectPixel(at(main, 64, 48, 5, 5), 0x20, 0x40, 0x80, 0xFF);
    expectPixel(at(main, 64, 48, 50, 40), 0x20 / 2 + 0x80, 0x40 / 2 + 0x80, 0x80 / 2 + 0x80, 0xFF);
    const std::vector<uint8_t> front = test::readBack(world, 0, 0, 64, 48, gfx::LAYER_FRONT);
    expectPixel(at(front, 64, 48, 5, 5), 0, 0, 0, 0);  // cleared to transparent
    expectPixel(at(front, 64, 48, 50, 5), 0x80, 0x80, 0x80, 0x80);
    onRender([&] { quad.release(); });
}

// The bound world empties its full glyph atlas at the next frame's start, and the text
// measuring forgets its glyphs with it, so they bake again into the emptied atlas.
TEST_F(EngineGl, AFullGlyphAtlasIsEmptiedAtTheNextFrameAndGlyphsBakeAgain)
{
    asset::setGlobalFileReader(std::make_shared<test::ResourceReader>());  // the text font
    test::HeadlessWindow& window = makeWindow(32, 32);
    bind(window);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    ASSERT_TRUE(test::pumpUntil([&] { return world->getAtlas() && engine->getTextLayoutManager()->isBound(); }));
    gfx::Atlas* atlas = nullptr;
    gfx::TextLayoutManager* text = nullptr;
    gfx::FontHandle font;
    onRender([&] {
        atlas = world->getAtlas();
        text = engine->getTextLayoutManager();
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->isBound());
        font = text->getFontHandle(20, false, false);
        ASSERT_TRUE(isValid(font));
        ASSERT_NE(text->getGlyphInfo(font, 'a'), nullptr);
        // Regions until one is refused, as a page of many fonts and sizes would.
        for (int i = 0; i < 10000 && !atlas->isFull(); ++i) atlas->addRegion(120, 120, nullptr, gfx::AtlasRegion::TYPE_GRAY);
        ASSERT_TRUE(atlas->isFull());
    });
    ASSERT_TRUE(test::pumpUntil([&] { return !atlas->isFull(); }));
    onRender([&] {
        EXPECT_LT(atlas->getRegionCount(), 4);
        const gfx::GlyphInfo* again = text->getGlyphInfo(font, 'a');
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->regionIndex, gfx::kInvalidRegion);
        EXPECT_LT(again->regionIndex, atlas->getRegionCount()) << "an old region index of the emptied atlas";
    });
}

TEST_F(EngineGl, RowsComeLowestFirstForATopLeftRectangle)
{
    test::HeadlessWindow& window = makeWindow(32, 32);
    bind(window);
    test::QuadDrawer quad;
    view->onUpdate = [&](gfx::IWorld*) {
        quad.draw(world, world->getFrontLayer(), 0, 0, 32, 4, 0xFF0000FF);  // a red top band
        world->updateFrame();
    };
    // The 32 x 8 rectangle at the top: its last row (OpenGL order) is the image's top row.
    const std::vector<uint8_t> band = test::readBack(world, 0, 0, 32, 8);
    ASSERT_EQ(band.size(), 32u * 8u * 4u);
    expectPixel(band.data() + (7 * 32) * 4, 0xFF, 0, 0, 0xFF);
    expectPixel(band.data(), 0, 0, 0, 0);  // no background colour set
    onRender([&] { quad.release(); });
}

TEST_F(EngineGl, ResizeRemakesScreenLayersAndIgnoresTheSameSize)
{
    test::HeadlessWindow& window = makeWindow(40, 30);
    bind(window);
    gfx::Layer* before = nullptr;
    onRender([&] { before = world->getMainLayer(); });
    RenderThread::get()->postUpdateSize();  // same size
    gfx::Layer* same = nullptr;
    onRender([&] { same = world->getMainLayer(); });
    EXPECT_EQ(same, before);
    window.width = 50;
    RenderThread::get()->postUpdateSize();
    geom::SizeI size;
    onRender([&] { size = world->getMainLayer()->getFrameSize(); });
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(view->width, 50);
    const std::vector<uint8_t> px = test::readBack(world, 45, 0, 5, 30);
    EXPECT_EQ(px.size(), 5u * 30u * 4u);  // the new area reads back
}

TEST_F(EngineGl, UnbindDrawsForcedFramesAndRebindRestoresTexturesByPath)
{
    const std::string dir = std::filesystem::temp_directory_path() / "zuv_engine_tex";
    std::filesystem::create_directories(dir);
    const std::string kept = dir + "/kept.png", gone = dir + "/gone.png", twice = dir + "/twice.png";
    ASSERT_TRUE(writePng(kept, 0x00FF00FF));
    ASSERT_TRUE(writePng(gone, 0x0000FFFF));
    ASSERT_TRUE(writePng(twice, 0xFF00FFFF));
    test::HeadlessWindow& window = makeWindow(16, 16);
    bind(window);
    const std::string fresh = dir + "/fresh.png";
    ASSERT_TRUE(writePng(fresh, 0xFF0000FF));
    gfx::Tex2d *tex = nullptr, *goneTex = nullptr, *twiceTex = nullptr;
    int goneId = -1;
    onRender([&] {
        tex = world->loadTex(kept, 0, 0, 0);
        goneTex = world->loadTex(gone, 0, 0, 0);
        if (goneTex) goneId = goneTex->id;
        twiceTex = world->loadTex(twice, 0, 0, 0);
        world->loadTex(twice, 0, 0, 0);
    });
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(goneTex, nullptr);
    EXPECT_EQ(tex->width, 2);

    const int framesBefore = RenderThread::get()->frameCount();
    RenderThread::get()->postDestroyEngine(false);
    RenderThread::get()->waitUntilDestroy();
    EXPECT_EQ(RenderThread::get()->frameCount(), framesBefore + 2);
    EXPECT_FALSE(engine->isInited());
    EXPECT_FALSE(world->isBind());
    asset::TextureManager* tm = engine->getTextureManager();
    onRender([&] {
        EXPECT_EQ(tm->getRealTexId(tex), rkit::kInvalidHandle);
        EXPECT_TRUE(tm->isValid(tex));
    });
    std::filesystem::remove(gone);
    std::filesystem::remove(twice);

    bind(window);
    ASSERT_TRUE(engine->isInited());
    onRender([&] {
        EXPECT_NE(tm->getRealTexId(tex), rkit::kInvalidHandle);
        EXPECT_EQ(world->getTex(kept), tex);
        // Loaded once and its file gone: removed; the handle is still safe to read.
        EXPECT_EQ(world->getTex(gone), nullptr);
        EXPECT_FALSE(tm->isValid(goneTex));
        EXPECT_EQ(tm->getRealTexId(goneTex), rkit::kInvalidHandle);
        EXPECT_EQ(goneTex->id, -1);  // names no texture, not the next one in its slot
        // Loaded twice: stays, invalid, with one reference.
        EXPECT_EQ(world->getTex(twice), twiceTex);
        EXPECT_EQ(tm->getRealTexId(twiceTex), rkit::kInvalidHandle);
        EXPECT_EQ(tm->references(twice), 1);
        // A drawable built on the gone texture still carries its id (nobody unloaded it): the
        // next texture loaded gets another, or that drawable would show the new picture.
        gfx::Tex2d* next = world->loadTex(fresh, 0, 0, 0);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next->id, goneId);
        EXPECT_EQ(tm->getRealTexId(goneId), rkit::kInvalidHandle);
        world->unload(fresh);
    });
    test::QuadDrawer quad;
    view->onUpdate = [&](gfx::IWorld*) {
        quad.draw(world, world->getFrontLayer(), 0, 0, 16, 16, 0xFFFFFFFF,
                  rkit::TextureHandle{tm->getRealTexId(tex)});
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 16, 16);
    expectPixel(at(px, 16, 16, 8, 8), 0, 0xFF, 0, 0xFF);
    onRender([&] {
        quad.release();
        world->unload(kept);
        world->unload(kept);  // the second is ignored
        EXPECT_EQ(world->getTex(kept), nullptr);
        world->unload(twice);
    });
    std::filesystem::remove_all(dir);
}

// A drawable keeps the id of the texture it was built on: once that texture is unloaded the id
// names none, neither the next texture loaded nor the same file loaded again.
TEST_F(EngineGl, AnUnloadedTexturesIdIsNeverHandedOutAgain)
{
    const std::string dir = std::filesystem::temp_directory_path() / "zuv_engine_tex_ids";
    std::filesystem::create_directories(dir);
    const std::string a = dir + "/a.png", b = dir + "/b.png", c = dir + "/c.png";
    for (const std::string& path : {a, b, c}) ASSERT_TRUE(writePng(path, 0x00FF00FF));
    test::HeadlessWindow& window = makeWindow(8, 8);
    bind(window);
    asset::TextureManager* tm = engine->getTextureManager();
    onRender([&] {
        gfx::Tex2d* first = world->loadTex(a, 0, 0, 0);
        gfx::Tex2d* second = world->loadTex(b, 0, 0, 0);
        ASSERT_TRUE(first && second);
        const int firstId = first->id;
        world->unload(a);
        EXPECT_EQ(tm->getRealTexId(first), rkit::kInvalidHandle);
        gfx::Tex2d* third = world->loadTex(c, 0, 0, 0);
        ASSERT_NE(third, nullptr);
        const int thirdId = third->id;
        EXPECT_NE(thirdId, firstId);
        EXPECT_NE(tm->getRealTexId(third), rkit::kInvalidHandle);
        EXPECT_EQ(tm->getRealTexId(first), rkit::kInvalidHandle);
        EXPECT_EQ(tm->getRealTexId(firstId), rkit::kInvalidHandle);
        EXPECT_NE(tm->getRealTexId(second), rkit::kInvalidHandle);
        world->unload(c);
        gfx::Tex2d* again = world->loadTex(a, 0, 0, 0);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->id, firstId);
        EXPECT_NE(again->id, thirdId);
        EXPECT_EQ(tm->getRealTexId(firstId), rkit::kInvalidHandle);
        world->unload(a);
        world->unload(b);
    });
    std::filesystem::remove_all(dir);
}

TEST_F(EngineGl, TransparencyModeTwoHandsEveryFrameToTheWindow)
{
    test::HeadlessWindow& window = makeWindow(24, 12, 2);
    bind(window);
    world->setBackgroundColor(0xFF0000FF);
    view->onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    ASSERT_TRUE(eventually([&] {
        RenderThread::get()->wakeUp();
        RenderThread::get()->requestRender();
        onRender([] {});
        return window.frames >= 3;
    }));
    onRender([&] {
        EXPECT_EQ(window.frameWidth, 24);
        EXPECT_EQ(window.frameHeight, 12);
        ASSERT_EQ(window.firstPixel.size(), 4u);
        EXPECT_EQ(window.firstPixel[0], 0xFF);
        EXPECT_EQ(window.firstPixel[3], 0xFF);
    });
}

TEST_F(EngineGl, ThreeHundredOneDrawsInOneFrameAllLand)
{
    test::HeadlessWindow& window = makeWindow(160, 32);
    bind(window);
    test::QuadDrawer quad;
    int refused = 0;
    view->onUpdate = [&](gfx::IWorld*) {
        for (int i = 0; i < 301; ++i) {
            const float x = static_cast<float>((i % 40) * 4), y = static_cast<float>((i / 40) * 4);
            if (!quad.draw(world, world->getFrontLayer(), x, y, 2, 2, 0xFF00FF00)) ++refused;
        }
        world->updateFrame();
    };
    const std::vector<uint8_t> px = test::readBack(world, 0, 0, 160, 32);
    ASSERT_EQ(px.size(), 160u * 32u * 4u);
    EXPECT_EQ(refused, 0);
    int landed = 0;
    for (int i = 0; i < 301; ++i) {
        const uint8_t* p = at(px, 160, 32, (i % 40) * 4, (i / 40) * 4);
        if (p[1] > 0xF0 && p[0] < 0x10) ++landed;
    }
    EXPECT_EQ(landed, 301);
    onRender([&] { quad.release(); });
}

TEST_F(EngineGl, ABadWindowLeavesTheEngineDownThenAGoodOneBinds)
{
    test::HeadlessWindow& bad = makeWindow(32, 32, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffffff0)));
    bind(bad);
    EXPECT_FALSE(engine->isInited());
    EXPECT_FALSE(world->isBind());
    RenderThread::get()->requestRender();  // skipped, no crash
    RenderThread::get()->postDestroyEngine(false);
    RenderThread::get()->waitUntilDestroy();
    test::HeadlessWindow& good = makeWindow(32, 32);
    bind(good);
    EXPECT_TRUE(engine->isInited());
    EXPECT_TRUE(world->isBind());
}

TEST_F(EngineGl, LayerReleaseAndViewExhaustion)
{
    test::HeadlessWindow& window = makeWindow(8, 8);
    bind(window);
    onRender([&] {
        gfx::LayerManager* lm = world->getRenderSystem()->getLayerManager();
        const std::string longName(200, 'n');
        gfx::Layer* layer = lm->newLayer(gfx::Layer::OFFSCREEN, nullptr, 8, 8, longName.c_str());
        EXPECT_EQ(std::string(layer->getName()), std::string(127, 'n'));
        gfx::Layer* screen = lm->newLayer(gfx::Layer::BACK_BUFFER, nullptr, 8, 8, "Shadow");
        EXPECT_FALSE(rkit::isValid(screen->getFrameBuffer()));
        lm->releaseLayer(layer);
        lm->releaseLayer(layer);
        lm->releaseLayer(screen);
        EXPECT_EQ(lm->pendingReleases(), 2u);
        lm->commit();  // each destroyed once (ASan would see a double free)
        EXPECT_EQ(lm->pendingReleases(), 0u);
        gfx::ViewCounter& counter = gfx::ViewCounter::instance();
        while (counter.req() != 0xFFFF) {
        }
        EXPECT_EQ(lm->cleanLayer(world->getFrontLayer(), 0, 1, 0), 0xFFFF);
        counter.reset();
        world->setRenderTarget(gfx::SCREEN_OFFSCREEN);
        EXPECT_NE(world->getMainLayer(), nullptr);
        EXPECT_STREQ(world->getMainLayer()->getName(), "OffScreenLayer");
        world->setRenderTarget(gfx::SCREEN_WINDOW);
        EXPECT_STREQ(world->getMainLayer()->getName(), "Shadow");
        rkit::discard();
    });
}

TEST_F(EngineGl, PicturesAboveTheGpuLimitAreScaledWithoutACallerBound)
{
    test::HeadlessWindow& window = makeWindow(8, 8);
    bind(window);
    uint32_t limit = 0;
    onRender([&] { limit = rkit::getCaps()->maxTextureSize; });
    ASSERT_GT(limit, 0u);
    const std::string path = std::filesystem::temp_directory_path() / "zuv_engine_wide.png";
    ASSERT_TRUE(writePng(path, 0xFFFFFFFF, limit + 100, 2));
    gfx::Tex2d* tex = nullptr;
    onRender([&] { tex = world->loadTex(path, 0, 0, 0); });
    ASSERT_NE(tex, nullptr);
    EXPECT_LE(static_cast<uint32_t>(tex->width), limit);
    EXPECT_GE(tex->height, 1);
    onRender([&] { world->unload(path); });
    std::filesystem::remove(path);
}

TEST_F(EngineGl, OffscreenTargetSizeAndProjection)
{
    test::HeadlessWindow& window = makeWindow(32, 16);
    bind(window);
    onRender([&] {
        world->requestOffscreenLayerSize(100, 50);
        world->setRenderTarget(gfx::SCREEN_OFFSCREEN);
        gfx::Layer* main = world->getMainLayer();
        EXPECT_EQ(main->getFrameSize().width, 100);
        EXPECT_EQ(main->getFrameSize().height, 50);
        world->requestOffscreenLayerSize(100, 50);  // same size: the same layers
        EXPECT_EQ(world->getMainLayer(), main);
        world->setOffscreenLayerProject(0, 0, 200, 100);
        EXPECT_EQ(world->getCamera()->getViewPort().right, 200);
        EXPECT_FLOAT_EQ(main->projection()[0], 2.0f / 200.0f);
        world->setRenderTarget(gfx::SCREEN_WINDOW);
        EXPECT_EQ(world->getMainLayer()->getFrameSize().width, 32);  // the screen layers keep their size
        rkit::discard();
    });
}

// A GPU that fails under a bound world, as the driver reports it: the failure is logged once,
// the world is unbound and frames are skipped; the process goes on, and binding the window
// again brings the kit up afresh, draws again and restores the textures by path.
TEST_F(EngineGl, AGpuFailureUnbindsTheWorldAndALaterBindingDrawsAgain)
{
    const std::string dir = std::filesystem::temp_directory_path() / "zuv_engine_fault";
    std::filesystem::create_directories(dir);
    const std::string picture = dir + "/picture.png", late = dir + "/late.png";
    ASSERT_TRUE(writePng(picture, 0x00FF00FF));
    ASSERT_TRUE(writePng(late, 0xFFFF00FF));
    enum Trigger { InAFrame, ByAPictureLoadedInAFrame, ByAResize };
    struct Case {
        const char* name;
        rkit::Fault fault;
        Trigger trigger;
        const char* line;
    };
    const Case cases[] = {
        {"context lost at presenting", rkit::Fault::ContextLost, InAFrame, "context was lost"},
        {"texture allocation refused", rkit::Fault::OutOfMemory, ByAPictureLoadedInAFrame, "out of memory"},
        {"frame buffer allocation refused at a resize", rkit::Fault::OutOfMemory, ByAResize, "out of memory"},
    };
    RenderThread* rt = RenderThread::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        test::HeadlessWindow& window = makeWindow(32, 32);
        bind(window);
        ASSERT_TRUE(engine->isInited());
        world->setBackgroundColor(0xFF0000FF);  // red
        asset::TextureManager* tm = engine->getTextureManager();
        gfx::Tex2d* tex = nullptr;
        std::atomic<bool> loadLate{false};
        onRender([&] { tex = world->loadTex(picture, 0, 0, 0); });
        ASSERT_NE(tex, nullptr);
        test::QuadDrawer quad;
        view->onUpdate = [&](gfx::IWorld*) {
            if (loadLate.exchange(false)) world->loadTex(late, 0, 0, 0);
            quad.draw(world, world->getFrontLayer(), 0, 0, 8, 8, 0xFFFFFFFF,
                      rkit::TextureHandle{tm->getRealTexId(tex)});
            world->updateFrame();
        };
        std::vector<uint8_t> px = test::readBack(world, 0, 0, 32, 32);
        ASSERT_EQ(px.size(), 32u * 32u * 4u);
        expectPixel(at(px, 32, 32, 20, 20), 0xFF, 0, 0, 0xFF);

        onRender([&] { rkit::testing::failNext(c.fault); });
        if (c.trigger == ByAPictureLoadedInAFrame) loadLate = true;
        if (c.trigger == ByAResize) {
            window.width = 40;
            rt->postUpdateSize();
        }
        ASSERT_TRUE(eventually([&] {
            rt->wakeUp();
            rt->requestRender();
            onRender([] {});
            return !engine->isInited();
        }));
        EXPECT_FALSE(world->isBind());
        EXPECT_EQ(rt->contextState(), 3);  // the window stays the view's until the host unbinds it
        // Frames are skipped, and nothing is logged again.
        const int frames = rt->frameCount();
        for (int i = 0; i < 5; ++i) {
            rt->wakeUp();
            rt->requestRender();
            onRender([] {});
        }
        EXPECT_EQ(rt->frameCount(), frames);
        EXPECT_EQ(log.count(c.line), 1);
        onRender([&] { EXPECT_EQ(tm->getRealTexId(tex), rkit::kInvalidHandle); });

        // The host binds the window again: the kit comes up afresh and draws.
        onRender([&] { quad.release(); });
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        bind(window);
        ASSERT_TRUE(engine->isInited());
        px = test::readBack(world, 0, 0, 32, 32);
        ASSERT_EQ(px.size(), 32u * 32u * 4u);
        expectPixel(at(px, 32, 32, 20, 20), 0xFF, 0, 0, 0xFF);
        expectPixel(at(px, 32, 32, 4, 4), 0, 0xFF, 0, 0xFF);  // the picture, rebuilt from its file
        onRender([&] {
            quad.release();
            view->onUpdate = nullptr;
            world->unload(picture);
            world->unload(late);
        });
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
    }
    std::filesystem::remove_all(dir);
}

// The kit presents a frame undrawn only when drawing it again would give the same picture:
// the same draws, no buffer or texture changed in place, and nothing built on what a target
// held before the frame.
TEST_F(EngineGl, AFrameIsPresentedUndrawnOnlyWhenDrawingItAgainChangesNothing)
{
    test::HeadlessWindow& window = makeWindow(16, 16);
    bind(window);
    const rkit::VertexLayout layout = gfx::MeshRender::makeLayout();
    using V = MeshVertex;
    auto quad = [](uint32_t abgr, bool textured) {
        const float t0 = textured ? 0.f : -2.f, t1 = textured ? 1.f : -2.f;
        return std::vector<V>{{0, 0, t0, t0, abgr}, {8, 0, t1, t0, abgr}, {8, 8, t1, t1, abgr}, {0, 8, t0, t1, abgr}};
    };
    rkit::ProgramHandle program;
    rkit::UniformHandle sampler;
    rkit::DynamicVertexBufferHandle vb;
    rkit::TextureHandle texture;
    rkit::FrameBufferHandle scratch;
    bool textured = false, blendIntoScratch = false;
    onRender([&] {
        program = asset::loadProgram("vs_mesh", "fs_mesh");
        sampler = rkit::createUniform("s_texColor", rkit::UniformType::Sampler);
        vb = rkit::createDynamicVertexBuffer(4, layout);
        const uint32_t white = 0xFFFFFFFF;
        texture = rkit::createTexture2D(1, 1, false, 1, rkit::TextureFormat::RGBA8, 0, rkit::copy(&white, 4));
        scratch = rkit::createFrameBuffer(16, 16, rkit::TextureFormat::RGBA8, 0);
        const std::vector<V> red = quad(0xFF0000FF, false);
        rkit::update(vb, 0, rkit::copy(red.data(), sizeof(V) * 4));
    });
    ASSERT_TRUE(rkit::isValid(program));
    ASSERT_TRUE(rkit::isValid(scratch));
    gfx::LayerManager* lm = nullptr;
    onRender([&] { lm = world->getRenderSystem()->getLayerManager(); });
    auto submit = [&](uint16_t view, uint64_t blend) {
        rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A | blend);
        rkit::setVertexBuffer(0, vb);
        rkit::setIndexBuffer(world->getRenderSystem()->getShareContext()->sharedIndexBuffer().handle, 0, 6);
        if (textured) rkit::setTexture(0, sampler, texture);
        rkit::submit(view, program);
    };
    const uint64_t over =
        rkit::stateBlend(rkit::BLEND_ONE, rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE, rkit::BLEND_INV_SRC_ALPHA);
    view->onUpdate = [&](gfx::IWorld*) {
        submit(lm->allocViewid(world->getFrontLayer()), over);  // the front layer is cleared each frame
        if (blendIntoScratch) {
            // A frame buffer nobody clears: each frame blends onto the last one's picture.
            const uint16_t id = gfx::ViewCounter::instance().req();
            rkit::setViewFrameBuffer(id, scratch);
            rkit::setViewRect(id, 0, 0, 16, 16);
            submit(id, over);
        }
        world->updateFrame();
    };
    auto reused = [] { return rkit::getStats()->framesReused; };
    auto pixel = [&] {
        const std::vector<uint8_t> px = test::readBack(world, 0, 0, 16, 16);
        return px.size() == 16u * 16u * 4u ? std::vector<uint8_t>(at(px, 16, 16, 4, 4), at(px, 16, 16, 4, 4) + 4)
                                           : std::vector<uint8_t>{};
    };
    uint32_t before = 0;
    onRender([&] { before = reused(); });
    ASSERT_TRUE(test::pumpUntil([&] { return reused() > before + 2; }));
    EXPECT_EQ(pixel(), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));

    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<uint8_t> seen;
    };
    const Case cases[] = {
        {"the vertex buffer rewritten in place",
         [&] {
             const std::vector<V> green = quad(0xFF00FF00, false);
             rkit::update(vb, 0, rkit::copy(green.data(), sizeof(V) * 4));
         },
         {0, 0xFF, 0, 0xFF}},
        {"a sampled texture rewritten in place",
         [&] {
             const std::vector<V> white = quad(0xFFFFFFFF, true);
             rkit::update(vb, 0, rkit::copy(white.data(), sizeof(V) * 4));
             textured = true;
             const uint32_t blue = 0xFFFF0000;
             rkit::updateTexture2D(texture, 0, 0, 1, 1, rkit::copy(&blue, 4));
         },
         {0, 0, 0xFF, 0xFF}},
        {"the same texture rewritten again",
         [&] {
             const uint32_t yellow = 0xFF00FFFF;
             rkit::updateTexture2D(texture, 0, 0, 1, 1, rkit::copy(&yellow, 4));
         },
         {0xFF, 0xFF, 0, 0xFF}},
    };
    for (const Case& c : cases) {
        onRender(c.change);
        EXPECT_EQ(pixel(), c.seen) << c.name;
    }

    // Blending onto an uncleared target builds on the frame before: every frame is drawn.
    onRender([&] {
        blendIntoScratch = true;
        before = reused();
    });
    const int frames = RenderThread::get()->frameCount();
    ASSERT_TRUE(test::pumpUntil([&] { return RenderThread::get()->frameCount() > frames + 4; }));
    onRender([&] { EXPECT_EQ(reused(), before); });
    onRender([&] {
        view->onUpdate = nullptr;
        rkit::destroy(scratch);
        rkit::destroy(texture);
        rkit::destroy(vb);
        rkit::destroy(program);
    });
}

// A rasterizer that lags behind (here: frames of heavy blending into a large target, binned in
// no time) is never more than two submissions behind: a frame returns only once the frame
// before last is rasterized, so the memory the rasterizer keeps per queued frame stays bounded.
TEST_F(EngineGl, AFrameReturnsOnlyOnceTheFrameBeforeLastIsRasterized)
{
    test::HeadlessWindow& window = makeWindow(16, 16);
    bind(window);
    const rkit::VertexLayout layout = gfx::MeshRender::makeLayout();
    using V = MeshVertex;
    // The whole target in clip space (no view or projection set).
    const V quad[4] = {{-1, -1, -2, -2, 0x10FFFFFF}, {1, -1, -2, -2, 0x10FFFFFF}, {1, 1, -2, -2, 0x10FFFFFF},
                       {-1, 1, -2, -2, 0x10FFFFFF}};
    rkit::ProgramHandle program;
    rkit::DynamicVertexBufferHandle vb;
    rkit::FrameBufferHandle heavy;
    onRender([&] {
        program = asset::loadProgram("vs_mesh", "fs_mesh");
        vb = rkit::createDynamicVertexBuffer(4, layout);
        rkit::update(vb, 0, rkit::copy(quad, sizeof quad));
        heavy = rkit::createFrameBuffer(2048, 2048, rkit::TextureFormat::RGBA8, 0);
    });
    ASSERT_TRUE(rkit::isValid(program));
    ASSERT_TRUE(rkit::isValid(heavy));
    // A fence after each frame, placed before the next one's draws.
    std::vector<GLsync> after;
    int behind = 0, checked = 0;
    view->onUpdate = [&](gfx::IWorld*) {
        after.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        // Three frames on, the kit has waited for the end of the frame after the fenced one.
        if (after.size() > 3) {
            GLsync old = after[after.size() - 4];
            if (glClientWaitSync(old, 0, 0) == GL_TIMEOUT_EXPIRED) ++behind;
            ++checked;
        }
        const uint16_t id = gfx::ViewCounter::instance().req();
        rkit::setViewFrameBuffer(id, heavy);
        rkit::setViewRect(id, 0, 0, 2048, 2048);
        for (int i = 0; i < 32; ++i) {
            rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A |
                           rkit::stateBlend(rkit::BLEND_SRC_ALPHA, rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE,
                                            rkit::BLEND_INV_SRC_ALPHA));
            rkit::setVertexBuffer(0, vb);
            rkit::setIndexBuffer(world->getRenderSystem()->getShareContext()->sharedIndexBuffer().handle, 0, 6);
            rkit::submit(id, program);
        }
        world->updateFrame();
    };
    ASSERT_TRUE(test::pumpUntil([&] { return checked >= 12; }));
    onRender([&] {
        view->onUpdate = nullptr;
        EXPECT_EQ(behind, 0) << "of " << checked << " frames";
        for (GLsync s : after) glDeleteSync(s);
        rkit::destroy(heavy);
        rkit::destroy(vb);
        rkit::destroy(program);
    });
}

// A draw that samples a stage it set no texture on finds none there, not the texture an earlier
// draw of the frame left: opaque black times its colour, wherever it comes.
TEST_F(EngineGl, AStageADrawSetsNoTextureOnHoldsNoneFromAnEarlierDraw)
{
    test::HeadlessWindow& window = makeWindow(32, 16);
    bind(window);
    rkit::TextureHandle red;
    onRender([&] {
        const uint32_t texel = 0xFF0000FFu;  // bytes R G B A: opaque red
        red = rkit::createTexture2D(1, 1, false, 1, rkit::TextureFormat::RGBA8, 0, rkit::copy(&texel, 4));
    });
    test::QuadDrawer quad;
    view->onUpdate = [&](gfx::IWorld*) {
        quad.draw(world, world->getFrontLayer(), 0, 0, 16, 16, 0xFFFFFFFF, red);
        quad.draw(world, world->getFrontLayer(), 16, 0, 16, 16, 0xFFFFFFFF, {}, true);
        world->updateFrame();
    };
    const std::vector<uint8_t> front = test::readBack(world, 0, 0, 32, 16, gfx::LAYER_FRONT);
    ASSERT_EQ(front.size(), 32u * 16u * 4u);
    expectPixel(at(front, 32, 16, 4, 8), 0xFF, 0, 0, 0xFF);
    expectPixel(at(front, 32, 16, 24, 8), 0, 0, 0, 0xFF);
    onRender([&] {
        quad.release();
        rkit::destroy(red);
    });
}
