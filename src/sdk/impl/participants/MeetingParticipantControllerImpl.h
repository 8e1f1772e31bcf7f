#pragma once

#include "Participant.h"

#include "../meeting/WorkerThreads.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingParticipantsController.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The roster. Queries and participant operations run on the UI thread; the add, remove, update and
// notify operations on the RTC callback queue. Records are shared: clearing the roster retires them
// instead of freeing them, so a record pointer a caller got from a lookup stays valid for the
// controller's life.
class MeetingParticipantControllerImpl : public ZUVSDK::IMeetingParticipantsControllerExt {
public:
    MeetingParticipantControllerImpl();
    ~MeetingParticipantControllerImpl() override;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingParticipantsCtrlEvent* listener) override;
    ZUVSDK::IParticipantInfo* getByUserID(const wchar_t* userId) override;
    ZUVSDK::IParticipantInfo* getByIndex(int index) override;
    ZUVSDK::IParticipantInfo* getMyself() override;
    const wchar_t* getAttendeeUserName(const wchar_t* userId) override;
    ZUVSDK::SDKError getPage(std::vector<ZUVSDK::IParticipantInfo*>& out, int offset, int limit) override;
    int size() override;
    ZUVSDK::SDKError lowerAllHands() override;
    ZUVSDK::SDKError changeUserName(const wchar_t* userId, const wchar_t* newName, bool saveToAccount) override;
    ZUVSDK::SDKError lowerHand(const wchar_t* userId) override;
    ZUVSDK::SDKError raiseHand() override;
    ZUVSDK::SDKError makeHost(const wchar_t* userId) override;
    ZUVSDK::SDKError reclaimHost() override;
    ZUVSDK::SDKError expelUser(const wchar_t* userId, ZUVSDK::ExpelType type, const wchar_t* text) override;
    ZUVSDK::SDKError downstage(const wchar_t* userId, bool onStage) override;
    ZUVSDK::SDKError downstageAll() override;
    ZUVSDK::SDKError authorize(const wchar_t* userId, bool authorized) override;
    ZUVSDK::SDKError reward(const wchar_t* userId, int count) override;
    ZUVSDK::SDKError getParticipantsData(const wchar_t* request) override;
    bool amITheHost() override;
    bool isMeetingHost(const wchar_t* userId) override;
    bool isMeetingCreator(const wchar_t* userId) override;

    void clearParticipantsData() override;
    ZUVSDK::IParticipantInfo* getSharingUser(const wchar_t* userId) override;
    bool getByMeetingUid(std::vector<ZUVSDK::IParticipantInfo*>& out, const wchar_t* meetingUid) override;
    ZUVSDK::IParticipantInfo* getByParticipantId(const std::wstring& participantId) override;
    bool addCastParticipant(std::string userId, std::string streamId) override;
    bool removeCastParticipant(std::string userId, std::string streamId) override;
    bool addParticipant(const zuv::rtc::UserInfo& info, bool isLocalUser) override;
    bool removeParticipant(const char* userId) override;
    void onUserJoin(const zuv::rtc::UserInfo& info, bool notify) override;
    void onUserLeave(const char* userId, int reason) override;
    void notifyUserAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed) override;
    void notifyUserVideoStatusChanged(const char* userId, const char* deviceId, ZUVSDK::DeviceStatus& status) override;
    void notifyRoleChanged(const char* userId, const char* role) override;
    void notifyHostChanged(const char* userId, const char* role) override;
    void notifyUserNameChanged(const char* userId, const char* name) override;
    void notifyUserHandRaiseChanged(const char* userId, bool raised, bool flag) override;
    bool isMeTheCreator() override;

    int getUserVideoCount(std::string userId);
    std::wstring getUserThirdPartyUid(std::string userId);
    bool isUserVideoOn(std::string userId);
    bool reportUserAudioActive(const wchar_t* userId, bool speaking, int volume);
    void notifyStreamAvailable(const char* userId, const char* streamId, const char* deviceId, int mediaKind, int trackType);
    void notifyStreamRemoved(const char* userId, const char* streamId, const char* deviceId, int mediaKind, int trackType);
    void notifyUserApplyLink(const char* text);
    void notifyUserApplyUnlink(const char* text);
    void notifyLinkStatusChanged(ZUVSDK::LinkStatus status);
    void notifyIsAuthorizedChanged(const char* userId, bool authorized);
    void notifyChatMuteStatusChanged(const char* userId, bool whiteMute, bool blackMute);
    void notifyRewardChanged(const char* userId, int count);
    void notifyLocalRecordPrivilegeChanged(std::string privilege);
    void notifyNetworkQuality(const char* userId, int quality);
    void notifyPhoneCallStatus(std::string userId, int status);
    void notifyListParticipantData(const char* request, const char* data);

    // The local user's RTC user id (empty before the join).
    std::wstring myUserId();

private:
    using Record = std::shared_ptr<Participant>;
    Record findRecord(std::wstring key);               // case-insensitive, screen-cast owner resolved
    Record findExact(const std::wstring& userId);      // exact user id, roster only
    std::vector<ZUVSDK::IParticipantInfo*> snapshot();
    std::vector<Record> listedLocked();                // the roster less those told gone, m_listLock held
    void retire(Record record);

    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingParticipantsCtrlEvent> m_listeners;
    std::mutex m_sharingLock;
    std::recursive_mutex m_listLock;
    std::mutex m_departedLock;
    std::mutex m_myLock;
    std::wstring m_myUserId;
    Record m_myself;
    std::vector<Record> m_participants;
    // Told gone to the listeners, not yet dropped: found by id, no longer counted, indexed or paged.
    std::set<std::wstring> m_leaving;
    std::vector<Record> m_sharingMembers;
    std::map<std::wstring, Record> m_departed;
    std::mutex m_retiredLock;
    std::vector<Record> m_retired;
    WorkerThreads m_workers;
};
