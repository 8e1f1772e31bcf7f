/*
 * Helpers for the video tests: a sink that stores frames, a capture of log lines and a count of
 * threads by name. Frames and lines may arrive on other threads, so both stores are filled under a
 * mutex, and a test waits for a number of frames before it reads the public vectors.
 */
#pragma once

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/MediaSink.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::test {

// Keeps every frame it is given, with the thread it came on.
struct FrameCollector : media::VideoSinkInterface {
    void onFrame(const media::VideoFrame& frame) override
    {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    }
    // True as soon as at least count frames have come since the collector was made; frames from
    // earlier steps count too.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, timeout, [&] { return frames.size() >= count; });
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<media::VideoFrame> frames;
    std::vector<std::thread::id> threads;
};

// The RTC log lines written while it lives (info level and up).
class LogCapture {
public:
    LogCapture()
    {
        // Severity and sink are settings of the whole process, so two captures alive together
        // would take the lines from one another.
        webrtc::setMinLogSeverity(webrtc::LogSeverity::Info);
        webrtc::setLogSink([this](webrtc::LogSeverity, const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    // The sink refers to this object and has to be unset before the members go.
    ~LogCapture() { webrtc::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int count(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // Counts lines, so a text found twice in one line adds one.
        for (const auto& l : m_lines) n += l.find(text) != std::string::npos;
        return n;
    }
    bool has(const std::string& text) { return count(text) > 0; }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Threads of this process with that name.
inline int threadsNamed(const std::string& name)
{
    // Linux keeps at most 15 characters of a thread name, so a longer name finds nothing.
    int n = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        // A thread may end between the listing and this read; the line then stays empty.
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        n += line == name;
    }
    closedir(dir);
    return n;
}

}  // namespace zuv::rtc::test
