#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zuv::platform {

// Time source of the queues. Tests inject a ManualClock so delayed work runs in virtual time.
class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // A virtual clock never advances by itself: waiters sleep until advance() wakes them.
    virtual bool isVirtual() const { return false; }
    // Called after the clock moved; steady clocks never call it.
    virtual int addWaker(std::function<void()>) { return 0; }
    virtual void removeWaker(int) {}
};

class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    static SteadyClock& instance();
};

// Virtual time for tests; thread-safe. Must outlive the queues that use it.
class ManualClock final : public Clock {
public:
    time_point now() const override;
    bool isVirtual() const override { return true; }
    int addWaker(std::function<void()> waker) override;
    void removeWaker(int id) override;
    void advance(duration step);

private:
    mutable std::mutex m_timeMutex;
    time_point m_now{};
    // Held while wakers run, so a removed waker is never called afterwards.
    std::mutex m_wakerMutex;
    int m_nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> m_wakers;
};

}  // namespace zuv::platform
