// Ends the test program with a message when a scope runs past its deadline: a call that spins
// or deadlocks cannot be interrupted, so the watchdog fails the run within seconds instead of
// leaving it to the test runner's limit. Header only: add tests/support to the include folders.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zuv::test {

class HangWatchdog {
public:
    HangWatchdog(std::chrono::milliseconds deadline, std::string what)
        : what_(std::move(what)), thread_([this, deadline] { watch(deadline); })
    {
    }
    ~HangWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    void watch(std::chrono::milliseconds deadline)
    {
        std::unique_lock lock(mutex_);
        if (cv_.wait_for(lock, deadline, [this] { return done_; })) return;
        std::fprintf(stderr, "hang: %s did not end within %lld ms\n", what_.c_str(),
                     static_cast<long long>(deadline.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace zuv::test
