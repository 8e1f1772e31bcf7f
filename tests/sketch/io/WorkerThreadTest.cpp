/*
 * Runs tasks on a worker thread and checks their order, the full queue, exceptions, stopping and
 * the shared workers of BrushThreadManager. The tests steer the worker from outside: a Gate keeps
 * it inside one task while others pile up behind it, and drain posts a marker and waits until it
 * has run. Tasks capture locals by reference, so a test must see them ended before those locals
 * go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "brush2/io/BrushOperationThread.h"
#include "icore/BrushLog.h"

using namespace Brush2;
using namespace std::chrono_literals;

namespace {
// A gate that holds a worker inside a task until opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock l(m);
        // The predicate covers a release that came before the wait: open is already true and the
        // call returns at once.
        cv.wait(l, [&] { return open; });
    }
    void release() {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
};

class LineSink : public AbsLogOut {
public:
    void print(int level, const char*, const char* fmt, va_list args) override {
        char text[512];
        std::vsnprintf(text, sizeof(text), fmt, args);
        std::lock_guard l(mutex);
        if (level == 2) errors.push_back(text);
    }
    void setLogLevel(int) override {}
    std::mutex mutex;
    std::vector<std::string> errors;
};

// Tasks run in posting order, so once the marker has run, those posted earlier are finished. Call
// it from another thread and on a running worker: the worker itself would wait for a task that
// only it can run.
void drain(BrushOperationThread& worker) {
    std::promise<void> done;
    worker.post([&] { done.set_value(); });
    done.get_future().wait();
}
}  // namespace

TEST(BrushOperationThread, RunsTasksInPostingOrderOnItsThread) {
    std::vector<std::thread::id> where;
    std::thread::id startedOn, endedOn;
    BrushOperationThread worker([&] { startedOn = std::this_thread::get_id(); },
                                [&] { endedOn = std::this_thread::get_id(); });
    std::vector<int> order;
    worker.post([&] { order.push_back(0); });  // before start: runs once started
    worker.start();
    for (int i = 1; i < 50; ++i) worker.post([&, i] {
        order.push_back(i);
        where.push_back(std::this_thread::get_id());
    });
    drain(worker);
    worker.stop();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(where.front(), startedOn);
    EXPECT_EQ(endedOn, startedOn);
    EXPECT_NE(startedOn, std::this_thread::get_id());
    worker.stop();  // a second stop does nothing
}

TEST(BrushOperationThread, NinetyNineQueuedThenPostWaits) {
    BrushOperationThread worker({}, {});
    worker.start();
    Gate gate;
    std::promise<void> inside;
    worker.post([&] {
        inside.set_value();
        gate.wait();
    });
    // Once inside is set, the first task has left the queue, so the 99 below fill it and the
    // hundredth has to block.
    inside.get_future().wait();
    for (int i = 0; i < 99; ++i) worker.post([] {});
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        worker.post([] {});
        posted = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(posted);
    gate.release();
    poster.join();
    EXPECT_TRUE(posted);
    // The gate is declared after the worker and is destroyed first, so the task using it must have
    // ended before the test returns.
    drain(worker);
}

// A task that posts past a full queue (a replay going to the back while the render thread fills
// the queue) cannot wait for the one thread that would make room: its posts run later, in order.
TEST(BrushOperationThread, ItsOwnPostsPastAFullQueueRunInOrder) {
    BrushOperationThread worker({}, {});
    worker.start();
    std::vector<int> order;
    std::promise<void> last;
    std::future<void> ran = last.get_future();
    worker.post([&] {
        // 250 posts go well past the 99 that fit, all while the worker is busy with this very
        // task.
        for (int i = 0; i < 250; ++i)
            worker.post([&, i] {
                order.push_back(i);
                if (i == 249) last.set_value();
            });
    });
    if (ran.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the worker waits for room that only it can make";
        // _Exit need not flush stdio, so the failure message could be lost without this.
        std::fflush(stdout);
        std::_Exit(1);  // the worker is stuck for good: nothing else ends the process
    }
    ASSERT_EQ(order.size(), 250u);
    for (int i = 0; i < 250; ++i) ASSERT_EQ(order[i], i);
    drain(worker);
}

TEST(BrushOperationThread, AThrowingTaskIsLoggedAndTheNextRuns) {
    LineSink sink;
    BrushLog::setLogOut(&sink);
    BrushOperationThread worker({}, {});
    worker.start();
    std::atomic<bool> nextRan{false};
    worker.post([] { throw std::runtime_error("broken task"); });
    // Not a std::exception, so it has no text to log; it must still give an error line and leave
    // the worker running.
    worker.post([] { throw 42; });
    worker.post([&] { nextRan = true; });
    drain(worker);
    worker.stop();
    // The sink is a local: it is taken out after the worker has stopped and before it is
    // destroyed.
    BrushLog::setLogOut(nullptr);
    EXPECT_TRUE(nextRan);
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_NE(sink.errors[0].find("broken task"), std::string::npos);
}

TEST(BrushOperationThread, StopDropsQueuedTasksUnrunAndRefusesNewOnes) {
    auto token = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    {
        BrushOperationThread never({}, {});
        never.stop();  // never started: nothing
        never.post([token] {});
    }
    EXPECT_EQ(token.use_count(), 1);  // destroyed with the worker, unrun

    BrushOperationThread worker({}, {});
    worker.start();
    Gate gate;
    std::promise<void> inside;
    worker.post([&] {
        inside.set_value();
        gate.wait();
    });
    inside.get_future().wait();
    // Queued behind the gated task, so it is still waiting when stop begins and must be dropped.
    worker.post([&, token] { ++ran; });
    std::thread stopper([&] { worker.stop(); });
    // The running task ends only once the stop has begun.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (worker.isRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    gate.release();
    stopper.join();
    worker.post([&] { ++ran; });
    auto late = std::make_shared<int>(0);
    worker.postWithoutWaiting([&, late] { ++ran; });
    EXPECT_EQ(late.use_count(), 1);  // dropped at once, not kept for a worker that never runs again
    EXPECT_EQ(ran, 0);
}

TEST(BrushThreadManager, OneWorkerOfEachKindUntilExit) {
    // Each caller writes its own element, so the vector needs no lock; the joins make the values
    // visible here.
    std::vector<BrushOperationThread*> seen(8);
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) callers.emplace_back([&, i] { seen[i] = BrushThreadManager::getIoThread(); });
    for (auto& t : callers) t.join();
    for (auto* w : seen) EXPECT_EQ(w, seen[0]);
    BrushOperationThread* http = BrushThreadManager::getHttpThread();
    EXPECT_NE(http, seen[0]);
    std::promise<std::thread::id> ioId;
    seen[0]->post([&] { ioId.set_value(std::this_thread::get_id()); });
    EXPECT_NE(ioId.get_future().get(), std::this_thread::get_id());
    BrushThreadManager::exit();
    BrushOperationThread* again = BrushThreadManager::getIoThread();
    ASSERT_NE(again, nullptr);
    // A worker fetched after exit must run tasks again, or this would wait forever.
    drain(*again);
    BrushThreadManager::exit();
}

// The workers are stopped at process exit, also when a task itself ends the process.
TEST(BrushThreadManagerDeathTest, ExitFromInsideATaskEndsTheProcessCleanly) {
    // This style starts the test program anew for the child process, so threads left from earlier
    // tests do not disturb a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sleep holds the child's main thread until the task exits with 7; if it ran out, the
    // statement would return and the check would fail.
    EXPECT_EXIT(
        {
            BrushThreadManager::getIoThread()->post([] { std::exit(7); });
            std::this_thread::sleep_for(30s);
        },
        ::testing::ExitedWithCode(7), "");
}
