#pragma once

#include <mutex>
#include <set>
#include <vector>

namespace ZUVUISDK {

// Listeners of the conference manager, not owned, kept once each and called in address order.
// A notification walks a snapshot without holding the lock, so a listener may add or remove
// listeners (itself included) from inside a call; one removed before its turn is not called.
template <class T>
class EventSinkPool {
public:
    EventSinkPool() = default;
    EventSinkPool(const EventSinkPool&) = delete;
    EventSinkPool& operator=(const EventSinkPool&) = delete;
    virtual ~EventSinkPool() = default;

    void addSink(T* sink)
    {
        if (!sink) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_sinks.insert(sink);
    }

    void removeSink(T* sink)
    {
        if (!sink) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_sinks.erase(sink);
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sinks.clear();
    }

    bool contains(T* sink)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sinks.count(sink) != 0;
    }

    size_t size()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sinks.size();
    }

    template <class Fn>
    void notify(Fn&& fn)
    {
        std::vector<T*> snapshot;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            snapshot.assign(m_sinks.begin(), m_sinks.end());
        }
        for (T* sink : snapshot) {
            if (contains(sink)) fn(sink);
        }
    }

private:
    std::mutex m_lock;
    std::set<T*> m_sinks;
};

}  // namespace ZUVUISDK
