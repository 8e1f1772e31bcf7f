#include "ZuvRtcEngineDeviceDetect.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::engine {

namespace {
std::atomic<base::ZuvAdmManager*> g_adm{nullptr};
std::atomic<bool> g_canManipulate{false};
std::atomic<int> g_micIndex{0};
std::mutex g_micMutex;  // see holdMicrophoneChoice
std::atomic<int> g_playoutIndex{0};
// The user's pick (settings thread) and the re-choice after a device change (working queue) run
// whole, one after the other: a re-choice that read the old pick cannot move the playback back
// after the new pick has switched.
std::mutex g_speakerMutex;
std::string g_speakerGuid;  // the speaker chosen last, kept while it is away (under the mutex)

std::vector<base::AudioDeviceInfo> recordingList()
{
    std::vector<base::AudioDeviceInfo> list;
    ZuvRtcEngineDeviceDetect::admManager()->GetRecordingDevicesInfo(&list);
    return list;
}

std::vector<base::AudioDeviceInfo> playoutList()
{
    std::vector<base::AudioDeviceInfo> list;
    ZuvRtcEngineDeviceDetect::admManager()->GetPlayoutDevicesInfo(&list);
    return list;
}

bool hasIndex(const std::vector<base::AudioDeviceInfo>& list, const std::string& index)
{
    for (const auto& d : list)
        if (std::to_string(d.index) == index) return true;
    return false;
}

// The 4:2:0 bi-planar and packed 4:2:2 camera formats, and the capture layer's own 4:2:0.
bool accepted(const std::string& pixelFormat)
{
    return pixelFormat == "420v" || pixelFormat == "yuvs" || pixelFormat == "I420";
}
}  // namespace

void ZuvRtcEngineDeviceDetect::setAdmManager(base::ZuvAdmManager* manager)
{
    g_adm = manager;
}

base::ZuvAdmManager* ZuvRtcEngineDeviceDetect::admManager()
{
    auto* adm = g_adm.load();
    return adm ? adm : base::ZuvAdmManager::GetInstance();
}

void ZuvRtcEngineDeviceDetect::setCanManipulateAdm(bool can)
{
    g_canManipulate = can;
}
bool ZuvRtcEngineDeviceDetect::canManipulateAdm()
{
    return g_canManipulate;
}

bool ZuvRtcEngineDeviceDetect::shouldShowNoCamera()
{
    return RTCCameraVideoCapturer::captureDevices().empty();
}
bool ZuvRtcEngineDeviceDetect::shouldShowNoMicrophone()
{
    return recordingList().empty();
}
bool ZuvRtcEngineDeviceDetect::shouldShowNoSpeaker()
{
    return playoutList().empty();
}

bool ZuvRtcEngineDeviceDetect::containsCamera(const std::string& uniqueId)
{
    for (const auto& c : RTCCameraVideoCapturer::captureDevices())
        if (c.uniqueId == uniqueId) return true;
    return false;
}

bool ZuvRtcEngineDeviceDetect::containsMic(const std::string& index)
{
    return hasIndex(recordingList(), index);
}
bool ZuvRtcEngineDeviceDetect::containsSpeaker(const std::string& index)
{
    return hasIndex(playoutList(), index);
}

bool ZuvRtcEngineDeviceDetect::containsMicGuid(const std::string& guid)
{
    for (const auto& d : recordingList())
        if (guid == d.guid) return true;
    return false;
}

std::string ZuvRtcEngineDeviceDetect::doCaptureAudio(const std::string& guid)
{
    if (!g_canManipulate) return {};
    const auto list = recordingList();
    if (list.empty()) return {};
    int position = guid.empty() ? 0 : -1;
    for (std::size_t i = 0; position < 0 && i < list.size(); ++i)
        if (guid == list[i].guid) position = int(i);
    if (position < 0) return {};
    auto* adm = admManager();
    adm->SwitchMicrophone(position);
    const auto engine = ZUVRTCEngineManager::shareInstance()->currentEngine();
    adm->SetMicrophoneMute(engine ? engine->shouldMuteAudio() : false);
    g_micIndex = position;
    return list[position].guid;
}

std::string ZuvRtcEngineDeviceDetect::pickMicrophone(ZuvRtcEngine& engine, const std::string& guid)
{
    const auto choice = holdMicrophoneChoice();
    // Decided under the choice, which the join holds while it selects: before that selection the
    // pick is only kept, and the join selects it; after it the pick selects.
    const bool selecting = engine.hasConferenceInfo() && g_canManipulate;
    if (betweenMicrophoneReadAndKeep) betweenMicrophoneReadAndKeep();
    const std::string inUse = selecting ? doCaptureAudio(guid) : guid;
    engine.setMicDiviceId(inUse);
    return inUse;
}

std::unique_lock<std::mutex> ZuvRtcEngineDeviceDetect::holdMicrophoneChoice()
{
    return std::unique_lock(g_micMutex);
}

int ZuvRtcEngineDeviceDetect::currentMicIndex()
{
    return g_micIndex;
}

namespace {
void switchSpeakerTo(int position)
{
    auto* adm = ZuvRtcEngineDeviceDetect::admManager();
    const bool shared = adm->IsUsingSameHardware();
    if (shared) {
        adapter::rtcLog("should stop recording first");
        adm->StopRecording();
    }
    adm->SwitchSpeaker(position);
    if (shared) {
        adapter::rtcLog("should restart recording first");
        adm->InitRecording();
        adm->StartRecording();
    }
    g_playoutIndex = position;
}

}  // namespace

void ZuvRtcEngineDeviceDetect::switchSpeaker(const std::string& guid)
{
    std::lock_guard lock(g_speakerMutex);
    // Before the first join the device stays alone, but the pick is kept: the join plays on it.
    if (!g_canManipulate) {
        g_speakerGuid = guid;
        return;
    }
    const auto list = playoutList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (guid != list[i].guid) continue;
        switchSpeakerTo(int(i));
        g_speakerGuid = guid;
    }
}

int ZuvRtcEngineDeviceDetect::speakerAfterChange()
{
    if (!g_canManipulate) return g_playoutIndex;
    std::lock_guard lock(g_speakerMutex);
    const auto list = playoutList();
    if (list.empty()) return g_playoutIndex;
    const std::string chosen = g_speakerGuid;
    int position = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (chosen == list[i].guid) position = int(i);
    if (position == g_playoutIndex) return position;
    adapter::rtcLog("speaker " + chosen + " now at " + std::to_string(position));
    // A reloaded sink the sound module already plays on again: only its place in the list moved,
    // and a second restart would break the sound once more.
    auto* adm = admManager();
    base::AudioDeviceInfo playing;
    if (adm->Playing() && adm->GetSelectedPlayoutDeviceInfo(&playing) == 0 && chosen == playing.guid &&
        chosen == list[std::size_t(position)].guid) {
        adm->SetAudioDeviceParam({position, adm->RecordingIndex()});
        g_playoutIndex = position;
        return position;
    }
    switchSpeakerTo(position);
    return position;
}

int ZuvRtcEngineDeviceDetect::currentPlayoutIndex()
{
    return g_playoutIndex;
}

std::string ZuvRtcEngineDeviceDetect::getDefautlCamera()
{
    const auto cameras = RTCCameraVideoCapturer::captureDevices();
    return cameras.empty() ? std::string() : cameras.front().uniqueId;
}

std::string ZuvRtcEngineDeviceDetect::getDefautlMicrophone()
{
    const auto list = recordingList();
    return list.empty() ? std::string() : std::string(list.front().guid);
}

std::string ZuvRtcEngineDeviceDetect::getDefautlSpeaker()
{
    const auto list = playoutList();
    return list.empty() ? std::string() : std::string(list.front().guid);
}

std::string ZuvRtcEngineDeviceDetect::microphoneAfterChange(const std::string& current)
{
    if (!current.empty() && containsMicGuid(current)) return doCaptureAudio(current);
    return doCaptureAudio({});
}

std::optional<CaptureChoice> ZuvRtcEngineDeviceDetect::chooseCaptureFormat(
    const std::vector<CameraFormat>& formats, bool hdMode)
{
    const int wantedWidth = hdMode ? 1280 : 640, wantedHeight = hdMode ? 720 : 360;
    for (const auto& f : formats) {
        if (!accepted(f.pixelFormat)) continue;
        if (f.width == wantedWidth || f.height == wantedHeight) return CaptureChoice{f, int(f.minFps)};
    }
    if (formats.empty()) return std::nullopt;
    adapter::rtcLog("no suitable Format selected");
    return CaptureChoice{formats.front(), int(formats.front().minFps)};
}

std::string ZuvRtcEngineDeviceDetect::doCaptureVideo(RTCCameraVideoCapturer* capturer,
                                                     const std::string& uniqueId, bool hdMode)
{
    adapter::rtcLog("videoCaptureId " + uniqueId + " HDMode:" + std::to_string(hdMode));
    const auto cameras = RTCCameraVideoCapturer::captureDevices();
    if (cameras.empty()) return {};
    CameraDevice device = cameras.front();
    for (const auto& c : cameras)
        if (!uniqueId.empty() && c.uniqueId == uniqueId) {
            device = c;
            break;
        }
    const auto choice =
        chooseCaptureFormat(RTCCameraVideoCapturer::supportedFormatsForDevice(device), hdMode);
    if (!choice || !capturer) return device.uniqueId;
    adapter::rtcLog("selected dimension " + std::to_string(choice->format.width) + "-" +
                    std::to_string(choice->format.height) + " minframerate:" + std::to_string(choice->fps));
    capturer->startCaptureWithDevice(device, choice->format, choice->fps);
    return device.uniqueId;
}

namespace {
void openPlayoutAt(int position)
{
    auto* adm = ZuvRtcEngineDeviceDetect::admManager();
    adm->InitPlayout();
    g_playoutIndex = position;
    adm->SwitchSpeaker(position);
}
}  // namespace

void ZUVRTCDeviceManager::resetPlayout()
{
    std::lock_guard lock(g_speakerMutex);
    const auto list = playoutList();
    if (list.empty()) return;
    openPlayoutAt(0);
    g_speakerGuid = list.front().guid;
}

void ZUVRTCDeviceManager::openPlayoutOnChosenSpeaker()
{
    std::lock_guard lock(g_speakerMutex);
    const auto list = playoutList();
    if (list.empty()) return;
    int position = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (g_speakerGuid == list[i].guid) position = int(i);
    // A chosen speaker that is away stays chosen: it plays again when it comes back.
    openPlayoutAt(position);
}

}  // namespace zuv::rtc::engine
