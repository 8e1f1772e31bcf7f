#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Calls its tick on a thread of its own at the display's refresh rate, on steady-clock deadlines,
// between start and stop. tickNow runs one tick on the caller's thread (tests drive it so).
class DisplayLink {
public:
    explicit DisplayLink(std::function<void()> tick);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void setRefreshRate(double hz);
    double refreshRate() const { return m_rate.load(); }
    void start();
    // Joins the thread: no tick runs once this returns.
    void stop();
    bool isRunning() const { return m_running.load(); }
    void tickNow();

private:
    void run();

    std::function<void()> m_tick;
    std::atomic<double> m_rate{60.0};
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
