// Ends the test program with a message when a scope runs past its deadline: a call that spins
// or deadlocks cannot be interrupted, so the watchdog fails the run within seconds instead of
// leaving it to the test runner's limit. `letGo`, when given, runs first (from the watchdog's
// thread): what the test holds of the machine (a network namespace, say) is given back even so.
// Header only: add tests/support to the include folders.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zuv::test {

class HangWatchdog {
public:
    HangWatchdog(std::chrono::milliseconds deadline, std::string what, std::function<void()> letGo = {})
        : what_(std::move(what)), letGo_(std::move(letGo)), thread_([this, deadline] { watch(deadline); })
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
        if (letGo_) letGo_();
        std::_Exit(1);
    }

    std::string what_;
    std::function<void()> letGo_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace zuv::test
