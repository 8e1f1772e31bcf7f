/*
 * Gives code under test a host window that reports a fixed size of 1000 by 500 at ratio 1 and
 * keeps cursor changes in one ordered list. The remaining window calls do nothing, or answer with
 * a constant, false or null.
 */
#pragma once

#include <functional>
#include <vector>

#include "icore/Window.h"

namespace test {

// Records the cursors it is given.
class CursorWindow : public Brush2::BaseBrushWindow {
public:
    void* getWindowId() override { return nullptr; }
    int getWidth() override { return 1000; }
    int getHeight() override { return 500; }
    float getHiDpiRatio() override { return 1; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    bool moveWindow(int, int, int, int) override { return false; }
    bool setWindowPos(void*, int, int, int, int, unsigned) override { return false; }
    void setEnableTransparent(bool) override {}
    bool getEnableTransparent() override { return false; }
    void setAbsRichEditBuilder(Brush2::AbsRichEditBuilder*) override {}
    Brush2::AbsRichEdit* getAbsRichEdit() override { return nullptr; }
    bool enableCursor() override { return cursors; }
    void setCursor(Brush2::tagBRUSH_CURSOR_TYPE c) override { set.push_back(c); }
    // A reset goes into the same list as 0, so a test sees where it fell among the cursors that
    // were set.
    void resetCursor() override { set.push_back(0); }
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    Brush2::RichEditViewBuilder* getRichEditViewBuilder() override { return nullptr; }
    bool cursors = true;
    std::vector<int> set;
};

}  // namespace test
