// The sharer's widget toolbar: its states, placement and auto-hide, its pause and stop, and the
// share manager driving it together with the real share frame; the conference behind fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AdmissionService.h"
#include "AppData.h"
#include "ChatHub.h"
#include "UiCommandHub.h"
#include "LayoutRows.h"
#include "LocalRecordService.h"
#include "ConferenceFakes.h"
#include "MeetingShareManager.h"
#include "ShareFrameWidget.h"
#include "ShareToolbarWidget.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVMenuButton.h"
#include "labels/ZUVAduioLabel.h"
#include "native/MeetingShareManagerMac.h"
#include "native/ShareToolbarVC.h"
#include "MeetingStatusHub.h"
#include "ZUVFlatButton.h"
#include "util/Singleton.h"

using namespace conference_test;

namespace {

// Writes the share calls into the common log. Pausing and resuming also change status, but nothing
// is reported to the share manager: a test that needs the report calls onShareStatusChanged
// itself.
struct LoggingShare : FakeShare {
    explicit LoggingShare(CallLog& log) : FakeShare(log), calls(log) {}
    // The same log that the base class and the other fakes write to, so one list shows the order
    // of calls across share, audio and recording.
    CallLog& calls;
    ZUVSDK::SDKError pauseCurrentSharing() override
    {
        calls.add("pause");
        // With 7 the pause button takes the share for paused, and its next click asks to resume.
        status = 7;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError resumeCurrentSharing() override
    {
        calls.add("resume");
        status = 8;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError stopShare() override
    {
        calls.add("stop");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError enableShareComputerSound(bool on) override
    {
        calls.add(on ? "sound on" : "sound off");
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

// Clicks the named button of the next modal box once it is up.
void clickInModal(const char* button)
{
    // Has to be called before the click that opens the box: that click does not return until the
    // box is closed, and the timer fires inside the box's own event loop. If no box with this
    // button comes, the timer keeps looking and would press it in a later one.
    auto* poll = new QTimer();
    poll->setInterval(20);
    // The name is captured as a bare pointer and read on later ticks, so callers pass a string
    // literal.
    QObject::connect(poll, &QTimer::timeout, [poll, button] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* b = modal ? modal->findChild<QPushButton*>(button) : nullptr;
        if (!b) return;
        // Stopped before the click, so no further tick can press the button again. deleteLater is
        // needed because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        b->click();
    });
    poll->start();
}

struct Toasts : ToastManager {
    QStringList texts;
    void showToast(int type, const QString& text, QPoint, int) override
    {
        // Toasts of other types are dropped, so the tests' exact lists hold just this kind.
        if (type == 6) texts << text;
    }
};

// The toolbar on its own with a fake conference. The process-wide objects it reads, such as
// AppData and the conference manager, are brought to a known state for each test.
class ShareToolbarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meeting.share = &share;
        meeting.participants = &participants;
        meeting.audio = &audio;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        ToastManager::setInstance(&toasts);
        MeetingShareManagerMac::resumeShare(true);  // no hand pause left from before
        // AppData lives for the whole process, so values set by an earlier test would otherwise
        // carry over.
        Singleton<AppData>::instance()->shareComputerSound = false;
        Singleton<AppData>::instance()->pcAudioConnected = true;
        // A running share as the pause button sees it: a click in this state asks for a pause.
        share.status = 2;
        // Throws away what the preparation above logged, the forced resume included, since later
        // checks compare the complete list.
        log.take();
        toolbar = std::make_unique<ShareToolbarWidget>();
    }
    void TearDown() override
    {
        // The toolbar goes first, while the conference and the toast manager it was built with are
        // still in place.
        toolbar.reset();
        ToastManager::setInstance(nullptr);
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }

    // Declared ahead of the fakes that are built on it, and so destroyed after them.
    CallLog log;
    LoggingShare share{log};
    FakeParticipants participants{log};
    FakeAudio audio{log};
    FakeMeeting meeting;
    Toasts toasts;
    std::unique_ptr<ShareToolbarWidget> toolbar;
};

// The recording service, the chat hub and the admission list behind the toolbar.
class ShareToolbarWithServices : public ShareToolbarWidgetTest {
protected:
    void SetUp() override
    {
        ShareToolbarWidgetTest::SetUp();
        // Recording is cut down to three logged calls. The other callbacks give fixed answers, so
        // no real recorder or disk is involved.
        RecordRoad road;
        road.stop = [this] { log.add("record stop"); };
        road.pause = [this] { log.add("record pause"); };
        road.resume = [this] { log.add("record resume"); };
        road.updateRow = [](const QString&, int) {};
        road.meeting = [] { return std::optional<RecordRoad::Meeting>(); };
        // One tebibyte free, enough that disk space plays no part. The shift has to be done in 64
        // bits, because 40 places are more than an int holds.
        road.freeBytes = [](const QString&) { return qint64(1) << 40; };
        road.reconnecting = [] { return false; };
        road.message = [](const QString&, bool) { return true; };
        road.log = [](int, const QString&) {};
        record = std::make_unique<LocalRecordService>(road);
        AdmissionSource source;
        source.linkRequestMax = [] { return 10; };
        source.participantMeetingUids = [] { return QStringList(); };
        source.storeLinkSwitch = [](int) { return true; };
        source.log = [](int, const QString&) {};
        admission = std::make_unique<AdmissionService>(source);
        RecordService::setInstance(record.get());
        ChatService::setInstance(&chat);
        ApplyJoinService::setInstance(admission.get());
        QUIService::setInstance(&commands);
        // Has to match the id given to participants.add, or the toolbar would not find its own
        // user among the participants.
        participants.selfId = L"me";
        // Built again so that it hears the services.
        toolbar = std::make_unique<ShareToolbarWidget>();
    }
    void TearDown() override
    {
        // Runs first because it destroys the toolbar, which listens to the services that are
        // unregistered below.
        ShareToolbarWidgetTest::TearDown();
        RecordService::setInstance(nullptr);
        ChatService::setInstance(nullptr);
        ApplyJoinService::setInstance(nullptr);
        QUIService::setInstance(nullptr);
    }
    // Finds the arrow as the button's child and gives null when there is none, so callers check
    // the pointer before using it.
    QPushButton* recordArrow() const { return toolbar->toolButtonRecord->findChild<QPushButton*>(); }
    std::unique_ptr<LocalRecordService> record;
    std::unique_ptr<AdmissionService> admission;
    ChatHub chat;
    UiCommandHub commands;
};

TEST_F(ShareToolbarWithServices, RecordingMarksFollowTheRecordingService)
{
    // The table follows three rules. The button reads Complete for an own local recording or for a
    // host with cloud recording. The mark shows for a recording by anyone. The arrow is there for
    // a host or for whoever records. So cloud recording seen by a guest gives the mark alone, and
    // a host with nothing running gives the arrow alone.
    struct Case {
        bool host, cloud;
        int selfStatus;  // 1: not recording
        bool otherLocal;
        bool recordingState, mark, arrow;
    } cases[] = {
        {false, false, 1, false, false, false, false},
        {true, false, 1, false, false, false, true},
        {false, true, 1, false, false, true, false},
        {true, true, 1, false, true, true, true},
        {false, false, 0, false, true, true, true},
        {false, false, 1, true, false, true, false},
    };
    for (const Case& c : cases) {
        // The own entry is built anew, because the host flag changes from one case to the next.
        participants.records.clear();
        participants.add(L"me", L"Me", c.host);
        ConferenceManager::getInstance()->getMyselfInfo();  // learns the own user id
        // The status counts as in selfStatus, 0 for recording and 1 for not. The first argument
        // separates the others' recording from the own one.
        record->setIsLocalRecording(false, c.otherLocal ? 0 : 1);
        record->isOtherLocalRecording = c.otherLocal;
        record->setIsLocalRecording(true, c.selfStatus);
        record->setIsCloudRecording(c.cloud);  // each report refreshes the marks
        SCOPED_TRACE(testing::Message() << c.host << c.cloud << c.selfStatus << c.otherLocal);
        EXPECT_EQ(toolbar->toolButtonRecord->property("recording").toBool(), c.recordingState);
        EXPECT_EQ(toolbar->toolButtonRecord->text(), c.recordingState ? "Complete" : "Record");
        // Asks whether the label would show if the toolbar did. The toolbar is not shown here, so
        // isVisible would be false throughout.
        EXPECT_EQ(toolbar->labelRecord->isVisibleTo(toolbar.get()), c.mark);
        EXPECT_TRUE(toolbar->toolButtonRecord->isVisibleTo(toolbar.get()));
        ASSERT_NE(recordArrow(), nullptr);
        EXPECT_EQ(recordArrow()->isVisibleTo(toolbar.get()), c.arrow);
    }
}

TEST_F(ShareToolbarWithServices, RecordControlsReachTheRecordingService)
{
    participants.add(L"me", L"Me");
    toolbar->on_toolButtonRecord_clicked();  // not recording: nothing to stop
    // Items 16 and 17 pass pause and resume on even with no recording running, unlike the button,
    // which checks first.
    toolbar->on_slot_menuItem_clicked(16);
    toolbar->on_slot_menuItem_clicked(17);
    record->setIsLocalRecording(true, 0);
    EXPECT_TRUE(toolbar->toolButtonRecord->property("recording").toBool());
    toolbar->toolButtonRecord->setProperty("tick", 0);  // the click guard would take it for a double click
    toolbar->on_toolButtonRecord_clicked();
    // The list starts with the pause, which proves that the first click sent no stop. The later
    // click, made while recording, sent the one at the end.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"record pause", "record resume", "record stop"}));
    EXPECT_FALSE(toolbar->toolButtonRecord->property("recording").toBool());
    // The stop above ended the recording, so it is started again for the menu's own stop item.
    record->setIsLocalRecording(true, 0);
    toolbar->on_slot_menuItem_clicked(18);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"record stop"}));
}

TEST_F(ShareToolbarWithServices, MoreCarriesADotForUnreadChatOrWaitingPeople)
{
    // Evaluated anew on each call, and relative to the toolbar, which itself stays unshown.
    auto dot = [this] { return toolbar->toolButtonMore->cornerDot()->isVisibleTo(toolbar.get()); };
    EXPECT_FALSE(dot());
    chat.updateUnreadBadge(QStringLiteral("3"));
    EXPECT_TRUE(dot());
    // Opening the chat from the menu reads the messages.
    toolbar->on_slot_menuItem_clicked(13);
    EXPECT_TRUE(chat.unreadBadge.isEmpty());
    EXPECT_FALSE(dot());
    // The chat has just been read, so from here on the dot depends on the waiting person alone.
    auto applier = QSharedPointer<ApplyUserInfo>::create();
    applier->uid = QStringLiteral("a1");
    admission->addApplier(applier);
    EXPECT_TRUE(dot());
    admission->removeApplier(applier);
    EXPECT_FALSE(dot());
}

TEST_F(ShareToolbarWithServices, MenuItemsGoToTheMeetingWindowsCommands)
{
    QSignalSpy invite(&commands, &QUIService::inviteBtnClicked);
    QSignalSpy settings(&commands, &QUIService::settingBtnClicked);
    QSignalSpy end(&commands, &QUIService::endMeetingBtnClicked);
    // The counts add up over the cases because the spies are not cleared. The row for 31 still
    // expects the invitation sent by 14, and the unknown item 99 repeats the previous totals.
    struct Case {
        int id;
        int invites, settings, ends;
    } cases[] = {{14, 1, 0, 0}, {31, 1, 1, 0}, {32, 1, 1, 1}, {99, 1, 1, 1}};
    for (const Case& c : cases) {
        toolbar->on_slot_menuItem_clicked(c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(invite.count(), c.invites);
        EXPECT_EQ(settings.count(), c.settings);
        EXPECT_EQ(end.count(), c.ends);
    }
    EXPECT_EQ(settings[0][0].toInt(), 0);  // the first page
}

TEST_F(ShareToolbarWithServices, ComputerSoundWithoutPcAudioJoinsItFirstWhenConfirmed)
{
    participants.add(L"me", L"Me");
    ConferenceManager::getInstance()->getMyselfInfo();  // learns the own user id
    AppData* app = Singleton<AppData>::instance();
    app->pcAudioConnected = false;
    // Shared state that the confirmed cases below need as false to end in an unmute. It is set
    // back to true at the end of the test.
    app->micMutedToRestore = false;
    // Arranged before the click, which blocks in the box until a button is pressed.
    clickInModal("btnCancel");
    toolbar->on_toolButtonSharePCAudio_clicked();
    // Declining leaves the conference alone: no join, no sound and no unmute.
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(app->pcAudioConnected);
    // Confirmed while the own share runs, and after it ended (the box waits for the user).
    struct Case {
        // An empty id means that nobody shares. The join and the unmute still go out then, but the
        // request for sound is left out.
        const wchar_t* sharer;
        std::vector<std::string> calls;
    } cases[] = {{L"me", {"connectComputerAudio", "sound on", "unMuteAudio(me)"}},
                 {L"", {"connectComputerAudio", "unMuteAudio(me)"}}};
    for (const Case& c : cases) {
        // The previous confirmation left this true. Without the reset no box would open, and the
        // waiting click would find nothing to press.
        app->pcAudioConnected = false;
        share.sharer = c.sharer;
        clickInModal("btnConfirm");
        toolbar->on_toolButtonSharePCAudio_clicked();
        // The order counts too: audio is joined before the sound is requested, and the microphone
        // is unmuted last.
        EXPECT_EQ(log.take(), c.calls);
        EXPECT_TRUE(app->pcAudioConnected);
    }
    app->micMutedToRestore = true;
}

// With computer audio joined the button starts computer sound only while the own share runs (the
// share manager queues the click at the share's start; the share may be over when it runs), and
// always lets it stop.
TEST_F(ShareToolbarWithServices, ComputerSoundStartsOnlyWithTheOwnShareAndAlwaysStops)
{
    participants.add(L"me", L"Me");
    ConferenceManager::getInstance()->getMyselfInfo();  // learns the own user id
    AppData* app = Singleton<AppData>::instance();
    app->pcAudioConnected = true;
    // Turning on depends on who shares, turning off does not. With started false and no sharer the
    // click sends nothing, while with started true it sends the stop whether or not the share
    // still runs.
    struct Case {
        const wchar_t* sharer;
        bool started;
        std::vector<std::string> calls;
    } cases[] = {{L"me", false, {"sound on"}},
                 {L"", false, {}},
                 {L"me", true, {"sound off"}},
                 {L"", true, {"sound off"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.started ? "started, " : "off, ") + (*c.sharer ? "sharing" : "share ended"));
        share.sharer = c.sharer;
        // The click decides between start and stop by this property, so setting it stands in for
        // an earlier report from the conference.
        toolbar->toolButtonSharePCAudio->setProperty("started", c.started);
        toolbar->on_toolButtonSharePCAudio_clicked();
        EXPECT_EQ(log.take(), c.calls);
    }
    toolbar->toolButtonSharePCAudio->setProperty("started", false);
    share.sharer = L"";
}

TEST_F(ShareToolbarWidgetTest, TheRowsCarryTheirNames)
{
    // Each layout is paired with its children in order, nested layouts included. Moving or
    // renaming a widget therefore fails here even if the toolbar still looks right.
    const std::vector<std::pair<const char*, QStringList>> rows = {
        {"verticalLayout", {"bottomFrame", "topFrame"}},
        {"horizontalLayout_6", {"meetingInfoFrame"}},
        {"horizontalLayout_7", {"horizontalLayout_4", "horizontalLayout_5"}},
        {"horizontalLayout_4", {"labelShareIcon", "labPause"}},
        {"horizontalLayout_5", {"frameAudio", "labelRecord", "labelLive", "toolButtonShareStop"}},
        {"verticalLayout_2", {"labelAudio"}},
        {"gridLayout",
         {"horizontalLayout", "horizontalLayout_2", "horizontalLayout_3", "toolButtonNewShare", "toolButtonSharePause",
          "toolButtonSharePCAudio", "toolButtonMember", "toolButtonRecord", "toolButtonApps",
          "toolButtonViewWhiteboard", "toolButtonTagging", "toolButtonMore"}},
        {"horizontalLayout", {"toolButtonSelectAudio", "toolButtonAudio"}},
        {"horizontalLayout_2", {"toolButtonCamera"}},
        {"horizontalLayout_3", {"toolButtonSpeaker"}},
    };
    for (const auto& [name, children] : rows) EXPECT_EQ(layoutRow(*toolbar, name), children) << name;
}

TEST_F(ShareToolbarWidgetTest, PauseAndMiniModeShowInTheStrip)
{
    // The strip's status joins two independent facts: Pause is put in front when the share is
    // paused, and the rest is Mini or Normal. Paused and small therefore gives PauseMini.
    struct Case {
        bool paused, mini;
        const char *status, *miniMode, *pauseText, *stripText;
    } cases[] = {
        {false, false, "Normal", "0", "Pause Share", "Your are sharing"},
        {true, false, "PauseNormal", "0", "Resume Share", "Your sharing is paused"},
        {false, true, "Mini", "1", "Pause Share", "Your are sharing"},
        {true, true, "PauseMini", "1", "Resume Share", "Your sharing is paused"},
    };
    for (const Case& c : cases) {
        // Small mode is nothing more than a hidden button row. It has to be set before the update,
        // which derives the properties from it.
        toolbar->topFrame->setHidden(c.mini);
        toolbar->updateShareStatus(c.paused);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(toolbar->meetingInfoFrame->property("status").toString(), c.status);
        EXPECT_EQ(toolbar->toolButtonShareStop->property("miniMode").toString(), c.miniMode);
        EXPECT_EQ(toolbar->toolButtonSharePause->text(), c.pauseText);
        EXPECT_EQ(toolbar->labPause->text(), c.stripText);
        EXPECT_EQ(toolbar->toolButtonSharePause->property("SharePause").toBool(), c.paused);
        // The small strip carries its own microphone label, because the audio button is hidden
        // together with the row.
        EXPECT_EQ(toolbar->labelAudio->isVisibleTo(toolbar.get()), c.mini);
    }
}

TEST_F(ShareToolbarWidgetTest, TheMeetingsOwnStatesReachItByName)
{
    // The slots are found by their names at run time, so the spelling, odd as it is, is part of
    // the contract. A renamed slot would still compile, and the call would return false.
    ASSERT_TRUE(QMetaObject::invokeMethod(toolbar.get(), "setMicophoneMute", Q_ARG(bool, false)));
    EXPECT_FALSE(toolbar->toolButtonAudio->property("mute").toBool());
    EXPECT_FALSE(toolbar->labelAudio->property("mute").toBool());
    ASSERT_TRUE(QMetaObject::invokeMethod(toolbar.get(), "onLocalVideoStatusChanged", Q_ARG(bool, false)));
    EXPECT_FALSE(toolbar->toolButtonCamera->property("mute").toBool());
    ShareFrameWidget frame;
    EXPECT_TRUE(QMetaObject::invokeMethod(&frame, "updateShareStatus", Q_ARG(bool, true)));
    EXPECT_TRUE(frame.paused());
    // Shows that the frame can be reached under this name with a rectangle. The effect of an empty
    // one is not checked.
    EXPECT_TRUE(QMetaObject::invokeMethod(&frame, "setRecordToolbarRect", Q_ARG(QRect, QRect())));
}

// While she shares her meeting window is hidden: the native toolbar's strip says the link is down
// from the meeting's reconnecting (5) until it is back (3).
TEST_F(ShareToolbarWidgetTest, TheStripSaysTheLinkIsDownUntilTheMeetingIsBack)
{
    MeetingStatusHub hub;
    QMeetingService::setInstance(&hub);
    toolbar = std::make_unique<ShareToolbarWidget>();  // built again so that it hears the hub
    // The label belongs to the manager's panel and not to the widget under test, which passes the
    // meeting's state on to it.
    QLabel* strip = MacShareManager::shareInstance()->shareToolbarVC()->infoLabel;
    // Translated with the same context and source text as the warning, so the comparison holds in
    // whatever language is loaded.
    const QString down =
        QCoreApplication::translate("WarningBoardClass", "Your network connection is down, reconnecting...");
    hub.notifyMeetingStatusChanged(5, QString(), 0);
    EXPECT_EQ(strip->text(), down);
    // The share's own states do not hide it while the link is down.
    MacShareManager::shareInstance()->shareToolbarVC()->updateShareState();
    EXPECT_EQ(strip->text(), down);
    hub.notifyMeetingStatusChanged(3, QString(), 0);
    // What replaces the warning depends on the share, so the test asks for no more than that the
    // warning is gone.
    EXPECT_NE(strip->text(), down);
    // Raises the warning again, since otherwise its absence after the next status would prove
    // nothing.
    hub.notifyMeetingStatusChanged(5, QString(), 0);
    hub.notifyMeetingStatusChanged(7, QString(), 0);  // lost: it tries no more
    EXPECT_NE(strip->text(), down);
    // The hub is a local variable, so the toolbar that listens to it has to go before this
    // function returns. The reset in TearDown then finds nothing left to do.
    toolbar.reset();
    QMeetingService::setInstance(nullptr);
}

TEST_F(ShareToolbarWidgetTest, CentredOnTheAreaJustBelowItsLastRow)
{
    // Does not start at zero, so a placement that ignored the area's own offset would fail.
    const QRect area(100, 50, 1920, 1080);
    const QSize size = toolbar->size();
    toolbar->on_slot_updatePos(area);
    EXPECT_EQ(toolbar->x(), 100 + (1920 - size.width()) / 2);
    // QRect counts its bottom row as part of the area, so this area ends at 50 + 1080 - 1 = 1129
    // and the toolbar at 1136.
    EXPECT_EQ(toolbar->geometry().bottom(), area.bottom() + 7);
    EXPECT_TRUE(toolbar->autoHideTimer()->isActive());
    toolbar->on_slot_updatePos(QRect(300, 0, 200, 400));
    // On an area narrower than the toolbar the centring is kept and not clamped to the left edge.
    // A toolbar 600 wide would land at 300 + (200 - 600) / 2 = 100.
    EXPECT_LT(toolbar->x(), 300);
}

TEST_F(ShareToolbarWidgetTest, ButtonRowHidesAfterSixSecondsButNotUnderAMenu)
{
    EXPECT_EQ(toolbar->autoHideTimer()->interval(), 6000);
    toolbar->onSlotMenuAboutToShow();
    // The timeout is called directly, so the test need not wait for the timer. With a menu open it
    // has no effect.
    toolbar->on_slot_timeout_autoHide();
    EXPECT_FALSE(toolbar->topFrame->isHidden());
    toolbar->onSlotMenuAboutToHide();
    toolbar->on_slot_timeout_autoHide();
    EXPECT_TRUE(toolbar->topFrame->isHidden());
    // Hiding the row also refreshes the strip, so its status agrees with the row without a
    // separate report.
    EXPECT_EQ(toolbar->meetingInfoFrame->property("status").toString(), "Mini");
    toolbar->showToolbar();
    EXPECT_FALSE(toolbar->topFrame->isHidden());
    EXPECT_EQ(toolbar->meetingInfoFrame->property("status").toString(), "Normal");
}

TEST_F(ShareToolbarWidgetTest, MemberCountByRoomMode)
{
    // Five entries, which is the number expected in both captions.
    for (int i = 0; i < 5; ++i) participants.add(L"u" + std::to_wstring(i), L"n");
    // Changing the mode is followed by an explicit refresh. Mode 2 calls the same five people a
    // roster, mode 1 participants.
    ConferenceManager::getInstance()->changeRoomMode(2, false, false);
    toolbar->updateMemberCount();
    EXPECT_EQ(toolbar->toolButtonMember->text(), "Roster(5)");
    ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    toolbar->updateMemberCount();
    EXPECT_EQ(toolbar->toolButtonMember->text(), "Participants(5)");
}

TEST_F(ShareToolbarWidgetTest, ComputerSoundToastsOnlyOnChange)
{
    // Shown first because the toast about the stop appears just while the toolbar is visible.
    toolbar->show();
    toolbar->onPCSoundStatusChanged(true);
    toolbar->onPCSoundStatusChanged(true);
    // Two equal reports give one toast, since the second changes nothing.
    EXPECT_EQ(toasts.texts, QStringList{"PC audio is sharing"});
    EXPECT_TRUE(toolbar->toolButtonSharePCAudio->property("started").toBool());
    toolbar->onPCSoundStatusChanged(false);
    EXPECT_EQ(toasts.texts.last(), "PC audio sharing stopped");
    toolbar->hide();
    toolbar->onPCSoundStatusChanged(true);
    // Clears whatever the start left behind, so that the check below concerns the stop alone.
    toasts.texts.clear();
    toolbar->onPCSoundStatusChanged(false);
    EXPECT_TRUE(toasts.texts.isEmpty());
    // The toast is left out while hidden, but the state is still kept up to date.
    EXPECT_FALSE(Singleton<AppData>::instance()->shareComputerSound);
    EXPECT_FALSE(toolbar->toolButtonSharePCAudio->property("started").toBool());
}

// A meeting that ended while its computer sound was shared may never say it stopped: the next
// meeting starts with none shared, so its first share is told and a recording sees all muted.
TEST_F(ShareToolbarWidgetTest, ANewMeetingStartsWithNoComputerSoundShared)
{
    toolbar->show();
    toolbar->onPCSoundStatusChanged(true);
    Singleton<AppData>::instance()->reset();
    EXPECT_FALSE(Singleton<AppData>::instance()->shareComputerSound);
    toasts.texts.clear();
    // Without the reset this would be a repeated true and bring no toast. The toast is the proof
    // that the old state is gone.
    toolbar->onPCSoundStatusChanged(true);
    EXPECT_EQ(toasts.texts, QStringList{"PC audio is sharing"});
}

TEST_F(ShareToolbarWidgetTest, PauseAsksTheOppositeOfTheShareAndStopStops)
{
    // The signal carries what is being asked for, true for pause and false for resume. The button
    // reads the share's status at the click, so 2 from SetUp gives true and 7 gives false.
    QSignalSpy spy(toolbar.get(), &ShareToolbarWidget::sigPauseSharing);
    toolbar->toolButtonSharePause->click();
    share.status = 7;
    toolbar->toolButtonSharePause->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());

    toolbar->toolButtonShareStop->click();
    QCloseEvent close;
    // Closing the toolbar ends the share just as the stop button does, hence two stops in the log.
    QApplication::sendEvent(toolbar.get(), &close);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"stop", "stop"}));
}

TEST_F(ShareToolbarWidgetTest, HidingResetsForTheNextShare)
{
    toolbar->show();
    toolbar->updateShareStatus(true);
    toolbar->onPCSoundStatusChanged(true);
    toolbar->toolButtonViewWhiteboard->setChecked(true);
    // Hiding is what clears the pause, sound and whiteboard states. Without it the same widget
    // would open the next share with the old ones.
    toolbar->hide();
    EXPECT_EQ(toolbar->toolButtonSharePause->text(), "Pause Share");
    EXPECT_FALSE(toolbar->toolButtonSharePCAudio->property("started").toBool());
    EXPECT_FALSE(toolbar->toolButtonViewWhiteboard->isChecked());
    EXPECT_FALSE(toolbar->autoHideTimer()->isActive());
}

// Stands in for the conference side of the share manager.
struct Road : ShareRoad {
    bool hasPermission() override { return true; }
    bool canStartShare() override { return true; }
    bool isSelfSharing() override { return true; }
    bool isShowGreenBorderWhenShare() override { return false; }
    void startMonitorShare(int, const QString&) override {}
    void startAppShare(quint64) override {}
    void stopShare() override {}
    void blockWindowFromScreenShare(QWidget*) override {}
    void leaveFullScreen() override {}
    // The same size as the source rectangle set in the fixture, so placement does not depend on
    // the real screen.
    QRect primaryAvailableGeometry() override { return QRect(0, 0, 1000, 700); }
    void log(int, const QString&) override {}
};

// The manager makes its own toolbar and frame here. Tests reach them through bar() and frame(),
// while the inherited toolbar is a separate one that the manager does not know.
class SharedThroughTheManager : public ShareToolbarWidgetTest {
protected:
    void SetUp() override
    {
        ShareToolbarWidgetTest::SetUp();
        // The makers are set for the whole process, so TearDown puts back empty ones. The third is
        // left empty.
        setShareWidgetMakers({[] { return static_cast<QWidget*>(new ShareToolbarWidget); },
                              [] { return static_cast<QWidget*>(new ShareFrameWidget); },
                              {}});
        manager = std::make_unique<MeetingShareManager>(std::make_shared<Road>());
        manager->init(nullptr, &data);
        // A reference to the shared object, so the assignments below change what the manager
        // reads.
        ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
        source = ShareSourceInfo{};
        source.type = 2;
        source.rect = QRect(0, 0, 1000, 700);
    }
    void TearDown() override
    {
        // The manager goes before the widgets it drives. Deleting them is harmless in a test where
        // one was not made, since delete accepts null.
        manager.reset();
        delete data.m_pShareToolbar.data();
        delete data.m_pShareFrame.data();
        setShareWidgetMakers({});
        Singleton<AppData>::instance()->shareSource = ShareSourceInfo{};
        // Comes last because the base class empties the conference, which the widgets above were
        // using.
        ShareToolbarWidgetTest::TearDown();
    }
    // The cast relies on the maker set in SetUp, which creates exactly this type. The same holds
    // for the frame.
    ShareToolbarWidget* bar() { return static_cast<ShareToolbarWidget*>(data.m_pShareToolbar.data()); }
    ShareFrameWidget* frame() { return static_cast<ShareFrameWidget*>(data.m_pShareFrame.data()); }

    LeftPanelViewPrivate data;
    std::unique_ptr<MeetingShareManager> manager;
};

TEST_F(SharedThroughTheManager, ToolbarPausesAndTheWindowWatchKeepsThatPause)
{
    manager->onSelfShareStarted();
    manager->onShareStatusChanged(2);
    // The panel is the toolbar the user sees; the widget stays hidden and relays.
    QWidget* panel = MacShareManager::shareInstance()->window();
    ASSERT_NE(panel, nullptr);
    // A simulated mouse click needs a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_FALSE(bar()->isVisible());
    ShareToolbarVC* vc = MacShareManager::shareInstance()->shareToolbarVC();
    QTest::mouseClick(vc->shareStatusBtn, Qt::LeftButton);
    // The click takes its way through the event loop, so the pause may come later than the click
    // itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.has("pause"); }, 30000));
    log.take();
    EXPECT_TRUE(MeetingShareManagerMac::pausedByUser());
    // The fake share reports nothing by itself, so the test delivers the conference's answer. The
    // widget, the panel and the frame have to follow from this one call.
    manager->onShareStatusChanged(7);
    EXPECT_EQ(bar()->toolButtonSharePause->text(), "Resume Share");
    EXPECT_EQ(vc->shareStatusBtn->text(), "Resume Share");
    EXPECT_TRUE(frame()->paused());

    // The shared window coming back on screen must not lift the user's pause.
    MeetingShareManagerMac::resumeShare(false);
    EXPECT_TRUE(log.take().empty());
    // The user's own click does lift the pause, in contrast to the window watch just before it.
    vc->shareStatusBtnClicked();
    EXPECT_EQ(log.take(), std::vector<std::string>{"resume"});
    manager->onShareStatusChanged(3);
    // Status 3 ends the share, and the panel goes with it.
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SharedThroughTheManager, TheWidgetToolbarsPauseGoesTheSameWay)
{
    manager->onShareStatusChanged(2);
    // click() works on the hidden widget too, and its pause arrives before the call returns, so no
    // waiting is needed.
    bar()->toolButtonSharePause->click();
    EXPECT_TRUE(log.has("pause"));
    log.take();
    EXPECT_TRUE(MeetingShareManagerMac::pausedByUser());
    // The pause is remembered as the user's whichever toolbar it came from, so a window that
    // reappears does not resume the share.
    MeetingShareManagerMac::resumeShare(false);
    EXPECT_TRUE(log.take().empty());
}

TEST_F(SharedThroughTheManager, ComputerSoundChosenWithTheSourceStartsWithTheShare)
{
    // The conference names the own share as running, as it does when it reports the start.
    participants.add(L"me", L"Me");
    ConferenceManager::getInstance()->getMyselfInfo();
    // Without this the sound would not start, because the button asks whether the own share is
    // still running when the queued click arrives.
    share.sharer = L"me";
    // Has to be set before the start is reported, since that is when the manager looks at the
    // chosen source.
    Singleton<AppData>::instance()->shareSource.shareComputerSound = true;
    manager->onShareStatusChanged(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.has("sound on"); }, 30000));
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before the tests run, because the fixtures build widgets in SetUp.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
