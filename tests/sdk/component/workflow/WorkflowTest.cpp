// The workflow's own rules against the scripted adapter and a roster of real participant records.
#include "WorkflowFixture.h"
#include "workflow/WorkflowText.h"

#include "settings/CSettingServiceImpl.h"

#include "BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ZUVSDK;
using zuv::test::WorkflowTest;

// These conversions are static and need no workflow object, so this is a plain TEST without the
// fixture. The code is matched as written: "UC/AUTH_TOKEN_EXPIRED" gives
// MEETING_FAIL_TOKEN_EXPIRED, while its lower-case form falls through to MEETING_FAIL_JOIN_FAILED,
// as do unknown and empty codes.
TEST(WorkflowTables, ServerErrorCodesMapToFailCodes)
{
    // The prefix belongs to the key. Both TOKEN_ERROR codes need a row of their own, and expiry is
    // spelled differently under each prefix (AUTH_TOKEN_EXPIRED and TOKEN_EXPIRE), so a new code
    // must be added in its full form.
    const std::pair<const char*, MeetingFailCode> table[] = {
        {"IMP/USER_KICKED_OUT_ALWAYS", MEETING_FAIL_KICKED_OUT},
        {"UC/INVALID_ARGUMENT", MEETING_FAIL_SESSION_ERR},
        {"UC/REQUIRE_ARGUMENT", MEETING_FAIL_SESSION_ERR},
        {"UC/NONCE_INVALID", MEETING_FAIL_AUTHORIZATION},
        {"UC/AUTH_INVALID_TOKEN", MEETING_FAIL_AUTHORIZATION},
        {"UC/MAC_SIGN_INVALID", MEETING_FAIL_AUTHORIZATION},
        {"UC/TOKEN_ERROR", MEETING_FAIL_AUTHORIZATION},
        {"IMP/TOKEN_ERROR", MEETING_FAIL_AUTHORIZATION},
        {"UC/AUTH_TOKEN_EXPIRED", MEETING_FAIL_TOKEN_EXPIRED},
        {"IMP/TOKEN_EXPIRE", MEETING_FAIL_TOKEN_EXPIRED},
        {"UC/ACCOUNT_NOT_EXIST", MEETING_FAIL_ACCOUNT},
        {"WAF/METHOD_NOT_ALLOWED", MEETING_FAIL_WEB_REQUEST},
        {"uc/auth_token_expired", MEETING_FAIL_JOIN_FAILED},  // the caller upper-cases first
        {"SOMETHING/ELSE", MEETING_FAIL_JOIN_FAILED},
        {"", MEETING_FAIL_JOIN_FAILED},
    };
    for (const auto& [code, expected] : table)
        EXPECT_EQ(MeetingWorkFlowMgr::convert2MeetingFailCode(code), expected) << code;

    EXPECT_EQ(MeetingWorkFlowMgr::getLanguageByID(1), "en-US");
    EXPECT_EQ(MeetingWorkFlowMgr::getLanguageByID(2), "zh-CN");
    EXPECT_EQ(MeetingWorkFlowMgr::getLanguageByID(7), "ar");
}

// Names cut to what the server's fields carry never end in half a character.
TEST(WorkflowTables, TextsAreCutOnACharacterBoundary)
{
    // The bytes are spelled out so that the lengths do not depend on the encoding of this source
    // file; the limits below count bytes, not characters.
    const std::string e = "\xC3\xA9";       // é, two bytes
    const std::string han = "\xE4\xB8\xAD"; // 中, three bytes
    struct Row {
        const char* what;
        std::string text;
        size_t limit;
        std::string expected;
    } rows[] = {
        {"live nick name, 64 bytes", std::string(63, 'a') + e, 64, std::string(63, 'a')},
        {"rename, 255 bytes", std::string(253, 'b') + han, 255, std::string(253, 'b')},
        {"a character that ends on the limit stays", std::string(62, 'c') + e, 64, std::string(62, 'c') + e},
        {"short texts untouched", "x" + han, 64, "x" + han},
    };
    // First row: 63 + 2 = 65 bytes, and a plain cut at 64 would keep the first byte of é alone, so
    // the cut steps back to 63. Second row: 253 + 3 = 256, one over 255, and all three bytes of
    // the last character go. Third row: 62 + 2 is exactly 64, so nothing is cut.
    for (const Row& r : rows)
        EXPECT_EQ(workflowtext::cutUtf8(r.text, r.limit), r.expected) << r.what;
}

// Quality 3 lies past the three sizes and gets the same 848 by 480 as quality 0, so an
// out-of-range value is neither refused nor passed on.
TEST_F(WorkflowTest, CameraCaptureQualityPicksEncoderSize)
{
    const std::pair<int, const char*> table[] = {
        {0, "setVideoEncoderConfiguration(848,480,15,-1)"},
        {1, "setVideoEncoderConfiguration(1280,720,15,-1)"},
        {2, "setVideoEncoderConfiguration(1920,1080,15,-1)"},
        {3, "setVideoEncoderConfiguration(848,480,15,-1)"},
    };
    // The whole call log is compared, not just the encoder calls, so it must be emptied for each
    // row; the test also fails if the setter starts to make a second adapter call.
    for (const auto& [quality, call] : table) {
        adapter->clearCalls();
        wf->setCameraCaptureConfiguration(quality);
        EXPECT_EQ(adapter->calls(), std::vector<std::string>{call}) << quality;
    }
}

TEST_F(WorkflowTest, ConferenceUpdatesNeedHostRights)
{
    roster.iAmHost = false;
    EXPECT_EQ(wf->lockMeeting(), SDKERR_NO_PERMISSION);
    // The result is not looked at here; for the room mode the refusal shows in the absence of an
    // updateConference call below.
    wf->changeRoomMode(ROOM_MODE_CLASS, true);
    EXPECT_EQ(wf->muteAllAudio(true), SDKERR_NO_PERMISSION);
    EXPECT_EQ(wf->setLocalRecordingPrivilege(1), SDKERR_NO_PERMISSION);
    EXPECT_EQ(wf->muteAllWhenJoined(true), SDKERR_NO_PERMISSION);
    EXPECT_EQ(wf->stopUserSharing(L"x"), SDKERR_NO_PERMISSION);
    // The error codes alone would not prove that nothing was sent. A guest's request has to stop
    // before the adapter.
    EXPECT_FALSE(adapter->wasCalled("updateConference"));

    roster.iAmHost = true;
    EXPECT_EQ(wf->lockMeeting(), SDKERR_SUCCESS);
    EXPECT_EQ(wf->unlockMeeting(), SDKERR_SUCCESS);
    wf->changeRoomMode(ROOM_MODE_CLASS, true);
    wf->changeRoomMode(ROOM_MODE_MEETING, false);
    // The raw value 0 goes out as "meeting", with the same text as ROOM_MODE_MEETING in the call
    // before it.
    wf->changeRoomMode(static_cast<RoomMode>(0), false);
    // The argument is not the mute state: muteAllAudio(false) sends audioMuted true together with
    // allowUnmuteBySelf false. The opposite call also adds requestUnmute.
    EXPECT_EQ(wf->muteAllAudio(false), SDKERR_SUCCESS);
    EXPECT_EQ(wf->unMuteAllAudio(true), SDKERR_SUCCESS);
    // Privilege 1 goes out as "all" and 2 as "presenter". The channel's own word for 2 is
    // "assign", as JoinedChannelFillsTheRecord shows, so the two directions do not share one
    // table.
    EXPECT_EQ(wf->setLocalRecordingPrivilege(1), SDKERR_SUCCESS);
    EXPECT_EQ(wf->setLocalRecordingPrivilege(2), SDKERR_SUCCESS);
    // The JSON is compared as text, so key order and spacing count. Keys come out in alphabetical
    // order without blanks; a different serializer setting would break this list even if the
    // meaning stayed the same.
    EXPECT_EQ(adapter->callsNamed("updateConference"),
              (std::vector<std::string>{
                  R"(updateConference({"lock":true}))",
                  R"(updateConference({"lock":false}))",
                  R"(updateConference({"extension":{"forceMode":true},"mode":"class"}))",
                  R"(updateConference({"extension":{"forceMode":false},"mode":"meeting"}))",
                  R"(updateConference({"extension":{"forceMode":false},"mode":"meeting"}))",
                  R"(updateConference({"allowUnmuteBySelf":false,"audioMuted":true}))",
                  R"(updateConference({"allowUnmuteBySelf":true,"audioMuted":false,"requestUnmute":true}))",
                  R"(updateConference({"recordPermission":"all"}))",
                  R"(updateConference({"recordPermission":"presenter"}))",
              }));
}

TEST_F(WorkflowTest, MicrophoneRights)
{
    // The reference is used long after further records are added, so the roster has to keep its
    // records in place when it grows.
    Participant& me = roster.add(L"me-1", L"me");
    Participant& other = roster.add(L"u-2", L"u2");
    (void)other;
    // Each case sets all the state it depends on, so the rows can be reordered. The field
    // onHostRequest counts for unmuting alone, because muteAudio is always called with false
    // below.
    struct Case {
        const char* name;
        bool host;
        bool onStage;
        bool publishAllowed;
        const wchar_t* target;
        bool mute;
        bool onHostRequest;
        SDKError expected;
        std::vector<std::string> calls;  // adapter calls that change something
    };
    // The two refusals of a self unmute are kept apart: the off-stage row allows publishing, so
    // SDKERR_OFF_STAGE can come from the stage alone, and the last row is on stage, so
    // SDKERR_MUTED_BY_HOST can come from the held publishing alone. Muting oneself is allowed even
    // with both against it.
    const Case cases[] = {
        {"guest mutes another", false, true, true, L"u-2", true, false, SDKERR_NO_PERMISSION, {}},
        {"host mutes another, even unknown", true, true, true, L"u-9", true, false, SDKERR_SUCCESS,
         {"doParticipantControl(u-9,mute,audio)"}},
        {"host unmutes another", true, true, true, L"u-2", false, false, SDKERR_SUCCESS,
         {"doParticipantControl(u-2,unmute,audio)"}},
        {"self mute off stage", false, false, false, L"me-1", true, false, SDKERR_SUCCESS,
         {"muteLocalAudioStream(true)", "enableAudioHowlingNotify(false)"}},
        {"self unmute off stage", false, false, true, L"me-1", false, false, SDKERR_OFF_STAGE, {}},
        {"self unmute off stage on host request", false, false, true, L"me-1", false, true, SDKERR_SUCCESS,
         {"muteLocalAudioStream(false)", "enableAudioHowlingNotify(true)"}},
        {"self unmute while publishing is held", false, true, false, L"me-1", false, false, SDKERR_MUTED_BY_HOST, {}},
    };
    for (const auto& c : cases) {
        // Host rights live in two places, the roster's flag and the participant's own record. Both
        // are set together so that no row runs with the two in disagreement.
        roster.iAmHost = c.host;
        me.setHost(c.host);
        me.setOnStage(c.onStage);
        adapter->setLocalAudioPublishAllowed(c.publishAllowed);
        adapter->clearCalls();
        const SDKError result = c.mute ? wf->muteAudio(c.target, false) : wf->unMuteAudio(c.target, c.onHostRequest);
        EXPECT_EQ(result, c.expected) << c.name;
        std::vector<std::string> changes;
        // The permission query changes nothing, and how often it is asked is not part of the rule,
        // so it is filtered out; rfind with position 0 tests for a prefix.
        for (const auto& call : adapter->calls())
            if (call.rfind("isLocalAudioPublishAllowed", 0) != 0)
                changes.push_back(call);
        EXPECT_EQ(changes, c.calls) << c.name;
    }

    // While publishing is held the local record follows at once: 1 muted, 2 unmuted.
    adapter->setLocalAudioPublishAllowed(false);
    // The last table row was refused under held publishing, as a guest without a host request.
    // Here the user is host and the unmute comes with a host request, and it goes through.
    me.setHost(true);
    roster.iAmHost = true;
    me.setOnStage(true);
    EXPECT_EQ(wf->muteAudio(L"me-1", false), SDKERR_SUCCESS);
    EXPECT_EQ(me.getAudioState(), 1);
    EXPECT_EQ(wf->unMuteAudio(L"me-1", true), SDKERR_SUCCESS);
    EXPECT_EQ(me.getAudioState(), 2);
    adapter->setLocalAudioPublishAllowed(true);

    // After leaving every mute is refused before anything else.
    wf->leave(LEAVE_MEETING, L"");
    // The very same call succeeded a few lines above with the same rights and stage, so the
    // refusal can only stem from the leave.
    EXPECT_EQ(wf->muteAudio(L"me-1", false), SDKERR_NO_PERMISSION);
    ZUVSDK::tagMeetingJoinParam join;
    // A join clears the ended flag again (no setting service here: refused, flag untouched).
    EXPECT_EQ(wf->join(join), SDKERR_NOT_INITIALIZED);
}

TEST_F(WorkflowTest, HostHandOverAndExpulsion)
{
    roster.add(L"me-1", L"me");
    Participant& sip = roster.add(L"sip-1", L"sip");
    sip.setSipUser(true);
    Participant& creator = roster.add(L"c-1", L"creator-uid");
    (void)creator;
    // The record keeps the part before the dash: "host7-abc" becomes "host7". The full id is not
    // lost, since the hand-over below still addresses host7-abc.
    wf->modifyMeetingHost(L"host7-abc");
    EXPECT_EQ(wf->meetingData().host, L"host7");

    EXPECT_EQ(wf->makeHost(L""), SDKERR_INVALID_PARAMETER);
    // A SIP participant and an unknown id get the same answer, while an empty id is reported as a
    // bad parameter.
    EXPECT_EQ(wf->makeHost(L"sip-1"), SDKERR_CANNOT_BE_HOST);
    EXPECT_EQ(wf->makeHost(L"nobody"), SDKERR_CANNOT_BE_HOST);
    // Taking the host role oneself is a request about the present host (recyclePresenter on
    // host7-abc); giving it to somebody else is a request about the new one (setPresenter on c-1).
    // The order of the two calls here is the order in the expected list.
    EXPECT_EQ(wf->makeHost(L"me-1"), SDKERR_SUCCESS);
    EXPECT_EQ(wf->makeHost(L"c-1"), SDKERR_SUCCESS);
    EXPECT_EQ(adapter->callsNamed("doParticipantControl"),
              (std::vector<std::string>{"doParticipantControl(host7-abc,recyclePresenter,)",
                                        "doParticipantControl(c-1,setPresenter,)"}));

    roster.iAmHost = false;
    // The id is a valid one, so the refusal is about rights; once the user is host, an unknown id
    // is a bad parameter.
    EXPECT_EQ(wf->kickoutUser(L"c-1", EXPEL_THIS_MEETING, L""), SDKERR_NO_PERMISSION);
    roster.iAmHost = true;
    EXPECT_EQ(wf->kickoutUser(L"nobody", EXPEL_THIS_MEETING, L""), SDKERR_INVALID_PARAMETER);

    // The creator is never expelled, and no request reaches the server.
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.uid = L"CREATOR-UID"; });
    // A promise keeps its value until somebody asks, so the signal may arrive before get_future is
    // called further down. It takes one value: a second meetingError would throw in the lambda.
    std::promise<std::pair<int, QString>> error;
    // A direct connection runs the lambda in the thread that emits. A queued one would need an
    // event loop here, and this thread blocks in wait_for instead.
    auto connection = QObject::connect(wf, &MeetingWorkFlowMgr::meetingError, wf,
                                       [&](int code, QString message) { error.set_value({code, message}); },
                                       Qt::DirectConnection);
    // The call itself reports success; the refusal arrives as a meetingError signal with code 28.
    // The meeting record holds "CREATOR-UID" and the participant "creator-uid", so the creator is
    // recognised regardless of case.
    EXPECT_EQ(wf->kickoutUser(L"c-1", EXPEL_FOREVER, L""), SDKERR_SUCCESS);
    auto future = error.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [code, message] = future.get();
    EXPECT_EQ(code, 28);
    EXPECT_EQ(message, QStringLiteral("Unable to remove creator"));
    // The lambda refers to the local promise, so the connection must not outlive this function.
    QObject::disconnect(connection);
}

TEST_F(WorkflowTest, VideoRequestsAndSubscriptions)
{
    Participant& me = roster.add(L"me-1", L"me");
    roster.add(L"u-2", L"u2");
    roster.add(L"sip-1", L"sip").setSipUser(true);

    // The stage is checked before the engine is asked: of the two unmuteVideo calls here, one
    // reaches the adapter, as the single muteLocalVideoStream entry below shows.
    me.setOnStage(false);
    EXPECT_EQ(wf->unmuteVideo(), SDKERR_OFF_STAGE);
    me.setOnStage(true);
    EXPECT_EQ(wf->unmuteVideo(), SDKERR_SUCCESS);

    roster.iAmHost = false;
    // With a null id, a guest hears about missing rights and a host about the bad parameter, so
    // rights are checked first.
    EXPECT_EQ(wf->askAttendeeToStartVideo(nullptr), SDKERR_NO_PERMISSION);
    EXPECT_FALSE(wf->canAskAttendeeToStartVideo(L"u-2"));
    roster.iAmHost = true;
    EXPECT_EQ(wf->askAttendeeToStartVideo(nullptr), SDKERR_INVALID_PARAMETER);
    EXPECT_EQ(wf->stopAttendeeVideo(L"u-2"), SDKERR_SUCCESS);
    // Neither id is on the roster. The two queries are held to give the same answer, whichever it
    // is.
    EXPECT_EQ(wf->canStopAttendeeVideo(L"x"), wf->canAskAttendeeToStartVideo(L"y"));

    // Subscribing to oneself, to an unknown id or to a SIP user reports success but sends nothing
    // to the engine. A caller cannot tell from the result whether a stream was asked for; the call
    // list below is what shows it.
    for (const wchar_t* id : {L"me-1", L"nobody", L"sip-1"})
        EXPECT_EQ(wf->subscribeVideo(id, L"cam"), SDKERR_SUCCESS);
    EXPECT_EQ(wf->subscribeVideo(L"u-2", L"cam"), SDKERR_SUCCESS);
    EXPECT_EQ(wf->unsubscribeVideo(L"u-2", L"cam"), SDKERR_SUCCESS);
    // The last argument is the mute state, so subscribing appears as false and unsubscribing as
    // true.
    EXPECT_EQ(adapter->callsNamed("muteRemoteVideoStream"),
              (std::vector<std::string>{"muteRemoteVideoStream(u-2,cam,false)", "muteRemoteVideoStream(u-2,cam,true)"}));
    EXPECT_EQ(adapter->callsNamed("muteLocalVideoStream"),
              std::vector<std::string>{"muteLocalVideoStream(0,false)"});
    EXPECT_EQ(adapter->callsNamed("doParticipantControl"),
              std::vector<std::string>{"doParticipantControl(u-2,mute,video)"});

    // Without the participants controller nobody can be looked up, and u-2, accepted a moment ago,
    // is now unknown. With a controller present, an id missing from the roster still got
    // SDKERR_SUCCESS.
    wf->setMeetingParticipantsController(nullptr);
    EXPECT_EQ(wf->subscribeVideo(L"u-2", L"cam"), SDKERR_UNKNOWN_PARTICIPANT);
    EXPECT_EQ(wf->setVideoFilterParam(nullptr), SDKERR_INVALID_PARAMETER);
    EXPECT_EQ(wf->setVideoFilterParam(L"x"), SDKERR_SUCCESS);
}

TEST_F(WorkflowTest, ShareQueriesWriteTheirAnswers)
{
    // The variable starts with the opposite of the expected answer, so the check fails if the
    // query returns success without writing to it.
    bool locked = true;
    EXPECT_EQ(wf->isShareLocked(locked), SDKERR_SUCCESS);
    EXPECT_FALSE(locked);
    bool supported = false;
    wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.if_share_audio = true; });
    EXPECT_TRUE(wf->isSupportEnableShareComputerSound(supported));
    EXPECT_TRUE(supported);
    // The flag still holds true from the first query, so the false below proves that a negative
    // answer is written too.
    wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.if_share_audio = false; });
    EXPECT_FALSE(wf->isSupportEnableShareComputerSound(supported));
    EXPECT_FALSE(supported);

    tagRectangle rect{1, 2, 3, 4};
    // The first 1 is the argument in front of the rectangle, and 1,2,3,4 are the rectangle's
    // fields in order. One recorded call for two requests shows that the whiteboard check stops
    // the second before the engine.
    EXPECT_EQ(wf->startScreenCaptureByScreenRect(1, rect), SDKERR_SUCCESS);
    adapter->setConferenceInfo("whiteboardStreams", "stream-1");
    EXPECT_EQ(wf->startScreenCaptureByScreenRect(1, rect), SDKERR_WHITEBOARD_PUBLISHED);
    adapter->setConferenceInfo("whiteboardStreams", "");
    EXPECT_EQ(adapter->callsNamed("startScreenCaptureByScreenRect"),
              std::vector<std::string>{"startScreenCaptureByScreenRect(1,1,2,3,4)"});
}

TEST_F(WorkflowTest, JoinedChannelFillsTheRecord)
{
    struct Case {
        const char* roomMode;
        const char* extension;
        const char* permission;
        int appMode;
        bool whiteList;
        bool forced;
        int privilege;
    };
    // Only "class" gives app_mode 2; "meeting" and an unknown mode both give 1. The permissions
    // "all" and "assign" become 1 and 2, and "none" and an empty text become 0. A missing chatMode
    // or forceMode, or no extension at all, reads as false.
    const Case cases[] = {
        {"class", R"({"ext":{"chatMode":"white"},"forceMode":true})", "all", 2, true, true, 1},
        {"meeting", R"({"ext":{"chatMode":"black"}})", "assign", 1, false, false, 2},
        {"other", "", "none", 1, false, false, 0},
        {"class", R"({"ext":{}})", "", 2, false, false, 0},
    };
    for (const auto& c : cases) {
        // The record is emptied for each row. Otherwise values of the first row, such as the chat
        // white list and the forced mode, could linger and hide a field that onJoined fails to
        // write.
        wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) {
            m.reset();
            m.name = L"has a name";  // no conference fetch
        });
        zuv::rtc::ChannelInfo channel;
        zuv::rtc::copyText(channel.roomMode, c.roomMode);
        zuv::rtc::copyText(channel.extension, c.extension);
        zuv::rtc::copyText(channel.localRecordPermission, c.permission);
        zuv::rtc::copyText(channel.channelId, "room-9");
        zuv::rtc::copyText(channel.conferenceId, "rtc-9");
        channel.linkNum = 12;
        channel.isLocked = true;
        channel.isMulticamera = true;
        // The handler is called directly with a hand-made channel, so no join and no worker is
        // involved.
        wf->onJoined(channel);
        const MeetingData m = wf->meetingData();
        EXPECT_EQ(m.app_mode, c.appMode) << c.roomMode;
        EXPECT_EQ(m.chat_white_list, c.whiteList) << c.extension;
        EXPECT_EQ(m.forced_mode, c.forced) << c.extension;
        EXPECT_EQ(m.local_record_privilege, c.privilege) << c.permission;
        EXPECT_EQ(m.room_id, L"room-9");
        EXPECT_EQ(m.rtc_conference_id, L"rtc-9");
        EXPECT_EQ(m.link_count, 12);
        // The channel's bool is kept as a number in the meeting record, and the multi-camera flag
        // goes to the tenant record instead of the meeting.
        EXPECT_EQ(m.locked, 1);
        EXPECT_TRUE(wf->tenant().multi_camera);
    }
}

TEST_F(WorkflowTest, ParticipantUpdateTexts)
{
    wf->reward(L"u-2", 3);
    // The flag picks the role that is left to the user: true makes a guest, false a viewer.
    wf->offStage(L"u-2", true);
    wf->offStage(L"u-2", false);
    wf->authorize(L"u-2", true);
    // A null id is dropped without a call, here and in lowerHand below, which is why nine requests
    // leave seven entries in the list.
    wf->authorize(nullptr, true);
    wf->raiseHand();
    wf->lowerHand(nullptr);
    wf->lowerHand(L"u-2");
    // This update names the local user, as raiseHand does. Its text ends with a line break inside
    // the message, unlike the other JSON updates, and the comparison includes that byte.
    wf->setClientRunType(true);
    EXPECT_EQ(adapter->callsNamed("updateParticipant"),
              (std::vector<std::string>{
                  R"(updateParticipant(u-2,{"extension":{"reward":3}}))",
                  R"(updateParticipant(u-2,{"role":"guest"}))",
                  R"(updateParticipant(u-2,{"role":"viewer"}))",
                  R"(updateParticipant(u-2,{"permission":{"publish":{"freeLayout":true}}}))",
                  "updateParticipant(me-1,handL,up)",
                  "updateParticipant(u-2,handL,down)",
                  "updateParticipant(me-1,{\"extension\":{\"clientType\":\"2D\"}}\n)",
              }));
}

TEST_F(WorkflowTest, LeaveIsIssuedOnce)
{
    // The service lives on this function's stack and the workflow gets its address, so it has to
    // be taken back before the function returns. The other tests with a local service do the same.
    ZUVSDK::CSettingServiceImpl settings;
    wf->setSettingService(&settings);
    tagMeetingJoinParam join;
    join.meetingId = L"1";
    ASSERT_EQ(wf->join(join), SDKERR_SUCCESS);  // clears the ended flag
    // The join's worker has to finish before the leave, or the two would race and the call list
    // would depend on timing.
    wf->waitForWorkers();
    // Both calls report success, but the second adds no leaveChannel: a caller may leave twice
    // without harm.
    EXPECT_EQ(wf->leave(END_MEETING, L"bye"), SDKERR_SUCCESS);
    EXPECT_EQ(wf->leave(LEAVE_MEETING, L"again"), SDKERR_SUCCESS);
    EXPECT_EQ(adapter->callsNamed("leaveChannel"), std::vector<std::string>{"leaveChannel(true)"});
    EXPECT_TRUE(wf->isMeetingEnded());
    wf->setSettingService(nullptr);
}

// A join again (after a lost meeting, on a new engine) takes the camera's effects up again, the
// background among them: the room the user chose to hide stays hidden.
TEST_F(WorkflowTest, AJoinAgainTakesTheCameraEffectsUpAgain)
{
    ZUVSDK::CSettingServiceImpl settings;
    // The effects are switched on before the workflow gets the settings. The join then has to read
    // them from there and hand each one to the engine exactly once.
    settings.getVideoSettings()->enableFaceBeautyEffect(true, true);
    settings.getVideoSettings()->enableFaceReplaceEffect(true, "/pictures/dusk.png", true);
    wf->setSettingService(&settings);
    tagMeetingJoinParam join;
    join.meetingId = L"1";
    ASSERT_EQ(wf->join(join), SDKERR_SUCCESS);
    wf->waitForWorkers();
    EXPECT_EQ(adapter->callsNamed("setBeautyEffectOptions"), std::vector<std::string>{"setBeautyEffectOptions(true)"});
    EXPECT_EQ(adapter->callsNamed("setReplaceEffectOptions"),
              std::vector<std::string>{"setReplaceEffectOptions(true,/pictures/dusk.png)"});
    wf->setSettingService(nullptr);
}

// The background switches reach the engine from workers of their own: one that is overtaken by a
// later switch must not undo it.
TEST_F(WorkflowTest, ALaterBackgroundSwitchIsNotUndoneByAnEarlierOne)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    // The hook runs in the workers. The exchange returns true for one caller only, so the first
    // worker waits and a later one passes straight through. The same flag tells the test that the
    // first worker has arrived.
    MeetingWorkFlowMgr::setReplaceEffectPauseForTests([&] {
        if (first.exchange(false))
            released.wait();
    });
    // Success is reported before the engine has been asked; this worker is still held when the
    // next switch is made.
    EXPECT_EQ(wf->setReplaceEffectOptions(true, "/pictures/dusk.png"), SDKERR_SUCCESS);
    // The first worker is held before the adapter; the second one, asked later, goes first.
    while (first.load())
        std::this_thread::yield();
    EXPECT_EQ(wf->setReplaceEffectOptions(false, ""), SDKERR_SUCCESS);
    // The second switch must have reached the adapter before the first worker is let go; released
    // earlier, the first might go ahead and the overtaking would not be tested.
    EXPECT_TRUE(adapter->waitForCall("setReplaceEffectOptions"));
    release.set_value();
    wf->waitForWorkers();
    // The hook refers to locals of this test, so it is removed before they go, and after the wait,
    // when no worker can still be inside it.
    MeetingWorkFlowMgr::setReplaceEffectPauseForTests(nullptr);
    // The overtaken switch has to vanish, not just come earlier: the list holds the "off" call
    // alone.
    EXPECT_EQ(adapter->callsNamed("setReplaceEffectOptions"), std::vector<std::string>{"setReplaceEffectOptions(false,)"});
}

// A leave while the join is on its way: the worker joins no channel (the others would see the user come
// and go), and the next join is not held back by it.
TEST_F(WorkflowTest, AJoinCancelledBeforeTheChannelJoinsNoChannel)
{
    ZUVSDK::CSettingServiceImpl settings;
    wf->setSettingService(&settings);
    // Both rounds use the same workflow, so the second also proves that the cancel mark of the
    // first does not stick.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "next join");
        adapter->clearCalls();
        // Cancelling from inside the hook puts the leave at a fixed point, after join has started
        // its worker and before the channel is joined, with no timing involved.
        MeetingWorkFlowMgr::setJoinAnswerPauseForTests([&] {
            if (cancel)
                wf->cancelJoin();
        });
        // The answer already carries a token, so the worker has no need to ask for one and the
        // round does not depend on a login.
        tagMeetingJoinParam join;
        join.meetingId = L"7";
        join.joinAnswer = LR"({"response":{"token":"answer-token","name":"Left"}})";
        ASSERT_EQ(wf->join(join), SDKERR_SUCCESS);
        wf->waitForWorkers();
        EXPECT_EQ(adapter->wasCalled("joinChannel"), !cancel);
        // A left join's answer is not written into the meeting record the leave emptied.
        EXPECT_EQ(wf->meetingData().name, cancel ? L"" : L"Left");
        wf->uninit();
    }
    MeetingWorkFlowMgr::setJoinAnswerPauseForTests(nullptr);
    wf->setSettingService(nullptr);
}

// A join begun while an earlier join's worker is still on its way, the earlier one left or not: only
// the new one joins a channel (the new join does not bring a left one back).
TEST_F(WorkflowTest, OnlyTheNewestJoinJoinsAChannel)
{
    ZUVSDK::CSettingServiceImpl settings;
    wf->setSettingService(&settings);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "left, then joined again" : "joined again");
        adapter->clearCalls();
        // Two signals are needed: "paused" tells the test that the first worker is in the hook,
        // and "release" lets that worker go on. The second join's worker must not set "paused"
        // again, since a promise takes one value; the exchange below sees to that.
        std::promise<void> paused;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> first{true};
        MeetingWorkFlowMgr::setJoinAnswerPauseForTests([&] {
            if (first.exchange(false)) {
                paused.set_value();
                released.wait();
            }
        });
        tagMeetingJoinParam join;
        join.meetingId = L"7";
        join.joinAnswer = LR"({"response":{"token":"first-token","conference_id":"7","name":"First"}})";
        ASSERT_EQ(wf->join(join), SDKERR_SUCCESS);
        // The second join starts only when the first worker is known to be held, so the two surely
        // overlap.
        paused.get_future().wait();
        if (cancel)
            wf->cancelJoin();
        // The same parameter object is filled again while the first worker is still on its way, so
        // a join may not look at its caller's object after it has returned.
        join.meetingId = L"8";
        join.joinAnswer = LR"({"response":{"token":"second-token","conference_id":"8","name":"Second"}})";
        EXPECT_EQ(wf->join(join), SDKERR_SUCCESS);
        // The new join gets to the channel while the old worker is still held; the old one is
        // released afterwards and thus comes late in both rounds.
        EXPECT_TRUE(adapter->waitForCall("joinChannel"));
        release.set_value();
        wf->waitForWorkers();
        EXPECT_EQ(adapter->callsNamed("joinChannel").size(), 1u);
        // The count alone would not tell which join got through; the token does.
        EXPECT_EQ(adapter->lastJoinToken(), "second-token");
        EXPECT_FALSE(wf->joinOvertaken(adapter->lastJoinId()));  // its success is told for the current join
        // The earlier join's answer, come late, leaves the new meeting's record as the new answer wrote it.
        EXPECT_EQ(wf->meetingData().conference_id, L"8");
        EXPECT_EQ(wf->meetingData().name, L"Second");
    }
    MeetingWorkFlowMgr::setJoinAnswerPauseForTests(nullptr);
    wf->setSettingService(nullptr);
}

// A join left while its token request is on its way, and the request then fails: the user is already
// gone and hears of no failure (which would also end a join begun since).
TEST_F(WorkflowTest, ALeftJoinWhoseTokenRequestFailsReportsNothing)
{
    ZUVSDK::CSettingServiceImpl settings;
    wf->setSettingService(&settings);
    wf->setAuthService(nullptr);  // the token request fails
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        // The direct connection fills the list from the thread that emits, so access is guarded,
        // also when the test reads it at the end.
        std::mutex lock;
        std::vector<int> statuses;
        auto connection = QObject::connect(
            wf, &MeetingWorkFlowMgr::meetingStatus, wf,
            [&](int s, int, QString) {
                std::lock_guard guard(lock);
                statuses.push_back(s);
            },
            Qt::DirectConnection);
        MeetingWorkFlowMgr::setJoinAnswerPauseForTests([&] {
            if (cancel)
                wf->cancelJoin();
        });
        tagMeetingJoinParam join;
        join.meetingId = L"7";
        join.joinAnswer = LR"({"response":{}})";  // no token in the answer: the worker asks for one
        ASSERT_EQ(wf->join(join), SDKERR_SUCCESS);
        wf->waitForWorkers();
        QObject::disconnect(connection);
        std::lock_guard guard(lock);
        // The round without a cancel is the counter-check: the same failure is then reported
        // exactly once, so the empty list of the first round is not simply a signal that never
        // fires.
        EXPECT_EQ(statuses, cancel ? std::vector<int>{} : std::vector<int>{MEETING_STATUS_FAILED});
    }
    MeetingWorkFlowMgr::setJoinAnswerPauseForTests(nullptr);
    // The call log is not cleared between the rounds, so this covers both of them.
    EXPECT_FALSE(adapter->wasCalled("joinChannel"));
    wf->setSettingService(nullptr);
}

TEST_F(WorkflowTest, StartWithAReadyTokenJoinsAtOnce)
{
    ZUVSDK::CSettingServiceImpl settings;
    tagMeetingStartParam start;
    start.meetingId = L"42";
    start.channelToken = L"ready-token";
    start.userId = L"rtc-user-5";
    EXPECT_EQ(wf->start(start), SDKERR_NOT_INITIALIZED);  // no setting service yet
    wf->setSettingService(&settings);
    EXPECT_EQ(wf->start(start), SDKERR_SUCCESS);
    // There is no wait for workers before this check: with a ready token the channel has been
    // joined by the time start returns.
    EXPECT_EQ(adapter->callsNamed("joinChannel"), std::vector<std::string>{"joinChannel(ready-token,rtc-user-5)"});
    // The id is kept to ask about the same join again after a later start.
    const uint64_t joinId = adapter->lastJoinId();
    EXPECT_FALSE(wf->joinOvertaken(joinId));
    EXPECT_TRUE(wf->directToken());
    EXPECT_TRUE(wf->canStartLiveStream());  // even without host rights

    // A 3-D display mode joins nothing.
    adapter->clearCalls();
    // Without the token the start is no longer a direct one, and directToken has to fall back to
    // false rather than keep the answer of the start before.
    start.channelToken = nullptr;
    start.displayMode = 2;
    EXPECT_EQ(wf->start(start), SDKERR_SUCCESS);
    wf->waitForWorkers();
    EXPECT_FALSE(adapter->wasCalled("joinChannel"));
    EXPECT_FALSE(wf->directToken());
    // A start that joins no channel still makes the earlier join id outdated, so a late success of
    // the old channel is not taken for the new start.
    EXPECT_TRUE(wf->joinOvertaken(joinId));  // the ready token's channel is not this start's
    wf->setSettingService(nullptr);
}

TEST_F(WorkflowTest, ChatUserListsFromIdsAndJson)
{
    // The uid in the result is the meeting uid: asking for r-1 gives m-1. An id is matched against
    // participant ids and meeting uids alike.
    roster.add(L"r-1", L"m-1", L"Ann").setThirdPartyUid(L"t-1");
    roster.add(L"r-2", L"m-2", L"Ben");
    roster.add(L"r-3", L"m-2", L"Ben on phone");
    struct Case {
        const wchar_t* userId;
        const wchar_t* json;
        std::vector<std::wstring> uids;
    };
    // A "users" list takes precedence: in the third row the entry without a uid gives one user
    // with an empty uid, and r-1 from "uids" is not added. Unknown ids are skipped, and text that
    // is not JSON gives an empty list instead of an error.
    const Case cases[] = {
        {L"r-1", L"", {L"m-1"}},
        {L"m-2", L"", {L"m-2", L"m-2"}},  // a meeting uid names all its records
        {L"", LR"({"users":[{"name":"a"}],"uids":["r-1"]})", {L""}},
        {L"", LR"({"uids":["r-1","nobody","m-2"]})", {L"m-1", L"m-2", L"m-2"}},
        {L"", L"not json", {}},
        {L"nobody", L"", {}},
    };
    for (const auto& c : cases) {
        std::vector<BlackListUser> users;
        wf->makeBlackUserList(users, c.userId, c.json);
        std::vector<std::wstring> uids;
        for (const auto& u : users)
            uids.push_back(u.uid);
        EXPECT_EQ(uids, c.uids);
    }
    std::vector<BlackListUser> users;
    wf->makeBlackUserList(users, L"r-1", L"");
    ASSERT_EQ(users.size(), 1u);
    // The userId of the entry is the third-party uid, t-1, and not the participant id that was
    // asked for.
    EXPECT_EQ(users[0].userId, L"t-1");
    EXPECT_EQ(users[0].userName, L"Ann");

    EXPECT_EQ(wf->muteUserChat(nullptr, nullptr, nullptr), SDKERR_INVALID_PARAMETER);
    EXPECT_EQ(wf->muteUserChat(L"nobody", nullptr, nullptr), SDKERR_INVALID_PARAMETER);
    wf->setMeetingParticipantsController(nullptr);
    // The same r-1 is on the roster, yet without the controller the call ends with
    // SDKERR_NO_SERVER_HELPER and not with a bad parameter.
    EXPECT_EQ(wf->muteUserChat(L"r-1", nullptr, nullptr), SDKERR_NO_SERVER_HELPER);
}

TEST_F(WorkflowTest, MessagesAndDevicesPassThrough)
{
    // Quotes and a three-byte character would show it at once if the message were parsed or
    // escaped on the way.
    const std::string notJson = "plain \"text\" \xE2\x82\xAC";
    wf->sendSignalingMessage(notJson, "others");
    EXPECT_EQ(adapter->callsNamed("sendMessage"), std::vector<std::string>{"sendMessage(" + notJson + ",others)"});

    // The fraction is cut off, not rounded: 99.9 arrives as 99.
    float volume = 99.9f;
    wf->setMicVol(volume);
    EXPECT_EQ(adapter->callsNamed("setRecordingDeviceVolume"), std::vector<std::string>{"setRecordingDeviceVolume(99)"});
    adapter->setVolumes(10, 100, 20, 200);
    float max = 0;
    wf->getMicMaxVol(max);
    EXPECT_EQ(max, 100.0f);

    adapter->setMics({{L"m0", L"Mic", true}, {L"m1", L"USB", false}});
    adapter->setCameras({{L"c0", L"Cam", true}});
    EXPECT_EQ(wf->getMicCount(), 2);
    EXPECT_EQ(wf->getCameraCount(), 1);
    EXPECT_EQ(wf->getClientRole("x"), 0);

    // Two hosts in the roster: the request goes to each of them.
    roster.add(L"h-1", L"h1").setHost(true);
    roster.add(L"g-1", L"g1");
    roster.add(L"h-2", L"h2").setHost(true);
    // The message sent at the top of this test would otherwise stand first in the list.
    adapter->clearCalls();
    EXPECT_EQ(wf->requestHostStartCloudRecording(), SDKERR_SUCCESS);
    EXPECT_EQ(adapter->callsNamed("sendMessage"),
              (std::vector<std::string>{R"(sendMessage({"action":"request_record","data":{}},h-1))",
                                        R"(sendMessage({"action":"request_record","data":{}},h-2))"}));

    // The host's refusal goes to the one who asked; for one who has gone it would go to everyone.
    roster.iAmHost = true;
    adapter->clearCalls();
    // The recipient is looked up before sending. An empty or departed id must end here with an
    // error and no message.
    EXPECT_EQ(wf->refuseStartCloudRecording("g-1"), SDKERR_SUCCESS);
    EXPECT_EQ(wf->refuseStartCloudRecording("gone"), SDKERR_UNKNOWN_PARTICIPANT);
    EXPECT_EQ(wf->refuseStartCloudRecording(""), SDKERR_UNKNOWN_PARTICIPANT);
    EXPECT_EQ(adapter->callsNamed("sendMessage"),
              std::vector<std::string>{R"(sendMessage({"action":"deny_request_record","data":{}},g-1))"});
    roster.iAmHost = false;
}

TEST_F(WorkflowTest, RecordingPermissionRule)
{
    Participant& host = roster.add(L"h-1", L"h1");
    host.setHost(true);
    Participant& guest = roster.add(L"g-1", L"g1");
    guest.setLocalRecordPermission(true);
    roster.add(L"g-2", L"g2");
    struct Case {
        int privilege;
        bool cloud;
        const char* user;
        SDKError expected;
    };
    // Privilege 0 leaves local recording to the host and 1 opens it to everyone on the roster.
    // Under 2 the participant's own permission decides, and that holds for the host too: h-1 has
    // none and is refused. Cloud recording is the host's alone, so g-1 is refused even with its
    // local permission and privilege 1.
    const Case cases[] = {
        {2, false, "g-1", SDKERR_SUCCESS},       {0, false, "g-1", SDKERR_NO_PERMISSION},
        {2, false, "g-2", SDKERR_NO_PERMISSION}, {1, false, "g-2", SDKERR_SUCCESS},
        {0, false, "h-1", SDKERR_SUCCESS},       {2, false, "h-1", SDKERR_NO_PERMISSION},
        {1, true, "g-1", SDKERR_NO_PERMISSION},  {1, true, "h-1", SDKERR_SUCCESS},
        {1, false, "nobody", SDKERR_UNKNOWN_PARTICIPANT},
    };
    for (const auto& c : cases) {
        wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.local_record_privilege = c.privilege; });
        EXPECT_EQ(wf->canStartRecording(c.cloud, c.user), c.expected)
            << c.user << " privilege " << c.privilege << " cloud " << c.cloud;
    }
}

TEST_F(WorkflowTest, StartWithoutLoginReportsAnAuthorisationFailure)
{
    ZUVSDK::CSettingServiceImpl settings;
    wf->setSettingService(&settings);
    wf->setAuthService(nullptr);
    // Both product types must report the same status and code; the wording of the message is
    // checked for type 1 alone.
    for (int productType : {0, 1}) {
        wf->withRecords([&](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.product_type = productType; });
        // Each round has its own promise, since one takes a single value. The start itself returns
        // success, and the failure comes later through the signal.
        std::promise<std::tuple<int, int, QString>> status;
        auto connection = QObject::connect(
            wf, &MeetingWorkFlowMgr::meetingStatus, wf,
            [&](int s, int code, QString message) { status.set_value({s, code, message}); }, Qt::DirectConnection);
        tagMeetingStartParam start;
        start.meetingId = L"123456789";
        ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
        auto future = status.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const auto [s, code, message] = future.get();
        EXPECT_EQ(s, MEETING_STATUS_FAILED);
        EXPECT_EQ(code, MEETING_FAIL_AUTHORIZATION);
        if (productType == 1) {
            EXPECT_EQ(message, QStringLiteral("timeout to start,please try again"));
        }
        QObject::disconnect(connection);
        // The worker has to be done before the next round changes the tenant record under it.
        wf->waitForWorkers();
    }
    EXPECT_FALSE(adapter->wasCalled("joinChannel"));
    wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.product_type = 0; });
    wf->setSettingService(nullptr);
}

// The item configuration file overlays the live tenant record: a tenant fetch that lands while the
// file is read keeps the fields the file does not set, and the file's keys still apply.
TEST_F(WorkflowTest, TheItemConfigFileKeepsATenantFetchThatLandedWhileItWasRead)
{
    const QByteArray tmp = qgetenv("ZUV_TEST_TMP");
    const QString root = QDir::cleanPath(
        QString::fromLocal8Bit(tmp.isEmpty() ? QByteArray("/tmp/zuv-wf-itemconfig") : tmp) + "/wf-itemconfig");
    // Leftovers of an earlier run are removed first, so the file written below is the one that is
    // read.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root + "/share"));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // On Linux, Qt takes its writable data location from this variable, so it must be set before
    // the path below is worked out and stay set until the file has been loaded.
    qputenv("XDG_DATA_HOME", (root + "/share").toLocal8Bit());
    const QString path = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath() +
                         "/" + BundleInfo::executableName() + "/DB/itemConfig.json";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner block closes the file, and so flushes it, before the workflow opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The value of function_config is a string that holds JSON itself, so its keys are reached
        // by parsing twice.
        f.write(R"({"function_config":"{\"if_feedback\":1,\"app_name\":\"from-file\"}"})");
    }
    wf->withRecords([](MeetingInfo& m, TenantInfo& t, ZUVUser& a) {
        m.environment.clear();
        a.uid.clear();
        t = TenantInfo();
    });
    // The hook plays the tenant fetch in the middle of the read. It sets app_name, which the file
    // sets too, and two fields which the file does not mention.
    MeetingWorkFlowMgr::setItemConfigReadPauseForTests([this] {
        wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) {
            t.tenant_id = L"fetched";
            t.max_num = 42;
            t.app_name = L"fetched-name";
        });
    });
    wf->loadItemConfigFile();
    MeetingWorkFlowMgr::setItemConfigReadPauseForTests({});
    qputenv("XDG_DATA_HOME", oldData);

    const TenantInfo t = wf->tenant();
    // Writing back a copy taken before the read would bring back the blank tenant and lose these
    // two fields; applying the file's keys to the live record keeps them.
    EXPECT_EQ(t.tenant_id, L"fetched");
    EXPECT_EQ(t.max_num, 42);
    EXPECT_TRUE(t.if_feedback);
    EXPECT_EQ(t.app_name, L"from-file");  // a key the file sets is the file's
}
