#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "MeetingBottomBar.h"
#include "MeetingToolbarManager.h"
#include "ToolbarFakes.h"
#include "util/Singleton.h"

namespace {

class ToolbarTest : public testing::Test {
protected:
    void SetUp() override
    {
        road = std::make_shared<FakeToolbarRoad>();
        parent = new QWidget;
        parent->resize(1280, 720);
        manager = std::make_unique<MeetingToolbarManager>(road);
        manager->init(parent, &data);
        bar = qobject_cast<MeetingBottomBar*>(data.m_pBottomBar.data());
    }
    void TearDown() override
    {
        manager.reset();
        delete parent;
    }
    QToolButton* tool(const char* name) { return parent->findChild<QToolButton*>(name); }

    std::shared_ptr<FakeToolbarRoad> road;
    QWidget* parent = nullptr;
    LeftPanelViewPrivate data;
    std::unique_ptr<MeetingToolbarManager> manager;
    MeetingBottomBar* bar = nullptr;
};

TEST_F(ToolbarTest, BottomBarSitsOnTheAreaBottomAndScalesWithDpi)
{
    ASSERT_NE(bar, nullptr);
    struct Case {
        float scale;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        {1.0f, QRect(1, 30, 1278, 700), QRect(1, 730 - 56, 1278, 56)},
        {2.0f, QRect(1, 30, 1278, 700), QRect(1, 730 - 112, 1278, 112)},
        {1.25f, QRect(0, 0, 800, 600), QRect(0, 600 - 70, 800, 70)},
    };
    for (const Case& c : cases) {
        data.m_scale = c.scale;
        manager->onSizeChanged(c.area);
        EXPECT_EQ(bar->geometry(), c.expected) << c.scale;
        // The collapse button sits ceil(20 s) above the bar's top.
        QPushButton* button = manager->collapseButton();
        EXPECT_EQ(button->y(), c.expected.top() - static_cast<int>(std::ceil(20 * c.scale)));
        EXPECT_EQ(button->x(), c.area.width() / 2 - button->width() / 2 + 1);
    }
}

TEST_F(ToolbarTest, CollapsedBarStaysBelowTheAreaAndTwoClicksRestoreIt)
{
    const QRect area(1, 30, 1278, 700);
    manager->onSizeChanged(area);
    QPushButton* button = manager->collapseButton();
    button->click();
    EXPECT_TRUE(manager->isBottomBarHidden());
    EXPECT_EQ(button->property("sideFlag").toString(), "up");
    EXPECT_FALSE(bar->isBarExpanded());
    manager->onSizeChanged(area);
    EXPECT_EQ(bar->y(), area.bottom() + 1);
    EXPECT_EQ(button->y(), area.bottom() - 1 - 20);
    button->click();
    EXPECT_FALSE(manager->isBottomBarHidden());
    EXPECT_EQ(button->property("sideFlag").toString(), "down");
    EXPECT_TRUE(bar->isBarExpanded());
    EXPECT_TRUE(button->isHidden());
}

TEST_F(ToolbarTest, HandBarWithoutTaskBarGoesAboveTheTop)
{
    auto* hand = new QWidget(parent);
    hand->resize(40, 120);
    data.m_pHandBar = hand;
    manager->onSizeChanged(QRect(0, 0, 1000, 600));
    EXPECT_EQ(hand->pos(), QPoint(1000 - 40 - 4, -120 - 10));
    auto* task = new QWidget(parent);
    task->resize(60, 30);
    data.m_pSideTaskbar = task;
    manager->onSizeChanged(QRect(0, 0, 1000, 600));
    EXPECT_EQ(hand->pos(), QPoint(956, 599 - 56 - 30 - 4 - 120 - 10));
}

TEST_F(ToolbarTest, ChatTipWithoutBottomBarIsLeftAlone)
{
    auto* tip = new QWidget(parent);
    tip->move(5, 5);
    data.m_pMainChatTip = tip;
    delete data.m_pBottomBar.data();
    manager->onMoveTipView();
    EXPECT_EQ(tip->pos(), QPoint(5, 5));
}

TEST_F(ToolbarTest, ButtonsCallTheConferenceAndFollowItsAnswers)
{
    parent->show();
    manager->setBottomBarVisible(true);
    ASSERT_TRUE(bar->isVisible());
    tool("toolButtonAudio")->click();
    tool("toolButtonCamera")->click();
    tool("toolButtonShare")->click();
    EXPECT_EQ(road->calls, QStringList({"unmute mic", "start video", "start share"}));
    // Only the local user's own events reach the bar.
    manager->onUserAudioStatusChange(L"ann", false, false, false);
    EXPECT_TRUE(bar->isMicMuted());
    manager->onUserAudioStatusChange(L"me", false, false, false);
    EXPECT_FALSE(bar->isMicMuted());
    EXPECT_FALSE(tool("toolButtonAudio")->property("mute").toBool());
    road->videoOn = true;
    manager->onUserVideoStatusChange(L"me", true, false, false);
    EXPECT_FALSE(bar->isCameraMuted());
    road->sharing = true;
    manager->onShareStatusChanged(2);
    EXPECT_TRUE(bar->isSharing());
    road->calls.clear();
    tool("toolButtonAudio")->click();
    tool("toolButtonCamera")->click();
    tool("toolButtonShare")->click();
    tool("toolButtonMember")->click();
    tool("toolButtonChat")->click();
    parent->findChild<QPushButton*>("pushButtonExit")->click();
    EXPECT_EQ(road->calls,
              QStringList({"mute mic", "stop video", "stop share", "participants", "chat", "leave"}));
}

TEST_F(ToolbarTest, VisibilityFollowsModeShareAndMenus)
{
    parent->show();
    manager->setBottomBarVisible(false);
    EXPECT_FALSE(bar->isVisible());
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(manager->isAutoHideTimerActive());  // meeting mode, pointer outside
    road->mode = 2;
    road->sharing = true;
    bar->onSlotMenuAboutToShow();
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    bar->onSlotMenuAboutToHide();
    manager->setBottomBarVisible(true);
    EXPECT_FALSE(bar->isVisible());
    road->sharing = false;
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(manager->isAutoHideTimerActive());  // never in teaching mode
}

TEST_F(ToolbarTest, SideAndHandBarsByRoleInTeachingMode)
{
    auto* side = new QWidget(parent);
    auto* hand = new QWidget(parent);
    data.m_pSideBar = side;
    data.m_pHandBar = hand;
    parent->show();
    struct Case {
        int mode;
        bool host, auth, free, side, hand;
    };
    const Case cases[] = {
        {1, false, false, false, false, false}, {2, true, true, false, true, false},
        {2, false, false, false, true, true},   {2, false, true, false, false, true},
        {2, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        road->mode = c.mode;
        road->host = c.host;
        road->brushAuth = c.auth;
        road->freeLayout = c.free;
        manager->onUserPermissionChanged();
        EXPECT_EQ(side->isVisible(), c.side) << c.mode << c.host << c.auth << c.free;
        EXPECT_EQ(hand->isVisible(), c.hand) << c.mode << c.host << c.auth << c.free;
    }
}

}  // namespace
