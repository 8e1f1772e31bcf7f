#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

// One user's video as handed to a video listener; each listener gets its own record.
class IUserVideo {
public:
    virtual const wchar_t* getUserId() = 0;
    virtual const wchar_t* getDeviceId() = 0;
    virtual int getVideoStatus() = 0;  // 0 on, 1 off, 2 off by host
    virtual int getVideoType() = 0;
    virtual int getVideoCount() = 0;
    virtual ~IUserVideo() = default;
};

class IMeetingVideoCtrlEvent {
public:
    virtual void onUserVideoAvalible(IUserVideo* video) = 0;
    virtual void onUserVideoRemoved(IUserVideo* video) = 0;
    virtual void onUserVideoStatusChange(const wchar_t* userId, IUserVideo* video) = 0;
    virtual void onHostRequestStartVideo() = 0;
    virtual void onActiveSpeakerVideoUserChanged(const wchar_t* userId) = 0;
    virtual void onActiveVideoUserChanged(const wchar_t* userId) = 0;
    virtual void onExternalVideoCaptureStateChanged(const wchar_t* userId, int state) = 0;

protected:
    ~IMeetingVideoCtrlEvent() = default;
};

class IMeetingVideoController {
public:
    virtual SDKError setEvent(IMeetingVideoCtrlEvent* listener) = 0;
    virtual SDKError muteVideo() = 0;
    virtual SDKError unmuteVideo() = 0;
    virtual SDKError canAskAttendeeToStartVideo(const wchar_t* userId) = 0;
    virtual SDKError askAttendeeToStartVideo(const wchar_t* userId) = 0;
    virtual SDKError canStopAttendeeVideo(const wchar_t* userId) = 0;
    virtual SDKError stopAttendeeVideo(const wchar_t* userId) = 0;
    virtual SDKError pinVideo(bool pin, bool firstView, const wchar_t* userId) = 0;
    virtual SDKError spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId) = 0;
    virtual SDKError setActiveVideo(void* view) = 0;
    virtual SDKError setVideoRenderView(const wchar_t* userId, void* view, const wchar_t* streamId) = 0;
    virtual SDKError resizeVideoView(IList<tagVideoViewRect>* rects) = 0;
    virtual SDKError subscribeVideo(const wchar_t* userId, const wchar_t* deviceId) = 0;
    virtual SDKError unsubscribeVideo(const wchar_t* userId, const wchar_t* deviceId) = 0;
    virtual SDKError enableDualStreamMode(bool enable) = 0;
    virtual SDKError setRemoteVideoStreamType(const wchar_t* userId, const wchar_t* streamId,
                                              REMOTE_VIDEO_STREAM_TYPE type, int width, int height) = 0;
    virtual SDKError startExternalVideoCapture(const wchar_t* deviceId, void* source) = 0;
    virtual SDKError stopExternalVideoCapture(const wchar_t* deviceId) = 0;
    virtual SDKError setVideoFilterParam(const wchar_t* param) = 0;
    virtual SDKError setVideoFrameRenderType(VideoRenderType type) = 0;
    virtual ~IMeetingVideoController() = default;
};

}  // namespace ZUVSDK
