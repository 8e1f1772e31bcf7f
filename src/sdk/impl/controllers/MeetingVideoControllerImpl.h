/*
 * Carries meeting video calls in two directions: requests from the application arrive through the
 * overridden interface methods and report an SDKError, while the notify methods take in events
 * meant for the listeners held in m_listeners. Ids are narrow strings on the notification side but
 * wide ones in the interface and in the per-user record, so the two sides need a conversion
 * between them. Requests and notifications run on different threads, so a field added here and
 * used by both needs its own protection.
 */
#pragma once

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingVideoController.h>

#include <string>

// The per-user video record handed to one video listener, which owns it.
class UserVideoStatus : public ZUVSDK::IUserVideo {
public:
    UserVideoStatus(std::wstring userId, std::wstring deviceId, int status, int type, int count);
    const wchar_t* getUserId() override;
    const wchar_t* getDeviceId() override;
    int getVideoStatus() override;
    int getVideoType() override;
    int getVideoCount() override;

private:
    // Both ids are held as the record's own strings, so it does not lean on the buffers of the
    // event it was built from.
    std::wstring m_userId;
    std::wstring m_deviceId;
    int m_videoStatus;
    int m_videoType;
    int m_videoCount;
};

// Requests run on the caller's thread; notifications on the RTC callback queue.
class MeetingVideoControllerImpl : public ZUVSDK::IMeetingVideoController {
public:
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingVideoCtrlEvent* listener) override;
    ZUVSDK::SDKError muteVideo() override;
    ZUVSDK::SDKError unmuteVideo() override;
    ZUVSDK::SDKError canAskAttendeeToStartVideo(const wchar_t* userId) override;
    ZUVSDK::SDKError askAttendeeToStartVideo(const wchar_t* userId) override;
    ZUVSDK::SDKError canStopAttendeeVideo(const wchar_t* userId) override;
    ZUVSDK::SDKError stopAttendeeVideo(const wchar_t* userId) override;
    ZUVSDK::SDKError pinVideo(bool pin, bool firstView, const wchar_t* userId) override;
    ZUVSDK::SDKError spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId) override;
    ZUVSDK::SDKError setActiveVideo(void* view) override;
    ZUVSDK::SDKError setVideoRenderView(const wchar_t* userId, void* view, const wchar_t* streamId) override;
    ZUVSDK::SDKError resizeVideoView(ZUVSDK::IList<ZUVSDK::tagVideoViewRect>* rects) override;
    ZUVSDK::SDKError subscribeVideo(const wchar_t* userId, const wchar_t* deviceId) override;
    ZUVSDK::SDKError unsubscribeVideo(const wchar_t* userId, const wchar_t* deviceId) override;
    ZUVSDK::SDKError enableDualStreamMode(bool enable) override;
    ZUVSDK::SDKError setRemoteVideoStreamType(const wchar_t* userId, const wchar_t* streamId,
                                              ZUVSDK::REMOTE_VIDEO_STREAM_TYPE type, int width, int height) override;
    ZUVSDK::SDKError startExternalVideoCapture(const wchar_t* deviceId, void* source) override;
    ZUVSDK::SDKError stopExternalVideoCapture(const wchar_t* deviceId) override;
    ZUVSDK::SDKError setVideoFilterParam(const wchar_t* param) override;
    ZUVSDK::SDKError setVideoFrameRenderType(ZUVSDK::VideoRenderType type) override;

    // status is a non-const reference, so the caller needs a named object that lives until the
    // call returns; a temporary will not bind.
    void notifyUserVideoStatusChanged(const char* userId, const char* deviceId, ZUVSDK::DeviceStatus& status);
    // The ids come by value, so they stay usable for the whole call even if the sender's buffers
    // are reused.
    void notifyUserVideoAvailable(std::string userId, std::string deviceId, int videoType, int videoCount);
    void notifyUserVideoRemoved(std::string userId, std::string deviceId, int videoType, int videoCount);
    void notifyExternalVideoCaptureStateChanged(const char* userId, int state);
    void requestLocalVideoEnabled();
    void notifySpeakerChanged(const char* userId);

private:
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingVideoCtrlEvent> m_listeners;
};
