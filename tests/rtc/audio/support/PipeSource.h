#pragma once

// Microphones and ears for tests against a private PulseAudio daemon: a pipe source fed in real
// time from a sample generator, and the loudness heard on a sink's monitor.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrivatePulse.h"
#include "platform/audio/PulseAudio.h"

namespace zuv::test {

inline double meanAbs(const std::int16_t* s, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(s[i]);
    return n ? sum / static_cast<double>(n) : 0;
}

// module-pipe-source "name" fed with generator(frame index, channel), 10 ms at a time.
class PipeSource {
public:
    using Generator = std::function<std::int16_t(std::int64_t frame, int channel)>;
    PipeSource(const std::string& name, const std::string& dir, int rate, int channels, Generator generator)
        : m_fifo(dir + "/" + name + ".fifo")
    {
        m_module = PrivatePulse::load("module-pipe-source source_name=" + name + " file=" + m_fifo +
                                      " format=s16le rate=" + std::to_string(rate) +
                                      " channels=" + std::to_string(channels));
        m_thread = std::thread([=, this] {
            const int fd = open(m_fifo.c_str(), O_WRONLY);
            if (fd < 0) return;
            fcntl(fd, F_SETFL, O_NONBLOCK);  // a source that does not read drops blocks
            const int frames = rate / 100;
            std::vector<std::int16_t> block(static_cast<std::size_t>(frames * channels));
            auto next = std::chrono::steady_clock::now();
            for (std::int64_t n = 0; m_run; ++n) {
                for (int i = 0; i < frames; ++i)
                    for (int c = 0; c < channels; ++c)
                        block[static_cast<std::size_t>(i * channels + c)] = generator(n * frames + i, c);
                if (write(fd, block.data(), block.size() * 2) < 0 && errno != EAGAIN) break;
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
            close(fd);
        });
    }
    ~PipeSource()
    {
        m_run = false;
        const int fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);  // frees a blocked writer
        m_thread.join();
        if (fd >= 0) close(fd);
        unload();
    }
    void unload()
    {
        PrivatePulse::unload(m_module);
        m_module.clear();
    }
    bool loaded() const { return !m_module.empty(); }

private:
    std::string m_fifo;
    std::string m_module;
    std::atomic<bool> m_run{true};
    std::thread m_thread;
};

// Loudness (mean absolute sample) heard on a sink's monitor, recorded for a while.
inline double monitorLevel(const std::string& sink, int ms)
{
    zuv::audio::PulseAudio pulse("level probe");
    if (!pulse.connect()) return -1;
    std::mutex m;
    double sum = 0;
    std::size_t n = 0;
    pulse.startRecording(sink + ".monitor", 48000, 1, [&](const zuv::media::AudioFrame& f) {
        std::lock_guard lock(m);
        sum += meanAbs(f.samples.data(), f.samples.size()) * static_cast<double>(f.samples.size());
        n += f.samples.size();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    pulse.stopRecording();
    return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace zuv::test
