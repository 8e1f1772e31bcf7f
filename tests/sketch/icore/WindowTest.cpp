/*
 * Checks the state a window keeps by itself: its defaults, the bound view and the list of size
 * listeners. The fake supplies fixed answers for the platform calls, so what is tested is the base
 * class. Listeners run in the order they were added, until the list is cleaned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "icore/Window.h"

namespace {
class TestWindow : public Brush2::BaseBrushWindow {
public:
    void* getWindowId() override { return nullptr; }
    int getWidth() override { return 640; }
    int getHeight() override { return 480; }
    float getHiDpiRatio() override { return 1; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    bool moveWindow(int, int, int, int) override { return false; }
    bool setWindowPos(void*, int, int, int, int, unsigned) override { return false; }
    void setEnableTransparent(bool) override {}
    bool getEnableTransparent() override { return false; }
    void setAbsRichEditBuilder(Brush2::AbsRichEditBuilder*) override {}
    Brush2::AbsRichEdit* getAbsRichEdit() override { return nullptr; }
    bool enableCursor() override { return true; }
    void setCursor(Brush2::tagBRUSH_CURSOR_TYPE) override {}
    void resetCursor() override {}
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    Brush2::RichEditViewBuilder* getRichEditViewBuilder() override { return nullptr; }
};
}  // namespace

TEST(BaseBrushWindow, DefaultsBindingAndSizeListenersInOrder) {
    TestWindow window;
    EXPECT_EQ(window.getRichEditViewBgColor(), 0xFFFFFFu);
    EXPECT_EQ(window.getTransparentWindow(), 0);
    EXPECT_EQ(window.getContext(), nullptr);
    EXPECT_FALSE(window.isBind());
    // This is not a real view, so the pointer may be stored and compared but not dereferenced. A
    // bindView that called into the view would break this test.
    auto* fakeView = reinterpret_cast<Brush2::BaseBrushView*>(&window);
    window.bindView(fakeView);
    EXPECT_EQ(window.getBrushView(), fakeView);
    window.unbindView();
    EXPECT_FALSE(window.isBind());

    std::vector<int> order;
    // Each listener receives the window that changed, so one callback could serve several windows.
    window.addSizeChangeListener([&](gfx::IWindow* w) {
        EXPECT_EQ(w, &window);
        order.push_back(1);
    });
    // Calling an empty std::function throws std::bad_function_call, so it must not reach the loop
    // in onSizeChange.
    window.addSizeChangeListener({});  // ignored
    window.addSizeChangeListener([&](gfx::IWindow*) { order.push_back(2); });
    window.onSizeChange();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    window.cleanSizeChangeListener();
    // After the clean this call reaches no listener, so the order still has its two entries.
    window.onSizeChange();
    EXPECT_EQ(order.size(), 2u);
}
