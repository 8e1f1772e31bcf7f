// The application's one call that readies the meeting UI must leave every hub in its slot: the
// windows and the conference manager reach the hubs only through the slots.
#include "MeetingWindows.h"

#include <ConferenceUiBinding.h>

#include <ApplyJoinService.h>
#include <BreakoutHelper.h>
#include <ChatService.h>
#include <MenuManager.h>
#include <QMeetingService.h>
#include <QUIService.h>
#include <RecordService.h>
#include <RosterService.h>
#include <ToastManager.h>

#include <gtest/gtest.h>

TEST(MeetingInstall, EveryHubIsInItsSlotAndTheStatusReachesListeners)
{
    ASSERT_EQ(QMeetingService::getInstance(), nullptr);
    installMeetingWindows(&installConferenceUi);
    EXPECT_NE(QMeetingService::getInstance(), nullptr);
    EXPECT_NE(QUIService::getInstance(), nullptr);
    EXPECT_NE(RosterService::getInstance(), nullptr);
    EXPECT_NE(ChatService::getInstance(), nullptr);
    EXPECT_NE(ApplyJoinService::getInstance(), nullptr);
    EXPECT_NE(BreakoutHelper::getInstance(), nullptr);
    EXPECT_NE(RecordService::getInstance(), nullptr);
    EXPECT_NE(ToastManager::getInstance(), nullptr);
    EXPECT_NE(MenuManager::getInstance(), nullptr);

    QMeetingService* hub = QMeetingService::getInstance();
    ASSERT_NE(hub, nullptr);
    int seen = -1;
    QObject::connect(hub, &QMeetingService::meetingStatusChanged, [&](int status, const QString&, int) {
        seen = status;
    });
    hub->notifyMeetingStatusChanged(3, QString(), 0);
    EXPECT_EQ(seen, 3);
}
