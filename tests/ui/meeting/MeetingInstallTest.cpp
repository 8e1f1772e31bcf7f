// The application's one call that readies the meeting UI must leave every hub in its slot: the
// windows and the conference manager reach the hubs only through the slots.
#include "MeetingServices.h"
#include "MeetingWindows.h"

#include <CZUVUIApp.h>
#include <ConferenceUiBinding.h>
#include <MeetingUiEnvironment.h>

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

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// A tenant that asks for the device check before a meeting: the installed environment shows the
// device dialog modally over the meeting window, and the dialog is gone once closed.
TEST(MeetingInstall, TheDeviceCheckShowsTheDeviceDialogOverTheMeetingWindow)
{
    if (!CZUVUIApp::environment()) installMeetingWindows(&installConferenceUi);
    MeetingUiEnvironment* env = CZUVUIApp::environment();
    ASSERT_NE(env, nullptr);
    QWidget window;
    window.show();
    QPointer<QWidget> shown;
    bool overTheWindow = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || shown || QByteArray(modal->metaObject()->className()) != "DeviceDetect") return;
        shown = modal;
        overTheWindow = modal->parentWidget() == &window;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
    });
    poll.start(50);
    env->showDeviceTestWnd(&window);
    poll.stop();
    EXPECT_TRUE(overTheWindow) << "no device dialog ran over the meeting window";
    EXPECT_TRUE(shown.isNull()) << "the device dialog stayed after it closed";
}

// A meeting that allows fewer videos per page than the user's setting: the page size the meeting
// window works out on starting reaches the gallery through the UI hub.
TEST(MeetingInstall, TheMeetingsPageSizeReachesTheGallery)
{
    if (!QUIService::getInstance()) installMeetingWindows(&installConferenceUi);
    QUIService* ui = QUIService::getInstance();
    ASSERT_NE(ui, nullptr);
    QObject listener;
    int seen = -1;
    QObject::connect(ui, &QUIService::SgnMaxMemberPerPageChanged, &listener, [&](int count) { seen = count; });
    makeDefaultMeetingServices()->maxMemberPerPageChanged(4);
    EXPECT_EQ(seen, 4);
}
