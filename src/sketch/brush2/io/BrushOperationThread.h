#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "brush2/io/TaskQueue.h"
#include "icore/AssetIO.h"

namespace Brush2 {

// One worker thread running posted tasks one at a time in posting order from a bounded queue
// (99 tasks; a poster waits while it is full). A task that throws is logged and the next runs.
class BrushOperationThread : public asset::ITaskHandler {
public:
    static constexpr unsigned kQueueCapacity = 100;

    BrushOperationThread(std::function<void()> startFunc, std::function<void()> exitFunc);
    ~BrushOperationThread() override;

    void post(std::function<void()> task) override;
    void start();
    void stop();
    bool isRunning() const { return m_running.load(); }

private:
    void run();

    std::atomic<bool> m_running{false};
    std::thread m_thread;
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
