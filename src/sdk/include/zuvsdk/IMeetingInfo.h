#pragma once

#include <cstdint>

namespace ZUVSDK {

// The current meeting's record. Wide texts point into the record, valid until the field changes.
class IMeetingInfo {
public:
    virtual const wchar_t* getConferenceId() = 0;
    virtual const wchar_t* getName() = 0;
    virtual bool isAttendee() = 0;
    virtual const wchar_t* getAttendeeKey() = 0;
    virtual const wchar_t* getLoginServer() = 0;
    virtual const wchar_t* getMeetingServer() = 0;
    virtual const wchar_t* getUserServer() = 0;
    virtual const wchar_t* getSignServer() = 0;
    virtual const wchar_t* getLogServer() = 0;
    virtual const wchar_t* getFileServer() = 0;
    virtual const wchar_t* getExtendServer() = 0;
    virtual const wchar_t* getRecordServer() = 0;
    virtual const wchar_t* getBroadcastServer() = 0;
    virtual const wchar_t* getUid() = 0;
    virtual const wchar_t* getUserName() = 0;
    virtual const wchar_t* getHost() = 0;
    virtual const wchar_t* getCreateTime() = 0;
    virtual const wchar_t* getBeginTime() = 0;
    virtual const wchar_t* getJoinUrl() = 0;
    virtual const wchar_t* getInviteCode() = 0;
    virtual const wchar_t* getTelAddConference() = 0;
    virtual int64_t getDuration() = 0;
    virtual bool isCycle() = 0;
    virtual const wchar_t* getInviteContent(int html) = 0;
    virtual const wchar_t* getRoomId() = 0;
    virtual const wchar_t* getRtcConferenceId() = 0;
    virtual int getAppMode() = 0;
    virtual int getMaxNum() = 0;
    virtual void setLinkStatus(int status) = 0;
    virtual int getLinkStatus() = 0;
    virtual int getForceMute() = 0;
    virtual const wchar_t* getLiveUrl() = 0;
    virtual const wchar_t* getLivePassword() = 0;
    virtual int getLinkCount() = 0;
    virtual bool isChatWhiteList() = 0;
    virtual bool isLinkCountEmpty() = 0;
    virtual bool getCloudRecord() = 0;
    virtual int getBoardId() = 0;
    virtual bool is3DMode() = 0;
    virtual const wchar_t* getDomainList() = 0;
    virtual bool switchLoginServer() = 0;
    virtual ~IMeetingInfo() = default;
    // The meeting server list as a route list for clients outside the REST layer: its current
    // entry, and the fail-over step (false, back on the first entry, once the last was tried).
    // Declared after the destructor so the slots above keep their places.
    virtual const wchar_t* getServerRoute() = 0;
    virtual bool switchServerRoute() = 0;
};

}  // namespace ZUVSDK
