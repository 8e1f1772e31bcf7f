#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "../fakes/EditWindow.h"
#include "brush2/callback/BrushShapeCallback.h"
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

// A peer's size past the int range gives the editor the largest whole size of its sign, not a
// wrapped one (a huge positive size came out negative).
TEST(Text, EditorSizeOfAFarSizeSaturates)
{
    const struct {
        float size, want;
    } cases[] = {{0.02f, 20}, {1e7f, 536870912}, {-1e7f, -536870912}};
    test::Page page;  // view 1000 wide
    for (const auto& c : cases) {
        TextShape text(page.context());
        text.init(Point(0, 0));
        Point lt(0, 0), rb(300, 100);
        text.remoteUpdateText(lt, rb, marker(u"hi", c.size));
        EXPECT_FLOAT_EQ(text.getTextMarker(false).styles[0].markup.fontSizeF, c.want) << c.size;
    }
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

// Word wrap comes back with the record (its kind flags carry it): read back off, a wrapped
// paragraph was drawn on one line out past its box.
TEST(Text, RecordKeepsWordWrap)
{
    for (bool wrap : {true, false}) {
        test::Page page;
        TextShape text(page.context());
        text.setWordWarp(wrap);
        Point lt(10, 10), rb(200, 60);
        text.remoteUpdateText(lt, rb, marker(u"a long line", 0.03f));
        BrushProto::Shape rec;
        text.serialize(rec);
        auto back =
            std::dynamic_pointer_cast<TextShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getWordWarp(), wrap);
        EXPECT_EQ(back->getMetaType(), wrap ? 3 : 1);
    }
}

// Padding and scale come from the record only when it carries them.
TEST(Text, RecordWithoutPaddingOrScaleKeepsTheDefaults)
{
    test::Page page;
    TextShape text(page.context());
    Point lt(10, 10), rb(200, 60);
    text.remoteUpdateText(lt, rb, marker(u"hi", 0.03f));
    BrushProto::Shape rec;
    text.serialize(rec);
    BrushProto::TextMarker* m = rec.MutableExtension(BrushProto::textShape)->mutable_textmarker();
    m->clear_padding();
    m->clear_scale();
    auto read = [&] {
        auto back =
            std::dynamic_pointer_cast<TextShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
        gfx::TextMarker none;
        none.padding = none.scale = -1;
        return back ? *back->getTextMarkerPtr() : none;
    };
    EXPECT_FLOAT_EQ(read().padding, 20);
    EXPECT_FLOAT_EQ(read().scale, 1);
    m->set_padding(7);
    m->set_scale(2);
    EXPECT_FLOAT_EQ(read().padding, 7);
    EXPECT_FLOAT_EQ(read().scale, 2);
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

// An edit that ends after its board went reaches nothing: the next board under the same business
// id (a rejoin, its catch-up bringing back the same shape) is not the one that was edited.
TEST(Text, EditedTextReachesNoLaterBoardOfTheSameId)
{
    auto textOn = [](test::ViewPage& page) {
        auto text = std::make_shared<TextShape>(page.context());
        text->init(Point(10, 10));
        text->setShapeId("the-text");
        page.scene()->addShape(text, false);
        return text;
    };
    std::optional<TextEditTarget> target;
    {
        test::ViewPage first(303);
        test::onRender([&] { target = TextEditTarget::of(*textOn(first)); });
    }
    test::ViewPage next(303);
    test::onRender([&] {
        std::shared_ptr<TextShape> text = textOn(next);
        ASSERT_EQ(text->getSceneId(), target->sceneId);
        EXPECT_FALSE(target->apply(0, 0, 100, 50, marker(u"late", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 0);
        EXPECT_TRUE(TextEditTarget::of(*text).apply(0, 0, 100, 50, marker(u"own", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 3);
    });
}

using test::EditWindow;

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
        // Unbound from the window (whose editors may go with it), the shape lets its wrapper go
        // without touching the editor, on hiding and on going.
        const size_t calls = window.editBuilder.edit.calls.size();
        for (bool hideFirst : {true, false}) {
            auto other = std::make_shared<TextShape>(page.context());
            other->init(Point(10, 10));
            page.view->bindWindow(&window);
            other->showEditView("me");
            page.view->unbindWindow();
            if (hideFirst) other->hideEditView(true, "me");
        }
        EXPECT_EQ(window.editBuilder.edit.calls.size(), calls + 2);  // the two shows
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

// A text saved while the host edits it is written as shown: the editor only stands in for it.
TEST(Text, RecordOfATextUnderEditIsShown)
{
    test::Page page;
    TextShape text(page.context());
    text.init(Point(0, 0));
    text.showEditView("me");
    BrushProto::Shape rec;
    text.serialize(rec);
    EXPECT_TRUE(rec.visible());
    auto back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getVisible());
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

namespace {

// A text on a real view (1000 wide, padding 8.33125 px) whose world lays text out at 40 px per
// UTF-16 unit and 20 px per line.
struct LaidOut {
    explicit LaidOut(int id, bool wrap) : page(id)
    {
        test::onRender([&] {
            page.builder->textures.advance = 40;
            text = std::make_shared<TextShape>(page.context());
            text->setWordWarp(wrap);
            text->init(Point(100, 100));
            text->setMouseUp(true);
        });
    }
    ~LaidOut()
    {
        test::onRender([&] { text.reset(); });
    }
    void put(const std::u16string& words, float x1, float y1, float x2, float y2)
    {
        Point lt(x1, y1), rb(x2, y2);
        text->remoteUpdateText(lt, rb, marker(words, 0.02f));
    }
    std::vector<float> rect()
    {
        float x, y, w, h;
        text->getRect(x, y, w, h);
        return {x, y, w, h};
    }
    // An anchor drag as the anchor operation makes it: saved, moved, checked.
    bool drag(int anchor, Point to)
    {
        text->beforeModify(anchor);
        text->moveAnchorTo(anchor, to);
        return text->afterModify(anchor, true);
    }
    test::ViewPage page;
    std::shared_ptr<TextShape> text;
};

constexpr float kPad = 0.00833125f * 1000;

void expectRect(const std::vector<float>& got, std::vector<float> want)
{
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.05) << "at " << i;
}

}  // namespace

// The laid-out text sizes the box: without word wrap to the text's width, with it to the
// dragged width, padded on both sides either way; a text too wide for its box is refused only
// with word wrap.
TEST(TextLayout, BoxFollowsTheLaidOutText)
{
    struct Case {
        bool wrap;
        std::u16string words;
        float dragWidth;
        std::vector<float> rect;
        bool refused;
    } cases[] = {
        {false, u"hello", 300, {0, 0, 200 + 2 * kPad, 20 + 2 * kPad}, false},
        {true, u"hello", 300, {0, 0, 300, 20 + 2 * kPad}, false},
        {true, u"hello world!", 160 + 2 * kPad, {0, 0, 160 + 2 * kPad, 60 + 2 * kPad}, false},
        {true, u"hi", 2 * kPad + 30, {0, 0, 2 * kPad + 40, 40 + 2 * kPad}, true},  // one unit does not fit
        {true, u"hi", 2 * kPad - 1, {0, 0, 2 * kPad + 40, 40 + 2 * kPad}, true},  // narrower than the padding
    };
    int id = 310;
    for (const Case& c : cases) {
        LaidOut t(id++, c.wrap);
        test::onRender([&] {
            t.put(c.words, 0, 0, c.dragWidth, 100);
            expectRect(t.rect(), c.rect);
            EXPECT_EQ(t.text->autoLayer(false), c.refused);
        });
    }
}

// After the creating release, an anchor drag that crosses the other side or that the layout
// refuses is rolled back; a drag the text can take is kept and the box fits the text again.
TEST(TextLayout, AnchorResizesTheTextCannotTakeRollBack)
{
    LaidOut t(320, true);
    test::onRender([&] {
        t.put(u"hello world!", 0, 0, 300, 100);
        const std::vector<float> before = t.rect();
        EXPECT_FALSE(t.drag(ANCHOR_RIGHT, Point(-50, 18)));  // right edge left of the old left edge
        expectRect(t.rect(), before);
        EXPECT_FALSE(t.drag(ANCHOR_RIGHT, Point(2 * kPad + 30, 18)));  // no unit fits any more
        expectRect(t.rect(), before);
        EXPECT_TRUE(t.drag(ANCHOR_RIGHT, Point(160 + 2 * kPad, 18)));
        // Three lines now; the box kept its vertical middle while the anchor dragged it.
        expectRect(t.rect(), {0, -10, 160 + 2 * kPad, 60 + 2 * kPad});
        EXPECT_EQ(t.page.builder->textures.capacity, TextShape::kLineCapacity);
    });
}

// Until the creating pointer is released, and without a bound world, the box is not laid out.
TEST(TextLayout, NoLayoutWithoutAWorldOrBeforeTheRelease)
{
    LaidOut t(321, true);
    test::onRender([&] {
        t.page.builder->world = nullptr;
        t.put(u"hello", 0, 0, 300, 100);
        expectRect(t.rect(), {0, 0, 300, 100});
        EXPECT_TRUE(t.drag(ANCHOR_RIGHT, Point(-50, 50)));  // no world: nothing to check against
        EXPECT_FALSE(t.text->autoLayer(true));
    });
}

// A released text draws through the text component: its runs in view pixels, its padded bound.
TEST(TextLayout, DrawsThroughTheTextComponent)
{
    LaidOut t(322, false);
    test::onRender([&] {
        t.put(u"hello", 0, 0, 300, 100);
        t.page.log.take();
        t.text->rebuild();
        t.text->onDraw();
        const std::vector<float> r = t.rect();
        const int left = static_cast<int>(kPad), w = static_cast<int>(r[2] - 2 * kPad),
                  h = static_cast<int>(r[3] - 2 * kPad);
        const std::vector<std::string> calls = t.page.log.take();
        const std::vector<std::string> tail(calls.end() - 6, calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"text.layout(200,20)", "text.show", "text.stable(2)", "text.text",
                                                  test::fmt("text.bound(%g,%g,%g,%g)", left, left, left + w, left + h),
                                                  test::fmt("text.position(%g,%g)", left, left)}));
        auto* comp = static_cast<test::RecordingText*>(t.text->getTextComp(false));
        ASSERT_NE(comp, nullptr);
        EXPECT_FLOAT_EQ(comp->text.styles[0].markup.fontSizeF, 20);  // 0.02 of the view width
        t.text->setVisible(false);  // hidden for the editor: the component goes
        EXPECT_EQ(t.text->getTextComp(false), nullptr);
        EXPECT_EQ(t.page.log.calls.back(), "text.delete");
    });
}

// A peer's wrapped text wider than the int range still draws: its bound keeps left of right
// (the wrapped width turned it inside out and the text was dropped).
TEST(TextLayout, FarWideBoxStillDraws)
{
    LaidOut t(324, true);
    test::onRender([&] {
        t.put(u"hello", 0, 0, 3e9f, 100);
        t.page.log.take();
        t.text->rebuild();
        t.text->onDraw();
        const int left = static_cast<int>(kPad), h = static_cast<int>(t.rect()[3] - 2 * kPad);
        const std::vector<std::string> calls = t.page.log.take();
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            test::fmt("text.bound(%g,%g,%g,%g)", left, left, left + 536870912, left + h)),
                  calls.end())
            << testing::PrintToString(calls);
    });
}

// A peer lays the sender's frame out again: the box it gets is the sender's (it used to narrow
// by twice the padding on every layout).
TEST(TextLayout, LayingTheSameFrameOutAgainKeepsTheBox)
{
    LaidOut t(323, true);
    test::onRender([&] {
        t.put(u"hello world!", 0, 0, 300, 100);
        const std::vector<float> sent = t.rect();
        t.put(u"hello world!", sent[0], sent[1], sent[0] + sent[2], sent[1] + sent[3]);
        expectRect(t.rect(), sent);
        EXPECT_FALSE(t.text->autoLayer(true));
        expectRect(t.rect(), sent);
    });
}

// Shape notifications carry the text with sizes on a 1600-pixel reference; removals carry none.
TEST(Text, NotificationsCarryTheText)
{
    struct Seen : BrushShapeCallback {
        std::vector<std::pair<int, float>> got;  // operation type, first run's size (-1: no text)
        void onShapeCreate(int, const char*) override {}
        void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource) override
        {
            got.emplace_back(info->operationType,
                             info->textMarker ? info->textMarker->styles[0].markup.fontSizeF : -1.0f);
        }
        void onSelectNothing() override {}
    } seen;
    test::ViewPage page(305);
    test::onRender([&] {
        page.view->setBrushShapeCallback(&seen);
        TextShape text(page.context());
        Point lt(0, 0), rb(100, 50);
        text.remoteUpdateText(lt, rb, marker(u"hi", 0.02f));
        text.onShapeChanged(6, true, "me");
        text.onShapeChanged(4, true, "me");
        page.view->setBrushShapeCallback(nullptr);
    });
    EXPECT_EQ(seen.got, (std::vector<std::pair<int, float>>{{6, 32.0f}, {4, -1.0f}}));
}
