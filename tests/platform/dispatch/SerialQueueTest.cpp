/*
 * Checks that SerialQueue runs tasks one at a time and in order, delays them by a real or manual
 * clock, and shuts down without hanging or running dropped work. Tests on ManualClock advance
 * virtual time and then drain the queue, so their results don't depend on machine speed. The
 * others hold a task at a known point with promises, and their 60 s waits are only limits that
 * turn a hang into a failure.
 */
#include "dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zuv::platform::ManualClock;
using zuv::platform::SerialQueue;

namespace {

// Waits (in real time) until the queue has drained what was posted before.
void drain(SerialQueue& queue)
{
    // An empty task waited for: when it has run, everything posted earlier has run too. Delayed
    // tasks not yet due are not waited for. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_TRUE(queue.postSync([] {}));
}

}  // namespace

TEST(SerialQueue, KeepsEachPostersOrderUnderConcurrentPosting)
{
    SerialQueue queue("test.order");
    constexpr int kPosters = 8;
    constexpr int kPerPoster = 2000;
    std::vector<std::vector<int>> seen(kPosters);
    std::atomic<int> concurrent{0};
    std::atomic<bool> overlapped{false};

    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                queue.post([&, p, i] {
                    // fetch_add returns the count before the addition, so anything but 0 means
                    // another task is between its add and its subtract.
                    if (concurrent.fetch_add(1) != 0) overlapped = true;
                    // No lock guards seen: the queue runs one task at a time, and the test reads
                    // it only after the drain.
                    seen[p].push_back(i);
                    concurrent.fetch_sub(1);
                });
            }
        });
    }
    // The posters must be finished before the drain, or its empty task could be queued ahead of
    // some of theirs.
    for (auto& t : posters) t.join();
    drain(queue);

    EXPECT_FALSE(overlapped.load()) << "two tasks ran at once";
    for (int p = 0; p < kPosters; ++p) {
        // ASSERT, not EXPECT, since the loop below indexes kPerPoster entries.
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kPerPoster));
        for (int i = 0; i < kPerPoster; ++i) ASSERT_EQ(seen[p][i], i);
    }
}

TEST(SerialQueue, DelayedTasksRunInVirtualTimeInDueOrder)
{
    ManualClock clock;
    SerialQueue queue("test.delay", &clock);
    std::mutex mutex;
    std::vector<std::string> order;
    // Builds a task that appends the given name. The name is copied into the task, because the
    // parameter is gone by the time the task runs.
    auto record = [&](std::string what) {
        return [&, what] {
            std::lock_guard lock(mutex);
            order.push_back(what);
        };
    };
    queue.postDelayed(300ms, record("c"));
    queue.postDelayed(100ms, record("a"));
    queue.postDelayed(100ms, record("b"));  // same due time: posting order
    queue.post(record("now"));
    drain(queue);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    }
    // One millisecond short of the earliest due time of 100 ms, so only "now" may have run.
    clock.advance(99ms);
    drain(queue);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order.size(), 1u) << "a delayed task ran before its time";
    }
    // Virtual time reaches 100 ms, when a and b fall due together; the 500 ms step after it passes
    // c's 300 ms.
    clock.advance(1ms);
    drain(queue);
    clock.advance(500ms);
    drain(queue);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a", "b", "c"}));
}

TEST(SerialQueue, CancelledDelayedTaskNeverRuns)
{
    ManualClock clock;
    SerialQueue queue("test.cancel", &clock);
    std::atomic<int> ran{0};
    auto keep = queue.postDelayed(50ms, [&] { ran += 1; });
    // The two tasks add different amounts, so the sum tells which ran: 1 is keep alone, 101 would
    // be both.
    auto cancelled = queue.postDelayed(50ms, [&] { ran += 100; });
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());
    clock.advance(1s);
    drain(queue);
    EXPECT_EQ(ran.load(), 1);
}

TEST(SerialQueue, RealClockDelayFires)
{
    SerialQueue queue("test.realdelay");
    std::promise<void> fired;
    queue.postDelayed(20ms, [&] { fired.set_value(); });
    EXPECT_EQ(fired.get_future().wait_for(60s), std::future_status::ready);
}

TEST(SerialQueue, SyncPostFromInsideTheQueueRunsInline)
{
    SerialQueue queue("test.sync");
    std::vector<int> order;
    ASSERT_TRUE(queue.postSync([&] {
        EXPECT_TRUE(queue.isCurrent());
        EXPECT_EQ(SerialQueue::current(), &queue);
        order.push_back(1);
        EXPECT_TRUE(queue.postSync([&] { order.push_back(2); }));  // would deadlock if queued
        order.push_back(3);
    }));
    // The inner task's 2 lands between 1 and 3, so it ran inside the nested postSync and not after
    // the outer task.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(SerialQueue::current(), nullptr);
}

TEST(SerialQueue, DestructionDropsPendingWorkWithoutHanging)
{
    std::atomic<int> ran{0};
    std::promise<void> started;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    auto destroyed = std::async(std::launch::async, [&] {
        auto queue = std::make_unique<SerialQueue>("test.destroy");
        queue->post([&] {
            started.set_value();
            releaseFuture.wait();
            ran += 1;
        });
        // These wait behind the blocked first task. Each would add 1000, so a single one that ran
        // would show in the final count.
        for (int i = 0; i < 100; ++i) queue->post([&] { ran += 1000; });
        queue->postDelayed(10ms, [&] { ran += 1000; });
        // The running task is let go once the destruction drops this one, so only when the
        // destruction has begun.
        std::shared_ptr<void> dropped(nullptr, [&](void*) { release.set_value(); });
        // The task holds a copy of dropped. Once the local one is reset, this is the last copy,
        // and destroying the task unrun calls the deleter, which fulfils release. The deleter runs
        // although the pointer is null.
        queue->post([&ran, dropped] { ran += 1000; });
        dropped.reset();
        // The first task must already be running when the queue is destroyed; still pending, it
        // would be dropped as well and ran would stay 0.
        started.get_future().wait();
        queue.reset();  // waits for the running task only
    });
    ASSERT_EQ(destroyed.wait_for(60s), std::future_status::ready) << "destructor hung";
    EXPECT_EQ(ran.load(), 1) << "a task ran after destruction began";
}

TEST(SerialQueue, SyncPostToAStoppedQueueReturnsFalse)
{
    SerialQueue queue("test.stopped");
    queue.shutdown();
    bool ran = false;
    EXPECT_FALSE(queue.post([&] { ran = true; }));
    EXPECT_FALSE(queue.postSync([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(SerialQueue, SyncWaiterIsReleasedWhenTheQueueShutsDown)
{
    auto queue = std::make_unique<SerialQueue>("test.release");
    std::promise<void> blockerStarted;
    std::promise<void> unblock;
    queue->post([&] {
        blockerStarted.set_value();
        unblock.get_future().wait();
    });
    blockerStarted.get_future().wait();
    // Its task queues behind the blocker, so postSync blocks until the shutdown drops that task
    // and makes it return false.
    auto waiter = std::async(std::launch::async, [&] { return queue->postSync([] {}); });
    // Gives the waiter time to queue its task. Should it come later than the shutdown, its post is
    // refused and the result is false all the same.
    std::this_thread::sleep_for(20ms);
    // Needs its own thread, since shutdown waits for the running blocker, which this thread has
    // yet to release.
    auto stopper = std::async(std::launch::async, [&] { queue->shutdown(); });
    // Unblock only once the shutdown has begun (the queue refuses new work): under load the
    // stopper may start late, and the blocker must not finish before it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (queue->post([] {}) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    unblock.set_value();
    ASSERT_EQ(waiter.wait_for(60s), std::future_status::ready) << "sync waiter hung";
    EXPECT_FALSE(waiter.get());
    stopper.wait();
}

TEST(SerialQueue, TaskMayDestroyItsOwnQueue)
{
    auto* queue = new SerialQueue("test.selfdestroy");
    std::promise<void> done;
    // The closure is used after the delete, to reach done, so the queue must keep the running task
    // alive beyond its own destruction.
    queue->post([&] {
        delete queue;  // shutdown from the queue thread detaches instead of joining itself
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
}

TEST(SerialQueue, DelayedPostsFromManyThreadsWhileTheQueueWaitsForATimer)
{
    // The queue sleeps until its earliest timer while other threads add timers and grow the
    // heap under it; it must wake on the right task without touching moved storage.
    SerialQueue queue("test.timerheap");
    std::atomic<int> ran{0};
    queue.postDelayed(std::chrono::milliseconds(30), [&] { ran += 1; });
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p) {
        posters.emplace_back([&] {
            // Delays run from 1 to 40 ms, so many fall due before the 30 ms timer posted first,
            // and the queue has to shorten its sleep.
            for (int i = 0; i < 200; ++i) queue.postDelayed(std::chrono::milliseconds(1 + i % 40), [&] { ran += 1; });
        });
    }
    for (auto& t : posters) t.join();
    std::promise<void> done;
    // Posted after all the others and with a longer delay than theirs, so it falls due last and
    // every counted task has run before it.
    queue.postDelayed(std::chrono::milliseconds(60), [&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
    // 4 posters with 200 tasks each, plus the first timer: 4 * 200 + 1 = 801.
    EXPECT_EQ(ran.load(), 801);
}
