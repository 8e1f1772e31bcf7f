// Local media of the engine: devices, microphone and camera streams, sharing and the main canvas.
// Publishing of local media is not part of this engine yet: the requests are logged and the
// adapter hears nothing, as with a publication still on its way.

#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCWindowVideoCapturer.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

std::string ZuvRtcEngine::cameraDeviceId() const
{
    std::lock_guard lock(m_deviceMutex);
    return m_cameraDeviceId;
}

void ZuvRtcEngine::setCameraDeviceId(const std::string& id)
{
    std::lock_guard lock(m_deviceMutex);
    m_cameraDeviceId = id;
}

void ZuvRtcEngine::setMicDiviceId(const std::string& id)
{
    std::lock_guard lock(m_deviceMutex);
    m_micDiviceId = id;
}

void ZuvRtcEngine::changeVideoDevice(const std::string& id)
{
    setCameraDeviceId(id);
}

void ZuvRtcEngine::publishLocalVideoStream(const std::string& cameraId)
{
    rtcLog("[publishLocalVideoStream] not available in this engine: " + cameraId);
}

void ZuvRtcEngine::unpublishLocalVideoStream(const std::string& cameraId, bool exceptFirstStream)
{
    requireWorkingQueue("unpublishLocalVideoStream");
    auto* a = adapter();
    const std::string myUserId = m_myselfParticipant ? m_myselfParticipant->userId() : "";
    for (std::size_t i = m_videoEntities.size(); i-- > 0;) {
        LocalStreamEntity& entity = m_videoEntities[i];
        if (!cameraId.empty() && entity.guid != cameraId) continue;
        if (cameraId.empty() && exceptFirstStream && i == 0) continue;
        if (entity.publication) entity.publication->stop();
        const std::string streamId = entity.stream ? entity.stream->streamId() : "";
        if (a) {
            a->onLocalTrackRemoved(myUserId.c_str(), streamId.c_str(), entity.guid.c_str(), 5, 1);
            a->onExternalVideoCaptureStateChanged(entity.guid.c_str(), 0);
        }
        m_videoEntities.erase(m_videoEntities.begin() + std::ptrdiff_t(i));
    }
    if (!m_videoEntities.empty()) setCameraDeviceId(m_videoEntities.front().guid);
}

void ZuvRtcEngine::muteMixedStreamVideo(bool mute)
{
    m_shouldMuteVideo = mute;
}
void ZuvRtcEngine::publishLocalAudioStream()
{
    rtcLog("[publishLocalAudioStream] not available in this engine");
}

void ZuvRtcEngine::unpublishLocalAudioStream()
{
    if (m_localAudioEntity.publication) m_localAudioEntity.publication->stop();
    m_localAudioEntity.publication.reset();
}

void ZuvRtcEngine::muteMixedStreamAudio(bool mute)
{
    setShouldMuteAudio(mute);
}
void ZuvRtcEngine::muteAudioWhileSharingDesktopAudio()
{
    setShouldMuteAudio(true);
}
void ZuvRtcEngine::startDesktopAudio()
{
    rtcLog("[startDesktopAudio] not available in this engine");
}
void ZuvRtcEngine::endDesktopAudio()
{
    m_isSharingDesktopAudio = false;
}

void ZuvRtcEngine::setPlaybackDeviceMute(bool mute)
{
    rtcLog("[setPlaybackDeviceMute] setPlaybackDeviceMute:" + std::to_string(mute));
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->SetSpeakerMute(mute);
}

void ZuvRtcEngine::attachCameraTestView(void* view)
{
    if (!view) return;
    rtcLog("[attachCameraTestView] not available in this engine");
}

void ZuvRtcEngine::detachCameraTestView() {}

void ZuvRtcEngine::publishScreen(int display)
{
    rtcLog("[publishScreen] not available in this engine: " + std::to_string(display));
}

void ZuvRtcEngine::publishApp(int window)
{
    rtcLog("[publishApp] not available in this engine: " + std::to_string(window));
}

int ZuvRtcEngine::stopPublishScreen()
{
    auto* rtc = adapter::ZUVRTCManager::shareInstance();
    if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
    if (rtc->appCapture()) rtc->appCapture()->stopCapture();
    if (m_localShareEntity.publication) m_localShareEntity.publication->stop();
    m_localShareEntity.publication.reset();
    const bool was = m_isPublishScreenshare.exchange(false);
    if (was && adapter()) adapter()->onLocalScreenCastStateChanged(0, 0);
    return 0;
}

void ZuvRtcEngine::pausePublishScreen() {}
void ZuvRtcEngine::resumePublishScreen() {}
void ZuvRtcEngine::startWhiteboardStream(int)
{
    rtcLog("[startWhiteboardStream] not available in this engine");
}
void ZuvRtcEngine::stopWhiteboardStream()
{
    m_isPublishWhiteboardShare = false;
}
void ZuvRtcEngine::pauseWhiteboardStream() {}
void ZuvRtcEngine::resumeWhiteboardStream() {}

void ZuvRtcEngine::setMainSpeakerCanvasActive(bool active, const std::string& userId,
                                              const std::string& streamId)
{
    rtcLog("[setMainSpeakerCanvasActive] active:" + std::to_string(active) + " userid:" + userId +
           " deviceId:" + streamId);
}

}  // namespace zuv::rtc::native
