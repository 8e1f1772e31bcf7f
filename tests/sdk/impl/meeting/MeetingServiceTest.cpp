/*
 * Runs CMeetingServiceImpl through whole meetings, with a fake workflow and a fake RTC adapter in
 * place of the real ones. A start or join goes from the service to the workflow, and the RTC's
 * answer comes back through the adapter's queue as handler calls, either scripted or fired by the
 * test. The service turns these into statuses for the listener, events for the callback and
 * changes to the roster. Much of the code checks late or repeated answers, so the order of fire,
 * drain and leave is the point of those tests. drain waits for the queued reports, waitForWorkers
 * for what they set off, and waitUntil for results that arrive later still.
 */
#include "FakeWorkflow.h"
#include "ParticipantsListener.h"
#include "TestHelpers.h"

#include <meeting/CMeetingServiceImpl.h>
#include <participants/MeetingParticipantControllerImpl.h>

#include <gtest/gtest.h>

using namespace zuv::test;
using ZUVSDK::CMeetingServiceImpl;

namespace {

// remoteId(7) gives "r7-pc", which cannot collide with the ids of the local user or of Bob.
std::string remoteId(int i)
{
    std::string id("r");
    id.append(std::to_string(i));
    id.append("-pc");
    return id;
}

// The callbacks arrive while the test runs on its own thread, so they store copies under the lock,
// and the tests take the same lock before they read the fields.
class RosterListener : public ParticipantsListener {
public:
    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId, const wchar_t*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        joined.push_back(userId);
        // The list handed over already contains the newcomer, so it has two entries when the first
        // remote user joins.
        lastSize = list.size();
    }
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId, const wchar_t*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        left.push_back(userId);
        // The departing record is still readable here.
        for (auto* p : list)
            if (std::wstring(p->getUserId()) == userId)
                leftName = p->getUserName();
    }
    void onUserNameChanged(const wchar_t* userId, const wchar_t* name) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // The id and the new name go into one text, so a rename can be compared as a whole.
        renamed.push_back(std::wstring(userId) + L"=" + name);
    }

    std::mutex lock;
    std::vector<std::wstring> joined, left, renamed;
    std::wstring leftName;
    size_t lastSize = 0;
};

// Remembers whether a mute ever came with the host flag set, and never goes back to false. The
// flag is atomic because it is set from a callback and read by the test without a lock.
class HostMuteListener : public ZUVSDK::IMeetingAudioCtrlEvent {
public:
    void onUserAudioStatusChange(const wchar_t*, bool muted, bool byHost, bool) override
    {
        if (muted && byHost)
            mutedByHost = true;
    }
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>*) override {}
    void onAudioVolumeIndication(const wchar_t*, unsigned, int) override {}
    void onHostRequestStartAudio() override {}
    void onHostMuteAllAudio(bool, bool) override {}
    void onAudioEchoNotification() override {}
    std::atomic<bool> mutedByHost{false};
};

// The workflow holds the adapter's address, so the adapter is declared first and destroyed last.
// The service is held by pointer because it has to be destroyed before the listener and the
// callback, which are declared after it, and because one test replaces it.
struct MeetingFixture : ::testing::Test {
    FakeRtcAdapter adapter;
    FakeWorkflow workflow{&adapter};
    std::unique_ptr<CMeetingServiceImpl> service = std::make_unique<CMeetingServiceImpl>();
    RecordingMeetingListener listener;
    RecordingCallback callback;

    void SetUp() override
    {
        // The script is the answer the adapter gives to a join: channel "room-1" and a local user
        // who is host. It has to be in place before start is called.
        FakeRtcAdapter::JoinScript script;
        zuv::rtc::copyText(script.channel.channelId, "room-1");
        script.user = makeUser("u1-pc", "presenter", "Alice", 50);
        adapter.setJoinScript(script);
        ZUVSDK::tagInitParam init;
        init.enableCustomizedUI = 1;
        service->initialize(init);
        service->setEvent(&listener);
        service->setEvent(nullptr);  // skipped, never called
        service->setInMeetingServiceCallback(&callback);
    }
    void TearDown() override
    {
        // The order matters: queued RTC reports can still give the workers something to do, so the
        // queue is emptied first, then the workers finish, and only then is the service destroyed.
        adapter.drain();
        service->waitForWorkers();
        service.reset();
    }

    // Relies on joinOnStart being true and on a listener that has not yet seen status 3. A
    // leftover 3 from an earlier meeting would end the wait too soon, so tests that loop clear the
    // listener in between. A failed assertion here leaves only this helper, not the calling test.
    void startAndJoin()
    {
        ZUVSDK::tagMeetingStartParam start;
        start.meetingId = L"conf-1";
        ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(3); }));
    }
    // Starts a meeting whose join the RTC has not answered, and leaves it at once.
    void startAndLeaveWhileJoining(ZUVSDK::tagMeetingStartParam& start)
    {
        // The fake then gives no answer to the start, so the service stays in the connecting
        // state. The setting outlives this call, and a later start that should join by itself has
        // to turn it on again.
        workflow.joinOnStart = false;
        start.meetingId = L"conf-1";
        ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, nullptr), ZUVSDK::SDKERR_SUCCESS);
        // The callback hears of the leave even though no meeting was ever joined. Callers must
        // count it: a second leave in the same round brings leaveCount to 2.
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
    }
};

// Renamed in the meeting (by the host too), one's later join and live ask for the new name.
TEST_F(MeetingFixture, ARenameOfOneselfIsTheNameTheNextJoinAsksFor)
{
    startAndJoin();
    // Bob's rename is the counterexample. It must not reach setDisplayName, so the total below
    // stays at 1 although two renames are fired.
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser("u2-pc", "guest", "Bob", 100), 0); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserInfoUpdate("u2-pc", "nickname", "Bobby", false); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserInfoUpdate("u1-pc", "nickname", "Alicia", false); });
    adapter.drain();
    EXPECT_EQ(workflow.count("setDisplayName("), 1);
    EXPECT_EQ(workflow.count("setDisplayName(Alicia)"), 1);
}

TEST_F(MeetingFixture, StartJoinRosterAndSelfLeave)
{
    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"conf-1";
    ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(3); }));
    EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_INMEETING);
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 1u);
    // The text of the in-meeting status is the channel id from the join answer, not the meeting id
    // "conf-1" given to start.
    EXPECT_EQ(statuses[0].text, "room-1");
    auto events = callback.eventsCopy();
    EXPECT_NE(std::find(events.begin(), events.end(), "begin"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "result(1,0)"), events.end());

    auto* roster = service->participantsController();
    RosterListener rosterListener;
    // The listener is attached after the join, so it does not hear of the local user and the first
    // join it records is Bob's.
    roster->setEvent(&rosterListener);
    ASSERT_NE(roster->getMyself(), nullptr);
    EXPECT_TRUE(roster->amITheHost());

    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser("u2-pc", "guest", "Bob", 100), 0); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserInfoUpdate("u2-pc", "nickname", "Bobby", false); });
    adapter.drain();
    EXPECT_EQ(roster->size(), 2);
    // The lookup ignores case: the user joined as "u2-pc" and is found as "U2-PC".
    EXPECT_EQ(std::wstring(roster->getByUserID(L"U2-PC")->getUserName()), L"Bobby");
    // Bob's arrival plays the one tone, while the local user's own join plays none.
    EXPECT_EQ(workflow.count("playRing(1)"), 1);
    {
        std::lock_guard<std::mutex> guard(rosterListener.lock);
        ASSERT_EQ(rosterListener.joined.size(), 1u);
        EXPECT_EQ(rosterListener.lastSize, 2u);
        ASSERT_EQ(rosterListener.renamed.size(), 1u);
    }

    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserOffline("u2-pc", 0); });
    adapter.drain();
    EXPECT_EQ(roster->size(), 1);
    {
        std::lock_guard<std::mutex> guard(rosterListener.lock);
        ASSERT_EQ(rosterListener.left.size(), 1u);
        // The name is the one from the rename, so the departing record was still complete and up
        // to date when the callback ran.
        EXPECT_EQ(rosterListener.leftName, L"Bobby");
    }

    EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, L"bye"), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
    // The reason "bye" given to leave is not passed on: the callback gets the fixed text for a
    // leave the user asked for.
    EXPECT_EQ(callback.leaveReasons[0], L"self leave");
    // The callback must run on the main thread, whichever thread finished the leave.
    EXPECT_TRUE(callback.leaveOnMainThread);
    EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);
    EXPECT_FALSE(listener.sawStatus(7)) << "a self leave is not reported as an end";
    EXPECT_EQ(roster->size(), 0);
}

TEST_F(MeetingFixture, AJoinReportedBeforeStartReturnsStaysInMeeting)
{
    FakeRtcAdapter::JoinScript failing;
    failing.succeed = false;
    // The joined row has to come first: it uses the script from SetUp, which the second row then
    // replaces with the failing one.
    const struct {
        bool succeed;
        int status;
    } rows[] = {{true, ZUVSDK::MEETING_STATUS_INMEETING}, {false, ZUVSDK::MEETING_STATUS_FAILED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.succeed ? "joined" : "failed");
        if (!row.succeed)
            adapter.setJoinScript(failing);
        // The RTC's answer is now handled while start is still running. If start set the
        // connecting status afterwards, it would overwrite the result and the meeting would seem
        // to hang.
        workflow.reportJoinBeforeStartReturns = true;
        ZUVSDK::tagMeetingStartParam start;
        start.meetingId = L"conf-1";
        ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        EXPECT_EQ(service->getMeetingStatus(), row.status) << "the status the RTC report set is kept";
        if (row.succeed) {
            // The successful row has to leave again, or the start of the next row would find a
            // meeting still running.
            service->leave(ZUVSDK::LEAVE_MEETING, L"");
            ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
        }
    }
}

TEST_F(MeetingFixture, SecondJoinAndSecondSuccessReportAreRefused)
{
    startAndJoin();
    ZUVSDK::tagMeetingJoinParam join;
    join.meetingId = L"conf-2";
    // A join during a meeting is refused before it gets to the workflow. A start in the same state
    // is treated differently below: it returns success but changes nothing.
    EXPECT_EQ(service->join(join), ZUVSDK::SDKERR_REFUSED);
    EXPECT_EQ(workflow.count("join"), 0);

    ZUVSDK::tagMeetingStartParam again;
    again.meetingId = L"conf-2";
    EXPECT_EQ(service->start(again), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("start"), 1) << "start while in a meeting only logs";

    zuv::rtc::ChannelInfo channel;
    zuv::rtc::copyText(channel.channelId, "other");
    auto self = makeUser("u9-pc", "guest", "X", 1);
    // A second success report for another room and another user must not replace the running
    // meeting. The roster keeps its one record, and no second in-meeting status is sent.
    adapter.fire([=](ZUVSDK::IRtcSDKEventHandler& h) { h.onJoinChannelSuccess(channel, self, 0); });
    adapter.drain();
    EXPECT_EQ(service->participantsController()->size(), 1);
    EXPECT_EQ(listener.statusesCopy().size(), 1u);
}

TEST_F(MeetingFixture, OneEndReportPerMeetingAndForcedMuteAtJoin)
{
    FakeRtcAdapter::JoinScript script;
    zuv::rtc::copyText(script.channel.channelId, "room-1");
    script.channel.forceAudioMuted = true;
    script.user = makeUser("u1-pc", "guest", "Alice", 50);
    adapter.setJoinScript(script);

    HostMuteListener audio;
    // The forced mute comes with the join answer, so the audio listener has to be attached before
    // the meeting starts.
    service->getMeetingAudioController()->setEvent(&audio);

    startAndJoin();
    // The mute may be told a little after the in-meeting status, hence the wait rather than a
    // direct check.
    EXPECT_TRUE(waitUntil([&] { return audio.mutedByHost.load(); }));

    // Three endings arrive in a row: an interruption, a failed connection and the channel left.
    // The first one sets the status 7 and its text, and the other two must add nothing, so with
    // the in-meeting status there are two reports in all.
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(1, 2); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(5, 4); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    adapter.drain();
    auto statuses = listener.statusesCopy();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1].status, 7);
    EXPECT_EQ(statuses[1].text, "server interrupted");
    EXPECT_EQ(statuses[1].code, 7);
    EXPECT_EQ(service->participantsController()->size(), 0);
}

// A rejoin after the conference forgot the client: a forced mute is the host's unless the rejoin
// itself came with the microphone off, whatever the first start had.
TEST_F(MeetingFixture, ARejoinGoesByItsOwnAudioOffForTheForcedMute)
{
    // The two flags are opposite in both rows, so a service that went by the start's flag instead
    // of the rejoin's would fail both of them.
    const struct {
        int startAudioOff, joinAudioOff;
        bool mutedByHost;
    } rows[] = {{1, 0, true}, {0, 1, false}};
    HostMuteListener heard[2];  // outlive the services that hold them
    for (const auto& row : rows) {
        SCOPED_TRACE(row.startAudioOff);
        // The old service must have no worker running when the next line destroys it.
        service->waitForWorkers();
        service = std::make_unique<CMeetingServiceImpl>();
        ZUVSDK::tagInitParam init;
        init.enableCustomizedUI = 1;
        service->initialize(init);
        // row is a reference into rows, so the difference of the addresses is its index, 0 or 1,
        // and each service gets a listener of its own.
        HostMuteListener& audio = heard[&row - rows];
        service->getMeetingAudioController()->setEvent(&audio);

        ZUVSDK::tagMeetingStartParam start;
        start.meetingId = L"conf-1";
        start.audioOff = static_cast<unsigned char>(row.startAudioOff);
        ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        // This new service has no meeting listener attached, so the test polls its status instead
        // of waiting for a report.
        ASSERT_TRUE(waitUntil([&] { return service->getMeetingStatus() == ZUVSDK::MEETING_STATUS_INMEETING; }));
        // Reason 12 under state 1 ends the meeting with the demand to rejoin, which frees the
        // service to accept the join below.
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(1, 12); });
        adapter.drain();
        ASSERT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_ENDED);

        ZUVSDK::tagMeetingJoinParam join;
        join.meetingId = L"conf-1";
        join.audioOff = static_cast<unsigned char>(row.joinAudioOff);
        ASSERT_EQ(service->join(join), ZUVSDK::SDKERR_SUCCESS);
        // The answer to the rejoin is fired by hand so that it can carry the forced mute, which
        // the script for the first join does not have.
        zuv::rtc::ChannelInfo channel;
        zuv::rtc::copyText(channel.channelId, "room-1");
        channel.forceAudioMuted = true;
        adapter.fire([channel](ZUVSDK::IRtcSDKEventHandler& h) {
            h.onJoinChannelSuccess(channel, makeUser("u1-pc", "guest", "Alice", 50), 0);
        });
        adapter.drain();
        ASSERT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_INMEETING);
        // The second row expects that no host mute came. That can only be judged once the workers
        // have nothing left to report.
        service->waitForWorkers();
        EXPECT_EQ(audio.mutedByHost.load(), row.mutedByHost);
    }
}

TEST_F(MeetingFixture, RecordsStayReadableWhileTheRosterIsCleared)
{
    startAndJoin();
    for (int i = 0; i < 20; ++i) {
        std::string id = remoteId(i);
        adapter.fire([id](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser(id.c_str(), "guest", "Remote"), 0); });
    }
    adapter.drain();
    auto* roster = service->participantsController();
    std::vector<ZUVSDK::IParticipantInfo*> held;
    roster->getPage(held, 0, 100);
    // The 20 remote users and the local one make 21 records, all within the requested 100. The
    // test keeps plain pointers to them, as a user interface would.
    ASSERT_EQ(held.size(), 21u);

    // The UI thread keeps reading while the callback queue renames, removes and finally clears.
    std::atomic<bool> stop{false};
    // The reader takes no lock and never asks whether a record is still in the roster. Records
    // therefore have to stay in memory with readable texts after they were renamed or removed. The
    // sum gives the loop a result to check.
    std::thread reader([&] {
        size_t chars = 0;
        while (!stop) {
            for (auto* p : held) {
                chars += wcslen(p->getUserName()) + wcslen(p->getUserId());
                chars += p->isHost() ? 1 : 0;
            }
        }
        EXPECT_GT(chars, 0u);
    });
    for (int i = 0; i < 20; ++i) {
        std::string id = remoteId(i);
        adapter.fire([id](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserInfoUpdate(id, "nickname", std::string("Renamed-").append(id), false); });
        // Users with odd numbers leave one by one, while the even ones stay until the channel is
        // left. Both ways out of the roster are thus taken while the reader runs.
        if (i % 2)
            adapter.fire([id](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserOffline(id, 0); });
    }
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    adapter.drain();
    // The roster is empty by now. The pause lets the reader go over the removed records a few more
    // times.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The flag has to be set before join, as the reader's loop has no other end.
    stop = true;
    reader.join();
    // The roster no longer lists anyone, yet the pointers taken before must still lead to readable
    // records.
    EXPECT_EQ(roster->size(), 0);
    EXPECT_EQ(roster->getMyself(), nullptr);
    for (auto* p : held)
        EXPECT_NE(p->getUserId(), nullptr);
}

TEST_F(MeetingFixture, LeaveBeforeJoinAndFailedStart)
{
    // The workflow turns the start down. The service has to return that same error, go back to
    // idle and not tell the callback that a meeting begins.
    workflow.startResult = ZUVSDK::SDKERR_NOT_INITIALIZED;
    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"conf-1";
    EXPECT_EQ(service->start(start), ZUVSDK::SDKERR_NOT_INITIALIZED);
    EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);
    auto events = callback.eventsCopy();
    EXPECT_EQ(std::find(events.begin(), events.end(), "begin"), events.end());

    // Leaving without a meeting still succeeds and is told to the callback, with an empty reason,
    // so a closing window can rely on the callback. The workflow is not asked to leave, as there
    // is nothing to leave.
    EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, nullptr), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
    EXPECT_EQ(callback.leaveReasons[0], L"");
    EXPECT_EQ(workflow.count("leave"), 0);
}

// Closing the window while joining: the join that still succeeds leaves the channel again, unseen,
// also when the close comes while the success is being handled.
TEST_F(MeetingFixture, AJoinThatSucceedsAfterTheLeaveLeavesTheChannel)
{
    const struct {
        const char* name;
        bool duringSuccess;
    } rows[] = {{"leave before the success", false}, {"leave while the success runs", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Calls and events of the row before are dropped, because the checks below count from
        // zero.
        adapter.clearCalls();
        callback.clear();
        workflow.joinOnStart = false;
        ZUVSDK::tagMeetingStartParam start;
        start.meetingId = L"conf-1";
        ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        ASSERT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_CONNECTING);
        auto leave = [&] { EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, nullptr), ZUVSDK::SDKERR_SUCCESS); };
        // In this row the leave is called from inside onJoined, when the service has already begun
        // to handle the success. In the other row it is completely finished before the success is
        // fired.
        if (row.duringSuccess)
            workflow.onJoinedHook = [&] {
                workflow.onJoinedHook = nullptr;
                leave();
            };
        else {
            leave();
            ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
        }

        zuv::rtc::ChannelInfo channel;
        zuv::rtc::copyText(channel.channelId, "room-1");
        adapter.fire([channel](ZUVSDK::IRtcSDKEventHandler& h) {
            h.onJoinChannelSuccess(channel, makeUser("u1-pc", "presenter", "Alice", 50), 0);
        });
        // The late success has put the client into a channel nobody wants any more, so the service
        // must leave it by itself. The test waits for that call before it checks the rest.
        ASSERT_TRUE(adapter.waitForCall("leaveChannel"));
        adapter.drain();
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
        EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);
        EXPECT_TRUE(listener.statusesCopy().empty());
        // A success after the leave is dropped before the workflow hears of it. In the other row
        // onJoined is the very place where the leave happens, so it is counted once.
        EXPECT_EQ(workflow.count("onJoined"), row.duringSuccess ? 1 : 0);
        EXPECT_EQ(workflow.count("cancelJoin"), 1);  // the worker is told to stop short of the channel
        EXPECT_EQ(service->participantsController()->size(), 0);
        EXPECT_EQ(service->participantsController()->getMyself(), nullptr);
        auto events = callback.eventsCopy();
        // The callback must not be told of a successful join, even in the row where the success
        // was half handled.
        EXPECT_EQ(std::find(events.begin(), events.end(), "result(1,0)"), events.end());

        // The next meeting joins and ends as usual.
        workflow.joinOnStart = true;
        startAndJoin();
        // The channel is left here without a call to leave, so this ending is reported with status
        // 7, unlike a self leave.
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
        ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(7); }));
        adapter.drain();
        // The next row expects no status at all, and its startAndJoin must wait for a fresh status
        // 3.
        listener.clear();
        workflow.clear();
    }
}

// Closing the window while joining, then the join failing in the RTC (a login that timed out, a
// refused token): nobody is told of a failure, and the next start or join is not taken for one still
// running.
TEST_F(MeetingFixture, AJoinThatFailsAfterTheLeaveLeavesTheNextStartFree)
{
    const struct {
        const char* name;
        int reason;
        bool joinNext;
    } rows[] = {{"failed, then started", 4, false}, {"interrupted, then joined", 2, true}, {"room full", 17, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        adapter.clearCalls();
        callback.clear();
        listener.clear();
        workflow.clear();
        ZUVSDK::tagMeetingStartParam start;
        startAndLeaveWhileJoining(start);

        const int reason = row.reason;
        adapter.fire([reason](ZUVSDK::IRtcSDKEventHandler& h) {
            // For reason 4 an error is reported first and the connection state after it. Both have
            // to be swallowed, since the user has already left.
            if (reason == 4)
                h.onError(17, "Join channel failed");
            h.onConnectionStateChanged(5, reason);
        });
        adapter.drain();
        service->waitForWorkers();
        EXPECT_TRUE(listener.statusesCopy().empty());
        EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);

        // The counts below should show just the next attempt. If the service still took the old
        // join for running, join would be refused, and start would return success without reaching
        // the workflow, which only the count reveals.
        workflow.clear();
        if (row.joinNext) {
            ZUVSDK::tagMeetingJoinParam join;
            join.meetingId = L"conf-2";
            ASSERT_EQ(service->join(join), ZUVSDK::SDKERR_SUCCESS);
            EXPECT_EQ(workflow.count("join"), 1);
        } else {
            ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
            EXPECT_EQ(workflow.count("start"), 1);
        }
        ASSERT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_CONNECTING);

        // That meeting's own failure is still told.
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(5, 4); });
        ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(6); }));
        EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, nullptr), ZUVSDK::SDKERR_SUCCESS);
        // One leave comes from the helper and one from the line above, so the callback has heard
        // of two in this row.
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 2; }));
        adapter.drain();
        service->waitForWorkers();
    }
}

// Closing the window while joining, then starting or joining again at once: the first join's success,
// come late, is not the new meeting, and the new join's own success is.
TEST_F(MeetingFixture, AnEarlierJoinsLateSuccessIsNotTheNextMeeting)
{
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "joined again" : "started again");
        ZUVSDK::tagMeetingStartParam start;
        startAndLeaveWhileJoining(start);
        // The id has to be read now, because the next start or join puts its own id in its place.
        const uint64_t cancelledJoin = workflow.joinId;
        if (again) {
            ZUVSDK::tagMeetingJoinParam join;
            join.meetingId = L"conf-2";
            ASSERT_EQ(service->join(join), ZUVSDK::SDKERR_SUCCESS);
        } else {
            ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
        }
        ASSERT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_CONNECTING);
        workflow.clear();

        // The join id carried in the channel data tells the service which attempt a success
        // belongs to. Both successes are otherwise alike apart from the room name.
        auto succeed = [&](uint64_t joinId, const char* room) {
            zuv::rtc::ChannelInfo channel;
            zuv::rtc::copyText(channel.channelId, room);
            channel.joinId = joinId;
            adapter.fire([channel](ZUVSDK::IRtcSDKEventHandler& h) {
                h.onJoinChannelSuccess(channel, makeUser("u1-pc", "presenter", "Alice", 50), 0);
            });
            adapter.drain();
        };
        // The cancelled join succeeds while the new one is still connecting. Taken for the new
        // meeting, it would put the user into "room-old", so status, listener and roster must all
        // stay as they were.
        succeed(cancelledJoin, "room-old");
        EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_CONNECTING);
        EXPECT_TRUE(listener.statusesCopy().empty());
        EXPECT_EQ(workflow.count("onJoined"), 0);  // the record keeps no channel of the old join
        EXPECT_EQ(workflow.count("leave"), 0);     // nor is the new meeting's leave spent on it
        EXPECT_EQ(service->participantsController()->size(), 0);

        // workflow.joinId now holds the id of the second attempt, so this success is accepted and
        // its room name becomes the text of the single status.
        succeed(workflow.joinId, "room-1");
        ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(3); }));
        auto statuses = listener.statusesCopy();
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].text, "room-1");
        EXPECT_EQ(service->participantsController()->size(), 1);

        EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, nullptr), ZUVSDK::SDKERR_SUCCESS);
        // The leave reaches the workflow once, for the meeting that was really joined.
        EXPECT_EQ(workflow.count("leave"), 1);
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 2; }));
        adapter.drain();
        listener.clear();
        callback.clear();
        adapter.clearCalls();
    }
}

// A leave the RTC refuses (error 10011) fails the meeting and the window leaves again; the
// channel-left report that still comes, before or after that second leave ran, ends nothing twice.
TEST_F(MeetingFixture, AFailedLeaveEndsTheMeetingOnce)
{
    // The fake no longer answers a leave with a channel-left report, so the test can fire that
    // report at the moment it chooses.
    workflow.leaveChannelOnLeave = false;
    for (bool channelLeftFirst : {true, false}) {
        SCOPED_TRACE(channelLeftFirst ? "channel left before the second leave ran" : "channel left after it");
        callback.clear();
        listener.clear();
        startAndJoin();
        EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, L"bye"), ZUVSDK::SDKERR_SUCCESS);
        // The RTC refuses the leave. This turns the running leave into a failed meeting with
        // status 6, and the window then calls leave a second time.
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onError(10011, ""); });
        ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(6); }));
        EXPECT_EQ(service->leave(ZUVSDK::LEAVE_MEETING, L"failed"), ZUVSDK::SDKERR_SUCCESS);
        // The second leave finishes while waitUntil runs. Firing and draining before that wait
        // puts the channel-left report ahead of it, and firing after the wait puts the report
        // behind.
        if (channelLeftFirst) {
            adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
            adapter.drain();
        }
        // The wait accepts more than one callback, so that a double report is caught by the exact
        // count below and not by a timeout here.
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() >= 1; }));
        if (!channelLeftFirst) {
            adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
            adapter.drain();
        }
        // A second leave callback could still be waiting in the main thread's event queue. Running
        // the queue first makes the count of 1 meaningful.
        QCoreApplication::processEvents();
        EXPECT_EQ(callback.leaveCount(), 1);
        // The meeting was already reported as failed, so the late channel-left report must not add
        // an end.
        EXPECT_FALSE(listener.sawStatus(7));
        EXPECT_EQ(service->getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);
    }
}

}  // namespace
