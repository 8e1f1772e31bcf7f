#pragma once

// The manager's background jobs (resynchronisations, history replays, snapshot waits): each on a
// thread of its own that the manager joins when it goes, so none outlives it.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class SyncJobs {
public:
    ~SyncJobs() { waitAll(); }

    void run(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        reapLocked();
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_jobs.push_back({std::thread([job = std::move(job), done] {
                              job();
                              *done = true;
                          }),
                          done});
    }

    void waitAll()
    {
        for (;;) {
            std::thread next;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                while (!m_jobs.empty() && !m_jobs.front().thread.joinable()) m_jobs.pop_front();
                if (m_jobs.empty()) return;
                next = std::move(m_jobs.front().thread);
                m_jobs.pop_front();
            }
            if (next.get_id() == std::this_thread::get_id())
                next.detach();  // a job that ends the manager itself cannot wait for itself
            else
                next.join();
        }
    }

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapLocked()
    {
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            if (*it->done && it->thread.joinable()) {
                it->thread.join();
                it = m_jobs.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex m_lock;
    std::list<Job> m_jobs;
};
