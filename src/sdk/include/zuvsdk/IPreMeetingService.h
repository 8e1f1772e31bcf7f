#pragma once

#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>

namespace ZUVSDK {

struct tagMeetingCreateParam {
    const wchar_t* meetingName = nullptr;
    int32_t conferenceType = 0;
    int32_t appointment = 0;
    int32_t appMode = 1;
    bool multiCamera = false;
    bool multiStream = false;
};

class IPreMeetingServiceEvent {
public:
    // The first three operations are called by nothing.
    virtual void onListMeeting(int) {}
    virtual void onDeleteMeeting(int) {}
    virtual void onScheduleOrEditMeeting(int, unsigned long long) {}
    virtual void onCreateMeetingResult(bool success, const wchar_t* conferenceId) = 0;

protected:
    ~IPreMeetingServiceEvent() = default;
};

// No destructor slot: the entry points destroy the service by its class.
class IPreMeetingService {
public:
    virtual SDKError setEvent(IPreMeetingServiceEvent* listener) = 0;
    virtual SDKError createMeeting(tagMeetingCreateParam& param) = 0;
    virtual SDKError deleteMeeting(unsigned long long meetingId) = 0;
    virtual SDKError listMeeting() = 0;
    virtual const wchar_t* getPersonalMeetingId(const wchar_t* first, const wchar_t* second) = 0;

protected:
    ~IPreMeetingService() = default;
};

}  // namespace ZUVSDK
