#include "brush2/io/BrushOperationThread.h"

#include <cstdlib>
#include <exception>

#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
thread_local bool t_onWorker = false;
thread_local const BrushOperationThread* t_worker = nullptr;
}  // namespace

bool BrushOperationThread::onAnyWorkerThread() { return t_onWorker; }

bool BrushOperationThread::stopAsked() { return t_worker && !t_worker->isRunning(); }

BrushOperationThread::BrushOperationThread(std::function<void()> startFunc, std::function<void()> exitFunc)
    : m_taskQueue(std::make_unique<TaskQueue<std::function<void()>>>(kQueueCapacity)),
      m_startFunc(std::move(startFunc)), m_exitFunc(std::move(exitFunc)) {}

BrushOperationThread::~BrushOperationThread() {
    stop();
    m_taskQueue.reset();  // queued tasks are destroyed unrun, the overflow with the members
}

void BrushOperationThread::post(std::function<void()> task) {
    if (isWorkerThread()) return postWithoutWaiting(std::move(task));
    m_taskQueue->push(task);
}

void BrushOperationThread::postWithoutWaiting(std::function<void()> task) {
    {
        std::lock_guard lock(m_overflowMutex);
        // Behind what overflowed before, so these posts keep their order.
        if (m_overflow.empty() && m_taskQueue->tryPush(std::move(task))) return;
        if (!m_taskQueue->isFinished()) {
            m_overflow.push_back(std::move(task));
            m_overflowCount.store(m_overflow.size());
            return;
        }
    }
    task = nullptr;  // stopped: dropped unrun, outside the lock (its captures may post again)
}

void BrushOperationThread::feedOverflow() {
    std::lock_guard lock(m_overflowMutex);
    while (!m_overflow.empty() && m_taskQueue->tryPush(std::move(m_overflow.front()))) m_overflow.pop_front();
    m_overflowCount.store(m_overflow.size());
}

void BrushOperationThread::start() {
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void BrushOperationThread::stop() {
    if (!m_running.exchange(false)) return;
    m_taskQueue->quit();
    if (!m_thread.joinable()) return;
    // A task that ends the process runs exit() on this very thread: it cannot wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
    else m_thread.join();
}

void BrushOperationThread::run() {
    m_workerId.store(std::this_thread::get_id());
    t_onWorker = true;
    t_worker = this;
    if (m_startFunc) m_startFunc();
    while (m_running.load()) {
        feedOverflow();
        std::function<void()> task;
        if (!m_taskQueue->pop(task)) continue;
        if (!task) continue;
        try {
            task();
        } catch (const std::exception& e) {
            BrushLog::e("BrushOperationThread", "BrushOperationThread::run task threw: %s", e.what());
        } catch (...) {
            BrushLog::e("BrushOperationThread", "BrushOperationThread::run task threw an unknown exception");
        }
    }
    if (m_exitFunc) m_exitFunc();
}

std::atomic<BrushOperationThread*> BrushThreadManager::ioThread{nullptr};
std::atomic<BrushOperationThread*> BrushThreadManager::httpThread{nullptr};
std::mutex BrushThreadManager::m_mutex;

namespace {
void stopWorkersAtExit() { BrushThreadManager::exit(); }
}  // namespace

BrushOperationThread* BrushThreadManager::create(std::atomic<BrushOperationThread*>& slot,
                                                 std::function<void()> startFunc, std::function<void()> exitFunc) {
    if (BrushOperationThread* existing = slot.load(std::memory_order_acquire)) return existing;
    std::lock_guard lock(m_mutex);
    BrushOperationThread* worker = slot.load(std::memory_order_relaxed);
    if (!worker) {
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(stopWorkersAtExit); });
        worker = new BrushOperationThread(std::move(startFunc), std::move(exitFunc));
        worker->start();
        slot.store(worker, std::memory_order_release);
    }
    return worker;
}

void BrushThreadManager::init(std::function<void()> startFunc, std::function<void()> exitFunc) {
    create(ioThread, std::move(startFunc), std::move(exitFunc));
}

BrushOperationThread* BrushThreadManager::getIoThread()
{
    if (BrushOperationThread* existing = ioThread.load(std::memory_order_acquire)) return existing;
    init({}, {});
    // What init made, or a new worker if an exit ran in between.
    return create(ioThread, {}, {});
}

BrushOperationThread* BrushThreadManager::getHttpThread() { return create(httpThread, {}, {}); }

void BrushThreadManager::stopOne(std::atomic<BrushOperationThread*>& slot) {
    if (!slot.load()) return;
    BrushOperationThread* worker = nullptr;
    {
        std::lock_guard lock(m_mutex);
        worker = slot.exchange(nullptr);
    }
    // Joined outside the lock: a running task may still ask the manager for the other worker.
    if (worker) {
        // Taken away from the screenshot saves first (at process exit nobody else does).
        if (asset::getGlobalTaskHandle() == worker) asset::setGlobalTaskHandle(nullptr);
        worker->stop();
        delete worker;
    }
}

void BrushThreadManager::exit() {
    stopOne(ioThread);
    stopOne(httpThread);
}

}  // namespace Brush2
