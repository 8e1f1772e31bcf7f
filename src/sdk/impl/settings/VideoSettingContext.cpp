/*
 * Stores the video choices and passes those that affect a running meeting on to the workflow
 * manager. Some setters only store, some also forward, and the effect setters let the caller
 * decide, which is how loading avoids acting on the meeting. Device events come the other way: the
 * notify methods update the stored camera where needed and then call the registered listeners. The
 * selected camera and the replacement image are guarded by one lock, held just for the copy and
 * not during calls to the workflow or listeners.
 */
#include "VideoSettingContext.h"

#include "workflow/MeetingWorkFlowMgr.h"

#include "DbgPrint.h"
#include "ZuvUtil.h"

namespace ZUVSDK {

namespace {
MeetingWorkFlowMgr* workflow() { return MeetingWorkFlowMgr::getInstance(); }
}  // namespace

VideoSettingContext::VideoSettingContext() = default;
VideoSettingContext::~VideoSettingContext() = default;

// Does not take the list lock itself: callers hold the mutex from getCameraListMutex while
// refreshing and reading. The result is the member list, which the next call clears and refills.
IList<ICameraInfo*>* VideoSettingContext::getCameraList()
{
    m_cameraList.clear();
    // The workflow gets a local copy and the result is stored afterwards, so the selection lock is
    // not held during the call.
    std::wstring selected = selectedCamera();
    workflow()->getCameraList(m_cameraList, selected);
    setSelectedCamera(selected);
    DbgPrint("[VideoSettingContext::getCameraList]:vecDev count=%d", m_cameraList.count());
    DbgPrint("[VideoSettingContext::getCameraList]:default dev=%s", util::unicode_to_utf8(selected.c_str()).c_str());
    return &m_cameraList;
}

std::mutex* VideoSettingContext::getCameraListMutex() { return &m_cameraListLock; }

SDKError VideoSettingContext::selectCamera(const wchar_t* deviceId)
{
    // A null or empty id means no choice: it reports success and keeps the current camera.
    if (!deviceId || !*deviceId)
        return SDKERR_SUCCESS;
    workflow()->selectCamera(deviceId);
    setSelectedCamera(deviceId);
    return SDKERR_SUCCESS;
}

SDKError VideoSettingContext::enableAutoTurnOffVideoWhenJoinMeeting(bool enable)
{
    m_cameraOffWhenJoining = enable;
    return SDKERR_SUCCESS;
}

bool VideoSettingContext::isAutoTurnOffVideoWhenJoinMeetingEnabled() { return m_cameraOffWhenJoining; }

SDKError VideoSettingContext::setVideoPreviewParentWnd(void* parent)
{
    // The workflow's result code is passed on as an SDKError without translation.
    return static_cast<SDKError>(workflow()->setVideoPreviewParentWnd(parent));
}

SDKError VideoSettingContext::testVideoStartPreview(const wchar_t* deviceId)
{
    return static_cast<SDKError>(workflow()->testVideoStartPreview(deviceId));
}

SDKError VideoSettingContext::testVideoStopPreview() { return static_cast<SDKError>(workflow()->testVideoStopPreview()); }

SDKError VideoSettingContext::setVideoDeviceEvent(IVideoSettingContextEvent* listener)
{
    m_listeners.addSink(listener);
    return SDKERR_SUCCESS;
}

SDKError VideoSettingContext::enableVideoMirrorEffect(bool enable)
{
    m_mirror = enable;
    workflow()->enableVideoMirrorEffect(enable);
    return SDKERR_SUCCESS;
}

bool VideoSettingContext::isVideoMirrorEffectEnabled() { return m_mirror; }

SDKError VideoSettingContext::enableFaceBeautyEffect(bool enable, bool storeOnly)
{
    m_faceBeauty = enable;
    if (!storeOnly)
        workflow()->setBeautyEffectOptions(enable);
    return SDKERR_SUCCESS;
}

SDKError VideoSettingContext::enableFaceReplaceEffect(bool enable, const char* imagePath, bool storeOnly)
{
    m_faceReplace = enable;
    {
        // The block ends the lock before the workflow call below. Null is stored as an empty path.
        std::lock_guard lock(m_selectionLock);
        m_replacementImage = imagePath ? imagePath : "";
    }
    if (!storeOnly)
        workflow()->setReplaceEffectOptions(enable, imagePath);
    return SDKERR_SUCCESS;
}

bool VideoSettingContext::isFaceBeautyEffectEnabled() { return m_faceBeauty; }
bool VideoSettingContext::isFaceReplaceEffectEnabled() { return m_faceReplace; }

SDKError VideoSettingContext::enableHDVideo(bool enable)
{
    // Remembers the HD choice separately from the quality, so that enableFHDVideo(false) can
    // return to it.
    m_hd = enable;
    m_quality = enable ? 1 : 0;
    workflow()->setCameraCaptureConfiguration(m_quality);
    return SDKERR_SUCCESS;
}

bool VideoSettingContext::isHDVideoEnabled() { return m_quality == 1; }

// Leaves m_hd alone when switching on. With HD on, quality goes 1, then 2 here, and switching off
// calls enableHDVideo(true), which restores 1; with HD off it falls back to 0.
SDKError VideoSettingContext::enableFHDVideo(bool enable)
{
    if (!enable)
        return enableHDVideo(m_hd);
    m_quality = 2;
    workflow()->setCameraCaptureConfiguration(2);
    return SDKERR_SUCCESS;
}

bool VideoSettingContext::isFHDVideoEnabled() { return m_quality == 2; }

void VideoSettingContext::setDefaultResolution(int quality)
{
    // Only an unset quality is filled, so a loaded or chosen one stays.
    if (m_quality != -1)
        return;
    m_hd = quality == 1;
    m_quality = quality;
}

void VideoSettingContext::notifyDefaultDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName)
{
    // Stored before the listeners run, so one that asks for the selected camera already sees the
    // new id. A null id clears the choice, but listeners still receive the null.
    setSelectedCamera(deviceId ? deviceId : L"");
    m_listeners.notify([&](IVideoSettingContextEvent* l) { l->onDefaultCameraDeviceChanged(deviceId, deviceName); });
}

void VideoSettingContext::notifyComputerCameraDeviceChanged(int value)
{
    m_listeners.notify([&](IVideoSettingContextEvent* l) { l->onComputerCameraDeviceChanged(value); });
}

void VideoSettingContext::notifyVirtualBGVideoPlayEvent(bool, int type)
{
    // Type 4 is reported as 7, type 5 as 8 and other types as 5; the bool argument is not used.
    const VirtualBGError code = type == 4 ? 7 : (type == 5 ? 8 : 5);
    m_listeners.notify([&](IVideoSettingContextEvent* l) { l->onVirtualBGVideoPlayError(code); });
}

std::string VideoSettingContext::replacementImage() const
{
    std::lock_guard lock(m_selectionLock);
    return m_replacementImage;
}

std::wstring VideoSettingContext::selectedCamera() const
{
    std::lock_guard lock(m_selectionLock);
    return m_selectedCamera;
}

void VideoSettingContext::setSelectedCamera(const std::wstring& id)
{
    // The mutex is not recursive, so this must not be called with the selection lock already held.
    std::lock_guard lock(m_selectionLock);
    m_selectedCamera = id;
}

}  // namespace ZUVSDK
