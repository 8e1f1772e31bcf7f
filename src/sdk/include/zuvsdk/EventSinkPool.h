#pragma once

#include <mutex>
#include <set>

namespace ZUVSDK {

// Listener pool of one event interface. Listeners are not owned, kept once each, ordered by address,
// never removed. A notification runs every listener on the notifying thread with the pool's lock held,
// so a listener must not register on, or notify through, the same pool from inside a call.
template <class T>
class EventSinkPool {
public:
    EventSinkPool() = default;
    EventSinkPool(const EventSinkPool&) = delete;
    EventSinkPool& operator=(const EventSinkPool&) = delete;

    virtual ~EventSinkPool()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sinks.clear();
    }

    void addSink(T* sink)
    {
        if (!sink)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_sinks.insert(sink);
    }

    // Calls fn(T*) for every listener in address order under the lock.
    template <class Fn>
    void notify(Fn&& fn)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (T* sink : m_sinks) {
            if (sink)
                fn(sink);
        }
    }

    size_t size()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sinks.size();
    }

private:
    std::mutex m_lock;
    std::set<T*> m_sinks;
};

}  // namespace ZUVSDK
