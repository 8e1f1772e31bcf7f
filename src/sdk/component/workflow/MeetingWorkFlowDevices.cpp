// Device lists, selection, volumes and device-change reports.
#include "MeetingWorkFlowMgr.h"

#include "settings/AudioSettingContext.h"
#include "rtcadapter/devicetest/CSoundPlayerUtil.h"
#include "settings/VideoSettingContext.h"

#include "WorkflowText.h"
#include "ZuvUtil.h"

using namespace ZUVSDK;

using workflowtext::utf8;

int MeetingWorkFlowMgr::getMicCount()
{
    if (!m_adapter)
        return 0;
    MicList list;
    std::wstring current;
    m_adapter->getRecordingDevicesList(list, current);
    return list.count();
}

int MeetingWorkFlowMgr::getMicList(MicList& list, std::wstring& current)
{
    if (m_adapter)
        m_adapter->getRecordingDevicesList(list, current);
    return 0;
}

int MeetingWorkFlowMgr::selectMic(const wchar_t* deviceId, const wchar_t*)
{
    if (m_adapter)
        m_adapter->setRecordingDevice(utf8(deviceId).c_str());
    return 0;
}

int MeetingWorkFlowMgr::getSpeakerList(SpeakerList& list, std::wstring& current)
{
    if (m_adapter)
        m_adapter->getPlaybackDevicesList(list, current);
    return 0;
}

int MeetingWorkFlowMgr::selectSpeaker(const wchar_t* deviceId, const wchar_t*)
{
    if (m_adapter)
        m_adapter->setPlaybackDevice(utf8(deviceId).c_str());
    return 0;
}

int MeetingWorkFlowMgr::getCameraList(CameraList& list, std::wstring& current)
{
    if (m_adapter)
        m_adapter->getVideoDevicesList(list, current);
    return 0;
}

int MeetingWorkFlowMgr::selectCamera(const wchar_t* deviceId)
{
    if (m_adapter)
        m_adapter->setVideoDevice(utf8(deviceId).c_str());
    return 0;
}

int MeetingWorkFlowMgr::setMicVol(float& volume)
{
    if (m_adapter)
        m_adapter->setRecordingDeviceVolume(static_cast<int>(volume));
    return 0;
}

int MeetingWorkFlowMgr::getMicVol(float& volume)
{
    if (!m_adapter)
        return 0;
    int value = 0;
    m_adapter->getRecordingDeviceVolume(&value);
    volume = static_cast<float>(value);
    return 0;
}

int MeetingWorkFlowMgr::getMicMaxVol(float& volume)
{
    int value = 255;
    if (m_adapter)
        m_adapter->getRecordingDeviceMaxVolume(&value);
    volume = static_cast<float>(value);
    return 0;
}

int MeetingWorkFlowMgr::getMicMute(bool* muted)
{
    if (m_adapter)
        m_adapter->getRecordingDeviceMute(muted);
    return 0;
}

int MeetingWorkFlowMgr::setSpeakerVol(float& volume)
{
    if (m_adapter)
        m_adapter->setPlaybackDeviceVolume(static_cast<int>(volume));
    return 0;
}

int MeetingWorkFlowMgr::getSpeakerVol(int& volume)
{
    if (m_adapter)
        m_adapter->getPlaybackDeviceVolume(&volume);
    return 0;
}

int MeetingWorkFlowMgr::getSpeakerMaxVol(int& volume)
{
    if (m_adapter)
        m_adapter->getPlaybackDeviceMaxVolume(&volume);
    return 0;
}

int MeetingWorkFlowMgr::getSpeakerMute(bool* muted)
{
    if (m_adapter)
        m_adapter->getPlaybackDeviceMute(muted);
    return 0;
}

int MeetingWorkFlowMgr::testMicStartRecording(const wchar_t* deviceId)
{
    if (m_adapter)
        m_adapter->startRecordingDeviceTest(deviceId ? deviceId : L"");
    return 0;
}

int MeetingWorkFlowMgr::testMicPlayRecording() { return 0; }

int MeetingWorkFlowMgr::testMicStopTesting()
{
    if (m_adapter)
        m_adapter->stopRecordingDeviceTest();
    return 0;
}

int MeetingWorkFlowMgr::testSpeakerStartPlaying(const char* file)
{
    if (m_adapter)
        m_adapter->startPlaybackDeviceTest(file ? file : "");
    return 0;
}

int MeetingWorkFlowMgr::testSpeakerStopPlaying()
{
    if (m_adapter)
        m_adapter->stopPlaybackDeviceTest();
    return 0;
}

int MeetingWorkFlowMgr::getRecordingCurVolumeLevel() { return m_adapter ? m_adapter->getRecordingCurVolumeLevel() : 0; }

int MeetingWorkFlowMgr::getPlaybackCurVolumeLevel() { return m_adapter ? m_adapter->getPlaybackCurVolumeLevel() : 0; }

int MeetingWorkFlowMgr::setVideoPreviewParentWnd(void* view)
{
    if (m_adapter)
        m_adapter->testVideoSetPreviewWnd(view);
    return 0;
}

int MeetingWorkFlowMgr::testVideoStartPreview(const wchar_t* deviceId)
{
    if (m_adapter)
        m_adapter->testVideoStartPreview(deviceId);
    return 0;
}

int MeetingWorkFlowMgr::testVideoStopPreview()
{
    if (m_adapter)
        m_adapter->testVideoStopPreview();
    return 0;
}

void MeetingWorkFlowMgr::onVideoDeviceChanged(const char* deviceId, int, int)
{
    auto* settings = m_settingService.load();
    auto* video = settings ? dynamic_cast<VideoSettingContext*>(settings->getVideoSettings()) : nullptr;
    if (!video)
        return;
    const std::wstring id = util::utf8_to_unicode(deviceId);
    std::lock_guard lock(*video->getCameraListMutex());
    std::wstring name;
    IList<ICameraInfo*>* list = video->getCameraList();
    for (int i = 0; i < list->count(); ++i) {
        ICameraInfo* item = list->item(i);
        if (item && id == item->getDeviceId()) {
            name = item->getDeviceName();
            break;
        }
    }
    if (!name.empty())
        video->notifyDefaultDeviceChanged(id.c_str(), name.c_str());
}

void MeetingWorkFlowMgr::onAudioDeviceChanged(const char* deviceId, const char* deviceName, int kind, int)
{
    auto* settings = m_settingService.load();
    auto* audio = settings ? dynamic_cast<AudioSettingContext*>(settings->getAudioSettings()) : nullptr;
    if (!audio)
        return;
    const std::wstring id = util::utf8_to_unicode(deviceId);
    const std::wstring name = util::utf8_to_unicode(deviceName);
    if (name.empty())
        return;
    if (kind == 0)
        audio->notifySpeakerDeviceChanged(id.c_str(), name.c_str());
    else if (kind == 1)
        audio->notifyMicDeviceChanged(id.c_str(), name.c_str());
}

std::string MeetingWorkFlowMgr::replacementImagePath()
{
    auto* settings = m_settingService.load();
    auto* video = settings ? dynamic_cast<VideoSettingContext*>(settings->getVideoSettings()) : nullptr;
    return video ? video->replacementImage() : std::string();
}

void MeetingWorkFlowMgr::playWavFile(const QString& path) { CSoundPlayerUtil::instance()->playWavFile(path.toStdWString()); }
