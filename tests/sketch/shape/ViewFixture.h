/*
 * Creates a view through the scene manager, gives it a recording builder on the render thread and
 * destroys it again by the same id, so that a test can inspect the effect calls in a log. Work on
 * the view goes through a blocking hand-over that returns once the function has run.
 */
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "../fakes/RecordingGraphics.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/render/RenderThread.h"

namespace test {

inline void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    Brush2::RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

// A real view (1000 x 500) whose effects are recorded; shapes are used on its render thread.
struct ViewPage {
    explicit ViewPage(int businessId = 300) : id(businessId)
    {
        auto* manager = Brush2::SceneManager::getInstance();
        manager->createBrushView("me-" + std::to_string(businessId), businessId, false, 1000, 500);
        view = manager->getBrushView(businessId);
        builder = new RecordingBuilder(log);
        onRender([&] { view->setGraphicsBuilder(builder); });
    }
    ~ViewPage()
    {
        onRender([&] {});
        view.reset();
        Brush2::SceneManager::getInstance()->destroyBrushView(id);
        onRender([&] {});
    }
    Brush2::Scene* scene() { return view->getCurScene(); }
    Brush2::BrushContext* context() { return scene()->getLocalContext(); }
    int id;
    // The builder is constructed over this log, so the log has to last until the destructor's
    // final round trip to the render thread is done.
    CallLog log;
    RecordingBuilder* builder;
    std::shared_ptr<Brush2::BrushView> view;
};

}  // namespace test
