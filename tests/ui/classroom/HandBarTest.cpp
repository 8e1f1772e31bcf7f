/*
 * Drives a HandBar inside a shown parent window against fake services, and checks the press
 * toggle, the hover tip and the timed raise. The fixture builds the bar, the tests send it events
 * or signals, and the results are read from the calls recorded in svc and from the bar's own
 * widgets. The handTipAcknowledged flag sits in a singleton that outlives each test, so it is
 * reset on both sides of every run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "AppData.h"
#include "ClassroomFakes.h"
#include "HandBar.h"
#include "util/Singleton.h"

namespace {

class HandBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<AppData>::instance()->handTipAcknowledged = false;
        area.resize(800, 600);
        bar = new HandBar(&area);
        bar->move(760, 400);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    void TearDown() override
    {
        delete bar->toolTip();
        Singleton<AppData>::instance()->handTipAcknowledged = false;
    }
    void hover()
    {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(bar->handButton(), &enter);
    }

    // Members die in reverse order, so area takes its child bar with it while svc and ui still
    // exist.
    FakeClassroomServices svc;
    FakeUiHub ui;
    QWidget area;
    HandBar* bar = nullptr;
};

TEST_F(HandBarTest, PressTogglesTheHandTheRosterShows)
{
    // Each row pairs the roster's hand with the expected call: a lowered hand asks for 1, a raised
    // one for 0, and no roster entry asks for nothing.
    const std::vector<std::pair<std::optional<bool>, QStringList>> rows = {
        {false, {"hand:me:1"}}, {true, {"hand:me:0"}}, {std::nullopt, {}}};
    for (const auto& [raised, calls] : rows) {
        svc.calls.clear();
        svc.hands.clear();
        if (raised) svc.hands["me"] = *raised;
        QTest::mousePress(bar->handButton(), Qt::LeftButton);
        QTest::mouseRelease(bar->handButton(), Qt::LeftButton);
        EXPECT_EQ(svc.calls, calls);
        // A press only sends the request; the property stays "0" until updateHandStatus reports
        // the new state.
        EXPECT_EQ(bar->handButton()->property("handup").toString(), "0");
    }
    bar->updateHandStatus(true);
    EXPECT_EQ(bar->handButton()->property("handup").toString(), "1");
}

TEST_F(HandBarTest, HoverTipUntilGotIt)
{
    svc.onStage = true;
    hover();
    EXPECT_EQ(bar->toolTip(), nullptr);
    svc.onStage = false;
    hover();
    HandBarTooltip* tip = bar->toolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->startPos, 40);
    // With the bar at (760, 400) the tip's top is at 360 and its x is 760 minus its own width.
    EXPECT_EQ(tip->pos(), QPoint(bar->x() - tip->width(), bar->y() - 40));
    bar->move(760, 300);  // a resize of the meeting area moves the bar
    EXPECT_TRUE(tip->isHidden());
    hover();
    EXPECT_TRUE(tip->isVisible());
    bar->hide();  // the user made host, or the class ended
    EXPECT_TRUE(tip->isHidden()) << "the tip stayed over a hidden hand";
    bar->show();
    hover();
    EXPECT_TRUE(tip->isVisible());
    tip->findChild<QToolButton*>("toolButtonGotIt")->click();
    hover();
    EXPECT_TRUE(tip->isHidden());
}

TEST_F(HandBarTest, TimedRaiseCountsDownOnce)
{
    emit ui.SgnHandupBtnClicked();
    EXPECT_EQ(svc.calls, QStringList{"hand:me:1"});
    EXPECT_TRUE(bar->handButton()->isHidden());
    EXPECT_FALSE(bar->countdownButton()->isHidden());
    // A second click during the countdown must send nothing.
    emit ui.SgnHandupBtnClicked();
    EXPECT_EQ(svc.calls.size(), 1);
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        // The text is read before each tick, giving 3, 2, 1; the third tick lowers the hand, stops
        // the timer and puts the text back to "3".
        texts << bar->countdownButton()->text();
        QMetaObject::invokeMethod(&bar->countdownTimer(), "timeout");
    }
    EXPECT_EQ(texts, (QStringList{"3", "2", "1"}));
    EXPECT_EQ(svc.calls, (QStringList{"hand:me:1", "hand:me:0"}));
    EXPECT_FALSE(bar->countdownTimer().isActive());
    EXPECT_EQ(bar->countdownButton()->text(), "3");
    EXPECT_FALSE(bar->handButton()->isHidden());
}

}  // namespace
