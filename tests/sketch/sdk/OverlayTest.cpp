/*
 * Exercises the rich text editor that lies over a board window. Most cases show a marker with
 * onShow, change the text or its look through the QTextEdit or the overlay's setters, and read the
 * result back with getTextViewAttribute, getTextMarker or the window's bridge. Runs go in with
 * positions counted from 1 and come back counted from 0, with both ends included; the bridge's
 * core form counts from 1 again. The last two cases cover detaching the editor and calls from
 * another thread, which must return while the main thread is blocked.
 */
#include <QTest>
#include <chrono>
#include <future>
#include <QFontInfo>
#include <QTextEdit>

#include "SdkFixture.h"
#include "icore/TextMarker.h"
#include "sdk/BrushV2RichEditBridge.h"
#include "sdk/BrushV2RichEditImpl.h"
#include "sdk/BrushV2Utils.h"
#include "sdk/BrushV2Window.h"

namespace {

// Both ends are included and counted from 1, so run(2, 2, size) covers just the b of "abc". The
// opaque blue set here serializes to 0xFFFF0000: alpha in the top byte, then blue, green and red.
std::shared_ptr<BrushV2TextStyle> run(int64_t start, int64_t end, double size)
{
    auto style = std::make_shared<BrushV2TextStyle>();
    style->start = start;
    style->end = end;
    style->fontSize = size;
    style->fontColor = QColor::fromRgbF(0, 0, 1, 1);
    return style;
}

// With no runs the marker still carries a style list, an empty one rather than a null pointer.
std::shared_ptr<BrushV2TextMarker> marker(const QString& text, std::vector<std::shared_ptr<BrushV2TextStyle>> runs)
{
    auto m = std::make_shared<BrushV2TextMarker>();
    m->text = text;
    m->scale = 1;
    m->padding = 4;
    m->styles = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>(std::move(runs));
    return m;
}

// The window is created as a child of the fixture's parent widget, so it goes when TearDown resets
// that parent and must not be used afterwards. The overlay is held by shared pointer and may
// outlive the window until the test object itself is destroyed.
class OverlayTest : public SdkFixture {
protected:
    void SetUp() override
    {
        // Creates the parent that the next line hands to the window, so it has to come first.
        SdkFixture::SetUp();
        window = new BrushV2Window(QRect(0, 0, 800, 600), parent.get());
        window->show();
        overlay = window->defaultRichEdit();
        ASSERT_NE(overlay->widget(), nullptr);  // attached when the window was made
        EXPECT_EQ(overlay->widget()->parentWidget(), window);
    }
    QTextEdit* edit() const { return overlay->getCurrentTextView(); }
    BrushV2Window* window = nullptr;
    std::shared_ptr<BrushV2RichEditImpl> overlay;
};

TEST_F(OverlayTest, ShowsTheMarkerAroundTheTextFrame)
{
    overlay->onShow("s1", QRectF(100, 50, 200, 80), marker("abc", {run(2, 2, 12.7)}));
    EXPECT_TRUE(overlay->isShowing());
    // The overlay reaches one unit beyond the text frame on the left, top and right, but not
    // below: x 100 - 1, y 50 - 1, width 200 + 2, height 80 + 1, which leaves the bottom edge at
    // 130.
    EXPECT_EQ(overlay->overlayFrame(), QRectF(99, 49, 202, 81));
    EXPECT_EQ(overlay->widget()->geometry(), QRect(99, 49, 202, 81));
    EXPECT_EQ(overlay->getTextFrame(), QRectF(100, 50, 200, 80));
    EXPECT_EQ(edit()->toPlainText(), QString("abc"));
    auto runs = overlay->getTextViewAttribute();
    ASSERT_EQ(runs.size(), 3u);  // a, b (styled), c
    EXPECT_EQ(runs[1]->start, 1);
    EXPECT_EQ(runs[1]->end, 1);
    // The fraction of 12.7 is dropped, not rounded up.
    EXPECT_DOUBLE_EQ(runs[1]->fontSize, 12.0);
    EXPECT_EQ(BrushV2Utils::serializeColorToUint(runs[1]->fontColor), 0xFFFF0000u);
}

// Sizes are screen points, the widgets' own units: the text shows as large as the board draws it.
TEST_F(OverlayTest, TextSizesAreScreenPoints)
{
    // The run covers all three letters, so looking at the first one is enough to know the size
    // shown.
    overlay->onShow("s1", QRectF(0, 0, 200, 40), marker("abc", {run(1, 3, 12)}));
    auto shownPixels = [&] {
        QTextCursor cursor(edit()->document());
        // A cursor reports the format of the character before it, so position 1 reads the first
        // letter.
        cursor.setPosition(1);
        return QFontInfo(cursor.charFormat().font()).pixelSize();
    };
    EXPECT_EQ(shownPixels(), 12);
    overlay->setFontSize(20, false);
    EXPECT_EQ(shownPixels(), 20);
    auto runs = overlay->getTextViewAttribute();
    // One run means the new size reached the whole text; a letter left at 12 would have split it.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_DOUBLE_EQ(runs[0]->fontSize, 20.0);
}

TEST_F(OverlayTest, RunsOutsideTheTextAreClamped)
{
    // The three runs overlap the text's end, overlap its start, and miss it altogether. Against
    // three letters (2, 99) becomes 2 to 3, read back as 1 to 2. The run at 50 to 60 must leave no
    // trace: had it been pulled onto the last letter, the final size would be 9, not 10.
    overlay->onShow("s1", QRectF(0, 0, 100, 40), marker("abc", {run(2, 99, 10), run(-5, 1, 0), run(50, 60, 9)}));
    EXPECT_EQ(edit()->toPlainText(), QString("abc"));
    auto runs = overlay->getTextViewAttribute();
    ASSERT_FALSE(runs.empty());
    // (2, 99) styles the text from its second character to its end.
    EXPECT_EQ(runs.back()->start, 1);
    EXPECT_EQ(runs.back()->end, 2);
    EXPECT_DOUBLE_EQ(runs.back()->fontSize, 10.0);
}

TEST_F(OverlayTest, AnEmptyTextWithARunEndsEmpty)
{
    overlay->onShow("s1", QRectF(0, 0, 100, 40), marker("", {run(1, 1, 10)}));
    EXPECT_EQ(edit()->toPlainText(), QString(""));
    EXPECT_TRUE(overlay->getTextViewAttribute().empty());
}

// A new text comes with an empty text and the text tool's run: what is typed takes that run's look.
TEST_F(OverlayTest, TextTypedIntoAnEmptyTextTakesItsRun)
{
    auto styled = run(1, 1, 30);
    styled->isBold = true;
    overlay->onShow("s1", QRectF(0, 0, 200, 40), marker("", {styled}));
    edit()->setFocus();
    QTest::keyClicks(edit(), "hi");
    auto runs = overlay->getTextViewAttribute();
    ASSERT_EQ(runs.size(), 1u);
    // Both letters took the same look, so they come back as a single run over positions 0 and 1.
    EXPECT_EQ(runs[0]->end, 1);
    EXPECT_DOUBLE_EQ(runs[0]->fontSize, 30.0);
    EXPECT_TRUE(runs[0]->isBold);
    EXPECT_EQ(BrushV2Utils::serializeColorToUint(runs[0]->fontColor), 0xFFFF0000u);
}

TEST_F(OverlayTest, TypingAndRestylingComeBackAsRuns)
{
    overlay->onShow("s1", QRectF(10, 10, 200, 40), marker("ab", {run(1, 2, 10)}));
    edit()->setFocus();
    // Puts the typed letters after "ab", whatever position onShow left the cursor at.
    edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit(), "cd");
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(0);
    // Moving with the anchor kept selects positions 0 to 2, the letters "ab".
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the selection reaches the editor only once it is set back.
    edit()->setTextCursor(cursor);
    overlay->setBold(true, true);
    overlay->setUnderLine(true, QColor::fromRgbF(1, 0, 0, 1), true);
    overlay->setBackgroundColor(QColor::fromRgbF(0, 1, 0, 1), false);
    // The setters leave the selection in place, so that several can be applied to it in a row.
    EXPECT_EQ(edit()->textCursor().selectionEnd(), 2);
    std::shared_ptr<BrushV2TextMarker> out = overlay->getTextMarker();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->text, QString("abcd"));
    ASSERT_NE(out->styles, nullptr);
    const BrushV2TextStyle& first = *out->styles->front();
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(first.end, 1);
    EXPECT_TRUE(first.isBold);
    EXPECT_TRUE(first.isUnderline);
    // Opaque red has its red in the lowest byte, hence 0xFF0000FF.
    EXPECT_EQ(BrushV2Utils::serializeColorToUint(first.underlineColor), 0xFF0000FFu);
    EXPECT_TRUE(first.isBackgroud);
    const BrushV2TextStyle& last = *out->styles->back();
    // The text is four letters long, so its last position counted from 0 is 3. Its letters c and d
    // lay outside the selection and must have kept their plain look.
    EXPECT_EQ(last.end, 3);
    EXPECT_FALSE(last.isBold);
    EXPECT_FALSE(last.isUnderline);
    EXPECT_EQ(BrushV2Utils::serializeColorToUint(last.underlineColor), 0u);  // clear
    // The bridge reads the same text back in the core's form on the main thread.
    gfx::TextMarker core = window->impl()->bridge()->getTextMarker();
    EXPECT_EQ(core.text.size(), 4);
    ASSERT_GE(core.styles.size(), 1);
    // The same first run as above, now counted from 1: 0 to 1 becomes 1 to 2.
    EXPECT_EQ(core.styles[0].start, 1);
    EXPECT_EQ(core.styles[0].end, 2);
    EXPECT_EQ(static_cast<uint32_t>(core.styles[0].markup.underlineColor), 0xFF0000FFu);
    overlay->onHide("s1");
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_TRUE(overlay->widget()->isHidden());
}

// The look of the text edited before never reaches a shape's text that its runs do not cover:
// the edit ends by reading the look back into the shape.
TEST_F(OverlayTest, TextOutsideTheRunsTakesNoLookFromTheShapeEditedBefore)
{
    // Runs count from 1 but plain counts from 0: run(2, 2, 10) covers the y of "xyz", which leaves
    // positions 0 and 2.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<BrushV2TextStyle>> runs;
        std::vector<int> plain;  // positions (from 0) that no run covers
    } cases[] = {{"no runs", {}, {0, 1, 2}}, {"middle run", {run(2, 2, 10)}, {0, 2}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto styled = run(1, 3, 20);
        // Every flag checked below is switched on for the first shape, so a look that carried over
        // would show in at least one of them.
        styled->isBold = styled->isItalic = styled->isUnderline = styled->isStrikeThroud = styled->isBackgroud = true;
        overlay->onShow("s1", QRectF(0, 0, 100, 40), marker("abc", {styled}));
        edit()->moveCursor(QTextCursor::End);  // the cursor rests in the styled text
        overlay->onHide("s1");
        overlay->onShow("s2", QRectF(0, 0, 100, 40), marker("xyz", c.runs));
        ASSERT_EQ(edit()->toPlainText(), QString("xyz"));
        for (const int at : c.plain) {
            SCOPED_TRACE(at);
            QTextCursor cursor(edit()->document());
            // One past the character, since the format reported is that of the character before
            // the cursor.
            cursor.setPosition(at + 1);
            const QTextCharFormat f = cursor.charFormat();
            EXPECT_LT(f.fontWeight(), int(QFont::Bold));
            EXPECT_FALSE(f.fontItalic());
            EXPECT_FALSE(f.fontUnderline());
            EXPECT_FALSE(f.fontStrikeOut());
            // NoBrush means the format sets no colour of its own, which is stricter than having
            // the default colour.
            EXPECT_EQ(f.foreground().style(), Qt::NoBrush);
            EXPECT_EQ(f.background().style(), Qt::NoBrush);
        }
        overlay->onHide("s2");
    }
}

// Read back: a family named italic in any case is italic, a bold weight is bold, a clear
// background is none; a run of size 0 shows at the editor's current size.
TEST_F(OverlayTest, TheLookIsReadBackByItsNamesAndValues)
{
    overlay->onShow("s1", QRectF(0, 0, 100, 40), marker("abcd", {run(1, 4, 0)}));
    EXPECT_DOUBLE_EQ(overlay->getTextViewAttribute().front()->fontSize, QFontInfo(edit()->currentFont()).pixelSize());
    // Changes one character directly in the document, without the overlay's setters. Merging a
    // format that holds a single property leaves the character's other properties as they were.
    auto format = [&](int at, const std::function<void(QTextCharFormat&)>& change) {
        QTextCursor cursor(edit()->document());
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        change(f);
        cursor.mergeCharFormat(f);
    };
    // The italic property itself is not set here, so the slant can only be found in the family
    // name.
    format(0, [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("Serif ItAlIc")}); });
    format(1, [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    // A brush is present but its colour has zero alpha, so testing for a brush alone would wrongly
    // report a background.
    format(2, [](QTextCharFormat& f) { f.setBackground(QColor(Qt::transparent)); });
    format(3, [](QTextCharFormat& f) { f.setBackground(QColor(Qt::green)); });
    const auto runs = overlay->getTextViewAttribute();
    // Neighbouring letters now differ in look, so each is a run of its own and runs[i] describes
    // letter i.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0]->isItalic);
    EXPECT_FALSE(runs[0]->isBold);
    EXPECT_TRUE(runs[1]->isBold);
    EXPECT_FALSE(runs[1]->isItalic);
    EXPECT_FALSE(runs[2]->isBackgroud);
    EXPECT_EQ(BrushV2Utils::serializeColorToUint(runs[2]->backgroudColor), 0u);
    EXPECT_TRUE(runs[3]->isBackgroud);

    // Bold asked for an empty selection changes no text and keeps the cursor where it was.
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(2);
    edit()->setTextCursor(cursor);
    overlay->setBold(true, true);
    EXPECT_EQ(edit()->textCursor().position(), 2);
    EXPECT_FALSE(edit()->textCursor().hasSelection());
    // Index 2 is the c right after the cursor; the b before it was already bold.
    EXPECT_FALSE(overlay->getTextViewAttribute()[2]->isBold);
}

TEST_F(OverlayTest, GrowsWhileTypingAndNeverShrinks)
{
    overlay->onShow("s1", QRectF(10, 10, 200, 30), marker("x", {}));
    const double start = overlay->overlayFrame().height();
    edit()->setFocus();
    // Six returns after "x" make seven lines, more than the initial height of 30 can hold.
    for (int i = 0; i < 6; ++i) QTest::keyClick(edit(), Qt::Key_Return);
    const double grown = overlay->overlayFrame().height();
    EXPECT_GT(grown, start);
    edit()->clear();
    EXPECT_EQ(overlay->overlayFrame().height(), grown);
}

TEST_F(OverlayTest, FollowsTheWindowWhileEditing)
{
    // The overlay scales with the window relative to its size while editing, so the starting size
    // is settled before the text is shown.
    window->resize(800, 600);
    QApplication::processEvents();
    overlay->onShow("s1", QRectF(101, 51, 198, 79), marker("x", {}));  // overlay frame (100, 50, 200, 80)
    window->resize(1600, 1200);
    QApplication::processEvents();
    // Both sides of the window doubled, and so did every part of the frame: (100, 50, 200, 80)
    // times 2.
    EXPECT_EQ(overlay->overlayFrame(), QRectF(200, 100, 400, 160));
    overlay->onHide("s1");
    window->resize(800, 600);
    QApplication::processEvents();
    // Hidden, the overlay no longer follows: halving the window leaves the frame as it was.
    EXPECT_EQ(overlay->overlayFrame(), QRectF(200, 100, 400, 160));
}

TEST_F(OverlayTest, TheRenderSideNeverWaitsForTheMainThread)
{
    overlay->onShow("s1", QRectF(0, 0, 100, 40), marker("hi", {}));
    MacRichEditBridge* bridge = window->impl()->bridge();
    const gfx::TextMarker onMain = bridge->getTextMarker();
    ASSERT_EQ(onMain.text.size(), 2);
    // The main thread blocks here, as it does while it waits for the render thread.
    auto other = std::async(std::launch::async, [bridge] {
        bridge->create(nullptr, false);
        bridge->free(bridge);
        return bridge->getTextMarker().text.size();
    });
    // Blocking here keeps the main event loop from running, so a bridge call that waited for work
    // on the main thread could not finish and would run into the five seconds.
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(other.get(), 2);  // the text captured on the main thread
    QApplication::processEvents();
    EXPECT_EQ(overlay->widget(), nullptr);  // free detached it, later, on the main thread
}

TEST_F(OverlayTest, DestroyDetachesIt)
{
    // Called on the main thread, destroy detaches the widget before it returns; no events need to
    // be processed first.
    overlay->destroy();
    EXPECT_EQ(overlay->widget(), nullptr);
    EXPECT_EQ(overlay->getTextMarker(), nullptr);  // never shown
}

}  // namespace
