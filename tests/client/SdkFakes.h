/*
 * Calls that matter to the tests copy their parameters into public fields, and the answers are set
 * in other fields beforehand. Login, an accepted start and leave() each report from a new thread
 * kept in the threads list, so the caller must cope with an answer at any moment. A listener or
 * callback has to be registered before those calls, since it is used without a check. join() waits
 * for the threads and must run before the object they call goes away.
 */
#pragma once

// Fakes of the SDK layer's services for the in-meeting manager's tests: they record what they are
// given and call back from threads of their own, as the real services do.

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/IMeetingService.h>

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

// Login succeeds unless a test sets answer first. The -1 in environment and loginType means that
// SDKAuth or login was not called.
class FakeAuthService : public ZUVSDK::IAuthServiceExt
{
public:
    ZUVSDK::LOGINSTATUS answer = ZUVSDK::LOGIN_SUCCESS;
    ZUVSDK::IAuthServiceEvent* listener = nullptr;
    // Owned copies, so tests can read them after the caller's parameter structs are gone.
    std::wstring appId, loginServer, token, macKey, serverTime, meetingAuth;
    int environment = -1;
    int loginType = -1;
    std::vector<std::thread> threads;

    // Destroying a std::thread that was not joined ends the program, so the destructor waits too.
    ~FakeAuthService() { join(); }
    void join()
    {
        for (auto& t : threads) t.join();
        // Joined threads are dropped because joining one twice is an error; this makes repeated
        // join() calls harmless.
        threads.clear();
    }

    ZUVSDK::SDKError setEvent(ZUVSDK::IAuthServiceEvent* l) override
    {
        listener = l;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError SDKAuth(ZUVSDK::tagAuthParam& p) override
    {
        // A null pointer is stored as an empty string, as building a std::wstring from null is
        // undefined.
        appId = p.appId ? p.appId : L"";
        loginServer = p.loginServerUrl ? p.loginServerUrl : L"";
        environment = p.environment;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError login(ZUVSDK::tagLoginParam& p) override
    {
        loginType = p.type;
        token = p.authStr.accessToken;
        macKey = p.authStr.macKey;
        serverTime = p.authStr.serverTime;
        meetingAuth = p.authStr.meetingToken;
        // Listener and status are copied for the thread, so a test may change answer for the next
        // login while this one is still reporting.
        auto* l = listener;
        const auto status = answer;
        threads.emplace_back([l, status] { l->onLoginRet(status, nullptr, status == ZUVSDK::LOGIN_SUCCESS ? "" : "bad session"); });
        return ZUVSDK::SDKERR_SUCCESS;
    }
    int getAuthResult() override { return 0; }
    void* getSDKIdentity() override { return nullptr; }
    ZUVSDK::SDKError logOut() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IAccountInfo* getAccountInfo() override { return nullptr; }
    ZUVSDK::LOGINSTATUS getLoginStatus() override { return ZUVSDK::LOGIN_IDLE; }
    const wchar_t* getUCKey() override { return L""; }
    const wchar_t* getUCAuth(const wchar_t*) override { return L""; }
    uint64_t getServerTime() override { return 0; }
    // A fixed answer, independent of the type recorded in login().
    int getLoginType() override { return 3; }
    std::string getMoxAppID() override { return {}; }
    void getLastError(std::string&, std::string&) override {}
    std::string getAuthorization(std::string, std::string) override { return {}; }
};

// Two fields steer a join. startResult refuses it at once through the return value, while
// joinResult lets start() succeed and gives the outcome later through the callback.
class FakeMeetingService : public ZUVSDK::IMeetingService
{
public:
    ZUVSDK::IMeetingServiceCallback* callback = nullptr;
    int starts = 0;
    std::wstring meetingId, userName, attendeeKey;
    int videoOff = -1, audioOff = -1, dualStream = -1;
    bool joinResult = true;
    ZUVSDK::SDKError startResult = ZUVSDK::SDKERR_SUCCESS;
    std::vector<std::thread> threads;

    ~FakeMeetingService() { join(); }
    void join()
    {
        for (auto& t : threads) t.join();
        threads.clear();
    }
    // The meeting ends, reported from the service's own thread.
    void leave()
    {
        auto* cb = callback;
        threads.emplace_back([cb] { cb->onLeaveMeeting(L"left"); });
    }

    ZUVSDK::SDKError start(ZUVSDK::tagMeetingStartParam& p) override
    {
        // Counted and recorded before the refusal check, so a refused start also shows up in
        // starts and in the parameter fields.
        ++starts;
        meetingId = p.meetingId ? p.meetingId : L"";
        userName = p.userName ? p.userName : L"";
        attendeeKey = p.attendeeKey ? p.attendeeKey : L"";
        videoOff = p.videoOff;
        audioOff = p.audioOff;
        dualStream = p.dualStream;
        auto* cb = callback;
        if (startResult != ZUVSDK::SDKERR_SUCCESS) {
            // As the real service: the window is reported before the workflow refuses the start.
            cb->onMeetingWindowShow();
            return startResult;
        }
        // Copied for the same reason as the callback: the thread must not read fields that the
        // test may be changing.
        const bool ok = joinResult;
        // One thread makes all three calls, so their order is fixed: begin, window shown, result.
        // The window is reported even when joinResult is false.
        threads.emplace_back([cb, ok] {
            cb->onJoinMeetingBegin();
            cb->onMeetingWindowShow();
            cb->onJoinMeetingResult(ok, 0);
        });
        return ZUVSDK::SDKERR_SUCCESS;
    }
    void setInMeetingServiceCallback(ZUVSDK::IMeetingServiceCallback* c) override { callback = c; }
    ZUVSDK::IMeetingServiceCallback* getInMeetingServiceCallback() override { return callback; }

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    // Shares only its name with join() above; this one answers the SDK call and waits for no
    // thread.
    ZUVSDK::SDKError join(ZUVSDK::tagMeetingJoinParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    // Reports success without ending anything. To end the meeting a test calls leave() with no
    // arguments, which sends onLeaveMeeting.
    ZUVSDK::SDKError leave(ZUVSDK::LeaveMeetingCmd, const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::MeetingStatus getMeetingStatus() override { return ZUVSDK::MEETING_STATUS_IDLE; }
    ZUVSDK::SDKError lockMeeting() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError unlockMeeting() override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isMeetingLocked() override { return false; }
    ZUVSDK::IMeetingInfo* getMeetingInfo() override { return nullptr; }
    ZUVSDK::ITenantInfo* getTenantInfo() override { return nullptr; }
    ZUVSDK::IMeetingUIController* GetUIController() override { return nullptr; }
    // The controllers from here on are null, so code that needs one must get a fake for it before
    // it can be tested with this class.
    ZUVSDK::IMeetingVideoController* getMeetingVideoController() override { return nullptr; }
    ZUVSDK::IMeetingShareController* getMeetingShareController() override { return nullptr; }
    ZUVSDK::IMeetingAudioController* getMeetingAudioController() override { return nullptr; }
    ZUVSDK::IMeetingRecordingController* getMeetingRecordingController() override { return nullptr; }
    ZUVSDK::IMeetingChatController* getMeetingChatController() override { return nullptr; }
    ZUVSDK::IMeetingParticipantsController* getMeetingParticipantsController() override { return nullptr; }
    ZUVSDK::IMeetingSyncController* getMeetingSyncController() override { return nullptr; }
    ZUVSDK::IMeetingLiveStreamController* getMeetingLiveStreamController() override { return nullptr; }
    ZUVSDK::IMeetingBreakoutRoomsController* GetMeetingBreakoutRoomsController() override { return nullptr; }
    ZUVSDK::SDKError changeRoomMode(ZUVSDK::RoomMode, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    const char* getJoinTicket(const char*) override { return ""; }
    ZUVSDK::SDKError switchDisplayMode(ZUVSDK::DisplayMode) override { return ZUVSDK::SDKERR_SUCCESS; }
    std::string getMeetingTypes() override { return {}; }
    bool start3DMeetingClient(std::string, ZUVSDK::StartType) override { return false; }
    ZUVSDK::SDKError updateMeetingInfo(std::string) override { return ZUVSDK::SDKERR_SUCCESS; }
};
