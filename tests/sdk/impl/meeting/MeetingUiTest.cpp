/*
 * Drives one meeting service through initialization, a live start, an ordinary start, a display
 * mode switch and leaving, with the UI controller, workflow and callback replaced by test doubles.
 * The service gets the fake UI controller through a registered factory, and the fake logs the
 * calls it receives. The test drains that log between steps and compares it whole and in order, so
 * an extra, missing or reordered window call fails close to its cause.
 */
#include "FakeWorkflow.h"
#include "TestHelpers.h"

#include <controllers/MeetingShareControllerImpl.h>
#include <entry/SdkEntry.h>
#include <meeting/CMeetingServiceImpl.h>

#include <gtest/gtest.h>

using namespace zuv::test;
using ZUVSDK::CMeetingServiceImpl;
using ZUVSDK::SDKError;

namespace {

class FakeUiController : public ZUVSDK::IMeetingUIController {
public:
    SDKError setEvent(ZUVSDK::IMeetingUIControllerEvent*) override { return log("setEvent"); }
    SDKError setService(const ZUVSDK::tagInitParam&, const ZUVSDK::tagSDKEngine& engine) override
    {
        meetingService = engine.meetingService;
        return log("setService");
    }
    SDKError initMeetingUI(ZUVSDK::StartType) override { return log("initMeetingUI"); }
    SDKError showMeetingUIWnd() override { return log("showMeetingUIWnd"); }
    SDKError hideMeetingUIWnd() override { return log("hideMeetingUIWnd"); }
    SDKError showLivePlayerWnd(const wchar_t*, bool) override { return log("showLivePlayerWnd"); }
    SDKError showDeviceTestWnd() override { return log("showDeviceTestWnd"); }
    SDKError closeMeetingUIWnd(bool flag) override { return log(flag ? "close(1)" : "close(0)"); }
    SDKError backTo2DMeeting() override { return log("backTo2DMeeting"); }
    SDKError addParticipantInvited(ZUVSDK::tagInvitedUser*) override { return log("invited"); }
    SDKError updateUserInviteStatus(const wchar_t*, ZUVSDK::InviteStatus) override { return log("inviteStatus"); }
    SDKError getItemConfig() override { return log("getItemConfig"); }

    // The success result is passed on by the interface methods, so the service never sees the UI
    // fail. The mutex allows for calls made off the test's thread.
    SDKError log(const char* call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
        return ZUVSDK::SDKERR_SUCCESS;
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Copying and clearing under one lock keeps a call logged meanwhile from being lost.
        auto out = calls;
        calls.clear();
        return out;
    }
    std::mutex lock;
    std::vector<std::string> calls;
    ZUVSDK::IMeetingService* meetingService = nullptr;
};

// A lambda without captures cannot reach the test's local controller, so the factory returns it
// through this pointer.
FakeUiController* g_ui = nullptr;
int g_destroyed = 0;

TEST(MeetingUi, StartShowsTheWindowOrTheLivePlayerAndLeaveClosesIt)
{
    FakeUiController ui;
    g_ui = &ui;
    // The second function only counts, because ui lives on the stack and must not be deleted.
    ZUVSDK::registerMeetingUIController([]() -> ZUVSDK::IMeetingUIController* { return g_ui; },
                                        [] { ++g_destroyed; });
    FakeWorkflow workflow;
    RecordingCallback callback;
    {
        // The inner scope destroys the service before g_destroyed is checked, while ui, workflow
        // and callback outlive it.
        CMeetingServiceImpl service;
        service.setInMeetingServiceCallback(&callback);
        ZUVSDK::tagInitParam init;
        service.initialize(init);
        EXPECT_EQ(ui.take(), (std::vector<std::string>{"setService", "setEvent"}));
        EXPECT_EQ(ui.meetingService, static_cast<ZUVSDK::IMeetingService*>(&service));
        EXPECT_EQ(service.GetUIController(), &ui);

        ZUVSDK::tagItemConfigParam item;
        ZUVSDK::tagMeetingStartParam live;
        live.meetingId = L"1";
        // Type 1 takes the live path: the player window opens and a result is reported, but no
        // workflow starts and the status stays idle.
        live.startType = 1;
        live.itemConfig = &item;
        EXPECT_EQ(service.start(live), ZUVSDK::SDKERR_SUCCESS);
        EXPECT_EQ(ui.take(), (std::vector<std::string>{"getItemConfig", "showLivePlayerWnd"}));
        EXPECT_EQ(service.getMeetingStatus(), ZUVSDK::MEETING_STATUS_IDLE);
        EXPECT_EQ(workflow.count("start"), 0);
        EXPECT_EQ(callback.eventsCopy(), std::vector<std::string>{"result(1,0)"});

        ZUVSDK::tagMeetingStartParam start;
        start.meetingId = L"1";
        EXPECT_EQ(service.start(start), ZUVSDK::SDKERR_SUCCESS);
        EXPECT_EQ(ui.take(), (std::vector<std::string>{"getItemConfig", "initMeetingUI", "showMeetingUIWnd"}));
        EXPECT_EQ(workflow.count("start"), 1);
        EXPECT_EQ(service.getMeetingStatus(), ZUVSDK::MEETING_STATUS_CONNECTING);

        // The 3-D client takes over: the window closes and the local share is tracked without events.
        service.setMeetingStatus(ZUVSDK::MEETING_STATUS_INMEETING, "", 0);
        service.switchDisplayMode(0);
        // Without this wait the log could be drained before close(0) is recorded, and the call
        // would turn up in a later batch.
        service.waitForWorkers();
        EXPECT_EQ(ui.take(), std::vector<std::string>{"close(0)"});
        EXPECT_EQ(service.displayMode(), 0);
        service.onLocalScreenCastStateChanged(2, 0);
        EXPECT_EQ(service.shareController()->getSharingStatus(), ZUVSDK::Sharing_Self_Send_Begin);
        service.onSwitchTo2D(true);
        // The log was last drained before the share change, so this exact match also shows that
        // the change made no UI call.
        EXPECT_EQ(ui.take(), std::vector<std::string>{"backTo2DMeeting"});

        service.leave(ZUVSDK::LEAVE_MEETING, L"x");
        service.onLeaveChannel();
        ASSERT_TRUE(waitUntil([&] { return callback.leaveCount() == 1; }));
        EXPECT_EQ(ui.take(), std::vector<std::string>{"close(1)"});
    }
    EXPECT_EQ(g_destroyed, 1) << "the service destroys the UI controller it obtained";
    // Clears the registration so that later tests in this process are not handed a pointer to this
    // test's ui.
    ZUVSDK::registerMeetingUIController(nullptr, nullptr);
}

}  // namespace
