/*
 * Feeds styled text into the rich text editor, changes it by setters, cursors or key presses, and
 * checks the text, styles and frame that it gives back. The first tests place an editor on a plain
 * widget of known size, while the later ones use the editor that a real board owns, to check
 * deletion, pixels on screen and placement. Runs passed to onShow count characters from one and
 * those read back count from zero, with the end included both ways. The frame follows the surface
 * between onShow and onHide, so geometry checks depend on that order.
 */
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QTextCursor>
#include <chrono>

#include "BoardFixture.h"
#include "HangWatchdog.h"
#include "QBrushRichEditor.h"
#include "sdk/BrushV2Window.h"

namespace {
// The style list exists even when no runs are given, so the editor gets an empty list and not a
// null one. Runs are copied, so the caller's own stay untouched.
std::shared_ptr<BrushV2TextMarker> marker(const QString& text, std::vector<BrushV2TextStyle> runs)
{
    auto m = std::make_shared<BrushV2TextMarker>();
    m->text = text;
    m->styles = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>();
    for (const auto& r : runs) m->styles->push_back(std::make_shared<BrushV2TextStyle>(r));
    return m;
}

// Start and end count from one and both belong to the run: all of "abc" is 1 to 3.
BrushV2TextStyle run(int start, int end, double size)
{
    BrushV2TextStyle s;
    s.start = start;
    s.end = end;
    s.fontSize = size;
    return s;
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scaling test relies on this size: doubling it to 2000 by 1000 doubles the editor's
        // frame.
        surface.resize(1000, 500);
        surface.show();
        editor.create(&surface);
    }
    // Positions count from zero and the end is left out, so 0 to 2 covers the first two
    // characters. Merging keeps the properties that the given format does not set.
    void setFormat(int from, int to, const QTextCharFormat& f)
    {
        QTextCursor c(editor.getCurrentTextView()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(f);
    }
    // Declared before the editor, so it is destroyed after it: members go in reverse order.
    QWidget surface;
    QBrushRichEditor editor{QRectF(), nullptr};
};
}  // namespace

TEST_F(EditorFixture, RunsGoInCountedFromOneAndComeBackFromZero)
{
    // The size has a fraction to show that it is cut, not rounded: 20.6 must give 20 both on
    // screen and when read back, where rounding would give 21.
    BrushV2TextStyle bold = run(1, 3, 20.6);
    bold.isBold = true;
    bold.fontColor = QColor(Qt::red);
    editor.onShow("t1", QRectF(100, 50, 10, 10), marker("abc", {bold}));
    EXPECT_TRUE(editor.isShowing());
    QTextEdit* text = editor.getCurrentTextView();
    EXPECT_EQ(text->toPlainText(), "abc");
    EXPECT_TRUE(editor.frameWidget()->isVisible());
    // The run names no family, so the widget's own choice is the expected value, whatever fonts
    // the machine has.
    const QString family = text->currentFont().family();
    // Shown as large as the board draws it once ended: the run's size is pixels of the board.
    QTextCursor shown(text->document());
    // A cursor's character format is that of the character before it, so position 1 reads the
    // first letter.
    shown.setPosition(1);
    EXPECT_EQ(QFontInfo(shown.charFormat().font()).pixelSize(), 20);

    auto out = editor.getTextMarker();
    EXPECT_EQ(out->text, "abc");
    EXPECT_EQ(out->padding, 2);
    ASSERT_TRUE(out->styles);
    ASSERT_EQ(out->styles->size(), 1u);
    const BrushV2TextStyle& r = *out->styles->front();
    // The run that went in as 1 to 3 comes back as 0 to 2.
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 2);
    EXPECT_EQ(r.family, family);
    EXPECT_EQ(r.fontSize, 20);
    EXPECT_TRUE(r.isBold);
    EXPECT_FALSE(r.isItalic);
    EXPECT_EQ(r.fontColor, QColor(Qt::red));

    // Edited text reads back as typed.
    QTest::keyClicks(text, "d");
    EXPECT_EQ(editor.getTextMarker()->text, "abcd");
    editor.onHide("t1");
    EXPECT_FALSE(editor.isShowing());
    EXPECT_FALSE(editor.frameWidget()->isVisible());
}

TEST_F(EditorFixture, EmptyTextIsBuiltOnASpaceAndMeasuredAsTwo)
{
    // A new text has no characters yet, but its run still carries the size and colour to type
    // with.
    BrushV2TextStyle pink = run(1, 1, 24);
    pink.fontColor = QColor(0xFF, 0x1C, 0xB1);
    editor.onShow("t2", QRectF(10, 20, 0, 0), marker(QString(), {pink}));
    QTextEdit* text = editor.getCurrentTextView();
    EXPECT_TRUE(text->toPlainText().isEmpty());
    const QRectF frame = editor.getTextFrame();
    EXPECT_EQ(frame.topLeft(), QPointF(10, 20));
    // The marker came with a frame of 0 by 0. The editor has to make room by itself, or there
    // would be nothing visible to type into.
    EXPECT_GT(frame.width(), 8);
    EXPECT_GT(frame.height(), 8);
    // Without characters there are no runs, and the list is then null, not empty, so a caller has
    // to check it before use.
    EXPECT_EQ(editor.getTextMarker()->styles, nullptr);
    // Nothing to write over: no change, no failure.
    editor.setUnderLine(false, QColor(), false);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    // A new text's run (the font panel's size and colour) is what the person then types.
    QTest::keyClicks(text, "ab");
    const auto typed = editor.getTextMarker()->styles;
    ASSERT_TRUE(typed && typed->size() == 1u);
    EXPECT_EQ(typed->front()->fontSize, 24);
    EXPECT_EQ(typed->front()->fontColor, QColor(0xFF, 0x1C, 0xB1));
}

TEST_F(EditorFixture, BoldAndItalicNameRulesAndStrikeThroughColours)
{
    editor.onShow("t3", QRectF(0, 0, 10, 10), marker("abcdefgh", {run(1, 8, 20)}));
    QTextCharFormat boldOblique;
    // Style is read from the family name too. This name makes the run bold but not italic, as
    // "Oblique" does not count as italic; the name with "Italic" below does.
    boldOblique.setFontFamilies({QStringLiteral("Helvetica-BoldOblique")});
    setFormat(0, 2, boldOblique);
    QTextCharFormat italicName;
    italicName.setFontFamilies({QStringLiteral("Serif Italic")});
    setFormat(2, 4, italicName);
    editor.setStrikeThroud(true, QColor(), false);  // no colour: black
    // Struck through without a colour of its own.
    QTextCharFormat plainStrike;
    plainStrike.setFontStrikeOut(true);
    plainStrike.setForeground(QColor(Qt::blue));
    QTextCursor c(editor.getCurrentTextView()->document());
    c.setPosition(6);
    c.setPosition(8, QTextCursor::KeepAnchor);
    // setCharFormat replaces the whole format, which drops the black strike colour set above.
    // Merging would keep it, and the fall back to the text colour would not be tested. For the
    // same reason this comes after setStrikeThroud.
    c.setCharFormat(plainStrike);

    auto runs = editor.getTextViewAttribute();
    ASSERT_TRUE(runs);
    // The eight letters hold at least four formats: the bold name, the italic name, the plain
    // middle and the blue end.
    ASSERT_GE(runs->size(), 4u);
    const BrushV2TextStyle& first = *runs->at(0);
    EXPECT_EQ(first.end, 1);
    EXPECT_TRUE(first.isBold);
    EXPECT_FALSE(first.isItalic);
    const BrushV2TextStyle& second = *runs->at(1);
    EXPECT_TRUE(second.isItalic);
    EXPECT_FALSE(second.isBold);
    EXPECT_TRUE(first.isStrikeThroud);
    EXPECT_EQ(first.strikeThroudColor, QColor(Qt::black));
    const BrushV2TextStyle& last = *runs->back();
    EXPECT_EQ(last.end, 7);
    EXPECT_TRUE(last.isStrikeThroud);
    EXPECT_EQ(last.strikeThroudColor, QColor(Qt::blue));  // falls back to the text colour
    EXPECT_FALSE(last.isUnderline);
    // A decoration that is off reads back as transparent, so the flag and the colour agree.
    EXPECT_EQ(last.underlineColor, QColor(Qt::transparent));
}

TEST_F(EditorFixture, DecorationsAndBackgroundComeBackFromTheSetters)
{
    editor.onShow("t4", QRectF(0, 0, 10, 10), marker("xy", {run(1, 2, 20)}));
    editor.setUnderLine(true, QColor(Qt::green), false);
    editor.setBackgroundColor(QColor(255, 255, 0), false);
    editor.setItalic(true, false);
    auto runs = editor.getTextViewAttribute();
    // The setters cover both letters alike, so the text stays a single run.
    ASSERT_EQ(runs->size(), 1u);
    EXPECT_TRUE(runs->front()->isUnderline);
    // The underline comes back in the colour of the text, although green was passed in.
    EXPECT_EQ(runs->front()->underlineColor, runs->front()->fontColor);
    EXPECT_TRUE(runs->front()->isBackgroud);
    EXPECT_EQ(runs->front()->backgroudColor, QColor(255, 255, 0));
    EXPECT_TRUE(runs->front()->isItalic);
    // A colour with zero alpha takes the background away; it is not stored as a see-through one.
    editor.setBackgroundColor(QColor(0, 0, 0, 0), false);
    EXPECT_FALSE(editor.getTextViewAttribute()->front()->isBackgroud);
}

TEST_F(EditorFixture, OverlayScalesWithTheSurfaceWhileEditing)
{
    editor.onShow("t5", QRectF(100, 50, 10, 10), marker("abc", {run(1, 3, 20)}));
    const QRectF before = editor.getTextFrame();
    surface.resize(2000, 1000);
    const QRectF after = editor.getTextFrame();
    EXPECT_DOUBLE_EQ(after.x(), 200);
    EXPECT_DOUBLE_EQ(after.y(), 100);
    // Sizes are rounded up after scaling, so that the text is not cut: a width of 30.3 doubled is
    // 60.6 and becomes 61. The position is scaled without rounding.
    EXPECT_DOUBLE_EQ(after.width(), std::ceil(before.width() * 2));
    EXPECT_DOUBLE_EQ(after.height(), std::ceil(before.height() * 2));
    editor.onHide("t5");
    surface.resize(1000, 500);
    // Had the frame followed the surface back to half its size, x would be 100 again and not 200.
    EXPECT_EQ(editor.getTextFrame(), after);  // not editing: stays
}

// Deleting a board while its text editor is open must not hang the main thread on the render
// thread (which may itself be asking the editor for its text).
TEST_F(BoardFixture, DeletingABoardWithItsEditorOpenReturns)
{
    board->setVisible(true);
    board->setEnabled(true);
    board->changeMode(QBrushHelper::Text);
    auto editor = board->richEditor();
    ASSERT_TRUE(editor);
    editor->onShow("open", QRectF(50, 50, 100, 40), marker("typing", {run(1, 6, 20)}));
    ASSERT_TRUE(editor->isShowing());
    // The click lands on the surface outside the rectangle given to onShow, so the board has input
    // to deal with just before it is deleted.
    QTest::mouseClick(board->window(), Qt::LeftButton, {}, QPoint(200, 200));
    {
        // The inner braces limit the watchdog to the deletion, so a hang is reported under that
        // name and the checks after it are not timed.
        zuv::test::HangWatchdog dog(std::chrono::seconds(120), "deleting the board");
        delete board;
        // The fixture's member would otherwise point to a deleted board.
        board = nullptr;
    }
    EXPECT_TRUE(parent->findChildren<QTextEdit*>().isEmpty());
}

// The text being typed is seen over the board as the X server draws it: black on the board's
// white inside the editor's border, not black on black.
TEST_F(BoardFixture, TheEditorIsSeenOverTheBoard)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    board->setVisible(true);
    auto editor = board->richEditor();
    ASSERT_TRUE(editor);
    editor->onShow("seen", QRectF(50, 50, 100, 40), marker("typing", {run(1, 6, 20)}));
    QFrame* frame = editor->frameWidget();
    ASSERT_TRUE(frame && frame->isVisible());
    // The limit is well above pure black, so that the softened edges of thin letters count as ink
    // too.
    auto dark = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    int white = 0, ink = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage shown = shownUnder(frame);
            white = pixelsWhere(shown, nearWhite);
            ink = pixelsWhere(shown, dark);
            // White must fill more than half of the frame and some ink must show. A black frame
            // fails the first condition and an empty white one the second.
            return white > shown.width() * shown.height() / 2 && ink > 20;
        },
        10000))
        << "white " << white << ", ink " << ink;
}

// Over the surface, the editor keeps to it: it moves and scales with it and hides with it.
TEST_F(BoardFixture, TheEditorKeepsToTheSurface)
{
    board->setVisible(true);
    auto editor = board->richEditor();
    ASSERT_TRUE(editor);
    editor->onShow("kept", QRectF(90, 50, 10, 10), marker("abc", {run(1, 3, 20)}));
    QFrame* frame = editor->frameWidget();
    QWidget* surface = board->window();
    ASSERT_TRUE(frame && surface);
    // Takes the surface's position away from the frame's, which gives a place on the surface that
    // can be compared with getTextFrame. Both positions have to be in the same parent's
    // coordinates for this.
    auto onSurface = [&] { return frame->geometry().translated(-surface->pos()); };
    EXPECT_EQ(onSurface().topLeft(), QPoint(90, 50));
    EXPECT_EQ(onSurface(), editor->getTextFrame().toRect());
    parent->resize(700, 600);  // the surface moves to (2, 122) and shrinks from 900 to 640 wide
    ASSERT_EQ(surface->pos(), QPoint(2, 122));
    EXPECT_EQ(onSurface(), editor->getTextFrame().toRect());
    // The width went from 900 to 640, so x goes from 90 to 90 * 640 / 900 = 64.
    EXPECT_EQ(onSurface().x(), 64);
    parent->resize(700, 700);  // only moves it down
    // The surface is centred in height: 100 more pixels move it down by 50, from 122 to 172. Its
    // width stays the same, so the editor has to move without being scaled.
    ASSERT_EQ(surface->pos(), QPoint(2, 172));
    EXPECT_EQ(onSurface(), editor->getTextFrame().toRect());
    board->setVisible(false);
    // isHidden tells whether the frame itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(frame->isHidden());
    board->setVisible(true);
    EXPECT_FALSE(frame->isHidden());
    editor->onHide("kept");
    board->setVisible(false);
    board->setVisible(true);
    EXPECT_TRUE(frame->isHidden()) << "not editing: stays hidden";
}
