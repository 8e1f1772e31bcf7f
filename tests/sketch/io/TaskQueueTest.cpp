/*
 * Drives a bounded blocking queue from two threads and checks when push and pop wait, when they
 * are let go and when they give up. A thread that should block gets 30 to 50 ms to reach its call;
 * the main thread then pops, pushes or ends the queue, and join proves that the waiter came back.
 * The two ways of ending differ: quit refuses both sides at once, while finish refuses pushes but
 * lets pops empty the queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "brush2/io/TaskQueue.h"

using Brush2::TaskQueue;
using namespace std::chrono_literals;

TEST(TaskQueue, HoldsCapacityMinusOneThenPushWaitsForAPop) {
    TaskQueue<int> q(4);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.push(i));
    EXPECT_EQ(q.size(), 3);
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        q.push(3);
        pushed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pushed);  // full: waiting
    int out = -1;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out, 0);
    producer.join();
    EXPECT_TRUE(pushed);
}

TEST(TaskQueue, FirstInFirstOutAcrossTheWrap) {
    TaskQueue<int> q(3);
    int out = 0;
    // Capacity 3 stores two elements, so each odd i fills the queue and then empties it: at i = 1
    // the pops give 0 and 1, and out ends equal to i. Twenty pushes take the indexes round several
    // times.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(q.push(i));
        if (i % 2 == 1) {
            ASSERT_TRUE(q.pop(out));
            ASSERT_TRUE(q.pop(out));
            EXPECT_EQ(out, i);
        }
    }
}

TEST(TaskQueue, QuitWakesWaitersAndRefusesEverything) {
    TaskQueue<int> empty(4);
    std::atomic<int> popResult{-1};
    std::thread consumer([&] {
        int out;
        popResult = empty.pop(out) ? 1 : 0;
    });
    TaskQueue<int> full(2);
    // Capacity 2 has room for one element, so the push in the producer has to wait.
    full.push(1);
    std::atomic<int> pushResult{-1};
    std::thread producer([&] { pushResult = full.push(2) ? 1 : 0; });
    std::this_thread::sleep_for(30ms);
    empty.quit();
    full.quit();
    consumer.join();
    producer.join();
    EXPECT_EQ(popResult, 0);
    EXPECT_EQ(pushResult, 0);
    int out = 0;
    EXPECT_FALSE(full.pop(out));  // an element is stored, but quit hands out nothing
    EXPECT_FALSE(full.push(3));
    EXPECT_EQ(full.size(), 1);
}

TEST(TaskQueue, FinishRefusesPushesAndDrainsTheRest) {
    TaskQueue<int> q(4);
    q.push(7);
    q.finish();
    EXPECT_FALSE(q.push(8));
    int out = 0;
    EXPECT_TRUE(q.pop(out));
    EXPECT_EQ(out, 7);
    // Drained and finished: pop returns false here instead of waiting for an element that cannot
    // come.
    EXPECT_FALSE(q.pop(out));
}

TEST(CycleQueue, PoppedSlotsKeepNothing) {
    auto shared = std::make_shared<int>(1);
    Brush2::cycleQueue<std::shared_ptr<int>> ring(3);
    ring.push(shared);
    EXPECT_EQ(shared.use_count(), 2);
    auto out = ring.pop();
    // The popped value is the only other owner; if the slot still held its pointer, the count
    // would stay at 2.
    out.reset();
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_TRUE(ring.isEmpty());
}

namespace {
// Counts the copies made of it; a task's captures are as dear to copy.
struct Counted {
    static inline int copies = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& o) : value(o.value) { ++copies; }
    Counted(Counted&&) noexcept = default;
    Counted& operator=(const Counted& o) {
        value = o.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) noexcept = default;
};
}  // namespace

TEST(TaskQueue, AnElementMovedInIsNeverCopiedAndARefusedOneStaysWithItsOwner) {
    TaskQueue<Counted> q(3);
    // Reset after the queue is built, so copies made while its slots are set up do not count.
    Counted::copies = 0;
    Counted a(1), b(2), c(3);
    ASSERT_TRUE(q.push(std::move(a), 2));
    ASSERT_TRUE(q.tryPush(std::move(b)));
    EXPECT_FALSE(q.tryPush(std::move(c)));  // full
    EXPECT_EQ(c.value, 3) << "refused, it is left as it was";
    Counted out;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(Counted::copies, 0);
    q.finish();
    EXPECT_FALSE(q.push(std::move(c), 2));
    EXPECT_EQ(c.value, 3);
}

// Wake-ups go only to threads that wait: a consumer waiting on an empty queue and a producer
// waiting at its mark are still woken, by the push and the pop that let them on.
TEST(TaskQueue, AWaitingConsumerAndAProducerAtItsMarkAreWoken) {
    TaskQueue<int> q(8);
    int got = -1;
    std::thread consumer([&] { q.pop(got); });
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(q.push(7));
    consumer.join();
    EXPECT_EQ(got, 7);
    ASSERT_TRUE(q.push(1, 2));
    ASSERT_TRUE(q.push(2, 2));
    std::atomic<bool> pushed{false};
    // The second argument is the element count at which push waits: two are stored, so this one
    // blocks although capacity 8 has room.
    std::thread producer([&] {
        q.push(3, 2);
        pushed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pushed);  // at its mark
    int out = 0;
    ASSERT_TRUE(q.pop(out));
    producer.join();
    EXPECT_TRUE(pushed);
}
