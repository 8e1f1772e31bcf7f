/*
 * Exercises the SideBar in both directions: board feedback that must check buttons and update
 * panels, and clicks that must reach the board. The fixture hands one FakeBoard to both the
 * services and the bar, so the calls recorded in board show what was sent and in which order,
 * while svc records events, logs and prompts. Panel tests send Enter and Leave events directly and
 * place the real cursor, because the delayed hide looks at where the pointer is. Many tests clear
 * the recorded lists midway so that only the next step is compared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QTest>

#include "ClassroomFakes.h"
#include "SideBar.h"
#include "buttons/MarkLabel.h"
#include "buttons/ZUVMarkButton.h"

namespace {

class SideBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc.board = &board;
        area.resize(800, 600);
        bar = new SideBar(&area);
        bar->setBrushHelper(&board);
        bar->move(740, 100);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    QString checked() const
    {
        // With no button checked the result is an empty string, which matches none of the expected
        // names.
        QAbstractButton* b = bar->buttonGroup()->checkedButton();
        return b ? b->objectName() : QString();
    }
    void send(QObject* o, QEvent::Type type)
    {
        QEvent e(type);
        QApplication::sendEvent(o, &e);
    }

    // area is declared after the fakes and so is destroyed first, taking the bar with it while
    // both fakes are still alive.
    FakeClassroomServices svc;
    FakeBoard board;
    QWidget area;
    SideBar* bar = nullptr;
};

TEST_F(SideBarTest, BoardFeedbackChecksButtonsAndPanels)
{
    // Modes 2 and 9 both check the pen button; the other modes listed have a button of their own.
    const std::vector<std::pair<int, QString>> modes = {
        {0, "toolButtonText"},   {5, "toolButtonMouse"}, {6, "toolButtonSelection"}, {7, "toolButtonLaser"},
        {8, "toolButtonEraser"}, {2, "toolButtonPen"},   {9, "toolButtonPen"}};
    for (const auto& [mode, button] : modes) {
        bar->onModeChanged(QBrushHelper::Mode(mode));
        EXPECT_EQ(checked(), button) << mode;
        EXPECT_TRUE(svc.logs.last().contains(QString("brush mode changed:%1").arg(mode)));
    }
    EXPECT_EQ(bar->penPanel()->checkedType(), 1);  // mode 2 is pen type 1
    // The board reports colours with red in the lowest byte, the reverse of the panel's order.
    // 0x0000FF is therefore red, and 0x0A2CFD (blue 0A, green 2C, red FD) becomes 0xFD2C0A.
    bar->onColorChanged(QBrushHelper::FreePen, 0x0000FF);
    EXPECT_EQ(bar->penPanel()->checkedColor(), -1);  // pure red is not one of the panel's colours
    bar->onColorChanged(QBrushHelper::FreePen, 0x0A2CFD);
    EXPECT_EQ(bar->penPanel()->checkedColor(), 0xFD2C0A);
    // A colour reported for mode 3 must leave the pen panel's choice alone.
    bar->onColorChanged(QBrushHelper::Mode(3), 0x00FF00);
    EXPECT_EQ(bar->penPanel()->checkedColor(), 0xFD2C0A);
    // Fractions are cut off, not rounded: 4.9 gives 4 and 30.7 gives 30.
    bar->onWidthChanged(QBrushHelper::FreePen, 4.9f);
    EXPECT_EQ(bar->penPanel()->checkedWidth(), 4);
    bar->onWidthChanged(QBrushHelper::Text, 30.7f);
    EXPECT_EQ(bar->fontPanel()->checkedSize(), 30);
}

TEST_F(SideBarTest, PenMarkTakesTheReportedColour)
{
    bar->onColorChanged(QBrushHelper::FreePen, 0x0000FF);
    EXPECT_EQ(bar->penButton()->findChild<MarkLabel*>()->markColor(), QColor(255, 0, 0));
    bar->onColorChanged(QBrushHelper::Text, 0x00FF00);
    EXPECT_EQ(bar->textButton()->findChild<MarkLabel*>()->markColor(), QColor(0, 255, 0));
    // The eraser's colour must not reach the pen mark, which stays red from the first report.
    bar->onColorChanged(QBrushHelper::Eraser, 0xFF0000);
    EXPECT_EQ(bar->penButton()->findChild<MarkLabel*>()->markColor(), QColor(255, 0, 0));
}

TEST_F(SideBarTest, ButtonsDriveTheMeetingBoard)
{
    bar->button("toolButtonMouse")->click();
    bar->button("toolButtonSelection")->click();
    bar->textButton()->click();
    bar->button("toolButtonEraser")->click();
    bar->button("toolButtonDelete")->click();
    // Delete is a command and not a mode: it reaches the board as "del" but adds no mode event, so
    // five clicks leave four events.
    EXPECT_EQ(board.calls, (QStringList{"mode:5", "mode:6", "mode:0", "mode:8", "del"}));
    EXPECT_EQ(svc.events, (QStringList{"com_meeting_change_blackboard_mode:data=mouse",
                                       "com_meeting_change_blackboard_mode:data=select",
                                       "com_meeting_change_blackboard_mode:data=text",
                                       "com_meeting_change_blackboard_mode:data=eraser"}));
}

TEST_F(SideBarTest, PanelChoicesCheckTheirButtonFirst)
{
    // Another tool is checked first, so that picking a pen width has to switch tools.
    bar->textButton()->click();
    board.calls.clear();
    svc.events.clear();
    bar->penPanel()->widthGroup()->button(12)->click();
    EXPECT_EQ(checked(), "toolButtonPen");
    EXPECT_EQ(svc.events, QStringList{"com_meeting_change_blackboard_mode:data=pen"});
    // The mode goes out before the width. Once the pen is checked, the next pick sends its own
    // call alone: type 3 gives just "svg:4".
    EXPECT_EQ(board.calls, (QStringList{"mode:1", "penWidth:12"}));
    board.calls.clear();
    bar->penPanel()->typeGroup()->button(3)->click();
    EXPECT_EQ(board.calls, QStringList{"svg:4"});
}

// What the bar shows goes to the board again, the tool last: a board reset under it had forgotten it all.
TEST_F(SideBarTest, TheShownToolsGoToTheBoardAgain)
{
    bar->applyShownTools(&board);
    EXPECT_EQ(board.calls, QStringList{"eraser:30"}) << "nothing else shown yet";
    const QColor pen(boardColors().at(3)), text(boardColors().at(7));
    bar->penPanel()->onPenColorChanged(pen);
    bar->penPanel()->onPenWidthChanged(12);
    bar->fontPanel()->onFontColorChanged(text);
    bar->fontPanel()->onFontSizeChanged(40);
    bar->deletePanel()->on_toolButtonBigEraser_clicked();
    // The settings are expected in this fixed order whichever tool is shown; only the last call
    // differs from row to row.
    const QStringList pens{"penWidth:12", "penColor:" + pen.name(), "fontSize:40", "fontColor:" + text.name(),
                           "eraser:50"};
    const std::pair<QBrushHelper::Mode, QString> tools[] = {
        {QBrushHelper::Text, "mode:0"},  {QBrushHelper::Eraser, "mode:8"},  {QBrushHelper::Mouse, "mode:5"},
        {QBrushHelper::Select, "mode:6"}, {QBrushHelper::Laser, "mode:7"}, {QBrushHelper::FreePen, "mode:1"},
        {QBrushHelper::Line, "mode:2"},   {QBrushHelper::Rectangle, "svg:4"}};
    for (const auto& [mode, call] : tools) {
        // The shown tool is set through the board's feedback path, and the calls are then cleared
        // so that only what applyShownTools sends is compared.
        bar->onModeChanged(mode);
        board.calls.clear();
        bar->applyShownTools(&board);
        EXPECT_EQ(board.calls, pens + QStringList{call}) << int(mode);
    }
}

TEST_F(SideBarTest, ClearIsForTheHostAndAsksFirst)
{
    svc.meHost = true;
    // The bar takes up the host role here, which makes the clear button visible.
    bar->onMeetingStarted();
    ASSERT_TRUE(bar->deletePanel()->isClearVisible());
    // The prompt is answered with no: it was asked and the board is not cleared, yet the eraser
    // has already been checked and sent as "mode:8".
    svc.confirmClear = false;
    bar->deletePanel()->on_toolButtonClear_clicked();
    EXPECT_TRUE(svc.calls.contains("clearPrompt"));
    EXPECT_FALSE(board.calls.contains("clear"));
    EXPECT_EQ(checked(), "toolButtonEraser");
    EXPECT_EQ(board.calls.last(), "mode:8");
    svc.confirmClear = true;
    bar->deletePanel()->on_toolButtonClear_clicked();
    EXPECT_EQ(board.calls.last(), "clear");
    EXPECT_TRUE(svc.events.contains("com_meeting_clear_blackboard"));

    // The role changed but no host change was forwarded yet: the clear is refused all the same.
    svc.meHost = false;
    board.calls.clear();
    svc.calls.clear();
    bar->deletePanel()->on_toolButtonClear_clicked();
    EXPECT_FALSE(board.calls.contains("clear"));
    // The role is checked at the moment of the click and before the prompt, so a user who is no
    // longer host is not even asked.
    EXPECT_FALSE(svc.calls.contains("clearPrompt"));
    // The argument is true while meHost is false, and the clear button still has to go.
    bar->onHostChanged(true);
    EXPECT_FALSE(bar->deletePanel()->isClearVisible());
}

TEST_F(SideBarTest, HoverOpensOnePanelAndTheCheckKeepsItWhileOver)
{
    QToolButton* pen = bar->penButton();
    send(pen, QEvent::Enter);
    PenSettingsPanel* panel = bar->penPanel();
    ASSERT_TRUE(panel->isVisible());
    // The panel ends 20 pixels left of the button and is centred on its height. For a button top
    // at 200, a height of 40 and a panel height of 100, the panel's top is 200 + 20 - 50 = 170.
    const QPoint g = pen->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel->pos(),
              QPoint(g.x() - panel->width() - 20, g.y() + pen->height() / 2 - panel->height() / 2));
    send(bar->textButton(), QEvent::Enter);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(bar->fontPanel()->isVisible());
    bar->fontPanel()->hide();

    send(pen, QEvent::Enter);
    // The cursor must be on the panel before the Leave event, because the delayed check then finds
    // it there and keeps the panel. Waiting 200 milliseconds past the delay makes sure that check
    // has had its turn.
    QCursor::setPos(panel->geometry().center());
    send(pen, QEvent::Leave);
    QTest::qWait(SideBar::kHideDelayMs + 200);
    EXPECT_TRUE(panel->isVisible());
    // This point is at the far side of the area from the bar, so the next check finds the pointer
    // over neither the button nor the panel.
    QCursor::setPos(area.mapToGlobal(QPoint(10, 10)));
    send(panel, QEvent::Leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isHidden(); }, SideBar::kHideDelayMs + 30000));

    // A disabled bar must not open a panel on hover.
    bar->setEnabled(false);
    send(pen, QEvent::Enter);
    EXPECT_TRUE(panel->isHidden());
}

// The bar hides when the class ends or the drawing right goes; the panel open over it goes too,
// though the pointer is still on it.
TEST_F(SideBarTest, HidingTheBarClosesItsOpenPanel)
{
    const struct {
        const char* button;
        QWidget* panel;
    } cases[] = {{"toolButtonPen", bar->penPanel()},
                 {"toolButtonText", bar->fontPanel()},
                 {"toolButtonEraser", bar->deletePanel()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = bar->findChild<QToolButton*>(c.button);
        ASSERT_TRUE(button);
        // The previous round left the bar hidden, so it is shown again before the next hover.
        bar->show();
        send(button, QEvent::Enter);
        ASSERT_TRUE(c.panel->isVisible());
        // With the pointer on the panel the delayed check would keep it open, so only the hiding
        // of the bar can close it. The panel must be gone at once, without any wait.
        QCursor::setPos(c.panel->geometry().center());
        bar->hide();
        EXPECT_TRUE(c.panel->isHidden());
    }
}

TEST_F(SideBarTest, DpiChangeScalesThePenMark)
{
    // 192 dots per inch is twice the usual 96, and the mark has to follow the change at once.
    bar->onDPIChanged(192);
    EXPECT_EQ(bar->penButton()->findChild<MarkLabel*>()->size(), QSize(12, 8));
}

}  // namespace
