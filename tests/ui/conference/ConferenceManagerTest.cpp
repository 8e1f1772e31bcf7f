// The conference manager against fakes of the SDK services and recording hubs.

#include <BreakoutRoom.h>
#include <CItemConfigAPI.h>
#include <CZUVUIApp.h>
#include <ItemConfigContext.h>
#include <MeetingUiEnvironment.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <condition_variable>
#include <optional>
#include <thread>

#include "AppConfig.h"
#include "AppData.h"
#include "ConferenceFakes.h"
#include "ConferenceUiBinding.h"
#include "MacHelper.h"
#include "MeetingMenuManager.h"
#include "MenuRoad.h"
#include "PluginMgr.h"
#include "analytics/AnalyticsSdk.h"
#include "analytics/SensorsData.h"
#include "dialogs/CustomMessageDialog.h"
#include "util/MeetingSession.h"
#include "util/Singleton.h"

using namespace conference_test;

namespace {

// Runs the main event loop for three rounds, so that work an SDK callback queued for the main
// thread, and work queued in turn by that work, has run before a test reads the log. It does not
// wait for another thread that has yet to post; tests wait for such a thread first and drain
// afterwards.
void drainMain()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Builds a meeting out of fakes around the process-wide ConferenceManager. Each test gets a new
// fixture, while the manager, the hub registrations and AppData live on between tests, so SetUp
// points them at the members here and sets the shared values again, and TearDown detaches them
// before the members are destroyed.
struct ConferenceFixture : ::testing::Test {
    // Declared first so that it exists before the fakes that are given a reference to it and is
    // destroyed after them. Since they write into this one log, a test can compare the order of
    // calls across services, hubs and prompts.
    CallLog log;
    FakeTenant tenant;
    FakeMeetingInfo info;
    FakeParticipants participants{log};
    FakeAudio audio{log};
    FakeShare share{log};
    FakeLive live{log};
    FakeChat chat{log};
    RecordingRecords records;
    FakeMeeting meeting;
    FakeLog logService;
    FakeAccount account;
    FakeAuth auth;
    RecordingRoster roster{log};
    RecordingApplyJoin apply{log};
    RecordingMeetingHub meetingHub{log};
    RecordingUiHub uiHub{log};
    RecordingToasts toasts{log};
    FakeBreakout breakout;
    // Tests keep this handle to choose the user's answers beforehand (usePcAudio, confirm) and to
    // fetch the callback a prompt was given (lastAccept).
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>(log);
    ConferenceManager* cm = ConferenceManager::getInstance();
    FakeAudioSettings audioSettings;
    FakeAccessibility accessibility;
    FakeSettings settings;
    // Null by default, so most tests run a manager without settings. It reaches the manager only
    // through the engine that initWith fills in, so a test that sets it must call initWith again.
    ZUVSDK::ISettingService* settingService = nullptr;

    // The fakes are linked together and the hubs registered before initWith, because that call
    // already runs manager code: init, reInit and a query about the local user.
    void SetUp() override
    {
        settings.audio = &audioSettings;
        settings.accessibility = &accessibility;
        meeting.info = &info;
        meeting.tenantInfo = &tenant;
        meeting.participants = &participants;
        meeting.audio = &audio;
        meeting.share = &share;
        meeting.live = &live;
        meeting.chat = &chat;
        auth.account = &account;
        participants.selfId = L"me-pc";
        // This record becomes participants.records[0], the local user, because its id equals
        // selfId. Tests turn the local user into a host, raise the hand or leave the stage by
        // changing that record.
        participants.add(L"me-pc", L"Me");
        RosterService::setInstance(&roster);
        ApplyJoinService::setInstance(&apply);
        QMeetingService::setInstance(&meetingHub);
        QUIService::setInstance(&uiHub);
        ToastManager::setInstance(&toasts);
        BreakoutHelper::setInstance(&breakout);
        RecordService::setInstance(&records);
        // AppData is a singleton that keeps what the previous test wrote, so the values tests
        // depend on are set anew. pcAudioConnected has to be true before initWith, because a
        // reInit with it false connects computer audio and adds two lines to the log.
        AppData* appData = Singleton<AppData>::instance();
        appData->pcAudioConnected = true;
        appData->meetingCreateTime = 0;
        appData->meetingLeft = false;
        appData->customizedShareState = 0;
        appData->liveWithBoard = true;
        initWith(&meeting);
        // The constant id makes the captured window recognisable in the log: a started window
        // share reads startCapture(77).
        cm->setSelfWindowIdQuery([] { return 77ull; });
    }
    void TearDown() override
    {
        // Work still queued has to run while the hubs and fakes exist; run later, it would reach
        // into a destroyed fixture.
        drainMain();
        // Leaving stops the network statistics and empties the cached meeting id, so neither
        // carries over into the next test.
        cm->leaveConference(ZUVSDK::LEAVE_MEETING, L"");
        cm->unInit();
        // The manager outlives this fixture, so its meeting service is replaced with null before
        // the fake is destroyed. The hubs are taken away after this call, since it runs manager
        // code once more.
        initWith(nullptr);
        RosterService::setInstance(nullptr);
        ApplyJoinService::setInstance(nullptr);
        QMeetingService::setInstance(nullptr);
        QUIService::setInstance(nullptr);
        ToastManager::setInstance(nullptr);
        BreakoutHelper::setInstance(nullptr);
        RecordService::setInstance(nullptr);
    }
    // Can be called again in the middle of a test. Tests do so after changing settingService,
    // meeting.participants or meeting.breakoutRooms, so that the manager takes up the new pointer;
    // meeting.info and meeting.tenantInfo are swapped without it.
    void initWith(ZUVSDK::IMeetingService* service, const wchar_t* environment = L"release", int language = 1)
    {
        ZUVSDK::tagInitParam param;
        param.strEnvironment = environment;
        param.language = language;
        ZUVSDK::tagSDKEngine engine;
        engine.logService = &logService;
        engine.authService = &auth;
        engine.settingService = settingService;
        engine.meetingService = service;
        cm->init(param, engine);
        // Marks the start of a new meeting for the manager: among other things it drops the kept
        // application name and brings back the default live layout choice, so tests start from the
        // same state.
        cm->reInit();
        // Recording prompts note the question and answer at once, so no dialog blocks the run. A
        // test that wants the real dialogs replaces them after this call.
        cm->setPrompts(prompts);
        // Refused by default, so the many tests that complete a join do not post crash reports. A
        // test of the upload has to set its own answer after initWith, which would overwrite an
        // earlier one.
        cm->setCrashUploadConsent([] { return false; });
        // Refresh the own user id from the local record.
        cm->isMyAudioMuted();
    }
};

// --- instance and wiring -----------------------------------------------------------------------------

TEST_F(ConferenceFixture, EnvironmentAndLanguageMapping)
{
    // The environment is compared with case: L"release" becomes "product", while L"Release"
    // matches nothing and passes through as it is, like L"test". Of the four language numbers only
    // 2 gives zh-CN; 0, 1 and 3 give en-US.
    const struct {
        const wchar_t* environment;
        int language;
        const char* mapped;
        const char* languageText;
    } cases[] = {{L"pre", 0, "preproduction", "en-US"},
                 {L"release", 1, "product", "en-US"},
                 {L"Release", 2, "Release", "zh-CN"},
                 {L"test", 3, "test", "en-US"}};
    for (const auto& c : cases) {
        initWith(&meeting, c.environment, c.language);
        EXPECT_EQ(cm->environment().toStdString(), c.mapped);
        EXPECT_EQ(cm->currentLanguage().toStdString(), c.languageText);
    }
}

TEST_F(ConferenceFixture, ServerSettingsWithoutAnEnvironmentFollowTheSdksOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("config"));
    QFile file(folder.path() + "/config/net_server_conf_for_zrtc.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each section has its own port number, so the port read back tells which section was chosen:
    // L"pre" maps to "preproduction" and must give 1, L"release" maps to "product" and must give
    // 2.
    file.write(R"({"preproduction": {"port": 1}, "product": {"port": 2}, "test": {"port": 3}})");
    // Closing writes out what QFile still buffers, so that AppConfig finds the whole JSON text.
    file.close();
    AppConfig::setLocations(folder.path(), folder.path());
    const struct {
        const wchar_t* environment;
        int port;
    } cases[] = {{L"pre", 1}, {L"test", 3}, {L"release", 2}};
    for (const auto& c : cases) {
        initWith(&meeting, c.environment);
        // A new AppConfig for each case, so a port cannot be left over from the section read
        // before.
        AppConfig config;
        ASSERT_TRUE(config.InitServerSettings(""));
        EXPECT_EQ(config.GetServerIntValue("port"), c.port);
    }
    // The locations are static and the temporary folder is deleted at the end of this test, so
    // later tests must not be left pointing at it.
    AppConfig::setLocations({}, {});
}

TEST_F(ConferenceFixture, RoomModeReachesOthersOnlyFromAHost)
{
    // The local mode changes although the user is no host; only the message to the others depends
    // on being host.
    cm->changeRoomMode(2, true, true);
    EXPECT_EQ(cm->roomMode(), 2);
    EXPECT_TRUE(meeting.sent.empty()) << "not host: nothing sent";
    cm->changeRoomMode(2, true, true);
    EXPECT_TRUE(meeting.sent.empty());

    participants.records[0]->setHost(true);
    // With the last argument false the change stays local even for a host. It also moves the mode
    // from 2 to 1, which makes the next call a real change back to 2, the one that is sent.
    cm->changeRoomMode(1, true, false);
    EXPECT_TRUE(meeting.sent.empty()) << "not by the user: local only";
    cm->changeRoomMode(2, true, true);
    ASSERT_EQ(meeting.sent.size(), 1u);
    EXPECT_EQ(meeting.sent[0], "changeRoomMode(2)");
}

TEST_F(ConferenceFixture, InitWithoutMeetingServiceLeavesNoController)
{
    initWith(nullptr);
    EXPECT_EQ(cm->getParticipantsCount(), 0);
    // The answer is the same -1 that a refused microphone gives, so a caller cannot tell a missing
    // controller from a refusal by the number.
    EXPECT_EQ(cm->muteLocalMicrophone(true, false), -1);
    // Without a service the status falls back to MEETING_STATUS_INMEETING, so the status alone
    // does not prove that a meeting runs. isInMeeting answers false in the same situation and is
    // the one to ask.
    EXPECT_EQ(cm->getMeetingStatus(), ZUVSDK::MEETING_STATUS_INMEETING);
    EXPECT_FALSE(cm->isInMeeting());
}

TEST_F(ConferenceFixture, BreakoutPageMessagesReachEveryGroupThroughTheController)
{
    // Without a breakout controller nothing is sent and nothing breaks.
    initWith(&meeting);
    BreakoutPageRoad::conference().sendGroupMessage(QStringLiteral("ignored"));

    FakeBreakoutRooms rooms;
    meeting.breakoutRooms = &rooms;
    // The breakout controller is taken up at init, so setting the pointer in the fake has to be
    // followed by a new initWith.
    initWith(&meeting);
    BreakoutPageRoad::conference().sendGroupMessage(QStringLiteral("Back in 5 minutes, all"));
    ASSERT_EQ(rooms.messages.size(), 1u);
    EXPECT_EQ(rooms.messages[0].first, L"");
    EXPECT_EQ(rooms.messages[0].second, L"Back in 5 minutes, all");
    // rooms is a local of this test, so the manager has to be wired without it before it goes out
    // of scope. TearDown would come too late, since it runs after the test body.
    meeting.breakoutRooms = nullptr;
    initWith(&meeting);
}

// A page's assignment without a group names no room; an empty group text must not reach the service as room 0.
TEST_F(ConferenceFixture, BreakoutAssignmentWithoutAGroupNamesNoRoom)
{
    FakeBreakoutRooms rooms;
    meeting.breakoutRooms = &rooms;
    initWith(&meeting);
    // The optional keeps "no room named" apart from any text: nullopt is expected where the page
    // gave no group, while the group "0" must still arrive as the room text "0".
    struct Case {
        QString group;
        std::optional<std::wstring> room;
    };
    const Case cases[] = {{QString(), std::nullopt}, {QStringLiteral(""), std::nullopt}, {"4", L"4"}, {"0", L"0"}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the size check proves exactly one assignment per call and
        // index 0 belongs to this case.
        rooms.assigned.clear();
        BreakoutPageRoad::conference().assignBreakoutRoom(c.group, QStringLiteral("p9"));
        ASSERT_EQ(rooms.assigned.size(), 1u) << c.group.toStdString();
        EXPECT_EQ(rooms.assigned[0].first, c.room) << "group text \"" << c.group.toStdString() << "\"";
        EXPECT_EQ(rooms.assigned[0].second, L"p9");
    }
    meeting.breakoutRooms = nullptr;
    initWith(&meeting);
}

// --- join completion, rejoin and leave ------------------------------------------------------------------

TEST_F(ConferenceFixture, JoinCompletionCopiesTheMeetingAndComposesTheLiveTitle)
{
    // The title takes the first name available: the meeting's own ("Weekly"), then the user's
    // ("Me's Live"), and last the participant's meeting uid, which the fake forms as m- and the
    // user id ("m-me-pc's Live").
    const struct {
        const wchar_t* meetingName;
        const wchar_t* userName;
        const char* title;
    } cases[] = {{L"Weekly", L"Me", "Weekly"}, {L"", L"Me", "Me's Live"}, {L"", L"", "m-me-pc's Live"}};
    for (const auto& c : cases) {
        // The names have to be in the fakes before onJoinedSuccess, because the title is composed
        // there.
        info.name = c.meetingName;
        participants.records[0]->setUserName(c.userName);
        cm->onJoinedSuccess();
        EXPECT_EQ(QString::fromStdWString(cm->liveStreamInfo().name).toStdString(), c.title);
    }
    AppData* appData = Singleton<AppData>::instance();
    // From here on the values were copied out of the meeting record by the join completion, into
    // the manager and into AppData, where other parts read them.
    EXPECT_EQ(cm->roomMode(), 2);
    EXPECT_EQ(appData->maxMembers, 48);
    EXPECT_EQ(appData->meetingCreateTime, 1000u);
    EXPECT_EQ(cm->getMeetingID().toStdString(), "conf-9");
    // The join completion starts the network statistics and leaveConference stops them; the
    // counterpart is checked after the leave below.
    EXPECT_TRUE(cm->isNetworkStatsRunning());

    // An empty tenant colour keeps the last one; the live layout switch is always copied.
    appData->videoBackgroundColor = QStringLiteral("#101010");
    tenant.liveLayout = false;
    // A creation time that is not a number is stored as 0. The join-time keys of a host and of
    // oneself then come out as 0 as well, as the table of keys further down shows.
    info.createTime = L"abc";
    cm->onJoinedSuccess();
    EXPECT_EQ(appData->videoBackgroundColor.toStdString(), "#101010");
    EXPECT_FALSE(appData->liveLayout);
    EXPECT_EQ(appData->meetingCreateTime, 0u);

    cm->leaveConference(ZUVSDK::LEAVE_MEETING, L"bye");
    EXPECT_FALSE(cm->isNetworkStatsRunning());
    EXPECT_EQ(meeting.sent.back(), "leave(bye)");
    info.conferenceId = L"conf-10";
    EXPECT_EQ(cm->getMeetingID().toStdString(), "conf-10") << "the cache was emptied by the leave";
}

TEST_F(ConferenceFixture, RejoinCarriesTheAttendeeKeyWhichNeverReachesTheLog)
{
    // The rejoin asks for the meeting and name known from the completed join, so that has to come
    // first.
    cm->onJoinedSuccess();
    cm->ReJoinMeeting();
    ASSERT_FALSE(meeting.sent.empty());
    EXPECT_EQ(meeting.sent.back(), "join(conf-9,Me)");
    // The key is checked apart from the sent line, because the fake's "join(...)" entry shows only
    // the meeting id and the user name.
    EXPECT_EQ(meeting.joinedAttendeeKey, L"secret-attendee-key");
    EXPECT_NE(logService.all().find("ReJoinMeeting"), std::string::npos);
    // The search runs over the whole collected log, so the key appearing in any line written since
    // SetUp would fail the test.
    EXPECT_EQ(logService.all().find("secret-attendee-key"), std::string::npos);
}

TEST_F(ConferenceFixture, ARejoinAfterARenameOfOneselfAsksForTheNewName)
{
    cm->onJoinedSuccess();
    cm->onUserNameChanged(L"me-pc", L"Robert");
    // The rename of somebody else comes last on purpose: a manager that kept the latest new name
    // without comparing ids would rejoin as Annie.
    cm->onUserNameChanged(L"ann", L"Annie");
    drainMain();
    cm->ReJoinMeeting();
    ASSERT_FALSE(meeting.sent.empty());
    EXPECT_EQ(meeting.sent.back(), "join(conf-9,Robert)");
}

TEST_F(ConferenceFixture, InMeetingFollowsTheStatusAndTheEndedFlag)
{
    // Five states count as being in the meeting: waiting for the host, in the meeting,
    // reconnecting, locked and unlocked. A lost connection that is being restored therefore keeps
    // the meeting's functions open, while disconnecting, failed and idle close them.
    const struct {
        ZUVSDK::MeetingStatus status;
        bool in;
    } cases[] = {{ZUVSDK::MEETING_STATUS_WAITINGFORHOST, true}, {ZUVSDK::MEETING_STATUS_INMEETING, true},
                 {ZUVSDK::MEETING_STATUS_DISCONNECTING, false}, {ZUVSDK::MEETING_STATUS_RECONNECTING, true},
                 {ZUVSDK::MEETING_STATUS_FAILED, false},        {ZUVSDK::MEETING_STATUS_LOCKED, true},
                 {ZUVSDK::MEETING_STATUS_UNLOCKED, true},       {ZUVSDK::MEETING_STATUS_IDLE, false}};
    for (const auto& c : cases) {
        meeting.status = c.status;
        EXPECT_EQ(cm->isInMeeting(), c.in) << c.status;
    }
    // Back to a status that counts as in the meeting, so that the false below can come only from
    // the meetingLeft flag, which overrules the status.
    meeting.status = ZUVSDK::MEETING_STATUS_INMEETING;
    Singleton<AppData>::instance()->meetingLeft = true;
    EXPECT_FALSE(cm->isInMeeting());
}

// --- identity and join-time keys ------------------------------------------------------------------------

TEST_F(ConferenceFixture, MySelfIsTheWholeIdInAnyCase)
{
    // The ids "me" and "-pc" are pieces of the local id and "me-pc2" contains it whole; a search
    // for a part of the text would take them for the local user. Upper and lower case make no
    // difference.
    const struct {
        const wchar_t* id;
        bool self;
    } cases[] = {{L"me-pc", true}, {L"ME-PC", true},   {L"me", false},
                 {L"-pc", false},  {L"me-pc2", false}, {L"", false}};
    for (const auto& c : cases) {
        // Both overloads are asked, since callers hold ids as std::wstring and as QString and have
        // to get the same answer.
        EXPECT_EQ(cm->isMySelf(std::wstring(c.id)), c.self) << QString::fromWCharArray(c.id).toStdString();
        EXPECT_EQ(cm->isMySelf(QString::fromWCharArray(c.id)), c.self);
    }
    // Another participant whose id is part of mine: muting them must not mute me.
    participants.add(L"me", L"Other");
    // Device type 2 with true goes out as muteAudio for the given id.
    cm->controlUserDevice(L"me", 2, true);
    EXPECT_TRUE(log.has("muteAudio(me)"));
    EXPECT_FALSE(log.has("muteAudio(me-pc)"));
}

TEST_F(ConferenceFixture, JoinTimeKeysPutHostsAndSelfFirstWithoutWrapping)
{
    // A host's key is the creation time less 255 (1000 gives 745) and one's own is the creation
    // time less 15 (1000 gives 985); being host wins when both hold. Others keep their join time,
    // here 7. Where the subtraction would go below zero the key is 0, as with 100 - 255 or 10 -
    // 15, because the unsigned value would otherwise wrap to a huge number and sort last.
    const struct {
        quint64 created;
        bool host, self;
        uint64_t joined, key;
    } cases[] = {{1000, true, true, 7, 745}, {1000, true, false, 7, 745}, {1000, false, true, 7, 985},
                 {1000, false, false, 7, 7}, {100, true, false, 7, 0},    {100, false, true, 7, 85},
                 {10, false, true, 7, 0},    {0, true, true, 7, 0}};
    for (const auto& c : cases) {
        Singleton<AppData>::instance()->meetingCreateTime = c.created;
        EXPECT_EQ(cm->getUserJoinTime(c.host, c.self, c.joined), c.key)
            << c.created << " host " << c.host << " self " << c.self;
    }
    Singleton<AppData>::instance()->meetingCreateTime = 0;
    // An id the controller does not know has the key 0 and is no error.
    EXPECT_EQ(cm->getParticipantJoinTime(QStringLiteral("nobody")), 0u);
}

// --- microphone, camera and hands -----------------------------------------------------------------------

TEST_F(ConferenceFixture, MicrophoneRefusalMatrix)
{
    // A refusal with the hand already up only reminds the user and returns 0. With the hand down
    // the result is -1, and the user is offered to ask for permission, except that a host's mute
    // inside a breakout room gives just a toast. Being off stage asks the same way in and out of a
    // breakout room, and any other error is shown as its text whatever the hand does.
    const struct {
        ZUVSDK::SDKError code;
        bool handUp, inBreakout;
        int result;
        const char* shown;  // what the user sees
    } cases[] = {
        {ZUVSDK::SDKERR_SUCCESS, false, false, 0, ""},
        {ZUVSDK::SDKERR_MUTED_BY_HOST, true, false, 0, "prompt.HandRaisedAlready"},
        {ZUVSDK::SDKERR_MUTED_BY_HOST, true, true, 0, "prompt.HandRaisedAlready"},
        {ZUVSDK::SDKERR_MUTED_BY_HOST, false, false, -1, "prompt.MuteRequestToSpeak"},
        {ZUVSDK::SDKERR_MUTED_BY_HOST, false, true, -1, "toast6(The host has set silence for all)"},
        {ZUVSDK::SDKERR_OFF_STAGE, true, false, 0, "prompt.HandRaisedAlready"},
        {ZUVSDK::SDKERR_OFF_STAGE, false, false, -1, "prompt.StageRequestToSpeak"},
        {ZUVSDK::SDKERR_OFF_STAGE, false, true, -1, "prompt.StageRequestToSpeak"},
        {ZUVSDK::SDKERR_UNKNOWN, false, false, -1, "toast0(Unknown error)"},
        {ZUVSDK::SDKERR_UNKNOWN, true, true, -1, "toast0(Unknown error)"},
    };
    for (const auto& c : cases) {
        audio.answer = c.code;
        participants.records[0]->setHandUp(c.handUp);
        breakout.inRoom = c.inBreakout;
        // take() hands out the lines and empties the log. Called without using the result, it
        // throws away what the preparation wrote, so the later comparison sees only the calls of
        // this case.
        log.take();
        EXPECT_EQ(cm->muteLocalMicrophone(false, false), c.result) << c.code;
        // The request goes to the audio service first in every row; what the user sees depends on
        // its answer and comes after it.
        std::vector<std::string> expected{"unMuteAudio(me-pc)"};
        // shown is a C string, so this looks at its first character: a row without text expects no
        // second line.
        if (*c.shown) expected.push_back(c.shown);
        EXPECT_EQ(log.take(), expected)
            << "code " << c.code << " hand " << c.handUp << " breakout " << c.inBreakout;
    }
}

TEST_F(ConferenceFixture, ComputerAudioIsOfferedBeforeTheMicrophone)
{
    Singleton<AppData>::instance()->pcAudioConnected = false;
    // The user declines. The microphone is not touched, yet the result is 0, so 0 does not mean
    // that the microphone is open.
    prompts->usePcAudio = false;
    EXPECT_EQ(cm->muteLocalMicrophone(false, false), 0);
    EXPECT_EQ(log.take(), std::vector<std::string>{"prompt.UseAduioDevice"});

    prompts->usePcAudio = true;
    EXPECT_EQ(cm->muteLocalMicrophone(false, false), 0);
    // The order matters: the audio has to be connected and the UI told before the microphone is
    // opened, which needs the connected device.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"prompt.UseAduioDevice", "connectComputerAudio",
                                                    "ui.pcAudioConnected", "unMuteAudio(me-pc)"}));
}

// Computer audio the last meeting disconnected is joined again as the next meeting's window comes
// (with a reInit): the device module still played silence and kept the microphone shut.
TEST_F(ConferenceFixture, TheNextMeetingStartsWithComputerAudio)
{
    // With the audio still connected, reInit does nothing. With it disconnected, reInit connects
    // it and tells the UI, without asking the user as opening the microphone would.
    const struct {
        bool connected;
        std::vector<std::string> told;
    } cases[] = {{true, {}}, {false, {"connectComputerAudio", "ui.pcAudioConnected"}}};
    for (const auto& c : cases) {
        Singleton<AppData>::instance()->pcAudioConnected = c.connected;
        log.take();
        cm->reInit();
        EXPECT_EQ(log.take(), c.told) << "connected " << c.connected;
    }
}

TEST_F(ConferenceFixture, AcceptingARequestToSpeakRaisesTheHandOnce)
{
    audio.answer = ZUVSDK::SDKERR_OFF_STAGE;
    cm->muteLocalMicrophone(false, false);
    // The recording prompt stores the accept callback instead of showing a dialog; calling it
    // below plays the user's click.
    ASSERT_TRUE(prompts->lastAccept);
    log.take();
    prompts->lastAccept();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"raiseHand", "toast6(You have raised hand)"}));

    cm->controlUserDevice(L"other", 1, true);
    EXPECT_TRUE(log.take().empty()) << "device type 1 is only logged";
}

// --- moderation -------------------------------------------------------------------------------------------

TEST_F(ConferenceFixture, ChatMuteIsScopedToTheBreakoutRoomAndLockFailuresAreShown)
{
    // A chat change carries the breakout room only while the user is in one and its id is
    // positive. Here 3 is passed on, while -1 and 0 give (null), and so does 3 once inRoom is
    // false. The four calls below produce the four expected lines in this order.
    breakout.inRoom = true;
    breakout.roomId = 3;
    cm->muteUserChat(QStringLiteral("bob-pc"), QStringLiteral("Bob"));
    breakout.roomId = -1;
    cm->unmuteAllChat();
    breakout.roomId = 0;
    cm->muteAllChat();
    // Back in the main session the group still given to the user scopes nothing.
    breakout.inRoom = false;
    breakout.roomId = 3;
    cm->muteAllChat();
    breakout.roomId = -1;
    EXPECT_EQ(log.take(), (std::vector<std::string>{"disableAttendeeChat(1,bob-pc,3)", "disableAllChat(0,(null))",
                                                    "disableAllChat(1,(null))", "disableAllChat(1,(null))"}));

    // The lock call has no prompt of its own: the error code the service returns is turned into
    // its text and shown as a toast.
    meeting.lockResult = ZUVSDK::SDKERR_NO_PERMISSION;
    cm->lockMeeting(false);
    EXPECT_EQ(log.take(), std::vector<std::string>{"toast0(no permission)"});

    // A participant who cannot be found counts as on stage and not muted, and the failed lookup is
    // logged. A caller must not read these answers as proof that the participant exists.
    EXPECT_TRUE(cm->isUserOnStage(QStringLiteral("nobody")));
    EXPECT_NE(logService.all().find("can't find participant:nobody"), std::string::npos);
    EXPECT_FALSE(cm->isUserAudioMuted(QStringLiteral("nobody")));
    // Without an own id the local user cannot be looked up, which is the state before the
    // controller knows the local participant. The same defaults apply: on stage, hand down, no
    // free layout.
    participants.selfId.clear();
    EXPECT_TRUE(cm->isLocalOnStage()) << "before the local participant is known";
    EXPECT_FALSE(cm->isLocalHandRaised());
    EXPECT_FALSE(cm->isLocalFreeLayout());
}

namespace {

// A participants controller that refuses every moderation request and notes what it was asked.
struct RefusingModeration : FakeParticipants {
    explicit RefusingModeration(CallLog& log) : FakeParticipants(log), m_calls(log) {}
    // Does both halves of the work for the overrides: it writes the call into the log and returns
    // the refusal. An override only has to spell out its arguments.
    ZUVSDK::SDKError note(const std::string& call)
    {
        m_calls.add(call);
        return ZUVSDK::SDKERR_NO_PERMISSION;
    }
    ZUVSDK::SDKError downstage(const wchar_t* id, bool on) override
    {
        // std::to_string turns the bool into 0 or 1, so taking bob-pc down with false reads
        // downstage(bob-pc,0).
        return note("downstage(" + u8(id) + "," + std::to_string(on) + ")");
    }
    ZUVSDK::SDKError downstageAll() override { return note("downstageAll"); }
    ZUVSDK::SDKError authorize(const wchar_t* id, bool on) override
    {
        return note("authorize(" + u8(id) + "," + std::to_string(on) + ")");
    }
    ZUVSDK::SDKError reward(const wchar_t* id, int value) override
    {
        return note("reward(" + u8(id) + "," + std::to_string(value) + ")");
    }
    ZUVSDK::SDKError makeHost(const wchar_t* id) override { return note("makeHost(" + u8(id) + ")"); }
    ZUVSDK::SDKError reclaimHost() override { return note("reclaimHost"); }
    ZUVSDK::SDKError changeUserName(const wchar_t* id, const wchar_t* name, bool flag) override
    {
        return note("changeUserName(" + u8(id) + "," + u8(name) + "," + std::to_string(flag) + ")");
    }
    ZUVSDK::SDKError getParticipantsData(const wchar_t* request) override
    {
        return note("getParticipantsData(" + u8(request) + ")");
    }

private:
    CallLog& m_calls;
};

}  // namespace

TEST_F(ConferenceFixture, ModerationGoesOutAsAskedAndAnswersOnlyThatItWasSent)
{
    RefusingModeration moderation(log);
    // This fake replaces the one SetUp filled, so it needs its own local id and record. The record
    // is a host's, which lets the host operations go out.
    moderation.selfId = L"me-pc";
    moderation.add(L"me-pc", L"Me", true);
    meeting.participants = &moderation;
    initWith(&meeting);
    const QString bob = QStringLiteral("bob-pc");
    // The closures keep references to the manager and to bob, so the same rows can run a second
    // time after the controller has been taken away.
    const struct {
        const char* name;
        std::function<int()> run;  // 1 or 0 for a sent flag, -1 for an operation without an answer
        const char* sent;
    } cases[] = {
        {"downstage", [&] { return int(cm->downstage(bob, false)); }, "downstage(bob-pc,0)"},
        {"downstageAll", [&] { return int(cm->downstageAll()); }, "downstageAll"},
        {"authorize", [&] { return int(cm->authorize(bob, true)); }, "authorize(bob-pc,1)"},
        {"reward", [&] { return int(cm->reward(bob, 3)); }, "reward(bob-pc,3)"},
        {"changeHost", [&] { return cm->changeHost(L"bob-pc"), -1; }, "makeHost(bob-pc)"},
        {"reclaimHost", [&] { return cm->reclaimHost(), -1; }, "reclaimHost"},
        {"changeNickName", [&] { return cm->changeNickName(L"bob-pc", L"Robert"), -1; },
         "changeUserName(bob-pc,Robert,0)"},
        {"listParticipant", [&] { return cm->listParticipant(QStringLiteral("{\"page\":2}")), -1; },
         "getParticipantsData({\"page\":2})"},
    };
    for (const auto& c : cases) {
        const int answer = c.run();
        // A negative answer marks an operation that returns nothing, so there is no flag to
        // compare. For the others 1 is expected although the fake refused: the flag tells that the
        // request went out, not that it was granted.
        if (answer >= 0) {
            EXPECT_EQ(answer, 1) << c.name << ": the refusal arrives as an event, not here";
        }
        EXPECT_EQ(log.take(), std::vector<std::string>{c.sent}) << c.name;
    }

    // Without the controller nothing goes out, the flags say so, and the host changes are still logged.
    meeting.participants = nullptr;
    initWith(&meeting);
    for (const auto& c : cases) {
        const int answer = c.run();
        if (answer >= 0) {
            EXPECT_EQ(answer, 0) << c.name;
        }
        EXPECT_TRUE(log.take().empty()) << c.name;
    }
    EXPECT_NE(logService.all().find("[changeHost],new host:bob-pc"), std::string::npos);
    EXPECT_NE(logService.all().find("[reclaimHost],reclaim host"), std::string::npos);
    // moderation ends with this test, so the fixture's own participants are wired in again before
    // that.
    meeting.participants = &participants;
    initWith(&meeting);
}

TEST_F(ConferenceFixture, GroupInvitationNeverCarriesTheAttendeeKeyInClear)
{
    // The MD5 digest of "abc" as hex text. It serves both as the expected result for "abc" and as
    // a key that is already a digest.
    const QString md5abc = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    // A key leaves only as its MD5 hex text. The last row shows that a key which is already such a
    // digest stays as it is, so passing a key through twice does not hash it twice.
    const struct {
        QString key, sent;
    } keys[] = {{QStringLiteral("abc"), md5abc},
                {QStringLiteral("a-long-attendee-key-of-40-characters-xyz"),
                 QString::fromLatin1(QCryptographicHash::hash("a-long-attendee-key-of-40-characters-xyz",
                                                              QCryptographicHash::Md5)
                                         .toHex())},
                {QString(), QString()},
                {md5abc, md5abc}};
    for (const auto& k : keys)
        EXPECT_EQ(ConferenceManager::invitationKey(k.key), k.sent) << k.key.toStdString();

    // The roster holds the three kinds the id list has to deal with: oneself, who is left out, a
    // numeric id, and the id "x", which is not a number and becomes 0.
    auto mine = QSharedPointer<StudentInfo>::create(QStringLiteral("1"), QStringLiteral("Me"), QString());
    mine->myself = true;
    roster.students = {
        mine, QSharedPointer<StudentInfo>::create(QStringLiteral("22"), QStringLiteral("Bob"), QString()),
        QSharedPointer<StudentInfo>::create(QStringLiteral("x"), QStringLiteral("Odd"), QString())};
    // Users who were invited but are not in the roster are reported as present too, so 333 has to
    // follow the roster's ids.
    Singleton<AppData>::instance()->invitedUsers.insert(QStringLiteral("333"), {});
    Singleton<AppData>::instance()->selfThirdPartyUid = QStringLiteral("1");
    info.attendeeKey = L"a-long-attendee-key-of-40-characters-xyz";

    std::vector<long long> invited, present;
    long long self = -1;
    std::wstring json;
    cm->setGroupInviteHandler([&](UserIdsList& a, UserIdsList& b, long long me, const wchar_t* text) {
        for (int i = 0; i < a.count(); ++i) invited.push_back(a.item(i));
        // Runs one index further than the count, to note what item answers there: the closing -1
        // in the expected list.
        for (int i = 0; i <= b.count(); ++i) present.push_back(b.item(i));
        self = me;
        // The handler gets a bare pointer, so the text is copied into a string of the test while
        // the call still runs.
        json = text;
    });
    UserIdsList invite;
    invite.add(44);
    cm->groupInvite(invite);
    Singleton<AppData>::instance()->invitedUsers.clear();
    EXPECT_EQ(invited, std::vector<long long>{44});
    // Traced through the roster: "1" is oneself and dropped, "22" gives 22, "x" gives 0, the
    // invited user adds 333, and the read past the end gives -1.
    EXPECT_EQ(present, (std::vector<long long>{22, 0, 333, -1})) << "not the local user; -1 past the end";
    EXPECT_EQ(self, 1);
    const QJsonObject object = QJsonDocument::fromJson(QString::fromStdWString(json).toUtf8()).object();
    EXPECT_EQ(object.value("attendeeKey").toString(), keys[1].sent);
    EXPECT_EQ(object.value("channelId").toString().toStdString(), "room-9");
    // Only the beginning of the key is searched for, so a shortened key in the log would be found
    // too.
    EXPECT_EQ(logService.all().find("a-long-attendee-key"), std::string::npos);

    // The record is read at the time of the invitation, so removing it takes effect without a new
    // initWith. The handler is still called, with an empty JSON text.
    meeting.info = nullptr;
    cm->groupInvite(invite);
    EXPECT_TRUE(json.empty()) << "without a meeting record the JSON is empty";
    // The handler refers to local variables of this test, so it must not stay in the manager after
    // they are gone.
    cm->setGroupInviteHandler({});
    EXPECT_TRUE(cm->getBreakoutRoomName().isEmpty());
}

// --- sharing ----------------------------------------------------------------------------------------------

TEST_F(ConferenceFixture, StartShareDecisions)
{
    participants.add(L"bob-pc", L"Bob");
    // Being off stage is checked first and refuses at once. Then the share status decides: 1 and 2
    // pass without a question, 4 is another's share, and for 7 and 8 the sharer's id decides whose
    // it is. Another's share stops a plain participant with a notice; a host is asked, and only a
    // yes stops that share and allows the new one.
    const struct {
        bool onStage, host;
        int status;
        bool confirm, result;
        std::vector<std::string> calls;
        // Rows that give no sharer mean Bob; those about the user's own share name me-pc in its
        // place.
        const wchar_t* sharer = L"bob-pc";
    } cases[] = {
        {false, false, 0, false, false, {"notice(You can't do this when in downstage.)"}},
        {true, false, 1, false, true, {}},
        {true, false, 2, false, true, {}},
        {true, false, 4, false, false, {"notice(You can't do this when other is sharing.)"}},
        {true, true, 7, false, false, {"confirm(Bob is sharing, you will stop the sharing.)"}},
        {true,
         true,
         8,
         true,
         true,
         {"confirm(Bob is sharing, you will stop the sharing.)", "stopUserSharing(bob-pc)"}},
        // The user's own paused or resumed share is not another's: nothing refused, nothing asked.
        {true, false, 7, false, true, {}, L"me-pc"},
        {true, true, 8, false, true, {}, L"me-pc"},
        {true, false, 8, false, false, {"notice(You can't do this when other is sharing.)"}},
    };
    for (const auto& c : cases) {
        participants.records[0]->setOnStage(c.onStage);
        participants.records[0]->setHost(c.host);
        share.status = c.status;
        share.sharer = c.sharer;
        prompts->confirm = c.confirm;
        log.take();
        EXPECT_EQ(cm->canStartShare(), c.result) << c.status;
        EXPECT_EQ(log.take(), c.calls) << c.status;
    }
    share.status = 1;
    EXPECT_TRUE(cm->isMeetingInSharing());
}

TEST_F(ConferenceFixture, WatchingAnotherShareAndSharingOneself)
{
    // Status 4 counts as watching and 2 as sharing oneself. Statuses 7 and 8 occur on both sides,
    // so the sharer's id decides: bob-pc means watching, me-pc means sharing. Status 6 is neither,
    // even though a sharer is given.
    const struct {
        int status;
        const wchar_t* sharer;
        bool viewOther, self;
    } cases[] = {
        {4, L"", true, false},         {7, L"bob-pc", true, false}, {8, L"bob-pc", true, false},
        {7, L"me-pc", false, true},    {8, L"me-pc", false, true},  {6, L"bob-pc", false, false},
        {2, L"me-pc", false, true},    {0, L"", false, false},
    };
    for (const auto& c : cases) {
        share.status = c.status;
        share.sharer = c.sharer;
        EXPECT_EQ(cm->isViewOtherSharing(), c.viewOther) << c.status;
        EXPECT_EQ(cm->isSelfSharing(), c.self) << c.status;
    }
}

// --- live streaming and the live share ---------------------------------------------------------------

TEST_F(ConferenceFixture, LiveShareMatrix)
{
    participants.records[0]->setHost(true);
    cm->changeRoomMode(2, false, false);
    // Live status 1 is a running live, 7 none. The window is captured when a host in room mode 2
    // has a running live with the publish switch on, or a cloud recording to feed, and nothing
    // else is shared. When that stops being so, a running capture (streaming 1) is stopped. The
    // result is not "the window is shared": "meeting mode" stops the capture and still returns
    // true.
    const struct {
        const char* name;
        bool host;
        int roomMode, liveStatus, shareStatus, streaming;
        bool cloud, publishSwitch, checkAuto, result;
        std::vector<std::string> calls;
    } cases[] = {
        {"host, live, nothing shared", true, 2, 1, 0, 0, false, true, false, true, {"startCapture(77)"}},
        {"already streaming", true, 2, 1, 0, 1, false, true, false, true, {}},
        {"another share runs", true, 2, 1, 4, 1, false, true, false, true, {"stopCustomizedShare"}},
        {"not host", false, 2, 1, 0, 1, false, true, false, false, {"stopCustomizedShare"}},
        {"meeting mode", true, 1, 1, 0, 1, false, true, false, true, {"stopCustomizedShare"}},
        {"publish switch off in a live meeting",
         true,
         2,
         1,
         0,
         1,
         false,
         false,
         false,
         true,
         {"stopCustomizedShare"}},
        {"no live, auto live", true, 2, 7, 0, 0, false, true, true, true, {"startLiveStream(Weekly,)"}},
        {"no live, cloud recording", true, 2, 7, 0, 0, true, true, false, true, {"startCapture(77)"}},
        {"no live, cloud recording, shared",
         true,
         2,
         7,
         2,
         1,
         true,
         true,
         false,
         false,
         {"stopCustomizedShare"}},
        {"no live, nothing to feed", true, 2, 7, 0, 1, false, true, false, false, {"stopCustomizedShare"}},
        {"no live, already stopped", true, 2, 7, 0, 0, false, true, false, false, {}},
    };
    tenant.liveMode = true;
    // Set before the join completion, which composes the live title from it; the automatic start
    // below sends it as startLiveStream(Weekly,).
    info.name = L"Weekly";
    cm->onJoinedSuccess();
    const std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    for (const auto& c : cases) {
        participants.records[0]->setHost(c.host);
        cm->changeRoomMode(c.roomMode, false, false);
        live.status = c.liveStatus;
        share.status = c.shareStatus;
        records.cloud = c.cloud;
        road->setLiveWithBoard(c.publishSwitch);  // the live layout menu's choice
        // Set after the menu's switch, and the log is emptied after both, so whatever the
        // preparation triggered neither changes the starting state of the case nor counts as its
        // calls.
        Singleton<AppData>::instance()->customizedShareState = c.streaming;
        log.take();
        EXPECT_EQ(cm->updateLiveStreamStatus(c.checkAuto), c.result) << c.name;
        EXPECT_EQ(log.take(), c.calls) << c.name;
    }

    meeting.status = ZUVSDK::MEETING_STATUS_IDLE;
    Singleton<AppData>::instance()->customizedShareState = 1;
    EXPECT_FALSE(cm->updateLiveStreamStatus(true));
    EXPECT_TRUE(log.take().empty()) << "outside a meeting a running share is left alone";

    meeting.status = ZUVSDK::MEETING_STATUS_INMEETING;
    // A window id of 0 stands for no window: the share is not started, and the id goes to the log
    // as the reason.
    cm->setSelfWindowIdQuery([] { return 0ull; });
    EXPECT_FALSE(cm->startCustomizedShare(nullptr));
    EXPECT_NE(logService.all().find("self window id:0"), std::string::npos);
}

// "Video/Share" of the live layout menu stops the window's share for good: the next live status report
// leaves it stopped, and the tenant's switch that shows the menu stays as joining set it.
TEST_F(ConferenceFixture, TheLiveLayoutChoiceHoldsAndLeavesTheTenantsSwitch)
{
    tenant.liveMode = true;
    tenant.liveLayout = true;
    // Joining copies the tenant's live layout switch into AppData. The user's choice of layout is
    // kept apart from it, which is why liveLayout has to stay true through all the menu clicks
    // below.
    cm->onJoinedSuccess();
    participants.records[0]->setHost(true);
    cm->changeRoomMode(2, false, false);
    live.status = 1;
    share.status = 0;
    records.cloud = false;
    AppData* appData = Singleton<AppData>::instance();
    appData->customizedShareState = 1;
    const std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    MeetingMenuManager menus(road);
    EXPECT_TRUE(road->menuState().liveWithBoard);
    log.take();

    // Menu entry 41 takes the window out of the live and 42 puts it back. Each acts on the running
    // share at once and does not wait for the next status report.
    menus.onMoreMenuClicked(41, L"", nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{"stopCustomizedShare"});
    appData->customizedShareState = 0;  // as the share's stop reports it
    EXPECT_FALSE(cm->canPublishLiveStream());
    // The result is true although the window stays out, since the live itself goes on. That
    // nothing was started again shows only in the empty log.
    EXPECT_TRUE(cm->updateLiveStreamStatus(false));
    EXPECT_TRUE(log.take().empty()) << "the live status report started the window's share again";
    EXPECT_FALSE(road->menuState().liveWithBoard);
    EXPECT_TRUE(appData->liveLayout);

    menus.onMoreMenuClicked(42, L"", nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{"startCapture(77)"});
    EXPECT_TRUE(road->menuState().liveWithBoard);
    EXPECT_TRUE(appData->liveLayout);

    // The choice is the meeting's: a rejoin after a drop keeps it (the window stays out of the live),
    // the next meeting (its window comes with a reInit) publishes the window with the board again.
    menus.onMoreMenuClicked(41, L"", nullptr);
    EXPECT_FALSE(road->menuState().liveWithBoard);
    // The rejoin and its join completion run without a reInit. That call is what separates the
    // next meeting from a return to the same one, so the choice may be reset there and not in
    // onJoinedSuccess.
    cm->ReJoinMeeting();
    cm->onJoinedSuccess();
    EXPECT_FALSE(road->menuState().liveWithBoard) << "the rejoin put the window back into the live";
    cm->changeRoomMode(2, false, false);
    EXPECT_FALSE(cm->canPublishLiveStream());
    cm->reInit();
    cm->onJoinedSuccess();
    EXPECT_TRUE(road->menuState().liveWithBoard) << "the last meeting's choice carried over";
}

// The live-stream share a meeting left running is forgotten when the next meeting's window comes:
// the status its report stored is what the start checks read.
TEST_F(ConferenceFixture, ALiveShareLeftRunningDoesNotBlockTheNextMeetingsShare)
{
    // Registers the UI environment, the item context and the AppData hooks, all of them global.
    // They are taken out again at the end of the test.
    installConferenceUi();
    MeetingUiEnvironment* environment = CZUVUIApp::environment();
    ASSERT_TRUE(environment);
    participants.records[0]->setHost(true);
    cm->changeRoomMode(2, false, false);
    live.status = 1;
    share.status = 0;
    // The report is passed to the main thread and stored there as customizedShareState, so the
    // queue has to be drained before the check below can see it.
    cm->onLiveStreamStatusChanged(1);
    drainMain();
    log.take();
    // The answer is true without a new startCapture, because the stored state says that the share
    // already runs.
    EXPECT_TRUE(cm->check2StartCustomizedShare());
    EXPECT_TRUE(log.take().empty()) << "the reported share counts as running";

    QWidget window;
    // Registering the main window begins the next meeting and forgets the stored state, so the
    // same check now really starts the capture.
    environment->registerMainWindow(&window);
    EXPECT_TRUE(cm->check2StartCustomizedShare());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"startCapture(77)"}));
    // window is a local widget, so it must not stay behind in the singleton as the parent of later
    // dialogs.
    Singleton<AppData>::instance()->modalWidgetParent = nullptr;
    CZUVUIApp::setEnvironment(nullptr);
    CItemConfigAPI::setContext(nullptr);
    AppData::setHooks({});
}

TEST_F(ConferenceFixture, AutomaticLiveStartsOnTheMainThreadForAHostOnly)
{
    cm->liveStreamInfo().bannerId = L"banner-1";
    cm->checkIfNeedAutoStartLive();
    // The check runs on another thread, which then posts the start to the main thread. Waiting for
    // it first makes sure the post is in the queue when the queue is drained; the other way round
    // the start could be missed.
    cm->waitForAutoLive();
    drainMain();
    EXPECT_TRUE(log.take().empty()) << "not host";

    participants.records[0]->setHost(true);
    cm->checkIfNeedAutoStartLive();
    cm->waitForAutoLive();
    drainMain();
    const auto calls = log.take();
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 looks only at the beginning of the text, so a result of 0 means that
    // the call starts this way.
    EXPECT_EQ(calls[0].rfind("startLiveStream(", 0), 0u);
    EXPECT_EQ(calls[0].substr(calls[0].size() - 2), ",)") << "the banner is cleared first";
    // The log notes the thread of each call. The check itself runs elsewhere, but the start of the
    // live has to arrive on the main thread.
    EXPECT_TRUE(log.allOnMainThread);
}

// --- tenant answers ------------------------------------------------------------------------------------

TEST_F(ConferenceFixture, TenantAnswersAndFallbacks)
{
    // Each question is a closure, because it is asked twice: with the tenant record and without
    // it. QVariant lets flags, numbers and texts stand in one table.
    struct Row {
        const char* name;
        std::function<QVariant()> ask;
        QVariant withTenant, without;
    };
    // The first value comes from the tenant fake, the second is the manager's own fallback, such
    // as 7 against 100 link requests or 25 against 9 videos per page. The fallbacks do not all
    // open or all close a function, so each has to be looked up here.
    const std::vector<Row> rows{
        {"canShowLiveStatus", [&] { return QVariant(cm->canShowLiveStatus()); }, false, true},
        {"canShowLiveControl", [&] { return QVariant(cm->canShowLiveControl()); }, false, false},
        {"isAutoLiveEnabled", [&] { return QVariant(cm->isAutoLiveEnabled()); }, true, false},
        {"linkRequestMax", [&] { return QVariant(cm->linkRequestMax()); }, 7, 100},
        {"isLinkInEnabled", [&] { return QVariant(cm->isLinkInEnabled()); }, true, false},
        {"canShowAppTitle", [&] { return QVariant(cm->canShowAppTitle()); }, false, true},
        {"canShowMeetingDuration", [&] { return QVariant(cm->canShowMeetingDuration()); }, false, true},
        {"canShowMeetingID", [&] { return QVariant(cm->canShowMeetingID()); }, true, false},
        {"isInvitationEnabled", [&] { return QVariant(cm->isInvitationEnabled()); }, false, true},
        {"isMultiCamerasEnabled", [&] { return QVariant(cm->isMultiCamerasEnabled()); }, false, true},
        {"maxVideoNumPerPage", [&] { return QVariant(cm->maxVideoNumPerPage()); }, 25, 9},
        {"getMaxVideoNumPerPageInFloat", [&] { return QVariant(cm->getMaxVideoNumPerPageInFloat()); }, 6, 4},
        {"productType", [&] { return QVariant(cm->productType()); }, 3, 0},
        {"tenantId", [&] { return QVariant(cm->tenantId()); }, QStringLiteral("t-1"), QString()},
        {"isToolBoxEnabled", [&] { return QVariant(cm->isToolBoxEnabled()); }, true, true},
        {"isMeetingChatEnabled", [&] { return QVariant(cm->isMeetingChatEnabled()); }, false, false},
        {"module 3", [&] { return QVariant(cm->isMeetingModuleValid(3)); }, true, false},
        {"module 4", [&] { return QVariant(cm->isMeetingModuleValid(4)); }, true, true},
        {"module 0", [&] { return QVariant(cm->isMeetingModuleValid(0)); }, true, true},
        {"module 6", [&] { return QVariant(cm->isMeetingModuleValid(6)); }, false, false},
        {"module 7", [&] { return QVariant(cm->isMeetingModuleValid(7)); }, false, false},
        {"module 8", [&] { return QVariant(cm->isMeetingModuleValid(8)); }, true, true},
    };
    for (const auto& row : rows) EXPECT_EQ(row.ask(), row.withTenant) << row.name;
    // No new initWith is needed: the tenant record is asked for at each question, so the fallbacks
    // apply as soon as it is gone.
    meeting.tenantInfo = nullptr;
    for (const auto& row : rows) EXPECT_EQ(row.ask(), row.without) << row.name << " without tenant";
    meeting.tenantInfo = &tenant;

    // The chat tool's own switch decides once the tenant allows chat.
    cm->setChatToolEnabledQuery([] { return true; });
    EXPECT_TRUE(cm->isMeetingChatEnabled());
    // Live mode overrules the chat tool's switch, which still answers true here, and turns the
    // tool box off as well.
    tenant.liveMode = true;
    EXPECT_FALSE(cm->isMeetingChatEnabled());
    EXPECT_FALSE(cm->isToolBoxEnabled());
    cm->setChatToolEnabledQuery({});

    // The application name sticks until the next meeting.
    tenant.appName = L"First";
    EXPECT_EQ(cm->getAppName().toStdString(), "First");
    tenant.appName = L"Second";
    EXPECT_EQ(cm->getAppName().toStdString(), "First");
    // The name is read once and kept, so the change to "Second" became invisible. reInit drops the
    // kept name and the next question reads the tenant again.
    cm->reInit();
    EXPECT_EQ(cm->getAppName().toStdString(), "Second");
    EXPECT_EQ(cm->getMoxAppID().toStdString(), "mox-42");
    EXPECT_EQ(cm->getMeetingUid().toStdString(), "muid-1");
    // The brush id is the account's meeting uid with -MAC added, so it differs from the plain uid
    // used elsewhere.
    EXPECT_EQ(cm->brushUuid().toStdString(), "muid-1-MAC");
}

// --- error texts
// ---------------------------------------------------------------------------------------------

TEST_F(ConferenceFixture, ErrorTexts)
{
    // Several codes can share one text: 11 and 17 both report the missing camera. The way from
    // text back to code is therefore not unique.
    const std::pair<int, const char*> sdkErrors[] = {{0, ""},
                                                     {7, ""},
                                                     {27, ""},
                                                     {11, "No camera device exists"},
                                                     {17, "No camera device exists"},
                                                     {12, "no permission"},
                                                     {16, "No recording device exists"},
                                                     {26, "You have been mute by host"},
                                                     {28, "You can't do this when in downstage."}};
    for (const auto& [code, text] : sdkErrors)
        EXPECT_EQ(cm->getSDKErrorString(static_cast<ZUVSDK::SDKError>(code)).toStdString(), text) << code;
    // Codes 2, 3 and 104 share the general text, while 1, 16 and 103 have texts of their own that
    // tell the user the reason.
    const std::pair<int, const char*> failures[] = {{1, "network error"},
                                                    {2, "failed to join the meeting"},
                                                    {3, "failed to join the meeting"},
                                                    {104, "failed to join the meeting"},
                                                    {16, "the token is expired"},
                                                    {103, "kicked out always."}};
    for (const auto& [code, text] : failures)
        EXPECT_EQ(cm->getMeetingFailString(static_cast<ZUVSDK::MeetingFailCode>(code)).toStdString(), text)
            << code;
}

// --- wrapper listeners ------------------------------------------------------------------------------------

struct RecordingWrapper : ISDKMeetingEventWrapper {
    // Has to be set before the listener is added, since the handlers write through it without a
    // check.
    CallLog* log = nullptr;
    std::string name;
    // Runs inside the event, after the line is logged, so a test can change the list of listeners
    // while the manager is walking through it.
    std::function<void()> duringSync;
    std::vector<ZUVSDK::IUserVideo*> videos;
    std::vector<std::wstring> videoUsers;
    std::vector<int> videoStatus;

    void onSyncDataReceived(const wchar_t* a, const wchar_t*) override
    {
        log->add(name + ".sync(" + u8(a) + ")");
        if (duringSync) duringSync();
    }
    // The user and status are copied during the call, because the manager releases the record
    // after the walk. The stored pointers may be counted later but no longer followed.
    void onUserVideoAvalible(ZUVSDK::IUserVideo* video) override
    {
        videos.push_back(video);
        videoUsers.push_back(video->getUserId());
        videoStatus.push_back(video->getVideoStatus());
        log->add(name + ".video");
    }
};

TEST_F(ConferenceFixture, FanOutDedupesWalksInAddressOrderAndSurvivesRemoval)
{
    // Elements of an array have rising addresses, so low surely lies before high. Two separate
    // locals would give no such order to test against.
    RecordingWrapper pair[2];
    RecordingWrapper& low = pair[0];
    RecordingWrapper& high = pair[1];
    low.log = high.log = &log;
    low.name = "low";
    high.name = "high";
    // The higher address is added first, so a walk in the order of adding would log high before
    // low.
    cm->addSDKWrapperEventListener(&high);
    cm->addSDKWrapperEventListener(&low);
    cm->addSDKWrapperEventListener(&low);
    cm->addSDKWrapperEventListener(nullptr);
    cm->removeSDKWrapperEventListener(nullptr);

    cm->onSyncDataReceived(L"a", L"b");
    drainMain();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"low.sync(a)", "high.sync(a)"}));
    EXPECT_TRUE(log.allOnMainThread);

    // The first listener removes the second during the walk: the second is not called.
    low.duringSync = [&] { cm->removeSDKWrapperEventListener(&high); };
    cm->onSyncDataReceived(L"b", nullptr);
    // The event is walked through here, not inside onSyncDataReceived, so the removal happens in
    // the middle of the walk on the main thread.
    drainMain();
    EXPECT_EQ(log.take(), std::vector<std::string>{"low.sync(b)"});

    // Added twice, removed once: gone. Events the listener does not override land in the defaults.
    cm->removeSDKWrapperEventListener(&low);
    cm->onSyncDataReceived(L"c", L"d");
    cm->onMicSpkVolumnChanged(1, 2);
    drainMain();
    EXPECT_TRUE(log.take().empty());
}

// A record whose deletions are counted.
struct CountedVideo : ZUVSDK::IUserVideo {
    // Counts the living records of the whole class. Deleting through an IUserVideo pointer lowers
    // it too, because the destructor is virtual, so 0 after a drain means that the manager has
    // released what it was given.
    static inline int alive = 0;
    CountedVideo() { ++alive; }
    ~CountedVideo() override { --alive; }
    const wchar_t* getUserId() override { return L"bob-pc"; }
    const wchar_t* getDeviceId() override { return L"cam-1"; }
    int getVideoStatus() override { return 2; }
    int getVideoType() override { return 0; }
    int getVideoCount() override { return 1; }
};

TEST_F(ConferenceFixture, VideoRecordsReachEveryWrapperListenerAndAreReleased)
{
    RecordingWrapper first, second;
    first.log = second.log = &log;
    first.name = "first";
    second.name = "second";
    cm->addSDKWrapperEventListener(&first);
    cm->addSDKWrapperEventListener(&second);
    // The record is handed over with the call: the manager has to delete it, but only after the
    // last listener has seen it.
    cm->onUserVideoAvalible(new CountedVideo);
    drainMain();
    // Removed after the drain, so that both still get the event, and before the end of the test,
    // because the manager keeps bare pointers to these locals.
    cm->removeSDKWrapperEventListener(&first);
    cm->removeSDKWrapperEventListener(&second);
    EXPECT_EQ(CountedVideo::alive, 0) << "the controller's record is released";
    ASSERT_EQ(first.videos.size(), 1u);
    ASSERT_EQ(second.videos.size(), 1u);
    EXPECT_EQ(first.videoUsers[0], L"bob-pc");
    EXPECT_EQ(second.videoUsers[0], L"bob-pc");
    EXPECT_EQ(second.videoStatus[0], 2);

    // The status record belongs to the manager: handed on as values, then released.
    cm->onUserVideoStatusChange(L"bob-pc", new CountedVideo);
    drainMain();
    EXPECT_EQ(CountedVideo::alive, 0);
    EXPECT_TRUE(log.has("roster.video(bob-pc,cam-1,1,1)"));
}

// The meeting window's video area and bars listen as wrappers: arrivals, departures and the
// microphone and camera states reach them too, after the roster saw them.
struct ParticipantWrapper : ISDKMeetingEventWrapper {
    CallLog* log = nullptr;
    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* id, const wchar_t*) override
    {
        log->add("w.join(" + u8(id) + ")");
    }
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* id, const wchar_t* meetingUid) override
    {
        // A null uid is written as "null" and not passed to the text conversion, so a missing uid
        // would show up in the comparison.
        log->add("w.left(" + u8(id) + "," + (meetingUid ? u8(meetingUid) : "null") + ")");
    }
    void onUserAudioStatusChange(const wchar_t* id, bool muted, bool byHost, bool failed) override
    {
        // The three flags stand together without separators, in the order muted, by host, failed:
        // 100 means muted and nothing else.
        log->add("w.audio(" + u8(id) + "," + std::to_string(muted) + std::to_string(byHost) +
                 std::to_string(failed) + ")");
    }
    void onUserVideoStatusChange(const wchar_t* id, ZUVSDK::IUserVideo* video) override
    {
        // The record is read during the call, since the manager releases it once the listeners are
        // through.
        log->add("w.video(" + u8(id) + "," + u8(video->getDeviceId()) + "," +
                 std::to_string(video->getVideoStatus()) + ")");
    }
};

// A wrapper listener of the manager for as long as it lives.
struct ListeningWrapper : ParticipantWrapper {
    explicit ListeningWrapper(CallLog& calls)
    {
        log = &calls;
        // The manager knows the listener by this address, so the object must stay where it was
        // built. The destructor has to remove the same address before the memory goes.
        ConferenceManager::getInstance()->addSDKWrapperEventListener(this);
    }
    ~ListeningWrapper() { ConferenceManager::getInstance()->removeSDKWrapperEventListener(this); }
};

TEST_F(ConferenceFixture, ParticipantAndDeviceEventsReachTheWrapperListenersAfterTheRoster)
{
    std::vector<ZUVSDK::IParticipantInfo*> list;
    participants.add(L"bob-pc", L"Bob");
    // Built in place, because a temporary would register its own address and remove it again on
    // its end, leaving the object inside the optional unregistered. The optional also lets the
    // test end the listening at a chosen moment.
    std::optional<ListeningWrapper> wrapper(std::in_place, log);
    cm->onUserJoin(list, L"bob-pc", nullptr);
    cm->onUserAudioStatusChange(L"bob-pc", false, false, false);
    cm->onUserVideoStatusChange(L"bob-pc", new CountedVideo);
    cm->onUserLeft(list, L"bob-pc", nullptr);
    drainMain();
    wrapper.reset();
    // Only the roster's and the wrapper's lines are kept, because arrivals and departures write
    // "apply." lines as well, which this test does not order.
    std::vector<std::string> seen;
    for (const std::string& line : log.take())
        if (line.rfind("w.", 0) == 0 || line.rfind("roster.", 0) == 0) seen.push_back(line);
    // For each event the roster's line comes before the wrapper's, so a listener that looks into
    // the roster finds it up to date. The wrapper gets the record's raw status 2; the departure
    // was raised with a null uid and arrives with the one known for Bob.
    EXPECT_EQ(seen, (std::vector<std::string>{"roster.joined(bob-pc)", "w.join(bob-pc)", "roster.audio(bob-pc,0)",
                                              "w.audio(bob-pc,000)", "roster.video(bob-pc,cam-1,1,1)",
                                              "w.video(bob-pc,cam-1,2)", "roster.offline(bob-pc)",
                                              "w.left(bob-pc,m-bob-pc)"}));
    EXPECT_EQ(CountedVideo::alive, 0);
}

// An event belongs to the session it came in: a rejoin handled on the main thread before the event's
// hop there drops it, so an old room mode, status or arrival never reaches the rejoined meeting, while
// the same event after the rejoin does. The devices are the machine's and hold across. One's own new
// name, dropped for the screens, is still the one the rejoin asks for.
TEST_F(ConferenceFixture, EventsThatCameBeforeARejoinAreDroppedAtTheirHop)
{
    std::vector<ZUVSDK::IParticipantInfo*> list;
    participants.add(L"bob-pc", L"Bob");
    std::optional<ListeningWrapper> wrapper(std::in_place, log);
    using Lines = std::vector<std::string>;
    // kept marks an event that survives a session change before its hop. heard lists the lines of
    // one delivery, so a dropped event expects none the first time and the full list the second.
    const struct {
        const char* event;
        bool kept;
        std::function<void()> raise;
        Lines heard;
    } rows[] = {
        {"room mode", false, [&] { cm->onRoomModeChanged("class", true); }, {"meeting.roomMode(2,1)"}},
        {"status", false, [&] { cm->onMeetingStatusChanged(ZUVSDK::MEETING_STATUS_INMEETING, nullptr, 0); },
         {"meeting.status(3,)"}},
        {"arrival", false, [&] { cm->onUserJoin(list, L"bob-pc", nullptr); },
         {"apply.joined(m-bob-pc)", "roster.joined(bob-pc)", "w.join(bob-pc)"}},
        {"microphone", false, [&] { cm->onUserAudioStatusChange(L"bob-pc", true, false, false); },
         {"roster.audio(bob-pc,1)", "w.audio(bob-pc,100)"}},
        {"departure", false, [&] { cm->onUserLeft(list, L"bob-pc", nullptr); },
         {"apply.offline(m-bob-pc)", "roster.offline(bob-pc)", "w.left(bob-pc,m-bob-pc)"}},
        {"rename", false, [&] { cm->onUserNameChanged(L"bob-pc", L"Robert"); }, {"roster.name(bob-pc,Robert)"}},
        {"camera count", true, [&] { cm->onComputerCameraDeviceChanged(2); }, {"meeting.cameras(2)"}},
    };
    for (const auto& r : rows) {
        log.take();
        r.raise();
        MeetingSession::advance();  // the meeting window's rejoin, before the event's hop runs
        drainMain();
        EXPECT_EQ(log.take(), r.kept ? r.heard : Lines{}) << r.event << ", came before the rejoin";
        // The same event once more, now raised in the current session. It shows that the silence
        // before came from the session change and not from the event itself.
        r.raise();
        drainMain();
        EXPECT_EQ(log.take(), r.heard) << r.event << ", came after the rejoin";
    }
    wrapper.reset();

    cm->onJoinedSuccess();
    cm->onUserNameChanged(L"me-pc", L"Rob");
    // The session changes while the rename still waits for its hop, so the hubs never hear of it.
    // The name for the rejoin must therefore have been noted in the callback itself.
    MeetingSession::advance();
    drainMain();
    EXPECT_TRUE(log.take().empty());
    cm->ReJoinMeeting();
    ASSERT_FALSE(meeting.sent.empty());
    EXPECT_EQ(meeting.sent.back(), "join(conf-9,Rob)");
}

// --- roster records and meeting events -------------------------------------------------------------------

TEST_F(ConferenceFixture, RosterRecordsOfArrivalsAndDepartures)
{
    // Stays empty: the manager finds the participant by id in the controller and does not rely on
    // this list.
    std::vector<ZUVSDK::IParticipantInfo*> list;
    auto& bob = participants.add(L"bob-pc", L"Bob");
    bob.setReward(3);
    auto& host = participants.add(L"host-pc", L"Host", true);
    participants.add(L"phone", L"Phone").setSipUser(true);
    // The total of 4 includes the telephone user, while the valid count leaves that user out and
    // gives 3.
    EXPECT_EQ(cm->getParticipantsCount(), 4);
    EXPECT_EQ(cm->getParticipantsValidCount(), 3) << "telephone users do not count";
    EXPECT_EQ(cm->getMeetingHostCount(), 1);
    EXPECT_EQ(cm->getHostInfo(), &host);
    cm->onUserJoin(list, L"bob-pc", nullptr);
    cm->onUserJoin(list, L"host-pc", nullptr);
    // The controller has no record for this id, so the arrival leaves no line at all. A departure
    // of an unknown id is handled differently and is passed on below.
    cm->onUserJoin(list, L"ghost-pc", nullptr);
    drainMain();
    // Bob's arrival also settles his request to join, under his meeting uid. The host causes no
    // such "apply." line.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"apply.joined(m-bob-pc)", "roster.joined(bob-pc)",
                                                    "roster.joined(host-pc)"}));

    cm->onUserLeft(list, L"bob-pc", nullptr);
    drainMain();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"apply.offline(m-bob-pc)", "roster.offline(bob-pc)"}));
    // The departure's record is filled from what the controller still knows of Bob, so his name
    // and reward are there for whoever shows the departure.
    EXPECT_EQ(roster.lastRecord->userName.toStdString(), "Bob");
    EXPECT_EQ(roster.lastRecord->reward, 3);

    // Someone the controller does not know: a record made of the id alone.
    cm->onUserLeft(list, L"ghost-pc", nullptr);
    drainMain();
    EXPECT_EQ(log.take(), std::vector<std::string>{"roster.offline(ghost-pc)"});
    // For an unknown id the user id also fills the third-party uid and the name, so the screens
    // have something to show, while the picture and the JSON stay empty.
    const auto& ghost = *roster.lastRecord;
    EXPECT_EQ(ghost.userId.toStdString(), "ghost-pc");
    EXPECT_EQ(ghost.thirdPartyUid.toStdString(), "ghost-pc");
    EXPECT_EQ(ghost.userName.toStdString(), "ghost-pc");
    EXPECT_TRUE(ghost.avatarUrl.isEmpty());
    EXPECT_TRUE(ghost.participantJson.isEmpty());

    meeting.status = ZUVSDK::MEETING_STATUS_IDLE;
    cm->onUserJoin(list, L"bob-pc", nullptr);
    cm->onUserLeft(list, L"bob-pc", nullptr);
    cm->onHostChangeNotification(L"bob-pc");
    drainMain();
    EXPECT_TRUE(log.take().empty()) << "outside a meeting nothing changes";

    meeting.status = ZUVSDK::MEETING_STATUS_INMEETING;
    cm->onHostChangeNotification(L"bob-pc");
    cm->onUserClientTypeChanged(L"bob-pc", 3);
    cm->onUserClientTypeChanged(L"bob-pc", 0);
    drainMain();
    // A change of host is reported as a role and followed by a roster reset. Client type 3 reaches
    // the roster as 1 and type 0 as 0.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"roster.role(bob-pc,1)", "roster.reset",
                                                    "roster.client(bob-pc,1)", "roster.client(bob-pc,0)"}));
}

TEST_F(ConferenceFixture, MeetingLevelEventsReachTheHubs)
{
    // The mode comes as a text: "class" gives 2 and the three other calls give 1, the null pointer
    // included. Of the two text messages the one without a text is dropped, and the chat reset
    // leaves no line.
    cm->onRoomModeChanged("class", true);
    cm->onRoomModeChanged("meeting", false);
    cm->onRoomModeChanged("", false);
    cm->onRoomModeChanged(nullptr, false);
    cm->onTextMessageReceived(L"bob", nullptr);
    cm->onTextMessageReceived(L"bob", L"hi");
    cm->onChatResetNotification("g", nullptr);
    cm->onMeetingStatusChanged(ZUVSDK::MEETING_STATUS_INMEETING, nullptr, 0);
    cm->onLiveStreamStatusChanged(4);
    drainMain();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"meeting.roomMode(2,1)", "meeting.roomMode(1,0)",
                                                    "meeting.roomMode(1,0)", "meeting.roomMode(1,0)",
                                                    "meeting.text(bob,hi)", "meeting.status(3,)"}));
    // The live status leaves no line in the hubs' log; it is stored in AppData, where the start
    // checks of the window share read it.
    EXPECT_EQ(Singleton<AppData>::instance()->customizedShareState, 4);

    // The last room-mode event left the mode unlocked; a forced one locks it for non-hosts.
    EXPECT_TRUE(cm->canSwitchRoomMode());
    cm->onRoomModeChanged("class", true);
    // Asked without a drain in between: the lock is stored in the callback itself, ahead of the
    // message to the hubs. Being host lifts it without changing the stored flag.
    EXPECT_FALSE(cm->canSwitchRoomMode());
    participants.records[0]->setHost(true);
    EXPECT_TRUE(cm->canSwitchRoomMode());

    // A locked video lasts only as long as a share does: the report that nothing is shared unlocks
    // it, again without waiting for the main thread.
    cm->setVideoLocked(true);
    cm->onSharingStatusChanged(ZUVSDK::Sharing_None, nullptr);
    EXPECT_FALSE(cm->isVideoLocked());
}

// Cloud recording is on only for the start status, whoever started it; a host's own privilege
// change is not handed on, as a host records anyway.
TEST_F(ConferenceFixture, CloudRecordingStatusAndTheRecordPrivilege)
{
    const struct {
        bool self;
        int status;
        bool on;
    } statuses[] = {{true, 0, true}, {false, 1, false}, {false, 0, true}, {true, 1, false}, {false, 2, false}};
    for (const auto& c : statuses) {
        // Starts from the opposite of the expected value, so the check can pass only if the event
        // really wrote the state.
        records.cloud = !c.on;
        cm->onCloudRecordingStatus(c.self, static_cast<ZUVSDK::RecordingStatus>(c.status));
        drainMain();
        EXPECT_EQ(records.cloud, c.on) << c.self << " " << c.status;
    }

    participants.records[0]->setHost(true);
    cm->onRecordPrivilegeChanged(true);
    drainMain();
    EXPECT_TRUE(records.privileges.empty()) << "a host's change stays here";
    participants.records[0]->setHost(false);
    cm->onRecordPrivilegeChanged(false);
    drainMain();
    EXPECT_EQ(records.privileges, (std::vector<bool>{false}));
    // Without a record the local user cannot be found and is treated as no host, so the privilege
    // is passed on.
    participants.records.clear();
    cm->onRecordPrivilegeChanged(true);
    drainMain();
    EXPECT_EQ(records.privileges, (std::vector<bool>{false, true})) << "a user not in the list is no host";
}

TEST_F(ConferenceFixture, ActiveVideoIsStoredButNotPassedOnWithoutSpeechExcitation)
{
    RecordingWrapper listener;
    listener.log = &log;
    cm->addSDKWrapperEventListener(&listener);
    for (int status : {0, 3, 5, 1, 4}) {
        share.status = status;
        cm->onActiveVideoUserChanged(L"bob-pc");
    }
    drainMain();
    cm->removeSDKWrapperEventListener(&listener);
    // The id of the active speaker is kept even when no listener is told, so it can still be asked
    // for later.
    EXPECT_EQ(cm->activeVideoUserId().toStdString(), "bob-pc");
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ConferenceFixture, ActiveVideoIsPassedOnWithSpeechExcitationWhileNothingIsShared)
{
    // The speech excitation switch is part of the accessibility settings, which the manager
    // reaches only through the setting service, so this one has to be wired in first.
    settingService = &settings;
    initWith(&meeting);
    accessibility.speech = true;
    RecordingWrapper listener;
    listener.log = &log;
    struct ActiveVideo : RecordingWrapper {
        void onActiveVideoUserChanged(const wchar_t* id) override { log->add("active(" + u8(id) + ")"); }
    } active;
    active.log = &log;
    cm->addSDKWrapperEventListener(&active);
    // The speaker is passed on for the share statuses 0, 3 and 5 and held back for 1, 2, 4, 6, 7
    // and 8. A locked video holds it back even at 0.
    const struct {
        int status;
        bool locked, passed;
    } cases[] = {{0, false, true},  {3, false, true},  {5, false, true},  {1, false, false},
                 {2, false, false}, {4, false, false}, {6, false, false}, {7, false, false},
                 {8, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        share.status = c.status;
        cm->setVideoLocked(c.locked);
        cm->onActiveVideoUserChanged(L"bob-pc");
        drainMain();
        EXPECT_EQ(log.take(),
                  c.passed ? std::vector<std::string>{"active(bob-pc)"} : std::vector<std::string>{})
            << c.status << " locked " << c.locked;
    }
    cm->removeSDKWrapperEventListener(&active);
    cm->setVideoLocked(false);
}

TEST_F(ConferenceFixture, DevicesAndVolumes)
{
    EXPECT_EQ(cm->setPlaybackDevice("spk-1"), -1) << "no setting service";
    EXPECT_EQ(cm->getLocalMicVolume(), -1);
    EXPECT_TRUE(cm->isJoinWithComputerAudio());
    EXPECT_FALSE(cm->isAutoMuteVideoWhenJoined());

    settingService = &settings;
    initWith(&meeting);
    // The volume is cut to a whole number and not rounded: 37.9 is reported as 37.
    audioSettings.micVolume = 37.9f;
    EXPECT_EQ(cm->getLocalMicVolume(), 37);
    EXPECT_EQ(cm->setPlaybackDevice("spk-1"), 0);
    EXPECT_EQ(audioSettings.selected, std::vector<std::string>{"speaker:spk-1:"});
    settings.audio = nullptr;
    // 0 comes back although no device was selected, so the result tells only that a setting
    // service was there. The unchanged size of the list shows the difference.
    EXPECT_EQ(cm->setPlaybackDevice("spk-2"), 0) << "no audio context: nothing selected";
    EXPECT_EQ(audioSettings.selected.size(), 1u);
}

// --- statistics ---------------------------------------------------------------------------------------

class AnalyticsSink : public sensors_analytics::Sink {
public:
    // Guards events, which the analytics code fills from its own thread while the test reads them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, QJsonObject>> events;
    void onTrack(const std::string& event, const QJsonObject& properties) override
    {
        std::lock_guard<std::mutex> guard(lock);
        events.emplace_back(event, properties);
        changed.notify_all();
    }
    void onFlush(size_t) override {}
    void onShutdown() override {}
    // Returns the first event with this name, waiting up to 20 seconds for it. An event that came
    // earlier is found at once, since the whole list is searched each time. After a time-out the
    // object is empty, and the checks on its values fail.
    QJsonObject waitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> guard(lock);
        QJsonObject found;
        // The condition is tested with the lock held, so an event cannot slip in unnoticed between
        // the search and the wait.
        changed.wait_for(guard, std::chrono::seconds(20), [&] {
            for (const auto& [name, props] : events)
                if (name == event) {
                    found = props;
                    return true;
                }
            return false;
        });
        return found;
    }
};

struct AudioStats : ZUVSDK::IAudioStats {
    std::wstring user;
    // Chosen to make the conversion visible: the largest 16-bit level, 32767, is reported as 1.0,
    // and a loss of 25 as 0.25.
    int level = 32767, loss = 25;
    // Reading the statistics has to be framed by one begin and one end; the counters show that
    // both were called, and only once.
    int begun = 0, ended = 0;
    void begin() override { ++begun; }
    void end() override { ++ended; }
    const wchar_t* getUserId() override { return user.c_str(); }
    int getBitrate() override { return 48; }
    int getLevel() override { return level; }
    int getLossRate() override { return loss; }
    int getRtt() override { return 30; }
    float getFrozenRate() override { return 0.5f; }
};

// The video counterpart: source type 2 is reported as "screen-cast", width and height are joined
// to "1280x720", and the loss of 150 becomes 1.5.
struct VideoStats : ZUVSDK::IVideoStats {
    void begin() override {}
    void end() override {}
    const wchar_t* getUserId() override { return L"bob-pc"; }
    const wchar_t* getDeviceId() override { return L"cam-1"; }
    int getSourceType() override { return 2; }
    int getBitrate() override { return 900; }
    int getWidth() override { return 1280; }
    int getHeight() override { return 720; }
    int getFrameRate() override { return 15; }
    int getLossRate() override { return 150; }
    int getRtt() override { return 40; }
    float getFrozenRate() override { return 0.0f; }
    int getSendBandwidth() override { return 2000; }
};

TEST_F(ConferenceFixture, StatisticsReportsKeepTheirDecimalsAndNetworkNeedsTheLocalUser)
{
    auto sink = std::make_shared<AnalyticsSink>();
    // Put in before Init, so that events end up in this sink from the first one on.
    sensors_analytics::Sdk::SetSink(sink);
    QTemporaryDir staging;
    SensorsData::Init("", "user-1", staging.path().toStdString());

    AudioStats outbound;
    // The own id in capitals: the comparison ignores case, so this report still counts as
    // outbound, while bob-pc counts as inbound.
    outbound.user = L"ME-PC";
    cm->onAudioStatsReceived(&outbound);
    AudioStats inbound;
    inbound.user = L"bob-pc";
    inbound.level = 0;
    cm->onAudioStatsReceived(&inbound);
    VideoStats video;
    cm->onVideoStatsReceived(&video);

    const QJsonObject out = sink->waitFor("com_meeting_outbound_audio");
    EXPECT_EQ(out.size(), 4) << QJsonDocument(out).toJson().toStdString();
    // The default of -1 tells a missing value from a real 0. That matters for the inbound report
    // below, whose level is 0 and must still be sent.
    EXPECT_EQ(out.value("audio_level").toDouble(-1), 1.0);
    EXPECT_EQ(out.value("rtt").toInt(), 30);
    EXPECT_EQ(outbound.begun, 1);
    EXPECT_EQ(outbound.ended, 1);

    const QJsonObject in = sink->waitFor("com_meeting_inbound_audio");
    EXPECT_EQ(in.size(), 6) << QJsonDocument(in).toJson().toStdString();
    EXPECT_EQ(in.value("audio_level").toDouble(-1), 0.0);
    EXPECT_EQ(in.value("packets_lost").toDouble(), 0.25);
    EXPECT_EQ(in.value("freeze_rate").toDouble(), 0.5);
    EXPECT_EQ(in.value("uid").toString().toStdString(), "bob-pc");

    const QJsonObject v = sink->waitFor("com_meeting_inbound_video");
    EXPECT_EQ(v.value("resolution").toString().toStdString(), "1280x720");
    EXPECT_EQ(v.value("source").toString().toStdString(), "screen-cast");
    EXPECT_EQ(v.value("packets_lost").toDouble(), 1.5);
    participants.selfId.clear();
    // Called by its name through Qt's meta-object, so the test need not wait for the next periodic
    // report.
    QMetaObject::invokeMethod(cm, "reportNetworkStats");
    participants.selfId = L"me-pc";
    participants.records[0]->setNetworkQuality(4);
    QMetaObject::invokeMethod(cm, "reportNetworkStats");
    const QJsonObject network = sink->waitFor("com_meeting_network_stats");
    EXPECT_EQ(network.value("network_status").toInt(), 4);
    {
        // The waiting above ended with the report that has the quality 4. The lock is taken to
        // count, because the analytics thread may still be adding events.
        std::lock_guard<std::mutex> guard(sink->lock);
        EXPECT_EQ(std::count_if(sink->events.begin(), sink->events.end(),
                                [](const auto& e) { return e.first == "com_meeting_network_stats"; }),
                  1)
            << "nothing while the local participant is unknown";
    }
    // The analytics code is stopped before its sink and its staging folder are taken away, since
    // it may still use both while it runs.
    SensorsData::Shutdown();
    sensors_analytics::Sdk::SetSink(nullptr);
}

// --- folders and crash reports --------------------------------------------------------------------------

TEST_F(ConferenceFixture, CacheFolderIsTheUsersOwn)
{
    const QString path = cm->getCachePath();
    ASSERT_TRUE(path.endsWith('/'));
    // The user's own cache folder, not the temporary folder every user shares.
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + '/'))
        << path.toStdString();
    // The path ends with a slash by contract; it is cut off here so that the file information is
    // that of the folder itself.
    const QFileInfo folder(path.chopped(1));
    ASSERT_TRUE(folder.isDir());
    // Picks out the six permission bits of the group and of others and expects none of them, so
    // only the owner can list, read or change the folder.
    EXPECT_EQ(
        folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
        QFileDevice::Permissions());
    EXPECT_TRUE(cm->thumbFilePath().endsWith("/thumb/"));
    EXPECT_EQ(cm->thumbFilePath(), cm->thumbFilePath());
}

// Writes into the real crash folder, because that is where the manager looks. It therefore notes
// each file it makes and removes just those, leaving other reports alone.
struct CrashFolder {
    QString folder = MacHelper::getCrashFolder();
    QStringList made;
    CrashFolder() { QDir().mkpath(folder); }
    ~CrashFolder()
    {
        for (const QString& path : made) QFile::remove(path);
    }
    QString write(const QString& name, qint64 ageSeconds, const QByteArray& text = "stack")
    {
        const QString path = folder + '/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        // Opened a second time for the modification time, since writing the text would set it to
        // now. ReadWrite leaves the text in place, whereas WriteOnly would empty the file.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                         QFileDevice::FileModificationTime);
        file.close();
        made << path;
        return path;
    }
};

TEST_F(ConferenceFixture, CrashReportsAreFoundByAgeAndNameAndSentOnlyWithConsent)
{
    CrashFolder crashes;
    const QString exe = MacHelper::getExecutableName();
    // A report of 300 seconds is passed over, while the ones of 100 and 20 seconds written below
    // are young enough; of those the youngest is taken.
    crashes.write(exe + "-old.crash", 300);
    EXPECT_TRUE(cm->readCrashCallStack({}).isEmpty()) << "300 seconds old is too old";
    crashes.write(exe + "-a.crash", 100);
    const QString newest = crashes.write(exe + "-b.crash", 20, "the stack");
    // The youngest of all, but its name does not begin with the executable's, so it belongs to
    // another program and is not picked.
    crashes.write("other-c.crash", 1);
    EXPECT_EQ(cm->readCrashCallStack({}), newest);

    cm->onJoinedSuccess();
    // The join completion starts the upload in the background, so the test has to wait for it
    // before it can say that nothing was posted.
    cm->waitForCrashUpload();
    EXPECT_TRUE(logService.posted.empty()) << "no consent, nothing leaves the machine";

    cm->setCrashUploadConsent([] { return true; });
    // The post is made but fails. The file is removed only after a successful post, so the next
    // completed join tries the same report again.
    logService.postResult = false;
    cm->onJoinedSuccess();
    cm->waitForCrashUpload();
    ASSERT_EQ(logService.posted.size(), 1u);
    EXPECT_EQ(logService.posted[0], "ERROR-APP-CRASH:the stack");
    EXPECT_TRUE(QFile::exists(newest)) << "a failed post keeps the report";

    logService.postResult = true;
    cm->onJoinedSuccess();
    cm->waitForCrashUpload();
    EXPECT_FALSE(QFile::exists(newest));
}

// Quitting while the report is on its way: the manager goes at exit, the upload still ends, and
// the program waits for it a little rather than ending under it.
TEST_F(ConferenceFixture, AQuitDuringTheCrashUploadLetsItFinish)
{
    CrashFolder crashes;
    const QString report = crashes.write(MacHelper::getExecutableName() + "-quit.crash", 10, "the stack");
    // In this style the program is started anew for the child, which runs this test from its
    // beginning up to the exit statement. The child therefore has its own fixture and manager, and
    // no threads are copied from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 400 ms delay keeps the post running when std::exit is called. That call runs the
    // destructors of static objects but not those of this test's locals, so CrashFolder does not
    // remove the file in the child, and its absence afterwards proves that the upload finished.
    EXPECT_EXIT(
        {
            logService.postDelay = std::chrono::milliseconds(400);
            cm->setCrashUploadConsent([] { return true; });
            cm->onJoinedSuccess();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(report)) << "the report went out before the program ended";
}

// Quitting while the automatic-live check runs: the manager goes at exit only once the check ended.
TEST_F(ConferenceFixture, AQuitDuringTheAutomaticLiveCheckWaitsForIt)
{
    // A name both this process and the one the check runs in know (the test's own temporary folder).
    const QString marker = QDir::temp().filePath("automatic-live-checked");
    // Removes a marker left by an earlier run, which would otherwise let the check at the end pass
    // without the work being done.
    QFile::remove(marker);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The tenant fake takes 300 ms to answer and writes the marker only then. The exit code alone
    // would also be 0 if the program ended early, so the marker is the proof that the exit waited
    // for the check.
    EXPECT_EXIT(
        {
            tenant.whileAskedAutoLive = [marker] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                QFile f(marker);
                (void)f.open(QIODevice::WriteOnly);
            };
            cm->checkIfNeedAutoStartLive();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(QFile::exists(marker)) << "the program ended under the check";
    QFile::remove(marker);
}

// --- the hooks of the in-meeting manager and the meeting UI controller -----------------------------------

TEST_F(ConferenceFixture, InstalledHooksAnswerWithTheSignedInAccount)
{
    installConferenceUi();
    // Set after the installation, so that the recording prompts are the ones in force and no real
    // dialog can open.
    cm->setPrompts(prompts);
    MeetingUiEnvironment* environment = CZUVUIApp::environment();
    ItemConfigContext* context = CItemConfigAPI::context();
    ASSERT_TRUE(environment);
    ASSERT_TRUE(context);
    EXPECT_EQ(environment->meetingUid().toStdString(), "muid-1");
    EXPECT_EQ(environment->moxAppId().toStdString(), "mox-42");
    EXPECT_EQ(context->meetingUid().toStdString(), "muid-1");
    EXPECT_EQ(context->moxAppId().toStdString(), "mox-42");
    EXPECT_EQ(context->currentLanguage().toStdString(), "en-US");
    EXPECT_TRUE(context->hasMeetingInfo());
    EXPECT_EQ(context->serverRoute().toStdString(), "https://meet.example");
    EXPECT_EQ(AppData::hooks().participantsCount(), 1);
    // The uid is asked of the account at each call, so signing out shows at once and the last
    // user's uid is not handed on.
    auth.account = nullptr;
    EXPECT_TRUE(environment->meetingUid().isEmpty()) << "signed out: no uid";
    CZUVUIApp::setEnvironment(nullptr);
    CItemConfigAPI::setContext(nullptr);
    AppData::setHooks({});
}

// The installed manager answers chat from the chat tool's own switch, and a departure carries the
// participant as tools read one.
TEST_F(ConferenceFixture, TheInstalledManagerAsksTheChatToolAndDescribesWhoLeft)
{
    // Stands in for the plugin list: only the tool "chat_id" can be enabled, so a question about
    // another tool would read as off.
    struct ChatTools : PluginMgr {
        bool chatOn = false;
        ToolPluginConfig findCustomPluginConfig(const QString& toolId) override
        {
            ToolPluginConfig config;
            config.enable = chatOn && toolId == QLatin1String("chat_id");
            return config;
        }
    } tools;
    PluginMgr::setInstance(&tools);
    installConferenceUi();
    cm->setPrompts(prompts);
    // The switch is changed without a new installation, so the answer must come from the tool each
    // time it is asked. Module 2 follows the same switch.
    for (const bool on : {true, false}) {
        tools.chatOn = on;
        EXPECT_EQ(cm->isMeetingChatEnabled(), on);
        EXPECT_EQ(cm->isMeetingModuleValid(2), on);
    }

    std::vector<ZUVSDK::IParticipantInfo*> list;
    participants.add(L"bob-pc", L"Bob");
    cm->onUserLeft(list, L"bob-pc", nullptr);
    drainMain();
    ASSERT_TRUE(roster.lastRecord);
    // The JSON text is made by the maker that installConferenceUi gave the manager, from the
    // record the controller still has of Bob.
    const QJsonObject left = QJsonDocument::fromJson(roster.lastRecord->participantJson.toUtf8()).object();
    EXPECT_EQ(left.value("id").toString().toStdString(), "bob-pc");
    EXPECT_EQ(left.value("name").toString().toStdString(), "Bob");

    // tools is a local, so it is taken out before it is destroyed, and the queries installed in
    // the manager go with it.
    PluginMgr::setInstance(nullptr);
    cm->setChatToolEnabledQuery({});
    cm->setParticipantJsonMaker({});
    CZUVUIApp::setEnvironment(nullptr);
    CItemConfigAPI::setContext(nullptr);
    AppData::setHooks({});
}

// A video tile's "Remove" asks how, in the kick-out dialog, and removes the participant that way.
TEST_F(ConferenceFixture, TheTilesRemoveAsksHowAndRemovesThatWay)
{
    // The two buttons differ in the flag sent with the removal: 0 for btnKick, 1 for
    // btnKickForever. Closing the dialog sends nothing.
    const struct {
        const char* button;  // none: the dialog is closed
        std::vector<std::string> calls;
    } rows[] = {{"btnKick", {"expelUser(ubob,0)"}}, {"btnKickForever", {"expelUser(ubob,1)"}}, {nullptr, {}}};
    std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button ? row.button : "closed");
        log.take();
        QString asked;
        // Has to be queued before kickout, which does not return until the dialog is answered. The
        // timer fires in the dialog's own event loop and plays the user there.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // Without a dialog nothing is noted, and the check of the name below fails. A button
            // that cannot be found closes the dialog, so the test fails on the calls and does not
            // hang.
            if (!box) return;
            asked = box->objectName();
            if (auto* button = row.button ? box->findChild<QPushButton*>(row.button) : nullptr)
                button->click();
            else
                box->close();
        });
        road->kickout(nullptr, "ubob");
        EXPECT_EQ(asked, "RosterKickDialog");
        std::vector<std::string> expels;
        for (const std::string& call : log.take())
            if (call.rfind("expelUser", 0) == 0) expels.push_back(call);
        EXPECT_EQ(expels, row.calls);
    }
}

// The tile that asked may go while the dialog waits (the meeting ends under it): nobody is removed.
TEST_F(ConferenceFixture, TheTilesRemoveDoesNothingWhenTheTileGoesWhileItAsks)
{
    std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    // Created with new, because the timer deletes it while the dialog is open.
    auto* tile = new QWidget;
    QString asked;
    // A QPointer becomes null by itself when its widget is destroyed, so the test can ask
    // afterwards whether the dialog is gone without touching freed memory.
    QPointer<QWidget> box;
    QTimer::singleShot(0, [&] {
        box = QApplication::activeModalWidget();
        if (box) asked = box->objectName();
        delete tile;
    });
    log.take();
    // When this call comes back, both the tile and the dialog are gone, so the code after the
    // dialog must not use either and has to take their loss as a no.
    road->kickout(tile, "ubob");
    EXPECT_EQ(asked, "RosterKickDialog");
    EXPECT_TRUE(box.isNull());  // it went with the tile
    for (const std::string& call : log.take()) EXPECT_NE(call.rfind("expelUser", 0), 0u) << call;
}

TEST_F(ConferenceFixture, TheUisOwnRequestToSpeakDialogOpensOnceAndRaisesTheHand)
{
    cm->setPrompts(ConferencePrompts::makeDefault());
    audio.answer = ZUVSDK::SDKERR_OFF_STAGE;
    // Returns while the dialog is still open, so the answer comes later through the dialog's
    // button. The second call finds it open and adds no other, but still returns -1.
    EXPECT_EQ(cm->muteLocalMicrophone(false, false), -1);
    EXPECT_EQ(cm->muteLocalMicrophone(false, false), -1);
    QList<CustomMessageDialog*> open;
    // Searches by class and by the DlgId property, so other top-level widgets left in the process
    // do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CustomMessageDialog*>(w);
            d && d->property("DlgId") == "StageRequestToSpeak")
            open << d;
    ASSERT_EQ(open.size(), 1);
    log.take();
    open[0]->on_btnConfirm_clicked();
    drainMain();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"raiseHand", "toast6(You have raised hand)"}));
    // Dialogs without an owner in this test would stay open for the following ones, so they are
    // closed and the events this causes are worked off.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CustomMessageDialog*>(w)) w->close();
    drainMain();
}

}  // namespace

// The tests need a main of their own, because widgets, timers and the event loop require a
// QApplication that lives until the last test has ended. The child processes of the exit tests
// start here as well and so get one too.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
