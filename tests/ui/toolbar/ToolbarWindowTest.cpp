#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "LeftPanelView.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "UserVideoManager.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "util/Singleton.h"

namespace {

// The meeting window with its real left panel: once the meeting starts the bottom bar shows along
// the bottom of the content area, over the videos.
TEST(ToolbarWindowTest, BottomBarShowsOverTheVideosWhenTheMeetingStarts)
{
    auto backend = std::make_unique<FakeVideoBackend>();
    backend->participants["me"] = ParticipantFacts{false, true, true, 100, {}};
    Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
    FakeMeetingServices::State st;
    auto* window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    window->show();
    LeftPanelViewPrivate* d = window->leftPanel()->d();
    ASSERT_TRUE(d->m_pBottomBar);
    EXPECT_FALSE(d->m_pBottomBar->isVisible());
    window->onSlotMeetingStatusChanged(3, {}, 0);
    QWidget* bar = d->m_pBottomBar;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 30000));
    const QRect area = window->leftPanel()->geometry();
    EXPECT_EQ(bar->geometry(), QRect(area.left(), area.bottom() + 1 - 56, area.width(), 56));
    // Stacked above the dock area: later among the siblings.
    const QObjectList& siblings = bar->parentWidget()->children();
    EXPECT_GT(siblings.indexOf(bar), siblings.indexOf(d->m_pVideoDockArea.data()));
    // The buttons every meeting shows; the others follow the meeting's modules and rights.
    for (const char* name : {"toolButtonAudio", "toolButtonCamera", "toolButtonShare", "toolButtonMember",
                             "toolButtonMore"}) {
        auto* button = window->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    ASSERT_NE(window->findChild<QPushButton*>("pushButtonExit"), nullptr);
    window->leftPanel()->hideMeetingViews();
    EXPECT_FALSE(bar->isVisible());
    delete window;
    QTest::qWait(20);
    Singleton<UserVideoManager>::instance()->uninit();
}

}  // namespace
