/*
 * Gives tests a window without a screen and the means to drive the render thread: installing an
 * engine, waiting for a condition, reading a layer back and drawing one quad. Installing comes
 * first, because it sets the shader reader and starts the thread if it is not yet running. A
 * read-back is asynchronous: the request is made on the render thread, then frames are asked for
 * until its callback has filled a shared buffer or time runs out.
 */
#pragma once

// A headless drawing surface for the engine on llvmpipe: a window whose null handle makes the
// kit use an EGL surfaceless context, a view whose update draws through its world, and a
// one-quad kit draw.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "FakeBrushView.h"
#include "brush2/io/FileReaderWriter.h"
#include "brush2/render/RenderThread.h"
#include "graphics/engine/asset/AssetFiles.h"
#include "graphics/engine/asset/ShaderManager.h"
#include "graphics/engine/gfx/Engine.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/rkit/rkit.h"
#include "icore/Window.h"

namespace test {

class HeadlessWindow : public gfx::IWindow {
public:
    HeadlessWindow(int width, int height, int mode = 0, void* handle = nullptr)
        : width(width), height(height), handle(handle)
    {
        m_transparentMode = mode;
    }
    void* getWindowId() override { return handle; }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    float getHiDpiRatio() override { return 1; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    void onFrame(int, int, int w, int h, void* pixels) override
    {
        ++frames;
        frameWidth = w;
        frameHeight = h;
        const auto* p = static_cast<const uint8_t*>(pixels);
        // Keeps four bytes and drops the rest of the frame, so the buffer must hold at least one
        // four-byte pixel.
        firstPixel.assign(p, p + 4);
    }
    // Atomic and public, so a test can change the size while another thread reads it. They are two
    // separate values: a reader may see the new width with the old height.
    std::atomic<int> width, height;
    void* handle;
    std::atomic<int> frames{0};
    int frameWidth = 0, frameHeight = 0;
    std::vector<uint8_t> firstPixel;
};

// Polls fn until it returns true or the limit has passed. The clock is looked at only after a
// failed try, so fn runs at least once, and a slow fn can overrun the limit and still succeed.
template <typename Fn>
bool eventually(Fn&& fn, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fn()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs fn on the render thread and waits.
inline void onRender(const std::function<void()>& fn)
{
    Brush2::RenderThread::get()->runAndWait(fn);
}

// Installs the resource reader (shaders) and a fresh engine on the render thread.
inline gfx::Engine* installEngine()
{
    asset::setFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"));
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    // The render thread is shared by the whole process, so an earlier test may have left it
    // running.
    if (!rt->isRunning()) rt->start();
    auto* engine = new gfx::Engine(true);
    rt->setEngine(engine);
    return engine;
}

// Draws frames until the read-back of the layer's rectangle (top-left coordinates) arrives;
// rows come lowest first.
inline std::vector<uint8_t> readBack(gfx::World* world, int x, int y, int w, int h,
                                     gfx::LayerType layer = gfx::LAYER_MAIN)
{
    // Shared with the callback by value: if the wait below times out, a late callback still writes
    // to live memory rather than to a finished stack frame.
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    onRender([&] {
        world->shotscreen(
            x, y, w, h,
            [pixels, done](gfx::PickColorResult r) {
                // Four bytes a pixel, so a 10 x 5 result copies 200. On any other status the
                // buffer stays empty but the wait still ends; callers see an empty vector for a
                // failure as for a timeout.
                if (r.status == 0) pixels->assign(r.pixels, r.pixels + r.width * r.height * 4);
                *done = true;
            },
            layer);
    });
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    eventually([&] {
        if (*done) return true;
        rt->wakeUp();
        rt->requestRender();
        // The empty round trip makes each try wait for the render thread, so render requests do
        // not pile up in a tight loop.
        onRender([] {});
        return done->load();
    });
    return *pixels;
}

// A quad of one colour (0xAABBGGRR) into a layer, through the mesh shaders; `tex` samples a
// texture instead when valid, and `sampled` gives the quad texture coordinates without one.
class QuadDrawer {
public:
    QuadDrawer()
    {
        // Has to match struct V in draw: two floats, two floats and four normalised bytes, 20
        // bytes a vertex. The vertices are copied into the buffer with memcpy, so a change to one
        // needs the same change to the other.
        m_layout.begin()
            .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
            .add(rkit::Attrib::TexCoord0, 2, rkit::AttribType::Float)
            .add(rkit::Attrib::Color0, 4, rkit::AttribType::Uint8, true)
            .end();
    }
    ~QuadDrawer() { release(); }
    void release()
    {
        if (rkit::isValid(m_program)) rkit::destroy(m_program);
        // Clearing the handle lets the destructor run after an explicit release without destroying
        // the program twice, and makes the next draw load it again.
        m_program = {};
    }
    bool draw(gfx::World* world, gfx::Layer* layer, float x, float y, float w, float h, uint32_t abgr,
              rkit::TextureHandle tex = {}, bool sampled = false)
    {
        if (!rkit::isValid(m_program)) m_program = asset::loadProgram("vs_mesh", "fs_mesh");
        if (!rkit::isValid(m_program)) return false;
        m_sampler = rkit::createUniform("s_texColor", rkit::UniformType::Sampler);
        rkit::TransientVertexBuffer tvb;
        if (!rkit::allocTransientVertexBuffer(&tvb, 4, m_layout)) return false;
        struct V {
            float x, y, u, v;
            uint32_t c;
        };
        const bool textured = rkit::isValid(tex) || sampled;
        // Texture coordinates of -2 at all four corners mark the quad as untextured; otherwise
        // they run from 0 to 1 across it.
        const float u0 = textured ? 0.f : -2.f, u1 = textured ? 1.f : -2.f;
        const float v0 = textured ? 0.f : -2.f, v1 = textured ? 1.f : -2.f;
        // Corners go round the rectangle: x 10, y 20, w 30, h 40 gives (10,20), (40,20), (40,60),
        // (10,60). The six shared indices below turn these four into two triangles, so the order
        // matters.
        V quad[4] = {{x, y, u0, v0, abgr}, {x + w, y, u1, v0, abgr}, {x + w, y + h, u1, v1, abgr},
                     {x, y + h, u0, v1, abgr}};
        std::memcpy(tvb.data, quad, sizeof(quad));
        gfx::LayerManager* lm = world->getRenderSystem()->getLayerManager();
        // A source factor of one expects premultiplied colour. Half-opaque red leaving the shader
        // as 0x80000080 over white gives red 128 + 127 = 255, and green and blue 127.
        rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A |
                       rkit::stateBlend(rkit::BLEND_ONE, rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE,
                                        rkit::BLEND_INV_SRC_ALPHA));
        rkit::setVertexBuffer(0, &tvb);
        rkit::setIndexBuffer(world->getRenderSystem()->getShareContext()->sharedIndexBuffer().handle, 0, 6);
        if (rkit::isValid(tex)) rkit::setTexture(0, m_sampler, tex);
        const uint16_t view = lm->allocViewid(layer);
        rkit::submit(view, m_program);
        return view != 0xFFFF;
    }

private:
    rkit::VertexLayout m_layout;
    rkit::ProgramHandle m_program;
    rkit::UniformHandle m_sampler;
};

}  // namespace test
