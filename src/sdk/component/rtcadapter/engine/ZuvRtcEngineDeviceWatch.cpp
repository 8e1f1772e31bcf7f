// Follows the sound server's devices for the current engine: a microphone that comes or goes
// makes the engine choose its microphone again, a change of the defaults follows the speaker.

#include <atomic>
#include <memory>
#include <mutex>

#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "platform/audio/PulseAudio.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

namespace {
std::mutex g_watchMutex;
std::unique_ptr<zuv::audio::PulseAudio> g_watch;

std::shared_ptr<ZuvRtcEngine> currentNativeEngine()
{
    return std::dynamic_pointer_cast<ZuvRtcEngine>(
        engine::ZUVRTCEngineManager::shareInstance()->currentEngine());
}

std::mutex g_speakerMutex;
std::string g_lastSpeakerName;
}  // namespace

void ZuvRtcEngine::watchDevices()
{
    std::lock_guard lock(g_watchMutex);
    if (g_watch) return;
    auto watch = std::make_unique<zuv::audio::PulseAudio>("ZUVMeeting device watch");
    // Volume and state changes of a device are "changed" events: only arrivals, removals and the
    // server's defaults count.
    watch->setDeviceEventCallback([](zuv::audio::DeviceEvent event, std::uint32_t) {
        using zuv::audio::DeviceEvent;
        const bool microphones = event == DeviceEvent::SourceAdded || event == DeviceEvent::SourceRemoved;
        const bool defaults = event == DeviceEvent::ServerChanged;
        if (!microphones && !defaults) return;
        adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([microphones] {
            auto engine = currentNativeEngine();
            if (!engine || engine->lifeEnded() || !engine->adapter()) return;
            if (microphones) {
                engine->refreshAudioDevice();
            } else {
                engine::ZUVRTCDeviceManager::resetPlayout();
                engine->autoOpenSpeaker();
            }
        });
    });
    if (!watch->connect()) return rtcLog("[watchDevices] no sound server: device changes are not followed");
    g_watch = std::move(watch);
}

void ZuvRtcEngine::refreshAudioDevice()
{
    rtcLog("[p_refreshAudieoDevice]");
    requireWorkingQueue("refreshAudioDevice");
    auto* a = adapter();
    if (a && engine::ZuvRtcEngineDeviceDetect::shouldShowNoMicrophone()) {
        rtcLog("[p_refreshAudieoDevice] mute and set device empty");
        a->onError(1359, "no recording device");
        unpublishLocalAudioStream();
        setMicDiviceId({});
        return;
    }
    std::string mic;
    {
        std::lock_guard lock(m_deviceMutex);
        mic = m_micDiviceId;
    }
    mic = engine::ZuvRtcEngineDeviceDetect::microphoneAfterChange(mic);
    setMicDiviceId(mic);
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

}  // namespace zuv::rtc::native
