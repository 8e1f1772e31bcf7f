// The conference manager on the real meeting service over the scripted RTC adapter: events raised
// on "webrtc.callback" reach the UI hubs on the main thread.

#include <FakeWorkflow.h>
#include <TestHelpers.h>
#include <gtest/gtest.h>
#include <meeting/CMeetingServiceImpl.h>

#include <QApplication>

#include <algorithm>

#include "AppData.h"
#include "ConferenceFakes.h"
#include "util/Singleton.h"

using namespace conference_test;
using zuv::test::FakeRtcAdapter;
using zuv::test::waitUntil;

namespace {

// Joins a real meeting service to a scripted adapter and swaps the three UI hubs for recorders
// that write to one shared log. A test starts a meeting, waits for its status entry, fires adapter
// events, drains them and then waits for the log, because the hubs are called later on the main
// thread. The manager and the hub slots outlive a test, so SetUp points them at this fixture's
// objects and TearDown must detach them before those objects go.
struct ConferenceOnSdk : ::testing::Test {
    FakeRtcAdapter adapter;
    zuv::test::FakeWorkflow workflow{&adapter};
    std::unique_ptr<ZUVSDK::CMeetingServiceImpl> service = std::make_unique<ZUVSDK::CMeetingServiceImpl>();
    // Declared before the recorders that are built on it, so it is also destroyed after them.
    CallLog log;
    RecordingRoster roster{log};
    RecordingMeetingHub meetingHub{log};
    RecordingApplyJoin apply{log};
    ConferenceManager* cm = ConferenceManager::getInstance();

    void SetUp() override
    {
        FakeRtcAdapter::JoinScript script;
        zuv::rtc::copyText(script.channel.channelId, "room-1");
        script.user = zuv::test::makeUser("u1-pc", "presenter", "Alice", 50);
        adapter.setJoinScript(script);
        ZUVSDK::tagInitParam init;
        init.enableCustomizedUI = 1;
        service->initialize(init);
        RosterService::setInstance(&roster);
        QMeetingService::setInstance(&meetingHub);
        ApplyJoinService::setInstance(&apply);
        Singleton<AppData>::instance()->meetingLeft = false;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = service.get();
        cm->init(init, engine);
        cm->reInit();
    }
    void TearDown() override
    {
        // Order matters: adapter events finish first, then the service's workers, so nothing new
        // is queued during the wait below.
        adapter.drain();
        service->waitForWorkers();
        // The condition never holds, so this waits out its full limit, letting late main-thread
        // calls land while service and hubs still exist.
        waitUntil([] { return false; }, 50);
        ZUVSDK::tagSDKEngine none;
        // An engine without a meeting service replaces the one that is about to be destroyed.
        cm->init(ZUVSDK::tagInitParam(), none);
        service.reset();
        RosterService::setInstance(nullptr);
        QMeetingService::setInstance(nullptr);
        ApplyJoinService::setInstance(nullptr);
    }
};

TEST_F(ConferenceOnSdk, CallbackQueueEventsReachTheHubsOnTheMainThread)
{
    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"conf-1";
    ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return log.has("meeting.status(3,room-1)"); }));

    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) {
        h.onUserJoined(zuv::test::makeUser("u2-pc", "guest", "Bob", 100), 0);
    });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserMuteAudio("u2-pc", true); });
    adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserOffline("u2-pc", 0); });
    adapter.drain();
    ASSERT_TRUE(waitUntil([&] { return log.has("roster.offline(u2-pc)"); }));
    const auto calls = log.take();
    // A call that was not logged gets the index one past the end. A missing join or mute therefore
    // fails one of the comparisons below, as the offline entry is known to be present.
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("roster.joined(u2-pc)"), at("roster.audio(u2-pc,1)"));
    EXPECT_LT(at("roster.audio(u2-pc,1)"), at("roster.offline(u2-pc)"));
    EXPECT_EQ(roster.lastRecord->userName.toStdString(), "Bob")
        << "the departing record was read while it existed";
    EXPECT_TRUE(log.allOnMainThread);
}

// The room's "changeLink" news (1 open, 0 closed, as the server keeps its link switch) sets every
// client's switch the same way.
TEST_F(ConferenceOnSdk, TheRoomsLinkStatusSetsTheSwitchTheSameWay)
{
    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"conf-1";
    ASSERT_EQ(service->start(start), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return log.has("meeting.status(3,room-1)"); }));
    // Clears the entries from starting the meeting, leaving the news to be judged alone.
    log.take();
    // The last status is a string, which must act like the number 1.
    for (const char* news : {R"({"status": 1})", R"({"status": 0})", R"({"status": "1"})"})
        adapter.fire([news](ZUVSDK::IRtcSDKEventHandler& h) { h.onOtherSignaling("changeLink", news); });
    adapter.drain();
    ASSERT_TRUE(waitUntil([&] {
        // Polls a copy, so the entries are still there for the final take.
        const auto calls = log.snapshot();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("apply.", 0) == 0; }) >= 3;
    }));
    std::vector<std::string> links;
    for (const std::string& c : log.take())
        if (c.rfind("apply.", 0) == 0) links.push_back(c);
    EXPECT_EQ(links, (std::vector<std::string>{"apply.link(1)", "apply.link(0)", "apply.link(1)"}));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
