#include "CPreMeetingServiceImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

namespace ZUVSDK {

CPreMeetingServiceImpl::~CPreMeetingServiceImpl() { m_workers.joinAll(); }

SDKError CPreMeetingServiceImpl::setEvent(IPreMeetingServiceEvent* listener)
{
    m_listeners.addSink(listener);
    return SDKERR_SUCCESS;
}

SDKError CPreMeetingServiceImpl::createMeeting(tagMeetingCreateParam& param)
{
    // The worker owns its copy; the caller's texts may be gone when it runs.
    std::wstring name = param.meetingName ? param.meetingName : L"";
    tagMeetingCreateParam copy = param;
    m_workers.run([this, name, copy]() mutable {
        copy.meetingName = name.c_str();
        std::wstring id = MeetingWorkflowPort::instance()->createMeeting(copy);
        bool ok = !id.empty();
        m_listeners.notify([&](auto* sink) { sink->onCreateMeetingResult(ok, ok ? id.c_str() : L""); });
    });
    return SDKERR_SUCCESS;
}

SDKError CPreMeetingServiceImpl::deleteMeeting(unsigned long long) { return SDKERR_SUCCESS; }
SDKError CPreMeetingServiceImpl::listMeeting() { return SDKERR_SUCCESS; }

const wchar_t* CPreMeetingServiceImpl::getPersonalMeetingId(const wchar_t* first, const wchar_t* second)
{
    return MeetingWorkflowPort::instance()->getPersonalMeetingId(first, second);
}

}  // namespace ZUVSDK
