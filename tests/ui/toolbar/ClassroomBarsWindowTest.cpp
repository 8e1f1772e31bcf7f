// The meeting window as the program readies it: the bars its toolbar manager makes are the
// classroom's, in a meeting and in a class, and the class-only bars show only in a class.
#include <gtest/gtest.h>

#include <ConferenceUiBinding.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "BottomBar.h"
#include "ConferenceManager.h"
#include "MeetingToolbarManager.h"
#include "HandBar.h"
#include "LeftPanelView.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "MeetingToastManager.h"
#include "MeetingWindows.h"
#include "SideBar.h"
#include "SideTaskbar.h"
#include "UserVideoManager.h"
#include "VideoFakes.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"

namespace {

class ClassroomBarsWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { installMeetingWindows(&installConferenceUi); }
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        backend->participants["me"] = ParticipantFacts{false, true, true, 100, {}};
        Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
    }
    void TearDown() override
    {
        delete window;
        QTest::qWait(20);  // queued close requests of the leave
        Singleton<UserVideoManager>::instance()->uninit();
        ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    }
    void start(int roomMode)
    {
        st.roomMode = roomMode;
        ConferenceManager::getInstance()->changeRoomMode(roomMode, false, false);
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->onSlotMeetingStatusChanged(3, {}, 0);
    }
    LeftPanelViewPrivate* d() const { return window->leftPanel()->d(); }

    FakeMeetingServices::State st;
    MeetingMainWindow* window = nullptr;
};

struct ModeCase {
    int roomMode;
    const char* rosterWord;
    bool classBars;  // side bar and raise-hand bar (the local user is a student)
};

TEST_F(ClassroomBarsWindowTest, EachRoomModeShowsItsBars)
{
    for (const ModeCase& c : {ModeCase{2, "Roster(", true}, ModeCase{1, "Participants(", false}}) {
        SCOPED_TRACE(c.roomMode);
        start(c.roomMode);
        auto* bar = qobject_cast<BottomBar*>(d()->m_pBottomBar.data());
        ASSERT_NE(bar, nullptr) << "the classroom's bottom bar, not the meeting's own";
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
        EXPECT_TRUE(bar->button("toolButtonMember")->text().startsWith(QLatin1String(c.rosterWord)))
            << bar->button("toolButtonMember")->text().toStdString();
        auto* side = qobject_cast<SideBar*>(d()->m_pSideBar.data());
        auto* hand = qobject_cast<HandBar*>(d()->m_pHandBar.data());
        ASSERT_NE(side, nullptr);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(qobject_cast<SideTaskbar*>(d()->m_pSideTaskbar.data()), nullptr);
        EXPECT_EQ(side->isVisible(), c.classBars);
        EXPECT_EQ(hand->isVisible(), c.classBars);
        // Its events arrive: the toolbar manager hands the bar the chat's unread count.
        window->leftPanel()->toolbarManager()->onRefreshChatUnreadBadge(QStringLiteral("3"));
        EXPECT_EQ(bar->getChatUnreadNum(), 3);
        delete window;
        window = nullptr;
        QTest::qWait(20);
    }
}

TEST_F(ClassroomBarsWindowTest, FullScreenShowsTheExitHintAndLeavingClosesIt)
{
    start(1);
    auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance());
    ASSERT_NE(toasts, nullptr);
    window->onFullScreenBtnClicked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }, 3000));
    QPointer<ExitScreenToastWidget> hint = toasts->exitScreenToast();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    window->onFullScreenBtnClicked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint; }, 3000)) << "closed before its own 3 s run out";
}

}  // namespace
