/*
 * Measures elapsed time on a monotonic clock, formats calendar stamps and names threads. A watch
 * runs from construction; ending it freezes the readings until it is started again.
 */
#include "common/TimerHelper.h"

#include <pthread.h>

#include <cstring>
#include <ctime>

namespace Brush2 {

void TimerHelper::start() {
    m_ended = false;
    // Both marks get the same instant, so the end never precedes the start.
    m_start = m_end = Clock::now();
}

void TimerHelper::end() {
    m_ended = true;
    m_end = Clock::now();
}

TimerHelper::Clock::time_point TimerHelper::getEndTime() const { return m_ended ? m_end : Clock::now(); }

template <typename Unit>
static long long elapsed(TimerHelper::Clock::time_point from, TimerHelper::Clock::time_point to) {
    // duration_cast truncates, so 1999 ms reads as 1 second.
    return std::chrono::duration_cast<Unit>(to - from).count();
}

long long TimerHelper::getMilliseconds() const { return elapsed<std::chrono::milliseconds>(m_start, getEndTime()); }
long long TimerHelper::getMicroseconds() const { return elapsed<std::chrono::microseconds>(m_start, getEndTime()); }
long long TimerHelper::getSeconds() const { return elapsed<std::chrono::seconds>(m_start, getEndTime()); }
long long TimerHelper::getMinutes() const { return elapsed<std::chrono::minutes>(m_start, getEndTime()); }
long long TimerHelper::getHours() const { return elapsed<std::chrono::hours>(m_start, getEndTime()); }

// The steady clock's epoch is unspecified, so use this value for differences only, not as input to
// stamp2Time.
long long TimerHelper::nowMS() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::string TimerHelper::stamp2Time(long long ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    size_t n = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    // Milliseconds are not zero-padded: 1005 ends in ":5".
    return std::string(text, n) + ":" + std::to_string(ms % 1000);
}

}  // namespace Brush2

void set_thread_name(const char* name) {
    if (!name) return;
    char shortName[16];
    // Linux rejects names over 15 characters plus terminator, hence the cut. strncpy adds no
    // terminator when it fills its limit, so the last byte is set by hand.
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = 0;
    pthread_setname_np(pthread_self(), shortName);
}
