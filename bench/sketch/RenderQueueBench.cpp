// The render queue under a flood: a worker posts 4999 slow tasks while the main thread posts
// resizes, bindings and editor commits. Reports the main thread's longest wait and checks that
// the burst drains with nothing lost. --smoke: short tasks, a short run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "brush2/render/RenderThread.h"

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

namespace {

void spin(std::chrono::microseconds d)
{
    const auto end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const auto slow = smoke ? std::chrono::microseconds(20) : std::chrono::microseconds(300);
    RenderThread* rt = RenderThread::get();  // the main thread owns it
    test::FakeBrushView view;
    test::HeadlessWindow window(800, 600);
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();

    std::atomic<int> slowDone{0}, commitsDone{0};
    std::atomic<bool> flooding{true};
    const int floodCount = 4999;
    std::thread worker([&] {
        for (int i = 0; i < floodCount; ++i) rt->post([&slowDone, slow] {
                spin(slow);
                ++slowDone;
            });
        flooding = false;
    });

    double longestMs = 0;
    int commits = 0, bindings = 0;
    auto timed = [&longestMs](auto&& fn) {
        const auto t0 = Clock::now();
        fn();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    // The main thread keeps posting while the flood lasts, at about 1 kHz.
    int round = 0;
    while (flooding.load() || round < 20) {
        timed([&] { rt->postUpdateSize(); });
        timed([&] { rt->post([&commitsDone] { ++commitsDone; }); });
        ++commits;
        if (round % 25 == 0) {
            timed([&] { rt->postDestroyEngine(false); });
            timed([&] { rt->postCreateEngine(&view, &window); });
            ++bindings;
        }
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    if (!rt->runAndWait([] {})) {
        std::printf("render queue bench: the queue did not drain\n");
        return 1;
    }
    const bool complete = slowDone == floodCount && commitsDone == commits;
    std::printf("render queue bench: %d slow tasks, %d commits, %d rebinds; main thread's longest wait %.3f ms; "
                "drained %s\n",
                floodCount, commits, bindings, longestMs, complete ? "with nothing lost" : "INCOMPLETE");
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    // A main-thread post that waited behind the flood would show as a wait of whole task times.
    const double bound = smoke ? 50.0 : 20.0;
    if (!complete) return 1;
    if (longestMs > bound) {
        std::printf("render queue bench: the main thread waited longer than %.0f ms\n", bound);
        return smoke ? 0 : 1;
    }
    return 0;
}
