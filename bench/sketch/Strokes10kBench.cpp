// A page of finished strokes on llvmpipe: 2-D shapes of 52-200 vertices in four pens (runs of
// one pen and colour), every 40th moved by its own transform, in a world bound to a 1280 x 720
// headless target. Finished strokes come from a picture of their own, drawn anew only when what
// it shows changes. Pages of 1 000 and 10 000 strokes in one run, each with the time per frame
// (the frame's CPU time, the kit's frame call and a read-back that waits for the GPU) of: the
// unchanged page drawn every frame, another background, a stroke finished on top each frame (the
// picture drawn on), a stroke under all others erased and restored in turn (the picture drawn
// anew, as an undo or a peer's edit does), the view dragged a few pixels a frame (the picture
// moved, only the strips uncovered drawn) and zoomed a step a frame (the picture shown mapped to
// the camera while the page is drawn anew a slice a frame; the worst frame, and the time from
// the last step until the exact picture stands), the same zoom with a stroke finished on top, or
// one under the others erased or restored, every fifth frame, every stroke dynamic; a stroke
// posted on the resting page until it is presented and until its pixels are read back (the first
// stroke and the first zoom step of a new context apart, and the time from the binding to its
// first frame and the warm-up of the driver's shaders after it); the share of a core an unchanged
// page costs while the display asks for 60 frames a second; the resident memory per stroke, and
// that of a page drawn a hundred strokes a frame. Goals: a page redrawn after a change within
// 16.7 ms and 10 000 strokes within 1.5x of 1 000; a new stroke on screen within two frames
// (33.3 ms); an unchanged page under 5 % of a core; at most 10 kB a stroke.
// --smoke: 100 and 1000 strokes, a few frames.
#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <chrono>
#include <ctime>
#include <thread>
#include <cstdio>
#include <cstring>
#include <functional>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "ResidentMemory.h"
#include "graphics/engine/gfx/MainCamera.h"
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

// Strokes `first` .. `first + strokes - 1` of the page.
void buildPage(gfx::World* world, int strokes, int first = 0)
{
    const uint32_t pens[4] = {0xFF2020E0u, 0xFF20A020u, 0xFFE02020u, 0xFF202020u};
    gfx::DB* db = world->getDB();
    for (int i = first; i < first + strokes; ++i) {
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

// One more stroke of 120 vertices on top of the page, dynamic as a stroke being drawn is.
uint32_t addStroke(gfx::World* world)
{
    const uint32_t e = world->newEntity();
    gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->newComp(e);
    if (!c) return e;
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
    return e;
}

struct Figures {
    double msPerFrame = 0;
    double hits = 0, batches = 0, uploaded = 0;
    double undrawn = 0;  // share of frames presented undrawn
    double engineMs = 0, kitMs = 0;
    double worstMs = 0;  // the longest frame, from its request until it was drawn
    double settleMs = 0;  // after the last measured frame, until `busy` ends
    int settleFrames = 0;
};

// `each` runs on the render thread before every measured frame; `busy` (render thread), when
// given, is waited out by frames after them, which count for the worst frame.
Figures run(TimedEngine* engine, gfx::World* world, test::FakeBrushView& view, int frames,
            const std::function<void(int)>& each = {}, const std::function<bool()>& busy = {})
{
    RenderThread* rt = RenderThread::get();
    Figures f;
    auto frame = [&] {
        // After the frame being drawn, if any: a request meanwhile would be refused.
        test::onRender([] {});
        const auto start = Clock::now();
        const int before = view.updates.load();
        rt->requestRender();
        test::eventually([&] {
            rt->wakeUp();
            return view.updates.load() > before;
        });
        // Drawn once the render thread takes the next task.
        test::onRender([] {});
        f.worstMs = std::max(f.worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    frame();  // builds (or settles) once
    frame();
    f.worstMs = 0;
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
    if (busy) {
        const auto t1 = Clock::now();
        for (bool more = true; more;) {
            test::onRender([&] { more = busy(); });
            if (!more) break;
            frame();
            ++f.settleFrames;
        }
        f.settleMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    }
    test::onRender([&] {
        reused = rkit::getStats()->framesReused - reused;
        f.engineMs = engine->engineMs / frames;
        f.kitMs = engine->kitMs / frames;
    });
    test::readBack(world, 0, 0, 1, 1);  // waits for the GPU
    // The frames waiting out `busy` apart.
    f.msPerFrame = (std::chrono::duration<double, std::milli>(Clock::now() - t0).count() - f.settleMs) / frames;
    f.hits = static_cast<double>(hits) / frames;
    f.batches = static_cast<double>(batches) / frames;
    f.uploaded = static_cast<double>(uploaded) / frames;
    f.undrawn = static_cast<double>(reused) / frames;
    return f;
}

struct PageFigures {
    int strokes = 0;
    Figures unchanged, background, onTop, underOthers, pan, zoom, firstZoom, dynamic;
    Figures farPan;  // dragged far enough a frame to go past the picture's margin every few frames
    // Zoomed while a stroke is finished on top, or one under the others erased and restored,
    // every few frames.
    Figures zoomOnTop, zoomErased;
    int panRedraws = 0, farPanRedraws = 0, zoomRedraws = 0;  // the picture drawn anew while the view moved
    double kbPerStroke = 0, kbPerStrokeDrawn = 0, kbPerStrokeTrimmed = 0, kbPerStrokeGrown = 0, postedMs = 0, postedReadMs = 0;
    double firstPostedMs = 0;  // the context's first stroke
    double firstFrameMs = 0;   // from the binding's post until its first frame was shown
    double warmUpMs = 0;       // then until the render thread took the next task (the warm-up)
    double idleCore = 0;  // share of a core while nothing changes, frames asked at 60 Hz
    int idleFrames = 0;   // frames drawn meanwhile
    int unchangedRedraws = 0;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One finished stroke on top of the page, as a pen leaves it.
void addFinishedStroke(gfx::World* world, int i)
{
    addStroke(world);
    gfx::Shape2dTable* table = world->getDB()->getShape2dTable();
    table->foreach([&](uint32_t, gfx::Shape2dComp* c) {
        if (c->getBatchId() == 9 && c->getStable() == gfx::STABLE_NONE) {
            c->setStable(gfx::STABLE_DONE);
            c->setZOrder(static_cast<uint16_t>(3 + i));
        }
    });
}

// `grownBy` > 0: only the memory of a page drawn as a class draws it, that many strokes finished
// between two frames.
PageFigures measurePage(int strokes, int frames, int grownBy = 0)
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
    const int framesBefore = rt->frameCount();
    const auto bound = Clock::now();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    test::eventually([&] {
        rt->requestRender();
        return rt->frameCount() > framesBefore;
    });
    const auto shown = Clock::now();
    test::onRender([] {});
    p.firstFrameMs = std::chrono::duration<double, std::milli>(shown - bound).count();
    p.warmUpMs = std::chrono::duration<double, std::milli>(Clock::now() - shown).count();
    run(engine, world, view, 2);  // the empty page: the context's own memory is not the strokes'
    // What earlier pages freed is handed back first, so that it does not count against this one.
    if (grownBy > 0) test::onRender([] { malloc_trim(0); });
    const long before = bench::residentKiB();
    for (int first = 0; grownBy > 0 && first < strokes; first += grownBy) {
        test::onRender([&] { buildPage(world, std::min(grownBy, strokes - first), first); });
        run(engine, world, view, 1);
    }
    if (grownBy > 0) {
        test::onRender([] { malloc_trim(0); });
        p.kbPerStrokeGrown = static_cast<double>(bench::residentKiB() - before) / strokes;
    } else {
        test::onRender([&] { buildPage(world, strokes); });
    }
    p.kbPerStroke = static_cast<double>(bench::residentKiB() - before) / strokes;
    auto redraws = [&] {
        int n = 0;
        test::onRender([&] { n = world->getRenderSystem()->settledRedraws(); });
        return n;
    };

    auto finish = [&] {
        test::onRender([&] { view.onUpdate = nullptr; });
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        test::onRender([&] { delete world; });
        rt->setEngine(nullptr);
        return p;
    };
    if (grownBy > 0) return finish();
    p.unchanged = run(engine, world, view, frames);
    p.kbPerStrokeDrawn = static_cast<double>(bench::residentKiB() - before) / strokes;
    // What the allocator keeps of memory freed while drawing, handed back: the rest is held for real.
    test::onRender([] { malloc_trim(0); });
    p.kbPerStrokeTrimmed = static_cast<double>(bench::residentKiB() - before) / strokes;
    const int redrawsBefore = redraws();
    p.unchanged = run(engine, world, view, frames);
    p.unchangedRedraws = redraws() - redrawsBefore;

    // Nothing changes while the display asks for frames: drawing rests. Counted the first time,
    // right after the unchanged page.
    bool restCounted = false;
    auto rest = [&] {
        test::onRender([&] { view.quiet = true; });
        const int updates = view.updates.load();
        const double cpu0 = processCpuMs();
        const auto t0 = Clock::now();
        for (int i = 0; i < 60; ++i) {
            rt->requestRender();
            std::this_thread::sleep_for(std::chrono::microseconds(16680));
        }
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!restCounted) {
            p.idleCore = (processCpuMs() - cpu0) / wall * 100;
            p.idleFrames = view.updates.load() - updates;
            restCounted = true;
        }
        test::onRender([&] { view.quiet = false; });
    };
    // A stroke posted on the resting page: from the post until the frame that draws it is
    // presented, then until its pixels are read back (a read-back comes two frames later).
    uint32_t posted = 0;
    auto post = [&](double& onScreenMs, double* readMs) {
        std::atomic<int> framesAtPost{-1};
        // The display asks for frames at 60 Hz meanwhile, as it does for a user.
        std::atomic<bool> ticking{true};
        std::thread display([&] {
            while (ticking.load()) {
                rt->requestRender();
                std::this_thread::sleep_for(std::chrono::microseconds(16680));
            }
        });
        const auto t0 = Clock::now();
        rt->post([&] {
            posted = addStroke(world);
            framesAtPost = rt->frameCount();
        });
        // The first frame after the task draws the stroke; it is presented once it is counted.
        test::eventually([&] {
            const int at = framesAtPost.load();
            return at >= 0 && rt->frameCount() > at;
        });
        onScreenMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ticking = false;
        display.join();
        if (!readMs) return;
        for (;;) {
            const std::vector<uint8_t> px = test::readBack(world, 610, 300, 1, 1);
            if (px.size() == 4 && px[0] == 0xFF && px[1] == 0 && px[2] == 0) break;
        }
        *readMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    // The first stroke drawn live in a new context: llvmpipe builds a shader variant at the first
    // draw of a program with a state (50-120 ms each, kept in its disk cache, which every run of
    // the bench starts without), which the engine's warm-up after the binding's first frame did;
    // it is shown on its own and hidden again, and the goal is also measured on the stroke after
    // it, as every later stroke comes.
    rest();
    post(p.firstPostedMs, nullptr);
    test::onRender([&] {
        if (gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->comp(posted)) c->setVisible(false);
    });
    test::readBack(world, 0, 0, 1, 1);  // drawn without it
    rest();
    post(p.postedMs, &p.postedReadMs);
    p.background =
        run(engine, world, view, frames, [&](int i) { world->setBackgroundColor(i % 2 ? 0xFFFFFFFFu : 0xFFF0F0F0u); });
    p.onTop = run(engine, world, view, frames, [&](int i) { addFinishedStroke(world, i); });
    // One stroke under all the others hidden and shown again in turn, as an erase and its undo.
    uint32_t under = 0;
    test::onRender([&] { world->getDB()->getShape2dTable()->foreach([&](uint32_t j, gfx::Shape2dComp* c) {
        if (j == static_cast<uint32_t>(strokes / 2)) under = c->getEntity();
    }); });
    p.underOthers = run(engine, world, view, frames, [&](int i) {
        if (gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->comp(under)) c->setVisible(i % 2 == 1);
    });
    // The view dragged a few pixels a frame, from a place where what the drag uncovers is the
    // page's, then zoomed a small step a frame about the middle.
    test::onRender([&] { world->getCamera()->translate(-200, -100); });
    int redrawsBefore2 = redraws();
    p.pan = run(engine, world, view, frames, [&](int i) {
        world->getCamera()->translate(static_cast<float>(-200 + 3 * (i + 1)), static_cast<float>(-100 + (i + 1)));
    });
    p.panRedraws = redraws() - redrawsBefore2;
    test::onRender([&] { world->getCamera()->translate(-200, -100); });
    run(engine, world, view, 1);
    redrawsBefore2 = redraws();
    p.farPan = run(engine, world, view, frames, [&](int i) {
        world->getCamera()->translate(static_cast<float>(-200 + 12 * (i + 1)), static_cast<float>(-100 + 4 * (i + 1)));
    });
    p.farPanRedraws = redraws() - redrawsBefore2;
    test::onRender([&] { world->getCamera()->resetModel(); });
    // The context's first zoom step, the first draw of the interim picture's shader (built by the
    // warm-up, as the first stroke's): timed on its own, to the picture standing.
    p.firstZoom = run(engine, world, view, 1, [&](int) { world->getCamera()->scale(0.995f, 0.995f, 640, 360); },
                      [&] { return world->getRenderSystem()->settledBusy(); });
    test::onRender([&] { world->getCamera()->resetModel(); });
    run(engine, world, view, 1);
    redrawsBefore2 = redraws();
    // Until the picture for the last step stands.
    p.zoom = run(
        engine, world, view, frames,
        [&](int i) {
            const float s = 1.0f + 0.01f * static_cast<float>(i + 1);
            world->getCamera()->scale(s, s, 640, 360);
        },
        [&] { return world->getRenderSystem()->settledBusy(); });
    p.zoomRedraws = redraws() - redrawsBefore2;
    // The same zoom while the run changes: a stroke finished on top every fifth frame (above the
    // ones finished before), then one under the others erased and restored in turn.
    const auto zoomWhile = [&](const std::function<void(int)>& change) {
        test::onRender([&] { world->getCamera()->resetModel(); });
        run(engine, world, view, 1, {}, [&] { return world->getRenderSystem()->settledBusy(); });
        return run(
            engine, world, view, frames,
            [&](int i) {
                const float s = 1.0f + 0.01f * static_cast<float>(i + 1);
                world->getCamera()->scale(s, s, 640, 360);
                if (i % 5 == 2) change(i);
            },
            [&] { return world->getRenderSystem()->settledBusy(); });
    };
    p.zoomOnTop = zoomWhile([&](int i) { addFinishedStroke(world, 40 + i); });
    p.zoomErased = zoomWhile([&](int i) {
        if (gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->comp(under)) c->setVisible(i % 10 != 2);
    });
    test::onRender([&] { world->getCamera()->resetModel(); });
    test::onRender([&] { setStable(world, gfx::STABLE_NONE); });
    p.dynamic = run(engine, world, view, frames);
    return finish();
}

void print(const PageFigures& p, int frames)
{
    std::printf("strokes_10k: %d strokes, %d frames\n", p.strokes, frames);
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"unchanged, drawn every frame", p.unchanged},
                                  std::pair<const char*, const Figures&>{"another background", p.background},
                                  std::pair<const char*, const Figures&>{"a stroke finished on top", p.onTop},
                                  std::pair<const char*, const Figures&>{"a stroke under the others erased",
                                                                         p.underOthers},
                                  std::pair<const char*, const Figures&>{"the view panned", p.pan},
                                  std::pair<const char*, const Figures&>{"the view zoomed", p.zoom},
                                  std::pair<const char*, const Figures&>{"every stroke dynamic", p.dynamic}})
        std::printf("  %s: %.2f ms/frame (engine %.2f, the kit's frame call %.2f), %.0f batches, %.0f cache hits, "
                    "%.0f vertices uploaded per frame, %.0f%% presented undrawn\n",
                    name, f.msPerFrame, f.engineMs, f.kitMs, f.batches, f.hits, f.uploaded, f.undrawn * 100);
    std::printf("  redraw after a change: a stroke finished on top %.2f ms, another background %.2f ms, "
                "a stroke under the others erased %.2f ms (goal 16.7)\n",
                p.onTop.msPerFrame, p.background.msPerFrame, p.underOthers.msPerFrame);
    std::printf("  the view moved: panned 3 px a frame %.2f ms, worst frame %.2f ms (the picture drawn anew %d "
                "times in %d frames); zoomed 1 %% a frame %.2f ms, worst frame %.2f ms (goal 16.7), the exact "
                "picture standing %.2f ms (%d frames) after the last step (drawn anew %d times)\n",
                p.pan.msPerFrame, p.pan.worstMs, p.panRedraws, frames, p.zoom.msPerFrame, p.zoom.worstMs,
                p.zoom.settleMs, p.zoom.settleFrames, p.zoomRedraws);
    std::printf("  the view dragged past the picture's margin: 12 px a frame %.2f ms, worst frame %.2f ms (goal 16.7; "
                "the picture drawn anew %d times)\n",
                p.farPan.msPerFrame, p.farPan.worstMs, p.farPanRedraws);
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"a stroke finished on top", p.zoomOnTop},
                                  std::pair<const char*, const Figures&>{"a stroke under the others erased or restored",
                                                                         p.zoomErased}})
        std::printf("  zoomed 1 %% a frame, %s every fifth frame: %.2f ms/frame, worst frame %.2f ms (goal 16.7), "
                    "the exact picture standing %.2f ms (%d frames) after the last step\n",
                    name, f.msPerFrame, f.worstMs, f.settleMs, f.settleFrames);
    std::printf("  a new context: its first frame shown %.2f ms after the binding was posted, the warm-up "
                "of the driver's shaders after it %.2f ms; its first zoom step: worst frame %.2f ms "
                "(goal 33.3)\n",
                p.firstFrameMs, p.warmUpMs, p.firstZoom.worstMs);
    std::printf("  a stroke posted on the resting page: on screen after %.2f ms (goal 33.3, two frames), read back "
                "after %.2f ms; the first stroke of a new context on screen after %.2f ms (goal 33.3)\n",
                p.postedMs, p.postedReadMs, p.firstPostedMs);
    std::printf("  an unchanged page, frames asked at 60 Hz: %.1f %% of a core, %d frames drawn in 60 asked "
                "(goal under 5 %%); the picture drawn anew %d times in %d unchanged frames\n",
                p.idleCore, p.idleFrames, p.unchangedRedraws, frames);
    std::printf("  memory per stroke: %.1f kB, %.1f kB with the page drawn (goal 10), %.1f kB once the allocator "
                "gave back its free memory\n", p.kbPerStroke, p.kbPerStrokeDrawn, p.kbPerStrokeTrimmed);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int small = smoke ? 100 : 1000, large = smoke ? 1000 : 10000, frames = smoke ? 3 : 30;
    asset::setFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"));
    const PageFigures a = measurePage(small, frames);
    const PageFigures b = measurePage(large, frames);
    const PageFigures grown = measurePage(large, frames, 100);
    print(a, frames);
    print(b, frames);
    std::printf("strokes_10k: a page of %d strokes drawn as a class draws it (a frame every 100 strokes): %.1f kB a "
                "stroke once the allocator gave back its free memory (goal 10)\n",
                large, grown.kbPerStrokeGrown);
    std::printf("strokes_10k: %d strokes against %d: a stroke finished on top %.1fx, a stroke under the others "
                "erased %.1fx, the view panned %.1fx (goal 1.5)\n",
                large, small, b.onTop.msPerFrame / a.onTop.msPerFrame,
                b.underOthers.msPerFrame / a.underOthers.msPerFrame, b.pan.msPerFrame / a.pan.msPerFrame);
    bool ok = true;
    for (const PageFigures* p : {&a, &b}) {
        // An unchanged page comes from its picture: nothing batched, nothing drawn anew, and
        // with nothing changing drawing rests.
        if (p->unchanged.batches != 0 || p->unchangedRedraws != 0 || p->idleFrames > 3) {
            std::printf("  the unchanged page of %d strokes was drawn again\n", p->strokes);
            ok = false;
        }
        // A drag by whole pixels moves the picture.
        if (p->panRedraws != 0) {
            std::printf("  the page of %d strokes was drawn anew while the view panned\n", p->strokes);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
