// The left panel's prompts about the stage: the host's requests to open our microphone or camera
// and the hint that we were moved on or off stage. Main thread.

#include <QApplication>

#include "AppData.h"
#include "LeftPanelView.h"
#include "MeetingMenuManager.h"
#include "MeetingServices.h"
#include "ShareContainer.h"
#include "UserVideoManager.h"
#include "VideoContainer.h"
#include "VideoDockArea.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/StudentInfo.h"
#include "dialogs/CustomMessageDialog.h"
#include "hubs/ApplyJoinService.h"
#include "hubs/QMeetingService.h"
#include "hubs/RecordService.h"
#include "hubs/RosterService.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// Closes and deletes the dialog with that id at once, when it is one of ours.
void closeDialog(const QString& id)
{
    // The cast gives null both for an id with no box and for a box of another class, so callers
    // need not check whether the dialog is open.
    if (auto* dialog = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(id))) {
        dialog->close();
        delete dialog;
    }
}

// For the boxes kept in a member. The member is cleared before close(), so whatever runs during
// the closing already finds no box open. The box may still be inside its exec() further up the
// stack, which is why the request handlers must not touch their dialog after exec() returns.
void closeDialog(QPointer<QWidget>& dialog)
{
    if (QWidget* w = dialog.data()) {
        dialog = nullptr;
        w->close();
        delete w;
    }
}

}  // namespace

// Wires the services' signals to the prompts; a service that is not there is skipped. The host's
// requests and the join applications are taken directly at the emit and handed to postToSession,
// which ties them to the session they arrived in. The roster's signals are connected by name.
void LeftPanelView::connectStagePrompts()
{
    if (QMeetingService* meeting = QMeetingService::getInstance()) {
        // A request queued before a reset is the old session's: no box asks it in the new one.
        connect(
            meeting, &QMeetingService::hostRequestStartAudio, this,
            [this] { postToSession([this] { on_slot_requestAudioEnabled(); }); }, Qt::DirectConnection);
        connect(
            meeting, &QMeetingService::hostRequestStartVideo, this,
            [this] { postToSession([this] { on_slot_requestVideoEnabled(); }); }, Qt::DirectConnection);
        // A camera of another program started or stopped: the camera menu's marks follow.
        connect(
            meeting, &QMeetingService::videoCaptureStateChanged, this,
            [](const QString& cameraGuid, int state) {
                // The menu manager is reached by method name, so that method has to stay invokable
                // with a QString and an int; the compiler does not check it.
                QMetaObject::invokeMethod(Singleton<MeetingMenuManager>::instance(), "onExternalVideoCaptureStateChanged",
                                          Qt::QueuedConnection, Q_ARG(QString, cameraGuid), Q_ARG(int, state));
                if (RecordService* record = RecordService::getInstance()) record->videoStreamChanged();
            },
            Qt::QueuedConnection);
    }
    // The signal is looked up before connecting, in Qt's normalized form without spaces. A roster
    // that lacks it simply leaves this prompt unconnected, so renaming the signal or its arguments
    // on one side silently switches the prompt off. The next three connections follow the same
    // pattern.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_onStageStatusChanged(QString,bool)") >= 0)
        connect(roster, SIGNAL(sig_onStageStatusChanged(QString, bool)), this,
                SLOT(onUserStageStatusChanged(QString, bool)));
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_hostMuteAllAudio(bool,bool)") >= 0)
        connect(roster, SIGNAL(sig_hostMuteAllAudio(bool, bool)), this, SLOT(onHostMuteAllAudio(bool, bool)));
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_userVideoStatusChanged(QString,QString,bool,bool)") >= 0)
        connect(roster, SIGNAL(sig_userVideoStatusChanged(QString, QString, bool, bool)), this,
                SLOT(onUserVideoStatusNotification(QString, QString, bool, bool)));
    // Connected directly, unlike the roster's signals, because queueApplyJoinRequest does the
    // queuing itself.
    if (auto* admission = dynamic_cast<QObject*>(ApplyJoinService::getInstance());
        admission && admission->metaObject()->indexOfSignal("sig_addUserItem(QSharedPointer<ApplyUserInfo>)") >= 0)
        connect(admission, SIGNAL(sig_addUserItem(QSharedPointer<ApplyUserInfo>)), this,
                SLOT(queueApplyJoinRequest(QSharedPointer<ApplyUserInfo>)), Qt::DirectConnection);
}

void LeftPanelView::queueApplyJoinRequest(QSharedPointer<ApplyUserInfo> applier)
{
    // The shared pointer is captured by value, which keeps the applicant's record alive until the
    // posted call runs.
    postToSession([this, applier] { onApplyJoinRequest(applier); });
}

// Fills the %1 of the prompts: room mode 2 gives "teacher", any other mode "host".
QString LeftPanelView::roleWord() const
{
    return m_services->roomMode() == 2 ? QApplication::tr("teacher") : QApplication::tr("host");
}

void LeftPanelView::on_slot_requestAudioEnabled()
{
    // The request is not shown when its box is already open, when the microphone is open already,
    // when we are off stage or when we are the host. In these cases our raised hand is put down
    // instead.
    if (m_pAudioRequestDlg || !m_services->isMyAudioMuted() || !m_services->isLocalOnStage() ||
        m_services->isMeHost()) {
        m_services->putDownMyHand();
        return;
    }
    closeDialog(QStringLiteral("StageStatusHint"));
    auto* dialog = new CustomMessageDialog(Singleton<AppData>::instance()->mainWindow());
    // Stored before exec(), whose nested loop goes on delivering events: a second request then
    // stops at the check above, and closeStageRequests can find this box.
    m_pAudioRequestDlg = dialog;
    // The box deletes itself when closed, and the QPointer member turns null with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMessage(QApplication::tr("hint"), tr("The %1 want to open your microphone").arg(roleWord()), false);
    dialog->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    dialog->setSubTextVisible(true);
    dialog->setSubText(tr("Other members will hear your voice"));
    dialog->setBtnConfirmText(tr("Turn on microphone"));
    dialog->setBtnCancelText(tr("Keep silent"));
    dialog->setFixedSize(400, 200);
    setDialogCenter(dialog, nullptr);
    // The window may be gone when the box returns: nothing of ours is touched unless it lives.
    QPointer<LeftPanelView> self(this);
    const int answer = dialog->exec();
    if (!self) return;
    // Cancel, or a box closed from elsewhere, leaves the microphone muted.
    if (answer == QDialog::Accepted) m_services->muteLocalMicrophone(false);
    m_pAudioRequestDlg = nullptr;
}

void LeftPanelView::closeStageRequests()
{
    // The host's boxes run their own loops: closed, they return unanswered and forget themselves.
    for (QWidget* dialog : {m_pAudioRequestDlg.data(), m_pVideoRequestDlg.data()})
        if (dialog) dialog->close();
    // These two are found by id and deleted at once, while the boxes above are only closed here
    // and left to finish their own exec().
    closeDialog(QStringLiteral("MuteRequestToSpeak"));
    closeDialog(QStringLiteral("StageRequestToSpeak"));
}

void LeftPanelView::on_slot_requestVideoEnabled()
{
    // Just an open box or being off stage drops this request; unlike the microphone's, it leaves a
    // raised hand alone.
    if (m_pVideoRequestDlg || !m_services->isLocalOnStage()) return;
    auto* dialog = new CustomMessageDialog(Singleton<AppData>::instance()->mainWindow());
    // As with the microphone, the member has to be set before exec() so that a repeated request
    // opens no second box.
    m_pVideoRequestDlg = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMessage(QApplication::tr("hint"), tr("The %1 want to open your video").arg(roleWord()), false);
    dialog->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    dialog->setBtnConfirmText(tr("Turn on video"));
    dialog->setBtnCancelText(tr("Keep off"));
    dialog->setFixedSize(400, 200);
    setDialogCenter(dialog, nullptr);
    QPointer<LeftPanelView> self(this);
    const int answer = dialog->exec();
    if (!self) return;
    if (answer == QDialog::Accepted) m_services->muteLocalVideo(false);
    m_pVideoRequestDlg = nullptr;
}

void LeftPanelView::onUserStageStatusChanged(const QString& userId, bool onStage)
{
    // Our own change, unless we are the host, updates the boxes and shows the hint; the video
    // manager at the end is told of every user's change.
    if (m_services->isMySelf(userId) && !m_services->isMeHost()) {
        if (onStage) {
            closeDialog(QStringLiteral("StageRequestToSpeak"));
        } else {
            // In the audience nothing of the stage is asked any more.
            closeDialog(m_pAudioRequestDlg);
            // Deleting a request box here makes its handler return from exec() without acceptance,
            // so the camera is not turned on.
            closeDialog(m_pVideoRequestDlg);
            closeDialog(QStringLiteral("AudioEchoHint"));
            closeDialog(QStringLiteral("MyNetworkBad"));
            if (m_share) m_share->closeShareSelectUI();
        }
        // One hint serves repeated changes: a box still open from the last move is found by its id
        // and gets new texts, so being moved off stage and back leaves one box with the latest
        // state.
        auto* hint = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(QStringLiteral("StageStatusHint")));
        if (!hint) {
            hint = new CustomMessageDialog(Singleton<AppData>::instance()->mainWindow());
            // The id has to match the one the lookup above and the closeDialog calls use, or each
            // change would open another box.
            hint->setProperty("DlgId", QStringLiteral("StageStatusHint"));
            hint->setSubTextVisible(true);
            hint->setTitleBarVisible(false);
            hint->setBtnConfirmText(tr("got it"));
            hint->setStandardButtons(QMessageBox::Ok);
            hint->setNonModal();
        }
        // Two choices give four texts: in room mode 2, going on stage reads "You have been set as
        // a class participant" with "You are a class participant" below it.
        const bool teaching = m_services->roomMode() == 2;
        const QString message = onStage ? (teaching ? tr("You have been set as a class participant")
                                                    : tr("You have been set as a participant"))
                                        : (teaching ? tr("You have been set as a class audience")
                                                    : tr("You have been set as a audience"));
        const QString sub = onStage ? (teaching ? tr("You are a class participant") : tr("You are a participant"))
                                    : (teaching ? tr("You are a class audience") : tr("You are a audience"));
        hint->setMessage(QApplication::tr("hint"), message, false);
        hint->setSubText(sub);
        hint->setFixedSize(400, 200);
        // Shown without a loop of its own, so the method goes on to tell the video manager at
        // once.
        hint->show();
        setDialogCenter(hint, nullptr);
    }
    // A class shows the stage only: the video manager pages the gallery again.
    if (m_video) m_video->onUserStageStatusChanged(userId, onStage);
}

void LeftPanelView::onOwnAudioStatusChanged(bool muted, bool byHost)
{
    AppData* appData = Singleton<AppData>::instance();
    if (byHost) {
        // The host has just acted on the microphone, so a request still open about it has no
        // question left.
        closeDialog(m_pAudioRequestDlg);
        // Told once: a second mute by the host finds the flag set already.
        if (!appData->selfAudioMuted)
            emit sgnPopupToast(0, (muted ? tr("Your microphone has been closed by %1")
                                         : tr("Your microphone has been opened by %1"))
                                      .arg(roleWord()));
    }
    if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(true);
    // Written last because the toast check above needs the previous state: set earlier, the host's
    // first mute would already find the flag true and say nothing.
    appData->selfAudioMuted = muted;
}

void LeftPanelView::onUserJoinNotification(const QString& userId, const QString&, bool notify)
{
    if (m_toolbar) m_toolbar->raiseToolbar();
    if (m_share) m_share->onUserCountChanged();
    if (m_toolbar) m_toolbar->onUserJoinNotification(userId);
    if (RecordService* record = RecordService::getInstance()) record->participantChanged();
    // Those who were here before us are not news.
    if (!notify || !m_services->joinedAfterMe(userId)) return;
    // The name may be empty; the toast then shows the user id.
    const QString name = m_services->participantName(userId);
    emit sgnPopupToast(4, (m_services->roomMode() == 2 ? tr("%1 join the class") : tr("%1 join the meeting"))
                              .arg(name.isEmpty() ? userId : name));
}

void LeftPanelView::onUserLeaveNotification(const QString& userId, QSharedPointer<StudentInfo> info, bool mayHaveMoved)
{
    emit sgnPopupToast(2, userId);  // off the raise-hand list, record or not
    // Without a record just the raise-hand list is updated: no counts, no toolbar or recording
    // notice, no toast.
    if (!info) return;
    // Kept under the user id until onUserOffline takes it out for the video manager; reInit clears
    // what is left over.
    if (!info->participantJson.isEmpty()) m_leftParticipants.insert(userId, info->participantJson);
    if (m_share) m_share->onUserCountChanged();
    if (m_toolbar) {
        m_toolbar->onUserLeaveNotification(userId, info->host);
        m_toolbar->raiseToolbar();
    }
    if (RecordService* record = RecordService::getInstance()) record->participantChanged();
    // A user who may only have moved is not announced as leaving, but the counts, the toolbar and
    // the recording have been updated by now.
    if (mayHaveMoved) return;
    emit sgnPopupToast(5, (m_services->roomMode() == 2 ? tr("%1 leave the class") : tr("%1 leave the meeting"))
                              .arg(info->userName));
}

void LeftPanelView::onHostChangeNotification(const QString& userId)
{
    // A user the meeting does not know changes nothing.
    if (!m_services->hasParticipant(userId)) return;
    if (RecordService* record = RecordService::getInstance()) record->meetingHostChanged();
    if (m_toolbar) m_toolbar->onUserRoleChanged(userId);
    // The new host leads the gallery, the open tools read the participant again, and the share
    // toolbar's buttons follow the role.
    if (m_video) m_video->onUserRoleChanged(userId);
    if (m_share) m_share->onUserRoleChanged(userId);
    forEachTile([&](VideoContainer* tile) { tile->onHostChangeNotification(userId); });
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data())) active->onHostChangeNotification(userId);
    // The updates above serve any user whose role changed, also one who lost it; from here on the
    // new host is announced.
    if (!m_services->isUserHost(userId)) return;
    const bool teaching = m_services->roomMode() == 2;
    if (m_services->isMySelf(userId)) {
        // What the audience is asked belongs to the old role.
        closeDialog(QStringLiteral("StageRequestToSpeak"));
        m_services->checkMeetingMode();
        closeDialog(m_pAudioRequestDlg);
        closeDialog(m_pVideoRequestDlg);
        closeDialog(QStringLiteral("StageStatusHint"));
        // The meeting's creator "reclaims" the role; anyone else is told they have been given it.
        const QString text = m_services->isMeCreator()
                                 ? (teaching ? tr("You have reclaimed teacher") : tr("You have reclaimed host"))
                                 : (teaching ? tr("You have been teacher") : tr("You have been host"));
        // Called directly; the sgnPopupToast signal would send the text through postToSession
        // first.
        on_slot_showToastView(0, text);
        return;
    }
    on_slot_showToastView(0, (teaching ? tr("Teacher has been changed to %1") : tr("Host has been changed to %1"))
                                 .arg(m_services->participantName(userId)));
}

void LeftPanelView::onApplyJoinRequest(QSharedPointer<ApplyUserInfo> applier)
{
    // The role is checked when the posted call runs, so someone who stopped being host in the
    // meantime is not told.
    if (!applier || !m_services->isMeHost()) return;
    on_slot_showToastView(0, tr("IDS_SOMEONE_APPLY_LINK").arg(applier->userName));
}

void LeftPanelView::onHostMuteAllAudio(bool allMuted, bool allowUnmuteBySelf)
{
    // Told before the host check below, so the host's own gallery follows the switch too.
    if (m_video) m_video->onHostMuteAllAudio(allMuted, allowUnmuteBySelf);
    // The host's own room-wide switch tells the host nothing.
    if (m_services->isMeHost()) return;
    const bool meeting = m_services->roomMode() == 1;
    // The mute is announced to everyone but the host, its removal just to those on stage. Mode 1
    // says "Host", every other mode "Teacher".
    if (allMuted)
        emit sgnPopupToast(0, meeting ? tr("Host has set all mutes") : tr("Teacher has set all mutes"));
    else if (m_services->isLocalOnStage())
        emit sgnPopupToast(0, meeting ? tr("Host has removed all muting") : tr("Teacher has removed all muting"));
}

void LeftPanelView::onUserVideoStatusNotification(const QString& userId, const QString&, bool off, bool byHost)
{
    // Only our own camera matters here; other users' events end at this line.
    if (!m_services->isMySelf(userId)) return;
    AppData* appData = Singleton<AppData>::instance();
    if (byHost) {
        // The host's action settles an open camera request, whichever way the camera went.
        closeDialog(m_pVideoRequestDlg);
        // With several cameras the host's "off" stops all of them.
        if (off && appData->multiCameraEnabled) m_services->muteLocalVideo(true);
        emit sgnPopupToast(0, (off ? tr("Your camera has been closed by %1") : tr("Your camera has been opened by %1"))
                                  .arg(roleWord()));
    }
    if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(true);
    // The event names one camera; with several, the user's video is on while any of them sends.
    appData->selfVideoMuted = !m_services->isMyVideoOn();
}
