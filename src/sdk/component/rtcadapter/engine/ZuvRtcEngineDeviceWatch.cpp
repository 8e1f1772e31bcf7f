// Follows the devices for the current engine: a microphone or speaker that comes or goes makes the
// engine choose its microphone or speaker again, and both are counted to the adapter; a new
// default speaker of the sound server moves the playback, and a camera node that comes or goes
// under /dev hands the engine the cameras now listed.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "CameraNodeWatcher.h"
#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "platform/audio/PulseAudio.h"
#include "platform/capture/VideoCapture.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

namespace {
std::mutex g_watchMutex;
std::unique_ptr<zuv::audio::PulseAudio> g_watch;
std::string g_lastDefaultSink;  // under g_watchMutex

// The server tells a change of any of its defaults, the microphone's too: only a new default
// speaker moves the playback.
bool defaultSinkChanged()
{
    std::lock_guard lock(g_watchMutex);
    if (!g_watch) return false;
    const std::string sink = g_watch->defaultSinkName();
    if (sink == g_lastDefaultSink) return false;
    rtcLog("[watchDevices] speaker changed " + sink + " current " + g_lastDefaultSink);
    g_lastDefaultSink = sink;
    return true;
}

std::shared_ptr<ZuvRtcEngine> currentNativeEngine()
{
    return std::dynamic_pointer_cast<ZuvRtcEngine>(
        engine::ZUVRTCEngineManager::shareInstance()->currentEngine());
}

std::mutex g_speakerMutex;
std::string g_lastSpeakerName;

std::vector<std::string> listedCameras()
{
    std::vector<std::string> ids;
    for (const auto& c : RTCCameraVideoCapturer::captureDevices()) ids.push_back(c.uniqueId);
    return ids;
}

// Camera nodes coming and going under /dev; the watcher lives as long as the process.
void watchCameraNodes()
{
    static CameraNodeWatcher* watcher = new CameraNodeWatcher;
    if (!ZuvRtcEngine::followCameraNodes(*watcher, "/dev")) rtcLog("[watchDevices] camera nodes are not followed");
}
}  // namespace

bool ZuvRtcEngine::followCameraNodes(CameraNodeWatcher& watcher, const std::string& folder)
{
    return watcher.start(folder, [](const std::vector<std::string>&) {
        adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([] {
            auto engine = currentNativeEngine();
            if (engine && !engine->lifeEnded()) engine->cameraListChanged(listedCameras());
        });
    });
}

void ZuvRtcEngine::watchDevices()
{
    std::lock_guard lock(g_watchMutex);
    static std::once_flag cameras;
    std::call_once(cameras, watchCameraNodes);
    if (g_watch) return;
    auto watch = std::make_unique<zuv::audio::PulseAudio>("ZUVMeeting device watch");
    // Volume and state changes of a device are "changed" events: only arrivals, removals and the
    // server's defaults count. A microphone or speaker that comes or goes is also told with the
    // number now listed, so that open device lists are filled again.
    watch->setDeviceEventCallback([](zuv::audio::DeviceEvent event, std::uint32_t) {
        using zuv::audio::DeviceEvent;
        const bool microphones = event == DeviceEvent::SourceAdded || event == DeviceEvent::SourceRemoved;
        const bool speakers = event == DeviceEvent::SinkAdded || event == DeviceEvent::SinkRemoved;
        const bool defaults = event == DeviceEvent::ServerChanged;
        if (!microphones && !speakers && !defaults) return;
        adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([microphones, speakers] {
            // The last default speaker is kept between meetings too.
            if (!microphones && !speakers && !defaultSinkChanged()) return;
            auto engine = currentNativeEngine();
            if (!engine || engine->lifeEnded() || !engine->adapter()) return;
            if (speakers) {
                engine::ZuvRtcEngineDeviceDetect::speakerAfterChange();
                std::vector<base::AudioDeviceInfo> list;
                if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->GetPlayoutDevicesInfo(&list);
                engine->adapter()->onComputerSpeakerDeviceChanged(static_cast<int>(list.size()));
            } else if (microphones) {
                engine->refreshAudioDevice();
                std::vector<base::AudioDeviceInfo> list;
                if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->GetRecordingDevicesInfo(&list);
                if (auto* a = engine->adapter()) a->onComputerMicDeviceChanged(static_cast<int>(list.size()));
            } else {
                engine::ZUVRTCDeviceManager::resetPlayout();
                engine->autoOpenSpeaker();
            }
        });
    });
    if (!watch->connect()) return rtcLog("[watchDevices] no sound server: device changes are not followed");
    g_lastDefaultSink = watch->defaultSinkName();
    g_watch = std::move(watch);
}

void ZuvRtcEngine::refreshAudioDevice()
{
    rtcLog("[p_refreshAudieoDevice]");
    requireWorkingQueue("refreshAudioDevice");
    auto* a = adapter();
    bool none = false;
    std::string mic;
    {
        // Read, chosen and kept whole, so a pick the user makes meanwhile comes before or after it.
        // The adapter is told outside: its handlers may ask the engine again.
        const auto choice = engine::ZuvRtcEngineDeviceDetect::holdMicrophoneChoice();
        none = a && engine::ZuvRtcEngineDeviceDetect::shouldShowNoMicrophone();
        if (!none) mic = engine::ZuvRtcEngineDeviceDetect::microphoneAfterChange(micDiviceId());
        setMicDiviceId(mic);
    }
    if (none) {
        rtcLog("[p_refreshAudieoDevice] mute and set device empty");
        a->onError(1359, "no recording device");
        closeMicrophone();
        return;
    }
    rtcLog("[p_refreshAudieoDevice] in use:" + mic);
    if (!m_shouldMuteAudio) m_shouldReportRecordingNoDataError = true;
    if (mic.empty() || !a) return;
    std::vector<base::AudioDeviceInfo> list;
    engine::ZuvRtcEngineDeviceDetect::admManager()->GetRecordingDevicesInfo(&list);
    for (const auto& d : list)
        if (mic == d.guid) return a->onAudioDeviceStateChanged(d.guid, d.name, 1, 1);
}

void ZuvRtcEngine::autoOpenSpeaker()
{
    rtcLog("[p_autoOpenSpeaker] speaker changed");
    std::vector<base::AudioDeviceInfo> list;
    engine::ZuvRtcEngineDeviceDetect::admManager()->GetPlayoutDevicesInfo(&list);
    if (list.empty()) return;
    {
        std::lock_guard lock(g_speakerMutex);
        if (g_lastSpeakerName == list.front().name) return;
        g_lastSpeakerName = list.front().name;
    }
    if (auto* a = adapter()) a->onAudioDeviceStateChanged(list.front().guid, list.front().name, 0, 1);
}

void ZuvRtcEngine::cameraListChanged(const std::vector<std::string>& listedNow)
{
    requireWorkingQueue("cameraListChanged");
    rtcLog("[deviceNotification] cameras:" + std::to_string(listedNow.size()) +
           " ended:" + std::to_string(m_lifeEnded));
    if (m_lifeEnded) return;
    const std::vector<std::string> before = std::exchange(m_cameras, listedNow);
    auto in = [](const std::vector<std::string>& list, const std::string& id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    // A camera went when one listed before is listed no more (a count misses a swap); a camera that
    // only came changes nothing: the one in use stays.
    if (std::all_of(before.begin(), before.end(), [&](const std::string& id) { return in(listedNow, id); }))
        return;
    // The test pattern is listed only where the machine has no camera: coming as the last camera
    // goes, it is no camera, and the user's video must not turn into it unless he picks it.
    const bool patternStandsIn =
        !listedNow.empty() && std::all_of(listedNow.begin(), listedNow.end(), capture::isTestPatternCamera) &&
        std::none_of(before.begin(), before.end(), capture::isTestPatternCamera);
    const std::vector<std::string> cameras = patternStandsIn ? std::vector<std::string>{} : listedNow;
    auto listed = [&](const std::string& id) { return in(cameras, id); };
    auto* a = adapter();
    rtcLog("[p_refreshVideoDevice]");
    if (a && cameras.empty()) {
        rtcLog("[p_refreshVideoDevice] mute and set device empty");
        a->onError(1500, "No camera device exists");
        unpublishLocalVideoStream({}, false);
        setCameraDeviceId({});
    } else if (m_isSplitStreamMode) {
        std::vector<std::string> gone;
        for (const auto& v : m_videoEntities)
            if (!listed(v.guid)) gone.push_back(v.guid);
        for (const auto& guid : gone) {
            rtcLog("[refreshLocalVideoStream] guid " + guid + " not exits anymore, remove stream");
            unpublishLocalVideoStream(guid, false);
        }
    } else if (!cameras.empty() && !m_shouldMuteVideo && m_localMixedEntity.capturer &&
               !listed(cameraDeviceId())) {
        // Only when the camera in use went: another camera's going leaves the user's camera alone.
        chooseCamera([&](const std::string&) {
            return engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(m_localMixedEntity.capturer.get(), {}, m_HDMode);
        });
    }
    if (a) a->onComputerCameraDeviceChanged(int(cameras.size()));
    chooseCamera([&](const std::string& current) {
        return listed(current) ? current : cameras.empty() ? std::string() : cameras.front();
    });
    // The settings' preview shows the camera now chosen, not the first listed: an unrelated camera
    // that went would have moved it off the camera the meeting gets (and a published camera it shows
    // onto another device).
    // In split mode the preview runs on a published camera's capture: it keeps that camera while listed.
    if (!cameras.empty() && m_testEntity.capturer && m_testEntity.capturer->willBeRunning()) {
        const std::string shown =
            m_isSplitStreamMode && listed(m_testEntity.guid) ? m_testEntity.guid : cameraDeviceId();
        engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(m_testEntity.capturer.get(), shown, m_HDMode);
    }
}

}  // namespace zuv::rtc::native
