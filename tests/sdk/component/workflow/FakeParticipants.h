#pragma once

// A roster of real participant records for workflow tests; the workflow only reads it.

#include "participants/Participant.h"

#include <zuvsdk/IMeetingParticipantsController.h>

#include <memory>
#include <string>
#include <vector>

namespace zuv::test {

class FakeParticipants : public ZUVSDK::IMeetingParticipantsControllerExt {
public:
    bool iAmHost = false;
    std::wstring myId;

    Participant& add(const std::wstring& userId, const std::wstring& meetingUid, const std::wstring& name = L"user")
    {
        m_records.push_back(std::make_unique<Participant>(userId, meetingUid, name, L""));
        return *m_records.back();
    }

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingParticipantsCtrlEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IParticipantInfo* getByUserID(const wchar_t* userId) override
    {
        const std::wstring id = userId ? userId : L"";
        for (auto& r : m_records)
            if (id == r->getUserId())
                return r.get();
        return nullptr;
    }
    ZUVSDK::IParticipantInfo* getByIndex(int index) override
    {
        return index >= 0 && index < static_cast<int>(m_records.size()) ? m_records[index].get() : nullptr;
    }
    ZUVSDK::IParticipantInfo* getMyself() override { return myId.empty() ? nullptr : getByUserID(myId.c_str()); }
    const wchar_t* getAttendeeUserName(const wchar_t*) override { return L""; }
    ZUVSDK::SDKError getPage(std::vector<ZUVSDK::IParticipantInfo*>&, int, int) override { return ZUVSDK::SDKERR_SUCCESS; }
    int size() override { return static_cast<int>(m_records.size()); }
    ZUVSDK::SDKError lowerAllHands() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError changeUserName(const wchar_t*, const wchar_t*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError lowerHand(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError raiseHand() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError makeHost(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError reclaimHost() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError expelUser(const wchar_t*, ZUVSDK::ExpelType, const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError downstage(const wchar_t*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError downstageAll() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError authorize(const wchar_t*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError reward(const wchar_t*, int) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getParticipantsData(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool amITheHost() override { return iAmHost; }
    bool isMeetingHost(const wchar_t* userId) override { return iAmHost && userId && myId == userId; }
    bool isMeetingCreator(const wchar_t*) override { return false; }
    void clearParticipantsData() override {}
    ZUVSDK::IParticipantInfo* getSharingUser(const wchar_t*) override { return nullptr; }
    bool getByMeetingUid(std::vector<ZUVSDK::IParticipantInfo*>& out, const wchar_t* meetingUid) override
    {
        const std::wstring uid = meetingUid ? meetingUid : L"";
        for (auto& r : m_records)
            if (uid == r->getMeetingUid())
                out.push_back(r.get());
        return !out.empty();
    }
    ZUVSDK::IParticipantInfo* getByParticipantId(const std::wstring&) override { return nullptr; }
    bool addCastParticipant(std::string, std::string) override { return false; }
    bool removeCastParticipant(std::string, std::string) override { return false; }
    bool addParticipant(const zuv::rtc::UserInfo&, bool) override { return false; }
    bool removeParticipant(const char*) override { return false; }
    void onUserJoin(const zuv::rtc::UserInfo&, bool) override {}
    void onUserLeave(const char*, int) override {}
    void notifyUserAudioStatusChanged(const char*, bool, bool, bool) override {}
    void notifyUserVideoStatusChanged(const char*, const char*, ZUVSDK::DeviceStatus&) override {}
    void notifyRoleChanged(const char*, const char*) override {}
    void notifyHostChanged(const char*, const char*) override {}
    void notifyUserNameChanged(const char*, const char*) override {}
    void notifyUserHandRaiseChanged(const char*, bool, bool) override {}
    bool isMeTheCreator() override { return false; }

private:
    std::vector<std::unique_ptr<Participant>> m_records;
};

}  // namespace zuv::test
