// A page of finished strokes redrawn on llvmpipe: 10 000 settled 2-D shapes of 52-200 vertices
// in four pens (runs of one pen and colour), every 40th moved by its own transform, in a world
// bound to a 1280 x 720 headless target. Reports the redraw time per frame (the frame's CPU
// time, the kit's presentation and a read-back that waits for the GPU) with the cache hits,
// batches and uploaded vertices per frame; then the same page with every stroke dynamic.
// Goal: the settled page within one 60 Hz frame, 16.7 ms. --smoke: 1000 strokes, a few frames.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

namespace {

void buildPage(gfx::World* world, int strokes)
{
    const uint32_t pens[4] = {0xFF2020E0u, 0xFF20A020u, 0xFFE02020u, 0xFF202020u};
    gfx::DB* db = world->getDB();
    for (int i = 0; i < strokes; ++i) {
        const uint32_t e = world->newEntity();
        gfx::Shape2dComp* c = db->getShape2dTable()->newComp(e);
        if (!c) break;
        const int pen = (i / 250) % 4;
        const int quads = 13 + (i * 7) % 38;  // 52 .. 200 vertices
        const float x0 = static_cast<float>((i * 37) % 1200), y0 = static_cast<float>((i * 53) % 680);
        for (int q = 0; q < quads; ++q) {
            const float x = x0 + static_cast<float>(q) * 1.5f, y = y0 + static_cast<float>(q % 7);
            const float xs[4] = {x, x + 3, x + 3, x}, ys[4] = {y, y, y + 3, y + 3};
            for (int k = 0; k < 4; ++k) {
                gfx::PosTexColorVertex v{};
                v.init(xs[k], ys[k], -2, -2, pens[pen]);
                c->addVertex(v);
            }
        }
        c->setBatchId(static_cast<uint16_t>(pen));
        c->setZOrder(1);
        c->setBound({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 80, static_cast<int>(y0) + 12});
        c->setStable(gfx::STABLE_DONE);
        c->setVisible(true);
        if (i % 40 == 39) db->getTransformTable()->newComp(e)->setPosition({5, 5});
    }
}

void setStable(gfx::World* world, gfx::Stable stable)
{
    world->getDB()->getShape2dTable()->foreach([stable](uint32_t, gfx::Shape2dComp* c) { c->setStable(stable); });
}

struct Figures {
    double msPerFrame = 0;
    double hits = 0, batches = 0, uploaded = 0;
};

Figures run(gfx::World* world, test::FakeBrushView& view, int frames)
{
    RenderThread* rt = RenderThread::get();
    Figures f;
    auto frame = [&] {
        const int before = view.updates.load();
        rt->requestRender();
        test::eventually([&] {
            rt->wakeUp();
            return view.updates.load() > before;
        });
    };
    frame();  // builds (or settles) once
    frame();
    long hits = 0, batches = 0, uploaded = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        test::onRender([] { gfx::g_State.resetBatchCounters(); });
        frame();
        test::onRender([&] {
            hits += gfx::g_State.cachedBatchesReused;
            batches += gfx::g_State.batchesFlushed;
            uploaded += gfx::g_State.uploadedVertices;
        });
    }
    test::readBack(world, 0, 0, 1, 1);  // waits for the GPU
    f.msPerFrame = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
    f.hits = static_cast<double>(hits) / frames;
    f.batches = static_cast<double>(batches) / frames;
    f.uploaded = static_cast<double>(uploaded) / frames;
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int strokes = smoke ? 1000 : 10000, frames = smoke ? 3 : 60;
    gfx::Engine* engine = test::installEngine();
    (void)engine;
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow window(1280, 720);
    RenderThread* rt = RenderThread::get();
    test::onRender([&] { buildPage(world, strokes); });
    view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();

    const Figures settled = run(world, view, frames);
    test::onRender([&] { setStable(world, gfx::STABLE_NONE); });
    const Figures dynamic = run(world, view, frames);
    std::printf("strokes_10k: %d strokes, %d frames\n", strokes, frames);
    std::printf("  settled: %.2f ms/frame (goal 16.7), %.0f cache hits, %.0f batches, %.0f vertices uploaded per frame\n",
                settled.msPerFrame, settled.hits, settled.batches, settled.uploaded);
    std::printf("  dynamic: %.2f ms/frame, %.0f cache hits, %.0f batches, %.0f vertices uploaded per frame\n",
                dynamic.msPerFrame, dynamic.hits, dynamic.batches, dynamic.uploaded);

    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    const bool ok = settled.batches > 0 && settled.uploaded == 0 && settled.hits == settled.batches;
    if (!ok) std::printf("  the settled page was not drawn from the cache\n");
    return ok ? 0 : 1;
}
