#pragma once

#include "rtcadapter/api/DeviceLists.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IVideoSettingContext.h>

#include <mutex>
#include <string>

namespace ZUVSDK {

// The video part of the setting service. Owned by CSettingServiceImpl; operations run on the caller's
// thread; the camera list lock belongs to the callers that refresh and read the list.
class VideoSettingContext : public IVideoSettingContext {
public:
    VideoSettingContext();
    virtual ~VideoSettingContext();

    IList<ICameraInfo*>* getCameraList() override;
    std::mutex* getCameraListMutex() override;
    SDKError selectCamera(const wchar_t* deviceId) override;
    SDKError enableAutoTurnOffVideoWhenJoinMeeting(bool enable) override;
    bool isAutoTurnOffVideoWhenJoinMeetingEnabled() override;
    SDKError setVideoPreviewParentWnd(void* parent) override;
    SDKError testVideoStartPreview(const wchar_t* deviceId) override;
    SDKError testVideoStopPreview() override;
    SDKError setVideoDeviceEvent(IVideoSettingContextEvent* listener) override;
    SDKError enableVideoMirrorEffect(bool enable) override;
    bool isVideoMirrorEffectEnabled() override;
    SDKError enableFaceBeautyEffect(bool enable, bool storeOnly) override;
    SDKError enableFaceReplaceEffect(bool enable, const char* imagePath, bool storeOnly) override;
    bool isFaceBeautyEffectEnabled() override;
    bool isFaceReplaceEffectEnabled() override;
    SDKError enableHDVideo(bool enable) override;
    bool isHDVideoEnabled() override;
    SDKError enableFHDVideo(bool enable) override;
    bool isFHDVideoEnabled() override;

    void setDefaultResolution(int quality);
    void notifyDefaultDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName);
    void notifyComputerCameraDeviceChanged(int value);
    void notifyVirtualBGVideoPlayEvent(bool enabled, int type);

    std::string replacementImage() const;
    std::wstring selectedCamera() const;
    void setSelectedCamera(const std::wstring& id);
    int videoQuality() const { return m_quality; }
    // Loading sets the HD flag and the quality without acting on the meeting.
    void setHDFlag(bool hd) { m_hd = hd; }
    void setVideoQuality(int quality) { m_quality = quality; }

private:
    std::mutex m_cameraListLock;
    CameraList m_cameraList;
    mutable std::mutex m_selectionLock;  // selected camera and image: written on the callback queue too
    std::wstring m_selectedCamera;
    bool m_hd = false;
    int m_quality = -1;
    bool m_mirror = true;
    bool m_cameraOffWhenJoining = false;
    bool m_faceBeauty = false;
    bool m_faceReplace = false;
    std::string m_replacementImage;
    EventSinkPool<IVideoSettingContextEvent> m_listeners;
};

}  // namespace ZUVSDK
