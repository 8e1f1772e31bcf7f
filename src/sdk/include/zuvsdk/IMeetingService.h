#pragma once

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/ICustomizedUIMgr.h>
#include <zuvsdk/IMeetingAudioController.h>
#include <zuvsdk/IMeetingBreakoutRoomsController.h>
#include <zuvsdk/IMeetingChatController.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IMeetingLiveStreamController.h>
#include <zuvsdk/IMeetingParticipantsController.h>
#include <zuvsdk/IMeetingRecordingController.h>
#include <zuvsdk/IMeetingShareController.h>
#include <zuvsdk/IMeetingSyncController.h>
#include <zuvsdk/IMeetingUIController.h>
#include <zuvsdk/IMeetingVideoController.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/ITenantInfo.h>
#include <zuvsdk/SdkInit.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>
#include <string>

namespace ZUVSDK {

// Item configuration handed with a live-viewing start (start type 1).
struct tagItemConfigParam {
    const wchar_t* text = nullptr;
    bool flag = false;
};

// Input of start. The meeting id must not be null; other null texts count as empty.
struct tagMeetingStartParam {
    const wchar_t* meetingId = nullptr;
    const wchar_t* userName = nullptr;
    const wchar_t* attendeeKey = nullptr;
    const wchar_t* channelToken = nullptr;  // non-empty: join directly without the meeting server
    void* reserved1 = nullptr;
    const wchar_t* userId = nullptr;         // user id that goes with a ready channel token
    const wchar_t* joinAnswer = nullptr;     // join answer already obtained from the meeting server
    uint8_t videoOff = 0;
    uint8_t audioOff = 0;
    uint8_t reserved2 = 0;
    uint8_t dualStream = 0;
    uint8_t singleConnection = 0;
    uint8_t liveMode = 0;
    uint8_t reserved3 = 0;
    int32_t startType = 0;
    int32_t displayMode = 1;                 // 1: this (2-D) client joins
    tagItemConfigParam* itemConfig = nullptr;
};

struct tagMeetingJoinParam {
    const wchar_t* meetingId = nullptr;
    const wchar_t* userName = nullptr;
    const wchar_t* attendeeKey = nullptr;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
    void* reserved3 = nullptr;
    const wchar_t* joinAnswer = nullptr;
    uint8_t videoOff = 0;
    uint8_t audioOff = 0;
};

class IMeetingServiceEvent {
public:
    virtual void onMeetingStatusChanged(MeetingStatus status, const char* text, int code) = 0;
    virtual void onMeetingError(int code, const char* message) = 0;
    virtual void onRoomModeChanged(const char* mode, bool forceMode) = 0;
    virtual void onDisplayModeChanged(DisplayMode mode) = 0;
    virtual ~IMeetingServiceEvent() = default;
};

// The application's one callback object of the meeting service.
class IMeetingServiceCallback {
public:
    virtual ~IMeetingServiceCallback() = default;
    virtual void onJoinMeetingBegin() = 0;
    virtual void onJoinMeetingResult(bool success, int code) = 0;
    virtual void onLeaveMeeting(const wchar_t* reason) = 0;
    virtual void onUserNameChanged(const wchar_t* name) = 0;
    virtual void onUserJoined(const wchar_t* userId) = 0;
    virtual void onUserOffline(const wchar_t* userId) = 0;
    virtual void onReserved() {}  // never called
    virtual void onMeetingWindowShow() = 0;
};

class IMeetingService {
public:
    virtual ~IMeetingService() = default;
    virtual SDKError setEvent(IMeetingServiceEvent* listener) = 0;
    virtual SDKError join(tagMeetingJoinParam& param) = 0;
    virtual SDKError start(tagMeetingStartParam& param) = 0;
    virtual SDKError leave(LeaveMeetingCmd cmd, const wchar_t* reason) = 0;
    virtual MeetingStatus getMeetingStatus() = 0;
    virtual SDKError lockMeeting() = 0;
    virtual SDKError unlockMeeting() = 0;
    virtual bool isMeetingLocked() = 0;
    virtual IMeetingInfo* getMeetingInfo() = 0;
    virtual ITenantInfo* getTenantInfo() = 0;
    virtual IMeetingUIController* GetUIController() = 0;
    virtual IMeetingVideoController* getMeetingVideoController() = 0;
    virtual IMeetingShareController* getMeetingShareController() = 0;
    virtual IMeetingAudioController* getMeetingAudioController() = 0;
    virtual IMeetingRecordingController* getMeetingRecordingController() = 0;
    virtual IMeetingChatController* getMeetingChatController() = 0;
    virtual IMeetingParticipantsController* getMeetingParticipantsController() = 0;
    virtual IMeetingSyncController* getMeetingSyncController() = 0;
    virtual IMeetingLiveStreamController* getMeetingLiveStreamController() = 0;
    virtual IMeetingBreakoutRoomsController* GetMeetingBreakoutRoomsController() = 0;
    virtual void setInMeetingServiceCallback(IMeetingServiceCallback* callback) = 0;
    virtual IMeetingServiceCallback* getInMeetingServiceCallback() = 0;
    virtual SDKError changeRoomMode(RoomMode mode, bool sync) = 0;
    virtual const char* getJoinTicket(const char* meetingId) = 0;
    virtual SDKError switchDisplayMode(DisplayMode mode) = 0;
    virtual std::string getMeetingTypes() = 0;
    virtual bool start3DMeetingClient(std::string text, StartType type) = 0;
    virtual SDKError updateMeetingInfo(std::string extendJson) = 0;
};

class IMeetingServiceExt : public IMeetingService {
public:
    virtual bool isInMeeting() = 0;
    virtual void setMeetingError(int code, const char* message) = 0;
    virtual void setMeetingStatus(MeetingStatus status, const char* text, int code) = 0;
    virtual void setSettingService(ISettingService* service) = 0;
    virtual void setAuthService(IAuthServiceExt* service) = 0;
    virtual void setCustomizedUIMgr(ICustomizedUIMgr* manager) = 0;
};

}  // namespace ZUVSDK
