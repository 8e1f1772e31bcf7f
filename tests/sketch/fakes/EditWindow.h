#pragma once

#include <functional>
#include <string>
#include <vector>

#include "icore/RichEdit.h"
#include "icore/Window.h"

namespace test {

// The host's editor as the text shape sees it: every call recorded.
struct FakeEdit : Brush2::AbsRichEdit {
    FakeEdit() : AbsRichEdit(nullptr, false) {}
    void onShow(Brush2::ITextShape* s, int minWidth) override
    {
        calls.push_back("show " + std::to_string(minWidth) + (s ? "" : " null"));
    }
    void onUpdate(Brush2::ITextShape*, int) override { calls.push_back("update"); }
    void onHide(Brush2::ITextShape*, bool save) override { calls.push_back(save ? "hide save" : "hide"); }
    gfx::TextMarker getTextMarker() override { return {}; }
    std::vector<std::string> calls;
};

// A factory of one editor.
struct FakeEditBuilder : Brush2::AbsRichEditBuilder {
    Brush2::AbsRichEdit* create(void*, bool) override { return &edit; }
    void free(Brush2::AbsRichEdit*) override {}
    Brush2::AbsRichEdit* getCurrentAbsRichEdit() override { return &edit; }
    FakeEdit edit;
};

// A window whose editor pool hands out that one editor.
class EditWindow : public Brush2::BaseBrushWindow {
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
    bool enableCursor() override { return true; }
    void setCursor(Brush2::tagBRUSH_CURSOR_TYPE) override {}
    void resetCursor() override {}
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    Brush2::RichEditViewBuilder* getRichEditViewBuilder() override { return &viewBuilder; }
    FakeEditBuilder editBuilder;
    Brush2::RichEditViewBuilder viewBuilder{nullptr, &editBuilder};
};

}  // namespace test
