/*
 * Generates test pictures on its own thread and calls the frame handler from there. Starting first
 * ends any earlier run, then launches a loop paced by the clamped rate; stopping clears the flag
 * and joins the thread. Since the join happens under the mutex, the handler must not call start or
 * stop.
 */
#include "SyntheticCamera.h"

#include "platform/media/TestPattern.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace zuv::rtc {

SyntheticCamera::~SyntheticCamera() { stop(); }

std::vector<CameraDevice> SyntheticCamera::devices() { return {{kDeviceId, "Synthetic camera"}}; }

std::vector<CameraFormat> SyntheticCamera::formats(const std::string& uniqueId)
{
    if (uniqueId != kDeviceId) return {};
    return {{640, 480, "I420", 1, 30}, {1280, 720, "I420", 1, 30}, {176, 144, "I420", 1, 30}};
}

bool SyntheticCamera::start(const std::string& uniqueId, const CameraFormat& format, int fps, FrameHandler handler)
{
    if (uniqueId != kDeviceId || format.width <= 0 || format.height <= 0 || !handler) return false;
    // Called before taking the lock, because stop() locks the same non-recursive mutex. Rejected
    // arguments return earlier and leave a running capture alone.
    stop();
    std::lock_guard lock(m_mutex);
    // With bounds 1 to 30, asking for 60 gives 30, about 33.3 ms a frame, and 0 gives 1. The
    // format's minimum must not exceed its maximum.
    const double rate = std::clamp(double(fps), std::max(format.minFps, 1.0), std::max(format.maxFps, 1.0));
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
    // Set before the thread exists, or its loop could end at the first test.
    m_running = true;
    m_thread = std::thread([this, format, interval, handler = std::move(handler)] {
        pthread_setname_np(pthread_self(), "zuv.synthcam");
        auto next = std::chrono::steady_clock::now();
        for (int index = 0; m_running; ++index) {
            using namespace std::chrono;
            auto frame = media::TestPattern::movingBar(format.width, format.height, index,
                                                       duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
            auto* buffer = const_cast<media::I420Buffer*>(frame.buffer.get());  // not shared yet
            // After a crop at y = 60 the first U row holds 30; the numbers wrap to 0 at row 256.
            for (int row = 0; row < buffer->chromaHeight(); ++row)
                std::fill_n(buffer->mutableDataU() + row * buffer->strideU(), buffer->chromaWidth(),
                            std::uint8_t(row & 0xff));
            handler(frame);
            next += interval;
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

void SyntheticCamera::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace zuv::rtc
