// Recording state and live streaming of the engine. The local recorder is not driven from here
// yet: its requests answer -1.

#include <json/reader.h>

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "ZuvRtcEngine.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

int ZuvRtcEngine::startRecording(bool, const std::string&, const std::string&, const std::string&)
{
    return -1;
}
int ZuvRtcEngine::switchRecording(const std::string&)
{
    return -1;
}
int ZuvRtcEngine::stopRecordind()
{
    return -1;
}
int ZuvRtcEngine::notifyLocalRecordBegin()
{
    return -1;
}
void ZuvRtcEngine::notifyLocalRecordEnd() {}
int ZuvRtcEngine::pauseRecord()
{
    return -1;
}
int ZuvRtcEngine::resumeRecord()
{
    return -1;
}
int ZuvRtcEngine::updateMultistreamLayoutInfo(const std::string&)
{
    return -1;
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

void ZuvRtcEngine::startLiveStream(const std::string& json)
{
    rtcLog("[startLiveStream] " + redactToken(json));
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->liveControl(
        json, [] { rtcLog("[startLiveStream] succeeded"); },
        [weak](const api::ZRTCError& error) {
            auto self = weak.lock();
            if (auto* a = self ? self->adapter() : nullptr) a->onError(1815, error.message.c_str());
        });
}

void ZuvRtcEngine::stopLiveStream(const std::string& json)
{
    rtcLog("[stopLiveStream] " + redactToken(json));
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->liveControl(
        json, [] { rtcLog("[stopLiveStream] succeeded"); },
        [weak](const api::ZRTCError& error) {
            auto self = weak.lock();
            if (auto* a = self ? self->adapter() : nullptr) a->onError(1816, error.message.c_str());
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
    if (!info || !m_myselfParticipant) return false;
    for (const auto& r : info->records())
        if (r.type != "server" && r.owner == m_myselfParticipant->participantId()) return true;
    return false;
}

bool ZuvRtcEngine::isOtherLocalRecording()
{
    const auto info = infoCopy();
    if (!info) return false;
    const std::string mine = m_myselfParticipant ? m_myselfParticipant->participantId() : "";
    for (const auto& r : info->records())
        if (r.type != "server" && r.owner != mine) return true;
    return false;
}

}  // namespace zuv::rtc::native
