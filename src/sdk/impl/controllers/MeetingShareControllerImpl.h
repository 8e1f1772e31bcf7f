/*
 * Declares the share controller, which combines plain forwarding of requests with a locally kept
 * list of sharers. Reports change that list through setSharingStatus() or updateShareList(), and
 * the getters read it. One mutex covers the status, the current sharer and the list, so that a
 * reader does not see them half updated.
 */
#pragma once

#include "../participants/Participant.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingShareController.h>

#include <map>
#include <mutex>
#include <string>

// Requests run on the caller's thread; status changes on the RTC callback queue. The share list
// and the current sharer are guarded by the share list lock.
class MeetingShareControllerImpl : public ZUVSDK::IMeetingShareController {
public:
    // What is known of one user's share: the stream it runs on and the last status reported for
    // it. The user id is the map key and not repeated here.
    struct ShareEntry {
        std::wstring streamId;
        ZUVSDK::SharingStatus status = ZUVSDK::Sharing_None;
    };

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingShareCtrlEvent* listener) override;
    ZUVSDK::SDKError startAppShare(void* window) override;
    ZUVSDK::SDKError startMonitorShare(int displayId, const wchar_t* reserved) override;
    ZUVSDK::SDKError startWhiteBoardShare(void* view) override;
    ZUVSDK::SDKError startShareFrame() override;
    ZUVSDK::SDKError startSharePureComputerAudio() override;
    ZUVSDK::SDKError stopShare() override;
    ZUVSDK::SDKError blockWindowFromScreenshare(bool block, void* window, bool flag) override;
    ZUVSDK::SDKError lockShare() override;
    ZUVSDK::SDKError unlockShare() override;
    ZUVSDK::SDKError pauseCurrentSharing() override;
    ZUVSDK::SDKError resumeCurrentSharing() override;
    ZUVSDK::SDKError getViewableShareSourceList() override;
    ZUVSDK::SDKError canStartShare() override;
    ZUVSDK::SDKError isShareLocked(bool& locked) override;
    bool isSupportEnableShareComputerSound(bool& supported) override;
    ZUVSDK::SDKError enableShareComputerSound(bool enable) override;
    ZUVSDK::SharingStatus getSharingStatus() override;
    const wchar_t* getSharingUserID() override;
    ZUVSDK::SDKError stopUserSharing(const wchar_t* userId) override;
    ZUVSDK::SDKError zoomSharedVideo(ZUVSDK::SharedZoomScale scale) override;
    void startCustomizedShare(void* source) override;
    ZUVSDK::SDKError stopCustomizedShare() override;
    ZUVSDK::SDKError pauseCustomizedShare() override;
    ZUVSDK::SDKError resumeCustomizedShare() override;
    ZUVSDK::SDKError startScreenCaptureByScreenRect(int screen, const ZUVSDK::tagRectangle& rect) override;
    ZUVSDK::SDKError updateScreenCaptureRegion(int screen, const ZUVSDK::tagRectangle& rect) override;

    // With notify false the state is updated but listeners are not called. A repeated begin of the
    // same remote share returns early and does neither.
    virtual void setSharingStatus(ZUVSDK::SharingStatus status, std::wstring userId, std::wstring streamId, bool notify);
    virtual void resetSharingStatus();

    // Takes m_lock itself, so it must not be called with the lock held. It does not filter repeats
    // or call listeners.
    void updateShareList(ZUVSDK::SharingStatus status, std::wstring userId, std::wstring streamId);
    bool isSelfSharing();
    void notifyPCSoundShareStatusChanged(bool on);

    std::map<std::wstring, ShareEntry> shareList();
    std::wstring sharingStreamId();

private:
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingShareCtrlEvent> m_listeners;
    std::mutex m_lock;
    // Sharing_None applies at the start and after a reset; once the last share ends, this keeps
    // the end status instead.
    ZUVSDK::SharingStatus m_sharingStatus = ZUVSDK::Sharing_None;
    // The user who began last or, after an end, the first one left in the list. getSharingUserID()
    // does not use it but takes the first key of the list.
    std::wstring m_sharingUserId;
    std::wstring m_sharingStreamId;
    // Keyed by user id, hence one share per user. The map's order decides who takes over as
    // current sharer when a share ends.
    std::map<std::wstring, ShareEntry> m_shareList;
    StableText m_sharerText;  // what getSharingUserID hands out
};
