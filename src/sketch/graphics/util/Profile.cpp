/*
 * Reads wall-clock time in milliseconds and gathers timed events in one process-wide recorder
 * until dump empties it.
 */
#include "graphics/util/Profile.h"

#include <sys/time.h>

#include <algorithm>

unsigned long long QpcNow() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<unsigned long long>(tv.tv_sec) * 1000ull + static_cast<unsigned long long>(tv.tv_usec) / 1000ull;
}

// Converting before subtracting keeps an end earlier than the start negative, 5 to 3 giving -2,
// instead of wrapping.
double qpcDurationToMillis(unsigned long long start, unsigned long long end) {
    return static_cast<double>(end) - static_cast<double>(start);
}

namespace gfx {

State g_State;

Profile& Profile::get() {
    static Profile profile;
    return profile;
}

void Profile::addEvent(unsigned long long start, unsigned long long end, const char* name, const char* category) {
    // Only the two text pointers are stored, so the strings must outlive the event.
    m_events.push_back(Event{start, end, static_cast<float>(qpcDurationToMillis(start, end)), name, category});
}

void Profile::dump() {
    std::sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) { return a.duration > b.duration; });
    m_events.clear();  // this build prints nothing
}

}  // namespace gfx
