#pragma once

#include "Clock.h"
#include "QueueWaiter.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace zuv::platform {

// Handle of a delayed task; cancel() before it runs and it never runs.
class DelayedTask {
public:
    DelayedTask() = default;
    void cancel() const
    {
        if (m_cancelled) m_cancelled->store(true);
    }
    bool isCancelled() const { return m_cancelled && m_cancelled->load(); }
    bool isValid() const { return static_cast<bool>(m_cancelled); }

private:
    friend class SerialQueue;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// A named serial queue: one thread runs its tasks one after another in posting order.
// Delayed tasks run in due order (posting order for equal times). The destructor drops
// pending work, waits for the running task and never runs anything afterwards.
// With a waiter, the idle thread blocks on it and every post wakes it; a waiter whose wait
// fails is left for the queue's own condition variable.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string name, Clock* clock = nullptr, std::unique_ptr<QueueWaiter> waiter = nullptr);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const;

    // False once the queue has shut down (the task is dropped).
    bool post(Task task);
    DelayedTask postDelayed(std::chrono::milliseconds delay, Task task);
    // Runs the task and waits for it; runs inline when called on this queue.
    // False when the queue shut down before the task could run.
    bool postSync(Task task);

    // True on this queue's own thread: the "must be invoked on this queue" check.
    bool isCurrent() const;
    // The queue whose thread is calling, or null.
    static SerialQueue* current();

    // Stops taking work, drops what is pending and joins the thread (detaches when
    // called from a task of this queue). Idempotent.
    void shutdown();

    std::size_t pendingCount() const;

private:
    struct State;
    static void run(std::shared_ptr<State> state, SerialQueue* owner);
    static void promoteDueTimers(State& state);

    // The thread keeps the state alive, so a task may destroy its own queue.
    std::shared_ptr<State> m_state;
    int m_wakerId = 0;
};

}  // namespace zuv::platform
