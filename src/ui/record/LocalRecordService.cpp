/*
 * Runs the local recording of a meeting and guards the start and end of a cloud one, reaching the
 * recorder, the stored rows and the message boxes through the callbacks in m_road and m_cloud. A
 * local start passes beforeLocalRecord() and startLocalRecord(); the recorder's answer then comes
 * in through setIsLocalRecording(), whose signal leads to the handler that starts the timer and
 * adds the row. Both ways of ending, by the user or from below, meet in endRunning(). In
 * localRecordStatus 0 is running and 1 is no recording. Folder, name and segment count last until
 * reset(), so several recordings of one meeting share them.
 */
#include "LocalRecordService.h"

#include "RecordLayoutGenerator.h"
#include "RecordingConversion.h"
#include "platform/system/PathForms.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

QString withHostMark(const QString& name)
{
    return QLatin1Char('(') + QCoreApplication::translate("QApplication", "host") + QLatin1Char(')') + name;
}

QString nameOf(const RecordParticipant& p)
{
    return p.host ? withHostMark(p.name) : p.name;
}

// One participant's cameras, one record each (one without a stream when there is none); a host's
// go right after the first record.
void appendCameraList(QList<STREAM_RECORD>& list, const QStringList& tracks, const QString& nickname, bool isHost)
{
    // With A and B listed, a host's track h gives A, h, B. While the list has fewer than two
    // records, appending already puts the host first or second. The first place thus stays with
    // whatever the caller put there: the shared screen, the anchor or the speaker.
    auto add = [&](const QString& streamId) {
        if (isHost && list.size() >= 2)
            list.insert(1, {streamId, nickname});
        else
            list.append({streamId, nickname});
    };
    if (tracks.isEmpty()) add(QString());
    for (const QString& track : tracks) add(track);
}

void appendAllUsersCameraListExcept(QList<STREAM_RECORD>& list, const QList<RecordParticipant>& all,
                                    const QString& uid)
{
    for (const RecordParticipant& p : all) {
        // An empty uid leaves no one out, which the sharing layout uses to list the sharer's
        // cameras as well.
        if (!uid.isEmpty() && p.userId == uid) continue;
        appendCameraList(list, p.cameraTracks, nameOf(p), p.host);
    }
}

}  // namespace

// Builds the list of streams in display order and hands it to the generator that fits the scene. A
// share goes before the mode, so while someone shares, the mode plays no part. An empty result
// means there is no layout, and startLocalRecord() then reports a failed start without calling the
// recorder.
QString LocalRecordService::generateMultistreamLayout(int mode, const RecordScene& scene,
                                                      const QString& mainSpeakerUid,
                                                      const std::function<void(int, const QString&)>& log)
{
    const QString op = QStringLiteral("p_generateMultistreamLayout");
    // The host leads the layout; without a host the own participant takes that place. Without
    // either, nothing is generated, not even for a share.
    const std::optional<RecordParticipant>& anchor = scene.host ? scene.host : scene.myself;
    if (!anchor) {
        if (log) log(5, QStringLiteral("[%1]:can't get participant info.").arg(op));
        return {};
    }
    QList<STREAM_RECORD> list;
    if (scene.sharing) {
        RecordLayoutGenerator::setUseLargeCanvas(true);
        if (scene.sharer) list.append({scene.sharer->screenTrack, nameOf(*scene.sharer)});
        appendAllUsersCameraListExcept(list, scene.participants, QString());
        return RecordLayoutGenerator::generateSpeaker(list);
    }
    if (mode == 0) {
        // Passed as not a host so that the tracks stay in order at the front: marked as host, a
        // third track would be inserted at index 1, before the second. The list has at least one
        // record after this, even for an anchor without a camera.
        appendCameraList(list, anchor->cameraTracks, withHostMark(anchor->name), false);
        appendAllUsersCameraListExcept(list, scene.participants, anchor->userId);
        // The choice goes by records, not people. A host with one camera and a guest with none
        // make two records, and so does a lone host with two cameras.
        if (list.size() == 2) return RecordLayoutGenerator::generateGalleryForTwo(list);
        if (list.size() == 1)
            return RecordLayoutGenerator::generateGalleryForOne(list.first().streamId, list.first().nickname);
        return RecordLayoutGenerator::generateGallery(list);
    }
    if (mode == 1 || mode == 3) {
        // Until a main speaker is known, the anchor fills the place.
        const QString speakerUid = mainSpeakerUid.isEmpty() ? anchor->userId : mainSpeakerUid;
        // The speaker's cameras go first, then everyone else's. A speaker who is not among the
        // participants adds nothing here, and the list starts with the others.
        for (const RecordParticipant& p : scene.participants) {
            if (p.userId != speakerUid) continue;
            appendCameraList(list, p.cameraTracks, nameOf(p), false);
            break;
        }
        appendAllUsersCameraListExcept(list, scene.participants, speakerUid);
        return RecordLayoutGenerator::generateSpeaker(list);
    }
    if (log) log(5, QStringLiteral("[%1]:wrong mode when recording multistream, mode=%2").arg(op).arg(mode));
    return {};
}

// A local recording of all streams in layout 1 gives type "local", local_recording_type "all" and
// position "bottom". A cloud recording has no local_recording_type, and layout 3 turns the
// position into "share".
QList<std::pair<QString, QString>> LocalRecordService::startRecordProperties(bool cloud, bool single,
                                                                             int layoutMode,
                                                                             const QString& meetingId)
{
    using Property = std::pair<QString, QString>;
    QList<Property> p{{"conference_id", meetingId}, {"type", cloud ? "cloud" : "local"}};
    if (!cloud) p.append(Property("local_recording_type", single ? "single" : "all"));
    p.append(Property("position", layoutMode == 3 ? "share" : "bottom"));
    return p;
}

void LocalRecordService::SensorsData_startRecord(bool cloud, bool single)
{
    if (!m_road.event) return;
    m_road.event(QStringLiteral("com_meeting_recording_start"),
                 startRecordProperties(cloud, single, currentLayoutMode(), m_road.meetingId ? m_road.meetingId() : QString()));
}

// The status handlers are connected to the service's own signals rather than called. When a signal
// is emitted on another thread, Qt queues the slot to this object's thread, so by the time it runs
// the status may have changed again. Connecting here also puts the service's handler ahead of
// those connected later.
LocalRecordService::LocalRecordService(RecordRoad road, QObject* parent, CloudRecordRoad cloud)
    : QObject(parent), m_road(std::move(road)), m_cloud(std::move(cloud))
{
    connect(this, &LocalRecordService::sig_cloudRecordFailed, this, &LocalRecordService::onCloudRecordFailed);
    durationTimer.setInterval(1000);
    connect(&durationTimer, &QTimer::timeout, this, &LocalRecordService::onSigTimeout);
    connect(this, &LocalRecordService::sig_selfLocalRecordStatus, this,
            &LocalRecordService::onLocalRecordStatusChanged);
}

// 3725 seconds become "01:02:05": 3725 / 3600 is 1, the remaining 125 seconds are 2 minutes and 5
// seconds. Negative input counts as 0, and from 100 hours on the first field simply grows wider.
QString LocalRecordService::formatDuration(int seconds)
{
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Removes what could split a path or is refused in a file name: "a/b:c" becomes "abc". The result
// can be empty, or only dots, which p_getRecordingPath() deals with.
QString LocalRecordService::cleanName(const QString& name)
{
    QString out = name;
    out.remove(QRegularExpression(QStringLiteral("[/\":*?<>|]")));
    out.remove(QLatin1Char('\\'));
    // Line breaks and other control characters have no place in a folder or file name (the
    // transcoder refuses such a name, so the recording would never convert).
    out.removeIf([](QChar c) {
        const QChar::Category k = c.category();
        return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
    });
    return out;
}

void LocalRecordService::reset()
{
    // A recording still counting keeps its seconds; the next meeting's starts from none.
    durationTimer.stop();
    // The row has to be written before the id and the seconds are cleared below.
    if (!rowId.isEmpty()) m_road.updateRow(rowId, recordSeconds);
    rowId.clear();
    recordSeconds = 0;
    isPaused = false;
    hasLocalRecord = false;
    recordFolder.clear();
    recordName.clear();
    m_road.resetRecording();
    recordCount = 0;
    m_cloudRecording = false;
    isOtherLocalRecording = false;
    // Set without a signal, so neither the status handler nor the bars are told of it from here.
    localRecordStatus = 1;
    // Negative means no layout has been reported in this meeting, and currentLayoutMode() then
    // asks the video area.
    layoutMode = -1;
}

// A meeting starts in the layout the video area chose (the gallery, or the user's last), which it
// tells no one: taken for "list", a gallery's recording of one video followed the main speaker
// instead of the host.
int LocalRecordService::currentLayoutMode() const
{
    // 0 is a real layout, the gallery, so the test is for negative and not for zero.
    if (layoutMode >= 0) return layoutMode;
    return m_road.videoLayout ? m_road.videoLayout() : 1;
}

// Hands the recording over once: a second call returns false until another recording has started.
// On false, name and folder are left as they were.
bool LocalRecordService::takeRecording(QString& name, QString& folder)
{
    if (!hasLocalRecord || recordFolder.isEmpty()) return false;
    hasLocalRecord = false;
    name = recordName;
    folder = recordFolder;
    // The recording stays kept as unconverted until the transcoder marks its conversion ended.
    return true;
}

void LocalRecordService::startConversion(const QString& program, const QStringList& arguments)
{
    if (m_road.startProgram && m_road.startProgram(program, arguments)) return;
    if (m_road.log)
        m_road.log(2, QStringLiteral("[%1]:the transcoder did not start; the next start converts the recording.")
                          .arg(QStringLiteral("startConversion")));
}

// The settings hold a map from folder to recording name. Entries that are no longer pending are
// dropped from it, the others are returned and also stay stored, so a conversion that fails is
// offered again on the next call.
QList<LocalRecordService::Unconverted> LocalRecordService::takeUnconverted()
{
    QSettings settings;
    const QVariantMap kept = settings.value(QLatin1String(kUnconvertedRecordsKey)).toMap();
    QVariantMap still;
    QList<Unconverted> out;
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        if (!RecordingConversion::pending(it.key())) continue;  // converted, or its files are gone
        still.insert(it.key(), it.value());
        out.append({it.value().toString(), it.key()});
    }
    // With nothing left, the key is removed instead of storing an empty map.
    if (still.isEmpty())
        settings.remove(QLatin1String(kUnconvertedRecordsKey));
    else
        settings.setValue(QLatin1String(kUnconvertedRecordsKey), still);
    return out;
}

void LocalRecordService::forgetUnconverted(const QString& folder)
{
    QSettings settings;
    QVariantMap kept = settings.value(QLatin1String(kUnconvertedRecordsKey)).toMap();
    // Kept under whichever form of the folder's path the recorder had: a link in it must not hide it.
    for (auto it = kept.begin(); it != kept.end();) {
        // erase() already returns the next entry, so the iterator is advanced only when nothing
        // was erased.
        if (zuv::platform::isSamePath(it.key(), folder))
            it = kept.erase(it);
        else
            ++it;
    }
    if (kept.isEmpty())
        settings.remove(QLatin1String(kUnconvertedRecordsKey));
    else
        settings.setValue(QLatin1String(kUnconvertedRecordsKey), kept);
}

// A folder that does not exist yet has no file system of its own: measure the nearest parent that
// does, or every first recording would see no space at all.
qint64 LocalRecordService::freeMiB(const QString& folder)
{
    QString probe = folder;
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        // Cleaning drops a trailing slash, so that "/r/new/" leads to "/r" and not to "/r/new"
        // again.
        const QString parent = QFileInfo(QDir::cleanPath(probe)).path();
        // The root is its own parent and a bare relative name has the parent "."; without this
        // stop the loop could go on for ever.
        if (parent == probe || parent == QLatin1String(".")) break;
        probe = parent;
    }
    const qint64 bytes = m_road.freeBytes(probe);
    m_road.log(3, QStringLiteral("[%1]:left space %2").arg(QStringLiteral("p_getFreeSpace")).arg(bytes));
    // Whole MiB, rounded down: 104857600 bytes are exactly 100 and pass the check before a start,
    // one byte less gives 99 and does not.
    return bytes >> 20;
}

// Returns base, time, name and id as one folder path with a slash at the end, such as base + time
// + "-Sync-42/". It also sets recordName when there is a meeting. The time has seconds in it, so
// two calls can give different folders; the caller that starts the recording keeps the first in
// recordFolder. The base is joined as it is and has to end with its own separator.
QString LocalRecordService::p_getRecordingPath()
{
    const QString base = m_road.recordPath();
    if (base.isEmpty()) return {};
    QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    if (const auto meeting = m_road.meeting()) {
        const QString clean = cleanName(meeting->name);
        // The conference id comes from the server: it must not lead the folder elsewhere.
        time += QLatin1Char('-') + clean + QLatin1Char('-') + cleanName(meeting->conferenceId);
        // The transcoder names the files of a recording without a name "record_<n>": the rows
        // point at them. A name of only "." or ".." it refuses (it names a folder), so such a
        // recording would never convert: it is named as one without a name.
        const bool noName = clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..");
        recordName = noName ? QStringLiteral("record") : clean;
    }
    return base + time + QLatin1Char('/');
}

// Decides whether a start may go on, with the checks that need no answer from the user first. A
// path built here serves to measure the space and is not kept, as startLocalRecord() makes its
// own. A further recording of the same meeting is measured at the folder already in use.
bool LocalRecordService::beforeLocalRecord()
{
    const QString folder = recordFolder.isEmpty() ? p_getRecordingPath() : recordFolder;
    // More than the 50 MiB at which a running recording is stopped, so that a new one does not end
    // at its first check.
    if (freeMiB(folder) < 100) {
        m_road.message(QStringLiteral("RecordSpaceNotEnough"), false);
        return false;
    }
    if (!m_road.canStartRecording()) {
        m_road.message(QStringLiteral("LocalRecordNoAuthority"), false);
        return false;
    }
    // Muted audio is no obstacle in itself: the result of the message decides whether the
    // recording starts.
    if (m_road.allAudioMuted()) return m_road.message(QStringLiteral("ConfirmRecordMutedAudio"), true);
    return true;
}

// Prepares the folder and asks the recorder to start. Success here starts neither the timer nor a
// row: both wait until the recorder reports status 0 through setIsLocalRecording().
void LocalRecordService::startLocalRecord(bool single)
{
    m_road.log(3, QStringLiteral("[%1]:is single:%2.").arg(QStringLiteral("startLocalRecord")).arg(single));
    // A share of an earlier recording left the large canvas on.
    RecordLayoutGenerator::setUseLargeCanvas(false);
    isSingleStream = single;
    const QString op = QStringLiteral("startLocalRecord");
    const QString uid = m_road.singleStreamUid(currentLayoutMode());
    if (uid.isEmpty())
        m_road.log(3, QStringLiteral("[%1]:no rtc info found when recording at mode=%2.").arg(op).arg(currentLayoutMode()));
    // Chosen once and kept until reset(), so a second recording of the meeting goes into the same
    // folder.
    if (recordFolder.isEmpty()) recordFolder = p_getRecordingPath();
    const QString tmp = recordFolder + QStringLiteral("tmp/");
    // A tmp folder that is still there means more segments for the same numbering, so recordCount
    // goes on from where it was.
    if (QFileInfo::exists(tmp)) {
        m_road.log(3, QStringLiteral("[%1]:Record tmp path exists").arg(op));
    } else {
        if (!QDir().mkpath(tmp)) {
            m_road.message(QStringLiteral("NoCreateFileAccess"), false);
            return;
        }
        m_road.resetRecording();
        // The recorder numbers this folder's segments from 0 again, and the transcoder names the
        // files by them: the rows follow.
        recordCount = 0;
        m_road.log(3, QStringLiteral("[%1]:Record tmp path created %2.").arg(op, tmp));
    }
    // Starts out as a failure, so an empty layout ends in the failed message although the recorder
    // was not called.
    int result = 1;
    if (single) {
        result = m_road.start(true, uid, tmp, QString());
    } else {
        const QString layout = multistreamLayout();
        if (!layout.isEmpty()) result = m_road.start(false, QString(), tmp, layout);
    }
    if (result != 0) {
        m_road.message(QStringLiteral("RecordStartFailed"), false);
        return;
    }
    SensorsData_startRecord(false, single);
}

// Asks for patience while the meeting reconnects. stopRecord() puts this check before the end of a
// cloud recording too.
bool LocalRecordService::beforeStopLocalRecord()
{
    if (!m_road.reconnecting()) return true;
    m_road.message(QStringLiteral("Reconnecting, try later"), false);
    return false;
}

// Takes in the status of the own recording and news of other participants' recordings. For others
// the status is passed on with the signal but not stored in localRecordStatus, which is about the
// own recording alone.
void LocalRecordService::setIsLocalRecording(bool self, int status)
{
    const QString op = QStringLiteral("setIsLocalRecording");
    m_road.log(3, QStringLiteral("[%1], is self:%2, status:%3").arg(op).arg(int(self)).arg(status));
    if (!self) {
        // The bars and the prompts read the flag, so it is set before they hear of the change.
        isOtherLocalRecording = m_road.otherLocalRecording && m_road.otherLocalRecording();
        // The first argument tells the kinds apart: 0 for a local recording, 1 for a cloud one, as
        // setIsCloudRecording() sends it.
        emit sig_otherRecording(0, status == 0);
        return;
    }
    // Swaps and compares in one step, so the same status reported twice gives one signal. After
    // stopLocalRecord() has set 1, the recorder's own report of 1 ends here.
    if (localRecordStatus.exchange(status) == status) {
        m_road.log(2, QStringLiteral("[%1]local recording status has not changed, return").arg(op));
        return;
    }
    emit sig_selfLocalRecordStatus(status);
}

void LocalRecordService::setIsCloudRecording(bool recording)
{
    // Set before the signals, since listeners such as updateRecordBarStatus() read the flag and
    // not the argument.
    m_cloudRecording = recording;
    emit sig_cloudRecordStatus(recording);
    emit sig_otherRecording(1, recording);
}

// True only for the host, who may then start the recording directly. Anyone else gets false in
// every case, even after agreeing to send the request, because the start is then up to the host.
bool LocalRecordService::beforeCloudRecord(QWidget*)
{
    const bool teaching = m_cloud.roomMode() == 2;
    if (m_cloud.ownRecordIsHost().value_or(false)) {
        // The host is asked for a confirmation only when all audio is muted, as before a local
        // recording.
        if (!m_road.allAudioMuted()) return true;
        return m_road.message(QStringLiteral("ConfirmRecordMutedAudio"), true);
    }
    if (!m_cloud.hostPresent()) {
        m_road.message(teaching ? QStringLiteral("WaitTeacherJoinToDoIt") : QStringLiteral("WaitHostJoinToDoIt"), false);
        return false;
    }
    // The host already records, so there is nothing to request.
    if (m_cloudRecording.load()) {
        m_road.message(teaching ? QStringLiteral("TeacherHasStartCloudRecoding")
                                : QStringLiteral("HostHasStartCloudRecoding"),
                       false);
        return false;
    }
    if (m_cloud.ask(CloudRecordRoad::text(teaching ? "Request teacher to start cloud recording"
                                                   : "Request host to start cloud recording"),
                    CloudRecordRoad::text("Send request"), QCoreApplication::translate("QApplication", "Cancel")))
        requestStartCloudRecording();
    return false;
}

void LocalRecordService::requestStartCloudRecording()
{
    m_cloud.requestHostStart();
    m_cloud.event("com_meeting_request_cloud_record");
}

void LocalRecordService::refuseStartCloudRecording(const QString& uid)
{
    m_cloud.refuse(uid);
}

void LocalRecordService::startCloudRecord()
{
    m_road.log(2, QStringLiteral("%1").arg(QStringLiteral("startCloudRecord")));
    // Checked again here, independent of beforeCloudRecord(): without the host role, a controller
    // or a meeting the call does nothing.
    if (!m_cloud.isMeHost() || !m_cloud.hasController()) return;
    const std::optional<CloudRecordRoad::Meeting> meeting = m_cloud.meeting();
    if (!meeting) return;
    // The start is counted only when the controller accepted it. The recording flag is not touched
    // here; it follows from setIsCloudRecording().
    if (m_cloud.start(*meeting)) m_cloud.startEvent();
}

// With confirm false the question is skipped and the recording ends at once. The host role, the
// controller and a running recording are required either way.
void LocalRecordService::endCloudRecord(bool confirm)
{
    m_road.log(2, QStringLiteral("%1").arg(QStringLiteral("endCloudRecord")));
    if (!m_cloud.isMeHost() || !m_cloud.hasController() || !m_cloudRecording.load()) return;
    if (confirm) {
        const bool teaching = m_cloud.roomMode() == 2;
        // The creator of the meeting is told about the saved recording; another host gets the text
        // that names the creator, whose name fills the placeholder.
        const QString text =
            m_cloud.isMeCreator()
                ? CloudRecordRoad::text(teaching ? "RecordSaveHintClass" : "RecordSaveHintMeeting")
                : CloudRecordRoad::text(teaching ? "ContactCreatorClass" : "ContactCreatorMeeting").arg(m_cloud.creatorName());
        if (!m_cloud.ask(text, CloudRecordRoad::text("EndRecording"), QCoreApplication::translate("QApplication", "Cancel")))
            return;
    }
    m_road.log(2, QStringLiteral("%1, start to stop cloud record").arg(QStringLiteral("endCloudRecord")));
    // Read after the box has closed, so a meeting that is gone by then gives nothing and no end is
    // sent.
    if (const std::optional<CloudRecordRoad::Meeting> meeting = m_cloud.meeting()) m_cloud.end(*meeting);
}

void LocalRecordService::p_showCloudRecordFailed()
{
    // Sent as a signal and not as a direct call, so that a call from another thread still shows
    // the message on this object's thread.
    emit sig_cloudRecordFailed();
}

void LocalRecordService::onCloudRecordFailed()
{
    m_road.message(QStringLiteral("CloudRecordFailed"), false);
}

void LocalRecordService::SensorsData_onRequestCloudRecord(bool noMoreTips, bool accepted)
{
    m_cloud.answerEvent(noMoreTips, accepted);
}

void LocalRecordService::stopRecord()
{
    m_road.log(2, QStringLiteral("[%1]:cloud recording:%2.")
                      .arg(QStringLiteral("stopRecord"))
                      .arg(int(m_cloudRecording.load())));
    // For a host the cloud recording goes first: with both running, this call deals with the cloud
    // one and leaves the local one alone. A participant who is not the host reaches the local
    // branch even while a cloud recording runs.
    if (m_cloud.isMeHost() && m_cloudRecording.load()) {
        if (beforeStopLocalRecord()) endCloudRecord(true);
    } else if (localRecordStatus.load() != 1 && beforeStopLocalRecord()) {
        stopLocalRecord(true);
    }
    m_cloud.event("com_meeting_recording_end");
}

void LocalRecordService::onRecordPrivilegeChanged(bool allowed)
{
    emit sig_recordPrivilegeChanged(false, allowed);
}

// The counter starts at 0, so the first tick shows one second and the stored duration is the
// recording's own.
void LocalRecordService::onLocalRecordStatusChanged(int status)
{
    // stopLocalRecord() has already run endRunning() when it emits 1, so the row id is empty and
    // the timer idle, and the check below returns. Only an end that came from the recorder or the
    // meeting goes on from there.
    if (status == 1) {
        // Ended from below while running (the recorder could not write, or the meeting ended
        // it): the row keeps what was recorded, not the seconds the timer would go on counting.
        if (rowId.isEmpty() && !durationTimer.isActive()) return;
        endRunning();
        // The box is modal and this handler runs before the bars' own: queued, it comes once
        // they show the stop.
        if (!recordFolder.isEmpty() && freeMiB(recordFolder) < 50)
            QMetaObject::invokeMethod(
                this, [this] { m_road.message(QStringLiteral("StopRecordBecauseNoSpaceLeft"), false); },
                Qt::QueuedConnection);
        return;
    }
    // Any status other than 0 and 1 changes nothing in the timer or the rows.
    if (status != 0) return;
    // Queued from the SDK's thread: a stop (a rejoin's) since then ended this start already.
    if (localRecordStatus.load() != 0) return;
    recordSeconds = 0;
    durationTimer.start(1000);
    if (const auto meeting = m_road.meeting()) {
        // Counted before it is used, hence the minus one: the first recording of "Sync" is
        // "Sync_0.mp4", the next "Sync_1.mp4". Without a meeting no row is added and the id stays
        // empty, which the later updates check for.
        ++recordCount;
        const QString fileName = recordName + QStringLiteral("_%1.mp4").arg(recordCount - 1);
        rowId = m_road.addRow(fileName, recordFolder + fileName, *meeting, recordSeconds);
    }
    // From here on takeRecording() has something to hand over.
    hasLocalRecord = true;
    // Until the meeting hands it to the transcoder: a crash leaves it for the next start.
    if (m_road.keepUnconverted) m_road.keepUnconverted(recordFolder, recordName, true);
}

// Runs once a second while recording. The display follows each tick; the space check and the
// stored duration come at seconds 5, 10, 15 and so on, so a crash costs the row only the last few
// seconds.
void LocalRecordService::onSigTimeout()
{
    ++recordSeconds;
    timeDisplay = formatDuration(recordSeconds);
    emit sig_timeDisplayUpdated(timeDisplay);
    if (recordSeconds % 5 != 0 || localRecordStatus.load() == 1) return;
    if (freeMiB(recordFolder) < 50) {
        // Stopped before the message: the box is modal, and the recorder would go on filling the
        // disk while it is open.
        stopLocalRecord(true);
        m_road.message(QStringLiteral("StopRecordBecauseNoSpaceLeft"), false);
    }
    // Tested again, since the stop above sets the status to 1 and clears the row id after writing
    // the final duration.
    if (localRecordStatus.load() != 1 && !rowId.isEmpty()) m_road.updateRow(rowId, recordSeconds);
}

void LocalRecordService::stopLocalRecord(bool)
{
    m_road.log(3, QStringLiteral("%1").arg(QStringLiteral("stopLocalRecord")));
    if (localRecordStatus.load() == 1) {
        m_road.log(3, QStringLiteral("%1, no recording").arg(QStringLiteral("stopLocalRecord")));
        return;
    }
    // Set before the recorder is stopped, so that its report of the end finds no change in
    // setIsLocalRecording() and the end is handled once. The signal below is therefore emitted
    // here by hand.
    localRecordStatus = 1;
    endRunning();
    emit sig_selfLocalRecordStatus(1);
}

// The common end of a recording. The timer stops first so that the seconds stand still, then the
// row gets them, and only then are seconds and id cleared. The cleared id and idle timer are also
// what tells onLocalRecordStatusChanged() that the work is done.
void LocalRecordService::endRunning()
{
    durationTimer.stop();
    isPaused = false;
    m_road.stop();
    if (!rowId.isEmpty()) m_road.updateRow(rowId, recordSeconds);
    recordSeconds = 0;
    rowId.clear();
}

// The timer rests during a pause, so the duration counts recorded time only. localRecordStatus is
// left alone, so a paused recording can still be stopped.
void LocalRecordService::pauseRecord()
{
    m_road.pause();
    durationTimer.stop();
    isPaused = true;
    emit sig_recordPaused();
}

void LocalRecordService::resumeRecord()
{
    m_road.resume();
    // Begins a full second anew; the part of a second before the pause is not counted.
    durationTimer.start(1000);
    isPaused = false;
    emit sig_recordResumed();
}

QString LocalRecordService::multistreamLayout()
{
    return m_road.multistreamLayout(currentLayoutMode());
}

// Brings a bar in line with the recording state. hideBar wins over everything: the bar's content
// is still updated, but it is hidden.
void LocalRecordService::updateRecordBarStatus(RecordBarView* bar, bool hideBar)
{
    if (!bar) return;
    const bool cloud = isCloudRecording();
    // The callback may be unset, in which case the user counts as not the host.
    const bool host = m_cloud.isMeHost && m_cloud.isMeHost();
    const int self = localRecordStatus.load();
    bool mayShow = false;
    m_road.log(3, QStringLiteral("[%1]:cloud recording:%2, self local record:%3.")
                      .arg(QStringLiteral("updateRecordBarStatus"))
                      .arg(cloud)
                      .arg(self));
    // A cloud recording counts as one's own for the host alone. A guest with cloud true and no
    // local recording goes to the other branch and gets the mark that the meeting is being
    // recorded.
    if ((host && cloud) || self != 1) {
        bar->showStartRecord();
        mayShow = true;
    } else {
        bar->showStopRecord();
        const bool other = isOtherLocalRecording.load();
        m_road.log(3, QStringLiteral("[%1]:cloud recording:%2, other local record:%3.")
                          .arg(QStringLiteral("updateRecordBarStatus"))
                          .arg(cloud)
                          .arg(other));
        if (other || cloud) {
            bar->startShowMeetingBeingRecorded();
            mayShow = true;
        }
    }
    m_road.log(3, QStringLiteral("[%1]:can show bar:%2.").arg(QStringLiteral("updateRecordBarStatus")).arg(mayShow));
    // Nothing recorded leaves the bar as it is: it also carries the video pin and the live mark.
    if (hideBar)
        bar->setBarShown(false);
    else if (mayShow)
        bar->setBarShown(true);
}

void LocalRecordService::startDurationTimer()
{
    durationTimer.start(1000);
}

// Brings a running recording in line with a change in the meeting: a single stream recording is
// switched to the stream that now applies, one of all streams gets a newly generated layout.
// Without a recording or a stream to follow, nothing is done.
void LocalRecordService::p_updateRecord()
{
    m_road.log(3, QStringLiteral("[%1]").arg(QStringLiteral("p_updateRecord")));
    const QString uid = m_road.singleStreamUid(currentLayoutMode());
    if (localRecordStatus.load() == 1 || uid.isEmpty()) return;
    if (isSingleStream)
        m_road.switchRecording(uid);
    else
        m_road.updateLayout(multistreamLayout());
}

void LocalRecordService::layoutChanged(int mode)
{
    m_road.log(3, QStringLiteral("[%1], mode:%2").arg(QStringLiteral("layoutChanged")).arg(mode));
    // The mode is stored even when it matches. With layoutMode at -1 and the video area at 0, a
    // report of 0 fixes it at 0 from then on, and the recording needs no update.
    if (mode == currentLayoutMode()) {
        layoutMode = mode;
        return;
    }
    // Stored before the update, which reads it back through currentLayoutMode().
    layoutMode = mode;
    p_updateRecord();
}

void LocalRecordService::videoStreamChanged()
{
    m_road.log(3, QStringLiteral("[%1]").arg(QStringLiteral("videoStreamChanged")));
    p_updateRecord();
}

void LocalRecordService::participantChanged()
{
    m_road.log(3, QStringLiteral("[%1]").arg(QStringLiteral("participantChanged")));
    p_updateRecord();
}

void LocalRecordService::meetingHostChanged()
{
    m_road.log(3, QStringLiteral("[%1]").arg(QStringLiteral("meetingHostChanged")));
    // The recording is updated before the listeners hear of the new host.
    p_updateRecord();
    emit sig_hostChanged();
}

void LocalRecordService::mainSpeakerChanged(const QString& uid)
{
    m_road.log(3, QStringLiteral("[%1], uid:%2").arg(QStringLiteral("mainSpeakerChanged"), uid));
    if (uid == mainSpeakerUid) return;
    mainSpeakerUid = uid;
    // In layout 3 a new speaker does not touch the running recording, but the uid has been stored
    // all the same.
    if (currentLayoutMode() != 3) p_updateRecord();
}
