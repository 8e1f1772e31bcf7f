// From a posted change to the presented frame that shows it: a bound 1280 x 720 world on
// llvmpipe paced by a 60 Hz ticker; a posted task changes the background colour; each frame
// reads one pixel of the main layer back. A second row does the same with a posted task that
// extends a stroke over that pixel. Goal: at most one frame. --smoke: a few changes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

namespace {

// Records when each frame was presented, and how long drawing it took.
class TimedEngine : public gfx::Engine {
public:
    // Both overrides wrap the base engine's calls: beginFrame stamps the start before any base
    // work, and frame stamps the end after the base call returns, so the sum in drawingMs covers
    // everything between the two.
    TimedEngine() : gfx::Engine(true) {}
    void beginFrame(gfx::IWorld* world) override
    {
        m_start = Clock::now();
        gfx::Engine::beginFrame(world);
    }
    int frame(gfx::IWorld* world) override
    {
        const int n = gfx::Engine::frame(world);
        const auto now = Clock::now();
        // The lock comes after the end time is read, so waiting for the main thread to finish with
        // these maps and sums never counts as drawing time.
        std::lock_guard lock(mutex);
        presented[n] = now;
        drawingMs += std::chrono::duration<double, std::milli>(now - m_start).count();
        ++frames;
        return n;
    }
    std::mutex mutex;
    std::map<int, Clock::time_point> presented;
    double drawingMs = 0;
    int frames = 0;

private:
    Clock::time_point m_start;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    // The reds start at 40 and step by 3, so 60 changes end at 218 and fit a byte; from 73 changes
    // on they would wrap.
    const int changes = smoke ? 5 : 60;
    asset::setFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"));
    RenderThread* rt = RenderThread::get();
    auto* engine = new TimedEngine();
    rt->setEngine(engine);
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow window(1280, 720);

    // Which colour each frame showed, by frame number (render thread only).
    std::map<int, uint32_t> shown;
    // Guards shown: the read-back callback fills it while measure searches it from the main
    // thread.
    std::mutex shownMutex;
    view.onUpdate = [&](gfx::IWorld*) {
        // The number of the frame being built, which has to agree with what Engine::frame returns,
        // because shown and presented are looked up with the same key. The callback captures it by
        // value since this local is gone once the update returns.
        const int number = static_cast<int>(rkit::getFrameNumber()) + 1;
        world->shotscreen(
            640, 360, 1, 1,
            [&, number](gfx::PickColorResult r) {
                // A failed read leaves no entry, so that frame cannot match a change.
                if (r.status != 0) return;
                uint32_t rgba;
                std::memcpy(&rgba, r.pixels, 4);
                std::lock_guard lock(shownMutex);
                shown[number] = rgba;
            },
            gfx::LAYER_MAIN);
        world->updateFrame();
    };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    if (!engine->isInited()) {
        std::printf("input to screen bench: no GL context\n");
        return 1;
    }

    std::atomic<bool> ticking{true};
    std::thread ticker([&] {
        auto next = Clock::now();
        while (ticking) {
            // Advancing an absolute due time keeps wake-up delays from adding up; after a late
            // wake-up the next sleeps return at once until the ticker has caught up.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            rt->requestRender();
        }
    });

    // Posts each change (given the red to show) and records post-to-presented latencies.
    auto measure = [&](const std::function<void(uint8_t)>& change, const char* what) -> std::vector<double> {
        std::vector<double> latencies;
        for (int i = 0; i < changes; ++i) {
            // Every change needs its own red, or an older frame could pass for the new one. The
            // background row uses 40, 43, 46 and so on, the stroke row 41, 44, 47, so neither row
            // repeats a value of its own or of the other.
            const uint8_t red = static_cast<uint8_t>(40 + i * 3 + (what[0] == 's' ? 1 : 0));
            // Taken before the post, so time spent in the render thread's queue counts towards the
            // latency.
            const auto posted = Clock::now();
            // Stays -1 until the task has run; the search below accepts no frame before that.
            std::atomic<int> firstFrame{-1};
            rt->post([&, red] {
                change(red);
                // With frame number 41 at this point, only frames from 42 on can count as showing
                // the change.
                firstFrame = static_cast<int>(rkit::getFrameNumber()) + 1;
            });
            // The first presented frame whose pixel carries the new red.
            int frameShown = -1;
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (frameShown < 0 && Clock::now() < deadline) {
                // Polling every 2 ms does not blur the result, since the latency comes from the
                // recorded presentation time and not from when this loop notices it.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard lock(shownMutex);
                // The map is ordered by frame number, so the first match is the earliest frame
                // with the new red.
                for (auto& [n, rgba] : shown)
                    if (n >= firstFrame && firstFrame >= 0 && (rgba & 0xFF) == red) {
                        frameShown = n;
                        break;
                    }
            }
            if (frameShown < 0) {
                std::printf("input to screen bench: %s change %d never showed\n", what, i);
                // An empty result marks failure, and main then exits with 1.
                return {};
            }
            std::lock_guard lock(engine->mutex);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(engine->presented[frameShown] - posted).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return latencies;
    };
    double refreshMs = 1000.0 / 60.0;
    const std::vector<double> background =
        measure([&](uint8_t red) { world->setBackgroundColor(0xFF000000u | red); }, "background");
    // A stroke extended by one opaque quad over the sampled pixel per change.
    gfx::Shape2dComp* stroke = nullptr;
    const std::vector<double> strokeRow = measure(
        [&](uint8_t red) {
            // Created by the first change, inside the posted task; later changes append four
            // vertices each to the same component.
            if (!stroke) {
                stroke = world->getDB()->getShape2dTable()->newComp(world->newEntity());
                stroke->setVisible(true);
            }
            // The quad spans 630 to 650 by 350 to 370, around the sampled pixel at 640, 360.
            const float xs[4] = {630, 650, 650, 630}, ys[4] = {350, 350, 370, 370};
            for (int k = 0; k < 4; ++k) {
                gfx::PosTexColorVertex v{};
                v.init(xs[k], ys[k], -2, -2, 0xFF000000u | red);
                stroke->addVertex(v);
            }
        },
        "stroke");
    if (background.empty() || strokeRow.empty()) return 1;
    ticking = false;
    ticker.join();
    uint32_t undrawn = 0;
    // The counter is read on the render thread, after the ticker has stopped asking for frames.
    test::onRender([&] { undrawn = rkit::getStats()->framesReused; });
    {
        std::lock_guard lock(engine->mutex);
        std::printf("input to screen bench: %d frames, drawn in %.2f ms on average (from the frame's start to its "
                    "presentation), %u presented undrawn\n",
                    engine->frames, engine->drawingMs / std::max(engine->frames, 1), undrawn);
    }
    for (const auto* row : {&background, &strokeRow}) {
        double worst = 0, sum = 0;
        // Neither row is empty here, so the mean below never divides by zero.
        for (double l : *row) {
            worst = std::max(worst, l);
            sum += l;
        }
        const double mean = sum / static_cast<double>(row->size());
        // The verdict is only printed: a worst case over 16.67 ms does not change the exit code.
        std::printf("input to screen bench (%s): %zu changes, post to presented frame mean %.2f ms, worst %.2f ms "
                    "(one frame is %.2f ms; frames took %.2f ms on average): %s\n",
                    row == &background ? "background colour" : "stroke extension", row->size(), mean, worst,
                    refreshMs, gfx::s_frameTime.average, worst <= refreshMs ? "within one frame" : "over one frame");
    }
    view.onUpdate = nullptr;
    // The update callback uses world, so it is cleared before the world is deleted, which in turn
    // waits until the engine is destroyed.
    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    return 0;
}
