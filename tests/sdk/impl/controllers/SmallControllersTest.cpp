/*
 * Exercises the audio, live stream, recording, chat, sync and video controllers and the log,
 * pre-meeting and custom UI services against a FakeWorkflow. Tests derive from it where they need
 * to choose the server's answer or count the requests, and feed notifications in at the other end.
 * Recording, chat and meeting creation finish on worker threads, so these tests call
 * waitForWorkers() before they read flags or the listener's lists. Listeners often pack two values
 * into one number, such as status times ten plus count, so that a whole history fits in one vector
 * comparison.
 */
#include "FakeWorkflow.h"

#include <controllers/MeetingAudioControllerImpl.h>
#include <controllers/MeetingChatControllerImpl.h>
#include <controllers/MeetingLiveStreamControllerImpl.h>
#include <controllers/MeetingRecordingControllerImpl.h>
#include <controllers/MeetingSyncControllerImpl.h>
#include <controllers/MeetingVideoControllerImpl.h>
#include <customui/CustomizedUIMgrImpl.h>
#include <log/CLogServiceImpl.h>
#include <premeeting/CPreMeetingServiceImpl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace zuv::test;

namespace {

TEST(AudioController, ActiveSpeakersKeepArrivalOrderAndStableEntries)
{
    struct Listener : ZUVSDK::IMeetingAudioCtrlEvent {
        void onUserAudioStatusChange(const wchar_t*, bool, bool, bool) override {}
        void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* list) override { lastCount = list->count(); }
        // The third argument is expected to be 255 whatever the volume, so it is checked on
        // arrival instead of being stored.
        void onAudioVolumeIndication(const wchar_t*, unsigned volume, int reserved) override
        {
            volumes.push_back(static_cast<int>(volume));
            EXPECT_EQ(reserved, 255);
        }
        void onHostRequestStartAudio() override {}
        void onHostMuteAllAudio(bool, bool) override {}
        void onAudioEchoNotification() override {}
        int lastCount = -1;
        std::vector<int> volumes;
    } listener;
    FakeWorkflow workflow;
    MeetingAudioControllerImpl audio;
    audio.setEvent(&listener);
    audio.notifyUserAudioActive(L"b", true, 5);
    audio.notifyUserAudioActive(L"a", true, 6);
    // A second report for b neither adds an entry nor moves it: the list stays b, a. Its volume 7
    // is still passed on.
    audio.notifyUserAudioActive(L"b", true, 7);
    auto& list = audio.speakers();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(std::wstring(list.item(0)), L"b");
    // Taken before b goes inactive. Removal moves a to index 0, but a caller that kept b's pointer
    // must still be able to read its text.
    wchar_t* held = list.item(0);
    audio.notifyUserAudioActive(L"b", false, 0);
    EXPECT_EQ(std::wstring(list.item(0)), L"a");
    EXPECT_EQ(std::wstring(held), L"b") << "a removed entry stays readable";
    // zz was never in the list, so the count stays at 1, yet its volume is reported. That makes
    // five volumes from five calls with a user.
    audio.notifyUserAudioActive(L"zz", false, 1);
    EXPECT_EQ(listener.lastCount, 1);
    EXPECT_EQ(listener.volumes, (std::vector<int>{5, 6, 7, 0, 1}));
    // A null user is dropped whole: no entry, and no sixth volume.
    audio.notifyUserAudioActive(nullptr, true, 9);
    EXPECT_EQ(listener.volumes.size(), 5u);
    audio.clearSpeakerList();
    EXPECT_EQ(list.count(), 0);
    // An index outside the list gives null instead of reading past it, here with the list empty as
    // well.
    EXPECT_EQ(list.item(-1), nullptr);
}

TEST(LiveStreamController, BanValuesAreReportedNotStored)
{
    struct Listener : ZUVSDK::IMeetingLiveStreamCtrlEvent {
        void onLiveStatusChange(ZUVSDK::LiveStatus s) override { statuses.push_back(s); }
        void onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus) override {}
        std::vector<int> statuses;
    } listener;
    FakeWorkflow workflow;
    MeetingLiveStreamControllerImpl live;
    live.setEvent(&listener);
    EXPECT_EQ(live.getCurrentLiveStatus(), 0);
    // Sets the pending-start flag, which the ban reports must then clear.
    live.startLiveStream(nullptr);
    EXPECT_TRUE(live.isStarting());
    // Ban value 1 reaches the listener as status 5 and 0 as status 6, while the stored status
    // remains 0. Were they stored, a ban would change the answer of getCurrentLiveStatus().
    live.notifyLiveBanStatusChanged(1);
    live.notifyLiveBanStatusChanged(0);
    EXPECT_EQ(listener.statuses, (std::vector<int>{5, 6}));
    EXPECT_FALSE(live.isStarting());
    EXPECT_EQ(live.getCurrentLiveStatus(), 0);
    EXPECT_EQ(live.playBackgroundMusic(nullptr), ZUVSDK::SDKERR_INVALID_PARAMETER);
    EXPECT_EQ(live.enableLiveLink(true), ZUVSDK::SDKERR_UNKNOWN) << "a failed conference update";
}

// The status that the live events leave, and the two requests it gates: a start is not sent while
// live, a stop not while not live.
TEST(LiveStreamController, EventsSetTheStatusThatGatesStartAndStop)
{
    struct Listener : ZUVSDK::IMeetingLiveStreamCtrlEvent {
        void onLiveStatusChange(ZUVSDK::LiveStatus s) override { statuses.push_back(s); }
        void onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus) override {}
        std::vector<int> statuses;
    };
    // Both overrides answer SDKERR_UNKNOWN so that a request which reached the workflow differs
    // from one the controller held back, which returns SDKERR_SUCCESS.
    struct Workflow : FakeWorkflow {
        SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo*) override
        {
            record("startLive");
            return ZUVSDK::SDKERR_UNKNOWN;
        }
        SDKError stopLiveStream() override
        {
            record("stopLive");
            return ZUVSDK::SDKERR_UNKNOWN;
        }
    };
    enum Input { StatusChanged, Event, Reset };
    // Three end states occur. In 0, before any event, both requests are sent; in 1 a start is held
    // back; in 7 a stop is. Event 0 depends on what came before: from 0 or 1 it leaves 1, but
    // after a reset, which leaves 7, it stays 7. The number paired with Reset is not used.
    struct Case {
        const char* name;
        std::vector<std::pair<Input, int>> inputs;
        int status;
        bool startSent, stopSent;
    } cases[] = {
        {"fresh", {}, 0, true, true},
        {"state 1", {{StatusChanged, 1}}, 1, false, true},
        {"state 0", {{StatusChanged, 1}, {StatusChanged, 0}}, 7, true, false},
        {"other state", {{StatusChanged, 1}, {StatusChanged, 3}}, 7, true, false},
        {"event 1", {{StatusChanged, 1}, {Event, 1}}, 7, true, false},
        {"event 0 from nothing", {{Event, 0}}, 1, false, true},
        {"event 0 while live", {{StatusChanged, 1}, {Event, 0}}, 1, false, true},
        {"event 0 after reset", {{Reset, 0}, {Event, 0}}, 7, true, false},
        {"other event", {{StatusChanged, 1}, {Event, 4}}, 7, true, false},
        {"reset", {{StatusChanged, 1}, {Reset, 0}}, 7, true, false},
    };
    for (const auto& c : cases) {
        Workflow workflow;
        Listener listener;
        MeetingLiveStreamControllerImpl live;
        live.setEvent(&listener);
        // Collects the status read right after an event, for comparison with what the listener was
        // told. Resets are left out because they must not report: a callback from resetData()
        // would make the two lists differ.
        std::vector<int> reported;
        for (const auto& [input, value] : c.inputs) {
            if (input == StatusChanged)
                live.notifyLiveStatusChanged(value);
            else if (input == Event)
                live.notifyLiveEvent(value);
            else
                live.resetData();
            if (input != Reset)
                reported.push_back(live.getCurrentLiveStatus());
        }
        EXPECT_EQ(listener.statuses, reported) << c.name << ": one report per event, of the status it left";
        EXPECT_EQ(live.getCurrentLiveStatus(), c.status) << c.name;
        // The start comes before the stop so that the final check has a flag to clear. In the row
        // "state 0" the start is sent and sets the flag, the stop is held back, and the flag must
        // still be down afterwards.
        EXPECT_EQ(live.startLiveStream(nullptr),
                  c.startSent ? ZUVSDK::SDKERR_UNKNOWN : ZUVSDK::SDKERR_SUCCESS) << c.name;
        EXPECT_EQ(workflow.count("startLive"), c.startSent ? 1 : 0) << c.name;
        EXPECT_EQ(live.isStarting(), c.startSent) << c.name;
        EXPECT_EQ(live.stopLiveStream(), c.stopSent ? ZUVSDK::SDKERR_UNKNOWN : ZUVSDK::SDKERR_SUCCESS) << c.name;
        EXPECT_EQ(workflow.count("stopLive"), c.stopSent ? 1 : 0) << c.name;
        EXPECT_FALSE(live.isStarting()) << c.name << ": a stop clears the pending start";
    }
}

TEST(RecordingController, LocalStartReportsTheServerOutcome)
{
    struct Workflow : FakeWorkflow {
        // Atomic because the test thread sets it while the controller's workers read it.
        std::atomic<bool> serverOk{false};
        bool notifyServerRecordStarted(std::string, std::string, std::string, bool) override { return serverOk; }
        bool notifyServerRecordEnded(std::string, std::string, bool) override { return true; }
    } workflow;
    struct Listener : ZUVSDK::IMeetingRecordingCtrlEvent {
        // Tens digit for self, units digit for the status: 11 is the user's own recording with
        // status 1, and 0 is someone else's with status 0.
        void onRecordingStatus(bool self, ZUVSDK::RecordingStatus s) override { local.push_back(self * 10 + s); }
        void onCloudRecordingStatus(bool self, ZUVSDK::RecordingStatus s) override { cloud.push_back(self * 10 + s); }
        void onRecordPrivilegeChanged(bool) override {}
        std::vector<int> local, cloud;
    } listener;
    MeetingRecordingControllerImpl recording;
    recording.setEvent(&listener);
    EXPECT_EQ(recording.startRecording(false, nullptr, "/tmp", "{}"), ZUVSDK::SDKERR_INVALID_PARAMETER);
    // Success here means only that the start was accepted for a worker. The server's refusal
    // arrives later, as status 1 to the listener, and leaves the flag down.
    EXPECT_EQ(recording.startRecording(false, "u1", "/tmp", "{}"), ZUVSDK::SDKERR_SUCCESS);
    recording.waitForWorkers();
    EXPECT_FALSE(recording.localRecordingFlag());
    workflow.serverOk = true;
    recording.startRecording(false, "u1", "/tmp", "{}");
    recording.waitForWorkers();
    EXPECT_TRUE(recording.localRecordingFlag());
    // The refused start gave 11 and the accepted one 10. Compared before stopRecording(), so that
    // whatever the stop reports doesn't enter the list.
    EXPECT_EQ(listener.local, (std::vector<int>{11, 10}));
    recording.stopRecording();
    recording.waitForWorkers();
    EXPECT_FALSE(recording.localRecordingFlag());

    // The last argument picks the callback: "server" goes to the cloud list, "local" to the local
    // one. The id is u2, not the local user, so the tens digit is 0.
    recording.notifyRemoteRecordingStarted(false, "r", "u2", "server");
    recording.notifyRemoteRecordingEnded(false, "u2", "local");
    EXPECT_EQ(listener.cloud, (std::vector<int>{0}));
    EXPECT_EQ(listener.local.back(), 1);
}

// A meeting left while its recording's start waited for the server: the recorder then "starts" with
// no engine, and nothing stops it. The next meeting's reset must let its own start through.
TEST(RecordingController, AStartWhoseMeetingWentKeepsNoLaterStartOut)
{
    HeldRecordStartWorkflow workflow;
    struct Listener : ZUVSDK::IMeetingRecordingCtrlEvent {
        void onRecordingStatus(bool, ZUVSDK::RecordingStatus s) override { statuses.push_back(s); }
        void onCloudRecordingStatus(bool, ZUVSDK::RecordingStatus) override {}
        void onRecordPrivilegeChanged(bool) override {}
        std::vector<int> statuses;
    } listener;

    MeetingRecordingControllerImpl late;
    late.setEvent(&listener);
    late.startRecording(false, "u1", "/tmp/a/", "{}");
    late.waitForWorkers();  // answered after the leave: reported started, never stopped
    late.resetRecording();  // the next meeting
    late.startRecording(false, "u1", "/tmp/b/", "{}");
    late.waitForWorkers();
    EXPECT_EQ(workflow.recorderStarts, 2) << "the next meeting's start went nowhere";
    EXPECT_EQ(listener.statuses, (std::vector<int>{0, 0}));

    // The reset comes while the server still answers: that start's meeting has gone.
    workflow.recorderStarts = 0;
    listener.statuses.clear();
    MeetingRecordingControllerImpl waiting;
    waiting.setEvent(&listener);
    // Arranges for the next start request to wait for an answer, which lets the test place the
    // reset exactly inside that wait.
    workflow.holdNext();
    waiting.startRecording(false, "u1", "/tmp/a/", "{}");
    // The order makes the overlap certain instead of likely. The wait returns once the request is
    // under way, the reset follows, and only then is the answer given. waitForWorkers() has to
    // come after the answer, or it would wait for a worker that is itself still held.
    workflow.asked.get_future().wait();
    waiting.resetRecording();
    workflow.answer.set_value();
    waiting.waitForWorkers();
    EXPECT_EQ(workflow.recorderStarts, 0) << "a recorder started for a meeting that had gone";
    EXPECT_EQ(workflow.localEnds, 1) << "the record the server took stays listed with no recorder";
    EXPECT_FALSE(waiting.localRecordingFlag());
    EXPECT_TRUE(listener.statuses.empty());

    // A cloud start the server took for the meeting that has gone: the next host's start goes out.
    workflow.holdNext();
    MeetingRecordingControllerImpl cloud;
    cloud.startCloudRecord("c", "r", "n");
    workflow.asked.get_future().wait();
    cloud.resetRecording();
    workflow.answer.set_value();
    cloud.waitForWorkers();
    // The first start has been counted by now. Clearing the counter makes the 1 below mean the
    // second start alone.
    workflow.cloudStarts = 0;
    cloud.startCloudRecord("c", "r", "n");
    cloud.waitForWorkers();
    EXPECT_EQ(workflow.cloudStarts, 1) << "the next meeting's cloud start went nowhere";
}

// The cloud flag only keeps a second start from going out: a flag left set after its recording
// ended would swallow the host's next start for the rest of the meeting.
TEST(RecordingController, CloudStartGoesOutAgainOnceItsRecordingEnded)
{
    struct Workflow : FakeWorkflow {
        std::atomic<int> cloudStarts{0};
        std::atomic<bool> startOk{true}, endOk{true};
        // Counts the request before answering, so a refused start counts too. That is how the
        // refused row reaches 2: one refused, one repeated.
        bool notifyServerRecordStarted(std::string, std::string, std::string, bool cloud) override
        {
            if (cloud)
                ++cloudStarts;
            return startOk;
        }
        bool notifyServerRecordEnded(std::string, std::string, bool) override { return endOk; }
    } workflow;
    // A row starts a cloud recording, applies its step and starts again. startAccepted is the
    // server's answer to the first start, and startsAgain tells whether the second must reach the
    // server. The workflow is shared by the rows, so the steps that end a recording set endOk
    // themselves and don't inherit it from the row before.
    struct Case {
        const char* what;
        std::function<void(MeetingRecordingControllerImpl&)> then;
        bool startAccepted;
        bool startsAgain;
    } cases[] = {
        {"the server's end report", [](auto& r) { r.notifyRemoteRecordingEnded(true, "u1", "server"); }, true, true},
        {"an end the server took", [&](auto& r) { workflow.endOk = true; r.endCloudRecord("c", "r"); }, true, true},
        {"a reset", [](auto& r) { r.resetRecording(); }, true, true},
        {"a start failure", [](auto& r) { r.notifyRecordStartFailed(false); }, true, true},
        {"a start the server refused", [](auto&) {}, false, true},
        {"a local end report", [](auto& r) { r.notifyRemoteRecordingEnded(true, "u1", "local"); }, true, false},
        {"an end the server refused", [&](auto& r) { workflow.endOk = false; r.endCloudRecord("c", "r"); }, true, false},
        {"nothing", [](auto&) {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workflow.cloudStarts = 0;
        workflow.startOk = c.startAccepted;
        MeetingRecordingControllerImpl recording;
        EXPECT_TRUE(recording.startCloudRecord("c", "r", "n"));
        recording.waitForWorkers();
        c.then(recording);
        recording.waitForWorkers();
        // Set only after the workers are done. Earlier, a first start meant to be refused could
        // still read true and be accepted.
        workflow.startOk = true;
        // True is returned even when the start is swallowed, as in the row "nothing", so only the
        // server's count tells the cases apart.
        EXPECT_TRUE(recording.startCloudRecord("c", "r", "n"));
        recording.waitForWorkers();
        EXPECT_EQ(workflow.cloudStarts, c.startsAgain ? 2 : 1);
    }
}

TEST(ChatAndSync, ResetTextsAndSyncData)
{
    struct ChatListener : ZUVSDK::IMeetingChatCtrlEvent {
        void onChatStautsChangedNotification(ZUVSDK::tagChatStatus* s) override { muted.push_back(s->isAllMuted); }
        void onChatResetNotification(const char* gid, const char* conv) override
        {
            resets.push_back(std::string(gid).append("/").append(conv));
        }
        std::vector<bool> muted;
        std::vector<std::string> resets;
    } chatListener;
    struct Workflow : FakeWorkflow {
        SDKError muteAllChat(std::string) override { return ZUVSDK::SDKERR_REQUEST_FAILED; }
    } workflow;
    MeetingChatControllerImpl chat;
    chat.setEvent(&chatListener);
    // convid is a number here, not text, so it is passed on as an empty string and the listener
    // records "g1/". The array and the null that follow produce no event at all.
    chat.notifyChatResetNotification(R"({"gid": "g1", "convid": 7})");
    chat.notifyChatResetNotification("[1]");
    chat.notifyChatResetNotification(nullptr);
    EXPECT_EQ(chatListener.resets, std::vector<std::string>{"g1/"});
    EXPECT_EQ(chat.disableAttendeeChat(true, nullptr, nullptr, nullptr), ZUVSDK::SDKERR_INVALID_PARAMETER);
    chat.notifyChatroomStautsChanged(true);
    chat.disableAllChat(true, nullptr);
    // The failing muteAllChat runs on a worker, and the second report comes out of that failure,
    // so the list is complete only after this wait.
    chat.waitForWorkers();
    EXPECT_EQ(chatListener.muted, (std::vector<bool>{true, false})) << "a failed mute restores the state";

    struct SyncListener : ZUVSDK::IMeetingSyncCtrlEvent {
        void onSnapFileReceived(const wchar_t*, const wchar_t*) override {}
        void onSyncDataReceived(const wchar_t* a, const wchar_t* b) override { data.push_back(std::wstring(a) + b); }
        void onTextMessageReceived(const wchar_t* s, const wchar_t* m) override { data.push_back(std::wstring(s) + m); }
        std::vector<std::wstring> data;
    } syncListener;
    MeetingSyncControllerImpl sync;
    sync.setEvent(&syncListener);
    // A message whose second part is null or empty is dropped, for sync data as for text. Of the
    // four calls, two reach the listener.
    sync.notifySyncDataReceived("a", nullptr);
    sync.notifySyncDataReceived("a", "b");
    sync.notifyTextMessageReceived(L"s", L"");
    sync.notifyTextMessageReceived(L"s", L"m");
    EXPECT_EQ(syncListener.data, (std::vector<std::wstring>{L"ab", L"sm"}));
}

// The callback queue reports the room's state while a failed mute-all worker restores it: the record
// a listener holds must not change under it before it returns.
TEST(ChatAndSync, ChatStatusHoldsForTheListenersCall)
{
    struct Workflow : FakeWorkflow {
        SDKError muteAllChat(std::string) override
        {
            // Tells the listener that the worker has reached the request, so the watching below
            // starts when the restore is about to follow.
            asked = true;
            return ZUVSDK::SDKERR_REQUEST_FAILED;
        }
        std::atomic<bool> asked{false};
    } workflow;
    MeetingChatControllerImpl chat;
    struct Listener : ZUVSDK::IMeetingChatCtrlEvent {
        void onChatStautsChangedNotification(ZUVSDK::tagChatStatus* s) override
        {
            // Keeps the value from the start of the call; a later difference means the record was
            // written while this listener still held it.
            const bool seen = s->isAllMuted;
            muted.push_back(seen);
            // Only the first report starts a mute. The restore causes a second report, and without
            // this return that one would start another mute, and so on.
            if (muted.size() != 1) return;
            chat->disableAllChat(true, nullptr);
            while (!workflow->asked) std::this_thread::yield();
            // An unwanted write can be seen only by watching for a while, so the call stays open
            // for up to 300 ms and ends early at a change. A passing run therefore spends the full
            // time here.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (std::chrono::steady_clock::now() < until && s->isAllMuted == seen) std::this_thread::yield();
            changedInCall = s->isAllMuted != seen;
        }
        void onChatResetNotification(const char*, const char*) override {}
        MeetingChatControllerImpl* chat = nullptr;
        Workflow* workflow = nullptr;
        std::vector<bool> muted;
        bool changedInCall = false;
    } listener;
    // Both pointers are set before the listener is registered, since the first callback uses them
    // without a check.
    listener.chat = &chat;
    listener.workflow = &workflow;
    chat.setEvent(&listener);
    chat.notifyChatroomStautsChanged(true);
    chat.waitForWorkers();
    EXPECT_FALSE(listener.changedInCall) << "the worker wrote the record while a listener read it";
    EXPECT_EQ(listener.muted, (std::vector<bool>{true, false}));
}

TEST(VideoController, StatusRecordsPerListener)
{
    struct Listener : ZUVSDK::IMeetingVideoCtrlEvent {
        void onUserVideoAvalible(ZUVSDK::IUserVideo* v) override { take(v); }
        void onUserVideoRemoved(ZUVSDK::IUserVideo* v) override { take(v); }
        void onUserVideoStatusChange(const wchar_t*, ZUVSDK::IUserVideo* v) override { take(v); }
        void onHostRequestStartVideo() override {}
        void onActiveSpeakerVideoUserChanged(const wchar_t*) override {}
        void onActiveVideoUserChanged(const wchar_t*) override {}
        void onExternalVideoCaptureStateChanged(const wchar_t*, int) override {}
        // The listener owns the record it is given and deletes it here, so the controller has to
        // create one for each listener; a record shared by a and b would be deleted twice.
        void take(ZUVSDK::IUserVideo* v)
        {
            statuses.push_back(v->getVideoStatus() * 10 + v->getVideoCount());
            delete v;
        }
        std::vector<int> statuses;
    } a, b;
    FakeWorkflow workflow;
    MeetingVideoControllerImpl video;
    video.setEvent(&a);
    // A second setEvent() adds a listener and doesn't replace the first: both must see the full
    // history.
    video.setEvent(&b);
    ZUVSDK::DeviceStatus status;
    video.notifyUserVideoStatusChanged("u", "0", status);
    status.muted = true;
    video.notifyUserVideoStatusChanged("u", "0", status);
    status.hostControl = true;
    video.notifyUserVideoStatusChanged("u", "0", status);
    video.notifyUserVideoAvailable("u", "1", 1, 2);
    video.notifyUserVideoRemoved("u", "1", 1, 1);
    // Read as status times ten plus count: 0 for the plain status, 10 once muted, 20 under host
    // control even though muted is still set. The available call gives status 0 with its last
    // argument, 2, as count; the removed call gives status 1 with count 1, hence 11.
    EXPECT_EQ(a.statuses, (std::vector<int>{0, 10, 20, 2, 11}));
    EXPECT_EQ(b.statuses, a.statuses);
}

TEST(SmallServices, LogPreMeetingAndCustomizedUi)
{
    struct Workflow : FakeWorkflow {
        std::vector<std::pair<int, std::string>> lines;
        std::mutex lineLock;
        void outputLog(int level, const std::string& text) override
        {
            std::lock_guard<std::mutex> guard(lineLock);
            lines.emplace_back(level, text);
        }
        std::wstring createMeeting(const ZUVSDK::tagMeetingCreateParam& p) override
        {
            // The meeting's name chooses the outcome. An empty id is how a failure is signalled,
            // and the listener must then get false with an empty string.
            return std::wstring(p.meetingName) == L"fail" ? L"" : L"c-42";
        }
    } workflow;
    // A single instance serves the whole process, so a switch left off would silence later users;
    // that is why logging is turned on again before the checks.
    auto& log = CLogServiceImpl::getInstance();
    log.printfLog(ZUVSDK::LOG_LEVEL_ERROR, "[x] line");
    log.printfLog(ZUVSDK::LOG_LEVEL_ERROR, L"[x] wide %d", 3);
    log.enableLog(false);
    EXPECT_FALSE(log.isLogEnabled());
    // The plain wide form and the wide format form differ only by the ellipsis: pick the plain one.
    void (ZUVSDK::ILogService::*wide)(ZUVSDK::LOG_LEVEL, const wchar_t*) = &ZUVSDK::ILogService::printfLog;
    (log.*wide)(ZUVSDK::LOG_LEVEL_DEBUG, L"[y] wide");
    log.enableLog(true);
    // Two lines, not three: the [y] line was written while logging was off and must not be kept
    // for later.
    ASSERT_EQ(workflow.lines.size(), 2u);
    EXPECT_EQ(workflow.lines[0], (std::pair<int, std::string>{3, "[x] line"}));
    EXPECT_EQ(workflow.lines[1].first, 3);

    struct Listener : ZUVSDK::IPreMeetingServiceEvent {
        void onCreateMeetingResult(bool ok, const wchar_t* id) override
        {
            // The result is delivered from a worker, so the list is guarded while it grows. The
            // comparison at the end needs no lock because it follows waitForWorkers().
            std::lock_guard<std::mutex> guard(lock);
            results.push_back((ok ? L"ok:" : L"fail:") + std::wstring(id));
        }
        std::mutex lock;
        std::vector<std::wstring> results;
    } listener;
    ZUVSDK::CPreMeetingServiceImpl pre;
    pre.setEvent(&listener);
    std::wstring name = L"fail";
    ZUVSDK::tagMeetingCreateParam param;
    param.meetingName = name.c_str();
    // Success although this meeting can't be created: the return value covers the request, and the
    // outcome comes through the callback.
    EXPECT_EQ(pre.createMeeting(param), ZUVSDK::SDKERR_SUCCESS);
    pre.waitForWorkers();
    name = L"ok";
    // The parameter holds a bare pointer into name, and assigning a new text may move or rewrite
    // that buffer. So the pointer is fetched again, and name is changed only after the workers of
    // the first call have finished.
    param.meetingName = name.c_str();
    pre.createMeeting(param);
    pre.waitForWorkers();
    EXPECT_EQ(listener.results, (std::vector<std::wstring>{L"fail:", L"ok:c-42"}));

    ZUVSDK::CustomizedUIMgrImpl ui;
    ZUVSDK::ICustomizedVideoContainer* first = nullptr;
    ZUVSDK::ICustomizedVideoContainer* second = nullptr;
    ui.createVideoContainer(&first);
    ui.destroyVideoContainer(first);
    ui.createVideoContainer(&second);
    // Destroying a container and creating another must give the same object back, so a caller
    // can't take an equal pointer as a sign that nothing was destroyed.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getVideoElementList(), nullptr);
}

}  // namespace
