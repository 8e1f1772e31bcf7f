#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "brush2/io/TaskQueue.h"

namespace gfx {
class IWindow;
class IEngine;
}  // namespace gfx

namespace Brush2 {

class IBrushView;

// One queued task, copied by value into and out of the queue. `notRun` is called instead of
// `function` when the task is discarded or refused, so a caller waiting on it is released.
struct AsyncTask {
    int code = 0;
    int arg1 = 0;
    int arg2 = 0;
    IBrushView* view = nullptr;
    gfx::IWindow* window = nullptr;
    // What later posts may add to while this task still waits last (`RenderThread::mergeIntoLast`).
    void* payload = nullptr;
    std::function<void()> function;
    std::function<void()> notRun;

    bool isValid() const { return code != 0 && static_cast<bool>(function); }
    void invoke()
    {
        if (isValid()) function();
    }
    void reset() { *this = AsyncTask(); }
};

// Which view is bound to which window: 0 none, 2 resize pending, 3 ready.
struct RenderContext {
    enum State : int { STATE_NONE = 0, STATE_RESIZE = 2, STATE_READY = 3 };
    std::atomic<int> state{STATE_NONE};
    IBrushView* view = nullptr;
    gfx::IWindow* window = nullptr;
    std::atomic<int> idleFrames{0};
    int idleLimit = 500;
    double frameInterval = 16.680567139282736;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable destroyed;
};

// The process-wide render thread ("BrushRender"): every engine call runs here as a task from a
// ring of 5000 slots (4999 waiting tasks at most). The thread that starts it keeps headroom:
// other producers wait once kProducerMark tasks wait, so its posts never block behind a flood.
class RenderThread {
public:
    enum TaskCode : int {
        TASK_NONE = 0,
        TASK_CREATE = 1,
        TASK_DESTROY = 2,
        TASK_RESIZE = 3,
        TASK_CALL = 4,
        TASK_DRAW = 5,
        TASK_QUIT = 6,
        TASK_RUN = 7,
        TASK_GATHER = 8  // a task whose payload later posts may add to while it waits last
    };
    static constexpr unsigned kQueueCapacity = 5000;
    static constexpr unsigned kProducerMark = 4899;

    static RenderThread* get();

    // The engine the thread drives; owned from here on. Set before any binding.
    void setEngine(gfx::IEngine* engine);
    gfx::IEngine* getEngine() const { return m_engine; }

    std::thread::id getThreadId() const { return m_threadId; }
    bool isRenderThread() const { return std::this_thread::get_id() == m_threadId; }

    // Queues fn; waits while the queue is full, except on the io and http workers (the render
    // thread may be waiting for them): their tasks that find it full wait beside it and go in, in
    // order, as room comes. Refused (notRun called, one log line) once no render thread runs.
    void post(std::function<void()> fn, std::function<void()> notRun = {});
    enum class Offer { taken, full, refused };
    // Queues fn only when there is room at once (as post would, without waiting). `full`: try
    // again later; `refused`: no render thread runs. A thread the render thread may be waiting
    // for (the io worker) posts this way, so that neither waits for the other.
    Offer tryPost(std::function<void()> fn);
    // Queues a TASK_GATHER task with its payload (waits while the queue is full, as post does).
    void postGather(void* payload, std::function<void()> fn);
    // Calls `merge` with the newest waiting task under the queue's lock: true when it added to
    // that task's payload what the caller would have posted after it (false: post it).
    bool mergeIntoLast(const std::function<bool(void* payload)>& merge);
    // Runs fn on the render thread and waits for it, however long the tasks ahead take: false
    // when it did not run (discarded, refused). Runs inline on the render thread itself. A
    // `busyNote` is logged once the wait passes 5 s.
    bool runAndWait(const std::function<void()>& fn, const char* busyNote = nullptr);
    bool isQueueFull() const { return m_queue.isFullUnlocked(); }
    int queueSize() const { return m_queue.sizeUnlocked(); }
    // The workers' tasks waiting beside the full queue.
    int overflowSize();
    void wakeUp() { m_context.idleFrames = 0; }
    // The display refresh's frame request: never waits, skipped unless a frame can be drawn,
    // and while one already waits (a frame draws what is current when it runs, so requests
    // piled up behind a long task would only hold later tasks back by one frame each).
    void requestRender();
    void postUpdateSize();
    int resizeCount() const { return m_resizes.load(); }
    int frameCount() const { return m_frames.load(); }
    // Tasks taken off the queue so far (empty ones included).
    int handledCount() const { return m_handled.load(); }
    int contextState() const { return m_context.state.load(); }

    // One window at a time holds the binding (a create while one is bound changes nothing): a
    // host claims it before binding and lets go once unbound. False while another holds it.
    bool claimBinding(const void* owner);
    void releaseBinding(const void* owner);

    void postCreateEngine(IBrushView* view, gfx::IWindow* window, std::function<void()> done = {});
    void postDestroyEngine(bool clearQueue, std::function<void()> done = {});
    // Returns once no engine is bound, or at once when no render thread runs.
    void waitUntilDestroy();
    void waitUntilReady();
    void createEngine(IBrushView* view, gfx::IWindow* window) { postCreateEngine(view, window); }
    void destroyEngine() { postDestroyEngine(false); }
    // The destroy task's work, done on the calling thread once the loop no longer runs.
    void destroyEngineNow();

    bool isRunning() const { return m_running.load(); }
    // The loop runs from construction; start runs it again after quit or stop.
    void start(AsyncTask onStart = {}, AsyncTask onExit = {});
    // Runs the waiting tasks except frames, tears a bound engine down, then ends the thread.
    void quit();
    // Ends the loop at once; waiting tasks are released as not run. Also run at process exit.
    void stop();

private:
    RenderThread();
    void run();
    bool push(AsyncTask task);
    bool pushFromWorker(AsyncTask task);
    void takeOverflow();
    void dropOverflow();
    void handle(AsyncTask& task);
    void createEngineTask(IBrushView* view, gfx::IWindow* window);
    void destroyEngineTask();
    void updateSize();
    void drawFrame(bool force);
    void giveBackFreeMemory();

    TaskQueue<AsyncTask> m_queue{kQueueCapacity};
    // The workers' tasks that found the queue full, oldest first.
    std::mutex m_overflowMutex;
    std::mutex m_claimMutex;
    const void* m_claim = nullptr;
    std::deque<AsyncTask> m_overflow;
    std::atomic<bool> m_hasOverflow{false};
    RenderContext m_context;
    gfx::IEngine* m_engine = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_drawWaiting{false};  // a frame request is queued and not yet taken
    std::atomic<bool> m_loopAlive{false};
    bool m_paused = false;
    bool m_resting = false;   // render thread only: drawing rests until a wake-up
    bool m_quitting = false;  // render thread only
    std::atomic<int> m_resizes{0};
    std::atomic<int> m_frames{0};
    std::atomic<int> m_handled{0};
    std::thread m_thread;
    std::thread::id m_threadId;
    std::thread::id m_ownerId;
    std::chrono::steady_clock::time_point m_lastTrim{};  // render thread only
    AsyncTask m_onStart;
    AsyncTask m_onExit;
};

}  // namespace Brush2
