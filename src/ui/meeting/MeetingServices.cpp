/*
 * Connects the meeting window to the conference manager, the hubs and the dialogs, so that the
 * window itself needs to know little of them. DefaultMeetingServices supplies one part of the
 * interface, and the MeetingServices members defined after it supply the rest; they look their
 * singletons up at the time of the call and keep no copy. Before a new meeting
 * resetMeetingServices empties the hubs, while resetForRejoin prepares them for entering the same
 * meeting again. Conversions that could not be launched are kept in the settings by
 * rememberPendingTranscode and taken out again by startPendingTranscodes.
 */
#include "MeetingServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <thread>

#include "AppConfig.h"
#include "ConferenceManager.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/HeapModal.h"
#include "BreakoutCoordinator.h"
#include "ChatHub.h"
#include "LiveSettingDialog.h"
#include "MeetingCloseDialog.h"
#include "MeetingLeaveDialog.h"
#include "LocalRecordService.h"
#include "MacHelper.h"
#include "RecordingConversion.h"
#include "MeetingBreakoutFlow.h"
#include "MeetingMainWindow.h"
#include "RosterRegistry.h"
#include "AdmissionService.h"
#include "hubs/ApplyJoinService.h"
#include "hubs/RosterService.h"
#include "AppData.h"
#include "analytics/SensorsDataInMeeting.h"
#include "hubs/BreakoutHelper.h"
#include "hubs/QUIService.h"
#include "hubs/RecordService.h"
#include "hubs/ToastManager.h"
#include "system/HelperPrograms.h"
#include "util/Singleton.h"

namespace {

// Holds a list with one argument list per recording. rememberPendingTranscode writes it and
// startPendingTranscodes empties it; under another name, entries already stored on a user's
// machine would no longer be found.
const char kPendingKey[] = "Record/PendingTranscodes";

// Keeps no state of its own: what has to last lives in the manager, the hubs, AppData or the
// settings. Numbers and QStrings come in, and the casts to the SDK's enums and wide strings are
// made here.
class DefaultMeetingServices : public MeetingServices {
public:
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }

    bool isInMeeting() override { return cm()->isInMeeting(); }
    bool isReconnecting() override { return cm()->isReconnecting(); }
    void setReconnecting(bool r) override { cm()->setMeetingReconnecting(r); }
    int roomMode() override { return cm()->roomMode(); }
    bool isMeHost() override { return cm()->isMeHost(); }
    bool isMySelf(const QString& id) override { return cm()->isMySelf(id); }
    // An id that is no longer in the meeting counts as not host.
    bool isUserHost(const QString& id) override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(id.toStdWString());
        return p && p->isHost();
    }
    int hostCount() override { return cm()->getMeetingHostCount(); }
    int validParticipantCount() override { return cm()->getParticipantsValidCount(); }
    int meetingMaxPerPage() override { return cm()->maxVideoNumPerPage(); }
    int configuredMaxPerPage() override { return Singleton<AppConfig>::instance()->maxNumPerPageInGrid(); }
    void onJoinedSuccess() override { cm()->onJoinedSuccess(); }
    QString failText(int code) override { return cm()->getMeetingFailString(ZUVSDK::MeetingFailCode(code)); }
    void leaveConference(int cmd, const QString& reason) override
    {
        cm()->leaveConference(ZUVSDK::LeaveMeetingCmd(cmd), reason.toStdWString());
    }
    void rejoin() override { cm()->ReJoinMeeting(); }
    // Two values only: a language string starting with "en", such as "en_US", gives 1 and
    // everything else, such as "zh_CN", gives 2. The comparison is case-sensitive. The result goes
    // into the transcoder's arguments.
    int languageId() override { return cm()->currentLanguage().startsWith("en") ? 1 : 2; }
    QString logFolder() override { return cm()->logFilePath(); }
    QString downloadFolder() override { return cm()->snapshotFolder(); }

    bool inBreakoutRoom() override
    {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        return b && b->isInBreakoutRoom();
    }
    bool canGoBackToMain() override { return BreakoutCoordinator::instance()->goMain.load(); }
    // Works only for the meeting window itself; with any other widget the cast fails and nothing
    // opens.
    void showExitOptions(QWidget* window) override
    {
        if (auto* main = qobject_cast<MeetingMainWindow*>(window)) main->showExitOptionDlg();
    }

    void showToast(int kind, const QString& text) override
    {
        if (ToastManager* t = ToastManager::getInstance())
            t->showToast(kind, text, QPoint(0, 0), Qt::AlignBottom);
    }
    // The gallery takes its page size from the UI hub.
    void maxMemberPerPageChanged(int count) override
    {
        if (QUIService* ui = QUIService::getInstance()) emit ui->SgnMaxMemberPerPageChanged(count);
    }

    // Waits for the answer. A second request while the question is open counts as a no, so two
    // quick clicks on close cannot leave the meeting behind the user's back.
    bool askClose(QWidget* parent, int leaveInfoType) override
    {
        if (IsDialogExist("MeetingCloseDlg")) return false;
        auto* dialog = new MeetingCloseDialog(LeaveInfoType(leaveInfoType), parent);
        dialog->setProperty("DlgId", "MeetingCloseDlg");
        // execHeapModal still works with the dialog after it has closed, so the dialog must not
        // delete itself then. askLeave needs the same, because its callback reads leaveResult.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        cm()->outputLog(2, QStringLiteral("[%1]:popup dialog[meeting close].").arg("showMeetingCloseDlg"));
        // The answer is optional; an empty one equals no code and therefore comes out as false.
        return execHeapModal(dialog) == QDialog::Accepted;
    }
    // `cmd` is filled from the dialog's own result by the callback, so read it only when this
    // returns true. The log line is written after the answer here, whereas askClose writes it
    // before.
    bool askLeave(QWidget* parent, int& cmd) override
    {
        // The only host hands the role to someone before leaving, or ends the meeting for all.
        auto* dialog = new MeetingLeaveDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        const std::optional<int> answer = execHeapModal(dialog, [&](MeetingLeaveDialog& d) { cmd = d.leaveResult; });
        cm()->outputLog(2, QStringLiteral("[%1]:popup dialog[meeting leave].").arg("showMeetingLeaveDlg"));
        return answer == QDialog::Accepted;
    }
    void showMessage(QWidget* parent, const QString& text) override
    {
        CustomMessageBox(parent, QApplication::tr("Warning"), text, QMessageBox::Ok, QMessageBox::NoIcon, 400,
                         200, true);
    }
    // The id is what keeps repeated events from piling up boxes: while one with the same id is
    // open, the new text is dropped, not queued.
    void showIdentifiedBox(QWidget* parent, const QString& id, const QString& title, const QString& text) override
    {
        if (IsDialogExist(id)) return;
        CustomMessageBox(parent, id, title, text, QMessageBox::Ok, QMessageBox::NoIcon, 450, 220, false);
    }
    void changeNickName(const QString& userId, const QString& name) override
    {
        cm()->changeNickName(userId.toStdWString(), name.toStdWString());
    }
    // At most one request is on screen. Another that arrives meanwhile, even from a different
    // participant, is logged and dropped without a reply, and once the box for no more requests
    // has been ticked none is shown at all. The dialog is not modal, so this returns before the
    // host has decided.
    void onRecordRequest(const QString& userId) override
    {
        // The host's answer to a participant's request for a cloud recording.
        AppData* appData = Singleton<AppData>::instance();
        if (appData->ignoreCloudRecordRequests) {
            cm()->outputLog(2, QStringLiteral("[%1]:no handle request anymore").arg("onAttendeeRequestStartCloudRecording"));
            return;
        }
        if (IsDialogExist(QStringLiteral("RequestCloudRecord"))) {
            cm()->outputLog(2, QStringLiteral("[%1]:request dialog exist").arg("onAttendeeRequestStartCloudRecording"));
            return;
        }
        QWidget* main = appData->mainWindow();
        auto* dialog = new CustomMessageDialog(main);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setProperty("DlgId", QStringLiteral("RequestCloudRecord"));
        dialog->setMessage(QApplication::tr("Warning"),
                           cm()->getUserNameFromList(userId.toStdWString()) +
                               MeetingMainWindow::tr("asks you to start cloud recording"),
                           false);
        dialog->setCheckboxText(MeetingMainWindow::tr("No more receiving requests"));
        dialog->setBtnCancelText(MeetingMainWindow::tr("Refuse"));
        dialog->setBtnConfirmText(MeetingMainWindow::tr("Agree"));
        dialog->setFixedSize(450, 240);
        dialog->setNonModal();
        // The main window is held by a guarded pointer because it may be gone when the host
        // answers. The dialog is the context object, so the connection ends with it.
        QObject::connect(dialog, &CustomMessageDialog::sgnAccepted, dialog, [this, main = QPointer<QWidget>(main)](bool checked) {
            cm()->outputLog(2, QStringLiteral("[%1]:accept").arg("operator()"));
            // Stored with either answer: agreeing with the box ticked silences later requests just
            // as refusing does.
            Singleton<AppData>::instance()->ignoreCloudRecordRequests = checked;
            // The start is put off to a later turn of the event loop, when this dialog's handler
            // has returned. With the main window as context the call is dropped if that window is
            // destroyed within the 10 ms; the application stands in when it is already gone.
            QTimer::singleShot(10, main ? static_cast<QObject*>(main) : qApp, [main, checked] {
                auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
                // beforeCloudRecord can still say no; then nothing starts and no usage event is
                // written for the agreement.
                if (!record || !record->beforeCloudRecord(main)) return;
                record->startCloudRecord();
                record->SensorsData_onRequestCloudRecord(checked, true);
            });
        });
        QObject::connect(dialog, &CustomMessageDialog::sgnRejected, dialog, [this, userId](bool checked) {
            cm()->outputLog(2, QStringLiteral("[%1]:reject").arg("operator()"));
            auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
            // The refusal goes back to the participant who asked, which is why the id is captured
            // with the handler.
            if (record) record->refuseStartCloudRecording(userId);
            Singleton<AppData>::instance()->ignoreCloudRecordRequests = checked;
            if (record) record->SensorsData_onRequestCloudRecord(checked, false);
        });
        dialog->show();
        // Replaces the 450 by 240 set before showing. It has to come before the move below, which
        // centres by the current size.
        dialog->setFixedSize(450, 200);
        // Centres on the dialog's screen, or on the primary one when it has none. On a 1920 by
        // 1080 screen at the origin the centres are (959, 539) and (224, 99), so the dialog goes
        // to (735, 440). The screen's geometry is in desktop coordinates, so a second monitor
        // works the same way.
        if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
            dialog->move(screen->geometry().center() - dialog->rect().center());
    }
    // Does not wait: true means the prompt is now showing, not that it was accepted. When one is
    // already open the result is false and the new `onLeave` is discarded, so only the first
    // caller's action can run, and only on acceptance.
    bool showRecordingPrompt(QWidget* parent, int type, std::function<void()> onLeave) override
    {
        if (IsDialogExist("RecordPromptDlg")) return false;
        auto* dialog = new MeetingCloseDialog(LeaveInfoType(type), parent);
        dialog->setProperty("DlgId", "RecordPromptDlg");
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        cm()->outputLog(2, QStringLiteral("[%1]:popup dialog[recording prompt].").arg("showRecordingPromptDlg"));
        QObject::connect(dialog, &MeetingCloseDialog::sgnAccepted, dialog, [onLeave] {
            if (onLeave) onLeave();
        });
        dialog->show();
        return true;
    }

    bool takeLocalRecord(QString& name, QString& folder) override
    {
        return LocalRecordService::instance()->takeRecording(name, folder);
    }
    bool isCloudRecording() override
    {
        RecordService* r = RecordService::getInstance();
        return r && r->isCloudRecording();
    }
    // The flag exists only in LocalRecordService, hence the cast; without that service nobody else
    // counts as recording. It is read through load, as the atomic it is.
    bool isOtherLocalRecording() override
    {
        auto* r = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
        return r && r->isOtherLocalRecording.load();
    }
    bool noPromptWhenOthersRecord() override
    {
        return Singleton<AppConfig>::instance()->NoPromptWhenOtherRecording();
    }
    // `stopped` runs inside this call, before it returns, so the caller has to have its own state
    // in order first. An empty function is accepted.
    void stopLocalRecord(std::function<void()> stopped) override
    {
        // The controller's stop returns once the recorder has closed its files.
        LocalRecordService::instance()->stopLocalRecord(false);
        if (stopped) stopped();
    }
    void rememberPendingTranscode(const QStringList& arguments) override
    {
        QSettings settings;
        QList<QVariant> list = settings.value(kPendingKey).toList();
        // The explicit QVariant keeps the arguments together as one element: a stored [[A]]
        // becomes [[A], [B]], where appending the bare strings would run the recordings into each
        // other. Duplicates are not filtered here.
        list << QVariant(arguments);
        settings.setValue(kPendingKey, list);
    }

    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    void syncBrushHistory(const QString&) override {}
    void receiveSyncData(const QString&, const QJsonObject&) override {}
    void postErrorLog(const QString& code, const QString& message) override
    {
        cm()->postErrorLog(code.toStdString(), message.toStdString(), std::string());
    }
};

}  // namespace

std::unique_ptr<MeetingServices> makeDefaultMeetingServices()
{
    return std::make_unique<DefaultMeetingServices>();
}

QString transcoderProgram(const QString& applicationDir)
{
    // Resolved like every helper program; where it is missing the launch fails and is kept for later.
    using zuv::platform::HelperPrograms;
    const QString name = QStringLiteral("zuvtranscode");
    const QString found = HelperPrograms::find(name, applicationDir);
    return found.isEmpty() ? HelperPrograms::installedPath(name, applicationDir) : found;
}

// Draws on two sources: the argument lists kept in the settings, then the recordings the record
// service still holds as unconverted. One recording can be in both, so the second argument of what
// the first loop handled is remembered and skipped in the second, which keeps two transcoders off
// the same files.
void startPendingTranscodes(MeetingServices& services, const QString& applicationDir)
{
    QSettings settings;
    const QList<QVariant> list = settings.value(kPendingKey).toList();
    // Emptied before any launch, because the second loop may store new entries under this key;
    // removing it at the end would wipe those out.
    settings.remove(kPendingKey);
    QSet<QString> started;
    for (const QVariant& args : list) {
        // The second argument is Base64 of UTF-8 text, so "TGVzc29u" stands for "Lesson", and has
        // to be decoded before the files can be looked for. An entry with fewer than two arguments
        // cannot be checked this way and is launched as it stands.
        const QStringList a = args.toStringList();
        // A recording deleted meanwhile has no temporary files left to convert.
        if (a.size() > 1 &&
            !RecordingConversion::hasTemporaryFiles(QString::fromUtf8(QByteArray::fromBase64(a[1].toLatin1()))))
            continue;
        services.startDetached(transcoderProgram(applicationDir), a);
        if (a.size() > 1) started.insert(a[1]);
    }
    // Recordings whose conversion has not ended (the program or the transcoder was killed).
    for (const LocalRecordService::Unconverted& r : LocalRecordService::takeUnconverted()) {
        const QStringList args = MacHelper::transcoderArguments(r.name, r.folder, services.languageId(), services.logFolder());
        // Compared in its encoded form, as the first loop stored it. This relies on
        // transcoderArguments putting the same text in second place as the remembered entries have
        // there.
        if (started.contains(args[1])) continue;
        // A launch that fails goes back into the list emptied above, to be tried at the next call.
        if (!services.startDetached(transcoderProgram(applicationDir), args)) services.rememberPendingTranscode(args);
    }
}

LocalRecordService* MeetingServices::recordService()
{
    return LocalRecordService::instance();
}

BreakoutFlowRoad MeetingServices::breakoutFlowRoad()
{
    return BreakoutFlowRoad::conference();
}

bool MeetingServices::isMeCreator()
{
    return ConferenceManager::getInstance()->isMeCreator();
}

// Both a missing host and a host without a name give an empty string, so the null pointer never
// reaches the conversion.
QString MeetingServices::hostName()
{
    ZUVSDK::IParticipantInfo* host = ConferenceManager::getInstance()->getHostInfo();
    const wchar_t* name = host ? host->getUserName() : nullptr;
    return name ? QString::fromWCharArray(name) : QString();
}

void MeetingServices::reclaimHost()
{
    ConferenceManager::getInstance()->reclaimHost();
}

// Brings the meeting in line with the mode the manager holds, not the other way round: if the
// meeting info says 1 and the manager 2, mode 2 is applied again with its present sync flag.
// Without meeting info there is nothing to compare and nothing happens.
void MeetingServices::checkMeetingMode()
{
    ConferenceManager* conference = ConferenceManager::getInstance();
    ZUVSDK::IMeetingInfo* info = conference->getMeetingInfo();
    if (!info) return;
    // The current mode stands: changing to it again does nothing.
    if (info->getAppMode() != conference->roomMode()) conference->changeRoomMode(conference->roomMode(), conference->roomModeSynced(), true);
}

void MeetingServices::updateLiveStreamStatus()
{
    ConferenceManager::getInstance()->updateLiveStreamStatus(true);
}

bool MeetingServices::isMeetingInSharing()
{
    return ConferenceManager::getInstance()->isMeetingInSharing();
}

bool MeetingServices::isSelfSharing()
{
    return ConferenceManager::getInstance()->isSelfSharing();
}

void MeetingServices::applyRoomMode(int mode)
{
    ConferenceManager::getInstance()->changeRoomMode(mode, true, false);
}

void MeetingServices::pauseLiveStream(bool pause)
{
    ConferenceManager::getInstance()->pauseLiveStream(pause);
}

int MeetingServices::currentLiveStatus()
{
    return ConferenceManager::getInstance()->currentLiveStatus();
}

bool MeetingServices::isOpenLive()
{
    return ConferenceManager::getInstance()->isOpenLive();
}

void MeetingServices::startLive()
{
    ConferenceManager::getInstance()->startLive();
}

void MeetingServices::stopLive()
{
    ConferenceManager::getInstance()->stopLive();
}

bool MeetingServices::isInLiving()
{
    return ConferenceManager::getInstance()->isInLiving();
}

bool MeetingServices::shouldStopLiveBeforeSetHost()
{
    return ConferenceManager::getInstance()->shouldStopLiveBeforeSetHost();
}

// Waits for the user, and only Yes, answer 1, means stop; closing the box in another way keeps the
// stream.
bool MeetingServices::askStopLive(QWidget* parent)
{
    // An open box answers no at once: the live stream keeps running.
    return CustomMessageBoxEx(parent, QStringLiteral("stop_live_check"), QApplication::tr("hint"),
                              QApplication::tr("Are you sure to stop the live?"), QApplication::tr("Yes"),
                              QApplication::tr("No"), QMessageBox::NoIcon, 400, 200, true, Qt::RightToLeft) == 1;
}

bool MeetingServices::isAutoLiveEnabled()
{
    return ConferenceManager::getInstance()->isAutoLiveEnabled();
}

// The button texts come from two translation contexts. A translation is found by context and
// source text together, so moving "Retry" to the other context would lose it.
bool MeetingServices::askRetryLive(QWidget* parent, const QString& text)
{
    return CustomMessageBoxEx(parent, QCoreApplication::translate("QApplication", "hint"), text,
                              QCoreApplication::translate("MeetingMainWindow", "Retry"),
                              QCoreApplication::translate("QApplication", "Cancel"), QMessageBox::NoIcon, 400, 200,
                              true) == 1;
}

// toStdString yields UTF-8, so names and messages in any script reach the analytics layer intact.
void MeetingServices::addUsageEvent(const QString& event, const QString& key, const QString& value)
{
    SensorsDataInMeeting::addEventValue(event.toStdString(), std::string(), key.toStdString(), value.toStdString());
}

void MeetingServices::addUsageEvent4(const QString& event, const QString& key1, const QString& text1,
                                     const QString& key2, const QString& text2, const QString& key3,
                                     const QString& text3, const QString& key4, int number4)
{
    SensorsDataInMeeting::addEventValue4(event.toStdString(), key1.toStdString(), text1.toStdString(),
                                         key2.toStdString(), text2.toStdString(), key3.toStdString(),
                                         text3.toStdString(), key4.toStdString(), number4);
}

QString MeetingServices::meetingId()
{
    return ConferenceManager::getInstance()->getMeetingID();
}

void MeetingServices::setUsageMeetingId(const QString& id)
{
    SensorsDataInMeeting::setMeetingId(id.toStdString(), false);
}

void MeetingServices::checkIfNeedAutoStartLive()
{
    ConferenceManager::getInstance()->checkIfNeedAutoStartLive();
}

bool MeetingServices::isDualScreenEnabled()
{
    return ConferenceManager::getInstance()->isDualScreenEnabled();
}

void MeetingServices::setDualScreenEnabled(bool enable)
{
    ConferenceManager::getInstance()->setDualScreenEnabled(enable);
}

bool MeetingServices::isLocalSpeakerMute()
{
    return ConferenceManager::getInstance()->isLocalSpeakerMute();
}

// winId creates the native window if there is none yet. The block belongs to that handle: should
// Qt recreate the window, for example after a change of its flags, this has to be called again. A
// null window is ignored.
void MeetingServices::blockWindowFromScreenShare(QWidget* window)
{
    if (window) ConferenceManager::getInstance()->blockWindowFromScreenShare(true, reinterpret_cast<void*>(window->winId()), true);
}

void MeetingServices::check2StartCustomizedShare()
{
    ConferenceManager::getInstance()->check2StartCustomizedShare();
}

// The page gets a pointer to the manager's own stream record, not a copy, and so works on live
// data. It is created without a parent; the caller takes it over, as showLiveSettingWnd does by
// placing it in its dialog.
QWidget* MeetingServices::makeLiveSettingPage(bool idle)
{
    return new LiveSettingDialog(&ConferenceManager::getInstance()->liveStreamInfo(), nullptr, idle);
}

// An empty id is refused first. Otherwise it would match our own id while that is still empty, and
// a stranger's event would be taken for ours.
bool MeetingServices::isMyRtcUserId(const QString& rtcUid)
{
    return !rtcUid.isEmpty() && rtcUid == ConferenceManager::getInstance()->selfUserId();
}

bool MeetingServices::isMyAudioMuted()
{
    return ConferenceManager::getInstance()->isMyAudioMuted();
}

// Without an own participant record, as before the join, the video counts as off.
bool MeetingServices::isMyVideoOn()
{
    ZUVSDK::IParticipantInfo* self = ConferenceManager::getInstance()->getMyselfInfo();
    return self && self->isVideoOn();
}

bool MeetingServices::isLocalOnStage()
{
    return ConferenceManager::getInstance()->isLocalOnStage();
}

void MeetingServices::putDownMyHand()
{
    ConferenceManager::getInstance()->putDownMyHand();
}

void MeetingServices::muteLocalMicrophone(bool mute)
{
    ConferenceManager::getInstance()->muteLocalMicrophone(mute, true);
}

void MeetingServices::muteLocalVideo(bool mute)
{
    ConferenceManager::getInstance()->muteLocalVideo(mute);
}

// Strictly later: with our time at 1000, a join at 1005 gives true and one at 1000 gives false, so
// of two people with equal times neither is after the other. A participant who cannot be found, or
// a missing own record, gives false too.
bool MeetingServices::joinedAfterMe(const QString& rtcUid)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    ZUVSDK::IParticipantInfo* other = cm->getParticipantById(rtcUid.toStdWString());
    ZUVSDK::IParticipantInfo* me = cm->getMyselfInfo();
    return other && me && quint64(other->getJoinTime()) > quint64(me->getJoinTime());
}

bool MeetingServices::hasParticipant(const QString& rtcUid)
{
    return ConferenceManager::getInstance()->getParticipantById(rtcUid.toStdWString()) != nullptr;
}

// Empty for someone who has left or has no name; the reward toast relies on this to stay silent
// instead of showing a gap.
QString MeetingServices::participantName(const QString& rtcUid)
{
    ZUVSDK::IParticipantInfo* info = ConferenceManager::getInstance()->getParticipantById(rtcUid.toStdWString());
    const wchar_t* name = info ? info->getUserName() : nullptr;
    return name ? QString::fromWCharArray(name) : QString();
}

// The flag is set even when no UI hub is there to be notified.
void MeetingServices::disconnectPcAudio()
{
    if (QUIService* ui = QUIService::getInstance()) ui->notifyPCAudioDisconnected(true);
    Singleton<AppData>::instance()->micMutedToRestore = true;
}

void MeetingServices::enableHowlingNotify(bool enable)
{
    ConferenceManager::getInstance()->enableHowlingNotify(enable);
}

void MeetingServices::showToastAt(int kind, const QString& text, QPoint at, Qt::Alignment align)
{
    if (ToastManager* toasts = ToastManager::getInstance()) toasts->showToast(kind, text, at, align);
}

// With `mute` false the second argument carries the other checkbox of confirmMuteAll, the request
// that everyone open the microphone.
void MeetingServices::muteAllUsers(bool mute, bool allowUnmuteBySelf)
{
    ConferenceManager::getInstance()->muteAllUsers(mute, allowUnmuteBySelf);
}

void MeetingServices::disableFaceReplace()
{
    ConferenceManager::getInstance()->enableFaceReplaceEffect(false, QString());
}

// Call it before the new meeting fills the hubs, since whatever they hold by then is dropped. Each
// hub is tested separately, so one that is absent or of another type does not keep the rest from
// being cleared.
void MeetingServices::resetMeetingServices()
{
    // The hubs live as long as the process: the previous meeting's records must not carry over.
    if (RosterService* roster = RosterService::getInstance()) roster->reset();
    if (auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance())) record->reset();
    if (auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance())) admission->reset();
    // A meeting ended while the user was in a breakout room left him "in" it: the hand, the chat's
    // group and the bars would follow that room in this meeting.
    if (auto* breakout = dynamic_cast<BreakoutCoordinator*>(BreakoutHelper::getInstance()))
        breakout->resetMeeting();
    // The last meeting's unread chat: this meeting's chat page starts with none, and the share bars
    // read the hub's text, not the page.
    if (auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance()); chat && !chat->unreadBadge.isEmpty())
        chat->updateUnreadBadge(QString());
}

// Gentler than resetMeetingServices, because the same meeting goes on: the recorder is stopped but
// its files are kept, and the chat's unread badge is left alone. What the server will announce
// again after the join is forgotten here, so that nothing outdated stays on display.
void MeetingServices::resetForRejoin()
{
    if (auto* roster = dynamic_cast<RosterRegistry*>(RosterService::getInstance())) roster->clear();
    // The files made so far stay for the transcoder at the leave.
    if (auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance())) {
        record->stopLocalRecord(false);
        record->setIsLocalRecording(true, 1);
        // The join tells only of the records still running: one that ended during the drop would
        // stay shown. Others' records are forgotten, and the join's list sets them again.
        record->isOtherLocalRecording = false;
        record->setIsCloudRecording(false);
    }
    // The link is the host's to close, and the server's answer is waited for: on a worker, as the
    // admission list's switch does. A participant's request would only be refused, with an error toast.
    ConferenceManager* manager = ConferenceManager::getInstance();
    // The host role is read here, before the rejoin can change it, and only the waiting call moves
    // to the worker. The thread is detached and captures just the manager's pointer, nothing of
    // this object, so the window and its services may go while it runs.
    if (manager->isMeHost()) std::thread([manager] { manager->enableLiveLink(false); }).detach();
    // Set at once for host and participant alike, without waiting for the worker's result.
    if (ApplyJoinService* admission = ApplyJoinService::getInstance()) admission->updateLinkSwitcher(0);
    // The rejoin enters the main session: the breakout events after it say again where the user is,
    // and rooms that ended during the drop must not leave him "in" one.
    if (auto* breakout = dynamic_cast<BreakoutCoordinator*>(BreakoutHelper::getInstance()))
        breakout->resetMeeting();
}

// Does nothing until the SDK has a record for us, so it belongs after the join.
// initParticipantsList calls it ahead of rebuilding the list.
void MeetingServices::addMyselfToRoster()
{
    ZUVSDK::IParticipantInfo* me = ConferenceManager::getInstance()->getMyselfInfo();
    if (!me) return;
    if (auto* roster = dynamic_cast<RosterRegistry*>(RosterService::getInstance())) roster->addStudent(me);
}

// Missing meeting info counts as not asking; offerCloudRecord then clears away an open hint
// instead of showing one.
bool MeetingServices::meetingAsksCloudRecord()
{
    ZUVSDK::IMeetingInfo* info = ConferenceManager::getInstance()->getMeetingInfo();
    return info && info->getCloudRecord();
}

// Starts directly, with no beforeCloudRecord step as on the Agree path of onRecordRequest. Where
// the record service is absent or of another type the call has no effect.
void MeetingServices::startCloudRecord()
{
    if (auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance())) record->startCloudRecord();
}
