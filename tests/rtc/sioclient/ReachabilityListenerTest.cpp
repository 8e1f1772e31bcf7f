#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <net/if.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rtc/sioclient/ReachabilityListener.h"

namespace {

class FakeMonitor final : public sio::ReachabilityMonitor {
public:
    bool start(std::function<void()> changed) override
    {
        this->changed = std::move(changed);
        ++starts;
        return true;
    }
    void stop() override
    {
        changed = nullptr;
        ++stops;
    }
    bool isReachable() override { return up; }

    std::atomic<bool> up{true};
    std::function<void()> changed;
    int starts = 0, stops = 0;
};

struct Fixture {
    Fixture()
    {
        auto owned = std::make_unique<FakeMonitor>();
        monitor = owned.get();
        listener = std::make_unique<sio::ReachabilityListener>(std::move(owned));
    }
    void change(bool up)
    {
        monitor->up = up;
        listener->reachabilityChanged();
        listener->waitIdle();
    }
    FakeMonitor* monitor;
    std::unique_ptr<sio::ReachabilityListener> listener;
};

TEST(ReachabilityListener, OnlyALossWhileReachableCallsTheBlock)
{
    struct Row {
        bool upAtStart;
        bool installed;
        std::vector<bool> changes;
        int calls;
    };
    const Row rows[] = {
        {true, true, {false}, 1},
        {true, false, {false}, 0},
        {false, true, {true}, 0},
        {false, true, {false}, 0},       // started while down: no loss to report
        {true, true, {true, false}, 1},  // a change towards reachable only updates the state
        {true, true, {false, true, false}, 2},
    };
    for (const auto& row : rows) {
        Fixture f;
        f.monitor->up = row.upAtStart;
        f.listener->startMonitor();
        int calls = 0;
        if (row.installed) f.listener->setUnreachableBlock(&calls, [&] { ++calls; });
        for (bool up : row.changes) f.change(up);
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(f.listener->reachable(), row.changes.back());
    }
}

TEST(ReachabilityListener, EachEngineKeepsItsOwnSlot)
{
    Fixture f;
    f.listener->startMonitor();
    int a = 0, b = 0;
    f.listener->setUnreachableBlock(&a, [&] { ++a; });
    f.listener->setUnreachableBlock(&b, [&] { ++b; });
    f.listener->setUnreachableBlock(&a, {});  // engine A closes
    f.change(false);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(ReachabilityListener, MonitoringStopsWithTheLastSlot)
{
    Fixture f;
    f.listener->startMonitor();
    int calls = 0;
    f.listener->setUnreachableBlock(&calls, [&] {
        ++calls;
        f.listener->setUnreachableBlock(&calls, {});  // what an engine's block does when it fires
    });
    f.change(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.monitor->stops, 1);
    EXPECT_FALSE(f.listener->hasUnreachableBlock(&calls));
}

// One engine's handshake starts the monitor while another's teardown stops it: the monitor is
// never started and stopped at once (the real one would join and replace its thread together).
TEST(ReachabilityListener, StartAndStopFromTwoThreadsNeverOverlap)
{
    class OverlapMonitor final : public sio::ReachabilityMonitor {
    public:
        bool start(std::function<void()>) override { return enter(); }
        void stop() override { enter(); }
        bool isReachable() override { return true; }
        std::atomic<bool> overlapped{false};

    private:
        bool enter()
        {
            if (m_inside.fetch_add(1) != 0) overlapped = true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            m_inside.fetch_sub(1);
            return true;
        }
        std::atomic<int> m_inside{0};
    };
    auto owned = std::make_unique<OverlapMonitor>();
    OverlapMonitor* monitor = owned.get();
    sio::ReachabilityListener listener(std::move(owned));
    int owner = 0;
    // Both for a while, so that each start meets a stop many times over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    std::thread handshakes([&] {
        while (std::chrono::steady_clock::now() < end && !monitor->overlapped) listener.startMonitor();
    });
    while (std::chrono::steady_clock::now() < end && !monitor->overlapped) {
        listener.setUnreachableBlock(&owner, [] {});
        listener.setUnreachableBlock(&owner, nullptr);
    }
    handshakes.join();
    EXPECT_FALSE(monitor->overlapped);
}

TEST(NetlinkReachabilityMonitor, StartsAndStopsCleanly)
{
    auto monitor = sio::makeNetlinkReachabilityMonitor();
    (void)monitor->isReachable();  // answers without a running notification thread too
    if (monitor->start([] {})) monitor->stop();
    monitor->stop();
}

// A pulled cable keeps the link up and its default route in the table; without its carrier the
// link is no way out, so the connection counts as lost at once.
TEST(NetlinkReachabilityMonitor, ADefaultRouteCountsOnlyThroughARunningLink)
{
    const struct {
        unsigned flags;
        bool carries;
    } cases[] = {
        {IFF_UP | IFF_RUNNING, true},
        {IFF_UP, false},  // no carrier
        {IFF_RUNNING, false},
        {IFF_UP | IFF_RUNNING | IFF_LOOPBACK, false},
    };
    for (const auto& c : cases) EXPECT_EQ(sio::linkCarriesTraffic(c.flags), c.carries) << c.flags;
}

// A socket that fails ends the reading loop; left unread, its pending state would make poll
// return at once, for ever, on a thread of its own.
TEST(NetlinkReachabilityMonitor, ABrokenSocketEndsTheWatchInsteadOfSpinning)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    std::atomic<int> changes{0};
    std::promise<void> change;
    std::promise<void> ended;
    auto changed = change.get_future();
    auto returned = ended.get_future();
    std::thread watch([&] {
        sio::watchNetlinkChanges(pair[0], wake, [&] {
            if (++changes == 1) change.set_value();
        });
        ended.set_value();
    });
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
    ASSERT_EQ(changed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ::close(pair[1]);
    const bool gone = returned.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!gone) {
        const std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
    }
    watch.join();
    EXPECT_TRUE(gone) << "the loop kept polling a socket that had failed";
    EXPECT_EQ(changes.load(), 1);
    ::close(pair[0]);
    ::close(wake);
}

}  // namespace
