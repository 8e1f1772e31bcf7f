// The meeting window's prompts for live streaming, default device changes, audio howling and
// rewards, and its part of the share events. Main thread.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "AppData.h"
#include "ConferenceManager.h"
#include "LeftPanelView.h"
#include "MeetingMainWindow.h"
#include "MeetingToastManager.h"
#include "LiveSettingDialog.h"
#include "MeetingDialog.h"
#include "MeetingServices.h"
#include "base/FramelessHelper.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/HeapModal.h"
#include "hubs/QMeetingService.h"
#include "hubs/QUIService.h"
#include "hubs/RosterService.h"
#include "LocalRecordService.h"
#include "RosterPanel.h"
#include "RosterListView.h"
#include "analytics/SensorsDataInMeeting.h"
#include "TitleBarView.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

}  // namespace

// Each hub is looked up and tested on its own, so one that is absent just leaves its prompts
// unconnected. Run it once per window: plain connects are not deduplicated, so a second call would
// deliver each signal twice and leave a second timer behind.
void MeetingMainWindow::connectPromptHubs()
{
    connectSideDialogs();
    // Made before the hub connections because onLiveStreamStatusChanged uses the timer without a
    // null test. It is created stopped; only a host's running stream starts it, at one tick a
    // second.
    m_pLiveTimer = new QTimer(this);
    m_pLiveTimer->setInterval(1000);
    connect(m_pLiveTimer, &QTimer::timeout, this, &MeetingMainWindow::onLiveTimeout);
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::startLiveBtnClicked, this, &MeetingMainWindow::onLiveBtnClicked);
    if (QMeetingService* meeting = QMeetingService::getInstance()) {
        connect(meeting, &QMeetingService::liveStatusChanged, this, &MeetingMainWindow::onLiveStatusChanged);
        connect(meeting, &QMeetingService::liveStreamStatusChanged, this,
                &MeetingMainWindow::onLiveStreamStatusChanged);
        connect(meeting, &QMeetingService::cameraDeviceChanged, this,
                &MeetingMainWindow::onDefaultCameraDeviceChanged);
        connect(meeting, &QMeetingService::micphoneDeviceChanged, this,
                &MeetingMainWindow::onDefaultMicphoneDeviceChanged);
        connect(meeting, &QMeetingService::speakerDeviceChanged, this,
                &MeetingMainWindow::onDefaultSpeakerDeviceChanged);
        connect(meeting, &QMeetingService::sgnAudioHowling, this, &MeetingMainWindow::onAudioHowlingDetected);
        connect(meeting, &QMeetingService::sharingStatusChanged, this, &MeetingMainWindow::onSlotShareStatusChanged);
        connect(meeting, &QMeetingService::sgnVirtualBGPlayEvent, this, &MeetingMainWindow::onVirtualBGPlayEvent);
    }
    if (QUIService* ui = QUIService::getInstance()) {
        // Both slots wait for a dialog's answer. Queued, they run from the event loop, so the code
        // that emitted the signal has already returned and is not held up while the box is open.
        connect(ui, &QUIService::SgnMuteAll, this, &MeetingMainWindow::onMuteAllClicked, Qt::QueuedConnection);
        connect(ui, &QUIService::SgnUnMuteAll, this, &MeetingMainWindow::onUnMuteAllClicked, Qt::QueuedConnection);
    }
    // The two signals belong to LocalRecordService, not to the RecordService interface. The cast
    // gives null both for a missing service and for another implementation, and then neither is
    // connected.
    if (auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance())) {
        connect(record, &LocalRecordService::sig_cloudRecordStatus, this, &MeetingMainWindow::onCloudRecordStatus);
        connect(record, &LocalRecordService::sig_otherRecording, this, &MeetingMainWindow::onUserStartRecording);
    }
    connect(this, &ZUVMainWidget::windowStateChanged, this, [this] {
        if (windowState() == Qt::WindowMinimized) SensorsDataInMeeting::addEvent("com_meeting_minimize");
    });
    // The roster registry's signal, when the registry is installed.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_rewardChanged(QString,int)") >= 0)
        connect(roster, SIGNAL(sig_rewardChanged(QString, int)), this, SLOT(on_slot_rewardChanged(QString, int)));
}

// The live status is refreshed for any value; only 4, 5 and 6 may tell the user something. The ban
// boxes go to the host and the error toast to the creator, so a status 5 reaching a participant
// who is not host fails all three tests and shows nothing. The boxes carry an id, so a repeated
// event does not stack a second one.
void MeetingMainWindow::onLiveStatusChanged(int status)
{
    log(3, QStringLiteral("[%1]:receive live status event,status=%2.").arg(QStringLiteral("onLiveStatusChanged")).arg(status));
    m_services->updateLiveStreamStatus();
    if (status == 6 && m_services->isMeHost())
        m_services->showIdentifiedBox(this, "DlgLiveBanOff", QApplication::tr("hint"), tr("Live ban off"));
    else if (status == 5 && m_services->isMeHost())
        m_services->showIdentifiedBox(this, "DlgLiveBanOn", QApplication::tr("Warning"), tr("Live ban on"));
    else if (status == 4 && m_services->isMeCreator())
        m_services->showToast(6, tr("Live streaming error"));
}

// Without an open live stream the button leads to the settings window, whose idle flag is true for
// status 0 or 7. With one it works as a toggle: status 1 stops the stream, and any other status, 0
// for example, starts it.
void MeetingMainWindow::onLiveBtnClicked()
{
    log(3, QStringLiteral("onLiveBtnClicked"));
    const int status = m_services->currentLiveStatus();
    if (!m_services->isOpenLive())
        showLiveSettingWnd(status == 0 || status == 7);
    else if (status == 1)
        m_services->stopLive();
    else
        m_services->startLive();
}

// One window at a time, found again through the guarded pointer. `idle` counts only when the page
// is built: a window that is still open keeps the page it was made with, while a closed one has
// deleted itself and is rebuilt with the new value.
void MeetingMainWindow::showLiveSettingWnd(bool idle)
{
    auto* dialog = qobject_cast<MeetingDialog*>(m_pLiveSettingDialog.data());
    if (!dialog) {
        QWidget* page = m_services->makeLiveSettingPage(idle);
        // Without a page nothing is shown and the pointer stays null, so the next request tries
        // again.
        if (!page) return;
        dialog = new MeetingDialog(page, QCoreApplication::translate("LiveSettingDialog", "Live settings"), this, true);
        m_pLiveSettingDialog = dialog;
        dialog->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        dialog->setReloadable(true);
        if (auto* live = qobject_cast<LiveSettingDialog*>(page)) {
            connect(dialog, &MeetingDialog::Reload, live, &LiveSettingDialog::onReload);
            // The page can only ask to be closed; the surrounding window does it. It is reached
            // through the member pointer, which reads null once the window has been destroyed.
            connect(live, &LiveSettingDialog::sgnClosed, this, [this] {
                if (m_pLiveSettingDialog) m_pLiveSettingDialog->close();
            });
        }
        dialog->setResizable(false);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The height follows the meeting window up to a limit of 600: a meeting window 480 high gives
    // 550 by 480, one 900 high gives 550 by 600.
    dialog->resize(550, std::min(height(), 600));
    // Emitted only while the window is hidden, which includes its first showing. A click on the
    // live button with the window already open brings it forward without a reload.
    if (!dialog->isVisible()) emit dialog->Reload();
    dialog->show();
    setDialogCenter(dialog, this);
    dialog->activateWindow();
    dialog->raise();
}

// Starts by undoing what a running stream imposes, before the host test: the timer stops and the
// window may leave the screen again. A host who has handed the role on is thus released by the
// next event, although that event returns early. Only status 1 received as host puts the limits
// back, and the customized share check is reached by the host alone.
void MeetingMainWindow::onLiveStreamStatusChanged(int status)
{
    log(3, QStringLiteral("[%1], live stream status changed[%2].").arg(QStringLiteral("onLiveStreamStatusChanged")).arg(status));
    if (m_pLiveTimer->isActive()) m_pLiveTimer->stop();
    if (framelessHelper) framelessHelper->setWidgetCanMoveOutsideScreen(true);
    if (!m_services->isMeHost()) {
        log(3, QStringLiteral("[%1], not host.").arg(QStringLiteral("onLiveStreamStatusChanged")));
        return;
    }
    if (status == 1) {
        // While we stream, the window stays wholly on screen.
        if (isMinimized()) setWidgetForeground(this);
        if (framelessHelper) framelessHelper->setWidgetCanMoveOutsideScreen(false);
        checkInsideScreen(this);
        if (!m_pLiveTimer->isActive()) m_pLiveTimer->start();
    } else if (status == 0) {
        m_pLiveTimer->stop();
        if (framelessHelper) framelessHelper->setWidgetCanMoveOutsideScreen(true);
    }
    m_services->check2StartCustomizedShare();
}

// `prefix` is the untranslated source text and doubles as the translation key, looked up here in
// the QApplication context. Rewording a literal in one of the three callers without its
// translation entry would show the toast untranslated. The meeting test is made now, not when the
// queued toast appears.
void MeetingMainWindow::showDeviceChangedToast(const char* prefix, const QString& deviceName)
{
    if (!m_services->isInMeeting()) return;
    // After the current event: the device lists settle first.
    QMetaObject::invokeMethod(this, "onSlotShowToast", Qt::QueuedConnection, Q_ARG(int, 0),
                              Q_ARG(QString, QApplication::tr(prefix) + deviceName));
}

void MeetingMainWindow::onDefaultCameraDeviceChanged(const QString&, const QString& deviceName)
{
    showDeviceChangedToast("Your camera has been changed to:", deviceName);
}

void MeetingMainWindow::onDefaultMicphoneDeviceChanged(const QString&, const QString& deviceName)
{
    showDeviceChangedToast("Your microphone has been changed to:", deviceName);
}

void MeetingMainWindow::onDefaultSpeakerDeviceChanged(const QString&, const QString& deviceName)
{
    showDeviceChangedToast("Your speaker device has been changed to:", deviceName);
}

// Called by name from showDeviceChangedToast. Its name and its int and QString parameters are
// matched at run time, so a change made here alone still compiles and the toast silently
// disappears.
void MeetingMainWindow::onSlotShowToast(int type, const QString& text)
{
    m_services->showToast(type, text);
}

// Detection can repeat while the hint is still open, so a second event is only logged. The dialog
// is not modal: this returns at once, and the answer arrives through the two connections below.
void MeetingMainWindow::onAudioHowlingDetected()
{
    if (IsDialogExist("AudioEchoHint")) {
        log(2, QStringLiteral("[%1]:hint dialog exist").arg(QStringLiteral("onAudioHowlingDetected")));
        return;
    }
    auto* dlg = new CustomMessageDialog(this);
    dlg->setObjectName(QStringLiteral("AudioEchoHint"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // This property is the identity that the IsDialogExist test above depends on; the two strings
    // must stay equal, or each detection would open another hint.
    dlg->setProperty("DlgId", QStringLiteral("AudioEchoHint"));
    dlg->setMessage(QApplication::tr("Warning"), tr("Audio echo detected"), false);
    dlg->setBtnCancelText(QApplication::tr("Cancel"));
    dlg->setBtnConfirmText(tr("Disconnect PC Audio"));
    dlg->setFixedSize(420, 240);
    dlg->setNonModal();
    connect(dlg, &CustomMessageDialog::sgnAccepted, this, [this](bool) {
        log(2, QStringLiteral("[%1]:accept").arg(QStringLiteral("operator()")));
        m_services->disconnectPcAudio();
    });
    // Declining keeps the computer audio connected and switches the howling notification off, so
    // the same question does not come straight back.
    connect(dlg, &CustomMessageDialog::sgnRejected, this, [this](bool) {
        log(2, QStringLiteral("[%1]:reject").arg(QStringLiteral("operator()")));
        m_services->enableHowlingNotify(false);
    });
    dlg->show();
    setDialogCenter(dlg, nullptr);
}

// Bound through the SLOT macro, so the name and parameter types have to match that text. The value
// itself is ignored. In room mode 2 the rewarded user gets the praise, the host gets nothing, and
// everyone else reads the name, provided the participant can still be found; an unknown id stays
// silent.
void MeetingMainWindow::on_slot_rewardChanged(const QString& rtcUid, int)
{
    if (m_services->roomMode() != 2) return;
    if (m_services->isMyRtcUserId(rtcUid)) {
        m_services->showToast(0, QCoreApplication::translate("RosterListView", "recieved reward, good job"));
        return;
    }
    if (m_services->isMeHost()) return;
    const QString name = m_services->participantName(rtcUid);
    if (!name.isEmpty())
        m_services->showToast(0, QCoreApplication::translate("RosterListView", "%1 recieved a reward").arg(name));
}

// The switch settles the window itself; the shared tail then runs the customized share check and
// tells the title bar and the left panel. Statuses without a case go straight to that tail. The
// one early return is a status 5 while somebody is still named as sharing.
void MeetingMainWindow::onSlotShareStatusChanged(int status, const QString& userId)
{
    log(3, QStringLiteral("[%1]:status=%2, uid=%3.").arg(QStringLiteral("onSlotShareStatusChanged")).arg(status).arg(userId));
    ConferenceManager* cm = ConferenceManager::getInstance();
    // A modal box open over the window goes: the share changes what it asked about.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && m_services->isInMeeting()) modal->close();
    switch (status) {
        case 2:
            // The own share: the speakers go to the float window, the meeting window out of the picture.
            if (m_services->roomMode() != 2) hide();
            // The raised hands hang at the roster button, which our share takes out of sight.
            if (auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance()))
                toasts->closeHandRaisingToast();
            break;
        case 3:
            if (m_pTitleBarView) m_pTitleBarView->show();
            // The window hidden by status 2 comes back here, except after the meeting has been
            // left: a share that ends as part of leaving must not bring it up again.
            if (!Singleton<AppData>::instance()->meetingLeft) {
                show();
                activateWindow();
            }
            moveFloatWidget();
            break;
        case 4:
            // Only a window out of sight is restored and activated. One that is already showing is
            // left where it is and does not take the focus from another application.
            if (isHidden() || isMinimized()) {
                showNormal();
                raise();
                activateWindow();
            }
            // Two conditions have to hold: room mode 1 and the user's own setting. In mode 2 the
            // window keeps its size whatever the setting says.
            if (m_services->roomMode() == 1 && cm->isAutoFullScreenWhenViewShare()) onFullScreenBtnClicked(true, true);
            break;
        case 5:
            // Another participant is sharing by now, so full screen stays and the tail is skipped;
            // only the left panel hears that this user's share is over.
            if (!cm->getShareHostUserId().empty()) {
                if (m_pLeftPanelView) m_pLeftPanelView->handleUserShareStatusChanged(5, userId);
                return;
            }
            onFullScreenBtnClicked(false, true);
            break;
        default:
            break;
    }
    cm->check2StartCustomizedShare();
    if (m_pTitleBarView) m_pTitleBarView->handleShareStatusChanged(status, userId);
    if (m_pLeftPanelView) m_pLeftPanelView->handleUserShareStatusChanged(status, userId);
}

void MeetingMainWindow::onMuteAllClicked()
{
    confirmMuteAll(true);
}

void MeetingMainWindow::onUnMuteAllClicked()
{
    confirmMuteAll(false);
}

// The window can be destroyed while the box waits for its answer, hence the guarded pointer,
// tested before any member is touched. The checkbox means something different each way, leave to
// unmute oneself or a request to open the microphone, yet travels in the same argument: muting
// with it ticked calls muteAllUsers(true, true). Only answer 1 acts; an empty answer compares
// unequal and changes nothing.
void MeetingMainWindow::confirmMuteAll(bool mute)
{
    QPointer<MeetingMainWindow> self(this);
    auto* dialog = new CustomMessageDialog(Singleton<AppData>::instance()->mainWindow());
    dialog->setMessage(mute ? QApplication::tr("Mute all") : QApplication::tr("Unmute all"),
                       mute ? QApplication::tr("All and newly added users will be muted")
                            : QApplication::tr("All and newly added users will be unmute"),
                       mute);
    dialog->setCheckboxText(mute ? QApplication::tr("Allow users to open the microphone themselves")
                                 : QApplication::tr("Request all users to open the microphone"));
    dialog->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    dialog->setBtnConfirmText(mute ? QApplication::tr("Mute all") : QApplication::tr("Unmute all"));
    dialog->setFixedSize(420, 200);
    setDialogCenter(dialog, nullptr);
    // Filled by the callback, which still has the dialog at hand; after execHeapModal returns the
    // dialog is not used again.
    bool checked = false;
    const std::optional<int> answer =
        execHeapModal(dialog, [&](CustomMessageDialog& d) { checked = d.isBoxChecked(); });
    if (self && answer == 1) m_services->muteAllUsers(mute, checked);
}

// Status 0 needs nothing. For 7 the user decides: Yes drops the effect and announces it with
// reason 6, any other answer leaves it running. The remaining values are failures and switch
// camera and effect off without asking; 8 picks the timeout text, 3 for instance the general one.
void MeetingMainWindow::onVirtualBGPlayEvent(int status)
{
    if (status == 0) return;
    auto* parent = qobject_cast<QWidget*>(Singleton<AppData>::instance()->getModalWidgetParent());
    if (status == 7) {
        const int answer = CustomMessageBoxEx(parent, QStringLiteral("cpu_too_high"), QApplication::tr("Warning"),
                                              tr("Current CPU too high"), QApplication::tr("Yes"),
                                              QApplication::tr("No"), QMessageBox::NoIcon, 400, 200, true,
                                              Qt::RightToLeft);
        if (answer == 1) {
            m_services->disableFaceReplace();
            emit sgnTurnOffVirtualBG(6);
        }
        return;
    }
    // The overload question is answered first; its own answer decides.
    if (IsDialogExist(QStringLiteral("cpu_too_high"))) return;
    // The background did not start: the camera goes off before the effect does, so the room the
    // user hid never goes out unasked; the camera button turns it on again.
    m_services->muteLocalVideo(true);
    m_services->disableFaceReplace();
    CustomMessageBox(parent, QStringLiteral("vbg_err"), QApplication::tr("Warning"),
                     status == 8 ? tr("VirtualBGTimeout") : tr("FailedStartVirtualBG"), QMessageBox::Ok,
                     QMessageBox::NoIcon, 400, 200, true);
}

// The flag is ignored, since a start and a stop both make the hint outdated. The live status is
// refreshed even when no hint is open.
void MeetingMainWindow::onCloudRecordStatus(bool)
{
    m_services->updateLiveStreamStatus();
    if (!m_bCloudRecordRequestShowing) return;
    if (auto* hint = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(QStringLiteral("StartCloudRecordHint")))) {
        hint->close();
        hint->deleteLater();
    }
    m_bCloudRecordRequestShowing = false;
}

// Looks the dialogs up by id instead of relying on the showing flag. The request box from
// onRecordRequest deletes itself on close; the hint is not set up that way in offerCloudRecord and
// therefore needs deleteLater as well.
void MeetingMainWindow::closeHostRecordPrompts()
{
    if (QWidget* request = GetMessageBoxPtr(QStringLiteral("RequestCloudRecord"))) request->close();
    if (auto* hint = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(QStringLiteral("StartCloudRecordHint")))) {
        hint->close();
        hint->deleteLater();
    }
    m_bCloudRecordRequestShowing = false;
}

// The hint needs three things at once: the meeting asks for a cloud recording, we are host, and
// none is running. If one is missing, an open hint is removed instead, so the function can be
// called again whenever the situation has changed.
void MeetingMainWindow::offerCloudRecord()
{
    if (!m_services->meetingAsksCloudRecord() || !m_services->isMeHost() || m_services->isCloudRecording()) {
        // A hint left open from before a rejoin would start a recording we may no longer start.
        if (auto* hint = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(QStringLiteral("StartCloudRecordHint")))) {
            hint->close();
            hint->deleteLater();
        }
        m_bCloudRecordRequestShowing = false;
        return;
    }
    if (IsDialogExist(QStringLiteral("StartCloudRecordHint"))) {
        log(2, QStringLiteral("[%1]:hint dialog exist").arg(QStringLiteral("operator()")));
        return;
    }
    auto* hint = new CustomMessageDialog(this);
    hint->setProperty("DlgId", QStringLiteral("StartCloudRecordHint"));
    hint->setMessage(QApplication::tr("Warning"),
                     m_services->roomMode() == 2 ? tr("IDS_CLASS_CHECK_AUTO_CLOUD_RECORD")
                                                 : tr("IDS_MEETING_CHECK_AUTO_CLOUD_RECORD"),
                     false);
    hint->setFixedSize(450, 240);
    hint->setNonModal();
    connect(hint, &CustomMessageDialog::sgnAccepted, this, [this](bool) {
        log(2, QStringLiteral("[%1]:accept").arg(QStringLiteral("operator()")));
        // Lowered before the start, so that a status event caused by it finds no hint to close in
        // onCloudRecordStatus.
        m_bCloudRecordRequestShowing = false;
        m_services->startCloudRecord();
    });
    connect(hint, &CustomMessageDialog::sgnRejected, this, [this](bool) { m_bCloudRecordRequestShowing = false; });
    hint->show();
    // The hint is not modal, so show returns at once and the flag is up before an answer can lower
    // it.
    m_bCloudRecordRequestShowing = true;
}

// The own record goes in first and the rebuild is queued behind it, so the rebuilt list already
// contains us.
void MeetingMainWindow::initParticipantsList()
{
    log(3, QStringLiteral("[%1].").arg(QStringLiteral("initParticipantsList")));
    m_services->addMyselfToRoster();
    RosterListView* list = RosterPanel::view();
    // Tests the list's own hidden state, as isHidden does. isVisible would also be false when
    // merely a parent is hidden, and such a list would then miss the rebuild.
    if (list && !list->testAttribute(Qt::WA_WState_Hidden))
        QMetaObject::invokeMethod(list, "on_resetView", Qt::QueuedConnection);
}
