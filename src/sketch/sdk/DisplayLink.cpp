/*
 * Runs a callback periodically on its own thread. start and stop switch m_running under m_mutex,
 * and run waits on m_wake until the next deadline or a stop.
 */
#include "sdk/DisplayLink.h"

#include <pthread.h>

#include <chrono>

DisplayLink::DisplayLink(std::function<void()> tick) : m_tick(std::move(tick)) {}

DisplayLink::~DisplayLink()
{
    stop();
}

void DisplayLink::setRefreshRate(double hz)
{
    // Rates outside 1 to 1000, the bounds themselves and NaN become 60. A running loop reads the
    // new rate for its next period.
    m_rate.store(hz > 1.0 && hz < 1000.0 ? hz : 60.0);
}

void DisplayLink::start()
{
    std::lock_guard lock(m_mutex);
    if (m_running.exchange(true)) return;
    m_thread = std::thread([this] { run(); });
}

void DisplayLink::stop()
{
    // The thread is moved out and joined without the lock: run needs m_mutex to return from its
    // wait, so joining under it would deadlock.
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running.exchange(false)) return;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

void DisplayLink::tickNow()
{
    if (m_tick) m_tick();
}

void DisplayLink::run()
{
    pthread_setname_np(pthread_self(), "BrushDisplayLink");
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now();
    while (m_running.load()) {
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / m_rate.load()));
        deadline += period;
        const auto now = clock::now();
        // After a stall, start afresh instead of ticking to catch up.
        if (deadline < now) deadline = now + period;
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_until(lock, deadline, [this] { return !m_running.load(); })) break;
        }
        tickNow();
    }
}
