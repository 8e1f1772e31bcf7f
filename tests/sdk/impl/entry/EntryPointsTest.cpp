/*
 * Calls the SDK's entry points against a scripted workflow and RTC adapter, with an auth service
 * that does little beyond counting its live instances. The fixture installs the factories for that
 * auth service before a test and takes them out after it. One test initialises twice and checks
 * that a single set of services results; the other shuts the SDK down while engine callbacks are
 * queued, keeps firing them, and initialises again. What the services asked of the workflow is
 * read back from its call log, so the expectations depend on the strings recorded there.
 */
#include "FakeWorkflow.h"
#include "TestHelpers.h"

#include <entry/SdkEntry.h>

#include <zuvsdk/ZuvSdk.h>

#include <gtest/gtest.h>

using namespace zuv::test;

namespace {

struct FakeAuth final : ZUVSDK::IAuthServiceExt {
    using SDKError = ZUVSDK::SDKError;
    // Shared by all instances and never reset, so an instance leaked by one test would also upset
    // the counts of the next.
    static inline int alive = 0;
    FakeAuth() { ++alive; }
    ~FakeAuth() { --alive; }
    SDKError setEvent(ZUVSDK::IAuthServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    SDKError SDKAuth(ZUVSDK::tagAuthParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    int getAuthResult() override { return 0; }
    void* getSDKIdentity() override { return nullptr; }
    SDKError login(ZUVSDK::tagLoginParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    SDKError logOut() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IAccountInfo* getAccountInfo() override { return nullptr; }
    ZUVSDK::LOGINSTATUS getLoginStatus() override { return ZUVSDK::LOGIN_IDLE; }
    const wchar_t* getUCKey() override { return L""; }
    const wchar_t* getUCAuth(const wchar_t*) override { return L""; }
    uint64_t getServerTime() override { return 0; }
    int getLoginType() override { return 0; }
    std::string getMoxAppID() override { return {}; }
    void getLastError(std::string&, std::string&) override {}
    std::string getAuthorization(std::string, std::string) override { return {}; }
};

struct EntryPoints : ::testing::Test {
    FakeRtcAdapter adapter;
    // Declared after the adapter because it keeps the adapter's address: members are destroyed in
    // reverse order, so the workflow goes first.
    FakeWorkflow workflow{&adapter};

    void SetUp() override
    {
        ZUVSDK::SdkServiceFactories factories;
        factories.createAuthService = [] { return new FakeAuth(); };
        // Deletes through the concrete type so that ~FakeAuth runs and lowers the count.
        factories.destroyAuthService = [](ZUVSDK::IAuthServiceExt* s) { delete static_cast<FakeAuth*>(s); };
        ZUVSDK::setSdkServiceFactories(factories);
    }
    void TearDown() override
    {
        // Has to run before the factories are cleared, while the function that deletes the auth
        // service is still installed.
        unInitSDK();
        ZUVSDK::setSdkServiceFactories({});
    }
};

TEST_F(EntryPoints, InitTwiceCreatesOnceAndHandsOutTheSameServices)
{
    ZUVSDK::tagInitParam init;
    init.enableCustomizedUI = 1;
    EXPECT_EQ(initSDK(init), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(initSDK(init), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(FakeAuth::alive, 1);
    EXPECT_EQ(workflow.count("init"), 1) << "the meeting service is initialised once";
    // count matches by prefix, so a "setAuthService(null)" would be counted here as well.
    EXPECT_EQ(workflow.count("setAuthService"), 2);

    ZUVSDK::IAuthServiceExt* auth1 = nullptr;
    ZUVSDK::IAuthServiceExt* auth2 = nullptr;
    getAuthService(&auth1);
    getAuthService(&auth2);
    EXPECT_EQ(auth1, auth2);
    ZUVSDK::IMeetingService* meeting1 = nullptr;
    ZUVSDK::IMeetingService* meeting2 = nullptr;
    getMeetingService(&meeting1);
    getMeetingService(&meeting2);
    ASSERT_NE(meeting1, nullptr);
    EXPECT_EQ(meeting1, meeting2);
    ZUVSDK::ICustomizedUIMgr* ui = nullptr;
    createCustomizedUIMgr(&ui);
    EXPECT_NE(ui, nullptr);
    ZUVSDK::ILogService* log = nullptr;
    getLogService(&log);
    EXPECT_NE(log, nullptr);
    EXPECT_EQ(std::wstring(getVersion()), L"1.0.0.1010");
    EXPECT_EQ(getLastError(), ZUVSDK::SDKERR_SUCCESS);

    // The argument is null, yet the service held by the SDK goes: alive falls from 1 to 0. The
    // repeated call must change nothing more.
    destroyAuthService(nullptr);
    destroyAuthService(nullptr);
    EXPECT_EQ(FakeAuth::alive, 0);
    EXPECT_EQ(workflow.count("setAuthService(null)"), 1);
}

TEST_F(EntryPoints, LateRtcEventsAfterUnInitTouchNothing)
{
    ZUVSDK::tagInitParam init;
    init.enableCustomizedUI = 1;
    initSDK(init);
    ZUVSDK::IMeetingService* meeting = nullptr;
    getMeetingService(&meeting);
    RecordingMeetingListener listener;
    meeting->setEvent(&listener);
    meeting->getMeetingParticipantsController();
    // The handler gets here through the fake workflow, which passes on to the adapter what init or
    // setRtcEvent hands it.
    ASSERT_NE(adapter.handler(), nullptr);

    FakeRtcAdapter::JoinScript script;
    zuv::rtc::copyText(script.channel.channelId, "room-1");
    script.user = makeUser("u1-pc", "presenter", "Alice");
    // The script has to be in place before start, because the fake workflow joins through the
    // adapter inside that call.
    adapter.setJoinScript(script);
    ZUVSDK::tagMeetingStartParam start;
    start.meetingId = L"conf-1";
    meeting->start(start);
    ASSERT_TRUE(waitUntil([&] { return listener.sawStatus(3); }));

    // Keep the callback queue busy while the services go away, then keep reporting.
    for (int i = 0; i < 50; ++i)
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserJoined(makeUser("late-pc"), 0); });
    EXPECT_EQ(unInitSDK(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(FakeAuth::alive, 0);
    for (int i = 0; i < 50; ++i) {
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onUserOffline("late-pc", 0); });
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(5, 4); });
        adapter.fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    }
    // Lets the late reports run before the log is read; otherwise a call made by one still queued
    // would be missed.
    adapter.drain();
    EXPECT_EQ(workflow.count("uninit"), 1);
    EXPECT_EQ(workflow.count("setRtcEvent(null)"), 1);

    // A later initSDK builds and wires everything afresh.
    initSDK(init);
    EXPECT_EQ(FakeAuth::alive, 1);
    // The log was not cleared, so 2 is the first init plus this one.
    EXPECT_EQ(workflow.count("init"), 2);
}

}  // namespace
