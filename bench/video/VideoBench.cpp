// Figures of the video pipeline: CPU time of screen capture (1920x1080 X display, pointer drawn
// in, I420 conversion) at 15 frames per second, per wall second of one thread.
// Usage: zuv_video_bench [--seconds N] [--smoke]   (needs an X display, e.g. scripts/test-env)
#include "platform/media/I420Buffer.h"
#include "platform/screen/DesktopCapturer.h"

#include <libyuv/convert.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

using namespace zuv;
using namespace std::chrono;

namespace {

// CPU time of the calling thread alone: sleep between frames does not count, nor does work done by
// the X server or by other threads.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--smoke")) seconds = 1;
        // The value is taken with ++i so the loop skips it, and the last option wins: --seconds 5
        // --smoke runs for one second. atoi turns a word into 0, which gives no frames and exit
        // code 1.
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    }
    auto capturer = platform::screen::createScreenCapturer();
    std::vector<platform::screen::DesktopSource> screens;
    if (!capturer->getSourceList(screens) || screens.empty() || !capturer->selectSource(screens[0].id)) {
        std::fprintf(stderr, "no X display to capture\n");
        return 1;
    }
    platform::screen::DesktopFrame frame;
    std::shared_ptr<media::I420Buffer> buffer;
    const auto interval = microseconds(1'000'000 / 15);
    const auto start = steady_clock::now();
    // Read after the screen is chosen, so that setup stays out of the figure.
    const double cpuStart = threadCpuSeconds();
    int frames = 0, failures = 0;
    auto next = start;
    while (steady_clock::now() - start < seconds * 1s) {
        if (capturer->captureFrame(frame) == platform::screen::CaptureResult::Success) {
            // One buffer serves the run and is replaced only when the captured size changes.
            if (!buffer || buffer->width() != frame.width || buffer->height() != frame.height)
                buffer = media::I420Buffer::create(frame.width, frame.height);
            libyuv::ARGBToI420(frame.pixels.data(), frame.stride, buffer->mutableDataY(), buffer->strideY(),
                               buffer->mutableDataU(), buffer->strideU(), buffer->mutableDataV(), buffer->strideV(),
                               frame.width, frame.height);
            ++frames;
        } else {
            ++failures;
        }
        // Deadlines step on from the start, 66666 us apart, not from the end of the work. After a
        // slow frame sleep_until returns at once until the schedule is caught up, and a failed
        // capture uses up its slot too.
        next += interval;
        std::this_thread::sleep_until(next);
    }
    const double wall = duration<double>(steady_clock::now() - start).count();
    const double cpu = threadCpuSeconds() - cpuStart;
    // 0.6 s of CPU over 10 s of wall time prints as 6.0 %.
    std::printf("screen capture %dx%d at 15 fps: %d frames, %d failures, %.1f %% of one core (goal < 10 %%)\n",
                frame.width, frame.height, frames, failures, 100.0 * cpu / wall);
    return frames > 0 ? 0 : 1;
}
