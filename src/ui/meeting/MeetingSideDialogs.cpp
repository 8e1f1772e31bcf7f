// The meeting window's side dialogs opened from the bars and menus: renaming a participant, the
// settings, the invitation and the join requests. Main thread.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "AppData.h"
#include "ChatPanel.h"
#include "ConferenceManager.h"
#include "LeftPanelView.h"
#include "MeetingApplyJoinListView.h"
#include "MeetingBreakoutFlow.h"
#include "MeetingChatView.h"
#include "MeetingDialog.h"
#include "MeetingInvitationDialog.h"
#include "MeetingMainWindow.h"
#include "MeetingMenuManager.h"
#include "MeetingServices.h"
#include "MeetingToastManager.h"
#include "NameChangeDialog.h"
#include "RosterListView.h"
#include "RosterPanel.h"
#include "TitleBarView.h"
#include "base/FramelessHelper.h"
#include "analytics/SensorsDataInMeeting.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/HeapModal.h"
#include "SettingsDialog.h"
#include "hubs/QMeetingService.h"
#include "hubs/QUIService.h"
#include "hubs/RosterService.h"
#include "hubs/StudentInfo.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

}  // namespace

// Wires the service and title bar signals to this window's slots. None of the connections asks for
// Qt::UniqueConnection, so a second call on the same window would run each slot twice per signal.
// The title bar has to exist by now: its two connections are skipped when the pointer is null and
// are not retried here.
void MeetingMainWindow::connectSideDialogs()
{
    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::settingBtnClicked, this, &MeetingMainWindow::onSettingBtnClicked);
        connect(ui, &QUIService::inviteBtnClicked, this, &MeetingMainWindow::onInviteDlgBtnClicked);
        connect(ui, &QUIService::showApplyJoinViewMenuClicked, this, &MeetingMainWindow::onApplyJoinPanelBtnClicked);
        connect(ui, &QUIService::SgnModifyNickName, this, &MeetingMainWindow::onModifyNickName);
        if (m_pTitleBarView)
            connect(ui, &QUIService::meetingDurationShownBtnClicked, m_pTitleBarView, &TitleBarView::showMeetingTime);
    }
    if (QMeetingService* meeting = QMeetingService::getInstance())
        connect(meeting, &QMeetingService::sgnRoomModeChanged, this, &MeetingMainWindow::onRoomModeReceived);
    // The mode travels in two halves: onRoomModeReceived passes a mode from the meeting to the
    // title bar, while the window is reshaped in onRoomModeChosen, which runs on the title bar's
    // modeChanged.
    if (m_pTitleBarView) connect(m_pTitleBarView, &TitleBarView::modeChanged, this, &MeetingMainWindow::onRoomModeChosen);
    connect(Singleton<MeetingMenuManager>::instance(), &MeetingMenuManager::sigChangeNickName, this,
            &MeetingMainWindow::onNameChangedMenuClick);
    // The roster service is reached as a plain QObject, so its signals are matched by text at run
    // time. The lookup needs the normalised signature, without spaces, const or references; a
    // signature that isn't found simply leaves the slot unconnected.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_userRoleChanged(QString)") >= 0)
        connect(roster, SIGNAL(sig_userRoleChanged(QString)), this, SLOT(onRoleChangeNotification(QString)));
    // A renamed slot or changed parameter still compiles here and only fails when connect runs, so
    // the SLOT texts must follow the declarations.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance())) {
        if (roster->metaObject()->indexOfSignal("sig_userJoin(QSharedPointer<StudentInfo>)") >= 0)
            connect(roster, SIGNAL(sig_userJoin(QSharedPointer<StudentInfo>)), this,
                    SLOT(onUserJoinNotification(QSharedPointer<StudentInfo>)));
        if (roster->metaObject()->indexOfSignal("sig_userLeave(QString,QSharedPointer<StudentInfo>)") >= 0)
            connect(roster, SIGNAL(sig_userLeave(QString, QSharedPointer<StudentInfo>)), this,
                    SLOT(onUserLeaveNotification(QString, QSharedPointer<StudentInfo>)));
        // Queued, unlike the other roster signals: the slot runs from the event loop after the
        // emitter has returned, with copies of both strings.
        if (roster->metaObject()->indexOfSignal("sig_nameChanged(QString,QString)") >= 0)
            connect(roster, SIGNAL(sig_nameChanged(QString, QString)), this,
                    SLOT(onNameChangeNotification(QString, QString)), Qt::QueuedConnection);
    }
}

// Asks for the new name in a modal dialog, then passes it on. The dialog runs its own event loop,
// so this window may be destroyed before the call returns; no member may be touched until the
// guard below has been checked.
void MeetingMainWindow::onNameChangedMenuClick(const QString& userId, const QString& name, QWidget* parent)
{
    log(3, QStringLiteral("onNameChangedMenuClick"));
    QPointer<MeetingMainWindow> self(this);
    auto* dialog = new NameChangeDialog(name, parent ? parent : this);
    log(2, QStringLiteral("[%1]:popup dialog[name change].").arg(QStringLiteral("onNameChangedMenuClick")));
    QString newName;
    // The name is read in the callback, while the dialog is still there to be asked; afterwards
    // the dialog pointer is not used again.
    const std::optional<int> answer =
        execHeapModal(dialog, [&](NameChangeDialog& d) { newName = d.getNewName().trimmed(); });
    // An empty optional also compares unequal to 1, so a dialog that ended without an answer is
    // treated like a cancelled one.
    if (!self || answer != 1) return;
    // The name was trimmed before this test: "  Ann " is sent as "Ann", while three spaces become
    // empty and give the toast without a rename.
    if (newName.isEmpty()) {
        m_services->showToast(0, tr("The nickname cannot be spaces."));
        return;
    }
    m_services->changeNickName(userId, newName);
}

// The same rename for a name that was already typed elsewhere: no dialog, but the same trimming
// and the same refusal of a blank name.
void MeetingMainWindow::onModifyNickName(const QString& userId, const QString& name)
{
    const QString newName = name.trimmed();
    if (newName.isEmpty()) {
        m_services->showToast(0, tr("The nickname cannot be spaces."));
        return;
    }
    m_services->changeNickName(userId, newName);
    // Decides which usage event is sent: an own rename goes without a user id, a rename of
    // somebody else carries that participant's id.
    const bool self = m_services->isMySelf(userId);
    SensorsDataInMeeting::addEventValue(self ? "com_meeting_change_name" : "com_meeting_host_change_name",
                                        self ? std::string() : userId.toStdString(), "data", newName.toStdString());
}

// Takes a mode set elsewhere. With mode 1 in use, a locked 2 is applied through the services at
// once, but an unlocked 2 is only handed to the title bar. A mode equal to the current one changes
// nothing in either case.
void MeetingMainWindow::onRoomModeReceived(int mode, bool locked)
{
    if (locked) {
        // After a rejoin meanwhile the notice would be the old session's.
        if (!m_services->isMeHost())
            LeftPanelView::postToSession(this,
                                         [this] { onSlotShowToast(0, tr("IDS_MODE_BE_LOCKED_BY_HOST")); });
        // Compared only after the notice is posted, so participants hear of a lock even when it
        // fixes the mode they already have.
        if (mode == m_services->roomMode()) return;
        m_services->applyRoomMode(mode);
    } else if (mode == m_services->roomMode()) {
        return;
    }
    // Our own share keeps the room as it is.
    if (m_services->isSelfSharing()) return;
    if (m_pTitleBarView) m_pTitleBarView->onRecvModeChanged(mode, locked);
}

// Reshapes the window for the mode: 2 is a class, any other value is handled as a meeting. The
// sync flag goes no further than the usage event here.
void MeetingMainWindow::onRoomModeChosen(int mode, bool sync)
{
    SensorsDataInMeeting::addEventValue3("com_meeting_change_mode", "app_mode",
                                         std::string(mode == 2 ? "class" : "meeting"), "", std::string(), "sync",
                                         int(sync));
    emit sgnCloseModalDlg();
    m_bKeepRatio = mode == 2;
    if (framelessHelper) {
        // A class keeps its aspect ratio and is not resized from the left edge.
        framelessHelper->setRatioOnResize(mode == 2);
        framelessHelper->setResizableOnLeftEdge(mode != 2);
    }
    onFullScreenBtnClicked(false, false);
    if (m_pLeftPanelView) {
        m_pLeftPanelView->onMeetingModeChanged(mode);
        m_pLeftPanelView->changeVideoLayout(Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(mode));
    }
    if (MeetingChatView* chat = ChatPanel::view()) chat->onMeetingModeChanged(mode);
    if (RosterListView* list = RosterPanel::view()) list->onMeetingModeChanged();
    // Comes after the ratio flag, the frame and the panel's layout have been set, so the window is
    // not sized while they still hold the old mode.
    resizeWidget();
    if (m_pLiveSettingDialog) m_pLiveSettingDialog->close();
    // window() gives the top-level window the chat sits in, so this hides it both inside its
    // dialog and when popped out. Chat, roster and join requests are hidden rather than closed.
    if (MeetingChatView* chat = ChatPanel::view()) chat->window()->hide();
    if (QDialog* roster = RosterPanel::dialog()) roster->hide();
    if (m_pApplyJoinDlg) m_pApplyJoinDlg->hide();
    m_services->updateLiveStreamStatus();
}

void MeetingMainWindow::onSettingBtnClicked(int index)
{
    log(3, QStringLiteral("onSettingBtnClicked"));
    // Casting a null pointer gives null, so the first opening and one after a close take the same
    // branch. The connection is made in that branch too, which keeps it to one per dialog however
    // often the button is clicked.
    auto* dialog = qobject_cast<SettingsDialog*>(m_pSettingsDlg.data());
    if (!dialog) {
        // It deletes itself on close: the next click makes a new one.
        dialog = new SettingsDialog(this);
        m_pSettingsDlg = dialog;
        connect(this, &MeetingMainWindow::sgnTurnOffVirtualBG, dialog, &SettingsDialog::onVirtualBGVideoPlayEvent);
    }
    // Set on an open dialog as well, so a second click with another index moves it to that page.
    dialog->setCurrPageIndex(index);
    dialog->show();
    dialog->raise();
}

void MeetingMainWindow::onInviteDlgBtnClicked()
{
    log(3, QStringLiteral("onInviteDlgBtnClicked"));
    // Made on the first click and reused while the pointer is set; showNormal also brings it back
    // when it was minimised.
    if (!m_pInviteDlg) m_pInviteDlg = new MeetingInvitationDialog(this);
    m_pInviteDlg->showNormal();
    m_pInviteDlg->raise();
    setDialogCenter(m_pInviteDlg, nullptr);
    SensorsDataInMeeting::addEventValue("com_meeting_invite", "", "type", std::string("link"));
}

void MeetingMainWindow::onApplyJoinPanelBtnClicked()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("onApplyJoinPanelBtnClicked")));
    auto* dialog = qobject_cast<MeetingDialog*>(m_pApplyJoinDlg.data());
    if (!dialog) {
        // The view starts without a parent and is handed to the dialog. Title changes and size are
        // set up only on creation, so a size the user chose survives hiding, while the position is
        // centred at every opening.
        auto* view = new MeetingApplyJoinListView(nullptr);
        dialog = new MeetingDialog(view, QCoreApplication::translate("MeetingApplyJoinListView", "ApplyJoinList"), this, false);
        // Qt::Window makes it a window of its own although it has a parent, and the customised
        // hints leave only the close button. Changing the flags hides a visible widget, so this
        // stays ahead of setVisible.
        dialog->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        dialog->setChatWndStyle();
        dialog->resize(500, 560);
        connect(view, SIGNAL(sig_titleChanged(QString)), dialog, SLOT(onSlotSetTitleText(QString)));
        m_pApplyJoinDlg = dialog;
    }
    dialog->setVisible(true);
    dialog->raise();
    setDialogCenter(dialog, this);
}

// Runs for a role change of any participant. The first part is for everyone, the middle only for
// our own change, and the end only when we are not the host.
void MeetingMainWindow::onRoleChangeNotification(const QString& userId)
{
    const int status = int(ConferenceManager::getInstance()->getMeetingStatus());
    // In these two statuses the change is dropped before m_bWasHost is refreshed, so the flag
    // keeps its earlier value.
    if (status == 7 || status == 4) return;
    m_bWasHost = m_services->isMeHost();
    log(2, QStringLiteral("[%1] userid:%2").arg(QStringLiteral("onRoleChangeNotification"), userId));
    // The chat window's extend button is the host's.
    if (m_pChatDialog)
        QMetaObject::invokeMethod(m_pChatDialog, "onExtendButtonShowed", Qt::QueuedConnection,
                                  Q_ARG(bool, m_services->isMeHost()));
    if (m_pLeftPanelView) m_pLeftPanelView->onHostChangeNotification(userId);
    if (MeetingChatView* chat = ChatPanel::view()) chat->onHostChangeNotification(userId);
    // We hold the role now, so the offer to take it back has no purpose.
    if (m_pReclaimDialog && m_services->isMeHost()) m_pReclaimDialog->close();
    if (m_services->isMySelf(userId)) {
        // The live stream's hold on the window belongs to the old role.
        if (m_pLiveTimer && m_pLiveTimer->isActive()) m_pLiveTimer->stop();
        if (framelessHelper) framelessHelper->setWidgetCanMoveOutsideScreen(true);
        log(3, QStringLiteral("onRoleChangeNotification, my role has changed."));
        // With the window as context the delayed call is dropped if the window is destroyed within
        // the 200 ms.
        QTimer::singleShot(200, this, [this] { m_services->updateLiveStreamStatus(); });
        if (m_pBreakoutFlow) m_pBreakoutFlow->onOwnRoleChanged();
        // The exit options are the host's, or a participant's the rooms let go back.
        if (!m_services->inBreakoutRoom() || !(m_services->canGoBackToMain() || m_services->isMeHost()))
            closeExitOptionDlg();
    }
    // The host is done here. What follows also runs for a non-host when somebody else's role
    // changed, so it has to cope with nothing being open.
    if (m_services->isMeHost()) {
        // A request to speak is the host's to answer; a new host answers it anew.
        if (QWidget* box = GetMessageBoxPtr(QStringLiteral("MuteRequestToSpeak"))) box->close();
        return;
    }
    // The join requests, the raised hands and the cloud-recording questions are the host's business.
    closeHostRecordPrompts();
    if (m_pApplyJoinDlg) m_pApplyJoinDlg->setVisible(false);
    if (m_pLiveSettingDialog) m_pLiveSettingDialog->close();
    if (auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance())) toasts->closeHandRaisingToast();
}

// Returns the chat dialog, creating it when there is none. The chat module must be enabled; the
// caller checks that first.
MeetingDialog* MeetingMainWindow::makeChatDialog()
{
    MeetingChatView* chat = ChatPanel::make();
    auto* dialog = qobject_cast<MeetingDialog*>(m_pChatDialog.data());
    if (!dialog) {
        dialog = new MeetingDialog(chat, QCoreApplication::translate("MeetingChatView", "Chat"), this, true);
        dialog->setChatWndStyle();
        dialog->resize(500, 520);
        connect(chat, &MeetingChatView::sig_popup, dialog, &MeetingDialog::onSetAlwaysOnTop);
        // Role changes reach only a dialog that already exists, so a new one has to be told the
        // current role here.
        dialog->onExtendButtonShowed(m_services->isMeHost());
        m_pChatDialog = dialog;
    }
    return dialog;
}

void MeetingMainWindow::onChatPanelBtnClicked()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("onChatPanelBtnClicked")));
    // A meeting without the chat module has no chat to open, whoever asks.
    if (!ChatPanel::enabled()) return;
    // Must come before the view is fetched: the view is used below without a null check.
    MeetingDialog* dialog = makeChatDialog();
    MeetingChatView* chat = ChatPanel::view();
    if (chat->window() != dialog) {
        // Popped out on top: the chat is a window of its own then.
        chat->window()->showNormal();
        chat->window()->raise();
    } else if (dialog->isMaximized()) {
        // Keeps a maximised chat maximised; the branch below would shrink it back to 500 by 520
        // and centre it.
        dialog->showMaximized();
    } else {
        dialog->resize(500, 520);
        dialog->showNormal();
        dialog->raise();
        setDialogCenter(dialog, this);
    }
    // Reached from all three branches, since each brings the chat to the user.
    Singleton<AppData>::instance()->unreadChatCount = 0;
    SensorsDataInMeeting::addEvent("com_meeting_view_chat_message");
}

void MeetingMainWindow::onNameChangeNotification(const QString& userId, const QString& userName)
{
    if (m_pLeftPanelView) m_pLeftPanelView->onNameChangeNotification(userId, userName);
    if (MeetingChatView* chat = ChatPanel::view()) chat->onNameChangeNotification(userId, userName);
}

// Shows, refreshes or withdraws the offer and may be called repeatedly. It needs three things: we
// created the meeting, we are not the host, and the host's name is known.
void MeetingMainWindow::offerReclaim()
{
    // The creator may take the role back from whoever hosts.
    const QString host = m_services->hostName();
    if (!m_services->isMeCreator() || m_services->isMeHost() || host.isEmpty()) {
        // A rejoin tells no role change: an offer left open from before goes here.
        if (m_pReclaimDialog) m_pReclaimDialog->close();
        return;
    }
    if (!m_pReclaimDialog) {
        auto* dialog = new ReclaimDialog(this, host);
        // Connected only when the dialog is made, so a reused offer still asks for the role once
        // per acceptance.
        connect(dialog, &ReclaimDialog::sgnAccepted, this, [this] { m_services->reclaimHost(); });
        m_pReclaimDialog = dialog;
    } else if (auto* open = qobject_cast<ReclaimDialog*>(m_pReclaimDialog.data())) {
        // An offer still open from an earlier start: the host and the room mode may have changed since.
        open->setHostName(host);
    }
    m_pReclaimDialog->setFixedSize(450, 250);
    m_pReclaimDialog->setVisible(true);
}

void MeetingMainWindow::onUserJoinNotification(QSharedPointer<StudentInfo> record)
{
    // Our own record only refreshes the host flag; the panel and the chat are told about other
    // participants alone.
    if (record && record->myself) m_bWasHost = m_services->isMeHost();
    if (!record || record->myself) return;
    log(3, QStringLiteral("[%1],user join[%2].").arg(QStringLiteral("onUserJoinNotification"), record->userId));
    if (m_pLeftPanelView)
        m_pLeftPanelView->onUserJoinNotification(record->userId, record->thirdPartyUid, m_services->isInMeeting());
    if (MeetingChatView* chat = ChatPanel::view()) chat->onUserJoinNotification(record->userId);
}

// While breakout rooms are open every leave is passed on as a possible move, whatever its cause.
// The record may be null, in which case the live stream status is left as it is.
void MeetingMainWindow::onUserLeaveNotification(const QString& userId, QSharedPointer<StudentInfo> info)
{
    log(3, QStringLiteral("[%1],user leave[%2].").arg(QStringLiteral("onUserLeaveNotification"), userId));
    // The rooms' moves look like leaves to the room we are in.
    const bool mayHaveMoved = m_pBreakoutFlow && m_pBreakoutFlow->roomsOpen();
    if (m_pLeftPanelView) m_pLeftPanelView->onUserLeaveNotification(userId, info, mayHaveMoved);
    // The host's going may end the live stream.
    if (info && info->host) m_services->updateLiveStreamStatus();
}
