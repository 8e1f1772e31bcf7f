// Another process held still (SIGSTOP) by a test and let go (SIGCONT) on every path: by release(),
// when this object ends (a failed assertion returns through it), and at the latest `bound` after it
// was held, from a thread of its own, so that a call which waits on the held process keeps it held
// no longer than that and the test goes on. Header only: add tests/support to the include folders.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace zuv::test {

class HeldProcess {
public:
    using Clock = std::chrono::system_clock;

    HeldProcess(pid_t pid, std::chrono::milliseconds bound) : m_pid(pid)
    {
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0) {
            m_releasedAt = m_heldAt = Clock::now();
            m_released = true;
            return;
        }
        m_heldAt = Clock::now();
        m_thread = std::thread([this, bound] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, bound, [this] { return m_released; })) return;
            m_byBound = true;
            letGo(lock);
        });
        // The signal is sent, not yet taken: the process may run on for a moment.
        for (char s = state(); s != 'T' && s != 0 && !released(); s = state())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeldProcess()
    {
        release();
        if (m_thread.joinable()) m_thread.join();
    }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    // Whether the process was stopped (and is not let go yet).
    bool held() const { return !released(); }
    void release()
    {
        std::unique_lock lock(m_mutex);
        letGo(lock);
    }
    // Waits until the bound lets it go (or release() did).
    void waitReleased()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_released; });
    }
    // The bound let it go, not the test: something waited on the held process.
    bool releasedByBound() const { return m_byBound; }
    Clock::time_point heldAt() const { return m_heldAt; }
    Clock::time_point releasedAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_releasedAt;
    }

private:
    bool released() const
    {
        std::lock_guard lock(m_mutex);
        return m_released;
    }
    void letGo(std::unique_lock<std::mutex>&)
    {
        if (m_released) return;
        ::kill(m_pid, SIGCONT);
        m_releasedAt = Clock::now();
        m_released = true;
        m_cv.notify_all();
    }
    // The process's state letter in /proc ('T' once stopped), 0 when it is gone.
    char state() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return 0;
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
    }

    const pid_t m_pid;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
    std::atomic<bool> m_byBound{false};
    Clock::time_point m_heldAt;
    Clock::time_point m_releasedAt;
    std::thread m_thread;
};

}  // namespace zuv::test
