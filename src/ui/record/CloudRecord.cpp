/*
 * Fills the set of callbacks through which the recording service sees the meeting, so the service
 * itself calls neither the conference manager nor the recording controller for cloud recording.
 * Each callback looks up what it needs when it runs and copes with an absent participant, meeting
 * or controller by returning nothing or false, or by doing nothing. The translated texts of the
 * cloud prompts are looked up here too.
 */
#include "CloudRecord.h"

#include "LocalRecordService.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <ConferenceText.h>
#include <analytics/SensorsDataInMeeting.h>
#include <dialogs/CustomMessageBox.h>
#include <util/Singleton.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IMeetingRecordingController.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QCoreApplication>

namespace {

// The keys the service passes to text(), marked so the translation files carry them.
[[maybe_unused]] constexpr const char* kTexts[] = {
    QT_TRANSLATE_NOOP("RecordService", "Request teacher to start cloud recording"),
    QT_TRANSLATE_NOOP("RecordService", "Request host to start cloud recording"),
    QT_TRANSLATE_NOOP("RecordService", "Send request"),
    QT_TRANSLATE_NOOP("RecordService", "RecordSaveHintClass"),
    QT_TRANSLATE_NOOP("RecordService", "RecordSaveHintMeeting"),
    QT_TRANSLATE_NOOP("RecordService", "ContactCreatorClass"),
    QT_TRANSLATE_NOOP("RecordService", "ContactCreatorMeeting"),
    QT_TRANSLATE_NOOP("RecordService", "EndRecording"),
};

}  // namespace

// The context has to match the one in kTexts. A key without a translation comes back unchanged, so
// the key itself would be shown.
QString CloudRecordRoad::text(const char* key)
{
    return QCoreApplication::translate("RecordService", key);
}

CloudRecordRoad CloudRecordRoad::conference()
{
    CloudRecordRoad r;
    // Reached at each call: building the road must not build the conference manager.
    auto m = [] { return ConferenceManager::getInstance(); };
    // Three answers: host, not host, or no own record yet. beforeCloudRecord() counts the last as
    // not host.
    r.ownRecordIsHost = [m]() -> std::optional<bool> {
        ZUVSDK::IParticipantInfo* me = m()->getMyselfInfo();
        if (!me) return std::nullopt;
        return me->isHost();
    };
    r.isMeHost = [m] { return m()->isMeHost(); };
    r.hostPresent = [m] { return m()->getHostInfo() != nullptr; };
    r.isMeCreator = [m] { return m()->isMeCreator(); };
    r.creatorName = [m] { return m()->getMeetingCreatorName(); };
    r.roomMode = [m] { return m()->roomMode(); };
    // The ids and the name are put into strings of the Meeting, so a caller can keep it across a
    // modal box without holding the SDK's object.
    r.meeting = [m]() -> std::optional<Meeting> {
        ZUVSDK::IMeetingInfo* info = m()->getMeetingInfo();
        if (!info) return std::nullopt;
        return Meeting{fromWide(info->getConferenceId()), fromWide(info->getRoomId()),
                       fromWide(info->getName())};
    };
    r.hasController = [m] { return m()->recordingController() != nullptr; };
    r.requestHostStart = [m] {
        if (auto* c = m()->recordingController()) c->requestHostStartCloudRecording();
    };
    // The UTF-8 buffer is a temporary that lives until the end of this statement, so the pointer
    // is valid just for the duration of the call.
    r.refuse = [m](const QString& uid) {
        if (auto* c = m()->recordingController()) c->refuseCloudRecording(uid.toUtf8().constData());
    };
    // False without a controller as well as on a refused start, so startCloudRecord() then sends
    // no start event.
    r.start = [m](const Meeting& meeting) {
        auto* c = m()->recordingController();
        return c &&
               c->startCloudRecord(meeting.conferenceId.toUtf8().constData(),
                                   meeting.roomId.toUtf8().constData(), meeting.name.toUtf8().constData());
    };
    r.end = [m](const Meeting& meeting) {
        if (auto* c = m()->recordingController())
            c->endCloudRecord(meeting.conferenceId.toUtf8().constData(), meeting.roomId.toUtf8().constData());
    };
    // A result of 1 is the confirm button; any other result counts as a cancel.
    r.ask = [](const QString& text, const QString& confirm, const QString& cancel) {
        return CustomMessageBoxEx(Singleton<AppData>::instance()->mainWindow(),
                                  QCoreApplication::translate("QApplication", "Warning"), text, confirm,
                                  cancel, QMessageBox::NoIcon, 400, 200, true) == 1;
    };
    r.event = [](const std::string& event) { SensorsDataInMeeting::addEvent(event); };
    r.answerEvent = [](bool noMoreTips, bool accepted) {
        SensorsDataInMeeting::addEventValue3("com_meeting_request_cloud_record_result", "", "",
                                             "no_more_tips", noMoreTips ? 1 : 0, "result", accepted ? 1 : 0);
    };
    // With cloud true the single flag has no effect: startRecordProperties() adds the local
    // recording type for local recordings alone.
    r.startEvent = [m] {
        RecordRoad::sendEvent(QStringLiteral("com_meeting_recording_start"),
                              LocalRecordService::startRecordProperties(
                                  true, false, LocalRecordService::instance()->currentLayoutMode(), m()->getMeetingID()));
    };
    return r;
}
