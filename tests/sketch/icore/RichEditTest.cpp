/*
 * Checks the pool that lends out text editor views and the view that forwards show, update and
 * hide to a platform editor. The pool asks the factory for an editor only when no returned one is
 * free, and hands its editors back to the factory by the time it is gone. Fakes count the calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "icore/RichEdit.h"

using namespace Brush2;

namespace {
class CountingEdit : public AbsRichEdit {
public:
    CountingEdit() : AbsRichEdit(nullptr, false) {}
    void onShow(ITextShape*, int) override { ++shows; }
    void onUpdate(ITextShape*, int) override { ++updates; }
    void onHide(ITextShape* shape, bool) override {
        ++hides;
        lastHidden = shape;
    }
    gfx::TextMarker getTextMarker() override { return {}; }
    int shows = 0, updates = 0, hides = 0;
    ITextShape* lastHidden = nullptr;
};

class Factory : public AbsRichEditBuilder {
public:
    AbsRichEdit* create(void*, bool) override {
        edits.push_back(new CountingEdit);
        return edits.back();
    }
    // The factory both creates and deletes the editors, so a pool must return each one exactly
    // once; the count shows this.
    void free(AbsRichEdit* edit) override {
        ++freed;
        delete edit;
    }
    AbsRichEdit* getCurrentAbsRichEdit() override { return nullptr; }
    std::vector<CountingEdit*> edits;
    int freed = 0;
};

class FakeShape : public ITextShape {
public:
    gfx::BString getId() override { return "t"; }
    int getSceneId() override { return 0; }
    int getBusinessId() override { return 0; }
    void getRect(float&, float&, float&, float&) override {}
    gfx::TextMarker getText() override { return {}; }
    bool getWordWarp() override { return false; }
    void platformUpdateText(float, float, float, float, gfx::TextMarker) override {}
};
}  // namespace

TEST(RichEditViewBuilder, ReusesTheReturnedEditorAndFreesPooledOnes) {
    // The factory and shape are declared outside the block because the pool still calls the
    // factory while it is destroyed.
    Factory factory;
    FakeShape shape;
    {
        RichEditViewBuilder pool(nullptr, &factory);
        RichEditView* first = pool.getRichEdit(false);
        first->onShow(&shape, 10);
        first->onHide(true);
        pool.free(first);
        RichEditView* second = pool.getRichEdit(true);
        EXPECT_EQ(factory.edits.size(), 1u);
        // The view's onHide takes no shape, so the editor received the one remembered from onShow.
        EXPECT_EQ(factory.edits[0]->lastHidden, &shape);
        // The second view is still on loan, so a new editor has to be created.
        RichEditView* third = pool.getRichEdit(true);
        EXPECT_EQ(factory.edits.size(), 2u);
        pool.free(second);
        pool.free(third);
    }
    EXPECT_EQ(factory.freed, 2);
}

// With no factory the pool still returns a usable view whose editor is null, and its calls do
// nothing.
TEST(RichEditViewBuilder, WithoutFactoryOrShapeNothingIsCalled) {
    RichEditViewBuilder pool(nullptr, nullptr);
    RichEditView* view = pool.getRichEdit(false);
    EXPECT_EQ(view->getRichEdit(), nullptr);
    FakeShape shape;
    view->onShow(&shape, 1);
    view->onUpdate(&shape, 1);
    view->onHide(false);
    pool.free(view);

    CountingEdit edit;
    RichEditView direct(&edit);
    // A null shape stops the show before it reaches the editor, but a later update with a real
    // shape still gets through.
    direct.onShow(nullptr, 5);
    EXPECT_EQ(edit.shows, 0);
    direct.onUpdate(&shape, 5);
    EXPECT_EQ(edit.updates, 1);
}
