/*
 * Connects the recording service to the running program. It fills a table of functions whose
 * lambdas ask the conference manager, its recording controller, the settings and the row store at
 * the moment they are called, and turn SDK pointers and wide strings into Qt values. Absent
 * objects become plain answers such as an empty string or no action, so the service itself needs
 * no null checks. The rest translates message keys, sends usage events and creates the one service
 * that uses this table.
 */
#include <AppData.h>
#include <ConferenceManager.h>
#include <MacHelper.h>
#include <analytics/SensorsDataInMeeting.h>
#include <dialogs/CustomMessageBox.h>
#include <util/Singleton.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IMeetingRecordingController.h>
#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSettings>
#include <algorithm>
#include <iterator>

#include "LocalRecordService.h"
#include "RecordLayoutGenerator.h"
#include "RecordStore.h"
#include "RecordingConversion.h"

namespace {

// Null becomes an empty string; the check is needed because fromWCharArray reads up to the
// terminator.
QString wide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

}  // namespace

// Runs as a default argument while the service is being constructed.
// LocalRecordService::instance() may therefore be called only inside the lambdas, which run later:
// calling it here would re-enter the initialization of its static object. The manager pointer is
// captured once and must outlive the table.
RecordRoad RecordRoad::conference()
{
    ConferenceManager* m = ConferenceManager::getInstance();
    // Fetches the controller anew on each use, so no lambda keeps an old pointer. It may be null,
    // which each user checks.
    auto ctrl = [m] { return m->recordingController(); };
    RecordRoad r;
    r.freeBytes = [](const QString& folder) { return static_cast<qint64>(MacHelper::getFreeSpace(folder)); };
    r.canStartRecording = [m] { return m->canStartRecording(false, m->selfUserId()); };
    // One listed participant with open audio makes this false. With nobody unmuted, sharing the
    // computer's sound still does, because then there is something to hear.
    r.allAudioMuted = [m] {
        std::vector<ZUVSDK::IParticipantInfo*> list;
        m->getParticipantsList(list, 0, m->getParticipantsCount());
        for (ZUVSDK::IParticipantInfo* p : list)
            if (p && !p->isAudioMuted()) return false;
        return !Singleton<AppData>::instance()->shareComputerSound;
    };
    r.recordPath = [m] {
        ZUVSDK::ISettingService* settings = m->settingService();
        ZUVSDK::IRecordingSettingContext* recording = settings ? settings->getRecordingSettings() : nullptr;
        return recording ? wide(recording->getRecordPath()) : QString();
    };
    r.meeting = [m]() -> std::optional<Meeting> {
        ZUVSDK::IMeetingInfo* info = m->getMeetingInfo();
        if (!info) return std::nullopt;
        return Meeting{wide(info->getName()), wide(info->getConferenceId()),
                       wide(info->getRtcConferenceId())};
    };
    r.videoLayout = [] { return Singleton<AppData>::instance()->currentVideoLayout; };
    // A share wins over the mode: the sharer's stream is recorded. Otherwise mode 0 takes the
    // host, or an empty id when there is none, and the other modes take the main speaker, or
    // ourselves while no speaker is known.
    r.singleStreamUid = [m](int mode) {
        if (m->isMeetingInSharing()) return QString::fromStdWString(m->getShareHostUserId());
        if (mode == 0) {
            if (ZUVSDK::IParticipantInfo* host = m->getHostInfo()) return wide(host->getUserId());
            m->outputLog(5, QStringLiteral("[%1]:no host info found when recording at mode=%2")
                                .arg(QStringLiteral("p_getRTCUserId"))
                                .arg(mode));
            return QString();
        }
        const QString speaker = LocalRecordService::instance()->mainSpeakerUid;
        return speaker.isEmpty() ? m->selfUserId() : speaker;
    };
    // Copies the meeting into a RecordScene first, so the layout code works on plain values and
    // holds no SDK pointers. The inner record() expects a participant that is not null, hence the
    // checks before each call.
    r.multistreamLayout = [m](int mode) -> QString {
        auto record = [](ZUVSDK::IParticipantInfo* p) {
            RecordParticipant r;
            r.userId = wide(p->getUserId());
            r.name = wide(p->getUserName());
            r.host = p->isHost();
            if (ZUVSDK::IList<ZUVSDK::ITrackInfo*>* tracks = p->getTrackList(ZUVSDK::TRACK_CAMERA))
                for (int i = 0; i < tracks->count(); ++i)
                    if (ZUVSDK::ITrackInfo* t = tracks->item(i)) r.cameraTracks << wide(t->getTrackId());
            r.screenTrack = wide(p->getScreenVideoTrack());
            return r;
        };
        RecordScene scene;
        std::vector<ZUVSDK::IParticipantInfo*> list;
        m->getParticipantsList(list, 0, m->getParticipantsCount());
        for (ZUVSDK::IParticipantInfo* p : list)
            if (p) scene.participants.append(record(p));
        if (ZUVSDK::IParticipantInfo* host = m->getHostInfo()) scene.host = record(host);
        if (ZUVSDK::IParticipantInfo* me = m->getMyselfInfo()) scene.myself = record(me);
        scene.sharing = m->isMeetingInSharing();
        // The scene can say that a share runs and still have no sharer, when the manager can't
        // name one.
        if (scene.sharing)
            if (ZUVSDK::IParticipantInfo* sharer = m->getSharingUserInfo()) scene.sharer = record(sharer);
        return LocalRecordService::generateMultistreamLayout(
            mode, scene, LocalRecordService::instance()->mainSpeakerUid,
            [m](int level, const QString& text) { m->outputLog(level, text); });
    };
    r.start = [ctrl](bool single, const QString& uid, const QString& tmp, const QString& layout) {
        ZUVSDK::IMeetingRecordingController* c = ctrl();
        // Without a controller the start answers 1. The cast below keeps both returns of type int,
        // which the lambda's deduced return type requires.
        if (!c) return 1;
        // The UTF-8 buffers are temporaries that live until this call returns.
        return static_cast<int>(c->startRecording(single, uid.toUtf8().constData(), tmp.toUtf8().constData(),
                                                  layout.toUtf8().constData()));
    };
    r.stop = [ctrl] {
        if (auto* c = ctrl()) c->stopRecording();
    };
    r.pause = [ctrl] {
        if (auto* c = ctrl()) c->pauseRecord();
    };
    r.resume = [ctrl] {
        if (auto* c = ctrl()) c->resumeRecord();
    };
    r.resetRecording = [ctrl] {
        if (auto* c = ctrl()) c->resetRecording();
    };
    r.switchRecording = [ctrl](const QString& uid) {
        if (auto* c = ctrl()) c->switchRecording(uid.toUtf8().constData());
    };
    r.updateLayout = [ctrl](const QString& layout) {
        if (auto* c = ctrl()) c->updateMultistreamLayoutInfo(layout.toUtf8().constData());
    };
    // An empty id tells the caller that no row exists. The conference name carries the id as well:
    // "Weekly" with id 123 is stored as "Weekly(123)".
    r.addRow = [](const QString& fileName, const QString& fullPath, const Meeting& meeting, int seconds) {
        RecordStore* store = RecordStore::installed();
        if (!store) return QString();
        RecordRow row;
        row.conferenceId = meeting.conferenceId;
        row.conferenceName = meeting.name + QStringLiteral("(") + meeting.conferenceId + QStringLiteral(")");
        row.fileName = fileName;
        // Qt writes a local time in ISO form without its offset. Converting it to a fixed offset
        // first makes the text end in one, as in 10:00:00+02:00.
        row.beginTime = QDateTime::currentDateTime()
                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                            .toString(Qt::ISODate);
        row.seconds = seconds;
        row.fullPath = fullPath;
        row.sceneId = meeting.rtcConferenceId;
        return store->addRow(row);
    };
    r.updateRow = [](const QString& id, int seconds) {
        if (RecordStore* store = RecordStore::installed()) store->setDuration(id, seconds);
    };
    r.reconnecting = [m] { return m->isReconnecting(); };
    r.otherLocalRecording = [ctrl] {
        ZUVSDK::IMeetingRecordingController* c = ctrl();
        return c && c->isOtherLocalRecording();
    };
    r.message = [](const QString& key, bool withCancel) {
        // Only a result of 1 counts as confirmed; any other way of ending the box is a no.
        return CustomMessageBox(Singleton<AppData>::instance()->mainWindow(),
                                QCoreApplication::translate("QApplication", "Warning"), messageText(key),
                                withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                                QMessageBox::NoIcon, 400, 200, true) == 1;
    };
    r.log = [m](int level, const QString& text) { m->outputLog(level, text); };
    r.event = sendEvent;
    r.meetingId = [m] { return m->getMeetingID(); };
    r.startProgram = [](const QString& program, const QStringList& arguments) {
        // A detached process goes on running after this program has ended.
        return QProcess::startDetached(program, arguments);
    };
    r.keepUnconverted = [](const QString& folder, const QString& name, bool keep) {
        QSettings settings;
        // value() returns a copy, so the map is changed here and written back whole. The folder is
        // the key: keeping the same folder again replaces its name, and forgetting an unknown
        // folder changes nothing.
        QVariantMap kept = settings.value(QLatin1String(kUnconvertedRecordsKey)).toMap();
        if (keep) {
            kept.insert(folder, name);
            // A mark of an earlier conversion does not cover what is recorded now.
            RecordingConversion::clearFinished(folder);
        } else {
            kept.remove(folder);
        }
        settings.setValue(QLatin1String(kUnconvertedRecordsKey), kept);
    };
    return r;
}

namespace {

// The boxes' keys, each in the context it is translated in; marked so the translation files carry them.
constexpr const char* kServiceMessages[] = {
    QT_TRANSLATE_NOOP("RecordService", "RecordSpaceNotEnough"),
    QT_TRANSLATE_NOOP("RecordService", "StopRecordBecauseNoSpaceLeft"),
    QT_TRANSLATE_NOOP("RecordService", "WaitTeacherJoinToDoIt"),
    QT_TRANSLATE_NOOP("RecordService", "WaitHostJoinToDoIt"),
    QT_TRANSLATE_NOOP("RecordService", "TeacherHasStartCloudRecoding"),
    QT_TRANSLATE_NOOP("RecordService", "HostHasStartCloudRecoding"),
};
// These keys need no lookup, since messageText falls back to this context for a key outside the
// first list. The array only carries the marks for the translation tools, and the attribute
// silences the warning about it.
[[maybe_unused]] constexpr const char* kSharedMessages[] = {
    QT_TRANSLATE_NOOP("QApplication", "LocalRecordNoAuthority"),
    QT_TRANSLATE_NOOP("QApplication", "ConfirmRecordMutedAudio"),
    QT_TRANSLATE_NOOP("QApplication", "NoCreateFileAccess"),
    QT_TRANSLATE_NOOP("QApplication", "RecordStartFailed"),
    QT_TRANSLATE_NOOP("QApplication", "Reconnecting, try later"),
    QT_TRANSLATE_NOOP("QApplication", "CloudRecordFailed"),
};

}  // namespace

// A key of the RecordService context must stand in kServiceMessages, or it is looked up under
// QApplication and misses its translation; Qt then returns the key itself. "RecordSpaceNotEnough"
// is found in the list, while "RecordStartFailed" takes the fallback.
QString RecordRoad::messageText(const QString& key)
{
    const QByteArray k = key.toUtf8();
    const bool own = std::any_of(std::begin(kServiceMessages), std::end(kServiceMessages),
                                 [&](const char* m) { return k == m; });
    return QCoreApplication::translate(own ? "RecordService" : "QApplication", k.constData());
}

void RecordRoad::sendEvent(const QString& event, const QList<std::pair<QString, QString>>& properties)
{
    std::vector<EventProperty> list;
    // Each value goes out as a string, numbers included, in the order given.
    for (const auto& [key, value] : properties)
        list.emplace_back(key.toStdString(), value.toStdString(), EVENT_VALUE_STRING);
    SensorsDataInMeeting::addEvent(event.toStdString(), list);
}

// The service is created on the first call, and as a QObject with a timer it belongs to the thread
// that makes it, so that call must come from the main thread. It registers itself as the
// RecordService only while none is set; one installed earlier stays.
LocalRecordService* LocalRecordService::instance()
{
    static LocalRecordService service;
    if (!RecordService::getInstance()) RecordService::setInstance(&service);
    return &service;
}
