#include <gtest/gtest.h>

#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/shape/TextShape.h"
#include "brush2/shape/factory/ShapeFactory.h"
#include "icore/Window.h"

using namespace Brush2;

namespace {

gfx::TextMarker marker(const std::u16string& text, float size)
{
    gfx::TextMarker m;
    m.text.setData(reinterpret_cast<const short*>(text.data()), static_cast<int>(text.size()));
    gfx::TextStyleField run;
    run.start = 0;
    run.end = static_cast<int>(text.size()) - 1;
    run.markup.fontSizeF = size;
    run.markup.bold = true;
    run.markup.family = "Noto Sans";
    m.styles.push_back(run);
    return m;
}

}  // namespace

TEST(Text, BoxStartsOneUnitWideAndSizesFollowTheView)
{
    test::Page page;  // view 1000 wide
    TextShape text(page.context());
    text.init(Point(200, 40));
    Point a, b;
    text.getBounds(&a, &b);
    EXPECT_FLOAT_EQ(a.x, 200);
    EXPECT_FLOAT_EQ(b.y, 41);
    Point lt(0, 0), rb(300, 100);
    text.remoteUpdateText(lt, rb, marker(u"hi", 0.02f));
    EXPECT_FLOAT_EQ(text.getTextMarker(true).styles[0].markup.fontSizeF, 32);  // on a 1600-pixel reference
    EXPECT_FLOAT_EQ(text.getTextMarker(false).styles[0].markup.fontSizeF,
                    20);  // whole view pixels for the editor
}

// UTF-16 text with a character outside the basic plane and two runs survives the record.
TEST(Text, RecordKeepsUtf16TextAndRuns)
{
    test::Page page;
    TextShape text(page.context());
    const std::u16string words = u"h\u00e9llo \U0001F600!";
    gfx::TextMarker m = marker(words, 0.03f);
    gfx::TextStyleField second = m.styles[0];
    second.start = 6;
    second.markup.italic = true;
    m.styles.push_back(second);
    Point lt(10, 10), rb(200, 60);
    text.remoteUpdateText(lt, rb, m);
    BrushProto::Shape rec;
    text.serialize(rec);
    EXPECT_EQ(rec.GetExtension(BrushProto::textShape).textmarker().text(), "h\xc3\xa9llo \xf0\x9f\x98\x80!");
    auto back =
        std::dynamic_pointer_cast<TextShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    const gfx::TextMarker& got = *back->getTextMarkerPtr();
    EXPECT_EQ(got.text.size(), 9);  // the emoji is two UTF-16 units
    ASSERT_EQ(got.styles.size(), 2);
    EXPECT_TRUE(got.styles[1].markup.italic);
    EXPECT_EQ(std::string(got.styles[0].markup.family.c_str()), "Noto Sans");
    EXPECT_FLOAT_EQ(got.styles[0].markup.fontSizeF, 0.03f);
}

// The editor bridge holds view, page and shape id; a shape removed meanwhile gets nothing.
TEST(Text, EditedTextFindsNoShapeOnceItIsRemoved)
{
    test::ViewPage page(301);
    test::onRender([&] {
        auto text = std::make_shared<TextShape>(page.context());
        text->init(Point(10, 10));
        page.scene()->addShape(text, false);
        const TextEditTarget target = TextEditTarget::of(*text);
        EXPECT_TRUE(target.apply(0, 0, 100, 50, marker(u"first", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
        page.scene()->removeShape(text);
        EXPECT_FALSE(target.apply(0, 0, 100, 50, marker(u"second", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
    });
}

namespace {

// The host's editor as the text shape sees it: every call recorded.
struct FakeEdit : AbsRichEdit {
    FakeEdit() : AbsRichEdit(nullptr, false) {}
    void onShow(ITextShape* s, int minWidth) override { calls.push_back("show " + std::to_string(minWidth) + (s ? "" : " null")); }
    void onUpdate(ITextShape*, int) override { calls.push_back("update"); }
    void onHide(ITextShape*, bool save) override { calls.push_back(save ? "hide save" : "hide"); }
    gfx::TextMarker getTextMarker() override { return {}; }
    std::vector<std::string> calls;
};

struct FakeEditBuilder : AbsRichEditBuilder {
    AbsRichEdit* create(void*, bool) override { return &edit; }
    void free(AbsRichEdit*) override {}
    AbsRichEdit* getCurrentAbsRichEdit() override { return &edit; }
    FakeEdit edit;
};

class EditWindow : public BaseBrushWindow {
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
    void setAbsRichEditBuilder(AbsRichEditBuilder*) override {}
    AbsRichEdit* getAbsRichEdit() override { return nullptr; }
    bool enableCursor() override { return true; }
    void setCursor(tagBRUSH_CURSOR_TYPE) override {}
    void resetCursor() override {}
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    RichEditViewBuilder* getRichEditViewBuilder() override { return &viewBuilder; }
    FakeEditBuilder editBuilder;
    RichEditViewBuilder viewBuilder{nullptr, &editBuilder};
};

}  // namespace

TEST(Text, EditViewHidesTheShapeWhileTheHostEdits)
{
    test::ViewPage page(302);
    EditWindow window;
    test::onRender([&] {
        page.view->bindWindow(&window);
        auto text = std::make_shared<TextShape>(page.context());
        text->init(Point(10, 10));
        page.scene()->addShape(text, false);
        text->showEditView("me");
        EXPECT_TRUE(text->isShowEditView());
        EXPECT_FALSE(text->getVisible());
        Point lt(0, 0), rb(100, 50);
        text->remoteUpdateText(lt, rb, marker(u"peer", 0.02f));
        text->hideEditView(true, "me");
        EXPECT_FALSE(text->isShowEditView());
        EXPECT_TRUE(text->getVisible());
        text->updateEditView();  // no editor any more: nothing reaches the host
        const std::string minWidth = std::to_string(text->getMinWidth());
        EXPECT_EQ(window.editBuilder.edit.calls, (std::vector<std::string>{"show " + minWidth, "update", "hide save"}));
        // A shape that goes while its editor is shown hands the editor back unsaved.
        text->showEditView("me");
        page.scene()->removeShape(text);
        text.reset();
        EXPECT_EQ(window.editBuilder.edit.calls.back(), "hide");
        page.view->unbindWindow();
    });
}

TEST(Text, WithoutAHostEditorTheShapeStillHidesAndShows)
{
    test::Page page;
    TextShape text(page.context());
    text.init(Point(0, 0));
    text.showEditView("me");
    EXPECT_FALSE(text.getVisible());
    text.hideEditView(false, "me");
    EXPECT_TRUE(text.getVisible());
}

TEST(Text, WholeTextStyles)
{
    test::Page page;
    TextShape text(page.context());
    Point lt(0, 0), rb(100, 50);
    gfx::TextMarker m = marker(u"ab", 0.02f);
    m.styles.push_back(m.styles[0]);
    m.styles[1].markup.backgroundColor = 0x123;
    text.remoteUpdateText(lt, rb, m);
    text.updateAllFontSize(0.05f);
    text.updateAllFontColor(0xFF00FF);
    text.updateAllFontBold(false);
    text.updateAllFontItalic(true);
    text.updateAllFontUnderline(true);
    const gfx::StyleVector& runs = text.getTextMarkerPtr()->styles;
    ASSERT_EQ(runs.size(), 2);
    for (unsigned i = 0; i < 2; ++i) {
        const gfx::Markup& r = runs[i].markup;
        EXPECT_FLOAT_EQ(r.fontSizeF, 0.05f);
        EXPECT_EQ(r.fontColor, 0xFF00FF);
        EXPECT_EQ(r.overlineColor, 0xFF00FF);
        EXPECT_EQ(r.strikethroughColor, 0xFF00FF);
        EXPECT_EQ(r.underlineColor, 0xFF00FF);
        EXPECT_FALSE(r.bold);
        EXPECT_TRUE(r.italic);
        EXPECT_TRUE(r.underline);
    }
    EXPECT_EQ(runs[1].markup.backgroundColor, 0x123);  // the background stays
}

// The host's empty answer keeps a space while the editor is still shown; once it is closed, an
// empty text deletes itself from its page.
TEST(Text, EmptiedTextDeletesItselfOnceTheEditorIsClosed)
{
    test::ViewPage page(303);
    test::onRender([&] {
        auto text = std::make_shared<TextShape>(page.context());
        text->init(Point(10, 10));
        page.scene()->addShape(text, false);
        text->setEditViewShown(true);
        text->platformUpdateText(0, 0, 100, 50, marker(u"", 0.02f));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 1);
        EXPECT_NE(page.scene()->findShape(text->getShapeId()), nullptr);
        text->setEditViewShown(false);
        gfx::TextMarker empty;
        text->platformUpdateText(0, 0, 100, 50, empty);
        EXPECT_EQ(page.scene()->findShape(text->getShapeId()), nullptr);
    });
}
