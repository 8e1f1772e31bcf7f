/*
 * Starts background threads for one owner and collects them again. run() starts a thread for a
 * task and joins those already finished; stopAndJoin() sets the stop flag under m_lock, wakes the
 * sleepers and then waits for the threads. m_lock guards the flag and the worker list, and a task
 * that reaches its end takes it to set done.
 */
#include "WorkerThreads.h"

WorkerThreads::~WorkerThreads() { stopAndJoin(); }

void WorkerThreads::stopAndJoin()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    joinAll();
}

void WorkerThreads::run(std::function<void()> task)
{
    std::lock_guard<std::mutex> guard(m_lock);
    reapFinished();
    if (m_stopping)
        return;
    m_workers.emplace_back();
    Worker* worker = &m_workers.back();
    worker->thread = std::thread([this, worker, task = std::move(task)] {
        task();
        std::lock_guard<std::mutex> lock(m_lock);
        worker->done = true;
    });
}

bool WorkerThreads::sleepFor(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_wake.wait_for(guard, delay, [this] { return m_stopping; });
    return !m_stopping;
}

void WorkerThreads::joinAll()
{
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Moved out under the lock and joined without it, because a finishing task needs m_lock to
        // set done. Splicing keeps the Worker addresses held by the threads valid.
        workers.splice(workers.end(), m_workers);
    }
    for (auto& worker : workers) {
        if (worker.thread.joinable() && worker.thread.get_id() != std::this_thread::get_id())
            worker.thread.join();
        else if (worker.thread.joinable())
            worker.thread.detach();
    }
}

void WorkerThreads::reapFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done && it->thread.joinable()) {
            // This cannot deadlock: done is set under m_lock, which run() holds here, so the
            // thread has already let go of it.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
