#pragma once

#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

// Parameters of a live start. Texts point into the record, valid while it is unchanged.
class IMeetingLiveStreamInfo {
public:
    virtual const wchar_t* getName() = 0;
    virtual const wchar_t* getSecondText() = 0;
    virtual bool getSecondFlag() = 0;
    virtual bool getFirstFlag() = 0;
    virtual const wchar_t* getThirdText() = 0;
    virtual const wchar_t* getBannerId() = 0;
    virtual bool getThirdFlag() = 0;

protected:
    ~IMeetingLiveStreamInfo() = default;
};

class IMeetingLiveStreamCtrlEvent {
public:
    virtual void onLiveStatusChange(LiveStatus status) = 0;
    virtual void onLiveStreamStatusChanged(LiveStreamStatus status) = 0;

protected:
    ~IMeetingLiveStreamCtrlEvent() = default;
};

class IMeetingLiveStreamController {
public:
    virtual SDKError setEvent(IMeetingLiveStreamCtrlEvent* listener) = 0;
    virtual bool canStartLiveStream() = 0;
    virtual SDKError startLiveStream(IMeetingLiveStreamInfo* info) = 0;
    virtual SDKError stopLiveStream() = 0;
    virtual LiveStatus getCurrentLiveStatus() = 0;
    virtual SDKError enableLiveLink(bool enable) = 0;
    virtual SDKError replyAppliedLinkUser(bool agree, const char* uid, const char* userId, const char* accountType,
                                          const char* userName, unsigned long long bid) = 0;
    virtual SDKError playBackgroundMusic(const wchar_t* path) = 0;
    virtual SDKError stopPlayBackgroundMusic() = 0;
    virtual ~IMeetingLiveStreamController() = default;
};

}  // namespace ZUVSDK
