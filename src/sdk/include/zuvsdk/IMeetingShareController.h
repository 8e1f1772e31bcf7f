#pragma once

#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class IMeetingShareCtrlEvent {
public:
    virtual void onSharingStatusChanged(SharingStatus status, const wchar_t* userId) = 0;
    virtual void onComputerSoundShareStatus(bool sharing) = 0;

protected:
    ~IMeetingShareCtrlEvent() = default;
};

class IMeetingShareController {
public:
    virtual SDKError setEvent(IMeetingShareCtrlEvent* listener) = 0;
    virtual SDKError startAppShare(void* window) = 0;
    virtual SDKError startMonitorShare(int displayId, const wchar_t* reserved) = 0;
    virtual SDKError startWhiteBoardShare(void* view) = 0;
    virtual SDKError startShareFrame() = 0;
    virtual SDKError startSharePureComputerAudio() = 0;
    virtual SDKError stopShare() = 0;
    virtual SDKError blockWindowFromScreenshare(bool block, void* window, bool flag) = 0;
    virtual SDKError lockShare() = 0;
    virtual SDKError unlockShare() = 0;
    virtual SDKError pauseCurrentSharing() = 0;
    virtual SDKError resumeCurrentSharing() = 0;
    virtual SDKError getViewableShareSourceList() = 0;
    virtual SDKError canStartShare() = 0;
    virtual SDKError isShareLocked(bool& locked) = 0;
    virtual bool isSupportEnableShareComputerSound(bool& supported) = 0;
    virtual SDKError enableShareComputerSound(bool enable) = 0;
    virtual SharingStatus getSharingStatus() = 0;
    virtual const wchar_t* getSharingUserID() = 0;
    virtual SDKError stopUserSharing(const wchar_t* userId) = 0;
    virtual SDKError zoomSharedVideo(SharedZoomScale scale) = 0;
    virtual void startCustomizedShare(void* source) = 0;
    virtual SDKError stopCustomizedShare() = 0;
    virtual SDKError pauseCustomizedShare() = 0;
    virtual SDKError resumeCustomizedShare() = 0;
    virtual SDKError startScreenCaptureByScreenRect(int screen, const tagRectangle& rect) = 0;
    virtual SDKError updateScreenCaptureRegion(int screen, const tagRectangle& rect) = 0;
    virtual ~IMeetingShareController() = default;
};

}  // namespace ZUVSDK
