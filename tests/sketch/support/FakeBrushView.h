/*
 * Stands in for a whiteboard view so that render-thread code can be driven without scenes or
 * tools. Window binding and size changes are kept in public fields, updates are counted and passed
 * to a callback, and wake-ups and posted work go to the shared render thread. The event, sync and
 * callback entry points accept their arguments and do nothing, returning zero, null or an empty
 * result where a value is needed.
 */
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "brush2/IBrushView.h"
#include "brush2/SceneCallback.h"
#include "brush2/render/RenderThread.h"

namespace test {

// The render thread's view of one whiteboard: binds, records what happens, and draws through
// `onUpdate` (given the world) when the thread asks it to.
class FakeBrushView : public Brush2::IBrushView {
public:
    explicit FakeBrushView(gfx::IWorld* world = nullptr) : world(world) {}
    // Bound means no more than holding a window pointer: binding null still appends "bind" to the
    // calls but leaves this false.
    bool isBinding() override { return window != nullptr; }
    void bindWindow(gfx::IWindow* w) override
    {
        window = w;
        calls.push_back("bind");
    }
    void unbindWindow() override
    {
        window = nullptr;
        calls.push_back("unbind");
    }
    int getBusinessId() override { return 1; }
    const char* getUuid() override { return "fake"; }
    gfx::IWorld* getWorld() override { return world; }
    gfx::IWindow* getWindow() override { return window; }
    void updateViewSize(float w, float h, float) override
    {
        width = w;
        height = h;
        // Raised after both sizes are stored, so a thread that sees the new count also sees that
        // width and height, provided no further resize is under way.
        ++resizes;
    }
    void update() override
    {
        // Counted even when no callback is set, and before the callback runs, so the count
        // includes an update still in progress.
        ++updates;
        if (onUpdate) onUpdate(world);
    }
    bool isQuiet() override { return quiet; }
    void wakeUp() override { Brush2::RenderThread::get()->wakeUp(); }
    void post(std::function<void()> fn) override { Brush2::RenderThread::get()->post(std::move(fn)); }
    // Runs the work on the caller's thread before returning, unlike post, so there is no later
    // completion to wait for.
    void postIo(std::function<void()> fn) override { fn(); }
    int sendMotionEvent(Brush2::MotionEvent*, int) override { return 0; }
    void postToolEvent(Brush2::ToolEvent*, int) override {}
    void postKeyEvent(Brush2::KeyEvent*, int) override {}
    void postDragEvent(Brush2::DragEvent*, int) override {}
    void postShape2dEvent(Brush2::Shape2dEvent*, int) override {}
    Brush2::BrushResult sendEventObtainResult(Brush2::Event*, int) override { return {}; }
    Brush2::BrushResult sendToolEventObtainResult(Brush2::EventType, int, int, int, float, float, const char*,
                                                  const char*) override
    {
        return {};
    }
    void postToolEvent(Brush2::EventType, int, int, float, float, const char*, const char*, void*,
                       void (*)(Brush2::BrushResult*, void*), int) override
    {
    }
    void postKeyEvent(Brush2::EventType, int) override {}
    Brush2::ToolEvent* getCurMode() override { return nullptr; }
    void setSlideSize(int, int, int, int) override {}
    void setIsServer(bool) override {}
    void startNetworkSync(Brush2::tagNetSyncType) override {}
    void setDownloader(Brush2::IDownloader*) override {}
    void setBrushShapeCallback(Brush2::BrushShapeCallback*) override {}
    Brush2::BrushShapeCallback* getBrushShapeCallback() override { return nullptr; }
    void setBrushEventCallback(Brush2::BrushEventCallback*) override {}
    void setMaskLayerCallback(Brush2::BrushMaskLayerEventCallback*) override {}
    void setMaskLayerImageDir(std::string&) override {}
    void setGraphicsBuilder(effects::IBrushGraphicsBuilder*) override {}

    // Borrowed: nothing here deletes it. It may be null, and then onUpdate is handed null.
    gfx::IWorld* world;
    gfx::IWindow* window = nullptr;
    std::vector<std::string> calls;
    std::function<void(gfx::IWorld*)> onUpdate;
    float width = 0, height = 0;
    std::atomic<int> resizes{0};
    std::atomic<int> updates{0};
    bool quiet = false;  // what isQuiet answers (render thread)
};

}  // namespace test
