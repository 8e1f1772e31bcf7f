// The meeting service's media, recording and chat-mode reports, followed through the roster and the
// video, share, recording and chat listeners they end in.

#include "FakeWorkflow.h"
#include "TestHelpers.h"

#include <controllers/MeetingRecordingControllerImpl.h>
#include <controllers/MeetingShareControllerImpl.h>
#include <meeting/CMeetingServiceImpl.h>
#include <participants/MeetingParticipantControllerImpl.h>
#include <participants/Participant.h>

#include <ZuvUtil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

using namespace zuv::test;
using ZUVSDK::CMeetingServiceImpl;

namespace {

// Turns the wide ids of the callbacks into UTF-8, so that the expected events can be written as
// plain literals.
std::string narrow(const wchar_t* text) { return util::unicode_to_utf8(text); }

// Writes each video record it is given as one line of text and then deletes it, so a test compares
// strings and has no records to release.
struct VideoListener : ZUVSDK::IMeetingVideoCtrlEvent {
    void onUserVideoAvalible(ZUVSDK::IUserVideo* v) override { take("add", v); }
    void onUserVideoRemoved(ZUVSDK::IUserVideo* v) override { take("remove", v); }
    void onUserVideoStatusChange(const wchar_t*, ZUVSDK::IUserVideo* v) override { take("status", v); }
    void onHostRequestStartVideo() override {}
    void onActiveSpeakerVideoUserChanged(const wchar_t*) override {}
    void onActiveVideoUserChanged(const wchar_t*) override {}
    void onExternalVideoCaptureStateChanged(const wchar_t*, int) override {}
    // "add u2/cam1 count 1", "status u2/cam1 1": the status for status records, the count otherwise.
    void take(const char* kind, ZUVSDK::IUserVideo* v)
    {
        std::string event = kind;
        event += ' ';
        event += narrow(v->getUserId());
        event += '/';
        event += narrow(v->getDeviceId());
        if (event.rfind("status", 0) == 0) {
            event += ' ';
            event += std::to_string(v->getVideoStatus());
        } else {
            // The count is read from the record itself: "remove u2/cam1 count 1" means that one
            // camera is left after the removal.
            event += " count ";
            event += std::to_string(v->getVideoCount());
        }
        events.push_back(event);
        // The record belongs to the listener that receives it. Its ids have been copied into the
        // text by now, so nothing refers to it any more.
        delete v;
    }
    std::vector<std::string> events;
};

// Writes the status as its number followed by the user, as in "4:u2".
struct ShareListener : ZUVSDK::IMeetingShareCtrlEvent {
    void onSharingStatusChanged(ZUVSDK::SharingStatus status, const wchar_t* userId) override
    {
        events.push_back(std::to_string(status) + ":" + narrow(userId));
    }
    void onComputerSoundShareStatus(bool) override {}
    std::vector<std::string> events;
};

// The workflow is declared before the service so that it is the installed port when the service is
// built, and is still there when the service is destroyed.
struct MediaReports : ::testing::Test {
    FakeWorkflow workflow;
    CMeetingServiceImpl service;
    VideoListener video;
    ShareListener share;

    void SetUp() override
    {
        service.getMeetingVideoController()->setEvent(&video);
        service.getMeetingShareController()->setEvent(&share);
        // Media reports are ignored outside a meeting, so the status is set before u2, the remote
        // user they refer to, is added.
        service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);
        service.onUserJoined(makeUser("u2", "guest", "Bob"), 0);
    }
    // Lets the service's workers finish while the listeners and the workflow still exist.
    void TearDown() override { service.waitForWorkers(); }

    // Looks the user up afresh on every call instead of keeping a pointer, which would not survive
    // the roster being emptied.
    ZUVSDK::IParticipantInfo* bob() { return service.participantsController()->getByUserID(L"u2"); }
    // Hands out the events so far and leaves the list empty, so the next check sees only what came
    // after this one.
    std::vector<std::string> takeVideo() { return std::exchange(video.events, {}); }
    std::vector<std::string> takeShare() { return std::exchange(share.events, {}); }
};

using Events = std::vector<std::string>;

TEST_F(MediaReports, RemoteCamerasCountTheirTracksAndTheLastOneTurnsTheVideoOff)
{
    ASSERT_NE(bob(), nullptr);
    // A step gives one engine report and then the events, the camera count and the video state
    // expected right after it.
    struct Step {
        const char* stream;
        const char* device;
        int state, reason;
        Events expected;
        int count;
        bool videoOn;
    } steps[] = {
        {"s1", "cam1", 1, 0, {"add u2/cam1 count 1", "status u2/cam1 0"}, 1, true},
        // A camera announced muted is counted but off.
        {"s2", "cam2", 1, 5, {"add u2/cam2 count 2", "status u2/cam2 1"}, 2, true},
        {"s2", "cam2", 2, 6, {"status u2/cam2 0"}, 2, true},
        // Another camera is still there: the removal alone, the user's video is not reported off.
        {"s1", "cam1", 0, 7, {"remove u2/cam1 count 1"}, 1, true},
        {"s2", "cam2", 0, 5, {"status u2/cam2 1"}, 1, false},
        {"s2", "cam2", 3, 0, {}, 1, false},
        {"s2", "cam2", 0, 7, {"remove u2/cam2 count 0", "status u2/cam2 1"}, 0, false},
    };
    // The steps act on the same user and build on one another, so their order matters: the count
    // runs 1, 2, 2, 1, 1, 1, 0.
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.device << " state " << s.state << " reason " << s.reason);
        service.onRemoteVideoStateChanged("u2", s.stream, s.device, s.state, s.reason, 0);
        EXPECT_EQ(takeVideo(), s.expected);
        EXPECT_EQ(service.participantsController()->getUserVideoCount("u2"), s.count);
        // The user's video is on while at least one camera is. When cam2 arrives muted, cam1 keeps
        // it true; once cam1 is gone and cam2 is muted, it is false although one camera is still
        // counted.
        EXPECT_EQ(bob()->isVideoOn(), s.videoOn);
    }
    EXPECT_FALSE(bob()->isVideoPublished());
    EXPECT_TRUE(takeShare().empty());
}

TEST_F(MediaReports, RemoteScreenCastMovesTheShareAndItsCastRecord)
{
    auto* roster = service.participantsController();
    auto* shares = service.shareController();
    // The first announcement has to show up in three places: the event, the participant's sharing
    // flag and the roster's cast record, whose video track is the stream id "scr".
    service.onRemoteScreenCastStateChanged("u2", "scr", 1, 0, 0);
    EXPECT_EQ(takeShare(), Events{"4:u2"});
    EXPECT_TRUE(bob()->isSharingScreen());
    ASSERT_NE(roster->getSharingUser(L"u2"), nullptr);
    EXPECT_EQ(narrow(roster->getSharingUser(L"u2")->getScreenVideoTrack()), "scr");
    EXPECT_EQ(narrow(shares->getSharingUserID()), "u2");
    EXPECT_EQ(shares->sharingStreamId(), L"scr");

    // The same stream announced again keeps one share and one cast record.
    service.onRemoteScreenCastStateChanged("u2", "scr", 1, 0, 0);
    EXPECT_TRUE(takeShare().empty());

    // Three reports give two events, 7 and then 8, so a state change that means nothing to the
    // share must stay silent.
    service.onRemoteScreenCastStateChanged("u2", "scr", 0, 3, 0);
    service.onRemoteScreenCastStateChanged("u2", "scr", 2, 6, 0);
    service.onRemoteScreenCastStateChanged("u2", "scr", 2, 1, 0);
    EXPECT_EQ(takeShare(), (Events{"7:u2", "8:u2"}));

    // Ends the share: the cast record and the list entry go, while the controller's status stays
    // at the end value and does not fall back to a neutral one.
    service.onRemoteScreenCastStateChanged("u2", "scr", 4, 0, 0);
    EXPECT_EQ(takeShare(), Events{"5:u2"});
    EXPECT_EQ(roster->getSharingUser(L"u2"), nullptr);
    EXPECT_TRUE(shares->shareList().empty());
    EXPECT_EQ(shares->getSharingStatus(), ZUVSDK::Sharing_Other_Share_End);
    // A screen cast must not be taken for a camera, so the video listener has heard nothing
    // throughout.
    EXPECT_TRUE(takeVideo().empty());
}

TEST_F(MediaReports, RemoteMicrophoneTrackAndMuteStates)
{
    // Published and muted are separate flags: a track that has just come is published and still
    // muted.
    struct Step {
        int state, reason;
        bool published, muted;
    } steps[] = {
        {1, 0, true, true},   // the track comes, the microphone is not on yet
        {2, 0, true, false},
        {0, 5, true, true},
        {2, 6, true, false},
        {3, 0, true, false},  // nothing
        {0, 7, false, true},  // the last track goes: muted
    };
    // Each step starts from the state the one before left. State 3 therefore has to show true and
    // false again, the values set by the step above it.
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "state " << s.state << " reason " << s.reason);
        service.onRemoteAudioStateChanged("u2", "a1", s.state, s.reason, 0);
        EXPECT_EQ(bob()->isAudioPublished(), s.published);
        EXPECT_EQ(bob()->isAudioMuted(), s.muted);
    }
    EXPECT_TRUE(takeVideo().empty());
    EXPECT_TRUE(takeShare().empty());
}

// Notes the user, on or off, and a failure, as in "u1-pc off failed". The unnamed flag between
// muted and failed is not noted, so these tests do not check it.
struct AudioListener : ZUVSDK::IMeetingAudioCtrlEvent {
    void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool, bool failed) override
    {
        events.push_back(narrow(userId) + (muted ? " off" : " on") + (failed ? " failed" : ""));
    }
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>*) override {}
    void onAudioVolumeIndication(const wchar_t*, unsigned int, int) override {}
    void onHostRequestStartAudio() override {}
    void onHostMuteAllAudio(bool, bool) override {}
    void onAudioEchoNotification() override {}
    std::vector<std::string> events;
};

// The engine reports a microphone it had open and then could not publish again as state 3
// with 5; the microphone must not stay shown open.
TEST_F(MediaReports, LocalMicrophoneStatesReachTheAudioListeners)
{
    AudioListener audio;
    service.getMeetingAudioController()->setEvent(&audio);
    // The report carries no user. The "u1-pc" in the events is the local user's id, which matches
    // the fake workflow's rtcUserId.
    struct Row {
        int state, error;
        Events expected;
    } rows[] = {
        {2, 0, {"u1-pc on"}},
        {0, 0, {"u1-pc off"}},
        {3, 4, {"u1-pc off failed"}},
        {3, 5, {"u1-pc off failed"}},
        {3, 0, {}},
        {1, 0, {}},
        {2, 1, {}},
    };
    // State and error decide together: state 2 tells "on" with error 0 and nothing with error 1,
    // and state 3 is told with errors 4 and 5 but not with 0.
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "state " << r.state << " error " << r.error);
        service.onLocalAudioStateChanged(r.state, r.error);
        EXPECT_EQ(std::exchange(audio.events, {}), r.expected);
    }
}

TEST_F(MediaReports, ReportsOutsideAMeetingChangeNothing)
{
    // Ending the meeting empties the roster, so the reports below name a user who is no longer in
    // it.
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "", 0);
    // The roster went with the meeting; a user record of a late report must not come back.
    service.onRemoteVideoStateChanged("u2", "s1", "cam1", 1, 0, 0);
    service.onRemoteScreenCastStateChanged("u2", "scr", 1, 0, 0);
    service.onRemoteAudioStateChanged("u2", "a1", 1, 0, 0);
    // The late screen cast was announced with state 1, which creates a cast record during a
    // meeting; here none may appear.
    EXPECT_EQ(service.participantsController()->getSharingUser(L"u2"), nullptr);
    EXPECT_TRUE(takeVideo().empty());
    EXPECT_TRUE(takeShare().empty());
}

// Adds the host's request to the lines of the base class, so requests and status records end up in
// one list in the order they came.
struct HostVideoListener : VideoListener {
    void onHostRequestStartVideo() override { events.push_back("host asks video"); }
};

// Likewise keeps the host's request in the same list as the microphone states.
struct HostAudioListener : AudioListener {
    void onHostRequestStartAudio() override { events.push_back("host asks audio"); }
};

// Writes a text as "sender: message"; the recipient is not among the arguments this listener gets.
struct TextListener : ZUVSDK::IMeetingSyncCtrlEvent {
    void onSnapFileReceived(const wchar_t*, const wchar_t*) override {}
    void onSyncDataReceived(const wchar_t*, const wchar_t*) override {}
    void onTextMessageReceived(const wchar_t* sender, const wchar_t* message) override
    {
        events.push_back(narrow(sender) + ": " + narrow(message));
    }
    std::vector<std::string> events;
};

// What the host asks of the local user, what the host imposes on it, and the in-meeting texts: each
// reaches its own listeners, and only the texts wait for the meeting.
TEST_F(MediaReports, HostRequestsHostMutesAndTextsReachTheirListeners)
{
    HostVideoListener hostVideo;
    HostAudioListener hostAudio;
    TextListener texts;
    service.getMeetingVideoController()->setEvent(&hostVideo);
    service.getMeetingAudioController()->setEvent(&hostAudio);
    service.getMeetingSyncController()->setEvent(&texts);

    // The camera is shown off by the host: device "0", video status 2.
    service.onLocalMutedByHost(2);
    EXPECT_EQ(std::exchange(hostVideo.events, {}), Events{"status u1-pc/0 2"});
    EXPECT_TRUE(hostAudio.events.empty());
    // The device number selects the listener: 1 is the microphone and 2 the camera. The other
    // listener is checked each time to have heard nothing.
    service.onLocalMutedByHost(1);
    EXPECT_EQ(std::exchange(hostAudio.events, {}), Events{"u1-pc off"});
    EXPECT_TRUE(hostVideo.events.empty());
    // A device number that is neither of the two has to be ignored.
    service.onLocalMutedByHost(3);
    EXPECT_TRUE(hostVideo.events.empty());
    EXPECT_TRUE(hostAudio.events.empty());

    // A text without a recipient still reaches the listeners with its sender.
    service.onSignalingMessage("hello", "u2", nullptr);
    EXPECT_EQ(std::exchange(texts.events, {}), Events{"u2: hello"});

    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "", 0);
    // Drops whatever the end of the meeting told these two listeners, because the checks at the
    // end compare the whole lists.
    hostVideo.events.clear();
    hostAudio.events.clear();
    service.onSignalingMessage("late", "u2", "u1-pc");
    EXPECT_TRUE(texts.events.empty());
    // The host's request to open a device is told whatever the meeting's state.
    service.onRequestOpenDevice(2);
    service.onRequestOpenDevice(1);
    service.onRequestOpenDevice(3);
    // Three requests leave one line in each list, since device 3 reaches neither listener.
    EXPECT_EQ(hostVideo.events, Events{"host asks video"});
    EXPECT_EQ(hostAudio.events, Events{"host asks audio"});
}

// A local camera that goes while another is on reports the removal only; with the other one off the
// user's video is also reported off.
TEST_F(MediaReports, LocalCameraRemovalTurnsTheVideoOffOnlyWithNoCameraOn)
{
    // The test turns single cameras off through setVideoOn, which it calls on the roster's own
    // record type. The cast gives null if the roster holds another type, hence the check.
    auto* record = dynamic_cast<Participant*>(bob());
    ASSERT_NE(record, nullptr);
    service.onLocalTrackAvailable("u2", "s1", "cam1", 5, 1);
    service.onLocalTrackAvailable("u2", "s2", "cam2", 5, 1);
    // Announcing a local track gives only the "add" line, without the status line that follows it
    // for a remote camera.
    EXPECT_EQ(takeVideo(), (Events{"add u2/cam1 count 1", "add u2/cam2 count 2"}));

    service.onLocalTrackRemoved("u2", "s1", "cam1", 5, 1);
    // cam2 is still on, so no status line may follow the removal.
    EXPECT_EQ(takeVideo(), Events{"remove u2/cam1 count 1"});

    // Brings cam1 back, so that its removal can be repeated with both cameras off.
    service.onLocalTrackAvailable("u2", "s1", "cam1", 5, 1);
    record->setVideoOn("cam1", false);
    record->setVideoOn("cam2", false);
    // Discards the "add" line of cam1 and anything the two switches reported, leaving only the
    // removal for the next check.
    takeVideo();
    service.onLocalTrackRemoved("u2", "s1", "cam1", 5, 1);
    // One camera remains, but it is off, so the removal is followed by the status line. What
    // decides is whether a camera is on, not how many there are.
    EXPECT_EQ(takeVideo(), (Events{"remove u2/cam1 count 1", "status u2/cam1 1"}));

    service.onLocalTrackRemoved("u2", "s2", "cam2", 5, 1);
    // With the last camera gone the count is 0 and the video is reported off again, although cam2
    // was off before.
    EXPECT_EQ(takeVideo(), (Events{"remove u2/cam2 count 0", "status u2/cam2 1"}));
    EXPECT_FALSE(bob()->isVideoPublished());
}

// Writes a line from the kind of recording, whether it is the local user's, and the status number,
// such as "cloud other 0".
struct RecordingListener : ZUVSDK::IMeetingRecordingCtrlEvent {
    void onRecordingStatus(bool self, ZUVSDK::RecordingStatus s) override { add("local", self, s); }
    void onCloudRecordingStatus(bool self, ZUVSDK::RecordingStatus s) override { add("cloud", self, s); }
    void onRecordPrivilegeChanged(bool) override {}
    void add(const char* kind, bool self, int status)
    {
        events.push_back(std::string(kind) + (self ? " self " : " other ") + std::to_string(status));
    }
    std::vector<std::string> events;
};

// Keeps a copy of the flag and not the status object, which need not outlive the callback.
struct ChatListener : ZUVSDK::IMeetingChatCtrlEvent {
    void onChatStautsChangedNotification(ZUVSDK::tagChatStatus* s) override { muted.push_back(s->isAllMuted); }
    void onChatResetNotification(const char*, const char*) override {}
    std::vector<bool> muted;
};

// Keeps what the handlers store in the meeting record.
struct RecordKeepingWorkflow : FakeWorkflow {
    // Storing an empty id leaves the entry "local id=", so clearing the id can be told from not
    // touching it at all.
    void setLocalRecordId(const std::string& id) override { record("local id=" + id); }
    void setCloudRecordId(const std::string& id) override { record("cloud id=" + id); }
    void setChatWhiteList(bool on) override { record(std::string("white list=") + (on ? "1" : "0")); }
    // Returns the logged calls that begin with the prefix, oldest first; an empty list means
    // nothing was stored.
    std::vector<std::string> stored(const char* prefix)
    {
        std::vector<std::string> out;
        for (const auto& call : calls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
};

TEST(MeetingServiceReports, RecordingStatesStoreTheirIdsAndReachTheRecordingListeners)
{
    // Built before the service so that it is the installed port when the service needs one, and
    // destroyed after it.
    RecordKeepingWorkflow workflow;
    CMeetingServiceImpl service;
    RecordingListener listener;
    service.getMeetingRecordingController()->setEvent(&listener);
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);

    // stored is the log entry expected in the workflow and event the line expected in the
    // listener. The two are separate: cloud state 2 clears the stored id but tells the listener
    // nothing.
    struct Step {
        bool cloud;
        const char* user;
        const char* recordId;
        int state;
        const char* stored;  // "" nothing stored
        const char* event;   // "" no event
    } steps[] = {
        // The local user's id in another case still counts as the local user.
        {false, "U1-PC", "l1", 0, "local id=l1", "local self 0"},
        // Another participant's local recording does not touch the local record id.
        {false, "u3", "l3", 0, "", "local other 0"},
        {false, "u1-pc", "l1", 1, "local id=", "local self 1"},
        // A cloud recording is stored whoever started it.
        {true, "u3", "c3", 0, "cloud id=c3", "cloud other 0"},
        {true, "u3", "c3", 2, "cloud id=", ""},
        {true, "u1-pc", "c1", 1, "cloud id=", "cloud self 1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.user << " " << s.recordId << " state " << s.state);
        // Log and events are emptied for each step, so an entry left by an earlier one cannot
        // satisfy a later check.
        workflow.clear();
        listener.events.clear();
        if (s.cloud)
            service.onCloudRecordingStateChanged(s.user, s.recordId, s.state, 0);
        else
            service.onLocalRecordingStateChanged(s.user, s.recordId, s.state, 0);
        // Tests the first character: "" expects an empty list, while "local id=" expects one entry
        // that holds an empty id.
        EXPECT_EQ(workflow.stored(s.cloud ? "cloud id" : "local id"), *s.stored ? Events{s.stored} : Events{});
        EXPECT_EQ(listener.events, *s.event ? Events{s.event} : Events{});
    }

    // Outside a meeting nothing is stored or told.
    service.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "", 0);
    // Also drops what the end of the meeting itself stored, so the checks below see only the late
    // report.
    workflow.clear();
    listener.events.clear();
    service.onCloudRecordingStateChanged("u3", "c4", 0, 0);
    EXPECT_TRUE(workflow.stored("cloud id").empty());
    EXPECT_TRUE(listener.events.empty());
}

// A local recording's start waits for the server's answer on a worker. When the meeting goes in the
// meantime, the answer must start no recorder (with no engine left that reports success, and nothing
// would ever stop it) and must leave the controller free to start in the next meeting.
TEST(MeetingServiceReports, ARecordingStartStillAskingTheServerWhenTheMeetingGoesStartsNothing)
{
    HeldRecordStartWorkflow workflow;
    // goes is the way the meeting is lost while the recording start is still waiting for its
    // answer.
    struct Case {
        const char* what;
        std::function<void(CMeetingServiceImpl&)> goes;
    } cases[] = {
        {"it ended", [](auto& s) { s.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "", 0); }},
        {"it failed", [](auto& s) { s.setMeetingStatus(ZUVSDK::MEETING_STATUS_FAILED, "", 1); }},
        {"its channel was left", [](auto& s) { s.onLeaveChannel(); }},
        {"a rejoin starts", [](auto& s) {
             ZUVSDK::tagMeetingJoinParam join;
             // The old meeting ends first and a new join follows, so the held answer comes back
             // when a newer attempt has already begun.
             s.setMeetingStatus(ZUVSDK::MEETING_STATUS_ENDED, "", 0);
             s.join(join);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The workflow is shared by all the cases while the service is built anew for each, so the
        // counter has to start from 0 again.
        workflow.recorderStarts = 0;
        // Must come before startRecording; a report that finds the flag down would be answered at
        // once and nothing would be held.
        workflow.holdNext();
        CMeetingServiceImpl service;
        auto* recording = static_cast<MeetingRecordingControllerImpl*>(service.getMeetingRecordingController());
        RecordingListener listener;
        recording->setEvent(&listener);
        service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);
        recording->startRecording(false, "u1-pc", "/tmp/rec/", "{}");
        // Returns once the worker is inside the server report, which puts the loss of the meeting
        // exactly between question and answer.
        workflow.asked.get_future().wait();
        c.goes(service);
        // The server still says yes. Whether a recorder starts now depends only on the controller
        // noticing that its meeting is gone.
        workflow.answer.set_value();
        // Without this wait the counter could be read before the worker has acted on the answer,
        // and the check would pass for no reason.
        service.waitForWorkers();
        EXPECT_EQ(workflow.recorderStarts, 0) << "a recorder started after its meeting went";
        EXPECT_TRUE(listener.events.empty());

        // The held report lowered the flag, so this start is answered at once. The counter goes
        // from 0 to 1, unless the controller still believes the first start is under way.
        service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);
        recording->startRecording(false, "u1-pc", "/tmp/rec/", "{}");
        service.waitForWorkers();
        EXPECT_EQ(workflow.recorderStarts, 1) << "the next meeting's start went nowhere";
    }
}

TEST(MeetingServiceReports, ChatModeOfTheChannelExtensionSetsTheWhiteList)
{
    RecordKeepingWorkflow workflow;
    CMeetingServiceImpl service;
    ChatListener chat;
    service.getMeetingChatController()->setEvent(&chat);
    // Under "extension", "grey" mutes; at the top level the same word does not, and "white" does.
    // A mode that is not a string tells nothing, and an "extension" that is not an object leaves
    // the top-level value to decide.
    struct Row {
        const char* json;
        int muted;  // -1: nothing told
    } rows[] = {
        {R"({"extension": {"chatMode": "black"}})", 0},
        {R"({"extension": {"chatMode": "grey"}})", 1},
        // The top-level form mutes only for "white".
        {R"({"chatMode": "grey"})", 0},
        {R"({"chatMode": "white"})", 1},
        {R"({"extension": {"chatMode": 1}})", -1},
        {R"({"extension": "x", "chatMode": "white"})", 1},
        {"[1]", -1},
        {"not json", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.json);
        workflow.clear();
        chat.muted.clear();
        service.onChannelExtension(r.json);
        // Unusable input must leave both sides alone: the listener hears nothing and the white
        // list is not written, not even with its old value.
        if (r.muted < 0) {
            EXPECT_TRUE(chat.muted.empty());
            EXPECT_TRUE(workflow.stored("white list").empty());
        } else {
            // Compares the whole list, so a second notification for the same text would fail too.
            EXPECT_EQ(chat.muted, std::vector<bool>{r.muted == 1});
            // The stored white list has to agree with what the listener was told: "grey" under
            // "extension" gives muted and "white list=1", "black" gives unmuted and "white
            // list=0".
            EXPECT_EQ(workflow.stored("white list"), Events{std::string("white list=") + (r.muted ? "1" : "0")});
        }
    }
}

}  // namespace
