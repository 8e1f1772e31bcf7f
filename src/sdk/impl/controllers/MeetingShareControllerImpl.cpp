/*
 * Forwards share requests to the meeting workflow and keeps its own record of who is sharing.
 * Status reports enter through setSharingStatus(), which filters repeats, updates the share list
 * and then tells listeners. The list and the current sharer change together under m_lock, which is
 * released before listeners are called. stopShare() relies on that list: it passes the request on
 * if the local user is in it.
 */
#include "MeetingShareControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>

using ZUVSDK::SDKError;
using ZUVSDK::SharingStatus;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

SDKError MeetingShareControllerImpl::setEvent(ZUVSDK::IMeetingShareCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

// An application window is captured with 1280x720 as the default size, smaller than the 1920x1080
// used for a whole monitor.
SDKError MeetingShareControllerImpl::startAppShare(void* window)
{
    ShareCaptureDefaults defaults;
    defaults.width = 1280;
    defaults.height = 720;
    return wf()->startAppShare(window, defaults);
}

// The second argument is ignored; the display id alone selects what is captured.
SDKError MeetingShareControllerImpl::startMonitorShare(int displayId, const wchar_t*)
{
    DbgPrint("[%s]:captureParams:width=%d,height=%d.", "startMonitorShare", 1920, 1080);
    ShareCaptureDefaults defaults;
    defaults.width = 1920;
    defaults.height = 1080;
    return wf()->startMonitorShare(displayId, defaults);
}

SDKError MeetingShareControllerImpl::startWhiteBoardShare(void*) { return ZUVSDK::SDKERR_SUCCESS; }
SDKError MeetingShareControllerImpl::startShareFrame() { return wf()->startShareFrame(); }
SDKError MeetingShareControllerImpl::startSharePureComputerAudio() { return wf()->startSharePureComputerAudio(); }

// Stopping when the local user shares nothing counts as success and does not reach the workflow.
SDKError MeetingShareControllerImpl::stopShare()
{
    if (isSelfSharing())
        return wf()->stopShare();
    DbgPrint("[%s]:local is not sharing.", "stopShare");
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingShareControllerImpl::blockWindowFromScreenshare(bool b, void* w, bool f) { return wf()->blockWindowFromScreenshare(b, w, f); }
SDKError MeetingShareControllerImpl::lockShare() { return wf()->lockShare(); }
SDKError MeetingShareControllerImpl::unlockShare() { return wf()->unlockShare(); }
SDKError MeetingShareControllerImpl::pauseCurrentSharing() { return wf()->pauseCurrentSharing(); }
SDKError MeetingShareControllerImpl::resumeCurrentSharing() { return wf()->resumeCurrentSharing(); }
SDKError MeetingShareControllerImpl::getViewableShareSourceList() { return wf()->getViewableShareSourceList(); }
SDKError MeetingShareControllerImpl::canStartShare() { return wf()->canStartShare(); }
SDKError MeetingShareControllerImpl::isShareLocked(bool& locked) { return wf()->isShareLocked(locked); }
bool MeetingShareControllerImpl::isSupportEnableShareComputerSound(bool& s) { return wf()->isSupportEnableShareComputerSound(s); }
SDKError MeetingShareControllerImpl::enableShareComputerSound(bool e) { return wf()->enableShareComputerSound(e); }

SharingStatus MeetingShareControllerImpl::getSharingStatus()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sharingStatus;
}

// Gives the first user in key order, who need not be the one who began last. If "b" shares and "a"
// begins, "a" comes first; if "c" begins after that, the answer is still "a". An empty list gives
// an empty text.
const wchar_t* MeetingShareControllerImpl::getSharingUserID()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept in a member so that the returned pointer does not refer to a local string or into the
    // map, whose entries may be erased on another thread.
    m_sharerText.set(m_shareList.empty() ? std::wstring() : m_shareList.begin()->first);
    return m_sharerText.c_str();
}

SDKError MeetingShareControllerImpl::stopUserSharing(const wchar_t* u) { return wf()->stopUserSharing(u); }
SDKError MeetingShareControllerImpl::zoomSharedVideo(ZUVSDK::SharedZoomScale s) { return wf()->zoomSharedVideo(s); }
void MeetingShareControllerImpl::startCustomizedShare(void*) {}
SDKError MeetingShareControllerImpl::stopCustomizedShare() { return wf()->stopCustomizedShare(); }
SDKError MeetingShareControllerImpl::pauseCustomizedShare() { return wf()->pauseCustomizedShare(); }
SDKError MeetingShareControllerImpl::resumeCustomizedShare() { return wf()->resumeCustomizedSharing(); }
SDKError MeetingShareControllerImpl::startScreenCaptureByScreenRect(int s, const ZUVSDK::tagRectangle& r) { return wf()->startScreenCaptureByScreenRect(s, r); }
SDKError MeetingShareControllerImpl::updateScreenCaptureRegion(int s, const ZUVSDK::tagRectangle& r) { return wf()->updateScreenCaptureRegion(s, r); }

// Listeners get the reported status and user, not the state worked out from the list. When "a"
// ends while "b" still shares, they hear of the end of "a", while getSharingStatus() already gives
// the status of "b".
void MeetingShareControllerImpl::setSharingStatus(SharingStatus status, std::wstring userId, std::wstring streamId, bool notify)
{
    DbgPrint("[%s]:sharingStatus:%d.", "setSharingStatus", static_cast<int>(status));
    {
        // This scope ends before updateShareList() is called, because that locks the same
        // std::mutex, which must not be locked twice by one thread. Of all statuses, only a
        // repeated begin from the same remote user and stream is dropped.
        std::lock_guard<std::mutex> guard(m_lock);
        if (status == ZUVSDK::Sharing_Other_Share_Begin && m_sharingStatus == ZUVSDK::Sharing_Other_Share_Begin &&
            userId == m_sharingUserId && streamId == m_sharingStreamId) {
            DbgPrint("[%s]: status has no changed.", "setSharingStatus");
            return;
        }
    }
    updateShareList(status, userId, streamId);
    // Called without m_lock held, so a listener may query this controller from its callback
    // without blocking itself.
    if (notify)
        m_listeners.notify([&](auto* sink) { sink->onSharingStatusChanged(status, userId.c_str()); });
}

void MeetingShareControllerImpl::updateShareList(SharingStatus status, std::wstring userId, std::wstring streamId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A begin makes its user the current sharer even if others are still sharing.
    if (status == ZUVSDK::Sharing_Self_Send_Begin || status == ZUVSDK::Sharing_Other_Share_Begin) {
        m_sharingStatus = status;
        m_sharingUserId = userId;
        m_sharingStreamId = streamId;
        auto it = m_shareList.find(userId);
        if (it == m_shareList.end()) {
            DbgPrint("[%s]:insert user=%s,streamid=%s.", "updateShareList", util::unicode_to_utf8(userId.c_str()).c_str(),
                     util::unicode_to_utf8(streamId.c_str()).c_str());
            m_shareList.emplace(userId, ShareEntry{streamId, status});
        } else {
            // A user has one entry at most, so a begin with a new stream replaces the old one.
            it->second = ShareEntry{streamId, status};
        }
    } else if (status == ZUVSDK::Sharing_Self_Send_End || status == ZUVSDK::Sharing_Other_Share_End) {
        for (auto it = m_shareList.begin(); it != m_shareList.end();) {
            // User and stream must both match. If a user has moved from stream "s1" to "s2", a
            // late end for "s1" leaves the "s2" entry in place.
            if (util::compareString(it->first, userId) && util::compareString(it->second.streamId, streamId))
                it = m_shareList.erase(it);
            else
                ++it;
        }
        m_sharingUserId.clear();
        m_sharingStreamId.clear();
        m_sharingStatus = status;
        // After an end, the first remaining entry takes over as current sharer. With {"a": "s1",
        // "b": "s2"}, ending "a" on "s1" makes "b" and "s2" current, with the status stored for
        // "b". If nobody is left, the ids stay empty and the status remains the end just reported.
        if (!m_shareList.empty()) {
            const auto& first = *m_shareList.begin();
            m_sharingUserId = first.first;
            m_sharingStreamId = first.second.streamId;
            m_sharingStatus = first.second.status;
        }
    } else {
        // Any other status changes the overall state but adds no entry and leaves the current user
        // and stream alone. The user's entry takes it over if the stream matches.
        m_sharingStatus = status;
        auto it = m_shareList.find(userId);
        if (it != m_shareList.end() && util::compareString(it->second.streamId, streamId))
            it->second.status = status;
    }
}

// Does this without telling listeners. Until the next begin, isSelfSharing() is false and
// stopShare() has nothing to forward.
void MeetingShareControllerImpl::resetSharingStatus()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sharingStatus = ZUVSDK::Sharing_None;
    m_sharingUserId.clear();
    m_shareList.clear();
}

bool MeetingShareControllerImpl::isSelfSharing()
{
    // Fetched before locking, so that m_lock is not held during a call into the workflow.
    std::wstring self = util::utf8_to_unicode(wf()->accountRtcUserId().c_str());
    std::lock_guard<std::mutex> guard(m_lock);
    // Presence in the list is enough; the status stored with the entry is not looked at.
    return m_shareList.count(self) > 0;
}

void MeetingShareControllerImpl::notifyPCSoundShareStatusChanged(bool on)
{
    DbgPrint("[%s]:is on=%d", "notifyPCSoundShareStatusChanged", on ? 1 : 0);
    m_listeners.notify([&](auto* sink) { sink->onComputerSoundShareStatus(on); });
}

// Returns a copy, so the caller can go through it without the lock; later changes do not show in
// it.
std::map<std::wstring, MeetingShareControllerImpl::ShareEntry> MeetingShareControllerImpl::shareList()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shareList;
}

std::wstring MeetingShareControllerImpl::sharingStreamId()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sharingStreamId;
}
