#include "brush2/render/RenderThread.h"

#include <cstdlib>

#include "brush2/IBrushView.h"
#include "common/TimerHelper.h"
#include "icore/BrushLog.h"
#include "icore/Window.h"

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
    start();
}

void RenderThread::start()
{
    if (m_alive.load()) return;
    if (m_thread.joinable()) m_thread.join();
    m_queue.reset();
    m_waiting = 0;
    m_alive = true;
    m_thread = std::thread([this] { run(); });
    m_threadId = m_thread.get_id();
}

void RenderThread::quit()
{
    if (!m_alive.load()) return;
    BrushLog::w("RenderThread", "call RenderThrad::quit, wait render thread exit");
    m_queue.finish();
    if (m_thread.joinable()) {
        if (std::this_thread::get_id() == m_threadId)
            m_thread.detach();
        else
            m_thread.join();
    }
    m_alive = false;
    BrushLog::w("RenderThread", "render thread exit.");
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
    if (!m_running.load() && !m_resizePending.load()) return;
    // Many size changes before the render thread gets to them make one resize.
    if (m_resizePending.exchange(true)) return;
    push(Task{TASK_RESIZE, [this] { updateSize(); }});
}

void RenderThread::updateSize()
{
    if (!m_resizePending.load()) return;
    IBrushView* view;
    gfx::IWindow* window;
    {
        std::lock_guard lock(m_contextMutex);
        view = m_view;
        window = m_window;
    }
    m_resizePending = false;
    ++m_resizes;
    if (view && window)
        view->updateViewSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()),
                             window->getHiDpiRatio());
    m_running = true;
    wakeUp();
}

void RenderThread::createEngine(IBrushView* view, gfx::IWindow* window)
{
    push(Task{TASK_CREATE, [this, view, window] {
                  {
                      std::lock_guard lock(m_contextMutex);
                      m_view = view;
                      m_window = window;
                  }
                  if (view && window) view->bindWindow(window);
                  m_running = true;
              }});
}

void RenderThread::destroyEngine()
{
    push(Task{TASK_DESTROY, [this] { destroyEngineNow(); }});
}

void RenderThread::destroyEngineNow()
{
    IBrushView* view;
    {
        std::lock_guard lock(m_contextMutex);
        view = m_view;
        m_view = nullptr;
        m_window = nullptr;
    }
    if (view && view->isBinding()) view->unbindWindow();
    m_running = false;
}

void RenderThread::stop()
{
    m_alive = false;
    m_queue.quit();
    if (m_thread.joinable()) {
        if (std::this_thread::get_id() == m_threadId)
            m_thread.detach();
        else
            m_thread.join();
    }
}

}  // namespace Brush2
