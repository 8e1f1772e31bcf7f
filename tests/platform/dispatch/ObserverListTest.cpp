/*
 * Checks the registration, notification and removal rules of ObserverList with small observer
 * types that record, count or block their calls. The single-threaded tests change or destroy the
 * list from inside a callback and compare who was called. The threaded ones use promises and
 * counters to make a callback overlap a removal. The tests own the observers, so the central rule
 * is that once remove has returned, no other thread is still inside that observer or enters it
 * again.
 */
#include "dispatch/ObserverList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zuv::platform::ObserverList;

namespace {

struct Observer {
    std::string name;
    int calls = 0;
};

// Called from several threads at once; every call writes it, so a call after delete is a use
// after free.
struct Counted {
    std::atomic<int> calls{0};
};

// An observer whose call waits until the test lets it go.
struct Blocking {
    // The call fulfils entered to tell the test it is running, then blocks on release. A promise
    // takes one value, so an instance serves a single call; a second would throw.
    std::promise<void> entered, release;
    int calls = 0;
    void wait()
    {
        entered.set_value();
        release.get_future().wait();
        // Counted after the wait, so a test that reads 1 knows the call ran to its end and was not
        // merely begun.
        ++calls;
    }
};

}  // namespace

TEST(ObserverList, RegistrationKeepsOrderAndRefusesDuplicates)
{
    ObserverList<Observer> list;
    list.forEach([&](Observer&) { ADD_FAILURE() << "called with no observers"; });
    Observer a{"a"}, b{"b"}, c{"c"};
    EXPECT_TRUE(list.add(a));
    EXPECT_TRUE(list.add(b));
    EXPECT_FALSE(list.add(a));
    EXPECT_FALSE(list.remove(c));
    EXPECT_TRUE(list.add(c));
    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(b));
    std::string order;
    list.forEach([&](Observer& o) { order += o.name; });
    // The refused second add of a leaves no extra call, and taking b from the middle keeps the
    // order of the other two.
    EXPECT_EQ(order, "ac");
}

TEST(ObserverList, RemovalFromInsideACallNeitherWaitsNorCallsTheRemoved)
{
    struct Case {
        const char* what;
        int remover;  // index of the observer whose call removes
        int removed;
        // Names expected in the one pass. When a removes c, the pass goes a, b and ends, giving
        // "ab"; when c removes a, a has already been called, so the result stays "abc".
        const char* called;
    };
    const Case cases[] = {
        {"itself", 0, 0, "abc"},
        {"a later one", 0, 2, "ab"},
        {"an earlier one", 2, 0, "abc"},
    };
    for (const auto& c : cases) {
        ObserverList<Observer> list;
        Observer obs[3] = {{"a"}, {"b"}, {"c"}};
        for (auto& o : obs) list.add(o);
        std::string called;
        list.forEach([&](Observer& o) {
            called += o.name;
            if (&o == &obs[c.remover]) {
                // Runs on the notifying thread, inside the call. A remove that waited here for
                // running calls to finish would wait for itself and hang.
                EXPECT_TRUE(list.remove(obs[c.removed]));
            }
        });
        EXPECT_EQ(called, c.called) << c.what;
        // False shows that the removal during the call took the observer off the list, not just
        // out of that pass.
        EXPECT_FALSE(list.remove(obs[c.removed])) << c.what;
    }
}

TEST(ObserverList, AddingInsideACallTakesEffectFromTheNextNotification)
{
    ObserverList<Observer> list;
    Observer a{"a"}, late{"late"};
    list.add(a);
    std::vector<int> passes;
    for (int pass = 0; pass < 2; ++pass)
        list.forEach([&](Observer& o) {
            if (&o == &late) passes.push_back(pass);
            // Tried on each call, but only the first add registers late; the others are refused as
            // duplicates.
            list.add(late);
        });
    // Pass 0 calls only a, though late is added during it. Pass 1 calls a and then late, which
    // records 1.
    EXPECT_EQ(passes, std::vector<int>{1});
}

TEST(ObserverList, AnObserverMayDestroyTheListFromInsideItsCall)
{
    auto list = std::make_unique<ObserverList<Observer>>();
    Observer a{"a"}, b{"b"};
    list->add(a);
    list->add(b);
    std::string called;
    list->forEach([&](Observer& o) {
        called += o.name;
        // Frees the list while its forEach is still on the stack. After this callback returns,
        // forEach must not touch the list's members or go on to b.
        list.reset();
    });
    EXPECT_EQ(called, "a");
}

TEST(ObserverList, RemoveWaitsForACallOnAnotherThread)
{
    ObserverList<Blocking> list;
    auto observer = std::make_unique<Blocking>();
    list.add(*observer);
    std::thread notifier([&] { list.forEach([](Blocking& o) { o.wait(); }); });
    // Without this wait remove could run before the call starts, and would then return at once.
    observer->entered.get_future().wait();

    auto removed = std::async(std::launch::async, [&] { return list.remove(*observer); });
    // The timeout is the wanted outcome: after 50 ms remove is still blocked by the call on the
    // notifier thread.
    EXPECT_EQ(removed.wait_for(50ms), std::future_status::timeout) << "remove returned during the call";
    observer->release.set_value();
    EXPECT_TRUE(removed.get());
    EXPECT_EQ(observer->calls, 1);
    // Deleted before the join, so the notifier may still be on its way out of forEach; it must not
    // touch the observer any more.
    observer.reset();
    notifier.join();
}

TEST(ObserverList, AHandleCallsNothingOnceItsObserverIsRemovedOrTheListIsGone)
{
    Observer a{"a"}, b{"b"};
    std::vector<ObserverList<Observer>::Handle> handles;
    {
        ObserverList<Observer> list;
        list.add(a);
        list.add(b);
        // Taken while both are registered, in registration order: handles[0] stands for a,
        // handles[1] for b. The removal and the list's end come afterwards.
        handles = list.handles();
        list.remove(a);
        EXPECT_FALSE(handles[0].call([](Observer& o) { ++o.calls; }));
        EXPECT_TRUE(handles[1].call([](Observer& o) { ++o.calls; }));
    }
    EXPECT_FALSE(handles[1].call([](Observer& o) { ++o.calls; }));
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
}

// Notifications on two threads (direct and through handles) while a third adds, removes and
// deletes observers: a call after remove returned would touch freed memory (ASan) or race with
// the delete (TSan). The rounds start once both notifiers run and go on until each has called
// observers of the rounds, so the overlap happens however the threads are scheduled.
TEST(ObserverList, StressNotifyWhileAnotherThreadRemovesAndDeletes)
{
    ObserverList<Counted> list;
    Counted resident;
    // Registered for the whole test, so both notifiers have someone to call before the first
    // round. Its calls count as any, never as rounds.
    list.add(resident);
    std::atomic<bool> done{false};
    // Calls of each notifier: any observer, and the rounds' observers.
    std::atomic<int> directAny{0}, directRounds{0}, postedAny{0}, postedRounds{0};
    auto call = [&](Counted& o, std::atomic<int>& any, std::atomic<int>& rounds) {
        ++o.calls;
        ++any;
        if (&o != &resident) ++rounds;
    };
    std::thread direct([&] {
        while (!done) list.forEach([&](Counted& o) { call(o, directAny, directRounds); });
    });
    // handles() gives a snapshot, so an observer may be removed and deleted before its handle is
    // called. The call must then be refused without reading the observer.
    std::thread posted([&] {
        while (!done)
            for (const auto& h : list.handles()) h.call([&](Counted& o) { call(o, postedAny, postedRounds); });
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    while ((directAny == 0 || postedAny == 0) && !late()) std::this_thread::yield();
    const bool started = directAny > 0 && postedAny > 0;
    int rounds = 0;
    // Goes on until there are 3000 rounds and 1000 round calls from each notifier, or until the
    // deadline, which the wait for the start shares.
    for (; started && (rounds < 3000 || directRounds < 1000 || postedRounds < 1000) && !late(); ++rounds) {
        auto a = std::make_unique<Counted>();
        auto b = std::make_unique<Counted>();
        list.add(*a);
        list.add(*b);
        if (rounds % 50 == 0) std::this_thread::yield();
        list.remove(*a);
        a.reset();
        list.remove(*b);
        b.reset();
    }
    // Both threads are joined before the first ASSERT, because returning from the test with a
    // joinable std::thread would terminate the program.
    done = true;
    direct.join();
    posted.join();
    ASSERT_TRUE(started) << "a notifier made no call in 60 s: direct " << directAny << ", posted " << postedAny;
    EXPECT_GE(directRounds.load(), 1000) << rounds << " rounds, ended at 3000 or after 60 s";
    EXPECT_GE(postedRounds.load(), 1000) << rounds << " rounds, ended at 3000 or after 60 s";
}
