#pragma once

#include "../meeting/WorkerThreads.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IPreMeetingService.h>

#include <mutex>
#include <string>

namespace ZUVSDK {

// Requests on the caller's thread; a meeting is created on a worker that reports to the listeners.
class CPreMeetingServiceImpl final : public IPreMeetingService {
public:
    ~CPreMeetingServiceImpl();

    SDKError setEvent(IPreMeetingServiceEvent* listener) override;
    SDKError createMeeting(tagMeetingCreateParam& param) override;
    SDKError deleteMeeting(unsigned long long meetingId) override;
    SDKError listMeeting() override;
    const wchar_t* getPersonalMeetingId(const wchar_t* first, const wchar_t* second) override;

    void waitForWorkers() { m_workers.joinAll(); }

private:
    EventSinkPool<IPreMeetingServiceEvent> m_listeners;
    WorkerThreads m_workers;
};

}  // namespace ZUVSDK
