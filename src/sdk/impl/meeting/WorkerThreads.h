#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Background work of one owner (the join follow-ups, REST round trips). Unlike detached threads,
// the owner's destructor stops the waits and joins every thread, so no task outlives what it touches.
class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    void run(std::function<void()> task);
    // Sleeps up to the given time; false when the owner is going away (the task should stop).
    bool sleepFor(std::chrono::milliseconds delay);
    // Joins every thread that has been started so far.
    void joinAll();
    // Wakes every sleeping task, refuses new ones and joins: for the owner's destructor.
    void stopAndJoin();

private:
    void reapFinished();

    struct Worker {
        std::thread thread;
        bool done = false;
    };
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::list<Worker> m_workers;
};
