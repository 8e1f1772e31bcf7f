#include "Clock.h"

#include <algorithm>

namespace zuv::platform {

SteadyClock& SteadyClock::instance()
{
    // Never destroyed: queues that live to the end of the process read it after static
    // objects are gone.
    static SteadyClock* clock = new SteadyClock;
    return *clock;
}

Clock::time_point ManualClock::now() const
{
    std::lock_guard lock(m_timeMutex);
    return m_now;
}

int ManualClock::addWaker(std::function<void()> waker)
{
    std::lock_guard lock(m_wakerMutex);
    m_wakers.emplace_back(m_nextId, std::move(waker));
    return m_nextId++;
}

void ManualClock::removeWaker(int id)
{
    std::lock_guard lock(m_wakerMutex);
    std::erase_if(m_wakers, [id](const auto& entry) { return entry.first == id; });
}

void ManualClock::advance(duration step)
{
    {
        std::lock_guard lock(m_timeMutex);
        m_now += step;
    }
    std::lock_guard lock(m_wakerMutex);
    for (auto& entry : m_wakers) entry.second();
}

}  // namespace zuv::platform
