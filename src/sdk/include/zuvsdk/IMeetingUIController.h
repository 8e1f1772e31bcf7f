#pragma once

#include <zuvsdk/SdkInit.h>
#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class ILogService;
class IAuthServiceExt;
class ISettingService;
class IMeetingService;
class ICustomizedUIMgr;

// The service set the meeting service hands to the meeting UI controller.
struct tagSDKEngine {
    ILogService* logService = nullptr;
    IAuthServiceExt* authService = nullptr;
    ISettingService* settingService = nullptr;
    IMeetingService* meetingService = nullptr;
    ICustomizedUIMgr* customizedUIMgr = nullptr;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
};

struct tagInvitedUser {
    const wchar_t* userId = nullptr;
    const wchar_t* userName = nullptr;
    const wchar_t* avatarUrl = nullptr;
};

// Listener handed to the UI controller; it has no operations.
class IMeetingUIControllerEvent {
protected:
    ~IMeetingUIControllerEvent() = default;
};

// The meeting UI of the application (no virtual destructor).
class IMeetingUIController {
public:
    virtual SDKError setEvent(IMeetingUIControllerEvent* listener) = 0;
    virtual SDKError setService(const tagInitParam& param, const tagSDKEngine& engine) = 0;
    virtual SDKError initMeetingUI(StartType type) = 0;
    virtual SDKError showMeetingUIWnd() = 0;
    virtual SDKError hideMeetingUIWnd() = 0;
    virtual SDKError showLivePlayerWnd(const wchar_t* text, bool flag) = 0;
    virtual SDKError showDeviceTestWnd() = 0;
    virtual SDKError closeMeetingUIWnd(bool flag) = 0;
    virtual SDKError backTo2DMeeting() = 0;
    virtual SDKError addParticipantInvited(tagInvitedUser* user) = 0;
    virtual SDKError updateUserInviteStatus(const wchar_t* userId, InviteStatus status) = 0;
    virtual SDKError getItemConfig() = 0;

protected:
    ~IMeetingUIController() = default;
};

// The SDK layer sits below the UI, so the application registers its exports getMeetingUIController and
// destoryMeetingUIController here (before initSDK). Without them the meeting runs without a UI controller.
using GetMeetingUIControllerFn = IMeetingUIController* (*)();
using DestroyMeetingUIControllerFn = void (*)();
void registerMeetingUIController(GetMeetingUIControllerFn get, DestroyMeetingUIControllerFn destroy);

}  // namespace ZUVSDK
