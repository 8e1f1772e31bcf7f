#include "brush2/render/RenderThread.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <future>
#include <memory>

#include "brush2/IBrushView.h"
#include "brush2/io/BrushOperationThread.h"
#include "common/TimerHelper.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/IEngine.h"
#include "icore/BrushLog.h"
#include "icore/Window.h"

namespace Brush2 {

namespace {
constexpr const char* kTag = "RenderThrad";
}

RenderThread* RenderThread::get()
{
    static RenderThread* instance = [] {
        auto* thread = new RenderThread();
        std::atexit([] { RenderThread::get()->stop(); });
        return thread;
    }();
    return instance;
}

RenderThread::RenderThread()
{
    start();
}

void RenderThread::setEngine(gfx::IEngine* engine)
{
    std::lock_guard lock(m_context.mutex);
    if (m_engine == engine) return;
    if (m_context.state.load() != RenderContext::STATE_NONE) {
        BrushLog::e(kTag, "RenderThread::setEngine refused while an engine is bound");
        return;
    }
    delete m_engine;
    m_engine = engine;
}

void RenderThread::start(AsyncTask onStart, AsyncTask onExit)
{
    if (m_running.load()) return;
    if (m_thread.joinable()) m_thread.join();
    m_onStart = std::move(onStart);
    m_onExit = std::move(onExit);
    m_queue.resetFlags();
    m_quitting = false;
    // A stop released the waiting frame request with everything else.
    m_drawWaiting = false;
    m_resting = false;
    m_ownerId = std::this_thread::get_id();
    m_running = true;
    m_loopAlive = true;
    m_thread = std::thread([this] { run(); });
    m_threadId = m_thread.get_id();
    BrushLog::e(kTag, "RenderThread start");
}

void RenderThread::quit()
{
    if (!m_running.load()) return;
    AsyncTask task;
    task.code = TASK_QUIT;
    push(task);
    // Frames still waiting are skipped; every other waiting task runs.
    m_running = false;
    BrushLog::e(kTag, "call RenderThrad::quit, wait render thread exit");
    if (m_thread.joinable()) {
        if (isRenderThread())
            m_thread.detach();
        else
            m_thread.join();
    }
    m_running = false;
    BrushLog::e(kTag, "render thread exit.");
}

void RenderThread::stop()
{
    m_running = false;
    m_queue.quit();
    if (m_thread.joinable()) {
        if (isRenderThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void RenderThread::run()
{
    BrushLog::e(kTag, "RenderThread::run");
    set_thread_name("BrushRender");
    m_onStart.invoke();
    AsyncTask task;
    while (m_queue.pop(task)) {
        handle(task);
        task.reset();
        ++m_handled;
        if (m_hasOverflow.load()) takeOverflow();
    }
    // Whatever a stop left behind is released as not run.
    m_queue.quit();
    m_queue.takeAll([](AsyncTask& dropped) {
        if (dropped.notRun) dropped.notRun();
    });
    dropOverflow();
    {
        // After a quit an engine still bound goes down here, on the thread that made it; a stop
        // (process exit) leaves it, since the view may already be gone.
        std::unique_lock lock(m_context.mutex);
        if (m_quitting && m_context.state.load() != RenderContext::STATE_NONE) {
            lock.unlock();
            destroyEngineTask();
            lock.lock();
        }
        m_loopAlive = false;
    }
    m_context.destroyed.notify_all();
    m_context.ready.notify_all();
    m_onExit.invoke();
    BrushLog::e(kTag, "RenderThread exit");
}

void RenderThread::handle(AsyncTask& task)
{
    try {
        switch (task.code) {
        case TASK_NONE:
            break;
        case TASK_CREATE:
            createEngineTask(task.view, task.window);
            if (task.function) task.function();
            break;
        case TASK_DESTROY:
            destroyEngineTask();
            if (task.function) task.function();
            break;
        case TASK_RESIZE:
            updateSize();
            break;
        case TASK_DRAW:
            m_drawWaiting = false;
            if (m_running.load()) drawFrame(false);
            break;
        case TASK_QUIT:
            m_running = false;
            m_quitting = true;
            // Work queued before the quit still runs; nothing is accepted after it.
            m_queue.finish();
            break;
        default:
            task.invoke();
            // What it changed is drawn, even when a quiet frame rested drawing after its post.
            m_context.idleFrames = 0;
            // At rest its frame is queued at once rather than at the display's next refresh: a
            // stroke on a resting page shows a refresh sooner. Awake, the display paces frames.
            if (m_resting) {
                m_resting = false;
                requestRender();
            }
            break;
        }
    } catch (const std::exception& ex) {
        BrushLog::e(kTag, "RenderThread task %d threw: %s", task.code, ex.what());
    }
}

bool RenderThread::push(AsyncTask task)
{
    if (!m_loopAlive.load() || m_queue.isFinished()) {
        BrushLog::e(kTag, "RenderThread: no render thread runs, task %d refused", task.code);
        if (task.notRun) task.notRun();
        return false;
    }
    if (isRenderThread()) {
        // The render thread cannot wait for itself to make room.
        if (m_queue.tryPush(std::move(task))) return true;
        BrushLog::e(kTag, "RenderThread: queue full, task %d from the render thread refused", task.code);
        if (task.notRun) task.notRun();
        return false;
    }
    if (BrushOperationThread::onAnyWorkerThread()) return pushFromWorker(std::move(task));
    const bool owner = std::this_thread::get_id() == m_ownerId;
    const uint32_t limit = owner ? kQueueCapacity - 1 : kProducerMark;
    if (m_queue.push(std::move(task), limit)) return true;
    BrushLog::e(kTag, "RenderThread: queue closed, task %d refused", task.code);
    if (task.notRun) task.notRun();
    return false;
}

void RenderThread::post(std::function<void()> fn, std::function<void()> notRun)
{
    AsyncTask task;
    task.code = TASK_RUN;
    task.function = std::move(fn);
    task.notRun = std::move(notRun);
    push(std::move(task));
    wakeUp();
}

bool RenderThread::pushFromWorker(AsyncTask task)
{
    {
        std::lock_guard lock(m_overflowMutex);
        if (m_overflow.empty() && m_queue.tryPush(std::move(task), kProducerMark)) return true;
        if (m_queue.isFinished()) {
            BrushLog::e(kTag, "RenderThread: queue closed, task %d refused", task.code);
            if (task.notRun) task.notRun();
            return false;
        }
        m_overflow.push_back(std::move(task));
        m_hasOverflow = true;
    }
    // A render thread that emptied its queue meanwhile wakes to take it.
    m_queue.tryPush(AsyncTask());
    return true;
}

void RenderThread::takeOverflow()
{
    std::lock_guard lock(m_overflowMutex);
    while (!m_overflow.empty() && m_queue.tryPush(std::move(m_overflow.front()))) m_overflow.pop_front();
    m_hasOverflow = !m_overflow.empty();
}

int RenderThread::overflowSize()
{
    std::lock_guard lock(m_overflowMutex);
    return static_cast<int>(m_overflow.size());
}

void RenderThread::dropOverflow()
{
    std::deque<AsyncTask> dropped;
    {
        std::lock_guard lock(m_overflowMutex);
        dropped.swap(m_overflow);
        m_hasOverflow = false;
    }
    for (AsyncTask& task : dropped)
        if (task.notRun) task.notRun();
}

RenderThread::Offer RenderThread::tryPost(std::function<void()> fn)
{
    if (!m_loopAlive.load() || m_queue.isFinished()) return Offer::refused;
    // Behind the worker's tasks that wait for room, so that its tasks keep their order.
    if (m_hasOverflow.load() && BrushOperationThread::onAnyWorkerThread()) return Offer::full;
    AsyncTask task;
    task.code = TASK_RUN;
    task.function = std::move(fn);
    const bool owner = std::this_thread::get_id() == m_ownerId;
    const uint32_t limit = owner || isRenderThread() ? kQueueCapacity - 1 : kProducerMark;
    if (!m_queue.tryPush(std::move(task), limit)) return m_queue.isFinished() ? Offer::refused : Offer::full;
    wakeUp();
    return Offer::taken;
}

void RenderThread::postGather(void* payload, std::function<void()> fn)
{
    AsyncTask task;
    task.code = TASK_GATHER;
    task.payload = payload;
    task.function = std::move(fn);
    push(std::move(task));
    wakeUp();
}

bool RenderThread::mergeIntoLast(const std::function<bool(void* payload)>& merge)
{
    return m_queue.mergeIntoLast([&](AsyncTask& last) { return last.code == TASK_GATHER && merge(last.payload); });
}

bool RenderThread::runAndWait(const std::function<void()>& fn, const char* busyNote)
{
    if (isRenderThread()) {
        fn();
        return true;
    }
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> future = result->get_future();
    post(
        [fn, result] {
            fn();
            result->set_value(true);
        },
        [result] { result->set_value(false); });
    if (busyNote && future.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        BrushLog::e(kTag, "%s", busyNote);
    try {
        return future.get();
    } catch (const std::future_error&) {  // the task was dropped without its refusal
        return false;
    }
}

void RenderThread::requestRender()
{
    if (m_context.state.load() != RenderContext::STATE_READY || m_drawing.load()) return;
    if (m_drawWaiting.exchange(true)) return;
    AsyncTask task;
    task.code = TASK_DRAW;
    // Never waits: a full queue costs this refresh its frame.
    if (!m_queue.tryPush(std::move(task))) m_drawWaiting = false;
}

void RenderThread::postUpdateSize()
{
    std::lock_guard lock(m_context.mutex);
    const int state = m_context.state.load();
    if (state != RenderContext::STATE_READY && state != RenderContext::STATE_RESIZE) return;
    // The newest size wins: older resizes still waiting become empty tasks.
    m_queue.forEach([](AsyncTask& waiting) {
        if (waiting.code == TASK_RESIZE) waiting.reset();
    });
    m_context.state = RenderContext::STATE_RESIZE;
    AsyncTask task;
    task.code = TASK_RESIZE;
    // Refused, no resize will come to end the pending state: left there, it would keep frames
    // from drawing and the unbind from running.
    if (!push(task)) m_context.state = RenderContext::STATE_READY;
}

void RenderThread::updateSize()
{
    std::lock_guard lock(m_context.mutex);
    if (m_context.state.load() != RenderContext::STATE_RESIZE) return;
    gfx::IWindow* window = m_context.window;
    IBrushView* view = m_context.view;
    if (window && view) {
        const int width = window->getWidth();
        const int height = window->getHeight();
        const float ratio = window->getHiDpiRatio();
        if (m_engine) m_engine->resize(view->getWorld(), width, height);
        view->updateViewSize(static_cast<float>(width), static_cast<float>(height), ratio);
    }
    ++m_resizes;
    m_context.state = RenderContext::STATE_READY;
    wakeUp();
}

bool RenderThread::claimBinding(const void* owner)
{
    std::lock_guard lock(m_claimMutex);
    if (m_claim && m_claim != owner) return false;
    m_claim = owner;
    return true;
}

void RenderThread::releaseBinding(const void* owner)
{
    std::lock_guard lock(m_claimMutex);
    if (m_claim == owner) m_claim = nullptr;
}

void RenderThread::postCreateEngine(IBrushView* view, gfx::IWindow* window, std::function<void()> done)
{
    BrushLog::w(kTag, "RenderThread::postCreateEngine queue size = %d", m_queue.sizeUnlocked());
    AsyncTask task;
    task.code = TASK_CREATE;
    task.view = view;
    task.window = window;
    task.function = std::move(done);
    push(std::move(task));
}

void RenderThread::postDestroyEngine(bool clearQueue, std::function<void()> done)
{
    BrushLog::w(kTag, "RenderThread::postDestroyEngine isClearQueue = %s", clearQueue ? "true" : "false");
    AsyncTask task;
    task.code = TASK_DESTROY;
    task.function = std::move(done);
    if (!clearQueue) {
        push(std::move(task));
        return;
    }
    if (!m_loopAlive.load() || m_queue.isFinished()) {
        push(std::move(task));  // refused and logged
        return;
    }
    // Discarded tasks release whoever waits on them.
    m_queue.clearQueue(
        [](AsyncTask& dropped) {
            if (dropped.notRun) dropped.notRun();
        },
        // A frame request dropped with the rest no longer waits.
        [this] { m_drawWaiting = false; });
    dropOverflow();
    push(std::move(task));
}

void RenderThread::waitUntilDestroy()
{
    std::unique_lock lock(m_context.mutex);
    m_context.destroyed.wait(lock, [this] {
        return m_context.state.load() == RenderContext::STATE_NONE || !m_loopAlive.load();
    });
}

void RenderThread::waitUntilReady()
{
    std::unique_lock lock(m_context.mutex);
    m_context.ready.wait(lock, [this] {
        return m_context.state.load() == RenderContext::STATE_READY || !m_loopAlive.load();
    });
}

void RenderThread::createEngineTask(IBrushView* view, gfx::IWindow* window)
{
    {
        std::lock_guard lock(m_context.mutex);
        BrushLog::w(kTag, "RenderThread::createEngine start, _brushView = %p", static_cast<void*>(view));
        if (m_context.state.load() == RenderContext::STATE_NONE && view && window) {
            // Without an engine the binding is headless: the view gets its window, nothing draws.
            if (m_engine) {
                m_engine->rebuild(view->getWorld(), window->getWindowId(), window->getWidth(),
                                  window->getHeight(), window->getContext(), window->getTransparentWindow());
            }
            m_context.window = window;
            m_context.view = view;
            view->bindWindow(window);
            m_context.idleFrames = 0;
            m_resting = false;
            m_context.state = RenderContext::STATE_READY;
            BrushLog::w(kTag, "RenderThread::createEngine end, rate:%f", m_context.frameInterval);
        }
    }
    m_context.ready.notify_all();
}

void RenderThread::destroyEngineTask()
{
    {
        std::lock_guard lock(m_context.mutex);
        if (m_context.state.load() == RenderContext::STATE_READY) {
            BrushLog::d(kTag, "RenderThread::destroyEngine start");
            IBrushView* view = m_context.view;
            if (view && view->isBinding()) {
                // A frame that throws must not keep the binding: its window goes once we return.
                try {
                    drawFrame(true);
                    drawFrame(true);
                } catch (const std::exception& ex) {
                    BrushLog::e(kTag, "RenderThread::destroyEngine: a last frame threw: %s", ex.what());
                }
                view->unbindWindow();
            }
            if (m_engine) m_engine->destroy();
            m_context.state = RenderContext::STATE_NONE;
            m_context.view = nullptr;
            m_context.window = nullptr;
            BrushLog::d(kTag, "RenderThread::destroyEngine end");
        }
    }
    m_context.destroyed.notify_all();
}

void RenderThread::destroyEngineNow()
{
    if (m_loopAlive.load() && !isRenderThread()) {
        postDestroyEngine(false);
        waitUntilDestroy();
        return;
    }
    destroyEngineTask();
}

void RenderThread::giveBackFreeMemory()
{
#ifdef __GLIBC__
    // The allocator keeps what strokes, effects and frames freed (a long session grew by 100 MiB
    // that way); at rest, at most every ten seconds, it is handed back to the system.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastTrim < std::chrono::seconds(10)) return;
    m_lastTrim = now;
    malloc_trim(0);
#endif
}

void RenderThread::drawFrame(bool force)
{
    if (force) m_context.idleFrames = 0;
    if (m_context.state.load() != RenderContext::STATE_READY) return;
    // An uncovered window lost its picture: resting or not, it is drawn again.
    if (gfx::Gctx::takeExposed()) m_context.idleFrames = 0;
    if (m_context.idleFrames.load() > m_context.idleLimit) {
        m_paused = true;
        m_resting = true;
        return;
    }
    IBrushView* view = m_context.view;
    if (!m_engine || !view) return;
    if (!m_engine->isInited()) {
        // Down after a GPU fault or a window it could not use: nothing owed a frame gets one.
        view->failCaptures();
        return;
    }
    m_drawing = true;
    // Cleared however the frame ends: a frame that throws must not stop every later request.
    struct Drawing {
        std::atomic<bool>& flag;
        ~Drawing() { flag = false; }
    } drawing{m_drawing};
    m_resting = false;
    const int idle = ++m_context.idleFrames;
    if (m_paused) {
        m_paused = false;
        m_engine->resumeAfterPause();
    }
    gfx::IWorld* world = view->getWorld();
    m_engine->beginFrame(world);
    view->update();
    m_engine->renderFrame(world);
    gfx::IWindow* window = m_context.window;
    if (window && window->getTransparentWindow() == 2) {
        m_engine->captureFrame(world, window->getWidth(), window->getHeight(),
                               [this, window](int width, int height, void* pixels) {
                                   // Only while the same window is still bound.
                                   if (m_context.window == window) window->onFrame(0, 0, width, height, pixels);
                               });
    }
    const int frameNumber = m_engine->frame(world);
    m_engine->endFrame(world, frameNumber);
    ++m_frames;
    // Not on the way to unbinding, where what it prepares would go unused.
    if (!force) m_engine->afterFrame(world);
    // A frame that changed nothing, with nothing waiting on time, rests drawing until the next
    // wake-up (a wake-up meanwhile keeps its count, so it is never lost).
    if (m_engine->isQuiet(world) && view->isQuiet()) {
        int counted = idle;
        if (m_context.idleFrames.compare_exchange_strong(counted, m_context.idleLimit + 1)) {
            m_resting = true;
            // The rest is no frame time either, also when no frame request came during it (the
            // display stopped while the window is hidden) to mark it as a pause.
            m_paused = true;
            giveBackFreeMemory();
        }
    }
}

}  // namespace Brush2
