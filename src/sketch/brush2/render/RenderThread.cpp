#include "brush2/render/RenderThread.h"

#include <cstdlib>

#include "common/TimerHelper.h"
#include "icore/BrushLog.h"

namespace Brush2 {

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
    m_thread = std::thread([this] { run(); });
    m_threadId = m_thread.get_id();
}

void RenderThread::run()
{
    set_thread_name("BrushRender");
    Task task;
    while (m_queue.pop(task)) {
        m_waiting.fetch_sub(1);
        if (task.fn) {
            try {
                task.fn();
            } catch (const std::exception& ex) {
                BrushLog::e("RenderThread", "RenderThread::run task threw: %s", ex.what());
            }
        }
        task = Task();
    }
}

void RenderThread::push(Task task)
{
    m_waiting.fetch_add(1);
    if (!m_queue.push(task)) m_waiting.fetch_sub(1);
}

void RenderThread::post(std::function<void()> fn)
{
    push(Task{TASK_RUN, std::move(fn)});
}

void RenderThread::requestRender()
{
    // Frames need a bound engine; without one there is nothing to draw.
}

void RenderThread::postUpdateSize()
{
    // A resize needs a running render context, which only the engine makes.
}

void RenderThread::createEngine(IBrushView* view, gfx::IWindow* window)
{
    std::lock_guard lock(m_contextMutex);
    m_view = view;
    m_window = window;
}

void RenderThread::destroyEngine()
{
    std::lock_guard lock(m_contextMutex);
    m_view = nullptr;
    m_window = nullptr;
}

void RenderThread::stop()
{
    m_queue.quit();
    if (m_thread.joinable()) {
        if (std::this_thread::get_id() == m_threadId)
            m_thread.detach();
        else
            m_thread.join();
    }
}

}  // namespace Brush2
