// A serial queue that waits in a socket server of its own: order and timers, the wake-ups of
// an idle queue, and the fall-back when the server cannot wait or cannot be woken.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "rtc/audio/base/SocketServerWaiter.h"

using namespace std::chrono_literals;
using zuv::platform::QueueWaiter;
using zuv::platform::SerialQueue;
using zuv::rtc::SocketServerWaiter;

namespace {

// Passes through to a socket-server waiter and lets the test see the queue block in it.
class SeenWaiter final : public QueueWaiter {
public:
    struct Log {
        std::mutex mutex;
        std::condition_variable changed;
        int waits = 0;
        bool inside = false;
        int lastTimeout = 0;
        bool lastResult = true;
    };

    SeenWaiter(std::unique_ptr<SocketServerWaiter> inner, std::shared_ptr<Log> log)
        : m_inner(std::move(inner)), m_log(std::move(log))
    {
    }
    bool wait(int timeoutMs) override
    {
        {
            std::lock_guard lock(m_log->mutex);
            ++m_log->waits;
            m_log->inside = true;
            m_log->lastTimeout = timeoutMs;
            m_log->changed.notify_all();
        }
        const bool result = m_inner->wait(timeoutMs);
        std::lock_guard lock(m_log->mutex);
        m_log->inside = false;
        m_log->lastResult = result;
        m_log->changed.notify_all();
        return result;
    }
    void wake() override { m_inner->wake(); }

private:
    std::unique_ptr<SocketServerWaiter> m_inner;
    std::shared_ptr<SeenWaiter::Log> m_log;
};

struct Watched {
    std::shared_ptr<SeenWaiter::Log> log = std::make_shared<SeenWaiter::Log>();
    std::unique_ptr<SerialQueue> queue;

    explicit Watched(const std::string& name,
                     std::unique_ptr<SocketServerWaiter> server = std::make_unique<SocketServerWaiter>())
        : queue(std::make_unique<SerialQueue>(name, nullptr, std::make_unique<SeenWaiter>(std::move(server), log)))
    {
    }
    // Returns the timeout the idle queue is blocked with; with a timer posted, the wait that
    // knows of it (the thread may have begun an unlimited one before the post).
    int blockedInTheServer(bool timerPosted)
    {
        std::unique_lock lock(log->mutex);
        EXPECT_TRUE(log->changed.wait_for(
            lock, 60s, [&] { return log->inside && (!timerPosted || log->lastTimeout != -1); }))
            << "never waited in the server" << (timerPosted ? " for its timer" : "");
        return log->lastTimeout;
    }
};

bool ranWithin(std::future<void> future)
{
    return future.wait_for(60s) == std::future_status::ready;
}

}  // namespace

// Immediate tasks in posting order, then the delayed ones by due time (posting order when
// equal), none before its time; the idle queue waits in the server with the time to the next.
TEST(SocketServerWaiterTest, TasksAndDelayedTasksKeepTheirOrder)
{
    Watched w("test.ss.order");
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::string> early;
    std::promise<void> last;
    const auto start = std::chrono::steady_clock::now();
    auto note = [&](std::string name, std::chrono::milliseconds due) {
        return [&, name, due] {
            std::lock_guard lock(mutex);
            order.push_back(name);
            if (std::chrono::steady_clock::now() - start < due) early.push_back(name);
        };
    };
    // The plain tasks go first, and the timers lie far apart: a stalled test thread cannot
    // reorder what it posts.
    for (const char* name : {"p1", "p2", "p3"}) w.queue->post(note(name, 0ms));
    w.queue->postDelayed(1500ms, [&, f = note("d1500", 1500ms)] {
        f();
        last.set_value();
    });
    w.queue->postDelayed(100ms, note("d100a", 100ms));
    w.queue->postDelayed(800ms, note("d800", 800ms));
    w.queue->postDelayed(100ms, note("d100b", 100ms));
    ASSERT_TRUE(ranWithin(last.get_future()));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"p1", "p2", "p3", "d100a", "d100b", "d800", "d1500"}));
    EXPECT_TRUE(early.empty()) << early.front() << " ran before it was due";
    std::lock_guard logLock(w.log->mutex);
    EXPECT_GT(w.log->waits, 0) << "the queue never waited in its server";
}

// Every way of handing an idle queue work ends its wait in the server at once, whether it
// waits without limit or for a timer an hour away.
TEST(SocketServerWaiterTest, AnIdleQueueWakesForEveryKindOfWork)
{
    using Hand = std::function<std::future<void>(SerialQueue&)>;
    const std::vector<std::pair<const char*, Hand>> hands = {
        {"post",
         [](SerialQueue& q) {
             auto p = std::make_shared<std::promise<void>>();
             q.post([p] { p->set_value(); });
             return p->get_future();
         }},
        {"delayed 0 ms",
         [](SerialQueue& q) {
             auto p = std::make_shared<std::promise<void>>();
             q.postDelayed(0ms, [p] { p->set_value(); });
             return p->get_future();
         }},
        {"sync", [](SerialQueue& q) { return std::async(std::launch::async, [&q] { q.postSync([] {}); }); }},
        {"shutdown", [](SerialQueue& q) { return std::async(std::launch::async, [&q] { q.shutdown(); }); }},
    };
    for (const bool timerPending : {false, true}) {
        for (const auto& [what, hand] : hands) {
            SCOPED_TRACE(std::string(what) + (timerPending ? ", timer an hour away" : ", no timer"));
            Watched w("test.ss.wake");
            if (timerPending) w.queue->postDelayed(1h, [] {});
            const int timeout = w.blockedInTheServer(timerPending);
            if (timerPending) {
                EXPECT_GT(timeout, 3500 * 1000);
                EXPECT_LE(timeout, 3600 * 1000);
            } else {
                EXPECT_EQ(timeout, -1);
            }
            EXPECT_TRUE(ranWithin(hand(*w.queue))) << "the waiting queue was not woken";
        }
    }
}

// A task may still run a sync post inline and destroy its own queue (the server then goes
// with the queue's thread).
TEST(SocketServerWaiterTest, SyncInlineAndSelfDestruction)
{
    const int before = SocketServerWaiter::liveCount();
    auto* queue = new SerialQueue("test.ss.self", nullptr, zuv::rtc::makeSocketServerWaiter());
    EXPECT_EQ(SocketServerWaiter::liveCount(), before + 1);
    std::vector<int> order;
    ASSERT_TRUE(queue->postSync([&] {
        order.push_back(1);
        EXPECT_TRUE(queue->postSync([&] { order.push_back(2); }));
        order.push_back(3);
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    std::promise<void> done;
    queue->post([&] {
        delete queue;
        done.set_value();
    });
    EXPECT_TRUE(ranWithin(done.get_future()));
}

namespace {

std::unique_ptr<SocketServerWaiter> withoutWaitSet()
{
    setenv("EVENT_NOKQUEUE", "1", 1);
    auto waiter = std::make_unique<SocketServerWaiter>();
    unsetenv("EVENT_NOKQUEUE");
    return waiter;
}

// One free descriptor below the limit: the wait set takes it and the wake-up pipe fails.
std::unique_ptr<SocketServerWaiter> withoutWakeUpPipe()
{
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    setrlimit(RLIMIT_NOFILE, &tight);
    auto waiter = std::make_unique<SocketServerWaiter>();
    setrlimit(RLIMIT_NOFILE, &saved);
    return waiter;
}

}  // namespace

// A server that cannot wait (no wait set) or cannot be woken (no pipe) is asked once; the
// queue then waits on its own, neither spinning nor deaf to posts and timers.
TEST(SocketServerWaiterTest, AFailedServerFallsBackToTheQueuesOwnWait)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<SocketServerWaiter>()>>> servers = {
        {"no wait set", withoutWaitSet},
        {"no wake-up pipe", withoutWakeUpPipe},
    };
    for (const auto& [what, make] : servers) {
        SCOPED_TRACE(what);
        Watched w("test.ss.failed", make());
        {
            std::unique_lock lock(w.log->mutex);
            ASSERT_TRUE(w.log->changed.wait_for(lock, 60s, [&] { return w.log->waits > 0 && !w.log->inside; }));
            EXPECT_FALSE(w.log->lastResult);
        }
        std::promise<void> posted;
        std::promise<void> timed;
        std::thread([&] { w.queue->post([&] { posted.set_value(); }); }).join();
        EXPECT_TRUE(ranWithin(posted.get_future())) << "a post did not reach the idle queue";
        w.queue->postDelayed(10ms, [&] { timed.set_value(); });
        EXPECT_TRUE(ranWithin(timed.get_future())) << "a timer did not fire";
        w.queue->shutdown();
        std::lock_guard lock(w.log->mutex);
        EXPECT_EQ(w.log->waits, 1) << "the failed server was asked again";
    }
}
