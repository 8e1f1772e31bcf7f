/*
 * Forwards live-stream requests to the shared MeetingWorkflowPort and keeps a cached live status
 * that incoming reports update. Start and stop consult that cache and return success without
 * calling the port when the wanted state is already recorded. Reports about the live state change
 * the cache first and then tell listeners, while ban and stream-status reports reach listeners
 * without changing it.
 */
#include "MeetingLiveStreamControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

SDKError MeetingLiveStreamControllerImpl::setEvent(ZUVSDK::IMeetingLiveStreamCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

bool MeetingLiveStreamControllerImpl::canStartLiveStream() { return wf()->canStartLiveStream(); }

SDKError MeetingLiveStreamControllerImpl::startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* info)
{
    if (m_status == ZUVSDK::LIVE_STATUS_LIVE)
        return ZUVSDK::SDKERR_SUCCESS;
    if (m_starting)
        DbgPrint("[%s], live is already starting.", "startLiveStream");
    // Set before the port call, so a report that arrives during the call can clear it without
    // being overwritten afterwards.
    m_starting = true;
    return wf()->startLiveStream(info);
}

SDKError MeetingLiveStreamControllerImpl::stopLiveStream()
{
    // Cleared ahead of the early return, so the flag is reset even when nothing is live.
    m_starting = false;
    if (m_status == ZUVSDK::LIVE_STATUS_NOT_LIVE)
        return ZUVSDK::SDKERR_SUCCESS;
    return wf()->stopLiveStream();
}

ZUVSDK::LiveStatus MeetingLiveStreamControllerImpl::getCurrentLiveStatus()
{
    return static_cast<ZUVSDK::LiveStatus>(m_status.load());
}

SDKError MeetingLiveStreamControllerImpl::enableLiveLink(bool enable)
{
    return wf()->updateMeetingLink(enable ? 1 : 0) ? ZUVSDK::SDKERR_SUCCESS : ZUVSDK::SDKERR_UNKNOWN;
}

SDKError MeetingLiveStreamControllerImpl::replyAppliedLinkUser(bool agree, const char* uid, const char* userId,
                                                               const char* accountType, const char* userName,
                                                               unsigned long long bid)
{
    // Building a std::string from a null pointer is undefined, so null arguments become empty
    // strings.
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    bool ok = wf()->replyAppliedLinkUser(agree, text(uid), text(userId), text(accountType), text(userName), bid);
    return ok ? ZUVSDK::SDKERR_SUCCESS : ZUVSDK::SDKERR_UNKNOWN;
}

SDKError MeetingLiveStreamControllerImpl::playBackgroundMusic(const wchar_t* path)
{
    if (!path)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    // The port call's outcome is not examined; success here means that the path was not null and
    // the request was handed over.
    wf()->playMusic(path);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingLiveStreamControllerImpl::stopPlayBackgroundMusic()
{
    wf()->stopPlayMusic();
    return ZUVSDK::SDKERR_SUCCESS;
}

// Takes the status as an argument instead of reading m_status, which lets a ban be announced
// without being stored.
void MeetingLiveStreamControllerImpl::report(ZUVSDK::LiveStatus status)
{
    m_listeners.notify([&](auto* sink) { sink->onLiveStatusChange(status); });
}

// Resets silently: listeners get no event.
void MeetingLiveStreamControllerImpl::resetData()
{
    m_starting = false;
    m_status = ZUVSDK::LIVE_STATUS_NOT_LIVE;
}

void MeetingLiveStreamControllerImpl::notifyLiveEvent(int event)
{
    DbgPrint("[%s]:event:%d", "notifyLiveEvent", event);
    if (event == 1) {
        m_starting = false;
        m_status = ZUVSDK::LIVE_STATUS_NOT_LIVE;
    } else if (event == 0) {
        // Event 0 never turns a stream live: NOT_LIVE stays NOT_LIVE, and another value becomes
        // LIVE. Going from NOT_LIVE to LIVE takes notifyLiveStatusChanged with state 1.
        m_status = m_status == ZUVSDK::LIVE_STATUS_NOT_LIVE ? ZUVSDK::LIVE_STATUS_NOT_LIVE : ZUVSDK::LIVE_STATUS_LIVE;
    } else {
        m_status = ZUVSDK::LIVE_STATUS_NOT_LIVE;
    }
    report(static_cast<ZUVSDK::LiveStatus>(m_status.load()));
}

void MeetingLiveStreamControllerImpl::notifyLiveStatusChanged(int state)
{
    DbgPrint("[%s]:state:%d", "notifyLiveStatusChanged", state);
    if (state == 1) {
        m_status = ZUVSDK::LIVE_STATUS_LIVE;
    } else {
        // Any state but 1 means not live, yet just 0 also ends the starting phase: state 2 stores
        // NOT_LIVE and leaves m_starting as it was.
        if (state == 0)
            m_starting = false;
        m_status = ZUVSDK::LIVE_STATUS_NOT_LIVE;
    }
    report(static_cast<ZUVSDK::LiveStatus>(m_status.load()));
}

void MeetingLiveStreamControllerImpl::notifyLiveBanStatusChanged(int state)
{
    DbgPrint("[%s]:state:%d", "notifyLiveBanStatusChanged", state);
    m_starting = false;
    // m_status is left alone, so after state 1 during a live stream listeners get BANNED while
    // getCurrentLiveStatus still returns LIVE. Values other than 1 are announced as BAN_LIFTED.
    report(state == 1 ? ZUVSDK::LIVE_STATUS_BANNED : ZUVSDK::LIVE_STATUS_BAN_LIFTED);
}

void MeetingLiveStreamControllerImpl::notifyLiveStreamStatusChanged(int status)
{
    DbgPrint("[%s]:status=%d", "notifyLiveStreamStatusChanged", status);
    m_listeners.notify([&](auto* sink) { sink->onLiveStreamStatusChanged(status); });
}
