#pragma once

// What the device's and the loopback capturer's real-time paths share: a one-writer
// one-reader ring, a counting semaphore with timed waits, and worker threads at real-time
// priority.

#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/audio/SampleConverter.h"

namespace zuv::rtc::audio {

// Lock-free while exactly one thread writes and one thread reads.
template <typename T>
class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : m_data(capacity) {}
    std::size_t capacity() const { return m_data.size(); }
    std::size_t readable() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }
    std::size_t writable() const { return capacity() - readable(); }
    // Only while neither side runs.
    void flush() { m_read.store(m_write.load()); }

    std::size_t write(const T* in, std::size_t n)  // in null writes zeros
    {
        n = std::min(n, writable());
        std::size_t w = m_write.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) m_data[(w + i) % capacity()] = in ? in[i] : T{};
        m_write.store(w + n, std::memory_order_release);
        return n;
    }
    std::size_t read(T* out, std::size_t n)
    {
        n = std::min(n, readable());
        std::size_t r = m_read.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) out[i] = m_data[(r + i) % capacity()];
        m_read.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<T> m_data;
    std::atomic<std::size_t> m_write{0};
    std::atomic<std::size_t> m_read{0};
};

class Semaphore {
public:
    Semaphore() { sem_init(&m_sem, 0, 0); }
    ~Semaphore() { sem_destroy(&m_sem); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    void post() { sem_post(&m_sem); }
    // True when posted, false on time-out.
    bool wait(int timeoutMs);
    // Drops pending posts.
    void drain()
    {
        while (sem_trywait(&m_sem) == 0) {
        }
    }

private:
    sem_t m_sem;
};

// The capture half of a device: the connection thread pushes the device's float samples into
// the ring; the worker pulls 480-frame blocks of 16-bit samples at 48000 Hz out of it.
class CapturePath {
public:
    static constexpr std::size_t kRingSamples = 65536;
    static constexpr int kRate = 48000;
    static constexpr int kBlockFrames = 480;
    static constexpr int kWaitMs = 40;

    CapturePath() : m_ring(kRingSamples) {}
    // False when the format cannot be converted or one 10 ms device block is empty or exceeds
    // the ring.
    bool configure(int deviceRate, int deviceChannels, int outChannels);
    void flush();
    int deviceRate() const { return m_deviceRate; }
    int deviceChannels() const { return m_deviceChannels; }
    int outChannels() const { return m_outChannels; }
    // Device frames waiting in the ring.
    std::size_t bufferedFrames() const;

    // Connection thread. Null samples are a hole of silence.
    void push(const float* samples, std::size_t frames);
    // Worker thread. End: the device is gone (alive 0 at a timed wait) or conversion failed.
    enum class Pull { Block, Short, End };
    Pull pull(std::int16_t* block, const std::atomic<int>& alive);
    // Wakes a waiting pull at once.
    void wake() { m_sem.post(); }

private:
    SpscRing<float> m_ring;
    Semaphore m_sem;
    zuv::audio::SampleConverter m_converter;
    int m_deviceRate = 0, m_deviceChannels = 0, m_outChannels = 1;
    std::vector<float> m_in;
    std::vector<std::int16_t> m_converted;
    std::vector<std::int16_t> m_fifo;
};

// Starts a joinable thread with the given name at real-time priority (SCHED_FIFO) where the
// process may; otherwise at normal priority, said once per process in the log.
std::thread StartWorker(const char* name, std::function<void()> body);

}  // namespace zuv::rtc::audio
