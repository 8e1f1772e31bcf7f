/*
 * Feeds CMeetingServiceImpl's report handlers straight from the test thread, with no RTC adapter
 * behind them, and compares the results with tables of expected values. A row goes in through a
 * handler such as onConnectionStateChanged or onError, and comes out as statuses and errors at the
 * listener, as call texts in the fake workflow, or as changed participant records. The service
 * remembers its last status and swallows a second end, so tables that provoke endings call
 * inMeeting before each row. Where work may still run on a worker, waitForWorkers has to come
 * before the results are read.
 */
#include "FakeWorkflow.h"
#include "ParticipantsListener.h"
#include "TestHelpers.h"

#include <meeting/CMeetingServiceImpl.h>
#include <controllers/MeetingLiveStreamControllerImpl.h>
#include <participants/MeetingParticipantControllerImpl.h>

#include <ZuvUtil.h>

#include <gtest/gtest.h>

using namespace zuv::test;
using ZUVSDK::CMeetingServiceImpl;

namespace {

// The members are destroyed in reverse order, so the listener goes before the service that holds
// its address. TearDown therefore waits for the workers first, while the listener can still be
// called.
struct ServiceTables : ::testing::Test {
    FakeWorkflow workflow;
    CMeetingServiceImpl service;
    RecordingMeetingListener listener;

    void SetUp() override { service.setEvent(&listener); }
    void TearDown() override { service.waitForWorkers(); }

    // Puts the service back in a running meeting and forgets what the listener saw.
    void inMeeting()
    {
        // Going back to in-meeting also arms the next end report: after a row that ended with 7,
        // another 7 would be swallowed if the status had stayed there.
        service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);
        // The status just set is itself reported to the listener. Waiting and then clearing keeps
        // that report out of the row's results, so a row can demand exactly one status.
        service.waitForWorkers();
        std::lock_guard<std::mutex> guard(listener.lock);
        listener.statuses.clear();
        listener.errors.clear();
        workflow.clear();
    }
};

TEST_F(ServiceTables, ConnectionStatesMapToStatusCodeAndErrorLog)
{
    // A row gives the two arguments of onConnectionStateChanged, then the status, text and code
    // the listener must get, then the log call. The reason counts only together with the state:
    // reason 2 gives status 7 under states 1 and 5 but status 5 under state 4, and reason 3 is
    // silent under state 1 but a failure with code 1 under state 5.
    struct Row {
        int state, reason;
        int status;  // -1: nothing reported
        const char* text;
        int code;
        const char* log;  // "" none
    } rows[] = {
        {1, 12, 7, "need rejoin meeting", 10, "postErrorLog(ERROR-PORTAL-DISCONNECTION,CONNECTION_CHANGED_RENEW_TOKEN)"},
        {1, 2, 7, "server interrupted", 7, "postErrorLog(ERROR-PORTAL-DISCONNECTION,server interrupted)"},
        {1, 3, -1, "", 0, ""},
        {4, 1, 3, "", 0, ""},
        {4, 2, 5, "", 1, ""},
        {4, 9, -1, "", 0, ""},
        {5, 2, 7, "server interrupted", 7, "postErrorLog(ERROR-PORTAL-JOIN-FAIL,CONNECTION_CHANGED_INTERRUPTED)"},
        {5, 8, 6, "", 101, "postErrorLog(ERROR-PORTAL-JOIN-FAIL,CONNECTION_CHANGED_INVALID_TOKEN)"},
        {5, 17, 6, "", 9, ""},
        {5, 18, 6, "", 12, ""},
        {5, 3, 6, "", 1, "postErrorLog(ERROR-PORTAL-JOIN-FAIL,MEETING_FAIL_NETWORK_ERR)"},
        {2, 1, -1, "", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "state " << row.state << " reason " << row.reason);
        inMeeting();
        service.onConnectionStateChanged(row.state, row.reason);
        service.waitForWorkers();
        auto statuses = listener.statusesCopy();
        // A silent pair must add no report at all, not even a repeat of the current status. For
        // {1, 3} the list stays as empty as inMeeting left it.
        if (row.status < 0) {
            EXPECT_TRUE(statuses.empty());
        } else {
            // The size is asserted because the next lines read element 0. A failure here leaves
            // the whole test, so the later rows do not run.
            ASSERT_EQ(statuses.size(), 1u);
            EXPECT_EQ(statuses[0].status, row.status);
            EXPECT_EQ(statuses[0].text, row.text);
            EXPECT_EQ(statuses[0].code, row.code);
        }
        // An empty log text has '\0' as its first character, which makes the expected count 0.
        // With a text, one call in total plus one call with exactly these arguments means that the
        // right log was written and no other.
        EXPECT_EQ(workflow.count("postErrorLog"), row.log[0] ? 1 : 0);
        if (row.log[0]) {
            EXPECT_EQ(workflow.count(row.log), 1);
        }
    }
}

TEST_F(ServiceTables, ConnectionReportsAreIgnoredWhileLeaving)
{
    inMeeting();
    // No adapter answers this leave, so the service stays in the disconnecting state while the
    // next report arrives.
    service.leave(ZUVSDK::LEAVE_MEETING, L"");
    // State 5 is otherwise reported as a failed or ended meeting. During a leave it must neither
    // reach the listener nor move the status, or the user's own leave would look like a breakdown.
    service.onConnectionStateChanged(5, 4);
    service.waitForWorkers();
    EXPECT_EQ(service.getMeetingStatus(), ZUVSDK::MEETING_STATUS_DISCONNECTING);
    EXPECT_TRUE(listener.statusesCopy().empty());
}

TEST_F(ServiceTables, RtcErrorsBecomeMeetingErrorsStatusesAndLogs)
{
    // An RTC error can take three independent ways out: a meeting error, a status change and a log
    // entry. Code 1806 uses the first and the last, 10011 only the status, 1826 only the log, and
    // 1813 none. The last rows mark an edge: 200050 still gives error 34, 200051 gives nothing.
    struct Row {
        int code;
        int meetingError;  // -1 none
        int status;        // -1 none
        int statusCode;
        const char* log;
    } rows[] = {
        {14, 30, -1, 0, ""},
        {1003, 17, -1, 0, ""},
        {1500, 3, -1, 0, ""},
        {1806, 9, -1, 0, "postErrorLog(ERROR-SCREENSHARE-START-FAIL,boom)"},
        {1807, 35, -1, 0, "postErrorLog(ERROR-ENABLE-AUDIO-FAIL,ERR_AUDIO_PUBLISH_FAILED)"},
        {1812, 41, -1, 0, "postErrorLog(ERROR-SUBSCRIBE-SCREENCAST-FAIL,ERR_SCREENCAST_SUBSCRIBE_FAIL)"},
        {1813, -1, -1, 0, ""},
        {1825, 14, -1, 0, "postErrorLog(ERROR-REQUEST-FREELAYOUTS-FAIL,boom)"},
        {1826, -1, -1, 0, "postErrorLog(ERROR-REQUEST-SNAPSHOT-FAIL,ERR_GET_BLACKBOARD_SNAP)"},
        {1829, -1, -1, 0, ""},  // a plain participant: nothing
        {1832, -1, 7, 9, ""},
        {10011, -1, 6, 13, ""},
        {10012, -1, 7, 1, ""},
        {10013, -1, 7, 2, ""},
        {200015, 34, -1, 0, ""},
        {200050, 34, -1, 0, ""},
        {200051, -1, -1, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "rtc error " << row.code);
        inMeeting();
        // The message "boom" shows where the engine's text is passed on. The meeting error carries
        // it as it is, while some logs replace it with a fixed text, as 1807 does with
        // ERR_AUDIO_PUBLISH_FAILED.
        service.onError(row.code, "boom");
        service.waitForWorkers();
        auto errors = listener.errorsCopy();
        auto statuses = listener.statusesCopy();
        // The counts are expected rather than asserted, so that a wrong number of errors does not
        // hide what happened to the statuses and logs. The contents are then read only if the list
        // has an element.
        EXPECT_EQ(errors.size(), row.meetingError < 0 ? 0u : 1u);
        if (row.meetingError >= 0 && !errors.empty()) {
            EXPECT_EQ(errors[0].status, row.meetingError);
            EXPECT_EQ(errors[0].text, "boom");
        }
        EXPECT_EQ(statuses.size(), row.status < 0 ? 0u : 1u);
        if (row.status >= 0 && !statuses.empty()) {
            EXPECT_EQ(statuses[0].status, row.status);
            EXPECT_EQ(statuses[0].code, row.statusCode);
        }
        EXPECT_EQ(workflow.count("postErrorLog"), row.log[0] ? 1 : 0);
        if (row.log[0]) {
            EXPECT_EQ(workflow.count(row.log), 1);
        }
    }
    // This code stands outside the table because its message must also arrive as the status text,
    // which the rows do not compare. The statuses are read without waiting for workers, so the
    // report has to be made before onError returns.
    inMeeting();
    service.onError(11013, "kicked");
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].status, 7);
    EXPECT_EQ(statuses[0].text, "kicked");
    EXPECT_EQ(statuses[0].code, 8);
}

// A stream the engine gave up is told once, naming what went: the own camera, screen or both own
// streams, or whose stream no longer comes in (the user id travels on for the name).
TEST_F(ServiceTables, AStreamGivenUpIsToldOnceWithWhatWent)
{
    // One code can split by its message: 1808 gives 36 for the camera, 37 for the screen and 38
    // for both. Code 1811 gives 39 with a user id but 42 when the id is empty.
    const struct {
        int code;
        const char* message;
        int meetingError;
    } rows[] = {
        {1807, "microphone", 35}, {1808, "camera", 36}, {1808, "screen", 37}, {1808, "media", 38},
        {1811, "ubob", 39},       {1810, "ubob", 40},   {1812, "ubob", 41},   {1811, "", 42},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.code << " " << row.message);
        inMeeting();
        service.onError(row.code, row.message);
        service.waitForWorkers();
        const auto errors = listener.errorsCopy();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].status, row.meetingError);
        // The message must come through unchanged even where it has already picked the error
        // number, since the receiver needs the user id to find the name.
        EXPECT_EQ(errors[0].text, row.message);
    }
}

TEST_F(ServiceTables, InMeetingStatusesAndOneEndReport)
{
    // The two end statuses 6 and 7 count as outside a meeting, as do 0, 1 and 4. Status 5 still
    // counts as inside, and so do 8, 9 and 10, which means that locking or unlocking a meeting
    // does not end it.
    struct Row {
        int status;
        bool inMeeting;
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true},
                {6, false}, {7, false}, {8, true}, {9, true},  {10, true}};
    for (const auto& row : rows) {
        service.setMeetingStatus(static_cast<ZUVSDK::MeetingStatus>(row.status), "", 0);
        EXPECT_EQ(service.isInMeeting(), row.inMeeting) << "status " << row.status;
    }
    // The loop above left status 10 and a row of reports behind, so the listener is emptied before
    // the end reports are counted.
    inMeeting();
    // "a" is the first end and is told. "b" and "c" follow an end and are dropped, although "c" is
    // a different kind of end with another code. "d" starts a meeting again and is told, which
    // leaves two reports.
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "a", 0);
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "b", 0);
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_FAILED, "c", 1);
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "d", 0);
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].text, "a");
    EXPECT_EQ(statuses[1].text, "d");
}

TEST_F(ServiceTables, WorkflowStatusKeepsTheTextOnlyForServerCodes)
{
    service.workflowMeetingStatus(6, 104, "x");
    // Without this step the second failure would be dropped as a repeated end. It makes a report
    // of its own, which is why the second failure is found at index 2 and not 1.
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_IDLE, "", 0);
    service.workflowMeetingStatus(6, 9, "x");
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 3u);
    // Code 104 keeps the text "x", while the same status and text with code 9 arrive with an empty
    // text.
    EXPECT_EQ(statuses[0].text, "x");
    EXPECT_EQ(statuses[2].text, "");
}

TEST_F(ServiceTables, UserAttributeUpdates)
{
    inMeeting();
    auto* roster = service.participantsController();
    // The last argument marks the record of the local user, so u1-pc is the one amITheHost speaks
    // of below.
    roster->addParticipant(makeUser("u1-pc", "guest", "Me"), true);
    roster->addParticipant(makeUser("u2-pc", "guest", "Bob"), false);

    // The JSON type decides what happens to a value. The mute flags need a real boolean, so the
    // number 1 changes nothing. Setting one mute flag clears the other: black_mute true gives
    // white 0 and black 1. A reward of 2.5 is stored as 0, but the text "3" leaves the reward
    // alone.
    struct Case {
        const char* value;
        int white, black, reward, phone;  // -1: no change sent
    } cases[] = {
        {R"({"white_mute": 1})", -1, -1, -1, -1},
        {R"({"black_mute": true})", 0, 1, -1, -1},
        {R"({"reward": 2.5})", -1, -1, 0, -1},
        {R"({"reward": "3"})", -1, -1, -1, -1},
        {R"({"reward": 4, "phoneCall": 1, "white_mute": true})", 1, 0, 4, 1},
        {R"({"phoneCall": "1"})", -1, -1, -1, 0},
        {"not json", -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The roster hands out the public interface. The cast reaches the concrete record, whose
        // setters are needed to put it back to a known state.
        auto* bob = dynamic_cast<Participant*>(roster->getByUserID(L"u2-pc"));
        ASSERT_NE(bob, nullptr);
        bob->setWhiteMute(false);
        bob->setBlackMute(false);
        // No row sends -7, so a value left alone can be told from one that was set to 0. For the
        // reward 2.5 the record must read 0, for the reward "3" it must still read -7.
        bob->setReward(-7);
        bob->setPhoneCallStatus(-7);
        service.onUserInfoUpdate("u2-pc", "extension", c.value, false);
        if (c.white >= 0) {
            EXPECT_EQ(bob->isWhiteMute(), c.white == 1);
            EXPECT_EQ(bob->isBlackMute(), c.black == 1);
        }
        EXPECT_EQ(bob->getReward(), c.reward < 0 ? -7 : c.reward);
        // The getter gives a bool, so rows with -1 and with 0 both expect false here, and the
        // starting value -7 counts as no phone call too.
        EXPECT_EQ(bob->isPhoneCall(), c.phone == 1);
    }

    // Another user's hand moved by a participant without the host right is not applied;
    // the host's change for another user is, with the third flag true.
    service.onUserInfoUpdate("u2-pc", "handL", "up", true);
    // With the last argument true the change is weighed against the local user's own rights, and
    // u1-pc is a guest at this point. The same change with false is taken over as it is.
    EXPECT_FALSE(roster->getByUserID(L"u2-pc")->isHandUp());
    service.onUserInfoUpdate("u2-pc", "handL", "up", false);
    EXPECT_TRUE(roster->getByUserID(L"u2-pc")->isHandUp());
    // A participant cannot make himself host; the conference can.
    service.onUserInfoUpdate("u1-pc", "role", "presenter", true);
    EXPECT_FALSE(roster->amITheHost());
    service.onUserInfoUpdate("u1-pc", "role", "presenter", false);
    EXPECT_TRUE(roster->amITheHost());
    // Handing the host role over: this client's own step down may come before the new host's promotion.
    service.onUserInfoUpdate("u1-pc", "role", "guest", true);
    EXPECT_FALSE(roster->amITheHost());
    service.onUserInfoUpdate("u2-pc", "role", "presenter", true);
    // The local user is no longer host when this promotion comes. It passes because his step down
    // just before leaves him the right to name a successor.
    EXPECT_TRUE(roster->isMeetingHost(L"u2-pc"));
    service.onUserInfoUpdate("u2-pc", "role", "guest", true);
    EXPECT_TRUE(roster->isMeetingHost(L"u2-pc")) << "no right left to change another's role";
}

TEST_F(ServiceTables, RoleAndHandChangesAreAppliedOnlyFromAnAuthorWithTheRight)
{
    inMeeting();
    auto* roster = service.participantsController();
    roster->addParticipant(makeUser("u1-pc", "guest", "Me"), true);
    roster->addParticipant(makeUser("u2-pc", "guest", "Bob"), false);
    roster->addParticipant(makeUser("u3-pc", "presenter", "Carol"), false);
    // Casting a null pointer gives null again, so an unknown id comes back as null and is caught
    // by the assertions instead of crashing.
    auto record = [&](const wchar_t* id) { return dynamic_cast<Participant*>(roster->getByUserID(id)); };
    ASSERT_TRUE(record(L"u3-pc") && record(L"u3-pc")->isHost());

    // The author decides whether a change counts. An empty author stands for the conference itself
    // and is obeyed, while kUnknownAuthorId stands for a sender who could not be matched to a
    // participant and is refused.
    struct Case {
        const char* what;
        const char* user;
        const char* key;
        const char* value;
        std::string author;
        bool applied;
    } cases[] = {
        {"own hand", "u2-pc", "handL", "up", "u2-pc", true},
        {"the host lowers a hand", "u2-pc", "handL", "down", "u3-pc", true},
        {"the conference", "u2-pc", "handL", "up", "", true},
        {"forged: another participant's hand", "u2-pc", "handL", "up", "u1-pc", false},
        {"forged: an author nobody knows", "u2-pc", "handL", "up", ZUVSDK::kUnknownAuthorId, false},
        {"the host makes a host", "u2-pc", "role", "presenter", "u3-pc", true},
        {"the conference makes a host", "u2-pc", "role", "presenter", "", true},
        {"forged: self-promotion", "u2-pc", "role", "presenter", "u2-pc", false},
        {"forged: a guest promotes another", "u2-pc", "role", "presenter", "u1-pc", false},
        {"forged: a guest demotes the host", "u3-pc", "role", "guest", "u2-pc", false},
        {"forged: an author nobody knows", "u2-pc", "role", "presenter", ZUVSDK::kUnknownAuthorId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* target = record(util::utf8_to_unicode(c.user).c_str());
        ASSERT_NE(target, nullptr);
        const bool hand = std::string(c.key) == "handL";
        // The value is turned into the flag it asks for: "up" and "presenter" give true, "down"
        // and "guest" give false.
        const bool wanted = std::string(c.value) == (hand ? "up" : "presenter");
        // An earlier case may have promoted u2-pc, so both roles are put back. This also starts
        // each role case at the opposite of what it asks for, which makes an applied change
        // visible.
        record(L"u2-pc")->setHost(false);
        record(L"u3-pc")->setHost(true);
        if (hand)
            target->setHandUp(!wanted);
        service.onUserInfoUpdatedBy(c.user, c.key, c.value, false, c.author);
        const bool now = hand ? target->isHandUp() : target->isHost();
        // A refused change must leave the opposite of the wanted value. When a guest demotes the
        // host, wanted is false and applied is false, so u3-pc must still be host.
        EXPECT_EQ(now, c.applied ? wanted : !wanted);
    }

    // A host handing the role over may step down before the promotion arrives: that one promotion
    // is still the host's, a second is not.
    record(L"u2-pc")->setHost(false);
    service.onUserInfoUpdatedBy("u3-pc", "role", "guest", false, "u3-pc");
    EXPECT_FALSE(record(L"u3-pc")->isHost());
    service.onUserInfoUpdatedBy("u2-pc", "role", "presenter", false, "u3-pc");
    EXPECT_TRUE(record(L"u2-pc")->isHost());
    service.onUserInfoUpdatedBy("u1-pc", "role", "presenter", false, "u3-pc");
    EXPECT_FALSE(roster->amITheHost());
}

TEST_F(ServiceTables, LiveEventsAndChannelReports)
{
    auto* live = service.liveStreamController();
    // The steps build on each other, so their order matters. Event 0 leaves the status as it is:
    // it stays 1 after state 1, and 7 after event 1. State 1 brings the status back to 1, and the
    // other states and events shown here end at 7.
    struct Step {
        const char* what;
        int arg;
        int expected;
    } steps[] = {{"state", 1, 1}, {"event", 0, 1}, {"event", 1, 7}, {"event", 0, 7},
                 {"state", 1, 1}, {"state", 0, 7}, {"state", 3, 7}, {"event", 5, 7}};
    for (const auto& s : steps) {
        if (std::string(s.what) == "state")
            service.onLiveStateChanged(s.arg, 0);
        else
            service.onLiveEvent("", s.arg);
        EXPECT_EQ(live->getCurrentLiveStatus(), s.expected) << s.what << " " << s.arg;
    }

    inMeeting();
    // Locking reports status 9 and unlocking 10, and both come through although the meeting itself
    // goes on.
    service.onChannelLocked(true);
    service.onChannelLocked(false);
    service.onChannelMode("class", true);
    // A null mode must be tolerated and add no entry, which is why roomModes holds just the forced
    // "class" below.
    service.onChannelMode(nullptr, false);
    service.onChannelExtension(R"({"extension": {"clientType": "3d"}})");
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].status, 9);
    EXPECT_EQ(statuses[1].status, 10);
    // The two mode lists are read directly from the listener and not through a copy, so its mutex
    // is held here.
    std::lock_guard<std::mutex> guard(listener.lock);
    EXPECT_EQ(listener.roomModes, std::vector<std::string>{"class:force"});
    EXPECT_EQ(listener.displayModes, std::vector<int>{0});
}

TEST_F(ServiceTables, LocalAudioStatesGiveAudioStateNumbers)
{
    auto* roster = service.participantsController();
    roster->addParticipant(makeUser("u1-pc", "guest", "Me"), true);
    roster->addParticipant(makeUser("u2-pc", "guest", "Bob"), false);
    // For the local user a failed microphone gives 0 and counts as muted even though the muted
    // argument is false. Otherwise muted is 1 and on is 2, and host control adds 2 to either,
    // giving 3 and 4.
    struct Row {
        const char* user;
        bool muted, byHost, failed;
        int state;
        bool mutedAfter;
    } rows[] = {
        {"u1-pc", false, false, true, 0, true},   // microphone failed
        {"u1-pc", true, false, false, 1, true},   // muted
        {"u1-pc", false, false, false, 2, false}, // on
        {"u1-pc", true, true, false, 3, true},    // muted under host control
        {"u1-pc", false, true, false, 4, false},  // on under host control
        {"u2-pc", true, true, false, 1, true},    // the host flag counts only for the local user
        {"u2-pc", false, false, false, 2, false},
    };
    // The records are not reset between rows, because one notification replaces the whole audio
    // state: the third row turns the audio on right after the second has muted it.
    for (const auto& r : rows) {
        service.notifyAudioStatusChanged(r.user, r.muted, r.byHost, r.failed);
        auto* p = roster->getByUserID(util::utf8_to_unicode(r.user).c_str());
        EXPECT_EQ(p->getAudioState(), r.state) << r.user;
        EXPECT_EQ(p->isAudioMuted(), r.mutedAfter) << r.user;
    }
}

}  // namespace

namespace {

// Writes three different callbacks into one list of texts, so a single comparison checks both
// which callback ran and what it was given.
struct LinkListener : zuv::test::ParticipantsListener {
    void onUserApplyLink(const char* text) override { events.push_back(std::string("apply:") + text); }
    void onUserApplyUnlink(const char* text) override { events.push_back(std::string("unapply:") + text); }
    void onLinkStatusChanged(ZUVSDK::LinkStatus s) override { events.push_back("link:" + std::to_string(s)); }
    std::vector<std::string> events;
};

struct LiveListener : ZUVSDK::IMeetingLiveStreamCtrlEvent {
    void onLiveStatusChange(ZUVSDK::LiveStatus s) override { statuses.push_back(s); }
    void onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus) override {}
    std::vector<int> statuses;
};

TEST_F(ServiceTables, TypedSignalingAndStatusMessages)
{
    LinkListener links;
    LiveListener live;
    service.getMeetingParticipantsController()->setEvent(&links);
    service.getMeetingLiveStreamController()->setEvent(&live);
    inMeeting();
    // A changeLink status may be a number or a text holding one. Zero gives "link:1", the text "3"
    // gives "link:0", and a text that is no number behaves like zero, but a missing status raises
    // no event. The type is compared with its case, so "liveban" is not taken for "LiveBan".
    struct Row {
        const char* type;
        const char* data;
        const char* linkEvent;  // "" none
        int liveStatus;         // -1 none
    } rows[] = {
        {"link", "a", "apply:a", -1},
        {"unlink", "b", "unapply:b", -1},
        {"changeLink", R"({"status": 0})", "link:1", -1},
        {"changeLink", R"({"status": "3"})", "link:0", -1},
        {"changeLink", R"({"status": "x"})", "link:1", -1},
        {"changeLink", "{}", "", -1},
        {"LiveBan", R"({"status": true})", "", 5},
        {"LiveBan", R"({"status": "0"})", "", 6},
        {"liveban", R"({"status": 1})", "", -1},
        {"logConfig", "{}", "", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        // Both lists grow over the whole table, so a row is judged by what it adds. This also
        // shows that a link message raises no live event, and the other way round.
        size_t linkBefore = links.events.size();
        size_t liveBefore = live.statuses.size();
        service.onOtherSignaling(r.type, r.data);
        if (*r.linkEvent) {
            ASSERT_EQ(links.events.size(), linkBefore + 1);
            EXPECT_EQ(links.events.back(), r.linkEvent);
        } else {
            EXPECT_EQ(links.events.size(), linkBefore);
        }
        if (r.liveStatus >= 0) {
            ASSERT_EQ(live.statuses.size(), liveBefore + 1);
            EXPECT_EQ(live.statuses.back(), r.liveStatus);
        } else {
            EXPECT_EQ(live.statuses.size(), liveBefore);
        }
    }
    // A null type has no expectation of its own: the call only has to return.
    service.onOtherSignaling(nullptr, "x");
}

TEST_F(ServiceTables, JoinToneAndThirdPartyCallbacks)
{
    RecordingCallback callback;
    service.setInMeetingServiceCallback(&callback);
    auto* roster = service.participantsController();
    roster->addParticipant(makeUser("u1-pc", "guest", "Me", 100), true);
    inMeeting();
    // Gives the local account a join time of 100, the border between users who were already there
    // and those who come later.
    struct Workflow2 : FakeWorkflow {
        uint64_t accountJoinTime() override { return 100; }
    };
    {
        // The service is never handed this object, yet the tones are counted on it: creating a
        // fake workflow is enough to put it in place of the fixture's.
        Workflow2 joined;
        // This user joined at 50, before the local account's 100, and gets no tone. The next one
        // joined at 150 and gets one, so the count is 1 and not 2.
        service.onUserJoined(makeUser("early-pc", "guest", "E", 50), 0);
        service.onUserJoined(makeUser("late-pc", "guest", "L", 150), 0);
        EXPECT_EQ(joined.count("playRing(1)"), 1) << "no tone for users already present";
        service.onUserOffline("late-pc", 0);
        EXPECT_EQ(joined.count("playRing(2)"), 1);
    }
    EXPECT_TRUE(callback.eventsCopy().empty()) << "third-party ids only for start type 2";
}

}  // namespace
