#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Worker threads of the workflow (joins, REST reports, lookups). Each task runs on a thread of its
// own that is never joined by the caller; waitAll() lets tests and shutdown wait until they are done.
class WorkflowThreads {
public:
    WorkflowThreads() = default;
    WorkflowThreads(const WorkflowThreads&) = delete;
    WorkflowThreads& operator=(const WorkflowThreads&) = delete;
    ~WorkflowThreads() { waitAll(); }

    void run(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_running;
        }
        std::thread([this, task = std::move(task)] {
            task();
            std::lock_guard lock(m_mutex);
            if (--m_running == 0)
                m_idle.notify_all();
        }).detach();
    }

    void waitAll()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
};
