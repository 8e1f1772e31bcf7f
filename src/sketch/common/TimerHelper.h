#pragma once

#include <chrono>
#include <string>

namespace Brush2 {

// Stop-watch on the steady clock.
class TimerHelper {
public:
    using Clock = std::chrono::steady_clock;

    TimerHelper() { start(); }
    virtual ~TimerHelper() = default;

    void start();
    void end();
    Clock::time_point getEndTime() const;
    long long getMilliseconds() const;
    long long getMicroseconds() const;
    long long getSeconds() const;
    long long getMinutes() const;
    long long getHours() const;
    static long long nowMS();
    // Local calendar time of ms since 1970 as "%Y-%m-%d %H:%M:%S:<ms>".
    static std::string stamp2Time(long long ms);

private:
    bool m_ended = false;
    Clock::time_point m_start;
    Clock::time_point m_end;
};

}  // namespace Brush2

// Names the calling thread for debuggers and system tools (at most 15 characters show).
void set_thread_name(const char* name);
