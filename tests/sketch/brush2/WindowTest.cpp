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
