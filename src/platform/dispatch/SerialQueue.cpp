#include "SerialQueue.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace zuv::platform {
namespace {

thread_local SerialQueue* t_currentQueue = nullptr;

// Completes a synchronous post when its task is destroyed: after running it or when the
// queue drops it, so a waiter can never hang on a queue that shut down.
struct SyncState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

struct SyncCompletion {
    std::shared_ptr<SyncState> state;
    explicit SyncCompletion(std::shared_ptr<SyncState> s) : state(std::move(s)) {}
    SyncCompletion(SyncCompletion&& other) noexcept = default;
    ~SyncCompletion()
    {
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }
};

void runGuarded(const std::string& queueName, SerialQueue::Task& task)
{
    try {
        task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[%s] task threw: %s\n", queueName.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "[%s] task threw an unknown exception\n", queueName.c_str());
    }
}

}  // namespace

struct SerialQueue::State {
    struct Timer {
        Clock::time_point due;
        std::uint64_t sequence;
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    struct TimerLater {
        bool operator()(const Timer& a, const Timer& b) const
        {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    State(std::string n, Clock* c, std::unique_ptr<QueueWaiter> w) : name(std::move(n)), clock(c), waiter(std::move(w))
    {
    }

    // Under the mutex: the thread, whichever way it waits, looks again.
    void nudge()
    {
        wake.notify_all();
        if (waiterIdle) waiter->wake();
    }

    const std::string name;
    Clock* clock;
    std::mutex mutex;
    std::condition_variable wake;
    const std::unique_ptr<QueueWaiter> waiter;
    bool waiterIdle = false;    // the thread is (about to be) blocked in the waiter
    bool waiterFailed = false;  // its wait failed once: the condition variable from then on
    std::deque<Task> ready;
    std::vector<Timer> timers;  // heap ordered by TimerLater
    std::uint64_t sequence = 0;
    bool stopping = false;
    std::thread thread;
    std::atomic<std::thread::id> threadId;
};

// Due timers join the ready list in due order. Also done on every post, so a timer that
// fell due before a task was posted runs before that task.
void SerialQueue::promoteDueTimers(State& state)
{
    const auto now = state.clock->now();
    while (!state.timers.empty() && state.timers.front().due <= now) {
        std::pop_heap(state.timers.begin(), state.timers.end(), State::TimerLater{});
        State::Timer timer = std::move(state.timers.back());
        state.timers.pop_back();
        if (timer.cancelled->load()) continue;
        auto cancelled = timer.cancelled;
        state.ready.push_back([task = std::move(timer.task), cancelled]() mutable {
            if (!cancelled->load()) task();
        });
    }
}

SerialQueue::SerialQueue(std::string name, Clock* clock, std::unique_ptr<QueueWaiter> waiter)
    : m_state(std::make_shared<State>(std::move(name), clock ? clock : &SteadyClock::instance(), std::move(waiter)))
{
    if (m_state->clock->isVirtual()) {
        m_wakerId = m_state->clock->addWaker([state = m_state.get()] {
            std::lock_guard lock(state->mutex);
            state->nudge();
        });
    }
    std::lock_guard lock(m_state->mutex);
    m_state->thread = std::thread(&SerialQueue::run, m_state, this);
    m_state->threadId.store(m_state->thread.get_id());
}

SerialQueue::~SerialQueue()
{
    if (m_wakerId) m_state->clock->removeWaker(m_wakerId);
    shutdown();
}

const std::string& SerialQueue::name() const
{
    return m_state->name;
}

bool SerialQueue::post(Task task)
{
    if (!task) return false;
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) return false;
    promoteDueTimers(*m_state);
    m_state->ready.push_back(std::move(task));
    m_state->nudge();
    return true;
}

DelayedTask SerialQueue::postDelayed(std::chrono::milliseconds delay, Task task)
{
    DelayedTask handle;
    handle.m_cancelled = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_state->mutex);
    if (!task || m_state->stopping) {
        handle.cancel();
        return handle;
    }
    const auto due = m_state->clock->now() + std::max(delay, std::chrono::milliseconds(0));
    m_state->timers.push_back(State::Timer{due, m_state->sequence++, std::move(task), handle.m_cancelled});
    std::push_heap(m_state->timers.begin(), m_state->timers.end(), State::TimerLater{});
    m_state->nudge();
    return handle;
}

bool SerialQueue::postSync(Task task)
{
    if (!task) return false;
    if (isCurrent()) {
        runGuarded(m_state->name, task);
        return true;
    }
    auto state = std::make_shared<SyncState>();
    auto completion = std::make_shared<SyncCompletion>(state);
    const bool queued = post([task = std::move(task), completion, state]() mutable {
        task();
        state->ran = true;
    });
    completion.reset();
    if (!queued) return false;
    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished; });
    return state->ran;
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_state->threadId.load();
}

SerialQueue* SerialQueue::current()
{
    return t_currentQueue;
}

std::size_t SerialQueue::pendingCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->ready.size() + m_state->timers.size();
}

void SerialQueue::shutdown()
{
    std::deque<Task> droppedReady;
    std::vector<State::Timer> droppedTimers;
    std::thread thread;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        droppedReady.swap(m_state->ready);
        droppedTimers.swap(m_state->timers);
        thread.swap(m_state->thread);
        m_state->nudge();
    }
    // Dropped tasks die here, outside the lock: their captures may post elsewhere.
    droppedReady.clear();
    droppedTimers.clear();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

void SerialQueue::run(std::shared_ptr<State> state, SerialQueue* owner)
{
    t_currentQueue = owner;
    pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        promoteDueTimers(*state);
        if (!state->ready.empty()) {
            Task task = std::move(state->ready.front());
            state->ready.pop_front();
            lock.unlock();
            runGuarded(state->name, task);
            task = nullptr;  // captures die before the lock is retaken
            lock.lock();
            continue;
        }
        if (state->waiter && !state->waiterFailed) {
            int timeoutMs = -1;
            if (!state->timers.empty() && !state->clock->isVirtual()) {
                // Rounded up: a wait of 0 ms before a timer that is due in under 1 ms would spin.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(state->timers.front().due -
                                                                               state->clock->now());
                timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
            }
            state->waiterIdle = true;
            lock.unlock();
            const bool waited = state->waiter->wait(timeoutMs);
            lock.lock();
            state->waiterIdle = false;
            if (!waited) {
                // Asking again would spin, or block where no post can wake it.
                state->waiterFailed = true;
                std::fprintf(stderr, "[%s] its waiter cannot wait; the queue waits on its own\n",
                             state->name.c_str());
            }
            continue;
        }
        if (state->timers.empty() || state->clock->isVirtual()) {
            state->wake.wait(lock);
        } else {
            // A copy: the heap may grow (and move) while the lock is released.
            const Clock::time_point due = state->timers.front().due;
            state->wake.wait_until(lock, due);
        }
    }
    t_currentQueue = nullptr;
}

}  // namespace zuv::platform
