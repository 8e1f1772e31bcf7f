/*
 * Moves captured audio from the device's thread to a worker: samples go into a ring, a semaphore
 * post announces them, and the worker converts one 10 ms device block at a time and hands out
 * fixed 480-frame blocks through a small FIFO. The path must be configured before samples are
 * pushed or pulled, because the block sizes and buffers come from there. Worker threads ask for
 * real-time priority and run without it when refused.
 */
#include "RealtimeSupport.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

// The deadline is absolute, so a wait restarted after a signal does not grow longer. For 1500 ms
// at 10.7 s the sums give 11 s and 1200000000 ns, which the carry turns into 12.2 s.
bool Semaphore::wait(int timeoutMs)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(&m_sem, CLOCK_MONOTONIC, &deadline) == 0) return true;
        if (errno == ETIMEDOUT) return false;
        if (errno != EINTR) {
            ZUV_RTC_LOG(Error, "Semaphore::wait: semaphore_timedwait() error: " << errno);
            return false;
        }
    }
}

bool CapturePath::configure(int deviceRate, int deviceChannels, int outChannels)
{
    // Below 100 Hz a 10 ms block holds no frame: the worker would pull nothing for ever,
    // never waiting and never seeing the device go.
    if (deviceChannels < 1 || deviceRate < 100) return false;
    // Asks for room for two blocks: 48000 Hz stereo needs 960 * 2 = 1920 samples.
    if (static_cast<std::size_t>(deviceChannels * deviceRate / 100 * 2) > kRingSamples) return false;
    if (!m_converter.configure(deviceRate, deviceChannels, zuv::audio::SampleConverter::Format::Float, kRate,
                               outChannels, zuv::audio::SampleConverter::Format::S16))
        return false;
    m_deviceRate = deviceRate;
    m_deviceChannels = deviceChannels;
    m_outChannels = outChannels;
    const std::size_t inFrames = static_cast<std::size_t>(deviceRate / 100);
    m_in.assign(inFrames * static_cast<std::size_t>(deviceChannels), 0.f);
    const int most = m_converter.maxOutput(static_cast<int>(inFrames)) + kBlockFrames;
    m_converted.assign(static_cast<std::size_t>(most * outChannels), 0);
    m_fifo.clear();
    // pull converts when less than one block is left, so the leftover plus a full conversion fits
    // here without an allocation on the worker.
    m_fifo.reserve(static_cast<std::size_t>((most + kBlockFrames) * outChannels));
    return true;
}

void CapturePath::flush()
{
    m_ring.flush();
    // Posts left from dropped samples would make later waits return at once.
    m_sem.drain();
    m_fifo.clear();
    m_converter.reset();
}

std::size_t CapturePath::bufferedFrames() const
{
    return m_deviceChannels ? m_ring.readable() / static_cast<std::size_t>(m_deviceChannels) : 0;
}

void CapturePath::push(const float* samples, std::size_t frames)
{
    // The ring takes what fits and the rest is dropped. Posting after the write lets the woken
    // worker find the samples.
    m_ring.write(samples, frames * static_cast<std::size_t>(m_deviceChannels));
    m_sem.post();
}

// Short means the conversion gave too little for a block, as a resampler may at its start; the
// samples stay in the FIFO and the caller pulls again.
CapturePath::Pull CapturePath::pull(std::int16_t* block, const std::atomic<int>& alive)
{
    const std::size_t blockSamples = static_cast<std::size_t>(kBlockFrames * m_outChannels);
    if (m_fifo.size() < blockSamples) {
        while (m_ring.readable() < m_in.size()) {
            // A post just sends the loop back to check the ring; alive is looked at after 40 ms
            // without one.
            if (!m_sem.wait(kWaitMs) && !alive.load()) return Pull::End;
        }
        m_ring.read(m_in.data(), m_in.size());
        const int out = m_converter.convert(m_in.data(), m_deviceRate / 100, m_converted.data(),
                                            static_cast<int>(m_converted.size()) / m_outChannels);
        if (out < 0) return Pull::End;
        m_fifo.insert(m_fifo.end(), m_converted.begin(), m_converted.begin() + out * m_outChannels);
        if (m_fifo.size() < blockSamples) return Pull::Short;
    }
    std::copy(m_fifo.begin(), m_fifo.begin() + static_cast<std::ptrdiff_t>(blockSamples), block);
    m_fifo.erase(m_fifo.begin(), m_fifo.begin() + static_cast<std::ptrdiff_t>(blockSamples));
    return Pull::Block;
}

std::thread StartWorker(const char* name, std::function<void()> body)
{
    // The name is captured as a pointer, so its text must outlive the thread's start, when it may
    // be logged.
    std::thread worker([name, body = std::move(body)] {
        sched_param param{};
        param.sched_priority = sched_get_priority_max(SCHED_FIFO) - 1;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
            static std::atomic<bool> said{false};
            if (!said.exchange(true))
                ZUV_RTC_LOG(Info, "StartWorker: real-time priority not allowed, "
                                      << name << " runs at normal priority");
        }
        body();
    });
    // Named before the caller goes on; the kernel keeps 15 characters of a thread name.
    char shortName[16] = {};
    // The zeroed last byte ends a cut name, which strncpy would leave unterminated.
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(worker.native_handle(), shortName);
    return worker;
}

}  // namespace zuv::rtc::audio
