#pragma once

#include <QThread>

#include <atomic>

// Lazy process-wide instance of T, created without parent by the first caller and deleted at
// process exit. Safe against a race on first use: one thread creates, the others yield until done.
template <typename T>
class Singleton {
public:
    static T* instance()
    {
        int flag = s_flag.load(std::memory_order_acquire);
        if (flag == kCreated)
            return s_instance;
        int expected = kNone;
        if (flag == kNone && s_flag.compare_exchange_strong(expected, kCreating, std::memory_order_acq_rel)) {
            s_instance = new T();
            static ExitDeleter deleter;
            s_flag.store(kCreated, std::memory_order_release);
            return s_instance;
        }
        while (s_flag.load(std::memory_order_acquire) != kCreated)
            QThread::yieldCurrentThread();
        return s_instance;
    }

private:
    enum { kNone = 0, kCreating = 1, kCreated = 2 };
    struct ExitDeleter {
        ~ExitDeleter()
        {
            delete s_instance;
            s_instance = nullptr;
        }
    };
    static inline std::atomic<int> s_flag{kNone};
    static inline T* s_instance = nullptr;
};
