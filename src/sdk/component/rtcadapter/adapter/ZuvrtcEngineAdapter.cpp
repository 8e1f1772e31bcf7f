/*
 * Carries SDK calls to whichever engine is current and brings the engine's events back to one
 * registered handler. Some calls run directly on the caller's thread, others are posted to the
 * engine working queue, where the engine is looked up again. Most events are copied and posted to
 * the callback queue, which reads the handler from a target shared with pending tasks, so clearing
 * it silences them. Camera, microphone and effect choices are also remembered, because an engine
 * may not exist when they are made; a join that has to create its own engine replays them.
 */
#include "ZuvrtcEngineAdapter.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "appsdk/util/DbgPrint.h"
#include "appsdk/util/ZuvUtil.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::adapter {

using engine::ZuvRtcEngine;
using engine::ZUVRTCEngineManager;

namespace {

// Turns null into an empty string. The copy matters as much as the null check: text captured by a
// posted task has to outlive the caller's pointer.
std::string str(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Applies the same null rule as str to wide text and gives the engine UTF-8.
std::string narrow(const wchar_t* text)
{
    return text ? util::unicode_to_utf8(text) : std::string();
}

// Guards g_hooks. The render calls copy the hooks under this lock and invoke the copy after
// releasing it, so a hook may call setVideoRenderHooks without deadlocking.
std::mutex g_hooksMutex;
VideoRenderHooks g_hooks;

// Returns false for null text or text that ParseJson rejects. The JSON update calls then skip the
// engine and still return 0.
bool parseObject(const char* text, Json::Value& out)
{
    if (!text) return false;
    return zuv::json::ParseJson(text, out);
}

}  // namespace

// Replaces the whole set at once. A render call that has already taken its copy finishes with the
// old hooks.
void setVideoRenderHooks(VideoRenderHooks hooks)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks = std::move(hooks);
}

// Picks the reason in a fixed order: the description first, then the native type, then the code.
// With code 3000, "Room Is Full" gives 17, native type 3006 gives 2, native type 3010 gives 4, and
// native type 0 gives 2. Anything else ends as 4, the one value for which joinChannel also raises
// onError.
int joinFailureReason(const engine::RtcError& error)
{
    // Works on a lower-cased copy, so letter case does not matter, but the whole text must match:
    // "room is full now" falls through to the codes below.
    std::string description = error.description;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which plain char can hold for non-ASCII bytes.
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (description == "room is full") return 17;
    if (description == "room is locked") return 18;
    // The RTC SDK wraps every conference failure as 3000; when the native type came along, only a lost
    // or never-made connection counts as interrupted.
    if (error.nativeType != 0) return (error.nativeType == 3006 || error.nativeType == 3009) ? 2 : 4;
    // Reached only when no native type came along, so a bare 3000 is taken as an interrupted
    // connection.
    if (error.code == 3000) return 2;
    return 4;
}

ZuvrtcEngineAdapter::ZuvrtcEngineAdapter() = default;

// Clears the handler under the target's lock, so relays still queued find null and drop their
// event. The target is held by those tasks as well, which lets them lock it after this object is
// gone.
ZuvrtcEngineAdapter::~ZuvrtcEngineAdapter()
{
    DbgPrint("[%s]", "~ZuvrtcEngineAdapter");
    release(false);
    {
        std::lock_guard lock(m_target->mutex);
        m_target->handler = nullptr;
    }
    // The engine outlives the adapter; it must not call into a destroyed one.
    if (auto e = engine()) e->setEngineAdapter(nullptr);
}

// Overrides the process-wide device manager. The pointer is kept but not owned, so it must stay
// valid while it is set; null returns adm() to the shared instance.
void ZuvrtcEngineAdapter::setAdmManager(zuv::rtc::base::ZuvAdmManager* adm)
{
    m_adm = adm;
}

// Replaces the built-in camera enumeration in getVideoDevicesList. Passing an empty function
// restores it.
void ZuvrtcEngineAdapter::setCameraSource(std::function<std::vector<CameraEntry>()> source)
{
    m_cameras = std::move(source);
}

zuv::rtc::base::ZuvAdmManager& ZuvrtcEngineAdapter::adm() const
{
    return m_adm ? *m_adm : *zuv::rtc::base::ZuvAdmManager::GetInstance();
}

// Looks the engine up on every call, because initialize and joinChannel can put a new one in
// place. The returned pointer keeps that engine alive while the caller uses it; null means there
// is none.
std::shared_ptr<ZuvRtcEngine> ZuvrtcEngineAdapter::engine() const
{
    return ZUVRTCEngineManager::shareInstance()->currentEngine();
}

// Queues an event for the handler. The task captures the shared target and not this, so it does
// not depend on the adapter. The handler is read when the task runs, so an event posted before
// setEvent goes to the handler set by then, or nowhere if that is null.
void ZuvrtcEngineAdapter::relay(Call call)
{
    ZUVRTCEngineManager::shareInstance()->callbackQueue().post([target = m_target, call = std::move(call)] {
        ZUVSDK::IRtcSDKEventHandler* handler;
        {
            // The lock covers only the read of the pointer. Calling the handler while holding it
            // would deadlock a handler that calls setEvent. The handler object must therefore stay
            // valid until a call already under way returns.
            std::lock_guard lock(target->mutex);
            handler = target->handler;
        }
        if (handler) call(*handler);
    });
}

// Runs work on the engine working queue. With needEngine true the request is dropped at once when
// there is no engine; with false it is queued anyway and reaches an engine created before the task
// runs. The result is 0 on every path, so it says nothing about whether the work was done.
int ZuvrtcEngineAdapter::postToEngine(bool needEngine, std::function<void(ZuvRtcEngine&)> work)
{
    if (needEngine && !engine()) return 0;
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([work = std::move(work)] {
        // The engine is looked up afresh here, so the work goes to the one current at that moment,
        // which may be newer than the one seen when the call was made.
        if (auto e = ZUVRTCEngineManager::shareInstance()->currentEngine()) work(*e);
    });
    return 0;
}

// ---- lifecycle and channel

void ZuvrtcEngineAdapter::setEvent(ZUVSDK::IRtcSDKEventHandler* handler)
{
    // Null is allowed and turns events off. The change also applies to events already queued,
    // since relay reads the handler late.
    std::lock_guard lock(m_target->mutex);
    m_target->handler = handler;
}

// Stores the single-PC flag before newEngine, so it is already in place when the engine is
// created. The adapter is attached afterwards, and only if creation left a current engine.
int ZuvrtcEngineAdapter::initialize(const ZUVSDK::RtcContext& context)
{
    auto* manager = ZUVRTCEngineManager::shareInstance();
    manager->setIsSinglePc(context.isSinglePc);
    {
        // A meeting's engine starts from what that meeting asks, not from the last meeting's wishes.
        std::lock_guard lock(m_wishLock);
        // This must come before the new engine is made, and only the wishes guarded by m_wishLock
        // are cleared here.
        m_wishes = {};
    }
    manager->newEngine();
    if (auto e = manager->currentEngine()) e->setEngineAdapter(this);
    return -1;
}

// Starts a join and returns 0 at once, also when no engine could be created. The outcome comes
// later through the two callbacks: success ends in onJoinChannelSuccess, failure in a connection
// state change.
int ZuvrtcEngineAdapter::joinChannel(const char* token, ZUVSDK::JoinParams& params)
{
    auto* manager = ZUVRTCEngineManager::shareInstance();
    auto e = manager->currentEngine();
    // Only an engine created here gets the remembered choices. One that already exists was within
    // reach of the setters when they were called, so nothing is replayed to it.
    if (!e) {
        manager->newEngine();
        e = manager->currentEngine();
        if (e) e->setEngineAdapter(this);
        // A join again after a leave finds no engine: the camera and microphone asked for before
        // it go to the new one, which starts with both off.
        if (const int video = m_videoWanted; e && video >= 0) e->setShouldMuteVideo(video == 0);
        // A negative value means nothing was asked and leaves the engine's own setting alone.
        // After enableLocalAudio(true) the value is 1, so the new engine gets
        // setShouldMuteAudio(false); after enableLocalAudio(false) it is 0 and the engine gets
        // true.
        if (const int audio = m_audioWanted; e && audio >= 0) e->setShouldMuteAudio(audio == 0);
        // So do the camera, its HD mode and its effects, asked for while no engine could take them.
        if (e) giveVideoWishes(e);
    }
    if (!e) return 0;
    auto target = m_target;
    // Copied out because params is the caller's reference and the callbacks may run after this
    // method has returned.
    const uint64_t joinId = params.joinId;
    e->joinWithToken(
        str(token), params.nickName,
        [this, target, joinId](const engine::ZUVRTCChannelInfo& channel, const engine::ZUVRTCUserInfo& user) {
            // Moves the success to the callback queue, with channel and user captured by value
            // because the references are good only during the engine's callback. The final step
            // calls the handler within this task, so the event is not queued a second time.
            ZUVRTCEngineManager::shareInstance()->callbackQueue().post([this, target, joinId, channel, user] {
                {
                    std::lock_guard lock(target->mutex);
                    if (!target->handler) return;  // also when the adapter is gone
                }
                zuv::rtc::ChannelInfo c;
                zuv::rtc::UserInfo u;
                engine::fillChannelInfo(c, channel);
                // Set after fillChannelInfo, so that the fill cannot overwrite the caller's id.
                c.joinId = joinId;
                engine::fullfillUserInfo(u, user);
                onJoinChannelSuccess(c, u, 0);
            });
        },
        [this, target, joining = std::weak_ptr(e)](const engine::RtcError& error) {
            {
                // Without a handler there is nobody to tell, so the failure ends here, before
                // anything on the adapter is used. The lock is released before the engine is
                // compared and the events are relayed.
                std::lock_guard lock(target->mutex);
                if (!target->handler) return;
            }
            // An engine a new meeting's initialize replaced: its join's failure is not that meeting's.
            if (auto j = joining.lock(); !j || engine() != j) return;
            int reason = joinFailureReason(error);
            // The error is queued ahead of the state change. This 17 is an error code, not the
            // reason 17 for a full room: a full room sends only onConnectionStateChanged(5, 17),
            // while an unrecognised failure sends onError(17, ...) and then
            // onConnectionStateChanged(5, 4).
            if (reason == 4) onError(17, "Join channel failed");
            onConnectionStateChanged(5, reason);
        });
    return 0;
}

// Returns a snapshot, so callers can pass the values to the engine without holding m_wishLock
// during those calls.
ZuvrtcEngineAdapter::VideoWishes ZuvrtcEngineAdapter::videoWishes()
{
    std::lock_guard lock(m_wishLock);
    return m_wishes;
}

// Replays remembered choices on an engine that joinChannel has just created. Device ids are set
// directly, before the join starts; HD mode and effects go through the working queue. With hd at
// -1, beauty at 1 and replace at -1, only switchBeautyMode(true) runs.
void ZuvrtcEngineAdapter::giveVideoWishes(const std::shared_ptr<ZuvRtcEngine>& e)
{
    const VideoWishes wishes = videoWishes();
    // An empty id means no choice was made, and the engine keeps its own.
    if (!wishes.camera.empty()) e->setCameraDeviceId(wishes.camera);
    // No conference yet: the id is only kept, and the join captures that microphone.
    if (!wishes.microphone.empty()) e->setMicDiviceId(wishes.microphone);
    // Negative marks a mode nobody asked for, whereas 0 is a real request to switch it off and
    // must still be sent. With no mode asked for, nothing is queued.
    if (wishes.hd < 0 && wishes.beauty < 0 && wishes.replace < 0) return;
    // On the working queue ahead of the join's work, so the first camera publish already has them.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([weak = std::weak_ptr(e), wishes] {
        // The task holds the engine weakly, so waiting in the queue does not keep it alive. It
        // also stays tied to this one engine, unlike postToEngine, which would hand the wishes to
        // whichever is current.
        auto x = weak.lock();
        if (!x) return;
        if (wishes.hd >= 0) x->switchHDMode(wishes.hd == 1);
        if (wishes.beauty >= 0) x->switchBeautyMode(wishes.beauty == 1);
        if (wishes.replace >= 0) x->switchReplaceMode(wishes.replace == 1, wishes.image);
    });
}

// Leaves the remembered device, mute and effect choices untouched, which is what allows the next
// joinChannel to replay them.
int ZuvrtcEngineAdapter::leaveChannel(bool closeForAll)
{
    if (auto e = engine()) e->leaveChannel(closeForAll);
    return 0;
}

// ---- audio, video and devices

int ZuvrtcEngineAdapter::setVideoEncoderConfiguration(const ZUVSDK::ZuvVideoEncoderConfiguration& config)
{
    rtcLog("config:" + std::to_string(config.height));
    // Only the height counts, and only exactly 720 selects HD: 360 switches it off, and so does
    // 1080.
    bool hd = config.height == 720;
    {
        std::lock_guard lock(m_wishLock);
        m_wishes.hd = hd ? 1 : 0;
    }
    // Passes false because the engine may not exist yet. One created before the task runs gets the
    // mode from it, and one created later by joinChannel gets it from the wish saved above.
    return postToEngine(false, [hd](ZuvRtcEngine& e) { e.switchHDMode(hd); });
}

// The wish is recorded before the engine lookup, so a call made between a leave and the next join
// still takes effect when that join creates its engine.
int ZuvrtcEngineAdapter::enableLocalVideo(bool enable)
{
    m_videoWanted = enable ? 1 : 0;
    if (auto e = engine()) e->setShouldMuteVideo(!enable);
    return 0;
}

// Remembers the wish as enableLocalVideo does, but the result differs: disabling with an engine
// present returns 1, while enabling, or having no engine, returns 0.
int ZuvrtcEngineAdapter::enableLocalAudio(bool enable)
{
    m_audioWanted = enable ? 1 : 0;
    auto e = engine();
    if (!e) return 0;
    e->setShouldMuteAudio(!enable);
    return enable ? 0 : 1;
}

// How the camera is silenced depends on the stream mode. In split mode the camera has its own
// stream, which is unpublished or published; in mixed mode the shared stream stays and only its
// video is muted. The device id argument is unused, since the engine's current camera is the one
// published.
int ZuvrtcEngineAdapter::muteLocalVideoStream(const char*, bool mute)
{
    return postToEngine(true, [mute](ZuvRtcEngine& e) {
        if (e.isSplitStreamMode()) {
            if (mute) {
                e.unpublishLocalVideoStream({}, false);
            } else if (e.hasVideoEntities()) {
                // Publishing is skipped when video is already going out, so repeated unmute calls
                // do not publish the camera again.
                rtcLog("is publishing already");
            } else {
                e.publishLocalVideoStream(e.cameraDeviceId());
            }
        } else {
            e.muteMixedStreamVideo(mute);
        }
    });
}

// Records the mute state and then applies it in the way that fits the current stream mode and any
// sharing of desktop sound.
int ZuvrtcEngineAdapter::muteLocalAudioStream(bool mute)
{
    return postToEngine(true, [mute](ZuvRtcEngine& e) {
        rtcLog("in, is sharing desktop audio:" + std::to_string(e.isSharingDesktopAudio()) +
               " mute:" + std::to_string(mute));
        // The flag has to be kept even while desktop sound is shared, because
        // enableShareComputerSound reads it when sharing ends to decide whether the audio must be
        // muted again.
        e.setShouldMuteAudio(mute);
        if (mute) {
            // Desktop sharing is tested before the stream mode because the shared sound uses the
            // same audio stream: unpublishing or muting that stream here would cut off the
            // computer's sound along with the microphone.
            if (e.isSharingDesktopAudio())
                e.muteAudioWhileSharingDesktopAudio();
            else if (e.isSplitStreamMode())
                e.unpublishLocalAudioStream();
            else
                e.muteMixedStreamAudio(true);
        } else if (e.isSplitStreamMode()) {
            e.publishLocalAudioStream();
        } else {
            e.muteMixedStreamAudio(false);
        }
        // Howling is reported only while the microphone is open.
        api::ZRTCCommonConfig::sharedInstance().enableHowlingNotify(!mute);
    });
}

// The device id matters only in split mode, where each stream is subscribed by user and device. In
// mixed mode the user id alone selects the video.
int ZuvrtcEngineAdapter::muteRemoteVideoStream(const char* userId, const char* deviceId, bool mute)
{
    return postToEngine(true, [u = str(userId), d = str(deviceId), mute](ZuvRtcEngine& e) {
        bool split = e.isSplitStreamMode();
        if (split && mute)
            e.unsubscribeRemoteVideoStream(u, d);
        else if (split)
            e.subscribeRemoteVideoStream(u, d);
        else if (mute)
            e.muteRemoteVideoStream(u);
        else
            e.unmuteRemoteVideoStream(u);
    });
}

// Only type 0 asks the engine with true; every other value asks with false. The last two arguments
// are not used.
int ZuvrtcEngineAdapter::setRemoteVideoStreamType(const char* userId, const char* deviceId, int type, int,
                                                  int)
{
    if (auto e = engine()) e->switchStreamResolution(str(userId), str(deviceId), type == 0);
    return 0;
}

// Negative volumes become 0 before the cast, since -1 as uint32_t would be 4294967295. There is no
// upper limit here; the maximum can be read with getPlaybackDeviceMaxVolume. No engine is needed,
// because the device manager is addressed directly.
int ZuvrtcEngineAdapter::setPlaybackDeviceVolume(int volume)
{
    adm().SetSpeakerVolume(static_cast<uint32_t>(std::max(volume, 0)));
    return 0;
}

// A null pointer is accepted and nothing is written. The local starts at 0, so that is what the
// caller sees if the device manager leaves it unset. The other volume getters follow the same
// pattern.
int ZuvrtcEngineAdapter::getPlaybackDeviceVolume(int* volume)
{
    if (!volume) return 0;
    uint32_t v = 0;
    adm().SpeakerVolume(&v);
    *volume = static_cast<int>(v);
    return 0;
}

int ZuvrtcEngineAdapter::getPlaybackDeviceMaxVolume(int* volume)
{
    if (!volume) return 0;
    uint32_t v = 0;
    adm().MaxSpeakerVolume(&v);
    *volume = static_cast<int>(v);
    return 0;
}

// Clamps negative values for the same reason as the playback setter.
int ZuvrtcEngineAdapter::setRecordingDeviceVolume(int volume)
{
    adm().SetMicrophoneVolume(static_cast<uint32_t>(std::max(volume, 0)));
    return 0;
}

int ZuvrtcEngineAdapter::getRecordingDeviceVolume(int* volume)
{
    if (!volume) return 0;
    uint32_t v = 0;
    adm().MicrophoneVolume(&v);
    *volume = static_cast<int>(v);
    return 0;
}

int ZuvrtcEngineAdapter::getRecordingDeviceMaxVolume(int* volume)
{
    if (!volume) return 0;
    uint32_t v = 0;
    adm().MaxMicrophoneVolume(&v);
    *volume = static_cast<int>(v);
    return 0;
}

// Goes through the engine and not the device manager, so without an engine it changes nothing.
int ZuvrtcEngineAdapter::setPlaybackDeviceMute(bool mute)
{
    if (auto e = engine()) e->setPlaybackDeviceMute(mute);
    return 0;
}

// Without an engine *mute is left as it was, so the caller should give it a value beforehand.
int ZuvrtcEngineAdapter::getPlaybackDeviceMute(bool* mute)
{
    if (mute && engine()) {
        bool m = false;
        adm().SpeakerMute(&m);
        *mute = m;
    }
    return 0;
}

// Unlike the playback query, this one needs no engine, because it asks the device manager
// directly.
int ZuvrtcEngineAdapter::getRecordingDeviceMute(bool* mute)
{
    if (!mute) return 0;
    std::vector<zuv::rtc::base::AudioDeviceInfo> devices;
    adm().GetRecordingDevicesInfo(&devices);
    // With no recording device at all the answer is muted, and MicrophoneMute is not consulted.
    if (devices.empty()) {
        *mute = true;
        return 0;
    }
    bool m = false;
    adm().MicrophoneMute(&m);
    *mute = m;
    return 0;
}

// Fills the list in device order and marks the entry whose position equals the engine class's
// current index. The wide-string argument is left untouched.
int ZuvrtcEngineAdapter::getPlaybackDevicesList(ZUVSDK::SpeakerList& list, std::wstring&)
{
    std::vector<zuv::rtc::base::AudioDeviceInfo> devices;
    adm().GetPlayoutDevicesInfo(&devices);
    auto cls = ZUVRTCEngineManager::shareInstance()->engineClass();
    for (size_t i = 0; i < devices.size(); ++i) {
        // Falls back to -1 without an engine library. No position equals -1, so no entry is marked
        // as current.
        int current = cls ? cls->currentPlayoutIndex() : -1;
        list.add(util::utf8_to_unicode(devices[i].guid).c_str(),
                 util::utf8_to_unicode(devices[i].name).c_str(), L"", static_cast<int>(i) == current);
    }
    return 0;
}

int ZuvrtcEngineAdapter::getRecordingDevicesList(ZUVSDK::MicList& list, std::wstring&)
{
    // Held for the whole enumeration, so two callers asking for microphones take turns;
    // getVideoDevicesList has a separate lock for cameras.
    std::lock_guard lock(m_micListLock);
    std::vector<zuv::rtc::base::AudioDeviceInfo> devices;
    adm().GetRecordingDevicesInfo(&devices);
    auto cls = ZUVRTCEngineManager::shareInstance()->engineClass();
    for (size_t i = 0; i < devices.size(); ++i) {
        int current = cls ? cls->currentMicIndex() : -1;
        list.add(util::utf8_to_unicode(devices[i].guid).c_str(),
                 util::utf8_to_unicode(devices[i].name).c_str(), L"", static_cast<int>(i) == current);
    }
    return 0;
}

// Fills the list and puts the engine's camera id into current. With no cameras it returns early
// and leaves current unchanged.
int ZuvrtcEngineAdapter::getVideoDevicesList(ZUVSDK::CameraList& list, std::wstring& current)
{
    std::lock_guard lock(m_cameraListLock);
    std::vector<CameraEntry> cameras;
    // An installed source replaces the capturer entirely: if it returns no cameras, the built-in
    // enumeration is not tried.
    if (m_cameras) {
        cameras = m_cameras();
    } else {
        for (const auto& d : zuv::rtc::RTCCameraVideoCapturer::captureDevices())
            cameras.push_back({d.uniqueId, d.name});
    }
    if (cameras.empty()) return 0;
    auto e = engine();
    std::string currentId = e ? e->cameraDeviceId() : std::string();
    for (size_t i = 0; i < cameras.size(); ++i) {
        current = util::utf8_to_unicode(currentId.c_str());
        // With no camera chosen, the first entry is marked while current stays empty. For cameras
        // A and B, an empty id marks A, the id B marks only B, and the id of a camera no longer
        // listed marks neither.
        bool selected = (i == 0 && currentId.empty()) || cameras[i].uniqueId == currentId;
        list.add(util::utf8_to_unicode(cameras[i].uniqueId.c_str()).c_str(),
                 util::utf8_to_unicode(cameras[i].name.c_str()).c_str(), selected);
    }
    return 0;
}

// Needs both an engine and an engine class. The speaker is not among the remembered wishes, so a
// choice made without an engine is not replayed by a join.
int ZuvrtcEngineAdapter::setPlaybackDevice(const char* deviceId)
{
    auto cls = ZUVRTCEngineManager::shareInstance()->engineClass();
    if (engine() && cls) cls->switchSpeaker(str(deviceId));
    return 0;
}

// Saves the microphone before looking for an engine, so that a choice made between meetings
// survives until joinChannel creates the next engine.
int ZuvrtcEngineAdapter::setRecordingDevice(const char* deviceId)
{
    {
        std::lock_guard lock(m_wishLock);
        m_wishes.microphone = str(deviceId);
    }
    auto e = engine();
    if (!e) return 0;
    // Whether the join has selected its microphone yet is decided inside the pick, under the lock
    // the join selects under: a pick during the join is neither lost nor undone by it.
    if (auto cls = ZUVRTCEngineManager::shareInstance()->engineClass())
        cls->pickMicrophone(*e, str(deviceId));
    else
        e->setMicDiviceId(str(deviceId));
    // The report is armed only inside a conference and while audio is meant to be open, so a
    // microphone the user has muted is not reported for being silent.
    if (e->hasConferenceInfo() && !e->shouldMuteAudio())
        e->setShouldReportRecordingNoDataError(true);  // a silent new microphone gets reported
    return 0;
}

// Remembers the camera as setRecordingDevice does the microphone. With an engine present the id is
// set first and the device change requested second; muteLocalVideoStream later publishes the
// camera id the engine then holds.
int ZuvrtcEngineAdapter::setVideoDevice(const char* deviceId)
{
    {
        std::lock_guard lock(m_wishLock);
        m_wishes.camera = str(deviceId);
    }
    if (auto e = engine()) {
        e->setCameraDeviceId(str(deviceId));
        e->changeVideoDevice(str(deviceId));
    }
    return 0;
}

// A null view is ignored and leaves any earlier preview attached; testVideoStopPreview is the call
// that detaches it.
int ZuvrtcEngineAdapter::testVideoSetPreviewWnd(void* view)
{
    auto e = engine();
    if (e && view) e->attachCameraTestView(view);
    return 0;
}

int ZuvrtcEngineAdapter::testVideoStopPreview()
{
    if (auto e = engine()) e->detachCameraTestView();
    return 0;
}

// Starts or ends the sharing of desktop sound on the working queue and fits the audio stream to
// it.
int ZuvrtcEngineAdapter::enableShareComputerSound(bool enable)
{
    return postToEngine(true, [this, enable](ZuvRtcEngine& e) {
        if (enable) {
            // Sharing opens the audio stream even if the user had muted the microphone. The
            // engine's mute flag is deliberately not changed here, since the branch that ends
            // sharing depends on it.
            e.startDesktopAudio();
            if (e.isSplitStreamMode())
                e.publishLocalAudioStream();
            else
                e.muteMixedStreamAudio(false);  // the computer's sound travels on the audio stream
            return;
        }
        // Sharing ends before the mute is applied, because muteLocalAudioStream takes a different
        // path while desktop sound is still shared. For a muted user in split mode, the queued
        // mute now reaches unpublishLocalAudioStream.
        e.endDesktopAudio();
        if (e.shouldMuteAudio()) {
            rtcLog("shold mute audio too");
            // This posts a second task behind the current one instead of muting inline. An unmuted
            // user skips it, and the stream stays open for the microphone.
            muteLocalAudioStream(true);
        }
    });
}

int ZuvrtcEngineAdapter::enableComputerAudio(bool enable)
{
    auto target = m_target;
    // Runs without an engine too: the device manager lives for the whole process.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([this, target, enable] {
        // Both settings are the inverse of enable: disabling feeds the speaker silence and mutes
        // the microphone, and enabling undoes both.
        adm().SetSpeakerUseSilentData(!enable);
        adm().SetMicrophoneMute(!enable);
        // Only disabling produces an event, a loopback state of 0, and only if a handler is set.
        // Enabling is silent.
        if (!enable) {
            std::lock_guard lock(target->mutex);
            if (!target->handler) return;
        }
        if (!enable) onLoopbackCaptureStateChanged(0);
    });
    return 0;
}

// Enabling the detector turns on its notifications too, while disabling it leaves the notification
// setting as it was.
int ZuvrtcEngineAdapter::enableAudioHowingDetect(bool enable)
{
    auto& config = api::ZRTCCommonConfig::sharedInstance();
    config.setHowlingDetector(enable);
    if (enable) config.enableHowlingNotify(true);
    return 0;
}

// Changes notifications without touching the detector. The setting lasts only until
// muteLocalAudioStream next runs, which sets it from the microphone state.
int ZuvrtcEngineAdapter::enableAudioHowlingNotify(bool enable)
{
    api::ZRTCCommonConfig::sharedInstance().enableHowlingNotify(enable);
    return 0;
}

// Keeps the wish and also queues the switch, in the same two steps as the HD mode, so the choice
// works both before and during a meeting.
int ZuvrtcEngineAdapter::setBeautyEffectOptions(bool on)
{
    {
        std::lock_guard lock(m_wishLock);
        m_wishes.beauty = on ? 1 : 0;
    }
    return postToEngine(false, [on](ZuvRtcEngine& e) { e.switchBeautyMode(on); });
}

// The path is copied into the wish and again into the task, because the caller's pointer may not
// outlive this call. It is stored when switching off as well.
int ZuvrtcEngineAdapter::setReplaceEffectOptions(bool on, const char* imagePath)
{
    {
        std::lock_guard lock(m_wishLock);
        m_wishes.replace = on ? 1 : 0;
        m_wishes.image = str(imagePath);
    }
    return postToEngine(false,
                        [on, image = str(imagePath)](ZuvRtcEngine& e) { e.switchReplaceMode(on, image); });
}

void ZuvrtcEngineAdapter::startAudioDataDump()
{
    if (auto e = engine()) e->startAudioDump();
}

void ZuvrtcEngineAdapter::stopAudioDataDump()
{
    if (auto e = engine()) e->stopAudioDump();
}

// ---- video views, sharing, recording, live streaming and layouts

int ZuvrtcEngineAdapter::createVideoRender(ZUVSDK::IVideoRenderElement** element,
                                           ZUVSDK::VideoRenderElementType type, void* parentWindow)
{
    // Takes a copy of the hooks, so that building the element, which may take time or call back
    // into this code, happens outside the lock.
    VideoRenderHooks hooks;
    {
        std::lock_guard lock(g_hooksMutex);
        hooks = g_hooks;
    }
    if (!element) return 0;
    *element = nullptr;
    // The element was already set to null, so a caller that finds no create hook installed sees
    // null and not an old pointer.
    if (!hooks.create) return 0;
    engine::IMainVideoCanvas* main = nullptr;
    *element = hooks.create(type, parentWindow, type == 2 ? &main : nullptr);
    // Only type 2 offers the hook a place to return a main canvas. If the hook returns none, the
    // canvas set earlier stays in use.
    if (type == 2 && main) {
        auto* manager = ZUVRTCEngineManager::shareInstance();
        manager->setMainCanvas(main);
        // The engine receives what the manager now holds, not the raw pointer from the hook.
        // Without an engine the canvas is kept by the manager alone.
        if (auto e = manager->currentEngine()) e->setMainCanvas(manager->mainCanvas());
    }
    return 0;
}

// Uses the hooks installed now, not those that created the element. Anyone replacing the hooks
// while elements still exist needs a destroy hook that can handle the old ones.
void ZuvrtcEngineAdapter::destroyVideoRender(ZUVSDK::IVideoRenderElement* element)
{
    VideoRenderHooks hooks;
    {
        std::lock_guard lock(g_hooksMutex);
        hooks = g_hooks;
    }
    if (element && hooks.destroy) hooks.destroy(element);
}

int ZuvrtcEngineAdapter::spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId)
{
    if (auto e = engine()) e->setMainSpeakerCanvasActive(active, narrow(userId), narrow(streamId));
    return 0;
}

// Translates a percentage into a factor, for example 150 into 1.5. Values outside the listed ones,
// such as 75, return without changing the scale.
void ZuvrtcEngineAdapter::zoomSharedVideo(ZUVSDK::SharedZoomScale scale)
{
    double value;
    switch (scale) {
        case 0:
            value = 0.0;
            break;
        case 50:
            value = 0.5;
            break;
        case 100:
            value = 1.0;
            break;
        case 150:
            value = 1.5;
            break;
        case 200:
            value = 2.0;
            break;
        case 300:
            value = 3.0;
            break;
        default:
            return;
    }
    auto e = engine();
    // The canvas may be missing even when an engine exists, because it comes from
    // createVideoRender; the zoom is then dropped.
    if (e && e->mainCanvas()) e->mainCanvas()->setScale(value);
}

// Only the display id is used; the capture parameters are ignored, as they are in startAppShare.
int ZuvrtcEngineAdapter::startScreenCaptureByDisplayId(unsigned int displayId,
                                                       const ZUVSDK::ZuvScreenCaptureParameters&)
{
    return postToEngine(true, [displayId](ZuvRtcEngine& e) { e.publishScreen(static_cast<int>(displayId)); });
}

int ZuvrtcEngineAdapter::startAppShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters&)
{
    int number = static_cast<int>(reinterpret_cast<intptr_t>(window));
    return postToEngine(true, [number](ZuvRtcEngine& e) { e.publishApp(number); });
}

int ZuvrtcEngineAdapter::stopScreenCapture()
{
    return postToEngine(true, [](ZuvRtcEngine& e) { e.stopPublishScreen(); });
}

// Pausing and resuming run on the caller's thread, while starting and stopping a share go through
// the working queue.
int ZuvrtcEngineAdapter::pauseSharing()
{
    if (auto e = engine()) e->pausePublishScreen();
    return 0;
}

int ZuvrtcEngineAdapter::resumeSharing()
{
    if (auto e = engine()) e->resumePublishScreen();
    return 0;
}

// Starts the whiteboard stream on the given screen and ignores the rectangle. Its counterparts are
// the customized-share calls below, not stopScreenCapture.
int ZuvrtcEngineAdapter::startScreenCaptureByScreenRect(int screen, const ZUVSDK::ZuvRectangle&)
{
    return postToEngine(true, [screen](ZuvRtcEngine& e) { e.startWhiteboardStream(screen); });
}

int ZuvrtcEngineAdapter::stopCustomizedShare()
{
    return postToEngine(true, [](ZuvRtcEngine& e) { e.stopWhiteboardStream(); });
}

int ZuvrtcEngineAdapter::pauseCustomizedShare()
{
    return postToEngine(true, [](ZuvRtcEngine& e) { e.pauseWhiteboardStream(); });
}

int ZuvrtcEngineAdapter::resumeCustomizedSharing()
{
    return postToEngine(true, [](ZuvRtcEngine& e) { e.resumeWhiteboardStream(); });
}

// Publishes through the same engine call as the camera, told apart only by the device id, so
// stopExternalVideoCapture must be given the same id. The second argument is unused.
int ZuvrtcEngineAdapter::startExternalVideoCapture(const char* deviceId, void*)
{
    return postToEngine(true, [id = str(deviceId)](ZuvRtcEngine& e) { e.publishLocalVideoStream(id); });
}

int ZuvrtcEngineAdapter::stopExternalVideoCapture(const char* deviceId)
{
    return postToEngine(true,
                        [id = str(deviceId)](ZuvRtcEngine& e) { e.unpublishLocalVideoStream(id, false); });
}

// Addressed to the engine class and not to an engine, so it works between meetings too.
void ZuvrtcEngineAdapter::resetRecording()
{
    if (auto cls = ZUVRTCEngineManager::shareInstance()->engineClass()) cls->resetRecording();
}

// Passes back the engine's own result. A 0 may also mean that there was no engine, so callers
// cannot tell the two apart; switching, stopping, pausing and resuming follow the same rule.
int ZuvrtcEngineAdapter::startRecording(bool single, std::string rtcUid, std::string tmpFolder,
                                        std::string layout)
{
    auto e = engine();
    return e ? e->startRecording(single, rtcUid, tmpFolder, layout) : 0;
}

int ZuvrtcEngineAdapter::switchRecording(std::string layout)
{
    auto e = engine();
    return e ? e->switchRecording(layout) : 0;
}

int ZuvrtcEngineAdapter::stopRecording()
{
    auto e = engine();
    return e ? e->stopRecordind() : 0;
}

int ZuvrtcEngineAdapter::beginLocalRecord()
{
    auto e = engine();
    return e ? e->notifyLocalRecordBegin() : 0;
}

// Drops the engine's outcome and returns 0, unlike beginLocalRecord.
int ZuvrtcEngineAdapter::endLocalRecord()
{
    if (auto e = engine()) e->notifyLocalRecordEnd();
    return 0;
}

int ZuvrtcEngineAdapter::pauseRecord()
{
    auto e = engine();
    return e ? e->pauseRecord() : 0;
}

int ZuvrtcEngineAdapter::resumeRecord()
{
    auto e = engine();
    return e ? e->resumeRecord() : 0;
}

int ZuvrtcEngineAdapter::updateMultistreamLayoutInfo(std::string layout)
{
    auto e = engine();
    return e ? e->updateMultistreamLayoutInfo(layout) : 0;
}

// Packs the stream settings into one JSON request with the operation "start"; stopLiveStreaming
// sends the matching "stop" through a separate engine call.
int ZuvrtcEngineAdapter::startLiveStreaming(const ZUVSDK::ZUVLiveStreamInfo& info)
{
    auto e = engine();
    if (!e) return 0;
    Json::Value request(Json::objectValue);
    request["operation"] = "start";
    request["mox-app-id"] = info.appId;
    // This is the only key left out when empty. The others are sent even with empty values.
    if (!info.businessType.empty()) request["mox-biz-type"] = info.businessType;
    request["user_id"] = info.userId;
    request["nick_name"] = info.nickName;
    request["name"] = info.name;
    request["token"] = info.token;
    request["banner_id"] = info.bannerId;
    Json::StreamWriterBuilder writer;
    // An empty indentation makes JsonCpp write the request on a single line.
    writer["indentation"] = "";
    e->startLiveStream(Json::writeString(writer, request));
    return 0;
}

int ZuvrtcEngineAdapter::stopLiveStreaming()
{
    if (auto e = engine()) e->stopLiveStream(R"({"operation":"stop"})");
    return 0;
}

int ZuvrtcEngineAdapter::sendFreeLayout(const std::string& layout)
{
    if (auto e = engine()) e->sendFreeLayout(layout);
    return 0;
}

int ZuvrtcEngineAdapter::getFreeLayouts()
{
    if (auto e = engine()) e->getFreeLayout();
    return 0;
}

int ZuvrtcEngineAdapter::getBlackboardSnap(const char* snap, const char* layoutId)
{
    if (auto e = engine()) e->getBlackboardSnap(str(snap), str(layoutId));
    return 0;
}

// ---- conference, participants, messages, queries and groups

int ZuvrtcEngineAdapter::sendMessage(const char* message, const char* receiver)
{
    // The engine takes the receiver first and the message second, the reverse of this method's
    // order, and both are strings, so the compiler would not notice a swap.
    return postToEngine(true,
                        [m = str(message), r = str(receiver)](ZuvRtcEngine& e) { e.sendMessage(r, m); });
}

void ZuvrtcEngineAdapter::syncConferenceInfo()
{
    if (auto e = engine()) e->syncConferenceInfo();
}

// The engine is checked before parsing, so the text is not read when nobody can use it. Null or
// unparsable text changes nothing and still returns 0.
int ZuvrtcEngineAdapter::updateConference(const char* json)
{
    auto e = engine();
    Json::Value data;
    if (e && parseObject(json, data)) e->updateConference(data);
    return 0;
}

int ZuvrtcEngineAdapter::updateParticipant(const char* userId, const char* json)
{
    auto e = engine();
    Json::Value data;
    if (e && parseObject(json, data)) e->updateParticipant(str(userId), data);
    return 0;
}

// Updates a single key from plain text, where the overload above takes JSON. The data is handed on
// unparsed.
int ZuvrtcEngineAdapter::updateParticipant(const char* userId, const char* key, const char* data)
{
    if (auto e = engine()) e->updateParticipant(str(userId), str(key), str(data));
    return 0;
}

int ZuvrtcEngineAdapter::dropParticipant(const char* userId, const char* message)
{
    if (auto e = engine()) e->dropparticipant(str(userId), str(message));
    return 0;
}

int ZuvrtcEngineAdapter::doParticipantControl(const char* userId, const char* operation, const char* data)
{
    if (auto e = engine()) e->doParticipantControl(str(userId), str(operation), str(data));
    return 0;
}

// Defaults to true without an engine, so publishing counts as allowed before a meeting. The
// recording queries below default to false in that case.
bool ZuvrtcEngineAdapter::isLocalAudioPublishAllowed()
{
    auto e = engine();
    return e ? e->isLocalAudioPublishAllowed() : true;
}

bool ZuvrtcEngineAdapter::isInLocalRecording()
{
    auto e = engine();
    return e && e->getIsBeingLocalRecorded();
}

bool ZuvrtcEngineAdapter::isInCloudRecording()
{
    auto e = engine();
    return e && e->getIsBeingCloudRecorded();
}

std::string ZuvrtcEngineAdapter::getCloudRecordingId()
{
    auto e = engine();
    return e ? e->getCloundRecordingId() : std::string();
}

bool ZuvrtcEngineAdapter::isSelfLocalRecording()
{
    auto e = engine();
    return e && e->isSelfLocalRecording();
}

bool ZuvrtcEngineAdapter::isOtherLocalRecording()
{
    auto e = engine();
    return e && e->isOtherLocalRecording();
}

// Returns 0 without an engine, so 0 alone does not prove a role was found.
int ZuvrtcEngineAdapter::getClientRole(const char* userId)
{
    auto e = engine();
    return e ? e->getClientRole(str(userId)) : 0;
}

// Writes out only when there is a conference, the user is in it and the key is known. In every
// other case out keeps its old content and the result is still 0, so callers should clear it
// first. Keys are matched exactly, including case.
int ZuvrtcEngineAdapter::getUserInfo(const char* userId, const char* key, std::string& out)
{
    auto e = engine();
    if (!e) return 0;
    auto info = e->conferenceInfo();  // a copy taken under the engine's lock
    if (!info) return 0;
    std::string id = str(userId), k = str(key);
    for (const auto& p : info->participants) {
        if (p.userId != id) continue;
        if (k == "participantID")
            out = p.participantId;
        else if (k == "role")
            out = p.role;
        else if (k == "extra_info")
            out = p.extraInfo;
        else if (k == "extension")
            out = p.extension;
        else if (k == "onStage") {
            // Derived from the role, not stored per participant. A role mapped to true gives
            // "true"; a role mapped to false, or absent from the table, gives "false".
            auto it = info->publishPermission.find(p.role);
            out = (it != info->publishPermission.end() && it->second) ? "true" : "false";
        } else if (k == "freeLayout")
            out = p.freeLayout ? "true" : "false";
        else if (k == "nickname")
            out = p.nickName;
        // User ids are taken as unique, so the search ends at the first match even when the key
        // was not recognised.
        break;
    }
    return 0;
}

// Follows the rules of getUserInfo: an unknown key or a missing conference leaves out unchanged.
// The key "locked" yields the words "locked" or "unlocked", not a true or false text.
int ZuvrtcEngineAdapter::getConferenceInfo(const char* key, std::string& out)
{
    auto e = engine();
    if (!e) return 0;
    auto info = e->conferenceInfo();
    if (!info) return 0;
    std::string k = str(key);
    if (k == "linkNumber")
        out = std::to_string(info->linkNum);
    else if (k == "ext")
        out = info->extension;
    else if (k == "createtime")
        out = info->createTime;
    else if (k == "locked")
        out = info->isLocked ? "locked" : "unlocked";
    else if (k == "confId")
        out = info->confID;
    return 0;
}

// This and the group calls that follow go straight to the engine on the caller's thread. Their 0
// tells neither whether an engine was there nor whether the operation worked.
int ZuvrtcEngineAdapter::updateGroup(const char* group)
{
    if (auto e = engine()) e->updateGroup(str(group));
    return 0;
}

int ZuvrtcEngineAdapter::getGroup()
{
    if (auto e = engine()) e->getGroup();
    return 0;
}

int ZuvrtcEngineAdapter::startGroup(const char* group)
{
    if (auto e = engine()) e->startGroup(str(group));
    return 0;
}

int ZuvrtcEngineAdapter::finishGroup()
{
    if (auto e = engine()) e->finishGroup();
    return 0;
}

int ZuvrtcEngineAdapter::delayGroup(int value)
{
    if (auto e = engine()) e->delayGroup(value);
    return 0;
}

int ZuvrtcEngineAdapter::inviteGroup(const char* operation)
{
    if (auto e = engine()) e->inviteGroup(str(operation));
    return 0;
}

int ZuvrtcEngineAdapter::joinGroup(int roomId)
{
    if (auto e = engine()) e->joinGroup(roomId);
    return 0;
}

int ZuvrtcEngineAdapter::leaveGroup()
{
    if (auto e = engine()) e->leaveGroup();
    return 0;
}

int ZuvrtcEngineAdapter::sendGroupCommand(const char* command, const char* data)
{
    if (auto e = engine()) e->sendGroupCommand(str(command), str(data));
    return 0;
}

int ZuvrtcEngineAdapter::listParticipant(const char* request)
{
    // An engine missing here is no fault: the request has nowhere to go.
    if (auto e = engine()) e->listParticipant(str(request));
    return 0;
}

// Passes on only the info and error levels; text at any other level is dropped.
void ZuvrtcEngineAdapter::outputLog(ZUVSDK::LOG_LEVEL level, std::string& text)
{
    if (level == ZUVSDK::LOG_LEVEL_INFO || level == ZUVSDK::LOG_LEVEL_ERROR) rtcLog(text);
}

// ---- event relays

void ZuvrtcEngineAdapter::onConnectionStateChanged(int state, int reason)
{
    relay([=](auto& h) { h.onConnectionStateChanged(state, reason); });
}

// Calls the handler directly instead of relaying, so it has to be run from the callback queue, as
// joinChannel does. Nothing is copied, and the references need only last for the call. The elapsed
// argument is ignored and the handler gets 0.
void ZuvrtcEngineAdapter::onJoinChannelSuccess(const zuv::rtc::ChannelInfo& channel,
                                               const zuv::rtc::UserInfo& user, int)
{
    ZUVSDK::IRtcSDKEventHandler* handler;
    {
        std::lock_guard lock(m_target->mutex);
        handler = m_target->handler;
    }
    if (handler) handler->onJoinChannelSuccess(channel, user, 0);
}

void ZuvrtcEngineAdapter::onLeaveChannel()
{
    relay([](auto& h) { h.onLeaveChannel(); });
}

// Also calls the handler directly, on the caller's thread, so it can arrive ahead of events still
// waiting in the queue. Here too the last argument is replaced by 0.
void ZuvrtcEngineAdapter::onUserJoined(const zuv::rtc::UserInfo& user, int)
{
    ZUVSDK::IRtcSDKEventHandler* handler;
    {
        std::lock_guard lock(m_target->mutex);
        handler = m_target->handler;
    }
    if (handler) handler->onUserJoined(user, 0);
}

void ZuvrtcEngineAdapter::onUserOffline(std::string userId, int reason)
{
    relay([=](auto& h) { h.onUserOffline(userId, reason); });
}

// As in the other relays that use str, a null id reaches the handler as an empty string. The
// pointers passed to the handler belong to the task and die with it, so a handler must copy any
// text it keeps.
void ZuvrtcEngineAdapter::onUserMuteAudio(const char* userId, bool muted)
{
    relay([u = str(userId), muted](auto& h) { h.onUserMuteAudio(u.c_str(), muted); });
}

void ZuvrtcEngineAdapter::onUserMuteVideo(const char* userId, const char* deviceId, bool muted)
{
    relay([u = str(userId), d = str(deviceId), muted](auto& h) {
        h.onUserMuteVideo(u.c_str(), d.c_str(), muted);
    });
}

void ZuvrtcEngineAdapter::onLocalAudioStateChanged(int state, int error)
{
    relay([=](auto& h) { h.onLocalAudioStateChanged(state, error); });
}

void ZuvrtcEngineAdapter::onLocalVideoStateChanged(std::string deviceId, int state, int error)
{
    relay([=](auto& h) { h.onLocalVideoStateChanged(deviceId, state, error); });
}

void ZuvrtcEngineAdapter::onLocalScreenCastStateChanged(int state, int error)
{
    relay([=](auto& h) { h.onLocalScreenCastStateChanged(state, error); });
}

void ZuvrtcEngineAdapter::onRemoteScreenCastStateChanged(std::string userId, const char* deviceId, int state,
                                                         int reason, int elapsed)
{
    // The device id needs its own str capture because [=] would copy only the pointer, which may
    // be stale when the task runs. The std::string user id is copied whole by [=].
    relay([=, d = str(deviceId)](auto& h) {
        h.onRemoteScreenCastStateChanged(userId, d.c_str(), state, reason, elapsed);
    });
}

void ZuvrtcEngineAdapter::onRemoteAudioStateChanged(const char* userId, const char* streamId, int state,
                                                    int reason, int elapsed)
{
    relay([=, u = str(userId), s = str(streamId)](auto& h) {
        h.onRemoteAudioStateChanged(u.c_str(), s.c_str(), state, reason, elapsed);
    });
}

void ZuvrtcEngineAdapter::onRemoteVideoStateChanged(std::string userId, const char* streamId,
                                                    std::string deviceId, int state, int reason, int elapsed)
{
    relay([=, s = str(streamId)](auto& h) {
        h.onRemoteVideoStateChanged(userId, s.c_str(), deviceId, state, reason, elapsed);
    });
}

void ZuvrtcEngineAdapter::onSignalingMessage(const char* message, const char* senderUserId,
                                             const char* target)
{
    relay([m = str(message), s = str(senderUserId), t = str(target)](auto& h) {
        h.onSignalingMessage(m.c_str(), s.c_str(), t.c_str());
    });
}

void ZuvrtcEngineAdapter::onError(int code, const char* message)
{
    relay([code, m = str(message)](auto& h) { h.onError(code, m.c_str()); });
}

void ZuvrtcEngineAdapter::onVirtualBackgroundSourceEnabled(bool enabled, int reason)
{
    relay([=](auto& h) { h.onVirtualBackgroundSourceEnabled(enabled, reason); });
}

void ZuvrtcEngineAdapter::onWarning(int code, const char* message)
{
    relay([code, m = str(message)](auto& h) { h.onWarning(code, m.c_str()); });
}

void ZuvrtcEngineAdapter::onUserInfoUpdate(std::string userId, std::string key, std::string value,
                                           bool updatedBySelf)
{
    relay([=](auto& h) { h.onUserInfoUpdate(userId, key, value, updatedBySelf); });
}

void ZuvrtcEngineAdapter::onUserInfoUpdatedBy(std::string userId, std::string key, std::string value,
                                              bool updatedBySelf, std::string authorId)
{
    relay([=](auto& h) { h.onUserInfoUpdatedBy(userId, key, value, updatedBySelf, authorId); });
}

void ZuvrtcEngineAdapter::onAudioDeviceStateChanged(const char* deviceId, const char* deviceName,
                                                    int deviceType, int state)
{
    relay([=, i = str(deviceId), n = str(deviceName)](auto& h) {
        h.onAudioDeviceStateChanged(i.c_str(), n.c_str(), deviceType, state);
    });
}

void ZuvrtcEngineAdapter::onRequestOpenDevice(int device)
{
    relay([=](auto& h) { h.onRequestOpenDevice(device); });
}

void ZuvrtcEngineAdapter::onLocalMutedByHost(int device)
{
    relay([=](auto& h) { h.onLocalMutedByHost(device); });
}

void ZuvrtcEngineAdapter::onActiveSpeaker(const char* userId)
{
    relay([u = str(userId)](auto& h) { h.onActiveSpeaker(u.c_str()); });
}

void ZuvrtcEngineAdapter::onAudioVolumeIndication(const char* userId, bool active, int volume)
{
    relay([=, u = str(userId)](auto& h) { h.onAudioVolumeIndication(u.c_str(), active, volume); });
}

void ZuvrtcEngineAdapter::onLocalTrackAvailable(const char* userId, const char* streamId,
                                                const char* deviceId, int kind, int source)
{
    // Null ids are rejected here, whereas most relays turn them into empty strings. An id that is
    // empty but not null still goes through.
    if (!userId) return rtcLog("uid empty");
    if (!streamId) return rtcLog("streamid empty");
    if (!deviceId) return rtcLog("deviceid empty");
    relay([=, u = str(userId), s = str(streamId), d = str(deviceId)](auto& h) {
        h.onLocalTrackAvailable(u.c_str(), s.c_str(), d.c_str(), kind, source);
    });
}

void ZuvrtcEngineAdapter::onLocalTrackRemoved(const char* userId, const char* streamId, const char* deviceId,
                                              int kind, int source)
{
    // Applies the same null checks as onLocalTrackAvailable, so both track events hold to one
    // rule.
    if (!userId) return rtcLog("empty uid");
    if (!streamId) return rtcLog("empty streamid");
    if (!deviceId) return rtcLog("deviceid uid");
    relay([=, u = str(userId), s = str(streamId), d = str(deviceId)](auto& h) {
        h.onLocalTrackRemoved(u.c_str(), s.c_str(), d.c_str(), kind, source);
    });
}

void ZuvrtcEngineAdapter::onLocalRecordingStateChanged(const char* userId, const char* recordId, int state,
                                                       int error)
{
    relay([=, u = str(userId), r = str(recordId)](auto& h) {
        h.onLocalRecordingStateChanged(u.c_str(), r.c_str(), state, error);
    });
}

void ZuvrtcEngineAdapter::onCloudRecordingStateChanged(const char* userId, const char* recordId, int state,
                                                       int error)
{
    relay([=, u = str(userId), r = str(recordId)](auto& h) {
        h.onCloudRecordingStateChanged(u.c_str(), r.c_str(), state, error);
    });
}

void ZuvrtcEngineAdapter::onFreeLayoutDataReceived(const char* userId, const char* layout)
{
    // Queued twice: the layout reaches the handler after everything queued while the first task waited.
    auto target = m_target;
    // The text is copied before the first post, since the caller's pointers may be gone by the
    // time either task runs.
    ZUVRTCEngineManager::shareInstance()->callbackQueue().post([target, u = str(userId), l = str(layout)] {
        // If event B is queued while this first task waits, the order becomes first task, B,
        // layout. Replacing the pair with one relay call would deliver the layout before B. The
        // handler is read only in the inner task, so a setEvent made in between still counts.
        ZUVRTCEngineManager::shareInstance()->callbackQueue().post([target, u, l] {
            ZUVSDK::IRtcSDKEventHandler* handler;
            {
                std::lock_guard lock(target->mutex);
                handler = target->handler;
            }
            if (handler) handler->onFreeLayoutDataReceived(u.c_str(), l.c_str());
        });
    });
}

void ZuvrtcEngineAdapter::onSnapFileReceived(const char* id, const char* filePath)
{
    relay([i = str(id), f = str(filePath)](auto& h) { h.onSnapFileReceived(i.c_str(), f.c_str()); });
}

void ZuvrtcEngineAdapter::onLiveStateChanged(int state, int reason)
{
    relay([=](auto& h) { h.onLiveStateChanged(state, reason); });
}

void ZuvrtcEngineAdapter::onLiveEvent(const char* event, int code)
{
    relay([code, e = str(event)](auto& h) { h.onLiveEvent(e.c_str(), code); });
}

void ZuvrtcEngineAdapter::onLiveStreamStateChanged(int state, int reason)
{
    relay([=](auto& h) { h.onLiveStreamStateChanged(state, reason); });
}

void ZuvrtcEngineAdapter::onComputerMicDeviceChanged(int count)
{
    relay([=](auto& h) { h.onComputerMicDeviceChanged(count); });
}

void ZuvrtcEngineAdapter::onComputerCameraDeviceChanged(int count)
{
    relay([=](auto& h) { h.onComputerCameraDeviceChanged(count); });
}

void ZuvrtcEngineAdapter::onComputerSpeakerDeviceChanged(int count)
{
    relay([=](auto& h) { h.onComputerSpeakerDeviceChanged(count); });
}

void ZuvrtcEngineAdapter::onChannelLocked(bool locked)
{
    relay([=](auto& h) { h.onChannelLocked(locked); });
}

void ZuvrtcEngineAdapter::onChannelMode(const char* mode, bool forced)
{
    relay([forced, m = str(mode)](auto& h) { h.onChannelMode(m.c_str(), forced); });
}

void ZuvrtcEngineAdapter::onChannelAudioMuted(bool allMuted, bool allowUnmuteBySelf)
{
    relay([=](auto& h) { h.onChannelAudioMuted(allMuted, allowUnmuteBySelf); });
}

void ZuvrtcEngineAdapter::onChannelExtension(const char* extension)
{
    relay([e = str(extension)](auto& h) { h.onChannelExtension(e.c_str()); });
}

void ZuvrtcEngineAdapter::onOtherSignaling(const char* kind, const char* payload)
{
    relay([k = str(kind), p = str(payload)](auto& h) { h.onOtherSignaling(k.c_str(), p.c_str()); });
}

void ZuvrtcEngineAdapter::onLoopbackCaptureStateChanged(int state)
{
    relay([=](auto& h) { h.onLoopbackCaptureStateChanged(state); });
}

void ZuvrtcEngineAdapter::onNetworkQuality(const char* userId, int quality, int second)
{
    relay([=, u = str(userId)](auto& h) { h.onNetworkQuality(u.c_str(), quality, second); });
}

void ZuvrtcEngineAdapter::onChannelRecordPrivilegeChanged(const char* permission)
{
    relay([p = str(permission)](auto& h) { h.onChannelRecordPrivilegeChanged(p.c_str()); });
}

void ZuvrtcEngineAdapter::onExternalVideoCaptureStateChanged(const char* captureId, int state)
{
    relay([state, c = str(captureId)](auto& h) { h.onExternalVideoCaptureStateChanged(c.c_str(), state); });
}

void ZuvrtcEngineAdapter::onGroupDiscussionMessage(const char* kind, const char* data)
{
    relay([k = str(kind), d = str(data)](auto& h) { h.onGroupDiscussionMessage(k.c_str(), d.c_str()); });
}

void ZuvrtcEngineAdapter::onReceiveListParticipantData(const char* request, const char* data)
{
    relay(
        [r = str(request), d = str(data)](auto& h) { h.onReceiveListParticipantData(r.c_str(), d.c_str()); });
}

// Registers how adapters are made but creates none itself.
void installRtcAdapter()
{
    // Without an engine library the workflow keeps running without an adapter (and says so), rather
    // than joining into an adapter that has nothing to drive.
    RtcAdapterFactory::setMaker([]() -> std::unique_ptr<IZuvrtcEngineAdapter> {
        // The engine class is checked each time an adapter is requested, not when the maker is
        // installed, so a library that becomes available in between is noticed. Callers of the
        // maker must be prepared for null.
        if (!ZUVRTCEngineManager::shareInstance()->engineClass()) return nullptr;
        return std::make_unique<ZuvrtcEngineAdapter>();
    });
}

}  // namespace zuv::rtc::adapter
