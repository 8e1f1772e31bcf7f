// A page of finished strokes redrawn on llvmpipe: 10 000 settled 2-D shapes of 52-200 vertices
// in four pens (runs of one pen and colour), every 40th moved by its own transform, in a world
// bound to a 1280 x 720 headless target. Reports the redraw time per frame (the frame's CPU
// time, the kit's presentation and a read-back that waits for the GPU) with the cache hits,
// batches and uploaded vertices per frame, and how many frames the kit presented undrawn (the
// same draws over unchanged buffers); then the settled page redrawn every frame (another
// background each frame), and the same page with every stroke dynamic.
// Pages of 1 000 and 10 000 strokes in one run, each with: the resident memory per stroke (the
// strokes' vertex arrays, then with the batches drawn), one stroke added to the settled page
// and its frame until read back, and the share of a core an unchanged page costs at 60 frames
// a second. Goals: the settled page within one 60 Hz frame, 16.7 ms; a page redrawn after a
// change within 16.7 ms and 10 000 strokes within 1.5x of 1 000; a new stroke on screen within
// two frames (33.3 ms); an unchanged page under 5 % of a core; at most 10 kB a stroke.
// --smoke: 100 and 1000 strokes, a few frames.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <functional>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

namespace {

// Where a frame's time goes on the render thread: the engine's part (systems, extraction, one
// sort, batching and recording the draws) and the kit's frame call (running the draws: on
// llvmpipe its vertex processing and binning, on this thread).
class TimedEngine : public gfx::Engine {
public:
    TimedEngine() : gfx::Engine(true) {}
    void beginFrame(gfx::IWorld* world) override
    {
        m_start = Clock::now();
        gfx::Engine::beginFrame(world);
    }
    int frame(gfx::IWorld* world) override
    {
        const auto t0 = Clock::now();
        const int n = gfx::Engine::frame(world);
        const auto t1 = Clock::now();
        engineMs += std::chrono::duration<double, std::milli>(t0 - m_start).count();
        kitMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        return n;
    }
    double engineMs = 0, kitMs = 0;  // render thread only

private:
    Clock::time_point m_start;
};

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

// Resident memory of the process in kB.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

// One more stroke of 120 vertices on top of the page, dynamic as a stroke being drawn is.
void addStroke(gfx::World* world)
{
    const uint32_t e = world->newEntity();
    gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->newComp(e);
    if (!c) return;
    for (int q = 0; q < 30; ++q) {
        const float x = 600 + static_cast<float>(q) * 2, y = 300;
        const float xs[4] = {x, x + 3, x + 3, x}, ys[4] = {y, y, y + 3, y + 3};
        for (int k = 0; k < 4; ++k) {
            gfx::PosTexColorVertex v{};
            v.init(xs[k], ys[k], -2, -2, 0xFF0000FFu);
            c->addVertex(v);
        }
    }
    c->setBatchId(9);
    c->setZOrder(2);
    c->setBound({600, 300, 663, 303});
    c->setVisible(true);
}

struct Figures {
    double msPerFrame = 0;
    double hits = 0, batches = 0, uploaded = 0;
    double undrawn = 0;  // share of frames presented undrawn
    double engineMs = 0, kitMs = 0;
};

// `each` runs on the render thread before every measured frame.
Figures run(TimedEngine* engine, gfx::World* world, test::FakeBrushView& view, int frames,
            const std::function<void(int)>& each = {})
{
    RenderThread* rt = RenderThread::get();
    Figures f;
    auto frame = [&] {
        // After the frame being drawn, if any: a request meanwhile would be refused.
        test::onRender([] {});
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
    uint32_t reused = 0;
    test::onRender([&] {
        reused = rkit::getStats()->framesReused;
        engine->engineMs = engine->kitMs = 0;
    });
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        test::onRender([&] {
            gfx::g_State.resetBatchCounters();
            if (each) each(i);
        });
        frame();
        test::onRender([&] {
            hits += gfx::g_State.cachedBatchesReused;
            batches += gfx::g_State.batchesFlushed;
            uploaded += gfx::g_State.uploadedVertices;
        });
    }
    test::onRender([&] {
        reused = rkit::getStats()->framesReused - reused;
        f.engineMs = engine->engineMs / frames;
        f.kitMs = engine->kitMs / frames;
    });
    test::readBack(world, 0, 0, 1, 1);  // waits for the GPU
    f.msPerFrame = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
    f.hits = static_cast<double>(hits) / frames;
    f.batches = static_cast<double>(batches) / frames;
    f.uploaded = static_cast<double>(uploaded) / frames;
    f.undrawn = static_cast<double>(reused) / frames;
    return f;
}

struct PageFigures {
    int strokes = 0;
    Figures settled, redrawn, dynamic;
    double kbPerStroke = 0, kbPerStrokeDrawn = 0, postedMs = 0;
};

PageFigures measurePage(int strokes, int frames)
{
    PageFigures p;
    p.strokes = strokes;
    RenderThread::get()->setEngine(nullptr);
    auto* engine = new TimedEngine();
    RenderThread::get()->setEngine(engine);
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow window(1280, 720);
    RenderThread* rt = RenderThread::get();
    view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    run(engine, world, view, 2);  // the empty page: the context's own memory is not the strokes'
    const long before = residentKb();
    test::onRender([&] { buildPage(world, strokes); });
    p.kbPerStroke = static_cast<double>(residentKb() - before) / strokes;

    p.settled = run(engine, world, view, frames);
    p.kbPerStrokeDrawn = static_cast<double>(residentKb() - before) / strokes;
    // A stroke posted on the settled page: the frame that shows it, until the GPU is done.
    p.postedMs = run(engine, world, view, 1, [&](int) { addStroke(world); }).msPerFrame;
    p.redrawn =
        run(engine, world, view, frames, [&](int i) { world->setBackgroundColor(i % 2 ? 0xFFFFFFFFu : 0xFFF0F0F0u); });
    test::onRender([&] { setStable(world, gfx::STABLE_NONE); });
    p.dynamic = run(engine, world, view, frames);

    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    return p;
}

void print(const PageFigures& p, int frames)
{
    const Figures& settled = p.settled;
    const Figures& redrawn = p.redrawn;
    const Figures& dynamic = p.dynamic;
    std::printf("strokes_10k: %d strokes, %d frames\n", p.strokes, frames);
    std::printf("  settled: %.2f ms/frame (goal 16.7), %.0f cache hits, %.0f batches, %.0f vertices uploaded per frame, "
                "%.0f%% of frames presented undrawn\n",
                settled.msPerFrame, settled.hits, settled.batches, settled.uploaded, settled.undrawn * 100);
    std::printf("  settled, drawn every frame: %.2f ms/frame, %.0f cache hits, %.0f batches, %.0f vertices uploaded "
                "per frame, %.0f%% undrawn\n",
                redrawn.msPerFrame, redrawn.hits, redrawn.batches, redrawn.uploaded, redrawn.undrawn * 100);
    std::printf("  dynamic: %.2f ms/frame, %.0f cache hits, %.0f batches, %.0f vertices uploaded per frame\n",
                dynamic.msPerFrame, dynamic.hits, dynamic.batches, dynamic.uploaded);
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"settled", settled},
                                  std::pair<const char*, const Figures&>{"settled, drawn every frame", redrawn},
                                  std::pair<const char*, const Figures&>{"dynamic", dynamic}})
        std::printf("  %s, per frame on the render thread: engine %.2f ms, the kit's frame call %.2f ms\n", name,
                    f.engineMs, f.kitMs);
    std::printf("  redraw after a change: %.2f ms (goal 16.7)\n", redrawn.msPerFrame);
    std::printf("  a stroke posted on the page: its frame %.2f ms (goal 33.3, two frames)\n", p.postedMs);
    std::printf("  an unchanged page at 60 frames a second: %.1f %% of a core (goal under 5)\n",
                settled.msPerFrame * 60 / 10);
    std::printf("  memory per stroke: %.1f kB, %.1f kB with its batches drawn (goal 10)\n", p.kbPerStroke,
                p.kbPerStrokeDrawn);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int small = smoke ? 100 : 1000, large = smoke ? 1000 : 10000, frames = smoke ? 3 : 60;
    asset::setFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"));
    const PageFigures a = measurePage(small, frames);
    const PageFigures b = measurePage(large, frames);
    print(a, frames);
    print(b, frames);
    std::printf("strokes_10k: redraw of %d strokes is %.1fx that of %d (goal 1.5)\n", large,
                b.redrawn.msPerFrame / a.redrawn.msPerFrame, small);
    bool ok = true;
    for (const PageFigures* p : {&a, &b}) {
        const Figures& settled = p->settled;
        if (!(settled.batches > 0 && settled.uploaded == 0 && settled.hits == settled.batches)) {
            std::printf("  the settled page of %d strokes was not drawn from the cache\n", p->strokes);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
