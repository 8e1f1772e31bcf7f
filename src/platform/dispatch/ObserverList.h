#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zuv::platform {

// Observers, not owned, called outside the list's lock on any thread. remove() waits while
// another thread is calling that observer, so its owner may delete it as soon as remove returns,
// and an observer removed is never called after that. Adding or removing from inside a call
// (the observer itself or another) is allowed: the caller's own call is not waited for, so an
// observer that removes itself must not delete itself before its call returns.
// Two threads that each remove, from inside a call, the observer the other is calling wait for
// each other: remove from outside notifications wherever an observer may be called elsewhere.
template <typename T>
class ObserverList {
    struct Entry {
        T* observer;
        bool removed = false;
        std::vector<std::thread::id> callers;  // threads inside a call of it, once per nested call
    };
    struct State {
        std::mutex mutex;
        std::condition_variable callEnded;  // a removed entry lost a caller
        std::vector<std::shared_ptr<Entry>> entries;
    };

public:
    // One registration as it was when taken: a posted notification calls through it, and it
    // calls nothing once its observer is removed.
    class Handle {
    public:
        template <typename F>
        bool call(F&& f) const
        {
            return ObserverList::invoke(*m_state, m_entry, f);
        }

    private:
        friend class ObserverList;
        Handle(std::shared_ptr<State> state, std::shared_ptr<Entry> entry)
            : m_state(std::move(state)), m_entry(std::move(entry))
        {
        }
        std::shared_ptr<State> m_state;
        std::shared_ptr<Entry> m_entry;
    };

    ObserverList() : m_state(std::make_shared<State>()) {}
    // Registrations end without waiting: the owner may go from inside a call.
    ~ObserverList()
    {
        std::lock_guard lock(m_state->mutex);
        for (auto& e : m_state->entries) e->removed = true;
    }
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    // False when it is already registered.
    bool add(T& observer)
    {
        std::lock_guard lock(m_state->mutex);
        if (find(observer) != m_state->entries.end()) return false;
        m_state->entries.push_back(std::make_shared<Entry>(Entry{&observer, false, {}}));
        return true;
    }

    // False when it was not registered.
    bool remove(T& observer)
    {
        std::unique_lock lock(m_state->mutex);
        auto it = find(observer);
        if (it == m_state->entries.end()) return false;
        auto entry = *it;
        m_state->entries.erase(it);
        entry->removed = true;
        waitForOthers(lock, *entry);
        return true;
    }

    // Calls f(observer) for each observer in registration order; one added meanwhile waits for the
    // next notification, one removed before its turn is skipped.
    template <typename F>
    void forEach(F&& f) const
    {
        // Held for the pass: an observer may drop the list's owner, and the list with it.
        const auto state = m_state;
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(state->mutex);
            snapshot = state->entries;
        }
        for (const auto& e : snapshot) invoke(*state, e, f);
    }

    std::vector<Handle> handles() const
    {
        std::lock_guard lock(m_state->mutex);
        std::vector<Handle> out;
        for (const auto& e : m_state->entries) out.push_back(Handle(m_state, e));
        return out;
    }

private:
    auto find(const T& observer) const
    {
        return std::find_if(m_state->entries.begin(), m_state->entries.end(),
                            [&](const auto& e) { return e->observer == &observer; });
    }

    void waitForOthers(std::unique_lock<std::mutex>& lock, const Entry& entry)
    {
        const auto self = std::this_thread::get_id();
        m_state->callEnded.wait(lock, [&] {
            return std::all_of(entry.callers.begin(), entry.callers.end(),
                               [&](std::thread::id id) { return id == self; });
        });
    }

    template <typename F>
    static bool invoke(State& state, const std::shared_ptr<Entry>& entry, F& f)
    {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(state.mutex);
            if (entry->removed) return false;
            entry->callers.push_back(self);
        }
        struct Leave {
            State& state;
            Entry& entry;
            std::thread::id self;
            ~Leave()
            {
                std::lock_guard lock(state.mutex);
                auto& callers = entry.callers;
                callers.erase(std::find(callers.begin(), callers.end(), self));
                if (entry.removed) state.callEnded.notify_all();
            }
        } leave{state, *entry, self};
        f(*entry->observer);
        return true;
    }

    std::shared_ptr<State> m_state;
};

}  // namespace zuv::platform
