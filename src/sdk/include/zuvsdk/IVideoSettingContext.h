#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <mutex>

namespace ZUVSDK {

// A camera entry of the device list; texts belong to the record.
class ICameraInfo {
public:
    virtual const wchar_t* getDeviceId() = 0;
    virtual const wchar_t* getDeviceName() = 0;
    virtual bool isSelected() = 0;
    virtual ~ICameraInfo() = default;
};

class IVideoSettingContextEvent {
public:
    virtual void onComputerCameraDeviceChanged(int count) = 0;
    virtual void onDefaultCameraDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName) = 0;
    virtual void onVirtualBGVideoPlayError(VirtualBGError error) = 0;

protected:
    ~IVideoSettingContextEvent() = default;
};

// No destructor slot: only the setting service, which knows the class, destroys the context.
class IVideoSettingContext {
public:
    virtual IList<ICameraInfo*>* getCameraList() = 0;
    virtual std::mutex* getCameraListMutex() = 0;
    virtual SDKError selectCamera(const wchar_t* deviceId) = 0;
    virtual SDKError enableAutoTurnOffVideoWhenJoinMeeting(bool enable) = 0;
    virtual bool isAutoTurnOffVideoWhenJoinMeetingEnabled() = 0;
    virtual SDKError setVideoPreviewParentWnd(void* parent) = 0;
    virtual SDKError testVideoStartPreview(const wchar_t* deviceId) = 0;
    virtual SDKError testVideoStopPreview() = 0;
    virtual SDKError setVideoDeviceEvent(IVideoSettingContextEvent* listener) = 0;
    virtual SDKError enableVideoMirrorEffect(bool enable) = 0;
    virtual bool isVideoMirrorEffectEnabled() = 0;
    virtual SDKError enableFaceBeautyEffect(bool enable, bool storeOnly) = 0;
    virtual SDKError enableFaceReplaceEffect(bool enable, const char* imagePath, bool storeOnly) = 0;
    virtual bool isFaceBeautyEffectEnabled() = 0;
    virtual bool isFaceReplaceEffectEnabled() = 0;
    virtual SDKError enableHDVideo(bool enable) = 0;
    virtual bool isHDVideoEnabled() = 0;
    virtual SDKError enableFHDVideo(bool enable) = 0;
    virtual bool isFHDVideoEnabled() = 0;

protected:
    ~IVideoSettingContext() = default;
};

}  // namespace ZUVSDK
