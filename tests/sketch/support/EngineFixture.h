#pragma once

// A test fixture with an engine on the render thread and a world whose view draws through
// `view->onUpdate`, and pixel helpers for read-backs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HeadlessGl.h"

namespace test {

// Top-left pixel (x, y) of a read-back of a w x h rectangle whose rows come lowest first.
inline const uint8_t* at(const std::vector<uint8_t>& px, int w, int h, int x, int y)
{
    return px.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
}

inline void expectPixel(const uint8_t* p, int r, int g, int b, int a)
{
    EXPECT_NEAR(p[0], r, 2);
    EXPECT_NEAR(p[1], g, 2);
    EXPECT_NEAR(p[2], b, 2);
    EXPECT_NEAR(p[3], a, 2);
}

class EngineGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = test::installEngine();
        world = gfx::World::newWorld();
        view = std::make_unique<test::FakeBrushView>(world);
    }
    void TearDown() override
    {
        Brush2::RenderThread* rt = Brush2::RenderThread::get();
        onRender([this] { view->onUpdate = nullptr; });  // what it drew with is gone
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        onRender([this] { delete world; });
        rt->setEngine(nullptr);
    }
    void bind(test::HeadlessWindow& window)
    {
        Brush2::RenderThread::get()->postCreateEngine(view.get(), &window);
        Brush2::RenderThread::get()->waitUntilReady();
    }
    // Windows outlive the test body: the teardown still draws into the bound one.
    template <typename... Args>
    test::HeadlessWindow& makeWindow(Args&&... args)
    {
        m_windows.push_back(std::make_unique<test::HeadlessWindow>(std::forward<Args>(args)...));
        return *m_windows.back();
    }
    gfx::Engine* engine = nullptr;
    gfx::World* world = nullptr;
    std::unique_ptr<test::FakeBrushView> view;

private:
    std::vector<std::unique_ptr<test::HeadlessWindow>> m_windows;
};

}  // namespace test

namespace test {

// Draws frames until the condition, checked on the render thread, holds.
inline bool pumpUntil(const std::function<bool()>& done)
{
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    return eventually([&] {
        rt->wakeUp();
        rt->requestRender();
        bool d = false;
        onRender([&] { d = done(); });
        return d;
    });
}

}  // namespace test
