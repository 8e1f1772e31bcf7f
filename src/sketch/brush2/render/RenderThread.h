#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "brush2/io/TaskQueue.h"

namespace gfx {
class IWindow;
}

namespace Brush2 {

class IBrushView;

// The process-wide render thread ("BrushRender"): runs posted functions in posting order from a
// queue of 5000 slots. This is its task side; the engine that draws frames plugs in later.
class RenderThread {
public:
    enum TaskCode : int { TASK_CREATE = 1, TASK_DESTROY = 2, TASK_RESIZE = 3, TASK_DRAW = 5, TASK_RUN = 7 };
    static constexpr unsigned kQueueCapacity = 5000;

    static RenderThread* get();

    std::thread::id getThreadId() const { return m_threadId; }
    bool isRenderThread() const { return std::this_thread::get_id() == m_threadId; }
    // Waits while the queue is full; dropped once the thread was stopped.
    void post(std::function<void()> fn);
    // No lock: a count of waiting tasks kept beside the queue.
    bool isQueueFull() const { return m_waiting.load() >= static_cast<int>(kQueueCapacity) - 1; }
    void wakeUp() { m_idleFrames = 0; }
    void requestRender();
    void postUpdateSize();
    // The resize task: the bound window's size to the view, once per run of size changes.
    void updateSize();
    int resizeCount() const { return m_resizes.load(); }
    // Headless until the engine arrives: the create task binds the view to the window, the
    // destroy task unbinds it.
    void createEngine(IBrushView* view, gfx::IWindow* window);
    void destroyEngine();
    // Stops the loop; queued tasks are dropped. Also run at process exit.
    void stop();
    // The loop runs from construction until stop or quit; start runs it again afterwards.
    bool isRunning() const { return m_alive.load(); }
    void start();
    // Runs the tasks already queued, then stops and joins the loop.
    void quit();
    // The destroy task's work, done on the calling thread once the loop no longer runs.
    void destroyEngineNow();

private:
    struct Task {
        int code = 0;
        std::function<void()> fn;
    };

    RenderThread();
    void run();
    void push(Task task);

    TaskQueue<Task> m_queue{kQueueCapacity};
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_idleFrames{0};
    std::atomic<bool> m_resizePending{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_alive{false};
    std::atomic<int> m_resizes{0};
    std::mutex m_contextMutex;
    IBrushView* m_view = nullptr;
    gfx::IWindow* m_window = nullptr;
    std::thread m_thread;
    std::thread::id m_threadId;
};

}  // namespace Brush2
