#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "brush2/io/TaskQueue.h"
#include "icore/AssetIO.h"

namespace Brush2 {

// One worker thread running posted tasks one at a time in posting order from a bounded queue
// (99 tasks; a poster waits while it is full, except the worker itself, which cannot wait for
// itself: what it posts past a full queue waits in an overflow list, fed into the queue in order
// as tasks finish). A task that throws is logged and the next runs.
class BrushOperationThread : public asset::ITaskHandler {
public:
    static constexpr unsigned kQueueCapacity = 100;

    BrushOperationThread(std::function<void()> startFunc, std::function<void()> exitFunc);
    ~BrushOperationThread() override;

    void post(std::function<void()> task) override;
    // Never waits for room: past a full queue the task joins the overflow list. For a poster that
    // another worker depends on (the io worker handing transfers to the http one); what it posts
    // this way is bounded by what it is asked for. Dropped at once once the worker has stopped.
    void postWithoutWaiting(std::function<void()> task);
    void start();
    void stop();
    bool isRunning() const { return m_running.load(); }
    // Tasks wait behind the one running; asked on the worker (the queue is read without its lock).
    bool hasWaiting() const { return m_taskQueue->sizeUnlocked() > 0 || m_overflowCount.load() > 0; }
    bool isWorkerThread() const { return std::this_thread::get_id() == m_workerId.load(); }
    // The calling thread is a worker's (the io or http one): the render thread may be waiting for
    // it, so it never waits for room in the render queue.
    static bool onAnyWorkerThread();
    // Asked on a worker's task: the worker is being stopped, so a long task (a transfer) ends now
    // rather than hold the stop, and the program's end, behind it.
    static bool stopAsked();

private:
    void run();
    void feedOverflow();

    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::atomic<std::thread::id> m_workerId{};
    // Posts that must not wait and found the queue full (or others already waiting here), oldest
    // first. Only ever filled while the queue is full, and fed before each pop, so the worker
    // never waits on an empty queue while something waits here.
    std::mutex m_overflowMutex;
    std::deque<std::function<void()>> m_overflow;
    std::atomic<size_t> m_overflowCount{0};
    std::unique_ptr<TaskQueue<std::function<void()>>> m_taskQueue;
    std::function<void()> m_startFunc;
    std::function<void()> m_exitFunc;
};

// Owner of the process-wide io and http workers, each created on first use.
class BrushThreadManager {
public:
    static void init(std::function<void()> startFunc, std::function<void()> exitFunc);
    static BrushOperationThread* getIoThread();
    static BrushOperationThread* getHttpThread();
    // Stops and joins both workers and deletes them; also run at process exit, before the
    // statics the tasks use are destroyed.
    static void exit();

private:
    static BrushOperationThread* create(std::atomic<BrushOperationThread*>& slot, std::function<void()> startFunc,
                                        std::function<void()> exitFunc);
    static void stopOne(std::atomic<BrushOperationThread*>& slot);

    static std::atomic<BrushOperationThread*> ioThread;
    static std::atomic<BrushOperationThread*> httpThread;
    static std::mutex m_mutex;
};

}  // namespace Brush2
