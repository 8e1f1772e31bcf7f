#pragma once

#include <zuvsdk/IParticipantInfo.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <string>
#include <vector>

namespace zuv::rtc {
struct UserInfo;
}

namespace ZUVSDK {

class IMeetingParticipantsCtrlEvent {
public:
    virtual ~IMeetingParticipantsCtrlEvent() = default;
    virtual void onUserJoin(std::vector<IParticipantInfo*>& list, const wchar_t* userId, const wchar_t* text) = 0;
    virtual void onUserLeft(std::vector<IParticipantInfo*>& list, const wchar_t* userId, const wchar_t* meetingUid) = 0;
    virtual void onHostChangeNotification(const wchar_t* userId) = 0;
    virtual void onLowOrRaiseHandStatusChanged(const wchar_t* userId, bool lowered, bool flag) = 0;
    virtual void onUserNameChanged(const wchar_t* userId, const wchar_t* newName) = 0;
    virtual void onUserApplyLink(const char* text) = 0;
    virtual void onUserApplyUnlink(const char* text) = 0;
    virtual void onIsOnStageChanged(const wchar_t* userId, bool onStage) = 0;
    virtual void onAuthorizedChnaged(const wchar_t* userId, bool authorized) = 0;
    virtual void onMuteChatChanged(const wchar_t* userId, bool whiteMute, bool blackMute) = 0;
    virtual void onRewardChanged(const wchar_t* userId, int reward) = 0;
    virtual void onUserRoleChanged(const wchar_t* userId) = 0;
    virtual void onLinkStatusChanged(LinkStatus status) = 0;
    virtual void onNetworkQualityChanged(const wchar_t* userId, int quality) = 0;
    virtual void onPhoneCallStatusChanged(const wchar_t* userId, bool inCall) = 0;
    virtual void onUserClientTypeChanged(const wchar_t* userId, int clientType) = 0;
    virtual void onListParticipantData(const wchar_t* request, const wchar_t* data) = 0;
};

// The roster and the participant operations. Record pointers handed out stay valid for the life of
// the controller.
class IMeetingParticipantsController {
public:
    virtual ~IMeetingParticipantsController() = default;
    virtual SDKError setEvent(IMeetingParticipantsCtrlEvent* listener) = 0;
    virtual IParticipantInfo* getByUserID(const wchar_t* userId) = 0;
    virtual IParticipantInfo* getByIndex(int index) = 0;
    virtual IParticipantInfo* getMyself() = 0;
    virtual const wchar_t* getAttendeeUserName(const wchar_t* userId) = 0;
    virtual SDKError getPage(std::vector<IParticipantInfo*>& out, int offset, int limit) = 0;
    virtual int size() = 0;
    virtual SDKError lowerAllHands() = 0;
    virtual SDKError changeUserName(const wchar_t* userId, const wchar_t* newName, bool saveToAccount) = 0;
    virtual SDKError lowerHand(const wchar_t* userId) = 0;
    virtual SDKError raiseHand() = 0;
    virtual SDKError makeHost(const wchar_t* userId) = 0;
    virtual SDKError reclaimHost() = 0;
    virtual SDKError expelUser(const wchar_t* userId, ExpelType type, const wchar_t* text) = 0;
    virtual SDKError downstage(const wchar_t* userId, bool onStage) = 0;
    virtual SDKError downstageAll() = 0;
    virtual SDKError authorize(const wchar_t* userId, bool authorized) = 0;
    virtual SDKError reward(const wchar_t* userId, int count) = 0;
    virtual SDKError getParticipantsData(const wchar_t* request) = 0;
    virtual bool amITheHost() = 0;
    virtual bool isMeetingHost(const wchar_t* userId) = 0;
    virtual bool isMeetingCreator(const wchar_t* userId) = 0;
};

// The operations the meeting service drives from the RTC callback queue.
class IMeetingParticipantsControllerExt : public IMeetingParticipantsController {
public:
    virtual void clearParticipantsData() = 0;
    virtual IParticipantInfo* getSharingUser(const wchar_t* userId) = 0;
    virtual bool getByMeetingUid(std::vector<IParticipantInfo*>& out, const wchar_t* meetingUid) = 0;
    virtual IParticipantInfo* getByParticipantId(const std::wstring& participantId) = 0;
    virtual bool addCastParticipant(std::string userId, std::string streamId) = 0;
    virtual bool removeCastParticipant(std::string userId, std::string streamId) = 0;
    virtual bool addParticipant(const zuv::rtc::UserInfo& info, bool isLocalUser) = 0;
    virtual bool removeParticipant(const char* userId) = 0;
    virtual void onUserJoin(const zuv::rtc::UserInfo& info, bool notify) = 0;
    virtual void onUserLeave(const char* userId, int reason) = 0;
    virtual void notifyUserAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed) = 0;
    virtual void notifyUserVideoStatusChanged(const char* userId, const char* deviceId, DeviceStatus& status) = 0;
    virtual void notifyRoleChanged(const char* userId, const char* role) = 0;
    virtual void notifyHostChanged(const char* userId, const char* role) = 0;
    virtual void notifyUserNameChanged(const char* userId, const char* name) = 0;
    virtual void notifyUserHandRaiseChanged(const char* userId, bool raised, bool flag) = 0;
    virtual bool isMeTheCreator() = 0;
};

}  // namespace ZUVSDK
