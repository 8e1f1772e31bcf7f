#include <gtest/gtest.h>

#include <future>

#include "TwoBoards.h"
#include "brush2/render/RenderThread.h"
#include "icore/Window.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::Recorder;

namespace {

class FakeWindow : public gfx::IWindow {
public:
    FakeWindow(int w, int h) : w(w), h(h) {}
    void* getWindowId() override { return this; }
    int getWidth() override { return w; }
    int getHeight() override { return h; }
    float getHiDpiRatio() override { return 2; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    void touch(int x, int y, int type)
    {
        gfx::WindowMotionEvent e{x, y, type, 1};
        if (m_motionCallback) m_motionCallback(this, e);
    }
    void close()
    {
        for (auto& l : m_closeListeners) l(this);
    }
    size_t listeners() const
    {
        return m_closeListeners.size() + m_sizeListeners.size() + m_hideListeners.size() +
               m_focusListeners.size() + (m_motionCallback ? 1 : 0) + (m_transparentCallback ? 1 : 0);
    }
    int w, h;
};

}  // namespace

// Bound by the render thread, sized from the window, fed by its pointer; size changes that
// pile up make one resize; unbinding leaves nothing registered on the window.
TEST(WindowBinding, BindResizeAndUnbind)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    FakeWindow window(1600, 900), other(10, 10);
    auto* render = RenderThread::get();
    render->createEngine(&v, &window);
    drain();
    ASSERT_TRUE(v.isBinding());
    EXPECT_EQ(v.getWindow(), &window);
    EXPECT_FLOAT_EQ(v.getViewWidth(), 1600);
    EXPECT_FLOAT_EQ(v.getViewRatio(), 2);
    EXPECT_EQ(window.listeners(), 6u);
    test::onRender([&] { v.bindWindow(&other); });  // refused while bound
    EXPECT_EQ(v.getWindow(), &window);
    EXPECT_EQ(other.listeners(), 0u);

    window.touch(160, 90, MOTION_DOWN);
    drain();
    auto seen = Recorder::get().of("uuid-A");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, 100, 1e-3);  // view pixels of a 1600-wide view on a 1000-wide canvas

    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    render->post([held] { held.wait(); });
    const int before = render->resizeCount();
    window.w = 800;
    window.h = 450;
    for (int i = 0; i < 3; ++i) window.onSizeChange();
    hold.set_value();
    drain();
    EXPECT_EQ(render->resizeCount(), before + 1);
    EXPECT_FLOAT_EQ(v.getViewWidth(), 800);
    EXPECT_FLOAT_EQ(v.getViewHeight(), 450);

    render->destroyEngine();
    drain();
    EXPECT_FALSE(v.isBinding());
    EXPECT_EQ(window.listeners(), 0u);
}

// A close report whose task runs after the window was unbound and deleted leaves it alone;
// one that finds the window still bound detaches the world and clears its listeners (run under ASan).
TEST(WindowBinding, CloseTaskTouchesOnlyTheWindowStillBound)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    auto* render = RenderThread::get();
    auto* gone = new FakeWindow(1600, 900);
    render->createEngine(&v, gone);
    drain();
    ASSERT_TRUE(v.isBinding());
    test::onRender([&] {
        gone->close();  // its task runs after this one
        render->destroyEngineNow();
        delete gone;
    });
    drain();
    EXPECT_FALSE(v.isBinding());

    FakeWindow kept(800, 450);
    render->createEngine(&v, &kept);
    drain();
    ASSERT_EQ(kept.listeners(), 6u);
    kept.close();
    drain();
    EXPECT_TRUE(v.isBinding());
    EXPECT_EQ(kept.listeners(), 3u);  // focus, motion and transparency stay
    render->destroyEngine();
    drain();
}

// A slide keeps its aspect, fitted into the view and centred; a slide of no size changes nothing.
TEST(WindowBinding, SlideFitsIntoTheView)
{
    const struct {
        float viewW, viewH;
        int slideW, slideH;
        BrushRect2 expected;
    } cases[] = {
        {1600, 900, 1024, 768, {200, 0, 1200, 900}},
        {1000, 1000, 1920, 1080, {0, 218.75f, 1000, 562.5f}},
        {1600, 900, 160, 90, {0, 0, 1600, 900}},
        {1600, 900, 0, 768, {0, 0, 1600, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slideW << " x " << c.slideH << " in " << c.viewW << " x " << c.viewH);
        Boards boards(false);
        BrushView& v = *boards.a;
        BrushRect2 got;
        test::onRender([&] {
            v.updateViewSize(c.viewW, c.viewH, 1);
            v.setSlideSize(0, 0, c.slideW, c.slideH);
            got = v.getSlideRect();
        });
        EXPECT_NEAR(got.x, c.expected.x, 1e-3);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3);
        EXPECT_NEAR(got.width, c.expected.width, 1e-3);
        EXPECT_NEAR(got.height, c.expected.height, 1e-3);
    }
}
