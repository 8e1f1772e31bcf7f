// Recording, live streaming, conference and participant updates, error logs and log upload.
#include "MeetingWorkFlowMgr.h"

#include "participants/Participant.h"
#include "server/MeetingServerApiHelper.h"
#include "server/RestFrame.h"
#include "signaling/SignalingHelper.h"

#include "BundleInfo.h"
#include "DbgPrint.h"
#include "WorkflowText.h"
#include "ZuvUtil.h"

#include <dispatch/MainQueue.h>
#include <system/HelperPrograms.h>
#include <system/Process.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <json/json.h>

#include <limits>
#include <thread>

using namespace ZUVSDK;

using workflowtext::utf8;
using workflowtext::compactJson;
using workflowtext::cutUtf8;

namespace {

// The server's text for the user, empty for the generic network failure.
QString serverText(const HttpResult& result)
{
    const std::string message = result.message;
    if (message.empty() || util::compareString(message, std::string("Network error, please retry later")))
        return {};
    return QString::fromUtf8(message.c_str());
}

// Holds one string for the whole program, created on first use. It is handed out by reference, so
// what setApplicationDirForTests writes is what trailpostProgram reads. It stays empty until then.
QString& applicationDirOverride()
{
    static QString dir;
    return dir;
}

}  // namespace

// --- recording -------------------------------------------------------------------------------------

void MeetingWorkFlowMgr::resetRecording()
{
    if (m_adapter)
        m_adapter->resetRecording();
}

// Returns -1 when there is no adapter, unlike the int calls below, which return 0 in that case.
int MeetingWorkFlowMgr::startRecording(bool single, std::string rtcUid, std::string tmpFolder, std::string layout)
{
    return m_adapter ? m_adapter->startRecording(single, rtcUid, tmpFolder, layout) : -1;
}

// These forward to the adapter. Without one the int calls give 0 and the queries give false, so a
// 0 here does not prove that an adapter acted on the call.
int MeetingWorkFlowMgr::switchRecording(std::string layout) { return m_adapter ? m_adapter->switchRecording(layout) : 0; }
int MeetingWorkFlowMgr::stopRecording() { return m_adapter ? m_adapter->stopRecording() : 0; }
bool MeetingWorkFlowMgr::isInLocalRecording() { return m_adapter && m_adapter->isInLocalRecording(); }
bool MeetingWorkFlowMgr::isInCloudRecording() { return m_adapter && m_adapter->isInCloudRecording(); }
bool MeetingWorkFlowMgr::isSelfLocalRecording() { return m_adapter && m_adapter->isSelfLocalRecording(); }
bool MeetingWorkFlowMgr::isOtherLocalRecording() { return m_adapter && m_adapter->isOtherLocalRecording(); }
int MeetingWorkFlowMgr::beginLocalRecord() { return m_adapter ? m_adapter->beginLocalRecord() : 0; }
int MeetingWorkFlowMgr::endLocalRecord() { return m_adapter ? m_adapter->endLocalRecord() : 0; }
int MeetingWorkFlowMgr::pauseRecord() { return m_adapter ? m_adapter->pauseRecord() : 0; }
int MeetingWorkFlowMgr::resumeRecord() { return m_adapter ? m_adapter->resumeRecord() : 0; }

int MeetingWorkFlowMgr::updateMultistreamLayoutInfo(std::string layout)
{
    return m_adapter ? m_adapter->updateMultistreamLayoutInfo(layout) : 0;
}

// Decides from the participant list and the meeting's privilege value, without asking the server.
// Cloud recording needs the host. Local recording depends on local_record_privilege: 1 admits any
// known participant, 2 asks for that participant's own permission, and any other value, 0
// included, falls back to the host.
ZUVSDK::SDKError MeetingWorkFlowMgr::canStartRecording(bool cloud, const char* userId)
{
    // Loaded once, so the null check and the lookup below work on the same pointer.
    auto* participants = m_participants.load();
    if (!participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    const std::wstring id = util::utf8_to_unicode(userId);
    // A dynamic_cast of null gives null, so the one check below covers both an unknown user and an
    // entry of another type.
    auto* participant = dynamic_cast<Participant*>(participants->getByUserID(id.c_str()));
    if (!participant)
        return SDKERR_UNKNOWN_PARTICIPANT;
    if (cloud)
        return participant->isHost() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
    int privilege = 0;
    {
        // Only the copy is made under the lock; the participant is questioned after it is
        // released.
        std::lock_guard lock(m_recordMutex);
        privilege = m_meeting.local_record_privilege;
    }
    if (privilege == 1)
        return SDKERR_SUCCESS;
    if (privilege == 2)
        return participant->localRecordPermission() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
    return participant->isHost() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
}

// Sends "all" for privilege 1 and "presenter" for any other value. Success means the caller was
// entitled to ask: it is also returned when there is no adapter and nothing was sent.
ZUVSDK::SDKError MeetingWorkFlowMgr::setLocalRecordingPrivilege(RecordingPrivilege privilege)
{
    if (!isSelfMeetingHost())
        return SDKERR_NO_PERMISSION;
    const QJsonObject request{{"recordPermission", privilege == 1 ? "all" : "presenter"}};
    if (m_adapter)
        m_adapter->updateConference(compactJson(request).c_str());
    return SDKERR_SUCCESS;
}

// Builds the request text once and sends it to each participant marked as host. If the list holds
// no host, nobody receives it and the result is still success.
ZUVSDK::SDKError MeetingWorkFlowMgr::requestHostStartCloudRecording()
{
    auto* participants = m_participants.load();
    if (!m_adapter || !participants)
        return SDKERR_REFUSED;
    const std::string text = requestCloudRecord();
    const int count = participants->size();
    for (int i = 0; i < count; ++i) {
        // An index may yield null; such entries are skipped rather than ending the loop.
        IParticipantInfo* record = participants->getByIndex(i);
        if (!record || !record->isHost())
            continue;
        m_adapter->sendMessage(text.c_str(), utf8(record->getUserId()).c_str());
    }
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::refuseStartCloudRecording(const char* userId)
{
    if (!isSelfMeetingHost())
        return SDKERR_NO_PERMISSION;
    // A message for no one present goes to everyone: the others never asked.
    auto* participants = m_participants.load();
    const std::wstring id = util::utf8_to_unicode(userId ? userId : "");
    if (id.empty() || !participants || !participants->getByUserID(id.c_str()))
        return SDKERR_UNKNOWN_PARTICIPANT;
    // userId cannot be null here: a null one became an empty id above and returned
    // SDKERR_UNKNOWN_PARTICIPANT.
    if (m_adapter)
        m_adapter->sendMessage(refuseCloudRecord().c_str(), userId);
    return SDKERR_SUCCESS;
}

// Waits for the server's answer and returns it. A refused start also emits meetingError, with 24
// for a cloud recording and 22 for a local one. A missing server API returns false without any
// signal.
bool MeetingWorkFlowMgr::notifyServerRecordStarted(std::string conferenceId, std::string roomId, std::string name,
                                                   bool cloud)
{
    // Stays empty when there is no adapter; the request is still sent with the empty value.
    std::string participantId;
    if (m_adapter)
        m_adapter->getUserInfo(localUserId().c_str(), "participantID", participantId);
    if (!m_serverApi)
        return false;
    HttpResult result;
    const bool ok = m_serverApi->startRecord(conferenceId, roomId, name, participantId, cloud, result);
    if (!ok) {
        const QString text = serverText(result);
        DbgPrint("[%s] start record(cloud:%d) failed,error:%s.", "notifyServerRecordStarted", cloud ? 1 : 0,
                 result.message);
        emit meetingError(cloud ? 24 : 22, text);
    }
    return ok;
}

// Ends the recording under the id kept for its kind, cloud or local. The two kinds report failure
// differently: a cloud failure is logged and emitted as meetingError 25, a local one is only
// logged.
bool MeetingWorkFlowMgr::notifyServerRecordEnded(std::string conferenceId, std::string roomId, bool cloud)
{
    std::string recordId;
    {
        // Covers just the copy of the id, so the mutex is not held during the server call.
        std::lock_guard lock(m_recordMutex);
        recordId = cloud ? m_meeting.cloud_record_id : m_meeting.local_record_id;
    }
    if (!m_serverApi)
        return false;
    HttpResult result;
    const bool ok = m_serverApi->stopRecord(conferenceId, roomId, recordId, std::string(), cloud, result);
    if (ok) {
        DbgPrint("[%s] succeeded", "notifyServerRecordEnded");
    } else {
        DbgPrint("[%s] end record(cloud:%d) failed,error:%s.", "notifyServerRecordEnded", cloud ? 1 : 0,
                 result.message);
        if (cloud)
            emit meetingError(25, serverText(result));
    }
    return ok;
}

// --- live streaming and updates --------------------------------------------------------------------

bool MeetingWorkFlowMgr::canStartLiveStream()
{
    // With a direct token set, the host role is not consulted at all.
    if (m_directToken.load())
        return true;
    return isSelfMeetingHost();
}

// A null info is accepted and counts as an empty title and banner; the overload below then picks a
// name itself.
ZUVSDK::SDKError MeetingWorkFlowMgr::startLiveStream(IMeetingLiveStreamInfo* info)
{
    std::string title;
    std::string bannerId;
    if (info) {
        title = utf8(info->getName());
        bannerId = utf8(info->getBannerId());
    }
    return startLiveStream(title, bannerId, false);
}

// Starts the stream on the server; the unnamed last parameter has no effect. The return value is
// SDKERR_SUCCESS on every path, even with no adapter or server API, so a caller learns of a
// refused start only through meetingError 12.
ZUVSDK::SDKError MeetingWorkFlowMgr::startLiveStream(std::string title, std::string bannerId, bool)
{
    if (!m_adapter)
        return SDKERR_SUCCESS;
    StartLiveOption option;
    std::string conferenceId;
    {
        // Conference id, nickname and participant id are copied together under the lock, so they
        // belong to the same moment. The lock ends before startLive, which waits for the server.
        std::lock_guard lock(m_recordMutex);
        conferenceId = utf8(m_meeting.conference_id.c_str());
        std::string nick = utf8(m_displayName.c_str());
        if (nick.empty())
            nick = m_account.uidUtf8;
        // The limit counts bytes, not characters. A nickname of 22 three-byte characters has 66
        // bytes; byte 64 lies inside the last character, so the cut moves back to 63 and keeps 21
        // whole characters.
        option.nickName = cutUtf8(nick, 64);
        option.participantId = m_account.participantId;
    }
    // The name is the first of these that is not empty: the title, the conference id, the nickname
    // with " 's live" added. With no title and conference id "77" the stream is called "77"; with
    // neither and nickname "Ann" it is "Ann 's live".
    std::string name = title.empty() ? conferenceId : title;
    if (name.empty())
        name = option.nickName + " 's live";
    option.name = name;
    option.summary = name;
    option.bannerId = bannerId;
    option.ifLink = false;
    if (!m_serverApi)
        return SDKERR_SUCCESS;
    HttpResult result;
    if (!m_serverApi->startLive(QString::fromStdString(conferenceId), option, result))
        emit meetingError(12, serverText(result));
    return SDKERR_SUCCESS;
}

// Works like startLiveStream: ids copied under the lock, the server called without it,
// SDKERR_SUCCESS on every path, and a failure visible only as meetingError 13.
ZUVSDK::SDKError MeetingWorkFlowMgr::stopLiveStream()
{
    if (!m_serverApi)
        return SDKERR_SUCCESS;
    StopLiveOption option;
    std::string conferenceId;
    {
        std::lock_guard lock(m_recordMutex);
        option.participantId = m_account.participantId;
        conferenceId = utf8(m_meeting.conference_id.c_str());
    }
    HttpResult result;
    if (!m_serverApi->stopLive(QString::fromStdString(conferenceId), option, result))
        emit meetingError(13, serverText(result));
    return SDKERR_SUCCESS;
}

int MeetingWorkFlowMgr::resizeVideoRender(std::string a, std::string b)
{
    if (m_adapter)
        m_adapter->resizeVideoRender(a, b);
    return 0;
}

void MeetingWorkFlowMgr::setClientRunType(bool is2D)
{
    auto* participants = m_participants.load();
    if (!participants || !m_adapter)
        return;
    participants->amITheHost();
    Json::Value root;
    root["extension"]["clientType"] = is2D ? "2D" : "3D";
    Json::StreamWriterBuilder builder;
    // An empty indentation makes jsoncpp write everything on one line. For is2D the text is
    // {"extension":{"clientType":"2D"}} followed by the newline added below.
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, root) + "\n";
    m_adapter->updateParticipant(localUserId().c_str(), text.c_str());
}

// Returns the server's verdict and emits meetingError 27 on failure. The message is passed on as
// it came, without serverText, so here the generic network text reaches the receiver too.
bool MeetingWorkFlowMgr::updateMeetingInfo(UpdateConferenceOption& option)
{
    if (!m_serverApi)
        return false;
    HttpResult result;
    const std::string conferenceId = utf8(meetingData().conference_id.c_str());
    const bool ok = m_serverApi->updateConference(conferenceId, option, result);
    if (!ok)
        emit meetingError(27, QString::fromUtf8(result.message));
    return ok;
}

// False covers both a missing server API and a failed request, and neither emits a signal, so the
// caller has to act on the return value.
bool MeetingWorkFlowMgr::replyAppliedLinkUser(bool agree, std::string uid, std::string userId, std::string accountType,
                                              std::string userName, uint64_t bid)
{
    if (!m_serverApi)
        return false;
    const std::string conferenceId = utf8(meetingData().conference_id.c_str());
    return m_serverApi->replyApplyJoin(conferenceId, agree, uid, userId, accountType, userName, bid);
}

// True means that the adapter was asked, not that the key had a value. Without an adapter, out is
// left as it was.
bool MeetingWorkFlowMgr::getUserData(const char* userId, const char* key, std::string& out)
{
    if (!m_adapter)
        return false;
    m_adapter->getUserInfo(userId, key, out);
    return true;
}

// Sends an update holding just the role, for example {"role":"guest"}. Like authorize and reward
// below, it does nothing without an adapter or a user id, and gives the caller no result.
void MeetingWorkFlowMgr::offStage(const wchar_t* userId, bool toGuest)
{
    if (!m_adapter || !userId)
        return;
    const QJsonObject update{{"role", toGuest ? "guest" : "viewer"}};
    m_adapter->updateParticipant(utf8(userId).c_str(), compactJson(update).c_str());
}

// The flag sits two levels down: allowing gives {"permission":{"publish":{"freeLayout":true}}}.
void MeetingWorkFlowMgr::authorize(const wchar_t* userId, bool allow)
{
    if (!m_adapter || !userId)
        return;
    const QJsonObject update{{"permission", QJsonObject{{"publish", QJsonObject{{"freeLayout", allow}}}}}};
    m_adapter->updateParticipant(utf8(userId).c_str(), compactJson(update).c_str());
}

// Sends the number as given, without a range check: 3 gives {"extension":{"reward":3}}.
void MeetingWorkFlowMgr::reward(const wchar_t* userId, int reward)
{
    if (!m_adapter || !userId)
        return;
    const QJsonObject update{{"extension", QJsonObject{{"reward", reward}}}};
    m_adapter->updateParticipant(utf8(userId).c_str(), compactJson(update).c_str());
}

// --- logs and log upload ---------------------------------------------------------------------------

void MeetingWorkFlowMgr::outputLog(LOG_LEVEL level, std::string text)
{
    if (m_adapter)
        m_adapter->outputLog(level, text);
}

bool MeetingWorkFlowMgr::postErrorLog(std::string tag, std::string message, std::string extend)
{
    if (!m_serverApi)
        return false;
    const QString uid = QString::fromStdWString(account().uid);
    return m_serverApi->postErrorLog(uid, QString::fromStdString(tag), QString::fromStdString(message),
                                     QString::fromStdString(extend));
}

void MeetingWorkFlowMgr::logUIVersion()
{
    DbgPrint("current app version:%s", util::getAppVersion().toStdString().c_str());
}

void MeetingWorkFlowMgr::setApplicationDirForTests(const QString& dir) { applicationDirOverride() = dir; }

namespace {
// Five minutes by default. It is atomic because a worker thread reads it in runDumpAndUpload while
// another thread may set it.
std::atomic<int> g_dumpDurationMs{300000};
}

void MeetingWorkFlowMgr::setAudioDumpDurationForTests(int milliseconds) { g_dumpDurationMs = milliseconds; }

int MeetingWorkFlowMgr::dumpDurationMs() { return g_dumpDurationMs.load(); }

QString MeetingWorkFlowMgr::trailpostProgram()
{
    return zuv::platform::HelperPrograms::find(QStringLiteral("trailpost"), applicationDirOverride());
}

// Returns a copy of the arguments startTrailpost built last. They are stored before the launch, so
// they are here even when the helper was not found or a dump is still running.
QStringList MeetingWorkFlowMgr::trailpostArguments() const
{
    std::lock_guard lock(m_recordMutex);
    return m_trailpostArgs;
}

// Last step of both upload paths, called directly by startTrailpost or from the worker after an
// audio dump. A missing helper gives a warning and nothing else; the caller is not told.
void MeetingWorkFlowMgr::launchTrailpost(const QStringList& arguments)
{
    const QString program = trailpostProgram();
    if (program.isEmpty()) {
        qWarning("log upload helper trailpost is not installed");
        return;
    }
    zuv::platform::Process::launch(program, arguments);
}

// Turns a JSON log command into arguments for the upload helper. The command is checked first,
// then the arguments are built and stored, and then the helper is launched either at once or, when
// a dump is requested, by a worker after the dump. Commands that fail a check are dropped without
// a result.
void MeetingWorkFlowMgr::startTrailpost(const char* json)
{
    if (!json)
        return;
    DbgPrint("[%s]:json:%s.", "startTrailpost", json);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    // Text that is not JSON, a JSON array and an empty object all end here.
    if (!doc.isObject() || doc.object().isEmpty())
        return;
    const QJsonObject command = doc.object();

    // "create_time" is milliseconds since 1970: a non-negative whole number; anything else counts as 0.
    int64_t createTime = 0;
    const QJsonValue timeValue = command.value(QStringLiteral("create_time"));
    if (timeValue.isDouble()) {
        const double ms = timeValue.toDouble();
        // The bounds come before the cast because casting a double outside the range of int64_t is
        // undefined. The cast drops a fraction: 1500.7 becomes 1500.
        if (ms >= 0 && ms < 9.0e15)
            createTime = static_cast<int64_t>(ms);
    }
    // The serial number becomes one argument value; it must not look like an option and holds
    // nothing but letters, digits and "-", "_", ".".
    const QString serial = command.value(QStringLiteral("serial_number")).toString();
    // toString() gives an empty string for a value that is not a string, so a serial number sent
    // as a JSON number is dropped here as well.
    if (serial.isEmpty())
        return;
    for (const QChar c : serial) {
        // Compared with ASCII ranges, not QChar's letter tests, which would also accept letters of
        // other scripts. "A1-7" passes; "-A1" is refused because of its leading hyphen.
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                           c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!plain || serial.startsWith(QLatin1Char('-'))) {
            DbgPrint("[%s]:refused a log command with a malformed serial number.", "startTrailpost");
            return;
        }
    }
    // A running dump blocks every further command, including those that ask for no dump. They are
    // dropped, not queued.
    if (m_audioDumping.load()) {
        DbgPrint("[%s]:audio is dumping, ignored this command.", "startTrailpost");
        return;
    }

    const ZUVUser user = account();
    // Milliseconds become seconds. 1700000000000 gives an end of 1700000000 and a start of
    // 1699568000; 100000000 gives an end of 100000, less than five days, so the start is 0.
    const int64_t endTime = createTime / 1000;
    // Five days before the command; never below the epoch.
    const int64_t startTime = endTime >= 432000 ? endTime - 432000 : 0;
    const QString token = QString::fromStdString(encodeUrlPart(util::unicode_to_utf8(user.meetingToken.c_str())));
    QStringList arguments;
    arguments << QStringLiteral("--startTime") << QString::number(startTime) << QStringLiteral("--endTime")
              << QString::number(endTime) << QStringLiteral("--serialNumber") << serial << QStringLiteral("--token")
              << token << QStringLiteral("--logUrl")
              << QString::fromStdWString(m_meeting.currentHost(ServerKind::Log)) << QStringLiteral("--fileUrl")
              << QString::fromStdWString(m_meeting.currentHost(ServerKind::File)) << QStringLiteral("--productName")
              << BundleInfo::executableName();
    {
        // Stored before the paths split, so trailpostArguments() shows the same list for both.
        std::lock_guard lock(m_recordMutex);
        m_trailpostArgs = arguments;
    }

    const QJsonValue dump = command.value(QStringLiteral("dump"));
    // Only the number 1 asks for a dump; true or "1" do not. Without an adapter nothing can be
    // dumped, and the logs are uploaded straight away.
    if (dump.isDouble() && dump.toInt() == 1 && m_adapter) {
        // Set before the dump starts, so later commands are turned away from here until
        // runDumpAndUpload clears it.
        const bool wasDumping = m_audioDumping.exchange(true);
        DbgPrint("[%s]:audio dumping:%d.", "startTrailpost", wasDumping ? 1 : 0);
        {
            // Reset before the worker starts; a true value left from an earlier dump would end
            // this wait at once.
            std::lock_guard lock(m_dumpLock);
            m_dumpCutShort = false;
        }
        m_adapter->startAudioDataDump();
        // runDumpAndUpload blocks for the length of the dump, so it is handed to runDetached. The
        // worker gets its own copy of the arguments but uses this, so the object must outlive it.
        runDetached([this, arguments] { runDumpAndUpload(arguments); });
        return;
    }
    launchTrailpost(arguments);
}

// Worker half of a dump command: wait, stop the dump, launch the upload, then admit new commands.
// The order matters, because the helper must not start while audio is still being dumped.
void MeetingWorkFlowMgr::runDumpAndUpload(QStringList arguments)
{
    DbgPrint("[%s]:start to dump audio data.", "runDumpAndUpload");
    {
        std::unique_lock lock(m_dumpLock);
        // Returns when the time is up or m_dumpCutShort is true. The predicate ignores spurious
        // wake-ups and also catches a flag set before the wait began. The duration is read once,
        // so a later change does not affect this wait.
        m_dumpWake.wait_for(lock, std::chrono::milliseconds(dumpDurationMs()), [this] { return m_dumpCutShort; });
    }
    if (m_adapter)
        m_adapter->stopAudioDataDump();
    // Leaves 200 ms between stopping the dump and starting the helper.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    DbgPrint("[%s]:stop dump and upload audio data.", "runDumpAndUpload");
    launchTrailpost(arguments);
    // Cleared last, so a new command cannot start a second dump before this one's upload has been
    // launched.
    m_audioDumping = false;
}
