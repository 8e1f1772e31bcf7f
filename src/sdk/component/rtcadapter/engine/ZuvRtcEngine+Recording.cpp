// Recording state and live streaming of the engine, and the local recorder's control: the
// recorder follows streams by their ids, which only the engine knows for a user.

#include <json/reader.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <map>
#include <utility>

#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "rtc/recorder/RecorderApi.h"
#include "rtc/recorder/webrtc/CameraRecordingTap.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;
namespace RecorderApi = zuv::recorder::RecorderApi;

// The recorder files pictures under the ids the main stream and the record layout use (the
// streams'), where the media layer hands them over by track id. Named again whenever a stream
// is subscribed or leaves: a stream that comes while a recording runs is filed under its own id
// from its first picture. Engine queue.
void ZuvRtcEngine::nameRecordedTracks() const
{
    std::map<std::string, std::string> names;
    auto add = [&names](const auto& stream) {
        const auto media = stream ? stream->mediaStream() : nullptr;
        if (!media) return;
        for (const auto& track : media->videoTracks())
            if (track) names[track->id()] = stream->streamId();
    };
    add(m_localMixedEntity.stream);
    add(m_localShareEntity.stream);
    for (const auto& v : m_videoEntities) add(v.stream);
    for (const auto& r : m_remoteEntities) add(r.stream);
    RecorderApi::NameVideoTracks(std::move(names));
}

void recordCameraLocally(LocalStreamEntity& entity)
{
    const auto media = entity.stream ? entity.stream->mediaStream() : nullptr;
    if (!media || media->videoTracks().empty()) return;
    entity.recordingTap = std::make_shared<zuv::recorder::CameraRecordingTap>(media->videoTracks().front());
}

int ZuvRtcEngine::startRecording(bool single, const std::string& rtcUid, const std::string& tmp,
                                 const std::string& layout)
{
    rtcLog("[startRecording] single:" + std::to_string(single) + " uid:" + rtcUid + " tmp:" + tmp +
           " layout:" + layout);
    // A single stream without an owner yet (mode 0 in a meeting whose host has gone) still
    // records: its sound from the start, its picture from the switch the next owner brings.
    // Skipping it left every window showing a recording that wrote nothing.
    if (tmp.empty() || (!single && layout.empty())) return 0;
    {
        std::lock_guard lock(m_recordControlMutex);
        m_queuedStarts.emplace_back();
    }
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([weak, single, rtcUid, tmp, layout] {
        auto self = weak.lock();
        const std::string streamId =
            single && self && !rtcUid.empty() ? self->getStreamIdByRtcUid(rtcUid) : std::string();
        if (self) {
            self->m_recordingStreamId = streamId;
            self->nameRecordedTracks();
        }
        // The recorder stops by itself when the disk refuses a write: the meeting hears of it as
        // of any end of the own recording, so the timer and the row stop where the files end.
        RecorderApi::SetStatusCallback([weak](int status) {
            auto engine = weak.lock();
            if (status != 1 || !engine) return;
            engine->post([](ZuvRtcEngine& e) {
                rtcLog("[startRecording] the recorder stopped: a temporary file could not be written");
                if (e.adapter()) e.adapter()->onLocalRecordingStateChanged(e.myUserId().c_str(), e.recordingId().c_str(), 1, 1);
            });
        });
        // The engine went before its start came: its segment is closed at once, as one stopped
        // before it began, never left running with no engine to stop it.
        if (!self) {
            rtcLog("[startRecording] the engine has gone");
            RecorderApi::Start(single, streamId, tmp, layout);
            RecorderApi::Stop();
            return;
        }
        // A stop that came first still gets its segment, closed at once: the meeting already
        // counted it, and the next segment keeps the number its row names.
        std::lock_guard lock(self->m_recordControlMutex);
        QueuedStart asked;
        if (!self->m_queuedStarts.empty()) {
            asked = self->m_queuedStarts.front();
            self->m_queuedStarts.pop_front();
        }
        RecorderApi::Start(single, streamId, tmp, layout);
        if (asked.stop) {
            rtcLog("[startRecording] stopped before it began");
            RecorderApi::Stop();
        } else if (asked.pause) {
            rtcLog("[startRecording] paused before it began");
            RecorderApi::Pause();
        }
    });
    return 0;
}

int ZuvRtcEngine::switchRecording(const std::string& rtcUid)
{
    rtcLog("[switchRecording] rtcUid:" + rtcUid);
    if (rtcUid.empty()) return 0;
    post([rtcUid](ZuvRtcEngine& e) {
        const std::string streamId = e.getStreamIdByRtcUid(rtcUid);
        e.nameRecordedTracks();
        if (!streamId.empty() && streamId == e.m_recordingStreamId)
            return rtcLog("[switchRecording] same rtcUid:" + rtcUid);
        e.m_recordingStreamId = streamId;
        if (streamId.empty()) return rtcLog("[switchRecording] empty streamid");
        RecorderApi::Switch(streamId);
    });
    return 0;
}

int ZuvRtcEngine::stopRecordind()
{
    rtcLog("[stopRecordind] in");
    std::lock_guard lock(m_recordControlMutex);
    if (!m_queuedStarts.empty()) m_queuedStarts.back().stop = true;
    return RecorderApi::Stop();
}

void ZuvRtcEngine::stopRecordingAtEnd()
{
    std::lock_guard lock(m_recordControlMutex);
    for (auto& queued : m_queuedStarts) queued.stop = true;
    if (!RecorderApi::IsRecording()) return;
    rtcLog("[stopRecordingAtEnd] the meeting ends: the local recording stops");
    RecorderApi::Stop();
}

int ZuvRtcEngine::pauseRecord()
{
    rtcLog("[pauseRecord] in");
    std::lock_guard lock(m_recordControlMutex);
    if (!m_queuedStarts.empty()) m_queuedStarts.back().pause = true;
    return RecorderApi::Pause();
}

int ZuvRtcEngine::resumeRecord()
{
    rtcLog("[resumeRecord] in");
    std::lock_guard lock(m_recordControlMutex);
    if (!m_queuedStarts.empty()) m_queuedStarts.back().pause = false;
    return RecorderApi::Resume();
}

int ZuvRtcEngine::updateMultistreamLayoutInfo(const std::string& layout)
{
    rtcLog("[updateMultistreamLayoutInfo] in");
    // A new layout follows streams that came or went: their tracks are named first.
    post([layout](ZuvRtcEngine& e) {
        e.nameRecordedTracks();
        RecorderApi::UpdateLayout(layout);
    });
    return 0;
}

// Behind any start still waiting on the working queue: run before it, the reset let that start
// open segment 0 again in the last folder (over its first segment's files) and number the next
// folder's first segment 1. Needs no engine: the meeting may have ended.
void ZuvRtcEngine::resetRecording()
{
    rtcLog("[resetRecording] in");
    adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([] { RecorderApi::Reset(); });
}

int ZuvRtcEngine::notifyLocalRecordBegin()
{
    {
        std::lock_guard lock(m_recordMutex);
        m_recordingId.clear();
    }
    rtcLog("[notifyLocalRecordBegin] in");
    auto client = conferenceClient();
    if (!client) return 0;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->record(
        R"({"type":"local"})",
        [weak](const std::optional<std::string>& id) {
            rtcLog("[notifyLocalRecordBegin] recordingid:" + id.value_or(""));
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_recordMutex);
                self->m_recordingId = id.value_or("");
            }
        },
        [](const api::ZRTCError& error) { rtcLog("[notifyLocalRecordBegin] failed:" + error.message); });
    return 0;
}

void ZuvRtcEngine::notifyLocalRecordEnd()
{
    rtcLog("[notifyLocalRecordEnd] in");
    auto client = conferenceClient();
    if (!client) return;
    Json::Value body(Json::objectValue);
    body["id"] = recordingId();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    client->unrecord(
        Json::writeString(builder, body), [] { rtcLog("[notifyLocalRecordEnd] succeeded"); },
        [](const api::ZRTCError& error) { rtcLog("[notifyLocalRecordEnd] failed:" + error.message); });
}

std::string ZuvRtcEngine::recordingId() const
{
    std::lock_guard lock(m_recordMutex);
    return m_recordingId;
}

// Audio dumps stay off here: they would hold the meeting's voice, and nothing of it may land in
// the log folder that the uploader sends.
std::string ZuvRtcEngine::audioDumpFolder()
{
    // Under the caches, never in the log folder: the log uploader sends that folder as a whole.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("audioDump/") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")))
        .toStdString();
}

void ZuvRtcEngine::startAudioDump()
{
    rtcLog("[startAudioDump] in");
    const std::string path = audioDumpFolder();
    rtcLog("[startAudioDump] audio path:" + path);
    if (!QDir().mkpath(QString::fromStdString(path))) return rtcLog("[startAudioDump] create folder failed");
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->StartAudioDump(path);
}

void ZuvRtcEngine::stopAudioDump()
{
    rtcLog("[stopAudioDump] in");
    if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->StopAudioDump();
}

namespace {
// A refused live request: the live event and the error, on the main thread as the user sees them.
// A start refused because the live stream already runs, or a stop because there is none, leaves
// the live state as the user wanted it: nothing to tell.
void liveRefused(std::weak_ptr<ZuvRtcEngine> weak, bool start, const std::string& message)
{
    QString lower = QString::fromStdString(message).toLower();
    auto report = [weak, start, text = lower.toStdString()] {
        auto self = weak.lock();
        auto* a = self ? self->adapter() : nullptr;
        if (!a) return;
        if (start) {
            const auto info = self->infoCopy();
            if ((info && info->isInLivecasting()) || text.find("stream already running") != std::string::npos)
                return;
        } else if (text.find("live not exist") != std::string::npos) {
            return;
        }
        a->onLiveEvent("", start ? 1 : 0);
        a->onError(start ? 1815 : 1816, text.c_str());
    };
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), report);
    else
        report();
}
}  // namespace

void ZuvRtcEngine::startLiveStream(const std::string& json)
{
    rtcLog("[startLiveStream] json: " + redactToken(json));
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->liveControl(
        json, [] { rtcLog("[startLiveStream] succeeded"); },
        [weak](const api::ZRTCError& error) {
            rtcLog("[startLiveStream] failed: " + error.message);
            liveRefused(weak, true, error.message);
        });
}

void ZuvRtcEngine::stopLiveStream(const std::string& json)
{
    rtcLog("[stopLiveStream] json: " + redactToken(json));
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->liveControl(
        json, [] { rtcLog("[stopLiveStream] succeeded"); },
        [weak](const api::ZRTCError& error) {
            rtcLog("[stopLiveStream] failed: " + error.message);
            liveRefused(weak, false, error.message);
        });
}

void ZuvRtcEngine::publicationDidMute(std::shared_ptr<api::ZRTCConferencePublication> publication,
                                      const std::string& streamId, api::ZRTCTrackKind kind)
{
    rtcLog("[publicationDidMute] in streamid:" + streamId);
    post([publication, streamId, kind](ZuvRtcEngine& e) {
        if (kind != api::ZRTCTrackKind::kAudio || !e.adapter() || !publication) return;
        // A publication of its own session is told only of its own stream, under the session's id
        // (not our stream's label); the one publication of single-connection mode is told of every
        // stream of the room, each under the id it was sent with.
        auto same = [&](const LocalStreamEntity& entity) {
            if (entity.publication != publication || !entity.stream) return false;
            return !e.m_isSinglePC || entity.stream->streamId() == streamId;
        };
        if (!e.m_isSplitStreamMode && same(e.m_localMixedEntity)) {
            // The mixed stream stays published; only its microphone is off now.
            RecorderApi::SetLocalMicrophoneMuted(true);
            e.setShouldMuteAudio(true);
            e.adapter()->onUserMuteAudio(e.myUserId().c_str(), true);
        } else if (same(e.m_localAudioEntity)) {
            e.unpublishLocalAudioStream();
        }
    });
}

void ZuvRtcEngine::onHowlingNotify()
{
    post([](ZuvRtcEngine& e) {
        rtcLog("[onHowlingNotify] in, shouldMuteAudio:" + std::to_string(e.m_shouldMuteAudio));
        if (e.m_lifeEnded || !e.adapter() || !e.m_hasConferenceInfo || e.m_shouldMuteAudio) return;
        e.adapter()->onWarning(1051, "howling detect");
    });
}

bool ZuvRtcEngine::getIsBeingLocalRecorded()
{
    const auto info = infoCopy();
    if (!info) return false;
    for (const auto& r : info->records())
        if (r.type != "server") return true;
    return false;
}

bool ZuvRtcEngine::getIsBeingCloudRecorded()
{
    const auto info = infoCopy();
    if (!info) return false;
    for (const auto& r : info->records())
        if (r.type == "server") return true;
    return false;
}

std::string ZuvRtcEngine::getCloundRecordingId()
{
    const auto info = infoCopy();
    if (!info) return {};
    for (const auto& r : info->records())
        if (r.type == "server") return r.Id;
    return {};
}

bool ZuvRtcEngine::isSelfLocalRecording()
{
    const auto info = infoCopy();
    const auto myself = myselfCopy();
    if (!info || !myself) return false;
    for (const auto& r : info->records())
        if (r.type != "server" && r.owner == myself->participantId()) return true;
    return false;
}

bool ZuvRtcEngine::isOtherLocalRecording()
{
    const auto info = infoCopy();
    if (!info) return false;
    const auto myself = myselfCopy();
    const std::string mine = myself ? myself->participantId() : "";
    for (const auto& r : info->records())
        if (r.type != "server" && r.owner != mine) return true;
    return false;
}

}  // namespace zuv::rtc::native
