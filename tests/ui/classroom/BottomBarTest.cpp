/*
 * Exercises the meeting's bottom bar against a fake service layer and a fake UI hub. A test sets
 * fields on the fakes, tells the bar through a slot or signal that something changed, and reads
 * the buttons back by name; in the other direction it clicks and looks at the calls, events and
 * hub signals recorded. Some updates are handled from the event loop, so those tests pump events
 * before looking. The fixture puts the bar into a real window, since the tips and the exit dialog
 * are placed by screen position.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppConfig.h"
#include "AppData.h"
#include "BottomBar.h"
#include "ClassroomFakes.h"
#include "hubs/PluginMgr.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVMenuButton.h"
#include "labels/ZUVAduioLabel.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// The fakes are declared before area, which owns the bar, so the bar is destroyed while the
// services and the hub it talks to still exist.
class BottomBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(1280, 720);
        bar = new BottomBar(&area);
        bar->setGeometry(0, 660, 1280, 60);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        // Parks the cursor in the corner, away from the bar at y 660, so that no stray hover opens
        // a tip.
        QCursor::setPos(0, 0);
        // Building and showing the bar may already call the services; clearing the log lets a test
        // compare just what it caused.
        svc.calls.clear();
    }
    // Some tests install a clock that refers to one of their local variables, so it must not stay
    // in place once the test is over.
    void TearDown() override { SetTickCountSource(nullptr); }

    // Reads the button's own hidden flag, which the bar sets, and not whether it is on screen.
    bool shown(const char* name) { return !bar->button(name)->isHidden(); }
    // The cast is unchecked, so use it just for buttons known to be an IconButton, such as More
    // and Breakout.
    IconButton* icon(const char* name) { return static_cast<IconButton*>(bar->button(name)); }

    FakeClassroomServices svc;
    FakeUiHub ui;
    QWidget area;
    BottomBar* bar = nullptr;
};

// The fields from host to hostCount are put into the fake services; the rest is what the bar must
// show. inviteEnabled counts only where inviteShown is true.
struct BreakoutRow {
    const char* what;
    bool host, inRoom, freeChoice, goMain;
    int discussion, hostCount;
    bool inviteShown, inviteEnabled, breakoutShown;
    const char* exitText;
    bool liveShown, recordShown;
};

// The form's rows by their names, each holding its buttons in order (the sheets select on them).
TEST_F(BottomBarTest, TheRowsCarryTheirNames)
{
    // Lists a row's widgets and nested rows by name in order and passes over spacers. A row that
    // does not exist gives "(none)", which fails with a readable difference instead of a crash.
    const auto widgetsOf = [&](const char* name) {
        QStringList names;
        auto* row = bar->findChild<QLayout*>(name);
        if (!row) return QStringList{"(none)"};
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget()) names << w->objectName();
            else if (QLayout* l = row->itemAt(i)->layout()) names << l->objectName();
        return names;
    };
    EXPECT_EQ(widgetsOf("horizontalLayout_6"),
              (QStringList{"horizontalLayout_4", "horizontalLayout_5", "pushButtonCancel", "pushButtonExit"}));
    EXPECT_EQ(widgetsOf("horizontalLayout_4"), (QStringList{"horizontalLayout_3", "horizontalLayout_2"}));
    EXPECT_EQ(widgetsOf("horizontalLayout_3"), (QStringList{"toolButtonSelectAudio", "toolButtonAudio"}));
    EXPECT_EQ(widgetsOf("horizontalLayout_2"), QStringList{"toolButtonCamera"});
    EXPECT_EQ(widgetsOf("horizontalLayout_5"),
              (QStringList{"toolButtonShare", "toolButtonInvite", "toolButtonMember", "toolButtonChat",
                           "horizontalLayout_7", "horizontalLayout", "toolButtonBOInviteHost", "toolButtonBreakout",
                           "toolButtonMore"}));
    EXPECT_EQ(widgetsOf("horizontalLayout_7"), QStringList{"toolButtonRecord"});
    EXPECT_EQ(widgetsOf("horizontalLayout"), QStringList{"toolButtonLive"});
    const QLayout* record = bar->findChild<QLayout*>("horizontalLayout_7");
    EXPECT_TRUE(record && record->spacing() == 0);
}

TEST_F(BottomBarTest, BreakoutStateDecidesTheButtons)
{
    // In a room a host present turns Invite Host off, and Live and Record are hidden. The exit
    // leads back to the main room for a student when goMain allows it and for a host even when it
    // does not. Outside, a student sees Breakout when free choice is on and a discussion is
    // running: the two rows that differ in discussion, 1 and 0, show it and hide it.
    const std::vector<BreakoutRow> rows = {
        {"student in room, host present", false, true, false, false, 0, 1, true, false, false, "Exit", false,
         false},
        {"student in room, no host", false, true, true, false, 0, 0, true, true, true, "Exit", false, false},
        {"student in room, may go back", false, true, false, true, 0, 0, true, true, false, "Leave Breakout",
         false, false},
        {"host in room, may not go back", true, true, false, false, 0, 1, false, false, true,
         "Leave Breakout", false, false},
        {"student outside, free choice open", false, false, true, false, 1, 0, false, true, true, "Exit",
         true, true},
        {"student outside, closed", false, false, true, false, 0, 0, false, true, false, "Exit", true, true},
        {"host outside", true, false, false, false, 0, 0, false, true, true, "Exit", true, true},
    };
    for (const BreakoutRow& r : rows) {
        svc.meHost = r.host;
        svc.inRoom = r.inRoom;
        svc.freeChoice = r.freeChoice;
        svc.goMain = r.goMain;
        svc.discussion = r.discussion;
        svc.hosts_ = r.hostCount;
        // The same bar goes through the rows, so a state has to replace what the one before it
        // left on the buttons.
        bar->onBreakroomStatusChanged();
        EXPECT_EQ(shown("toolButtonBOInviteHost"), r.inviteShown) << r.what;
        if (r.inviteShown) {
            EXPECT_EQ(bar->button("toolButtonBOInviteHost")->isEnabled(), r.inviteEnabled) << r.what;
        }
        EXPECT_EQ(shown("toolButtonBreakout"), r.breakoutShown) << r.what;
        EXPECT_EQ(bar->exitButton()->text(), r.exitText) << r.what;
        EXPECT_EQ(shown("toolButtonLive"), r.liveShown) << r.what;
        EXPECT_EQ(shown("toolButtonRecord"), r.recordShown) << r.what;
    }
}

TEST_F(BottomBarTest, HostPresenceSwitchesInviteHost)
{
    svc.inRoom = true;
    // Makes the id "teacher" a host's, so that this user's joining and leaving counts for the
    // button.
    svc.hosts << "teacher";
    bar->onBreakroomStatusChanged();
    ASSERT_TRUE(bar->button("toolButtonBOInviteHost")->isEnabled());
    bar->onUserJoinNotification("teacher");
    EXPECT_FALSE(bar->button("toolButtonBOInviteHost")->isEnabled());
    EXPECT_EQ(bar->button("toolButtonBOInviteHost")->text(), "Invite Host");
    bar->onUserLeaveNotification("teacher", true);
    EXPECT_TRUE(bar->button("toolButtonBOInviteHost")->isEnabled());
}

// A student who invited the host and left the room meets the next room with an invitation to send,
// not one to withdraw.
TEST_F(BottomBarTest, LeavingTheRoomDropsItsInvitation)
{
    QToolButton* invite = bar->button("toolButtonBOInviteHost");
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    // The click sends the invitation, and the same button then offers to withdraw it.
    invite->click();
    ASSERT_EQ(invite->text(), "Disinvitation");
    svc.inRoom = false;
    bar->onBreakroomStatusChanged();
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    EXPECT_EQ(invite->text(), "Invite Host");
    EXPECT_FALSE(invite->property("invite").toBool());
    // Exactly one call: leaving the room drops the invitation in the bar and sends no withdrawal
    // to the service.
    EXPECT_EQ(svc.calls.filter("inviteBreakout"), QStringList{"inviteBreakout:0"});
}

// Moved straight from one room to the next, the invitation stays behind; a state change within
// the room (its id not known yet, or the same id again) keeps it.
TEST_F(BottomBarTest, AnotherRoomDropsTheInvitationTheSameRoomKeepsIt)
{
    struct Row {
        const char* what;
        int nextId;
        bool stillInvited;
    };
    const std::vector<Row> rows = {
        {"moved to another room", 8, false},
        {"same room again", 7, true},
        {"room not known yet", -1, true},
    };
    // A clock set by the test replaces the real one, so the pause between accepted clicks does not
    // depend on how fast the loop runs.
    qint64 now = 100000;
    SetTickCountSource([&] { return now; });
    QToolButton* invite = bar->button("toolButtonBOInviteHost");
    for (const Row& r : rows) {
        now += 1000;  // each row's click past the last one's pause
        // Going out and in again drops what the last row left. Two rows end still invited, and
        // without this the next click would withdraw instead of invite.
        svc.inRoom = false;
        bar->onBreakroomStatusChanged();
        svc.inRoom = true;
        svc.roomId = 7;
        bar->onBreakroomStatusChanged();
        invite->click();
        ASSERT_TRUE(invite->property("invite").toBool()) << r.what;
        // Only a known id that differs from 7 counts as a move: 8 drops the invitation, 7 and -1
        // keep it.
        svc.roomId = r.nextId;
        bar->onBreakroomStatusChanged();
        EXPECT_EQ(invite->property("invite").toBool(), r.stillInvited) << r.what;
        EXPECT_EQ(invite->text(), r.stillInvited ? "Disinvitation" : "Invite Host") << r.what;
    }
}

TEST_F(BottomBarTest, InviteHostHintIsScheduledOnce)
{
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    // The hint opens by itself some time after the room is entered; the long limit matters to slow
    // machines alone, as the wait ends once the tip is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->inviteHostTip() != nullptr; }, 30000));
    EXPECT_TRUE(bar->inviteHostTip()->isVisible());
    bar->inviteHostTip()->close();
    // Lets the closed tip be deleted, so that the check at the end cannot meet the old one.
    QTest::qWait(10);
    bar->onBreakroomStatusChanged();
    // Gives a second hint time to appear, as no event would announce that it stays away.
    QTest::qWait(700);
    EXPECT_EQ(bar->inviteHostTip(), nullptr);
}

TEST_F(BottomBarTest, ChatUnreadTextReadsBack)
{
    // "99+" stands for more than 99 and reads back as 100. Other texts must be a number
    // throughout: "12x" gives 0, not 12.
    const std::vector<std::pair<QString, int>> rows = {
        {"99+", 100}, {"7", 7}, {"", 0}, {"abc", 0}, {"12x", 0}};
    for (const auto& [text, n] : rows) {
        bar->onRefreshChatUnreadBadge(text);
        EXPECT_EQ(bar->getChatUnreadNum(), n) << text.toStdString();
    }
}

TEST_F(BottomBarTest, MoreDotStandsForAdmissionOrNewTool)
{
    // One dot serves two causes: it stays when the admission badge is emptied while new tools are
    // there, and goes once neither holds.
    IconButton* more = icon("toolButtonMore");
    bar->on_sig_updateApplyJoinBadge("3");
    EXPECT_FALSE(more->cornerDot()->isHidden());
    svc.newTools = true;
    bar->on_sig_updateApplyJoinBadge("");
    EXPECT_FALSE(more->cornerDot()->isHidden());
    svc.newTools = false;
    bar->on_sig_updateApplyJoinBadge("");
    EXPECT_TRUE(more->cornerDot()->isHidden());
}

TEST_F(BottomBarTest, MeetingStartFollowsTheServices)
{
    // The fakes are filled before onMeetingStarted because the bar takes its first state from them
    // there.
    svc.mode = 2;
    svc.participants = 7;
    svc.modules[2] = false;
    svc.invitation = false;
    svc.onStage = false;
    bar->onMeetingStarted();
    EXPECT_FALSE(shown("toolButtonChat"));
    EXPECT_TRUE(shown("toolButtonMember"));
    EXPECT_FALSE(shown("toolButtonInvite"));
    EXPECT_FALSE(shown("toolButtonCamera"));
    EXPECT_FALSE(shown("toolButtonShare"));
    // Mode 2 calls the list a roster and mode 1 calls it participants; the count stays the same
    // across the switch.
    EXPECT_EQ(bar->button("toolButtonMember")->text(), "Roster(7)");
    EXPECT_EQ(bar->button("toolButtonLive")->property("liveProperty").toString(), "0");
    svc.mode = 1;
    bar->onMeetingModeChanged(1);
    EXPECT_EQ(bar->button("toolButtonMember")->text(), "Participants(7)");

    // The chat is the tool list's: a list that comes after the start brings its button.
    svc.modules[2] = true;
    emit PluginMgr::events()->loaded();
    EXPECT_TRUE(shown("toolButtonChat"));
}

TEST_F(BottomBarTest, OwnStatusArrivesFromTheEventLoop)
{
    const wchar_t* self = L"ME";
    bar->onUserAudioStatusChange(self, false, false, false);
    // The call has returned but the button still shows its old state: the change is applied when
    // the event loop runs.
    EXPECT_TRUE(bar->button("toolButtonAudio")->property("mute").toBool());
    QApplication::processEvents();
    EXPECT_FALSE(bar->button("toolButtonAudio")->property("mute").toBool());
    // Another user's status, or one without a user id, must not touch the own button; their true
    // would otherwise mute it.
    bar->onUserAudioStatusChange(L"other", true, false, false);
    bar->onUserAudioStatusChange(nullptr, true, false, false);
    QApplication::processEvents();
    EXPECT_FALSE(bar->button("toolButtonAudio")->property("mute").toBool());
    bar->onLocalVideoStatusChanged(false);
    QApplication::processEvents();
    EXPECT_FALSE(bar->button("toolButtonCamera")->property("mute").toBool());
}

TEST_F(BottomBarTest, LiveAndRecordStates)
{
    bar->onSlotLiveStatusChanged(1);
    EXPECT_EQ(bar->button("toolButtonLive")->text(), "Stop live");
    EXPECT_EQ(bar->button("toolButtonLive")->property("liveProperty").toString(), "1");
    svc.cloud = true;
    bar->onSlotRecordStatusChanged();
    EXPECT_EQ(bar->button("toolButtonRecord")->text(), "Record");  // a cloud recording is the host's
    svc.meHost = true;
    bar->onSlotRecordStatusChanged();
    EXPECT_EQ(bar->button("toolButtonRecord")->text(), "Complete");
    // With the button at "Complete" the same click stops the recording instead of starting one.
    bar->button("toolButtonRecord")->click();
    EXPECT_TRUE(svc.calls.contains("stopRecord"));
}

TEST_F(BottomBarTest, ClicksWithinThreeHundredMsAreDropped)
{
    qint64 now = 100000;
    SetTickCountSource([&] { return now; });
    QToolButton* audio = bar->button("toolButtonAudio");
    // The pause runs from the last accepted click, not from a dropped one: 100350 is 350 ms after
    // 100000 and passes although a click was dropped at 100200. It includes its end: 100650 is
    // exactly 300 ms after 100350 and is dropped, while 100651 passes.
    const std::vector<std::pair<qint64, bool>> clicks = {
        {100000, true}, {100200, false}, {100350, true}, {100650, false}, {100651, true}};
    int expected = 0;
    for (const auto& [t, accepted] : clicks) {
        now = t;
        audio->click();
        expected += accepted ? 1 : 0;
        // An accepted audio click leaves one entry in the log, so the size of the log counts the
        // accepted clicks.
        EXPECT_EQ(svc.calls.count(), expected) << t;
    }
}

struct ExitRow {
    const char* what;
    bool inRoom, goMain, host, cancelShown;
};

TEST_F(BottomBarTest, ExitChoiceAnchorsTheDialog)
{
    // Cancel takes the place of Exit when there is a choice to make: in a room, and either allowed
    // back to the main room or host. In the other two rows Exit stays as it is.
    const std::vector<ExitRow> rows = {
        {"outside rooms", false, false, false, false},
        {"student, may not go back", true, false, false, false},
        {"host, may not go back", true, false, true, true},
        {"student, may go back", true, true, false, true},
    };
    for (const ExitRow& r : rows) {
        svc.inRoom = r.inRoom;
        svc.goMain = r.goMain;
        svc.meHost = r.host;
        QSignalSpy closeRequest(&ui, &QUIService::SgnClosedBtnClicked);
        bar->exitButton()->click();
        ASSERT_EQ(closeRequest.count(), 1) << r.what;
        EXPECT_EQ(!bar->cancelButton()->isHidden(), r.cancelShown) << r.what;
        EXPECT_EQ(bar->exitButton()->isHidden(), r.cancelShown) << r.what;
        // The dialog is anchored to whichever of the two buttons is showing after the click.
        QPushButton* anchor = r.cancelShown ? bar->cancelButton() : bar->exitButton();
        const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
        // The point handed to the hub is the anchor's top right corner in screen coordinates.
        EXPECT_EQ(closeRequest.at(0).at(0).toPoint(), QPoint(g.x() + anchor->width(), g.y())) << r.what;
        EXPECT_EQ(closeRequest.at(0).at(1).toInt(), 32);
        QSignalSpy exitClicked(bar->exitButton(), &QPushButton::clicked);
        if (r.cancelShown) bar->cancelButton()->click();
        // Cancel brings Exit back without counting as a click on it; otherwise cancelling would
        // ask to close again.
        EXPECT_EQ(exitClicked.count(), 0);
        EXPECT_FALSE(bar->exitButton()->isHidden()) << r.what;
    }
}

TEST_F(BottomBarTest, ExitDialogClosingRestoresExit)
{
    svc.inRoom = true;
    svc.meHost = true;
    // A host in a room has the choice, so this click swaps Exit for Cancel.
    bar->exitButton()->click();
    ASSERT_FALSE(bar->cancelButton()->isHidden());
    // The dialog may also close without a click on Cancel, and the hub's signal then has to swap
    // the buttons back.
    emit ui.SgnExitOptionDlgClosed();
    QApplication::processEvents();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    EXPECT_FALSE(bar->exitButton()->isHidden());
}

TEST_F(BottomBarTest, InvitationFallsBackWhenTheKeyIsMissingOrTooLong)
{
    // The menu needs this setting, so with it off the rows that expect the menu would fail for
    // another reason.
    ASSERT_TRUE(Singleton<AppConfig>::instance()->isAvCallEnabled());
    // A key of 1 to 20 characters opens the menu: 20 still does, while 21 and an empty key fall
    // back to the hub's invite dialog. A click leads to one of the two and never to both.
    const std::vector<std::pair<QString, bool>> keys = {
        {"123456", true}, {QString(21, 'k'), false}, {QString(20, 'k'), true}, {"", false}};
    for (const auto& [key, menu] : keys) {
        ClassroomMeetingRecord m;
        m.attendee = true;
        m.attendeeKey = key;
        svc.record = m;
        svc.calls.clear();
        QSignalSpy dialog(&ui, &QUIService::inviteBtnClicked);
        bar->button("toolButtonInvite")->click();
        EXPECT_EQ(svc.calls.contains("inviteMenu"), menu) << key.size();
        EXPECT_EQ(dialog.count(), menu ? 0 : 1) << key.size();
    }
}

TEST_F(BottomBarTest, RevokedRecordingRightStopsTheLocalRecording)
{
    // With the second argument true the change does not concern the local recording, so nothing is
    // stopped.
    emit svc.recordPrivilegeChanged(false, true);
    EXPECT_TRUE(svc.calls.isEmpty());
    emit svc.recordPrivilegeChanged(false, false);
    // The stop goes out in any case, but the user is told just when localStatus is 2, as set
    // below.
    EXPECT_TRUE(svc.toasts.isEmpty());
    EXPECT_EQ(svc.calls, QStringList{"stopLocalRecord:1"});
    svc.localStatus = 2;
    emit svc.recordPrivilegeChanged(false, false);
    ASSERT_EQ(svc.toasts.size(), 1);
    // endsWith leaves open what the toast puts before this sentence.
    EXPECT_TRUE(svc.toasts[0].endsWith("The recording permission has been revoked"));
}

TEST_F(BottomBarTest, PcAudioComesBackWithTheSavedMicrophoneState)
{
    AppData* d = Singleton<AppData>::instance();
    emit ui.SgnPCAudioDisconnected();
    QApplication::processEvents();
    ASSERT_TRUE(shown("toolButtonSelectAudio"));
    EXPECT_TRUE(bar->button("toolButtonAudio")->isHidden());
    // The state to restore is read at the click, not when the audio was lost: false gives "mic:0",
    // and changing it to true gives "mic:1" on the next click.
    d->micMutedToRestore = false;
    bar->button("toolButtonSelectAudio")->click();
    d->micMutedToRestore = true;  // the howling warning was accepted
    bar->button("toolButtonSelectAudio")->click();
    EXPECT_EQ(svc.calls, (QStringList{"mic:0", "mic:1"}));
    // The buttons change back on this signal and not on the click, which is why the select button
    // could be clicked twice above.
    emit ui.SgnPCAudioConnected();
    QApplication::processEvents();
    EXPECT_TRUE(bar->button("toolButtonSelectAudio")->isHidden());
    EXPECT_FALSE(bar->button("toolButtonAudio")->isHidden());
}

TEST_F(BottomBarTest, ClicksReachTheServicesAndTheHub)
{
    QSignalSpy roster(&ui, &QUIService::participantListBtnClicked);
    QSignalSpy chat(&ui, &QUIService::meetingChatBtnClicked);
    bar->button("toolButtonMember")->click();
    bar->button("toolButtonChat")->click();
    bar->button("toolButtonBreakout")->click();
    EXPECT_EQ(roster.count(), 1);
    EXPECT_EQ(chat.count(), 1);
    EXPECT_TRUE(svc.events.contains("com_meeting_view_participant_list"));
    EXPECT_TRUE(svc.calls.contains("clearChatBadge"));
    EXPECT_TRUE(svc.calls.contains("breakoutDialog"));
    // The event names a device, so there has to be a camera before the click.
    svc.cameras = QStringList{"cam-1"};
    bar->button("toolButtonCamera")->click();
    EXPECT_TRUE(
        svc.events.contains("com_meeting_change_video_status:device_id=cam-1,position=bottom,status=1"));
}

TEST_F(BottomBarTest, InviteHostTipStandsCentredAboveItsButton)
{
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    QApplication::processEvents();  // the bar lays the shown button out
    bar->showBOInviteHostTip();
    ArrowTooltip* tip = bar->inviteHostTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    QApplication::processEvents();
    QToolButton* b = bar->button("toolButtonBOInviteHost");
    const QPoint g = b->mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is the last row inside the tip, so one more gives the row just below it: the
    // tip ends exactly where the button begins.
    EXPECT_EQ(tip->geometry().bottom() + 1, g.y());
    EXPECT_EQ(tip->x(), g.x() + b->width() / 2 - tip->width() / 2);
    const QImage shot = tip->grab().toImage();
    // The centre pixel shows that the tip has really been painted and is not just a transparent
    // window in the right place.
    EXPECT_GT(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 0);
    // The cursor is moved off the button before the leave event is sent by hand, so that its
    // position and the event agree.
    QTest::mouseMove(bar->button("toolButtonMore"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    QTest::qWait(10);
    EXPECT_EQ(bar->inviteHostTip(), nullptr);
}

TEST_F(BottomBarTest, JoinTipLeavesADotWhenItClosesItself)
{
    svc.meHost = true;
    bar->onRecvBOInvitedMessage(0, 4, "Room 4", "u1");
    ASSERT_NE(bar->invitationTip(), nullptr);
    // Later closes the invitation, and a join tip then points at the Breakout button as a
    // reminder.
    bar->invitationTip()->on_pushButtonLater_clicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->joinBreakoutTip() != nullptr; }, 30000));
    EXPECT_EQ(bar->joinBreakoutTip()->tipText(), "You can accept the invitation here");
    // Nobody closes this tip: it goes by itself, and the dot on the button stays as the lasting
    // reminder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->joinBreakoutTip() == nullptr; }, 30000));
    EXPECT_FALSE(icon("toolButtonBreakout")->cornerDot()->isHidden());
}

// The host goes into a room by the breakout page, not by the balloon: the balloon goes with the
// join, without the reminder a Later leaves; a call that comes once she is in a room stays.
TEST_F(BottomBarTest, TheInvitationBalloonEndsWhenTheHostGoesIntoARoom)
{
    svc.meHost = true;
    bar->onRecvBOInvitedMessage(0, 4, "Room 4", "u1");
    // The bar may delete the balloon at any moment from here on; the QPointer shows that by
    // turning null.
    QPointer<BreakoutInvitedTip> tip = bar->invitationTip();
    ASSERT_NE(tip, nullptr);
    QSignalSpy closed(tip.data(), &BreakoutInvitedTip::tipClosed);
    // A status change while she is still outside the rooms must leave the balloon alone.
    bar->onBreakroomStatusChanged();
    QApplication::processEvents();
    EXPECT_FALSE(tip.isNull()) << "the balloon went while she is still in the main room";
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isNull(); }, 30000));
    // The balloon goes without emitting tipClosed, and no join tip appears after it.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(bar->joinBreakoutTip(), nullptr);
    // This call comes when she is already in a room. It is the step into a room that ends a
    // balloon, so a further status change there keeps the new one.
    bar->onRecvBOInvitedMessage(0, 5, "Room 5", "u2");
    ASSERT_NE(bar->invitationTip(), nullptr);
    bar->onBreakroomStatusChanged();
    QApplication::processEvents();
    EXPECT_NE(bar->invitationTip(), nullptr);
}

// A host handing the role over in the main room loses the rooms' calls with it, without the
// reminder a Later leaves; a host who stays host keeps hers.
TEST_F(BottomBarTest, TheInvitationBalloonGoesWithTheHostRole)
{
    svc.meHost = true;
    bar->onRecvBOInvitedMessage(0, 4, "Room 4", "u1");
    QPointer<BreakoutInvitedTip> tip = bar->invitationTip();
    ASSERT_NE(tip, nullptr);
    QSignalSpy closed(tip.data(), &BreakoutInvitedTip::tipClosed);
    // The host change may concern someone else: as long as the service still calls her host, the
    // balloon stays.
    bar->onSlotHostChanged();
    QApplication::processEvents();
    EXPECT_FALSE(tip.isNull()) << "the balloon went while she is still host";
    svc.meHost = false;
    bar->onSlotHostChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isNull(); }, 30000));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(bar->joinBreakoutTip(), nullptr);
}

// A tip still up when it is asked for again says what the role and the room mode give now.
TEST_F(BottomBarTest, ATipShownAgainTakesTheStateAsItIsThen)
{
    svc.inRoom = true;
    bar->onBreakroomStatusChanged();
    // Member function pointers let both tips go through the same steps: show, change the state,
    // show again.
    struct Row {
        const char* what;
        void (BottomBar::*show)();
        ArrowTooltip* (BottomBar::*tip)() const;
        std::function<void()> change;
        const char *before, *after;
    } rows[] = {
        {"join tip, now host", &BottomBar::showJoinBreakoutTip, &BottomBar::joinBreakoutTip,
         [&] { svc.meHost = true; }, "You can join breakout room here", "You can accept the invitation here"},
        {"invite-host tip, now a class", &BottomBar::showBOInviteHostTip, &BottomBar::inviteHostTip,
         [&] { svc.mode = 2; }, "You can invite host to join when you need help",
         "You can invite teacher to join when you need help"},
    };
    for (const Row& row : rows) {
        // Role and mode go back to their start values, as the change made by one row would
        // otherwise colour the next row's first text.
        svc.meHost = false;
        svc.mode = 1;
        (bar->*row.show)();
        QPointer<ArrowTooltip> first = (bar->*row.tip)();
        ASSERT_NE(first, nullptr) << row.what;
        EXPECT_EQ(first->tipText().toStdString(), row.before) << row.what;
        row.change();
        (bar->*row.show)();
        // The second call must reuse the open tip and give it new text, not put another one in its
        // place.
        EXPECT_EQ((bar->*row.tip)(), first.data()) << row.what;
        EXPECT_EQ(first->tipText().toStdString(), row.after) << row.what;
        // Takes the tip down before the next row opens its own.
        if (first) first->close();
    }
}

TEST_F(BottomBarTest, HoveringADisabledInviteHostShowsNoTip)
{
    svc.inRoom = true;
    // A host in the room is what disables the button.
    svc.hosts_ = 1;
    bar->onBreakroomStatusChanged();
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the button, so a tip kept away shows that the bar looks at the
    // enabled state itself.
    QApplication::sendEvent(bar->button("toolButtonBOInviteHost"), &enter);
    EXPECT_EQ(bar->inviteHostTip(), nullptr);
}

TEST_F(BottomBarTest, OpenMenuKeepsTheBarFromHiding)
{
    QSignalSpy entered(bar, &BottomBar::entered);
    bar->onSlotMenuAboutToShow();
    QEvent leave(QEvent::Leave);
    // With a menu open the pointer leaves the bar to reach the menu, so this leave must not be
    // reported. The same event after the menu has gone is reported as entered(false).
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(entered.count(), 0);
    bar->onSlotMenuAboutToHide();
    QApplication::sendEvent(bar, &leave);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_FALSE(entered.at(0).at(0).toBool());
}

// A DPI change reaches the microphone button's level bar: its place and size follow the scale.
// At 96 dpi the bar is 8 x 13, centred, 14 from the top, within the button as the style sheet draws it
// (the microphone at 20 x 20 above the text; the sheet itself is not loaded here).
TEST_F(BottomBarTest, MicrophoneLevelBarFollowsTheDpi)
{
    auto* audio = qobject_cast<ZUVMenuButton*>(bar->button("toolButtonAudio"));
    ASSERT_NE(audio, nullptr);
    audio->setIcon(QIcon(":/res/toolbar/mic_on.svg"));
    audio->setIconSize(QSize(20, 20));
    // Lays the bar out now, since the expected position is worked out from the button's width.
    bar->layout()->activate();
    const QRect before = audio->levelBar()->geometry();
    // Half of the 8 px width is 4, so the bar starts 4 left of the button's middle.
    EXPECT_EQ(before, QRect(audio->width() / 2 - 4, 14, 8, 13));
    EXPECT_TRUE(audio->rect().contains(before)) << audio->width() << "x" << audio->height();
    // 192 / 96 doubles the scale: 8 x 13 at y 14 becomes about 16 x 26 at y 28. The tolerance of 1
    // leaves room for rounding.
    bar->onDPIChanged(192);
    EXPECT_DOUBLE_EQ(audio->scale(), 2.0);
    const QRect after = audio->levelBar()->geometry();
    EXPECT_NEAR(after.height(), 2 * before.height(), 1);
    EXPECT_NEAR(after.width(), 2 * before.width(), 1);
    EXPECT_NEAR(after.y(), 2 * before.y(), 1);
}

TEST_F(BottomBarTest, AllWhiteSkinPaintsPlainWhite)
{
    QTemporaryDir dir;
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString path = dir.filePath("white.png");
    ASSERT_TRUE(white.save(path));
    AppConfig* cfg = Singleton<AppConfig>::instance();
    // The background belongs to the shared AppConfig, so it is set just for the one picture and
    // taken out again before the checks.
    cfg->loadBackgroundImage(path, true);
    const QImage shot = bar->grab().toImage();
    cfg->loadBackgroundImage(QString(), false);
    // Sampled near the right end and at the top edge, where a tint or a border line drawn over the
    // skin would show.
    EXPECT_EQ(shot.pixelColor(bar->width() - 2, 2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(bar->width() / 2, 1), QColor(Qt::white));
}

}  // namespace

namespace {

TEST(BottomBarHide, HidingTheBarHidesTheToolPanel)
{
    FakeClassroomServices svc;
    FakeToolPanel panel;
    // The panel is in place before the bar is built, which the shared fixture does not allow for,
    // so this test sets up its own objects.
    svc.panel = &panel;
    QWidget area;
    auto* bar = new BottomBar(&area);
    area.show();
    // The panel is shown by hand, so hiding the bar is the one thing here that can hide it.
    panel.show();
    bar->hide();
    EXPECT_TRUE(panel.isHidden());
}

}  // namespace
