#pragma once

#include <string>
#include <vector>

#include "CursorWindow.h"
#include "icore/RichEdit.h"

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
class EditWindow : public CursorWindow {
public:
    Brush2::RichEditViewBuilder* getRichEditViewBuilder() override { return &viewBuilder; }
    FakeEditBuilder editBuilder;
    Brush2::RichEditViewBuilder viewBuilder{nullptr, &editBuilder};
};

}  // namespace test
