/*
 * Takes one meeting from initSDK to unInitSDK: a join, a second participant, a self leave and
 * engine reports after the shutdown. The engine's side comes from the join script and from events
 * fired on the adapter, and the results are read from the recording listener, the callback and the
 * roster.
 */
#include "FakeWorkflow.h"
#include "TestHelpers.h"

#include <zuvsdk/ZuvSdk.h>

#include <gtest/gtest.h>

namespace zuv::test {
// Set when the adapter maker runs, and null until then.
extern std::atomic<FakeRtcAdapter*> g_roadAdapter;
}

using namespace zuv::test;

namespace {

// Entry points, meeting service and the real workflow manager; only the RTC engine is scripted.
TEST(WorkflowRoad, StartWithAReadyTokenJoinsAndASelfLeaveEndsOnTheMainThread)
{
    FakeRtcAdapter* adapter = g_roadAdapter.load();
    ASSERT_NE(adapter, nullptr);
    FakeRtcAdapter::JoinScript script;
    zuv::rtc::copyText(script.channel.channelId, "room-7");
    script.user = makeUser("rtc-user-5", "presenter", "Alice", 10);
    adapter->setJoinScript(script);

    ZUVSDK::tagInitParam init;
    init.enableCustomizedUI = 1;
    init.strAppName = L"ZUVMeeting";
    init.strEnvironment = L"pre";
    ASSERT_EQ(initSDK(init), ZUVSDK::SDKERR_SUCCESS);
    ZUVSDK::IMeetingService* service = nullptr;
    getMeetingService(&service);
    ASSERT_NE(service, nullptr);
    ZUVSDK::IAuthServiceExt* auth = nullptr;
    getAuthService(&auth);
    EXPECT_NE(auth, nullptr);
    RecordingMeetingListener listener;
    RecordingCallback callback;
    service->setEvent(&listener);
    service->setInMeetingServiceCallback(&callback);

    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"42";
    start.channelToken = L"ready-token";
    start.userId = L"rtc-user-5";
    start.displayMode = 1;
    ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(3); }, 60000));
    // The first status carries the script's channel id, room-7, and not the meetingId 42 given to
    // start.
    EXPECT_EQ(listener.statusesCopy()[0].text, "room-7");
    auto* roster = service->getMeetingParticipantsController();
    ASSERT_NE(roster->getMyself(), nullptr);
    EXPECT_TRUE(roster->amITheHost());

    adapter->fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser("rtc-user-6", "guest", "Bob", 20), 0); });
    // The join report goes through the adapter's queue; without draining it the roster could still
    // hold one entry.
    adapter->drain();
    EXPECT_EQ(roster->size(), 2);

    service->leave(ZUVSDK::LEAVE_MEETING, L"");
    ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }, 60000));
    EXPECT_EQ(callback.leaveReasons[0], L"self leave");
    EXPECT_TRUE(callback.leaveOnMainThread);
    EXPECT_FALSE(listener.sawStatus(7));

    EXPECT_EQ(unInitSDK(), ZUVSDK::SDKERR_SUCCESS);
    adapter->fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser("late"), 0); });
    adapter->fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    // Runs the late reports while listener and callback still exist, as both are locals of this
    // test.
    adapter->drain();
}

}  // namespace
