// Local media of the engine: the microphone, the cameras, the mixed stream and the screen or
// window share, published through the conference client; devices and the main canvas.
// Every state change runs on "engine.working": the SDK's answers hop there before they touch an
// entity, and a share or a microphone is reported open only once its publication exists.

#include <QGuiApplication>
#include <QScreen>

#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "rtc/sdk/base/Exception.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/recorder/RecorderApi.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtc/video/RTCWindowVideoCapturer.h"
#include "rtc/video/ZUVVideoProcessor.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;
using adapter::ZUVRTCManager;
using adapter::ZUVRTCPrivacyManager;

namespace {

// Shared by the screen, window and whiteboard captures.
constexpr int kShareFps = 10;
constexpr int kOpus = 3;
constexpr int kH264 = 3;

// The index text of the second and later cameras; never reset while the process runs.
std::atomic<int> g_videoDeviceCounter{1};

std::shared_ptr<base::PeerConnectionDependencyFactory> factory()
{
    return base::PeerConnectionDependencyFactory::GetInstance();
}

api::ZRTCAudioEncodingParameters opus()
{
    api::ZRTCAudioEncodingParameters a;
    a.codec.name = kOpus;
    return a;
}

// A limit is passed by publishScreen alone, which derives it from the display's shape; cameras,
// the mixed stream, windows and the whiteboard leave it at 0.
api::ZRTCVideoEncodingParameters h264(std::uint64_t maxBitrate = 0)
{
    api::ZRTCVideoEncodingParameters v;
    v.codec.name = kH264;
    v.maxBitrate = maxBitrate;
    return v;
}

// Stream and track get fresh random ids on each call, so two microphone streams can be told apart
// by id as well as by pointer. Null means the media engine made no stream, and the caller has to
// test for it before keeping the result.
std::shared_ptr<api::ZRTCLocalStream> microphoneStream()
{
    auto media = factory()->CreateLocalMediaStream(api::ZRTCLocalStream::zuvrtcCreateRandomUuid());
    if (!media) return nullptr;
    media->addTrack(factory()->CreateLocalAudioTrack(api::ZRTCLocalStream::zuvrtcCreateRandomUuid()));
    return api::ZRTCLocalStream::initWithMediaStream(media, api::ZRTCStreamSourceInfo{1, 0});
}

// A stream with one video track on `source`, and the microphone too when asked.
std::shared_ptr<api::ZRTCLocalStream> videoStream(const std::shared_ptr<RTCVideoSource>& source,
                                                  api::ZRTCStreamSourceInfo info, bool withAudio)
{
    auto media = factory()->CreateLocalMediaStream(api::ZRTCLocalStream::zuvrtcCreateRandomUuid());
    // The source is tested before its native source is read below. Shares pass in whatever source
    // the manager has, which may be none; the null result then ends the share in startShare.
    if (!media || !source) return nullptr;
    if (withAudio)
        media->addTrack(factory()->CreateLocalAudioTrack(api::ZRTCLocalStream::zuvrtcCreateRandomUuid()));
    media->addTrack(factory()->CreateLocalVideoTrack(api::ZRTCLocalStream::zuvrtcCreateRandomUuid(),
                                                     source->nativeVideoSource()));
    return api::ZRTCLocalStream::initWithMediaStream(media, info);
}

std::string streamIdOf(const LocalStreamEntity& entity)
{
    return entity.stream ? entity.stream->streamId() : std::string();
}

// Without an audio device module the answer is no, so publishing stops with the same error as on a
// computer without a microphone.
bool hasRecordingDevice()
{
    auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager();
    if (!adm) return false;
    std::vector<base::AudioDeviceInfo> list;
    adm->GetRecordingDevicesInfo(&list);
    return !list.empty();
}

// Acts on the recording device and not on a published track. That difference lets the microphone
// go silent while the same publication still carries the computer's sound.
void setMicrophoneMute(bool mute)
{
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->SetMicrophoneMute(mute);
}

void startRecordingDevice()
{
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) {
        adm->InitRecording();
        adm->StartRecording();
    }
}

// The order is that of Qt's screen list, and publishScreen uses its display number as an index
// into it. Without a GUI application the list is empty, so any display number is then refused
// there.
std::vector<std::pair<double, double>> qtDisplaySizes()
{
    std::vector<std::pair<double, double>> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    for (const QScreen* screen : QGuiApplication::screens())
        out.emplace_back(screen->geometry().width(), screen->geometry().height());
    return out;
}

}  // namespace

// Scales the height to a width of 1920 and multiplies by 2.5 (1920 * 2 * 10 / 15360), so only the
// aspect ratio counts, not the resolution. 1920x1080 and 2560x1440 both give 2700, 1920x1200 gives
// 3000, and a wide 3840x1080 gives 1350. Fractions are cut off, and a size that is not positive
// gives 0.
std::uint64_t shareMaxBitrateKbps(double width, double height)
{
    if (width <= 0 || height <= 0) return 0;
    const double nominal = height * 1920.0 / width;
    return static_cast<std::uint64_t>(nominal * 1920.0 * 2.0 * 10.0 / 15360.0);
}

// ---- checks

bool ZuvRtcEngine::hasPublishPermission() const
{
    // A role missing from the permission table counts as not permitted, and so does the time
    // before the own participant is known.
    if (!m_myselfParticipant) return false;
    const auto it = m_publishPermission.find(m_myselfParticipant->role());
    return it != m_publishPermission.end() && it->second;
}

bool ZuvRtcEngine::checkConnectingStatus() const
{
    if (m_isReconnecting) {
        rtcLog("[checkConnectingStatus] reconnecting");
        return false;
    }
    if (m_isDisconnected) {
        rtcLog("[checkConnectingStatus] disconnected");
        return false;
    }
    return true;
}

// Publishes with a limited number of tries. `done` gets the publication, or null once the tries
// are used up; it is not called when the engine has ended or `wanted` says no, and a publication
// arriving in that case is stopped here. `wanted` is asked anew at each answer and before each
// retry, since the user may have closed the medium while a request was out. Callers therefore need
// no cancel call: changing the state that `wanted` reads is enough.
void ZuvRtcEngine::publishBounded(std::shared_ptr<api::ZRTCLocalStream> stream, api::ZRTCPublishOptions options,
                                  StillWanted wanted, Published done, int attempt)
{
    requireWorkingQueue("publishBounded");
    auto client = conferenceClient();
    // `done` runs here before publishBounded returns. Callers must have stored their stream and
    // flags before the call, and must not rely on iterators or references that `done` may
    // invalidate.
    if (!client || !stream) return done(*this, nullptr);
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->publish(
        stream, options,
        [weak, stream, wanted, done](std::shared_ptr<api::ZRTCConferencePublication> publication) {
            auto self = weak.lock();
            // With the engine gone nobody else holds this publication, so it has to be stopped
            // here or the server would go on carrying it.
            if (!self) {
                if (publication) publication->stop();
                return;
            }
            // Held until it has run: this may be the last reference to an engine ending now, and
            // the publication must still be stopped.
            ZUVRTCManager::shareInstance()->engineWorkingQueue().post([self, publication, stream, wanted, done] {
                ZuvRtcEngine& e = *self;
                if (e.m_lifeEnded || !wanted(e)) {
                    rtcLog("[publish] no longer wanted: publication stopped");
                    if (publication) publication->stop();
                    return;
                }
                // Success ends the trouble this stream may have had: its recovery record goes. The
                // delegate is set before `done`, so that the engine already hears the
                // publication's events when callers start using it.
                e.m_recoveries.erase(stream->streamId());
                if (publication) publication->setDelegate(e.shared_from_this());
                done(e, publication);
                // A stream published while a recording runs is filed under its own id.
                e.nameRecordedTracks();
            });
        },
        [weak, stream, options, wanted, done, attempt](const api::ZRTCError& error) {
            auto self = weak.lock();
            if (!self) return;
            rtcLog("[publish] stream:" + stream->streamId() + " attempt " + std::to_string(attempt) +
                   " refused: " + error.message);
            // Not delivered: the link is down, though perhaps not yet known to be. Such a refusal
            // says nothing of the stream and uses up no try.
            const bool undelivered = error.code == zuv::rtc::base::kConferenceNotConnected;
            // An undelivered request repeats the same attempt number. The count and the pause
            // derived from it therefore grow only with refusals the server really gave.
            const int next = undelivered ? attempt : attempt + 1;
            // Decided on the working queue, where the reconnection is set: a "reconnecting" report
            // still queued when this refusal came would otherwise give the stream up.
            self->post([weak, stream, options, wanted, done, attempt, next, undelivered](ZuvRtcEngine& e) {
                if (e.m_lifeEnded) return;
                // Giving up needs all three: the last try used, a refusal that was delivered, and
                // no reconnection running. During a reconnection even the last try is parked below
                // and not reported as failed.
                if (attempt >= kPublishAttempts && !undelivered && !e.m_isReconnecting) {
                    if (wanted(e)) done(e, nullptr);
                    return;
                }
                // The retry is stored under a number of its own, and the timer or the list for the
                // link holds just that number. Whoever takes the entry out of the map runs it, so
                // a number whose entry is gone does nothing.
                const auto id = ++e.m_lastPublishRetry;
                e.m_publishRetries[id] = [stream, options, wanted, done, next](ZuvRtcEngine& x) {
                    if (!x.m_lifeEnded && wanted(x)) x.publishBounded(stream, options, wanted, done, next);
                };
                // No timer is started in this branch: the retry stays in m_publishRetries and its
                // number waits in m_retriesOnLink until the link is dealt with.
                if (e.m_isReconnecting) {
                    rtcLog("[publish] stream:" + stream->streamId() + " waits for the link");
                    e.m_retriesOnLink.push_back(id);
                    return;
                }
                // The pause doubles with the attempt. With a base of d, a refused first try waits
                // d, the second 2d, the third 4d. Attempts count from 1; a 0 would make the shift
                // negative.
                const auto delay = e.publishRetryDelay * (1 << (attempt - 1));
                ZUVRTCManager::shareInstance()->engineWorkingQueue().postDelayed(delay, [weak, id] {
                    auto s = weak.lock();
                    if (!s) return;
                    // Taken out of the map before it runs, because the retry calls publishBounded
                    // again and a new refusal may add an entry to the same map.
                    auto retry = s->m_publishRetries.extract(id);
                    if (retry) retry.mapped()(*s);
                });
            });
        });
}

// ---- devices

std::string ZuvRtcEngine::cameraDeviceId() const
{
    std::lock_guard lock(m_deviceMutex);
    return m_cameraDeviceId;
}

// Takes the choice mutex first and the device mutex second, in the same order as chooseCamera. A
// set that comes during a running choice thus waits for it and is not overwritten by that choice's
// older result.
void ZuvRtcEngine::setCameraDeviceId(const std::string& id)
{
    std::lock_guard choice(m_cameraChoiceMutex);
    std::lock_guard lock(m_deviceMutex);
    m_cameraDeviceId = id;
}

// Makes reading the current camera, opening one and keeping the result a single step towards
// setCameraDeviceId. The device mutex is free while `choose` runs, so readers are not held up by a
// slow camera start. `choose` must not call setCameraDeviceId or chooseCamera, which take the
// choice mutex held here.
void ZuvRtcEngine::chooseCamera(const std::function<std::string(const std::string& current)>& choose)
{
    std::lock_guard choice(m_cameraChoiceMutex);
    const std::string current = cameraDeviceId();
    if (betweenCameraReadAndKeep) betweenCameraReadAndKeep();
    const std::string chosen = choose(current);
    std::lock_guard lock(m_deviceMutex);
    m_cameraDeviceId = chosen;
}

void ZuvRtcEngine::setMicDiviceId(const std::string& id)
{
    std::lock_guard lock(m_deviceMutex);
    m_micDiviceId = id;
}

void ZuvRtcEngine::changeVideoDevice(const std::string& id)
{
    rtcLog("[changeVideoDevice] in");
    post([id](ZuvRtcEngine& e) {
        if (e.m_isSplitStreamMode) {
            // With several cameras out it is undecided which of them should change, so the request
            // is dropped.
            if (e.m_videoEntities.size() > 1) return rtcLog("[changeVideoDevice] do not change when sending multi camers");
            if (e.m_videoEntities.empty()) {
                rtcLog("[changeVideoDevice] empty video stream");
                // No camera is sent: the settings' preview, if open, shows the chosen camera.
                if (e.m_testEntity.capturer)
                    engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(e.m_testEntity.capturer.get(),
                                                                   e.cameraDeviceId(), e.m_HDMode);
                return;
            }
            auto& entity = e.m_videoEntities.front();
            // The guid kept is the one doCaptureVideo returns and not the one asked for, so both
            // the entity and the stored choice name the camera that is really in use.
            e.chooseCamera([&](const std::string& current) {
                entity.guid =
                    engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(entity.capturer.get(), current, e.m_HDMode);
                return entity.guid;
            });
            return;
        }
        // A mixed stream whose camera is off is left alone here: starting its capturer would
        // switch on a camera the user has turned off.
        if (e.m_localMixedEntity.capturer && !e.m_shouldMuteVideo) {
            e.chooseCamera([&](const std::string&) {
                return engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(e.m_localMixedEntity.capturer.get(), id,
                                                                      e.m_HDMode);
            });
            return;
        }
        // The camera is off (or not sent): the settings' preview, if open, shows the chosen camera,
        // as the meeting will once the camera is on.
        if (e.m_testEntity.stream && e.m_testEntity.capturer)
            engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(e.m_testEntity.capturer.get(), e.cameraDeviceId(),
                                                           e.m_HDMode);
    });
}

// Stops a capturer unless the settings' preview still needs it. While a preview is open, mixed
// mode stops nothing here; split mode spares the capturer only if the preview shares it with the
// first listed camera. The stop left out here is made up for in destroyTestCameraEntity, which
// decides again when the preview closes.
void ZuvRtcEngine::stopCameraCapture(const std::shared_ptr<RTCCameraVideoCapturer>& capturer)
{
    requireWorkingQueue("stopCameraCapture");
    if (!capturer) return;
    if (m_testEntity.stream) {
        // The settings' preview may run on this capturer: it goes on until the preview closes.
        rtcLog("[stopCameraCapture] test preview is showing");
        if (!m_isSplitStreamMode) return;
        if (!m_videoEntities.empty() && m_testEntity.capturer == m_videoEntities.front().capturer) return;
    }
    capturer->stopCapture();
}

// Ends the sending and nothing else: stream, capturer and options stay in the entity, and the
// caller clears what it no longer wants. An entity without a publication is fine. Subclasses
// replace this when a stream has no publication of its own.
void ZuvRtcEngine::withdrawPublication(LocalStreamEntity& entity)
{
    if (entity.publication) entity.publication->stop();
    entity.publication.reset();
}

void ZuvRtcEngine::stopAllpublishDuetoPermission()
{
    requireWorkingQueue("stopAllpublishDuetoPermission");
    rtcLog("[stopAllpublishDuetoPermission] in");
    stopPublishScreen();
    if (m_isSplitStreamMode) {
        unpublishLocalAudioStream();
        unpublishLocalVideoStream({}, false);
    } else {
        stopCameraCapture(m_localMixedEntity.capturer);
        withdrawPublication(m_localMixedEntity);
        // Clearing the flag does two things. It tells whether there is something to report as
        // removed, and it makes the `wanted` test of a publish still under way fail, so that a
        // late publication is stopped on arrival. The stream itself is kept, and a later
        // publishMixedStream uses it again.
        const bool wasPublishing = m_isMixPublishing.exchange(false);
        if (auto* a = adapter(); a && wasPublishing && m_localMixedEntity.stream) {
            const auto& s = *m_localMixedEntity.stream;
            a->onLocalTrackRemoved(myUserId().c_str(), s.streamId().c_str(), s.audioDeviceID().c_str(), 1, 1);
            a->onLocalAudioStateChanged(0, 0);
            a->onLocalVideoStateChanged(s.videoDeviceID(), 0, 0);
        }
    }
    // Both flags are set in either mode, so that a publish after the permission returns starts
    // with microphone and camera off until the user turns them on.
    setShouldMuteAudio(true);
    m_shouldMuteVideo = true;
}

// ---- microphone

void ZuvRtcEngine::publishLocalAudioStream()
{
    // Runs through device, link, permission and need in this order, then claims the entity with a
    // new stream, asks for the microphone and publishes. m_localAudioEntity.stream is the mark of
    // a publish under way or done; any path that gives up must clear it, or later calls end in the
    // "is publishing" branch.
    requireWorkingQueue("publishLocalAudioStream");
    rtcLog("[publishLocalAudioStream] in shouldMuteAudio:" + std::to_string(m_shouldMuteAudio));
    if (!hasRecordingDevice()) {
        rtcLog("[publishLocalAudioStream] no microphone");
        if (auto* a = adapter()) a->onError(1359, "no recording device");
        return;
    }
    if (!checkConnectingStatus()) return;
    if (!hasPublishPermission()) {
        rtcLog("[publishLocalAudioStream] return because no permission");
        setShouldMuteAudio(true);
        return;
    }
    // One publication carries both the microphone and the computer's sound, so a muted microphone
    // alone is no reason to stay silent while the computer's sound is shared.
    if (m_shouldMuteAudio && !m_isSharingDesktopAudio)
        return rtcLog("[publishLocalAudioStream] no need to send audio stream");
    // A repeated call makes no second stream. If the publication exists, the interface is told
    // again what is open; if the request is still out, it gets the "already in publishing" error.
    if (m_localAudioEntity.stream) {
        rtcLog("[publishLocalAudioStream] local audio is publishing");
        if (!adapter()) return;
        if (!m_shouldMuteAudio && m_localAudioEntity.publication) notifyUIMicrophoneOpened();
        if (m_isSharingDesktopAudio && m_localAudioEntity.publication) notifyUISharingPCAudio();
        if (!m_localAudioEntity.publication) adapter()->onError(1803, "already in publishing");
        return;
    }
    rtcLog("[publishLocalAudioStream] create new local audio stream");
    auto stream = microphoneStream();
    if (!stream) return rtcLog("[publishLocalAudioStream] the media engine is unavailable");
    // Stored before the permission is asked. The pointer then tells, when the answer comes,
    // whether this is still the stream that was meant: an unpublish in between clears it, and an
    // unpublish followed by a publish puts another in its place.
    m_localAudioEntity.stream = stream;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCPrivacyManager::hasMicrophonePrivacy([weak, stream](bool granted) {
        auto self = weak.lock();
        if (!self) return;
        ZuvRtcEngine& e = *self;
        rtcLog("[publishLocalAudioStream] granted: " + std::to_string(granted));
        if (e.m_localAudioEntity.stream != stream)
            return rtcLog("[publishLocalAudioStream] audio stream has already been removed");
        if (!granted) {
            // Without this reset a denied permission would leave the entity looking busy, and the
            // next unmute would create nothing.
            e.m_localAudioEntity.stream.reset();
            return;
        }
        startRecordingDevice();
        // The device is muted from the start when only the computer's sound is to go out, so no
        // word from the microphone slips into the publication.
        setMicrophoneMute(e.m_shouldMuteAudio);
        api::ZRTCPublishOptions options;
        options.audio.push_back(opus());
        // Kept for republishLocalAudioStream. An entity with a stream but no option is still
        // waiting for the permission, and the republish leaves it to this path.
        e.m_localAudioEntity.option = options;
        e.publishBounded(
            stream, options, [stream](ZuvRtcEngine& x) { return x.m_localAudioEntity.stream == stream; },
            [](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
                if (!publication) {
                    // Refused for good: back to idle, so the next unmute starts afresh.
                    rtcLog("[publishLocalAudioStream] publish failed");
                    x.m_localAudioEntity.stream.reset();
                    x.m_localAudioEntity.option.reset();
                    x.setShouldMuteAudio(true);
                    setMicrophoneMute(true);
                    if (auto* a = x.adapter()) a->onLocalAudioStateChanged(3, 5);
                    return;
                }
                x.m_localAudioEntity.publication = publication;
                x.notifyPublishLocalAudioStreamSucceeded();
            });
    });
}

void ZuvRtcEngine::unpublishLocalAudioStream()
{
    requireWorkingQueue("unpublishLocalAudioStream");
    rtcLog("[unpublishLocalAudioStream] in");
    // Set first because the publish at the end reads it: when the computer's sound goes on, the
    // new stream starts with the microphone muted.
    setShouldMuteAudio(true);
    zuv::recorder::RecorderApi::SetLocalMicrophoneMuted(true);
    setMicrophoneMute(true);
    withdrawPublication(m_localAudioEntity);
    // The muting and the withdrawal above are done in any case; only the reports need a stream,
    // and without one there was nothing the interface could lose.
    if (!m_localAudioEntity.stream) return;
    if (auto* a = adapter()) {
        const auto& s = *m_localAudioEntity.stream;
        a->onLocalTrackRemoved(myUserId().c_str(), s.streamId().c_str(), s.audioDeviceID().c_str(), 1, 6);
        a->onLocalAudioStateChanged(0, 0);
    }
    // Cleared with or without an adapter: a kept stream would block the next publish.
    m_localAudioEntity.stream.reset();
    // The old publication was withdrawn together with the microphone, so the computer's sound
    // needs a new one. This works only after the reset above, since publishLocalAudioStream does
    // not start while a stream is set.
    if (m_isSharingDesktopAudio) {
        rtcLog("[unpublishLocalAudioStream] is sharing desktop audio publish audio again");
        publishLocalAudioStream();
    }
}

void ZuvRtcEngine::notifyPublishLocalAudioStreamSucceeded()
{
    // Shared end of a microphone publish, a microphone republish and an unmute of the mixed
    // stream. It reads the flags as they are now and not as they were at the request, so a
    // microphone muted in the meantime is not reported open.
    rtcLog("[notifyPublishLocalAudioStreamSucceeded] streamid:" + streamIdOf(m_localAudioEntity) +
           " should mute audio:" + std::to_string(m_shouldMuteAudio) +
           " is sharing pc audio:" + std::to_string(m_isSharingDesktopAudio));
    zuv::recorder::RecorderApi::SetLocalMicrophoneMuted(false);
    if (!m_shouldMuteAudio) notifyUIMicrophoneOpened();
    if (m_isSharingDesktopAudio) notifyUISharingPCAudio();
}

void ZuvRtcEngine::notifyUIMicrophoneOpened()
{
    rtcLog("[notifyUIMicrophoneOpened] in");
    // The device is opened before the adapter is looked up, so sound flows even with nobody to
    // tell. In mixed mode a single mute event is the whole report; split mode reports the track
    // and the audio state.
    setMicrophoneMute(false);
    auto* a = adapter();
    if (!a) return;
    if (!m_isSplitStreamMode) return a->onUserMuteAudio(myUserId().c_str(), false);
    const std::string streamId = streamIdOf(m_localAudioEntity);
    const std::string device = m_localAudioEntity.stream ? m_localAudioEntity.stream->audioDeviceID() : "";
    a->onLocalTrackAvailable(myUserId().c_str(), streamId.c_str(), device.c_str(), 1, 6);
    a->onLocalAudioStateChanged(2, 0);
}

void ZuvRtcEngine::notifyUISharingPCAudio()
{
    rtcLog("[notifyUISharingPCAudio] in");
    if (auto* a = adapter()) a->onLoopbackCaptureStateChanged(1);
}

// Sends the same stream again with its stored options after its publication was lost. Keeping the
// stream keeps its id, and a retry still compares the same pointer. Publications are dropped
// first, so a failure in between leaves no dead one in the entity.
void ZuvRtcEngine::republishLocalAudioStream()
{
    requireWorkingQueue("republishLocalAudioStream");
    auto& entity = m_localAudioEntity;
    rtcLog("[republishLocalAudioStream] in stream:" + streamIdOf(entity) +
           " shouldMuteAudio:" + std::to_string(m_shouldMuteAudio));
    if (entity.publication) entity.publication->stop();
    entity.publication.reset();
    if (!entity.stream || !entity.option) return;
    if (m_shouldMuteAudio && !m_isSharingDesktopAudio) {
        // Nothing to send: back to idle rather than a stream no publish will ever take.
        rtcLog("[republishLocalAudioStream] no need to send audio stream");
        entity.stream.reset();
        return;
    }
    auto stream = entity.stream;
    publishBounded(
        stream, *entity.option, [stream](ZuvRtcEngine& x) { return x.m_localAudioEntity.stream == stream; },
        [stream](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
            if (!publication) {
                // Loss is recorded before the stream is cleared. Afterwards the state is the same
                // as after a refused first publish: no stream, microphone muted and reported as
                // failed, so an unmute starts over.
                x.lostForGood(stream, kLocalAudioGivenUp, "microphone");
                x.m_localAudioEntity.stream.reset();
                x.setShouldMuteAudio(true);
                setMicrophoneMute(true);
                if (auto* a = x.adapter()) a->onLocalAudioStateChanged(3, 5);
                return;
            }
            rtcLog("[republishLocalAudioStream] publish local audio streamid:" + streamIdOf(x.m_localAudioEntity));
            x.m_localAudioEntity.publication = publication;
            x.notifyPublishLocalAudioStreamSucceeded();
        });
}

// ---- cameras

void ZuvRtcEngine::makeCameraPath(LocalStreamEntity& entity)
{
    // Source first, since the capturer feeds it and the processor works on it. The image path is
    // set before replacing is switched on, so the processor has its background when it starts. The
    // engine's current beauty and replacement settings are applied here, which is why a camera
    // opened later looks like those already running.
    entity.source = RTCVideoSource::create(false);
    entity.capturer = std::make_shared<RTCCameraVideoCapturer>(entity.source);
    entity.videoProcessor = ZUVVideoProcessor::videoProcessorWithSource(entity.source);
    entity.videoProcessor->setBgImagePath(m_replaceImage);
    if (m_replaceMode && !entity.videoProcessor->switchReplaceMode(true)) tellReplaceCouldNotStart();
    if (m_beautyMode) entity.videoProcessor->switchBeautyMode(true);
}

void ZuvRtcEngine::tellReplaceCouldNotStart()
{
    rtcLog("[switchReplaceMode] the background replacement could not start: the camera sends no picture");
    if (auto* a = adapter()) a->onVirtualBackgroundSourceEnabled(false, kReplaceCouldNotStart);
}

LocalStreamEntity ZuvRtcEngine::createLocalVideoStreamEntity()
{
    requireWorkingQueue("createLocalVideoStreamEntity");
    // The camera runs already for the settings' preview: that stream becomes the first camera, so the
    // device is not opened a second time.
    if (m_isSplitStreamMode && m_testEntity.stream && m_videoEntities.empty()) {
        // The returned copy shares stream and capturer with the preview. destroyTestCameraEntity
        // recognises this by the equal stream pointer and then leaves the camera running.
        rtcLog("[createLocalVideoStreamEntity] use test video entity");
        return m_testEntity;
    }
    rtcLog("[createLocalVideoStreamEntity] create new video entity");
    LocalStreamEntity entity;
    makeCameraPath(entity);
    entity.stream = videoStream(entity.source, api::ZRTCStreamSourceInfo{0, 1}, false);
    // The stream may be null when the media engine is unavailable. The entity is returned all the
    // same, and publishLocalVideoStream tests its stream before listing it.
    if (entity.stream) entity.stream->capturer = entity.capturer;
    recordCameraLocally(entity);
    return entity;
}

void ZuvRtcEngine::switchBeautyMode(bool on)
{
    rtcLog("[switchBeautyMode] in:" + std::to_string(on));
    m_beautyMode = on;
    // The settings' camera preview first: it shows what the switch does before the meeting sees it.
    if (m_testEntity.videoProcessor) m_testEntity.videoProcessor->switchBeautyMode(on);
    if (m_localMixedEntity.videoProcessor) m_localMixedEntity.videoProcessor->switchBeautyMode(on);
    for (auto& v : m_videoEntities)
        if (v.videoProcessor) v.videoProcessor->switchBeautyMode(on);
}

void ZuvRtcEngine::switchReplaceMode(bool on, const std::string& image)
{
    m_replaceMode = on;
    m_replaceImage = image;
    bool failed = false;
    // A refusal counts only when switching on. All processors are tried before the user is told,
    // so several cameras failing together give one message. A preview copied from the first camera
    // holds the same processor, which is then visited twice.
    auto apply = [&](const std::shared_ptr<ZUVVideoProcessor>& p) {
        if (!p) return;
        p->setBgImagePath(image);
        if (!p->switchReplaceMode(on) && on) failed = true;
    };
    apply(m_testEntity.videoProcessor);
    apply(m_localMixedEntity.videoProcessor);
    for (auto& v : m_videoEntities) apply(v.videoProcessor);
    if (failed) tellReplaceCouldNotStart();
}

// Lists a camera first, then asks for its permission, publishes it and starts the capture only
// when the server has taken it. The list entry is the claim: it turns away a second call for the
// same guid, and removing it cancels whatever step is still open.
void ZuvRtcEngine::publishLocalVideoStream(const std::string& cameraId)
{
    requireWorkingQueue("publishLocalVideoStream");
    rtcLog("[publishLocalVideoStream] in guid:" + cameraId);
    if (!checkConnectingStatus()) return;
    if (!hasPublishPermission()) return rtcLog("[publishLocalVideoStream] return because no permission");
    if (RTCCameraVideoCapturer::captureDevices().empty()) {
        rtcLog("[publishLocalVideoStream] no camera");
        if (auto* a = adapter()) a->onError(1500, "No camera device exists");
        return;
    }
    std::string guid = cameraId;
    if (guid.empty()) guid = engine::ZuvRtcEngineDeviceDetect::getDefautlCamera();
    for (const auto& v : m_videoEntities)
        if (v.guid == guid) return rtcLog("[publishLocalVideoStream] is publishing");
    LocalStreamEntity entity = createLocalVideoStreamEntity();
    if (!entity.stream) return rtcLog("[publishLocalVideoStream] the media engine is unavailable");
    // The first camera in an empty list has index "0", further ones take the running counter. With
    // A as "0" and B as "1", a B that is taken out and published again becomes "2", so late events
    // for "1" cannot be mistaken for it.
    entity.stream->setVideoDeviceID(m_videoEntities.empty() ? "0" : std::to_string(g_videoDeviceCounter++));
    api::ZRTCPublishOptions options;
    options.video.push_back(h264());
    entity.option = options;
    entity.guid = guid;
    // Only the first camera sets the stored device choice. A guid that names no connected camera
    // is replaced by the default one, both in the entity and in the stored choice; this has to
    // happen before the entity is copied into the list.
    if (m_videoEntities.empty()) {
        setCameraDeviceId(guid);
        if (!engine::ZuvRtcEngineDeviceDetect::containsCamera(guid)) {
            entity.guid = engine::ZuvRtcEngineDeviceDetect::getDefautlCamera();
            setCameraDeviceId(entity.guid);
        }
    }
    auto stream = entity.stream;
    m_videoEntities.push_back(entity);
    rtcLog("[publishLocalVideoStream] new video entity created deviceid:" + stream->videoDeviceID() +
           " guid:" + entity.guid);
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    // Looks the entry up by its stream each time it is needed. A pointer or reference kept across
    // the asynchronous steps would dangle as soon as another camera is added to or removed from
    // the vector.
    auto listed = [stream](ZuvRtcEngine& x) -> LocalStreamEntity* {
        for (auto& v : x.m_videoEntities)
            if (v.stream == stream) return &v;
        return nullptr;
    };
    ZUVRTCPrivacyManager::hasCameraPrivacy([weak, stream, options, listed](bool granted) {
        auto self = weak.lock();
        if (!self) return;
        ZuvRtcEngine& e = *self;
        rtcLog("[publishLocalVideoStream] granted: " + std::to_string(granted));
        if (!listed(e)) return rtcLog("[publishLocalVideoStream] video entity has already been removed");
        if (!granted) {
            // Removing the entry also frees the guid, so the user can try again after granting the
            // permission.
            std::erase_if(e.m_videoEntities, [&](const LocalStreamEntity& v) { return v.stream == stream; });
            return;
        }
        // Covers a main view that was set to this camera before the stream existed; the picture
        // then appears as soon as frames come.
        if (e.m_mainStreamUserId == e.myUserId() && e.m_mainStreamDeviceId == stream->videoDeviceID())
            e.attachToMainCanvas(stream);
        e.publishBounded(
            stream, options, [listed](ZuvRtcEngine& x) { return listed(x) != nullptr; },
            [stream, listed](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
                LocalStreamEntity* entity = listed(x);
                if (!entity) return;
                const std::string index = stream->videoDeviceID();
                auto* a = x.adapter();
                if (!publication) {
                    // Refused for good: the camera leaves the list so a later publish can try again.
                    rtcLog("[publishLocalVideoStream] publish failed deviceid:" + index);
                    std::erase_if(x.m_videoEntities,
                                  [&](const LocalStreamEntity& v) { return v.stream == stream; });
                    // A camera lost after it was running is reported with state 0, one that was
                    // refused with state 3; the same value goes out as state and as reason.
                    const int state = x.lostForGood(stream, kLocalVideoGivenUp, "camera") ? 0 : 3;
                    if (a) a->onLocalVideoStateChanged(index, state, state);
                    return;
                }
                rtcLog("[publishLocalVideoStream] succeeded deviceid:" + index);
                // Capturing starts here and not earlier, so a refused publish does not switch the
                // camera on. The guid returned replaces the one asked for, because duplicates and
                // removals are matched against the camera really used.
                entity->guid = engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(entity->capturer.get(),
                                                                              entity->guid, x.m_HDMode);
                entity->publication = publication;
                if (!a) return;
                a->onLocalTrackAvailable(x.myUserId().c_str(), stream->streamId().c_str(), index.c_str(), 5, 1);
                a->onLocalVideoStateChanged(index, 2, 0);
                a->onExternalVideoCaptureStateChanged(entity->guid.c_str(), 1);
            });
    });
}

// Three uses: a guid removes that camera, an empty id removes all of them, and an empty id with
// exceptFirstStream keeps the last entry of the list. From [A, B, C], ("B", false) leaves A and C;
// ("", true) leaves C's entry, restarted on the stored camera choice.
void ZuvRtcEngine::unpublishLocalVideoStream(const std::string& givenId, bool exceptFirstStream)
{
    requireWorkingQueue("unpublishLocalVideoStream");
    // Callers may pass the guid of an entry of m_videoEntities, which the loop erases.
    const std::string cameraId = givenId;
    rtcLog("[unpublishLocalVideoStream] in, guid:" + cameraId + " except:" + std::to_string(exceptFirstStream));
    auto* a = adapter();
    // The main view draws through the canvas's sink, not the canvas itself.
    std::shared_ptr<zuv::media::VideoSinkInterface> mainSink;
    {
        std::lock_guard lock(m_mainSinkMutex);
        mainSink = m_mainSink;
    }
    // Runs from the back so that an erase moves only entries already visited. The kept entry is
    // the last one, and since it is not erased the comparison with the size stays true for it
    // alone.
    for (std::size_t i = m_videoEntities.size(); i-- > 0;) {
        LocalStreamEntity& entity = m_videoEntities[i];
        const bool newest = i + 1 == m_videoEntities.size();
        if (cameraId.empty() && exceptFirstStream && newest) {
            entity.guid =
                engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(entity.capturer.get(), cameraDeviceId(), m_HDMode);
            continue;
        }
        if (!cameraId.empty() && entity.guid != cameraId) continue;
        stopCameraCapture(entity.capturer);
        withdrawPublication(entity);
        const std::string streamId = streamIdOf(entity);
        const std::string index = entity.stream ? entity.stream->videoDeviceID() : "";
        if (a) {
            a->onLocalTrackRemoved(myUserId().c_str(), streamId.c_str(), index.c_str(), 5, 1);
            a->onExternalVideoCaptureStateChanged(entity.guid.c_str(), 0);
        }
        if (entity.stream) {
            // Views are attached as plain pointers. They must leave the stream before the entity
            // goes, as the stream may live on in the preview and would keep drawing into them.
            if (entity.stream->renderView) entity.stream->detach(entity.stream->renderView.get());
            if (entity.stream->activeView) entity.stream->detach(entity.stream->activeView.get());
            // Another holder (the settings' preview) may keep the stream and its camera running.
            if (m_mainStream.lock() == entity.stream) {
                if (mainSink) entity.stream->detach(mainSink.get());
                m_mainStream.reset();
            }
        }
        rtcLog("[unpublishLocalVideoStream] video entity removed deviceid:" + index + " guid:" + entity.guid);
        // `entity` refers into the vector and is invalid from here on; anything needed from it has
        // been copied or logged above.
        m_videoEntities.erase(m_videoEntities.begin() + std::ptrdiff_t(i));
    }
    // The first remaining camera becomes the stored choice. With none left the last choice stays
    // and is used for the next preview.
    if (!m_videoEntities.empty()) setCameraDeviceId(m_videoEntities.front().guid);
}

void ZuvRtcEngine::republishLocalVideoStream(const std::string& streamId)
{
    // Gives a listed camera a new publication with the same stream and options, leaving its place
    // in the list and its index as they are. An id that matches nothing, or an entry without
    // options, changes nothing.
    requireWorkingQueue("republishLocalVideoStream");
    rtcLog("[republishLocalVideoStream] in, stream:" + streamId);
    for (auto& entity : m_videoEntities) {
        if (!entity.stream || entity.stream->streamId() != streamId || !entity.option) continue;
        rtcLog("[republishLocalVideoStream] found local stream:" + streamId + " guid:" + entity.guid);
        if (entity.publication) entity.publication->stop();
        entity.publication.reset();
        auto stream = entity.stream;
        auto listed = [stream](ZuvRtcEngine& x) -> LocalStreamEntity* {
            for (auto& v : x.m_videoEntities)
                if (v.stream == stream) return &v;
            return nullptr;
        };
        publishBounded(
            stream, *entity.option, [listed](ZuvRtcEngine& x) { return listed(x) != nullptr; },
            [stream, listed](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
                LocalStreamEntity* v = listed(x);
                if (!v) return;
                if (!publication) {
                    const std::string index = stream->videoDeviceID();
                    // The loss is noted while the camera is still listed. The call after it erases
                    // the entry `v` points to, so `v` is not used again; the index was copied for
                    // the final state event, which follows the track's removal.
                    const int state = x.lostForGood(stream, kLocalVideoGivenUp, "camera") ? 0 : 3;
                    x.unpublishLocalVideoStream(v->guid, false);
                    if (auto* a = x.adapter()) a->onLocalVideoStateChanged(index, state, state);
                    return;
                }
                v->guid = engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(v->capturer.get(), v->guid, x.m_HDMode);
                v->publication = publication;
                if (auto* a = x.adapter()) {
                    const std::string index = stream->videoDeviceID();
                    a->onLocalTrackAvailable(x.myUserId().c_str(), stream->streamId().c_str(), index.c_str(), 5, 1);
                    a->onLocalVideoStateChanged(index, 2, 0);
                    a->onExternalVideoCaptureStateChanged(v->guid.c_str(), 1);
                }
            });
        // Leaving the loop here is required, not just quicker: publishBounded may run its
        // completion at once, and that can erase from the vector being walked.
        return;
    }
}

// ---- mixed stream

void ZuvRtcEngine::republishMixedStream()
{
    requireWorkingQueue("republishMixedStream");
    rtcLog("[republishMixedStream] is publishing: " + std::to_string(m_isMixPublishing));
    // The flag stays set after a successful publish, not just while the request is out. A rebuild
    // therefore happens only once the flag has been cleared.
    if (m_isMixPublishing) return rtcLog("[republishMixedStream] return because is publishing");
    if (m_localMixedEntity.publication) m_localMixedEntity.publication->stop();
    m_localMixedEntity.publication.reset();
    publishMixedStream();
}

void ZuvRtcEngine::publishMixedStream()
{
    requireWorkingQueue("publishMixedStream");
    rtcLog("[publishMixedStream] is mix publish: " + std::to_string(m_isMixPublishing));
    checkConnectingStatus();
    if (!hasPublishPermission()) {
        rtcLog("[publishMixedStream] return because no permission");
        setShouldMuteAudio(true);
        m_shouldMuteVideo = true;
        return;
    }
    // Tests and claims in one step, so two calls cannot both publish. From here each way out that
    // does not publish has to clear the flag again, as the branch for the missing media engine
    // does.
    if (m_isMixPublishing.exchange(true)) return;
    auto& entity = m_localMixedEntity;
    // Made once and reused by later publishes, so the camera path keeps its effects and the
    // preview may go on sharing its stream and capturer.
    if (!entity.stream) {
        makeCameraPath(entity);
        entity.stream = videoStream(entity.source, api::ZRTCStreamSourceInfo{1, 1}, true);
        if (!entity.stream) {
            m_isMixPublishing = false;
            return rtcLog("[publishMixedStream] the media engine is unavailable");
        }
        entity.stream->capturer = entity.capturer;
        recordCameraLocally(entity);
    }
    api::ZRTCPublishOptions options;
    options.audio.push_back(opus());
    options.video.push_back(h264());
    // The tracks start muted on the server. What the user really wants is applied on success
    // below, so nothing is heard or seen between the publication and that moment if microphone or
    // camera are off.
    options.defaultMuteAudio = true;
    options.defaultMuteVideo = true;
    entity.option = options;
    auto stream = entity.stream;
    publishBounded(
        stream, options,
        [stream](ZuvRtcEngine& x) { return x.m_isMixPublishing && x.m_localMixedEntity.stream == stream; },
        [stream](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
            if (!publication) {
                // Refused for good: the flag goes so that a later publish may start over.
                rtcLog("[publishMixedStream] publish failed");
                x.m_isMixPublishing = false;
                if (auto* a = x.adapter()) {
                    a->onLocalAudioStateChanged(3, 5);
                    // Given up after it was lost: the camera goes on, as for any give-up.
                    if (!x.lostForGood(stream, kLocalVideoGivenUp, "media"))
                        a->onLocalVideoStateChanged(stream->videoDeviceID(), 3, 3);
                }
                return;
            }
            rtcLog("[publishMixedStream] publish mix stream onSuccess streamid:" + stream->streamId() +
                   " shouldMuteAudio:" + std::to_string(x.m_shouldMuteAudio) +
                   " shouldMuteVideo:" + std::to_string(x.m_shouldMuteVideo));
            x.m_localMixedEntity.publication = publication;
            if (auto* a = x.adapter()) a->onLocalTrackAvailable(x.myUserId().c_str(), stream->streamId().c_str(), "0", 1, 1);
            // The switches are read at success, so a change made while the request was out is
            // respected. The calls need the publication stored just before: without it
            // muteMixedTrack returns at once.
            x.muteMixedStreamAudio(x.m_shouldMuteAudio);
            x.muteMixedStreamVideo(x.m_shouldMuteVideo);
        });
}

// Asks the server to mute or unmute one track of the mixed stream. `done` runs on the working
// queue and only after a success; a refusal is logged and leaves local state untouched. With no
// publication nothing is asked and `done` is not called, so callers must not count on it.
void ZuvRtcEngine::muteMixedTrack(api::ZRTCTrackKind kind, bool mute, std::function<void(ZuvRtcEngine&)> done)
{
    auto publication = m_localMixedEntity.publication;
    if (!publication) return;
    const std::string streamId = streamIdOf(m_localMixedEntity);
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    auto answered = [weak, done, streamId, mute](bool ok) {
        rtcLog(std::string("[muteMixedStream] ") + (mute ? "mute " : "unmute ") + streamId +
               (ok ? " succeeded" : " failed"));
        if (!ok || !done) return;
        if (auto self = weak.lock()) self->post([done](ZuvRtcEngine& e) { done(e); });
    };
    if (mute)
        publication->mute(kind, streamId, [answered] { answered(true); },
                          [answered](const api::ZRTCError&) { answered(false); });
    else
        publication->unmute(kind, streamId, [answered] { answered(true); },
                            [answered](const api::ZRTCError&) { answered(false); });
}

void ZuvRtcEngine::muteMixedStreamAudio(bool mute)
{
    requireWorkingQueue("muteMixedStreamAudio");
    rtcLog("[muteMixedStreamAudio] in mute:" + std::to_string(mute));
    if (!m_myselfParticipant || !adapter()) return;
    if (mute) {
        // Recorder, device and interface follow only after the server has muted the track. If it
        // refuses, all three stay as they were, and the interface does not show a mute the others
        // do not have.
        muteMixedTrack(api::ZRTCTrackKind::kAudio, true, [](ZuvRtcEngine& e) {
            zuv::recorder::RecorderApi::SetLocalMicrophoneMuted(true);
            setMicrophoneMute(true);
            if (auto* a = e.adapter()) a->onUserMuteAudio(e.myUserId().c_str(), true);
        });
        return;
    }
    if (!hasRecordingDevice()) {
        adapter()->onError(1359, "no recording device");
        return;
    }
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCPrivacyManager::hasMicrophonePrivacy([weak](bool granted) {
        auto self = weak.lock();
        if (!self) return;
        rtcLog("[muteMixedStreamAudio] granted:" + std::to_string(granted) +
               " has publication:" + std::to_string(self->m_localMixedEntity.publication != nullptr));
        if (!granted) return;
        startRecordingDevice();
        // Recording already runs when the track opens, so there is sound to send. The device
        // itself is unmuted in the completion, which looks at m_shouldMuteAudio again and leaves
        // it closed if the user muted meanwhile.
        self->muteMixedTrack(api::ZRTCTrackKind::kAudio, false,
                             [](ZuvRtcEngine& e) { e.notifyPublishLocalAudioStreamSucceeded(); });
    });
}

void ZuvRtcEngine::muteMixedStreamVideo(bool mute)
{
    requireWorkingQueue("muteMixedStreamVideo");
    rtcLog("[muteMixedStreamVideo] in mute:" + std::to_string(mute));
    // A turn-on still waiting for its permission or its unmute answer is overtaken by any later
    // switch: a camera turned off meanwhile must not come back on and go out.
    const std::uint64_t ask = ++m_mixedVideoAsks;
    auto& entity = m_localMixedEntity;
    const std::string streamId = streamIdOf(entity);
    const std::string device = entity.stream ? entity.stream->videoDeviceID() : "0";
    // Turning off acts at once: the camera stops and the interface is told before the server
    // answers, so a refusal there cannot keep the camera on. Turning on goes the other way round
    // and starts the camera only after the server's yes.
    if (mute) {
        stopCameraCapture(entity.capturer);
        m_shouldMuteVideo = true;
        if (auto* a = adapter()) {
            a->onLocalTrackRemoved(myUserId().c_str(), streamId.c_str(), device.c_str(), 6, 1);
            a->onLocalVideoStateChanged(device, 0, 0);
        }
        muteMixedTrack(api::ZRTCTrackKind::kVideo, true, {});
        return;
    }
    if (RTCCameraVideoCapturer::captureDevices().empty()) {
        if (auto* a = adapter()) a->onError(1500, "No camera device exists");
        return;
    }
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCPrivacyManager::hasCameraPrivacy([weak, streamId, device, ask](bool granted) {
        auto self = weak.lock();
        if (!self || !granted) return;
        if (self->m_mixedVideoAsks != ask) return rtcLog("[muteMixedStreamVideo] unmute overtaken");
        self->muteMixedTrack(api::ZRTCTrackKind::kVideo, false, [streamId, device, ask](ZuvRtcEngine& e) {
            // A mixed stream replaced since the request has another id, and the answer says
            // nothing about it.
            if (streamIdOf(e.m_localMixedEntity) != streamId) return;
            if (e.m_mixedVideoAsks != ask) return rtcLog("[muteMixedStreamVideo] unmute answer overtaken");
            e.m_shouldMuteVideo = false;
            e.chooseCamera([&](const std::string& current) {
                return engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(e.m_localMixedEntity.capturer.get(),
                                                                      current, e.m_HDMode);
            });
            if (auto* a = e.adapter()) {
                a->onLocalTrackAvailable(e.myUserId().c_str(), streamId.c_str(), device.c_str(), 5, 1);
                a->onLocalVideoStateChanged(device, 2, 0);
            }
        });
        // The local user is on the main view: it shows the camera now, also when the main view was
        // chosen before the mixed stream existed.
        if (self->m_myselfParticipant && self->m_mainStreamUserId == self->myUserId())
            self->attachToMainCanvas(self->m_localMixedEntity.stream);
    });
}

void ZuvRtcEngine::closeMicrophone()
{
    requireWorkingQueue("closeMicrophone");
    if (m_isSplitStreamMode) return unpublishLocalAudioStream();
    // The computer's sound goes on; only the microphone goes silent.
    if (m_isSharingDesktopAudio) return muteAudioWhileSharingDesktopAudio();
    // The one stream carries the microphone: its track is muted, and stays so when the stream
    // goes out again.
    setShouldMuteAudio(true);
    muteMixedStreamAudio(true);
}

// The audio publication carries the computer sound: only the microphone goes silent.
void ZuvRtcEngine::muteAudioWhileSharingDesktopAudio()
{
    requireWorkingQueue("muteAudioWhileSharingDesktopAudio");
    rtcLog("[muteAudioWhileSharingDesktopAudio] in");
    // Publication and stream stay as they are, since they carry the computer's sound. The
    // interface still gets the events of a closed microphone, in split mode the same pair as from
    // unpublishLocalAudioStream.
    setShouldMuteAudio(true);
    setMicrophoneMute(true);
    auto* a = adapter();
    if (!a) return;
    if (!m_isSplitStreamMode) return a->onUserMuteAudio(myUserId().c_str(), true);
    const std::string streamId = streamIdOf(m_localAudioEntity);
    const std::string device = m_localAudioEntity.stream ? m_localAudioEntity.stream->audioDeviceID() : "";
    a->onLocalTrackRemoved(myUserId().c_str(), streamId.c_str(), device.c_str(), 1, 6);
    a->onLocalAudioStateChanged(0, 0);
}

void ZuvRtcEngine::startDesktopAudio()
{
    requireWorkingQueue("startDesktopAudio");
    rtcLog("[startDesktopAudio] in");
    auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager();
    // Shared only when the loopback capture really started: the publish reports it to the user.
    const bool started = adm && adm->StartLoopbackCapture() == 0;
    m_isSharingDesktopAudio = started;
    if (!started) {
        rtcLog("[startDesktopAudio] loopback capture did not start");
        if (auto* a = adapter()) a->onLoopbackCaptureStateChanged(0);
    }
}

void ZuvRtcEngine::endDesktopAudio()
{
    requireWorkingQueue("endDesktopAudio");
    rtcLog("[endDesktopAudio] in");
    // Remembered before the flag is cleared, because the report depends on it. The capture is
    // stopped either way, so calling this without a running share is allowed and stays silent.
    const bool wasSharing = m_isSharingDesktopAudio;
    m_isSharingDesktopAudio = false;
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->StopLoopbackCapture();
    // The meeting is told the computer sound ended, as it was told it started: otherwise it would
    // go on counting it as shared (the next start's notice, the muted-recording warning).
    if (wasSharing)
        if (auto* a = adapter()) a->onLoopbackCaptureStateChanged(0);
}

void ZuvRtcEngine::setPlaybackDeviceMute(bool mute)
{
    rtcLog("[setPlaybackDeviceMute] setPlaybackDeviceMute:" + std::to_string(mute));
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->SetSpeakerMute(mute);
}

void ZuvRtcEngine::attachCameraTestView(void* view)
{
    rtcLog("[attachCameraTestView] in");
    if (!view) return;
    auto maker = engine::cameraTestViewMaker();
    if (!maker) return rtcLog("[attachCameraTestView] no preview view in this build");
    // A second attach moves the preview: the old view goes, a new one fills the new parent.
    m_testVideoView.reset();
    m_testVideoView = maker(view);
    // The sink is held by the posted task and then by the engine. It thus outlives the view if
    // that is closed before the working queue has detached it.
    auto sink = m_testVideoView ? m_testVideoView->sink() : nullptr;
    post([sink](ZuvRtcEngine& e) {
        // Has to come before the new sink is stored: it detaches the old one through m_testSink,
        // and with the new sink already in place the old would stay attached to its stream.
        e.destroyTestCameraEntity();
        e.m_testSink = sink;
        e.createTestCameraEntity();
        // Without a sink there is nothing to show, so the camera is not started.
        if (!e.m_testEntity.stream || !sink) return;
        e.m_testEntity.stream->attach(sink.get());
        engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(e.m_testEntity.capturer.get(), e.m_testEntity.guid,
                                                       e.m_HDMode);
    });
}

void ZuvRtcEngine::detachCameraTestView()
{
    rtcLog("[detachCameraTestView] in");
    // The view goes at once on the caller's thread, the sink a little later: m_testSink keeps it
    // alive until the posted task has detached it from the stream.
    m_testVideoView.reset();
    post([](ZuvRtcEngine& e) {
        rtcLog("[detachCameraTestView] in");
        e.destroyTestCameraEntity();
    });
}

// Picks the preview's picture: the mixed stream if there is one, the first published camera in
// split mode, or else a camera of its own. m_testSharesStream records the first two cases for the
// decision made when the preview closes.
void ZuvRtcEngine::createTestCameraEntity()
{
    requireWorkingQueue("createTestCameraEntity");
    m_testSharesStream = false;
    if (!m_isSplitStreamMode && m_localMixedEntity.stream) {
        rtcLog("[attachCameraTestView] use mixed stream");
        m_testEntity.stream = m_localMixedEntity.stream;
        m_testEntity.capturer = m_localMixedEntity.capturer;
        // The camera the user chose, not the first one: the preview shows what the meeting gets.
        m_testEntity.guid = cameraDeviceId();
        m_testSharesStream = true;
        return;
    }
    if (m_isSplitStreamMode && !m_videoEntities.empty() && m_videoEntities.front().stream) {
        // A copy whose pointers lead to the same stream, capturer and processor as the published
        // camera, so the device is not opened a second time.
        m_testEntity = m_videoEntities.front();
        m_testSharesStream = true;
        return;
    }
    m_testEntity = createLocalVideoStreamEntity();
    m_testEntity.guid = cameraDeviceId();
}

void ZuvRtcEngine::destroyTestCameraEntity()
{
    requireWorkingQueue("destroyTestCameraEntity");
    // The stream keeps a plain pointer to the sink, so it is detached before the sink is released
    // at the end.
    if (m_testEntity.stream && m_testSink) m_testEntity.stream->detach(m_testSink.get());
    // The first published camera keeps running; so does the mixed stream's while the camera is
    // wanted on. Asked now: the preview's camera may have been published or withdrawn meanwhile.
    const bool keep =
        m_isSplitStreamMode
            ? m_testEntity.stream && !m_videoEntities.empty() && m_videoEntities.front().stream == m_testEntity.stream
            : m_testSharesStream && !m_shouldMuteVideo;
    // Example in split mode: a preview opened alone is later published as the first camera. Both
    // entities then hold the same stream, `keep` is true and the meeting keeps its picture. If
    // that camera has been withdrawn since, `keep` is false and the device is switched off here.
    if (m_testEntity.capturer && !keep) m_testEntity.capturer->stopCapture();
    m_testEntity = {};
    m_testSink.reset();
    m_testSharesStream = false;
}

// ---- screen and window share

void ZuvRtcEngine::initScreenShareStream(bool isApp)
{
    // Both captures are stopped whichever kind comes next, so no old capture goes on feeding its
    // source beside the new share. The stream can come out null; startShare tests for it after
    // starting the capture.
    auto* rtc = ZUVRTCManager::shareInstance();
    if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
    if (rtc->appCapture()) rtc->appCapture()->stopCapture();
    m_localShareEntity.stream =
        videoStream(isApp ? rtc->appSource() : rtc->screenSource(), api::ZRTCStreamSourceInfo{2, 2}, false);
    m_localShareEntity.isApp = isApp;
}

void ZuvRtcEngine::publishScreen(int display)
{
    requireWorkingQueue("publishScreen");
    rtcLog("[publishScreen] isPublishScreen:" + std::to_string(m_isPublishScreenshare));
    if (m_isPublishScreenshare) return;
    if (m_isReconnecting) return rtcLog("[publishScreen] abandon publish screen when reconnecting");
    if (m_isDisconnected) return rtcLog("[publishScreen] abandon publish screen when disconnected");
    const auto sizes = m_displaySizes ? m_displaySizes() : qtDisplaySizes();
    // The sign is tested before the conversion, which would turn -1 into a huge index. The number
    // must fit the list as it is now, so a display unplugged since the user chose it is refused.
    if (display < 0 || std::size_t(display) >= sizes.size())
        return rtcLog("[publishScreen] screen does not match: idx:" + std::to_string(display) +
                      ", count:" + std::to_string(sizes.size()));
    api::ZRTCPublishOptions options;
    options.audio.push_back(opus());
    // The limit follows the display's shape: 2700 for a 16:9 screen, 3000 for a 16:10 one.
    options.video.push_back(h264(shareMaxBitrateKbps(sizes[std::size_t(display)].first,
                                                     sizes[std::size_t(display)].second)));
    startShare(false, std::uint64_t(display), options);
}

void ZuvRtcEngine::publishApp(int window)
{
    requireWorkingQueue("publishApp");
    rtcLog("[publishApp] in wid:" + std::to_string(window) + " isPublishScreen:" +
           std::to_string(m_isPublishScreenshare));
    auto* rtc = ZUVRTCManager::shareInstance();
    // A share is running already. If it is a screen, it is ended and the window share is posted as
    // a new task; if it is a window, only the capture moves to the new window, and publication and
    // stream id stay, so receivers need no new subscription. The same window again changes
    // nothing.
    if (m_isPublishScreenshare) {
        if (!m_localShareEntity.isApp) {
            stopPublishScreen();
            // An engine ended meanwhile starts no capture of its own.
            post([window](ZuvRtcEngine& e) {
                if (!e.m_lifeEnded && e.adapter()) e.publishApp(window);
            });
            return;
        }
        if (!rtc->appCapture() || rtc->appCapture()->wid() == std::uint64_t(window)) return;
        rtcLog("[publishApp] should change wid while sharing");
        rtc->appCapture()->stopCapture();
        rtc->appCapture()->startCapture(kShareFps, std::uint64_t(window));
        return;
    }
    if (m_isReconnecting) return rtcLog("[publishApp] abandon publish screen when reconnecting");
    if (m_isDisconnected) return rtcLog("[publishApp] abandon publish screen when disconnected");
    api::ZRTCPublishOptions options;
    options.audio.push_back(opus());
    options.video.push_back(h264());
    startShare(true, std::uint64_t(window), options);
}

// Starts the capture first and publishes second, so a window or display that cannot be captured
// never reaches the server. All tests for a running share or a broken link are the callers' task.
void ZuvRtcEngine::startShare(bool isApp, std::uint64_t target, api::ZRTCPublishOptions options)
{
    auto* rtc = ZUVRTCManager::shareInstance();
    initScreenShareStream(isApp);
    m_localShareEntity.option = options;
    const bool started = isApp ? rtc->appCapture() && rtc->appCapture()->startCapture(kShareFps, target)
                               : rtc->screenCapture() && rtc->screenCapture()->startCapture(kShareFps, target);
    if (!started || !m_localShareEntity.stream) {
        rtcLog("[startShare] start screen capture failed");
        // The capture may have started although the stream is missing, so both are stopped before
        // giving up. m_isPublishScreenshare is not yet set at this point and needs no reset.
        if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
        if (rtc->appCapture()) rtc->appCapture()->stopCapture();
        m_localShareEntity.stream.reset();
        return;
    }
    // The share counts from the capture's start; it is reported once the server took it.
    m_isPublishScreenshare = true;
    auto stream = m_localShareEntity.stream;
    publishBounded(
        stream, options,
        [stream](ZuvRtcEngine& x) { return x.m_isPublishScreenshare && x.m_localShareEntity.stream == stream; },
        [stream](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
            auto* a = x.adapter();
            if (!publication) {
                // Also reached after a rebuilt publication gave up a share already told started.
                rtcLog("[startShare] publish failed: share ended");
                return x.endRefusedShare(stream);
            }
            rtcLog("[startShare] publish screen onSuccess streamid:" + stream->streamId());
            x.m_localShareEntity.publication = publication;
            // Has an effect only when this publication replaces one the user had paused; a new
            // share starts unpaused.
            x.keepSharePaused(publication);
            // A share already told (a publication built anew) is not told again.
            if (!a || x.m_shareAnnounced.exchange(true)) return;
            a->onLocalTrackAvailable(x.myUserId().c_str(), stream->streamId().c_str(),
                                     stream->videoDeviceID().c_str(), 5, 2);
            a->onLocalScreenCastStateChanged(2, 0);
        });
}

void ZuvRtcEngine::republishShareStream()
{
    requireWorkingQueue("republishShareStream");
    rtcLog("[republishShareStream] in: is publish share " + std::to_string(m_isPublishScreenshare));
    // A role that lost the permission during the interruption must not send again; the share is
    // ended with the usual reports.
    if (!hasPublishPermission()) return (void)stopPublishScreen();
    auto old = std::move(m_localShareEntity.publication);
    m_localShareEntity.publication.reset();
    if (old) old->stop();
    // The old publication is stopped in any case, then a new one is built only for a share that is
    // still wanted and has been started with options.
    if (!m_isPublishScreenshare || !m_localShareEntity.stream || !m_localShareEntity.option) return;
    auto stream = m_localShareEntity.stream;
    publishBounded(
        stream, *m_localShareEntity.option,
        [stream](ZuvRtcEngine& x) { return x.m_isPublishScreenshare && x.m_localShareEntity.stream == stream; },
        [stream](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
            if (!publication) {
                rtcLog("[republishShareStream] publish failed: share ended");
                x.endRefusedShare(stream);
                x.lostForGood(stream, kLocalVideoGivenUp, "screen");
                return;
            }
            rtcLog("[republishShareStream] publish screen onSuccess streamid:" + stream->streamId());
            x.m_localShareEntity.publication = publication;
            x.keepSharePaused(publication);
        });
}

// Ends a share that the server would not take. The stream comes in as a parameter because the
// entity's own pointer is cleared before the reports, which still need its ids.
void ZuvRtcEngine::endRefusedShare(const std::shared_ptr<api::ZRTCLocalStream>& stream)
{
    auto* rtc = ZUVRTCManager::shareInstance();
    if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
    if (rtc->appCapture()) rtc->appCapture()->stopCapture();
    m_localShareEntity.publication.reset();
    m_localShareEntity.stream.reset();
    m_isPublishScreenshare = false;
    m_sharePaused = false;
    // A share the adapter knows hears it end (and the next one is told again); one it never
    // heard of is told it failed.
    const bool told = m_shareAnnounced.exchange(false);
    auto* a = adapter();
    if (!a) return;
    if (!told) return a->onLocalScreenCastStateChanged(3, 5);
    a->onLocalTrackRemoved(myUserId().c_str(), stream->streamId().c_str(), stream->videoDeviceID().c_str(), 5, 2);
    a->onLocalScreenCastStateChanged(0, 0);
}

int ZuvRtcEngine::stopPublishScreen()
{
    rtcLog("[stopPublishScreen] stop publish screen is sharing:" + std::to_string(m_isPublishScreenshare));
    auto* rtc = ZUVRTCManager::shareInstance();
    // Stopping the captures does not depend on a running share, so this can also be called just to
    // be sure. The return value is 0 on both ways out.
    if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
    if (rtc->appCapture()) rtc->appCapture()->stopCapture();
    // With the flag down, the `wanted` test of a publish still in flight fails and its publication
    // is stopped on arrival. A second call finds false here and returns without reporting anything
    // twice.
    const bool was = m_isPublishScreenshare.exchange(false);
    m_sharePaused = false;
    if (!was) return 0;
    withdrawPublication(m_localShareEntity);
    auto stream = std::move(m_localShareEntity.stream);
    m_localShareEntity.stream.reset();
    // Only a share the adapter heard of is reported ended.
    if (m_shareAnnounced.exchange(false) && stream && adapter()) {
        adapter()->onLocalTrackRemoved(myUserId().c_str(), stream->streamId().c_str(),
                                       stream->videoDeviceID().c_str(), 5, 2);
        adapter()->onLocalScreenCastStateChanged(0, 0);
    }
    return 0;
}

// Pause and resume come on the adapter's thread; the share is read on engine.working only.
void ZuvRtcEngine::pausePublishScreen()
{
    rtcLog("[pausePublishScreen] in");
    post([](ZuvRtcEngine& e) { e.pauseOrResumeShare(true); });
}

void ZuvRtcEngine::resumePublishScreen()
{
    rtcLog("[resumePublishScreen] in");
    post([](ZuvRtcEngine& e) { e.pauseOrResumeShare(false); });
}

void ZuvRtcEngine::pauseOrResumeShare(bool pause)
{
    auto publication = m_localShareEntity.publication;
    if (!publication || !m_isPublishScreenshare) return;
    // A resume is sent only for a share known to be paused; a repeated pause is allowed through.
    if (!pause && !m_sharePaused) return;
    const std::string streamId = streamIdOf(m_localShareEntity);
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    // Remembers which publication was asked, without keeping it alive. The stream id cannot tell,
    // because it stays the same when the publication is rebuilt.
    std::weak_ptr<api::ZRTCConferencePublication> asked = publication;
    auto done = [weak, pause, streamId, asked] {
        rtcLog(std::string("ZUVRTC ") + (pause ? "pause" : "resume") + " onSuccess");
        if (auto self = weak.lock())
            self->post([pause, streamId, asked](ZuvRtcEngine& e) {
                // An answer for a share that has ended or been replaced changes nothing.
                // m_sharePaused follows the server's answer and not the click, and it is set
                // before keepSharePaused, which does nothing while it is false.
                if (streamIdOf(e.m_localShareEntity) != streamId) return;
                e.m_sharePaused = pause;
                // A pause answered by a publication built over meanwhile: the one built since went
                // out live, and is muted now too.
                const auto current = e.m_localShareEntity.publication;
                if (pause && current && current != asked.lock()) e.keepSharePaused(current);
                if (auto* a = e.adapter()) a->onLocalScreenCastStateChanged(pause ? 11 : 12, 0);
            });
    };
    auto failed = [](const api::ZRTCError& error) { rtcLog("[pauseOrResumeShare] failed: " + error.message); };
    if (pause)
        publication->mute(api::ZRTCTrackKind::kVideo, streamId, done, failed);
    else
        publication->unmute(api::ZRTCTrackKind::kVideo, streamId, done, failed);
}
// A publication built anew (after its connection failed) starts with the video live: a share the
// user paused stays paused, or the others would see what the user hid while his bar says paused.
void ZuvRtcEngine::keepSharePaused(const std::shared_ptr<api::ZRTCConferencePublication>& publication)
{
    if (!m_sharePaused || !publication) return;
    const std::string streamId = streamIdOf(m_localShareEntity);
    rtcLog("[keepSharePaused] " + streamId);
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    std::weak_ptr<api::ZRTCConferencePublication> muted = publication;
    publication->mute(
        api::ZRTCTrackKind::kVideo, streamId, [] {},
        [weak, streamId, muted](const api::ZRTCError& error) {
            rtcLog("[keepSharePaused] failed: " + error.message);
            // Not paused any more: the user is told the share runs, rather than shown a pause that is not.
            // A refusal by a publication built over since (its stream id stays) speaks for none.
            if (auto self = weak.lock())
                self->post([streamId, muted](ZuvRtcEngine& e) {
                    if (!e.m_sharePaused || streamIdOf(e.m_localShareEntity) != streamId) return;
                    const auto current = e.m_localShareEntity.publication;
                    if (!current || current != muted.lock()) return;
                    e.m_sharePaused = false;
                    if (auto* a = e.adapter()) a->onLocalScreenCastStateChanged(12, 0);
                });
        });
}

// ---- whiteboard window stream

void ZuvRtcEngine::startWhiteboardStream(int window)
{
    rtcLog("[startWhiteboardStream] in wid:" + std::to_string(window) +
           " isPublishWhiteboardShare:" + std::to_string(m_isPublishWhiteboardShare));
    if (m_isPublishWhiteboardShare) return;
    if (m_isReconnecting) return rtcLog("[startWhiteboardStream] abandon publish screen when reconnecting");
    if (m_isDisconnected) return rtcLog("[startWhiteboardStream] abandon publish screen when disconnected");
    auto* rtc = ZUVRTCManager::shareInstance();
    if (rtc->whiteboardCapture()) rtc->whiteboardCapture()->stopCapture();
    auto& entity = m_whiteboardShareEntity;
    entity.stream = videoStream(rtc->whiteboardSource(), api::ZRTCStreamSourceInfo{5, 5}, false);
    api::ZRTCPublishOptions options;
    options.audio.push_back(opus());
    options.video.push_back(h264());
    entity.option = options;
    // The window number goes through 32 bits first, so a negative int is not extended with its
    // sign: -1 becomes 4294967295 and not a 64-bit number with all bits set.
    if (!entity.stream || !rtc->whiteboardCapture() ||
        !rtc->whiteboardCapture()->startCapture(kShareFps, std::uint64_t(std::uint32_t(window))))
        return rtcLog("[startWhiteboardStream] start whiteboard capture failed");
    // Set only when the capture runs, and before the publish, whose `wanted` test reads it. A
    // completion that came at once would otherwise find the flag in the wrong order.
    m_isPublishWhiteboardShare = true;
    auto stream = entity.stream;
    publishBounded(
        stream, options,
        [stream](ZuvRtcEngine& x) {
            return x.m_isPublishWhiteboardShare && x.m_whiteboardShareEntity.stream == stream;
        },
        [stream](ZuvRtcEngine& x, std::shared_ptr<api::ZRTCConferencePublication> publication) {
            if (!publication) {
                // Also reached when a rebuilt publication gives up a whiteboard already told started.
                rtcLog("[startWhiteboardStream] publish failed");
                if (auto c = ZUVRTCManager::shareInstance()->whiteboardCapture()) c->stopCapture();
                x.m_isPublishWhiteboardShare = false;
                // The exchange runs whether or not there is an adapter, so the mark is cleared in
                // any case. A whiteboard that failed before it was announced ends without an
                // event.
                if (auto* a = x.m_whiteboardAnnounced.exchange(false) ? x.adapter() : nullptr)
                    a->onLiveStreamStateChanged(0, 0);
                return;
            }
            rtcLog("[startWhiteboardStream] publish whiteboard onSuccess streamid:" + stream->streamId() +
                   " publication:" + publication->publicationId());
            x.m_whiteboardShareEntity.publication = publication;
            x.m_whiteboardAnnounced = true;
            if (auto* a = x.adapter()) a->onLiveStreamStateChanged(1, 0);
        });
}

void ZuvRtcEngine::stopWhiteboardStream()
{
    rtcLog("[stopWhiteboardStream] stop publish whiteboard is sharing:" + std::to_string(m_isPublishWhiteboardShare));
    if (auto c = ZUVRTCManager::shareInstance()->whiteboardCapture()) c->stopCapture();
    const bool was = m_isPublishWhiteboardShare.exchange(false);
    // Told only when it was told started, even if a rebuilt publication has not taken it back yet.
    const bool told = m_whiteboardAnnounced.exchange(false);
    // Also done when no whiteboard was marked as running. The flag is already down here, so a
    // publication still on its way is stopped by publishBounded when it arrives.
    withdrawPublication(m_whiteboardShareEntity);
    if (!was) return;
    if (told && adapter()) adapter()->onLiveStreamStateChanged(0, 0);
}

void ZuvRtcEngine::pauseWhiteboardStream()
{
    rtcLog("[pauseWhiteboardStream] in");
    // Nothing is remembered about the pause: the answers are only logged, and before the
    // publication exists the call does nothing.
    if (auto p = m_whiteboardShareEntity.publication)
        p->mute(api::ZRTCTrackKind::kVideo, streamIdOf(m_whiteboardShareEntity),
                [] { rtcLog("[pauseWhiteboardStream] succeeded"); },
                [](const api::ZRTCError& e) { rtcLog("[pauseWhiteboardStream] failed " + e.message); });
}

void ZuvRtcEngine::resumeWhiteboardStream()
{
    rtcLog("[resumeWhiteboardStream] in");
    if (auto p = m_whiteboardShareEntity.publication)
        p->unmute(api::ZRTCTrackKind::kVideo, streamIdOf(m_whiteboardShareEntity),
                  [] { rtcLog("[resumeWhiteboardStream] succeeded"); },
                  [](const api::ZRTCError& e) { rtcLog("[resumeWhiteboardStream] failed " + e.message); });
}

void ZuvRtcEngine::switchHDMode(bool on)
{
    requireWorkingQueue("switchHDMode");
    rtcLog("[switchHDMode] in:" + std::to_string(on));
    // Set before anything is restarted. Cameras still waiting for their publication are skipped
    // below and pick up this value when their capture starts.
    m_HDMode = on;
    std::shared_ptr<RTCCameraVideoCapturer> previewRestarted;
    // The preview is restarted only if its capturer runs or is about to; a preview without a
    // picture is not switched on by a change of quality.
    if (auto& c = m_testEntity.capturer; c && c->willBeRunning()) {
        c->stopCapture();
        engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(c.get(), cameraDeviceId(), on);
        previewRestarted = c;
    }
    // The preview may run on the mixed stream's capturer: restarted for it just now, it is not
    // stopped again while the meeting's camera is off.
    if (auto& c = m_localMixedEntity.capturer; c && c != previewRestarted) {
        // Stopped even when the camera is off, but started again only when it is on, so the change
        // of quality cannot turn on a camera the user has closed.
        c->stopCapture();
        if (!m_shouldMuteVideo)
            engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(c.get(), cameraDeviceId(), on);
    }
    for (auto& v : m_videoEntities)
        if (v.capturer && v.publication)
            engine::ZuvRtcEngineDeviceDetect::doCaptureVideo(v.capturer.get(), v.guid, on);
}

void ZuvRtcEngine::setMainCanvas(engine::IMainVideoCanvas* canvas)
{
    auto sink = canvas ? canvas->renderSink() : nullptr;
    std::shared_ptr<zuv::media::VideoSinkInterface> old;
    {
        std::lock_guard lock(m_mainSinkMutex);
        m_mainCanvas = canvas;
        // The old sink is carried on in the posted task. It stays valid until the working queue
        // has detached it, even if the canvas itself is destroyed right after this call.
        old = std::exchange(m_mainSink, std::move(sink));
    }
    if (!old || old == m_mainSink) return;
    // The track calls the canvas's sink by plain pointer: it leaves the stream it draws before it
    // may go (the canvas goes with the meeting window while the camera still delivers).
    post([old](ZuvRtcEngine& e) {
        if (auto stream = e.m_mainStream.lock()) stream->detach(old.get());
    });
}

void ZuvRtcEngine::attachToMainCanvas(const std::shared_ptr<api::ZRTCStream>& stream)
{
    // The sink is copied under the lock and used outside it, so the mutex is not held while
    // streams attach and detach. The copy also keeps the sink alive until this method is done.
    std::shared_ptr<zuv::media::VideoSinkInterface> sink;
    {
        std::lock_guard lock(m_mainSinkMutex);
        sink = m_mainSink;
    }
    if (!sink || !stream) return;
    // The main view shows one stream at a time: the sink leaves the old one before it joins the
    // new, otherwise both would draw into it. m_mainStream is weak and does not keep a closed
    // stream alive.
    if (auto old = m_mainStream.lock(); old && old != stream) old->detach(sink.get());
    stream->attach(sink.get());
    m_mainStream = stream;
}

void ZuvRtcEngine::setMainSpeakerCanvasActive(bool active, const std::string& userId,
                                              const std::string& streamId)
{
    rtcLog("[setMainSpeakerCanvasActive] active:" + std::to_string(active) + " userid:" + userId +
           " deviceId:" + streamId);
    post([active, userId, streamId](ZuvRtcEngine& e) {
        // `streamId` is compared with the stored device id: together with the user id it names a
        // device's stream, for the local cameras their index text. Asking again for the pair
        // already shown would only detach and reattach the same picture.
        if (active && userId == e.m_mainStreamUserId && streamId == e.m_mainStreamDeviceId)
            return rtcLog("[setMainSpeakerCanvasActive] return because set same userid and deviceid");
        std::shared_ptr<zuv::media::VideoSinkInterface> sink;
        {
            std::lock_guard lock(e.m_mainSinkMutex);
            sink = e.m_mainSink;
        }
        // The old stream is released for both activation and deactivation. Deactivating then stops
        // short of attaching anything.
        if (auto old = e.m_mainStream.lock()) {
            if (sink) old->detach(sink.get());
            e.m_mainStream.reset();
        } else {
            rtcLog("[setMainSpeakerCanvasActive] old stream not found");
        }
        if (active) {
            // A stream that comes later is bound when it is subscribed or published.
            e.m_mainStreamUserId = userId;
            e.m_mainStreamDeviceId = streamId;
        }
        auto stream = e.findStreamOf(userId, streamId);
        if (!stream) rtcLog("[setMainSpeakerCanvasActive] new stream not found");
        if (stream && active) e.attachToMainCanvas(stream);
        auto* canvas = e.m_mainCanvas.load();
        if (!canvas || !QCoreApplication::instance()) return;
        std::weak_ptr<ZuvRtcEngine> weak = e.weak_from_this();
        // The canvas is touched on the application object's thread and not on the working queue.
        // Until the comparison has shown that the engine still holds this very canvas, the pointer
        // is compared but not followed.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, canvas, userId] {
            // The canvas is taken out of the engine on this thread before it goes.
            auto self = weak.lock();
            if (self && self->m_mainCanvas.load() == canvas) canvas->showUser(userId);
        });
    });
}

}  // namespace zuv::rtc::native
