#include "MeetingMainWindow.h"

#include "MacHelper.h"
#include "util/Utils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QGuiApplication>
#include <QShowEvent>
#include <QWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "AppData.h"
#include "analytics/SensorsDataInMeeting.h"
#include "base/FramelessHelper.h"
#include "ConferenceManager.h"
#include "BreakoutCoordinator.h"
#include "LeftPanelView.h"
#include "MeetingBreakoutFlow.h"
#include "MeetingMenuManager.h"
#include "MenuManagerMac.h"
#include "ShareContainer.h"
#include "VideoContainer.h"
#include "MeetingToastManager.h"
#include "MeetingServices.h"
#include "LocalRecordService.h"
#include "TitleBarView.h"
#include "VideoLayouts.h"
#include "hubs/PluginMgr.h"
#include "hubs/QMeetingService.h"
#include "hubs/QUIService.h"
#include <BreakoutRoom.h>
#include <ChatPanel.h>
#include <MeetingChatView.h>
#include <DeviceDetect.h>
#include <dialogs/HeapModal.h>
#include <MeetingDialog.h>
#include <RosterPanel.h>
#include "labels/WarningBoard.h"
#include "labels/ZUVBackgroundWidget.h"
#include "labels/ZUVLoadingWidget.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"

#include <utility>

namespace {

QPointer<MeetingMainWindow>& currentWindow()
{
    static QPointer<MeetingMainWindow> window;
    return window;
}

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

// Runs `fn` on the main thread against the meeting window of that moment, unless a rejoin or a
// window's close came between: the work belongs to the meeting it was queued in.
void onMainWindow(std::function<void(MeetingMainWindow*)> fn)
{
    LeftPanelView::postToSession(qApp, [fn = std::move(fn)] {
        if (MeetingMainWindow* w = MeetingMainWindow::current()) fn(w);
    });
}

}  // namespace

namespace {

// The tiles open their more menus, and the share caption its zoom menu, through the menu manager.
void installTileMenus()
{
    TileFacts& facts = TileFacts::current();
    if (!facts.showMoreMenu)
        facts.showMoreMenu = [](QWidget* tile, bool share, const QString& streamId, const QString& uid,
                                QPushButton* button, QPoint anchor) {
            MeetingMenuManager* menus = Singleton<MeetingMenuManager>::instance();
            if (share)
                menus->showShareMoreMenu(streamId.toStdWString(), uid.toStdWString(), tile, button, anchor);
            else
                menus->showVideoMoreMenu(streamId.toStdWString(), uid.toStdWString(), tile, button, anchor);
        };
    ShareTileFacts& share = ShareTileFacts::current();
    if (!share.showZoomMenu)
        share.showZoomMenu = [](QWidget* bar, QToolButton* button, QPoint point, int current) {
            Singleton<MeetingMenuManager>::instance()->showShareVideoZoomMenu(bar, button, point, current);
        };
}

}  // namespace

MeetingMainWindow* MeetingMainWindow::current()
{
    return currentWindow();
}

MeetingMainWindow::MeetingMainWindow(std::unique_ptr<MeetingServices> services, QWidget* parent)
    : ZUVMainWidget(parent), m_services(services ? std::move(services) : makeDefaultMeetingServices())
{
    setObjectName("MeetingMainWindow");
    setEnabled(false);
    resize(1280, 756);
    Singleton<AppData>::instance()->modalWidgetParent = this;
    // Each meeting window hears the participants' recording requests again.
    Singleton<AppData>::instance()->ignoreCloudRecordRequests = false;
    // Nor is it in full screen, whatever the last window was in when it went: a share from someone
    // else would keep the grid, as if full screen had its speakers floating already.
    Singleton<AppData>::instance()->fullScreen = false;
    currentWindow() = this;
    initWidgets();
    m_services->resetMeetingServices();
    connectHubs();
}

MeetingMainWindow::~MeetingMainWindow()
{
    AppData* appData = Singleton<AppData>::instance();
    if (appData->modalWidgetParent == this) appData->modalWidgetParent = nullptr;
    if (auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance()))
        toasts->setParent(QRect(), nullptr);
    // The left panel goes first: it stops SDK events before the services it calls go.
    delete m_pLeftPanelView;
    m_pLeftPanelView = nullptr;
}

QWidget* MeetingMainWindow::warningBoard() const
{
    return m_pWarningBoard;
}
QWidget* MeetingMainWindow::backgroundWidget() const
{
    return m_pBkWidget;
}

void MeetingMainWindow::initWidgets()
{
    // Toasts are placed over this window.
    if (auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance()))
        toasts->setParent(QRect(), this);
    m_pBkWidget = new ZUVBackgroundWidget(this);
    m_pBkWidget->setAttribute(Qt::WA_MouseTracking);
    Singleton<AppData>::instance()->contentWidget = m_pBkWidget;
    auto* layout = new QVBoxLayout(m_pBkWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    m_pBkWidget->setGeometry(0, 0, width(), height());

    m_pTitleBarView = new TitleBarView(this);
    m_pTitleBarView->setVisible(false);
    installEventFilter(m_pTitleBarView);  // Escape swallowed, a close may be refused
    layout->addWidget(m_pTitleBarView);
    layout->addStretch(1);
    connect(m_pTitleBarView, &TitleBarView::fullScreen, this,
            [this](bool full) { onFullScreenBtnClicked(full); });
    connect(m_pTitleBarView, &TitleBarView::layoutChanged, this, [this](int mode) {
        if (!m_pLeftPanelView) return;
        m_pLeftPanelView->changeVideoLayout(mode);
        SensorsDataInMeeting::addEventValue("com_meeting_change_view", "", "view_mode",
                                            std::string(mode == 1 ? "lecturer" : "gallery"));
    });

    m_pWarningBoard = new WarningBoard(this);
    m_pWarningBoard->hide();
    m_pBkWidget->stackUnder(m_pWarningBoard);

    m_pLeftPanelView = new LeftPanelView(m_pBkWidget, m_services.get());
    m_pBkWidget->installEventFilter(m_pLeftPanelView);
    installEventFilter(m_pLeftPanelView);
    // The conference manager's share region follows the window (no region to keep on this desktop).
    for (auto moved : {&ZUVMainWidget::moved, &ZUVMainWidget::resized})
        connect(this, moved, this, [] { ConferenceManager::getInstance()->updateShareRegion(); });
    // A full screen the window manager enters or leaves by itself: the title bar, the panel and the
    // kept flag follow the window.
    connect(this, &ZUVMainWidget::windowStateChanged, this, &MeetingMainWindow::followFullScreen);
    // A minimised class pauses its live stream; shown again, it resumes. A share streams on.
    connect(this, &ZUVMainWidget::windowStateChanged, this, [this] {
        if (!m_services->isMeetingInSharing() && m_services->roomMode() != 1)
            m_services->pauseLiveStream(isMinimized());
    });
    // Moved to another screen in full screen: it comes to the front there once the move settled.
    connect(this, &ZUVMainWidget::screenChanged, this, [this](QScreen*) {
        if (!isVisible()) return;
        QTimer::singleShot(500, this, [this] {
            if (!isFullScreen()) return;
            raise();
            activateWindow();
        });
    });
    connect(
        m_pLeftPanelView, &LeftPanelView::sgnEnterFullscreen, this,
        [this](bool full) { onFullScreenBtnClicked(full); }, Qt::QueuedConnection);

    m_pLoadingWidget = new ZUVLoadingWidget(this);
    m_pLoadingWidget->setAnimation(":/res/loading/logo.gif", ":/res/loading/");
    m_pLoadingWidget->setGeometry(m_pBkWidget->geometry());
    m_pBkWidget->stackUnder(m_pLoadingWidget);
    m_pLoadingWidget->show();
    m_pLoadingWidget->raise();
    setAttribute(Qt::WA_MouseTracking);
    connect(
        this, &ZUVMainWidget::visibleChanged, this,
        [this](bool visible) {
            if (!m_pLeftPanelView) return;
            m_pLeftPanelView->setVisible(visible && m_bJoined);
            m_pLeftPanelView->raise();
        },
        Qt::QueuedConnection);
    initBreakoutRooms();
    installTileMenus();
}

void MeetingMainWindow::initBreakoutRooms()
{
    m_pBreakoutFlow = new MeetingBreakoutFlow(this, BreakoutCoordinator::instance(), m_services->breakoutFlowRoad());
}

void MeetingMainWindow::connectHubs()
{
    // Hub signals are connected by name: a hub of an older layer may not carry them all.
    auto connectByName = [this](QObject* hub, const char* signal, const char* slot) {
        if (!hub) return;
        const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
        if (hub->metaObject()->indexOfSignal(normalized) < 0) return;
        connect(hub, signal, this, slot);
    };
    QMeetingService* meeting = QMeetingService::getInstance();
    connectByName(meeting, SIGNAL(meetingStatusChanged(int, QString, int)),
                  SLOT(onSlotMeetingStatusChanged(int, QString, int)));
    connectByName(meeting, SIGNAL(meetingError(int, QString)), SLOT(onSlotMeetingError(int, QString)));
    if (meeting)
        connect(meeting, &QMeetingService::textMessageReceived, this,
                &MeetingMainWindow::onSlotTextMessageReceived);
    QUIService* ui = QUIService::getInstance();
    connectByName(ui, SIGNAL(SgnClosedBtnClicked(QPoint, int, bool)), SLOT(onCloseBtnClicked()));
    connectByName(ui, SIGNAL(endMeetingBtnClicked()), SLOT(onCloseBtnClicked()));
    if (ui)
        connect(ui, &QUIService::SgnShowMeetingDetails, this, [this](QPoint pos, int offset, int align) {
            if (m_pTitleBarView) m_pTitleBarView->showDetailsView(pos, offset, Qt::Alignment(align));
        }, Qt::QueuedConnection);
    // The participant list, the chat and the breakout page open on the hubs' commands.
    RosterPanel::install(this);
    ChatPanel::install(this, [this] { onChatPanelBtnClicked(); });
    // A tool list that comes after the start (its fetch outlasted the join's wait) may bring the
    // chat: made then, as the start would have.
    connect(PluginMgr::events(), &PluginMgrEvents::loaded, this, [this] {
        if (m_bJoined && !m_pChatDialog && ChatPanel::enabled()) makeChatDialog();
    });
    BreakoutRoom::install(this);
    connectPromptHubs();
}

void MeetingMainWindow::onSlotMeetingStatusChanged(int status, const QString& text, int code)
{
    log(3, QStringLiteral("[onSlotMeetingStatusChanged],receive meeting status changed [%1]").arg(status));
    const bool teaching = m_services->roomMode() == 2;
    switch (status) {
        case 3:
            if (m_services->isReconnecting()) {
                // Back before anyone hears it: the resynchronisation the panels start sends what
                // the board held while the link was away only once the link counts as back, and
                // it must leave before the stored state is asked for, or the board's reset at the
                // history's begin wipes it from the drawer's own board.
                m_services->setReconnecting(false);
                if (m_pLeftPanelView) m_pLeftPanelView->onMeetingReconnected();
                if (m_pBreakoutFlow) m_pBreakoutFlow->onReconnected();
                if (m_pWarningBoard) m_pWarningBoard->hide();
                if (QMeetingService* meeting = QMeetingService::getInstance()) emit meeting->meetingReconnected(true);
                m_services->showToast(6, tr("Network reconnect successfully"));
            } else {
                onMeetingStarted();
            }
            m_services->setReconnecting(false);
            break;
        case 5:
            if (m_pWarningBoard) {
                m_pWarningBoard->setVisible(true);
                m_pWarningBoard->raise();
            }
            m_services->setReconnecting(true);
            break;
        case 6:
            onMeetingFailed(text, code);
            break;
        case 7:
            onMeetingEnded(code);
            break;
        case 9:
            m_services->showToast(0, teaching ? tr("Class is locked") : tr("Meeting is locked"));
            break;
        case 10:
            m_services->showToast(0, teaching ? tr("Class is unlocked") : tr("Meeting is unlocked"));
            break;
        default:
            break;
    }
}

void MeetingMainWindow::onMeetingStarted()
{
    Singleton<AppData>::instance()->reset();
    m_bJoined = true;
    m_bRejoining = false;
    m_services->onJoinedSuccess();
    // Never more per page than the meeting allows.
    const int g = m_services->configuredMaxPerPage();
    const int m = m_services->meetingMaxPerPage();
    if (g > m)
        m_services->maxMemberPerPageChanged(std::min(g, m));
    else if (g != 9)
        m_services->maxMemberPerPageChanged(m);
    if (m_pTitleBarView) m_pTitleBarView->onMeetingStarted();
    if (m_pLeftPanelView) m_pLeftPanelView->onMeetingStarted();
    // Made now and kept hidden until opened: its pages load and the chat room is ready from the
    // start, so the chat overlay shows before anyone opens the chat or writes.
    if (MeetingChatView* chat = ChatPanel::view()) chat->onMeetingStarted();
    if (ChatPanel::enabled()) makeChatDialog();
    if (auto* dialog = qobject_cast<MeetingDialog*>(m_pChatDialog.data()))
        dialog->onExtendButtonShowed(m_services->isMeHost());
    // The second screen serves a meeting only.
    if (m_services->isDualScreenEnabled()) {
        if (m_services->roomMode() == 1) {
            if (QUIService* ui = QUIService::getInstance()) emit ui->dualMonitorEnabledBtnClicked(true);
        } else {
            m_services->setDualScreenEnabled(false);
        }
    }
    if (m_pTitleBarView) m_pTitleBarView->setVisible(true);
    m_bKeepRatio = m_services->roomMode() == 2;
    if (framelessHelper) {
        // A resize begun on the joining window ends with the join: its band would outlive the drag.
        framelessHelper->hideRubberWidget();
        framelessHelper->setRatioOnResize(m_bKeepRatio);
    }
    resizeWidget();
    if (m_pLeftPanelView) m_pLeftPanelView->setVisible(true);
    const quint64 session = m_session;
    QTimer::singleShot(500, this, [this, session] {
        // A rejoin meanwhile shows its own overlay until its start.
        if (session == m_session && m_pLoadingWidget) m_pLoadingWidget->setVisible(false);
    });
    setEnabled(true);
    m_bWasHost = m_services->isMeHost();
    // A rejoin tells no role change: a question left open from before goes here.
    if (!m_bWasHost) closeHostRecordPrompts();
    initParticipantsList();
    QTimer::singleShot(1500, this, [this, session] {
        if (session != m_session) return;  // the dropped meeting's flags, host and speaker
        m_bMeetingStarted = true;
        onUserStartRecording(2, true);
        offerReclaim();
        if (m_services->isLocalSpeakerMute()) m_services->showToast(6, tr("Speaker device is muted"));
    });
    m_services->checkIfNeedAutoStartLive();
    QTimer::singleShot(3000, this, [this, session] {
        if (session == m_session) offerCloudRecord();
    });
    const QString meetingId = m_services->meetingId();
    m_services->setUsageMeetingId(meetingId);
    addLiveLinkJoinEvent(meetingId, {}, 1);
    if (isFullScreen()) showNormal();
    // No published cameras and no multi-camera mode are carried into a new meeting.
    MenuManagerMac().reset();
}

void MeetingMainWindow::onMeetingEnded(int reason)
{
    ++m_session;
    // A question still open is moot now; its own loop must not outlive the meeting.
    CloseModalWindow();
    if (m_pTitleBarView) m_pTitleBarView->setVisible(false);
    if (m_pLeftPanelView) m_pLeftPanelView->hideMeetingViews();
    Singleton<AppData>::instance()->meetingLeft = true;
    const bool teaching = m_services->roomMode() == 2;
    QString message;
    switch (reason) {
        case 1:
        case 2:
            if (!m_services->isMeHost() && !m_bWasHost) {
                if (teaching)
                    message = reason == 2 ? QApplication::tr("Class has been closed by host")
                                          : QApplication::tr("You have been removed by teacher");
                else
                    message = reason == 2 ? QApplication::tr("Meeting has been closed by host.")
                                          : QApplication::tr("You have been hung up by host");
            }
            break;
        case 7:
            // The client gave up reconnecting: the board must not go on saying it tries.
            if (m_pWarningBoard) m_pWarningBoard->hide();
            m_services->setReconnecting(false);
            m_bMeetingFinished = true;
            message = QApplication::tr("server interrupted");
            break;
        case 8:
            message = QApplication::tr("The meeting has been banned");
            break;
        case 9:
            // The bundle's own text; without it the program's, so the user still learns why.
            message = MacWidgetHelper::quitWhenSystemSleepHint();
            if (message.isEmpty()) message = QApplication::tr("The meeting was left because the computer went to sleep");
            break;
        case 10:
            if (m_pWarningBoard) m_pWarningBoard->hide();
            m_services->setReconnecting(false);
            rejoinMeeting();
            m_services->showToast(6, tr("Need rejoin meeting"));
            return;
        default:
            break;
    }
    if (!message.isEmpty()) {
        // The meeting is over: its recording must not run on while the box waits, nor for good
        // when the window goes under it.
        finishLocalRecord();
        // The box waits for the user; the program may close this window meanwhile (a quit).
        QPointer<MeetingMainWindow> self(this);
        m_services->showMessage(Singleton<AppData>::instance()->mainWindow(), message);
        if (!self) return;
    }
    leaveMeeting(0, QString());
}

void MeetingMainWindow::onMeetingFailed(const QString& text, int code)
{
    CloseModalWindow();
    if (m_pLoadingWidget) m_pLoadingWidget->setVisible(false);
    const QString translated =
        text.isEmpty() ? QString() : QApplication::translate("QApplication", text.toUtf8());
    QString failure = m_services->failText(code);
    log(3, QStringLiteral("[%1]:meeting error, errmsg=(%2), strTrLan(%3).")
               .arg(QStringLiteral("onMeetingFailed"), failure, translated));
    if (failure.isEmpty()) failure = QApplication::tr("failed to join the meeting");
    QString message = !translated.isEmpty() ? translated : text;
    if (message.isEmpty()) message = failure;
    m_bMeetingFinished = true;
    finishLocalRecord();
    QPointer<MeetingMainWindow> self(this);
    m_services->showMessage(this, message);
    if (!self) return;
    leaveMeeting(0, QString::number(code));
    addLiveLinkJoinEvent(m_services->meetingId(), failure, 0);
}

void MeetingMainWindow::addLiveLinkJoinEvent(const QString& meetingId, const QString& failure, int status)
{
    // Only a start from a live link reports how its join went.
    if (Singleton<AppData>::instance()->startType != 3) return;
    m_services->addUsageEvent4(QStringLiteral("com_meeting_live_link_join_meeting"), QStringLiteral("mid"), meetingId,
                               QStringLiteral("client_type"), QStringLiteral("mac"),
                               status ? QString() : QStringLiteral("reason"), failure, QStringLiteral("status"),
                               status);
}

void MeetingMainWindow::rejoinMeeting()
{
    const quint64 session = ++m_session;
    m_services->resetForRejoin();
    // Its raised hands are the dropped session's: its Please speak would put them on stage now.
    // So are the host's offers to open a tool: their tools are gone, and Open would do nothing.
    if (auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance())) {
        toasts->closeHandRaisingToast();
        toasts->dropOpenPluginTips();
    }
    if (m_pBreakoutFlow) m_pBreakoutFlow->onRejoin();
    if (m_pLeftPanelView) m_pLeftPanelView->reInit();
    if (m_pTitleBarView) {
        m_pTitleBarView->reInit();
        m_pTitleBarView->setVisible(true);
    }
    Singleton<AppData>::instance()->meetingLeft = false;
    setLoadingWidgetVisible(true);
    // The side windows belong to the meeting being left; the rejoined one opens them afresh.
    if (QDialog* roster = RosterPanel::dialog()) roster->hide();
    if (m_pApplyJoinDlg) m_pApplyJoinDlg->hide();
    if (m_pLiveSettingDialog) m_pLiveSettingDialog->close();
    m_bRejoining = true;
    // A close meanwhile has left the meeting: nothing to join again.
    QTimer::singleShot(1000, this, [this, session] {
        // One rejoin for a second drop within the second: the later one's.
        if (session == m_session && !m_bMeetingFinished) m_services->rejoin();
    });
}

void MeetingMainWindow::setLoadingWidgetVisible(bool visible, const QString& text)
{
    if (!m_pLoadingWidget) m_pLoadingWidget = new ZUVLoadingWidget(this);
    if (!visible) {
        m_pLoadingWidget->hide();
        return;
    }
    m_pLoadingWidget->setAnimation(":/res/loading/logo.gif", ":/res/loading/");
    m_pLoadingWidget->setLoadingText(text);
    m_pLoadingWidget->setGeometry(m_pBkWidget->geometry());
    m_pLoadingWidget->show();
    m_pLoadingWidget->raise();
}

void MeetingMainWindow::onCloseBtnClicked()
{
    log(3, "[onCloseBtnClicked], click close button.");
    close();
}

void MeetingMainWindow::closeEvent(QCloseEvent* event)
{
    log(2, "[MainWindow::closeEvent]");
    AppData* appData = Singleton<AppData>::instance();
    if (!appData->closeFlag || m_bForcedQuit) {
        event->accept();
        return;
    }
    if (m_services->isInMeeting() && m_bJoined) {
        if (!checkIfLeaveMeeting()) event->ignore();
    } else if (m_services->isReconnecting()) {
        if (!checkIfLeaveMeeting()) event->ignore();
    } else if ((isJoining() || m_bRejoining) && !appData->meetingLeft) {
        // The join, or the rejoin, may hang: closing cancels it rather than being ignored for good.
        log(3, "[closeEvent]:cancel the join.");
        m_bMeetingFinished = true;
        leaveMeeting(0, tr("Leave meeting"));
        event->ignore();
    } else {
        // A meeting left without this window (the breakout room's exit leaves at once): the
        // service closes it now, and its local recording is finished and converted here.
        if (appData->meetingLeft) finishLocalRecord();
        event->ignore();
    }
}

bool MeetingMainWindow::checkIfLeaveMeeting()
{
    if (m_services->inBreakoutRoom() && (m_services->canGoBackToMain() || m_services->isMeHost())) {
        m_services->showExitOptions(this);
        return false;
    }
    if (m_bMeetingFinished) return true;
    log(3, "[MeetingMainWindow::checkIfLeaveMeeting]: in.");
    // Every question below waits for the user; the window may be gone when it is answered.
    QPointer<MeetingMainWindow> self(this);
    const int valid = m_services->validParticipantCount();
    int hosts = m_services->hostCount();
    // The only host of a live meeting is asked first whether the live stream stops.
    if (m_services->isMeHost() && m_services->isInLiving() && valid >= 2 &&
        m_services->shouldStopLiveBeforeSetHost() && hosts == 1) {
        log(2, "[checkIfLeaveMeeting]:popup dialog[stop live].");
        const bool stop = m_services->askStopLive(Singleton<AppData>::instance()->mainWindow());
        if (!self) return false;
        if (stop) m_services->stopLive();
    }
    hosts = m_services->hostCount();
    int cmd = 0;
    bool confirmed = false;
    if (valid < 2) {
        confirmed = m_services->askClose(this, 0);
        if (!self) return false;
        cmd = m_services->isMeHost() ? 1 : 0;
    } else if (m_services->isMeHost() && hosts < 2) {
        confirmed = m_services->askLeave(this, cmd);
    } else {
        confirmed = m_services->askClose(this, 0);
        cmd = 0;
    }
    if (!self || !confirmed) return false;
    leaveMeeting(cmd, cmd == 1 ? QApplication::tr("Meeting is over") : QApplication::tr("Leave meeting"));
    return true;
}

void MeetingMainWindow::showDeviceTestWnd()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &MeetingMainWindow::showDeviceTestWnd, Qt::QueuedConnection);
        return;
    }
    auto* dialog = new DeviceDetect(this);
    log(2, QStringLiteral("[%1]:popup dialog[device test].").arg("showDeviceTestWnd"));
    execHeapModal(dialog, [](DeviceDetect& d) { d.close(); });
}

void MeetingMainWindow::showExitOptionDlg()
{
    if (!m_pExitOptionDlg) {
        m_pExitOptionDlg = new ExitOptionDlg(this);
        connect(m_pExitOptionDlg, &ExitOptionDlg::closed, this, [this] {
            // Let go at once: it is deleted later, and an opening meanwhile makes a new one.
            m_pExitOptionDlg = nullptr;
            if (QUIService* ui = QUIService::getInstance()) emit ui->SgnExitOptionDlgClosed();
        });
    }
    // It stays while another application is active.
    m_pExitOptionDlg->setCloseWhenNoActive(false);
    const QRect g = geometry();
    const QPoint at((g.left() + g.right()) / 2 - m_pExitOptionDlg->width() / 2,
                    (g.top() + g.bottom()) / 2 - m_pExitOptionDlg->height() / 2);
    m_pExitOptionDlg->show();
    m_pExitOptionDlg->move(at);
}

void MeetingMainWindow::closeExitOptionDlg()
{
    if (m_pExitOptionDlg) m_pExitOptionDlg->close();
}

void MeetingMainWindow::leaveMeeting(int cmd, const QString& reason)
{
    log(3, "leaveMeeting");
    AppData* appData = Singleton<AppData>::instance();
    if (!appData->leaveEventSent && m_bMeetingStarted) {
        if (cmd == 1)
            m_services->addUsageEvent(QStringLiteral("com_meeting_finish_meeting"), QStringLiteral("reason"), {});
        else
            m_services->addUsageEvent(QStringLiteral("com_meeting_leave_meeting"), QStringLiteral("reason"), reason);
        appData->leaveEventSent = true;
    }
    appData->meetingLeft = true;
    finishLocalRecord();
    if (m_pLeftPanelView) m_pLeftPanelView->handleMeetingLeave();
    m_services->leaveConference(cmd, reason);
    quitApplication();
}

void MeetingMainWindow::finishLocalRecord()
{
    QString name, folder;
    if (!m_services->takeLocalRecord(name, folder)) return;
    const QStringList args =
        MacHelper::transcoderArguments(name, folder, m_services->languageId(), m_services->logFolder());
    const QString program = transcoderProgram(Singleton<AppData>::instance()->applicationDirPath());
    // The recorder finishes its files on a worker: the transcoder starts once it reports stopped,
    // which may be after this window (and its services) have gone, so the record service starts it.
    LocalRecordService* record = m_services->recordService();
    m_services->stopLocalRecord([record, program, args] { record->startConversion(program, args); });
}

void MeetingMainWindow::quitApplication()
{
    log(3, "[MeetingMainWindow::quitApplication]");
    QMetaObject::invokeMethod(qApp, &closeMeetingWindows, Qt::QueuedConnection);
}

void MeetingMainWindow::closeMeetingWindows()
{
    // Every window the meeting opened gets its close request; the home window, shown again for a
    // user whose meeting ended, is not one of them: closing it means quitting the client.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() != QLatin1String("PreMeetingWC")) windows << w;
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible()) w->close();  // a close may have closed or deleted others
}

void MeetingMainWindow::forceQuit()
{
    if (std::exchange(m_bForcedQuit, true)) return;
    QString name, folder;
    if (m_services->takeLocalRecord(name, folder)) {
        // No time to wait for a transcode: finish the files and convert them at the next start.
        const QStringList args =
            MacHelper::transcoderArguments(name, folder, m_services->languageId(), m_services->logFolder());
        MeetingServices* services = m_services.get();
        services->stopLocalRecord({});
        services->rememberPendingTranscode(args);
    }
    m_services->leaveConference(0, QString());
}

void MeetingMainWindow::onSlotTextMessageReceived(const QString& senderId, const QString& message)
{
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8());
    if (!doc.isObject()) return;
    const QJsonValue data = doc.object().value("data");
    QJsonObject payload;
    if (data.isObject())
        payload = data.toObject();
    else if (data.isString() && !data.toString().isEmpty())
        payload = QJsonDocument::fromJson(data.toString().toUtf8()).object();
    if (payload.isEmpty()) return;
    const QString action = payload.value("action").toString();
    // Only the action is logged: the rest of a custom message is the participants' own.
    log(3, QStringLiteral("[onSlotTextMessageReceived]:receive text message event: %1.").arg(action));
    if (action.compare("request_record", Qt::CaseInsensitive) == 0) {
        if (!m_services->isMySelf(senderId) && m_services->isMeHost()) m_services->onRecordRequest(senderId);
    } else if (action.compare("deny_request_record", Qt::CaseInsensitive) == 0) {
        // A refusal counts only from the host.
        if (m_services->isCloudRecording() || m_services->isMySelf(senderId) ||
            !m_services->isUserHost(senderId))
            return;
        if (m_services->roomMode() == 2)
            m_services->showIdentifiedBox(this, "DlgDenyRecord1", QApplication::tr("Warning"),
                                          tr("Teacher refuse to start cloud recording"));
        else
            m_services->showIdentifiedBox(this, "DlgDenyRecord2", QApplication::tr("Warning"),
                                          tr("Host refuse to start cloud recording"));
    } else {
        // Everything else is for the participants' pages, notifications and tools.
        ChatPanel::onTextMessageReceived(senderId, payload);
    }
}

QString MeetingMainWindow::meetingErrorText(int code, const QString& message)
{
    // Codes whose fixed text stands in only for an empty message.
    auto orMessage = [&](const QString& fixed) { return message.isEmpty() ? fixed : message; };
    auto participant = [](const QString& name) { return name.isEmpty() ? tr("a participant") : name.left(20); };
    QString text;
    switch (code) {
        case 1:
            text = QApplication::tr("No playback device exists");
            break;
        case 2:
            text = QApplication::tr("No recording device exists");
            break;
        case 3:
            text = QApplication::tr("No camera device exists");
            break;
        case 5:
            text = QApplication::tr("You can't do this when other is sharing.");
            break;
        case 6:
            text = QApplication::tr("Already retry to sharing, please wait.");
            break;
        case 7:
            text = QApplication::tr("Retry to publish camera stream, please wait.");
            break;
        case 8:
            text = QApplication::tr("Failed to publish camera stream.");
            break;
        case 9:
            text = QApplication::tr("Failed to start sharing.");
            break;
        case 10:
            text = QApplication::tr("Local stream is creating, please wait.");
            break;
        case 11:
            text = QApplication::tr("Local stream is publishing, please wait.");
            break;
        case 12:
            text = orMessage(tr("Failed to start Live streaming."));
            break;
        case 13:
            text = tr("Failed to stop Live streaming.");
            break;
        case 14:
            text = tr("Failed to get free layouts data");
            break;
        case 15:
            text = tr("Failed to stage user, off stage someone first");
            break;
        case 16:
            text = tr("No permission to publish");
            break;
        case 17:
            text = tr("Failed to start camera");
            break;
        case 18:
            text = tr("No permission to access camera");
            break;
        case 19:
            text = tr("Mic error, please change the mic or upgrade the audio driver");
            break;
        case 20:
            text = tr("No permission to access microphone");
            break;
        case 21:
            text = tr("The meeting has been banned");
            break;
        case 22:
            text = orMessage(tr("Failed to start local record as network error, please retry later"));
            break;
        case 23:
            text = orMessage(tr("Failed to stop local record, please retry later"));
            break;
        case 24:
            text = orMessage(tr("Failed to start cloud record as network error, please retry later"));
            break;
        case 25:
            text = orMessage(tr("Failed to stop cloud record, please retry later"));
            break;
        case 26:
            text = tr("No enough storage space for cloud recording");
            break;
        case 28:
            text = orMessage(tr("Failed to expel user"));
            break;
        case 29:
            text = tr("Audio level too low");
            break;
        case 32:
            text = tr("Failed to mute all chats");
            break;
        case 33:
            text = tr("Failed to unmute all chats");
            break;
        // A stream that could not be sent or received again after its connection failed.
        case 35:
            text = tr("Your microphone could not be sent again. Others no longer hear you; the meeting goes on.");
            break;
        case 36:
            text = tr("Your camera could not be sent again. Others see your avatar; your sound still goes out.");
            break;
        case 37:
            text = tr("Your screen could not be shared again. The share has ended; the meeting goes on.");
            break;
        case 38:
            text = tr("Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on.");
            break;
        case 39:
            text = tr("The video of %1 could not be received again. You see the avatar; the meeting goes on.")
                       .arg(participant(message));
            break;
        case 40:
            text = tr("The sound of %1 could not be received again. The meeting goes on.").arg(participant(message));
            break;
        case 41:
            text = tr("The screen %1 shares could not be received again. The meeting goes on.")
                       .arg(participant(message));
            break;
        case 42:
            text = tr("Video and sound of the others could not be received again. The meeting goes on.");
            break;
        default:
            text = message;
            break;
    }
    return text.isEmpty() ? tr("Unknown error") : text;
}

void MeetingMainWindow::onSlotMeetingError(int error, const QString& message)
{
    // A stream lost for good names its participant by user id.
    const bool names = error >= 39 && error <= 41;
    const QString translated = names ? m_services->participantName(message)
                               : message.isEmpty()
                                   ? QString()
                                   : QApplication::translate("QApplication", message.toUtf8().constData());
    const QString text = meetingErrorText(error, translated);
    // Without a camera the own video goes off.
    if (error == 3) m_services->muteLocalVideo(true);
    if (error == 12 && m_services->isAutoLiveEnabled() && m_services->isMeHost()) {
        if (m_services->askRetryLive(this, text)) m_services->checkIfNeedAutoStartLive();
    } else if (error >= 22 && error <= 26) {
        m_services->showMessage(this, text);
    } else if (error == 19) {
        if (m_bMicErrorBoxShowing) return;
        m_bMicErrorBoxShowing = true;
        QPointer<MeetingMainWindow> self(this);
        m_services->showMessage(this, text);
        if (self) m_bMicErrorBoxShowing = false;
    } else {
        m_services->showToast(0, text);
    }
}

void MeetingMainWindow::onUserStartRecording(int kind, bool started)
{
    log(3, QStringLiteral("[onUserStartRecording]:kind:%1,started:%2.").arg(kind).arg(started ? 1 : 0));
    if (!started || !m_bMeetingStarted || m_services->isMeHost() || m_services->noPromptWhenOthersRecord())
        return;
    int type = 0;
    if (kind == 1)
        type = 4;
    else if (kind == 0)
        type = 3;
    else if (m_services->isCloudRecording())
        type = 4;
    else if (m_services->isOtherLocalRecording())
        type = 3;
    if (type == 0) return;
    QPointer<MeetingMainWindow> self(this);
    m_services->showRecordingPrompt(this, type, [self] {
        if (!self) return;
        // The notice outlives a hand-over of the host role: a host leaves as the Leave button
        // decides (an only host names a successor), once the notice has closed.
        if (self->m_services->isMeHost()) {
            QMetaObject::invokeMethod(
                self.data(), [self] { if (self) self->checkIfLeaveMeeting(); }, Qt::QueuedConnection);
            return;
        }
        self->leaveMeeting(0, "Leave meeting");
    });
}

void MeetingMainWindow::addParticipantInvited(const QString& userId, const QString& name,
                                              const QString& avatar)
{
    onMainWindow([userId, name, avatar](MeetingMainWindow* w) {
        if (w->m_pLeftPanelView) w->m_pLeftPanelView->onParticipantInvited(userId, name, avatar);
    });
}

void MeetingMainWindow::updateUserInviteStatus(const QString& userId, int status)
{
    onMainWindow([userId, status](MeetingMainWindow* w) {
        if (w->m_pLeftPanelView) w->m_pLeftPanelView->onInvitedStatusChanged(userId, status);
    });
}

void MeetingMainWindow::resizeEvent(QResizeEvent* event)
{
    ZUVMainWidget::resizeEvent(event);
    resizeWidget();
}

void MeetingMainWindow::moveEvent(QMoveEvent*)
{
    if (m_pLeftPanelView && m_pBkWidget) m_pLeftPanelView->move(m_pBkWidget->mapToGlobal(m_pBkWidget->pos()));
}

void MeetingMainWindow::showEvent(QShowEvent* event)
{
    if (m_bFirstShow) {
        QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
        resetMinimumSize(screen);
        m_bFirstShow = false;
    }
    // Maximized with other state bits as well: the full screen it came from.
    if (isMaximized() && windowState() != Qt::WindowMaximized) setWindowState(Qt::WindowFullScreen);
    ZUVMainWidget::showEvent(event);
    if (m_pLeftPanelView) m_pLeftPanelView->raise();
}

void MeetingMainWindow::resizeWidget()
{
    // A class keeps 16:9 from the moment the helper does, also when the mode changes in the meeting.
    const bool keepRatio = framelessHelper ? framelessHelper->ratioOnResize() : m_bKeepRatio;
    const QRect content = meetingContentRect(width(), height(), keepRatio);
    AppData* appData = Singleton<AppData>::instance();
    if (m_pBkWidget) {
        m_pBkWidget->setGeometry(content);
        appData->contentWidth = content.width();
        appData->contentHeight = content.height();
    }
    if (m_pLoadingWidget) m_pLoadingWidget->setGeometry(content);
    if (m_pWarningBoard)
        m_pWarningBoard->setGeometry(content.left() + 1,
                                     content.top() + (m_pTitleBarView ? m_pTitleBarView->height() : 0),
                                     content.width() - 2, m_pWarningBoard->sizeHint().height());
    moveFloatWidget();
}

void MeetingMainWindow::moveFloatWidget()
{
    if (!m_pLeftPanelView || !m_pBkWidget) return;
    const QPoint at = mapToGlobal(QPoint(0, 0));
    log(3, QStringLiteral("[%1]:this: x=%2,y=%3; bk widget:x=%4,y=%5.")
               .arg(QStringLiteral("moveFloatWidget"))
               .arg(at.x())
               .arg(at.y())
               .arg(m_pBkWidget->x())
               .arg(m_pBkWidget->y()));
    const bool titleHidden = !m_pTitleBarView || m_pTitleBarView->testAttribute(Qt::WA_WState_Hidden);
    const int t = m_pTitleBarView ? m_pTitleBarView->height() : 0;
    const int bw = m_pBkWidget->width(), bh = m_pBkWidget->height();
    const int y = titleHidden ? 1 : t + 1;
    const int h = titleHidden ? bh - 2 : bh - 2 - t;
    log(3, QStringLiteral("[%1]:left panel view new param:%2,%3,%4,%5.")
               .arg(QStringLiteral("moveFloatWidget"))
               .arg(1)
               .arg(y)
               .arg(bw - 2)
               .arg(h));
    m_pLeftPanelView->setGeometry(1, y, bw - 2, h);
    m_pLeftPanelView->raise();
}

void MeetingMainWindow::onFullScreenBtnClicked(bool checked, bool reLayout)
{
    AppData* appData = Singleton<AppData>::instance();
    log(2, QStringLiteral("[%1],checked:%2, m_bHasEnterFullScreen:%3, reLayout:%4")
               .arg(QStringLiteral("onFullScreenBtnClicked"))
               .arg(int(checked))
               .arg(int(appData->fullScreen))
               .arg(int(reLayout)));
    // Leaving tests the full-screen bit alone: a window minimised from full screen holds both.
    if (checked ? windowState() == Qt::WindowFullScreen : !isFullScreen()) return;
    applyFullScreen(checked, reLayout, true);
}

void MeetingMainWindow::applyFullScreen(bool full, bool reLayout, bool changeWindow)
{
    // Set before the window's state changes, so that its state change finds them in place.
    m_bFullScreen = full;
    Singleton<AppData>::instance()->fullScreen = full;
    if (framelessHelper) framelessHelper->setFullScreen(full);
    if (m_pTitleBarView) m_pTitleBarView->onFullScreenStateChanged(full);
    ToastManager* toasts = ToastManager::getInstance();
    if (full) {
        // A class keeps its title bar and its layout.
        if (m_services->roomMode() == 1) {
            if (m_pTitleBarView) m_pTitleBarView->hide();
        } else {
            reLayout = false;
        }
        if (changeWindow) showFullScreen();
        if (toasts) toasts->showExitScreenToast();
        if (m_pLeftPanelView) {
            m_pLeftPanelView->raise();
            m_pLeftPanelView->onEnterFullScreenMode(true, reLayout);
        }
        log(3, QStringLiteral("[%1],show full screen:%2")
                   .arg(QStringLiteral("onFullScreenBtnClicked"))
                   .arg(int(isFullScreen())));
    } else {
        if (toasts) toasts->closeExitScreenToast();
        if (m_pLeftPanelView) m_pLeftPanelView->onEnterFullScreenMode(false, reLayout);
        if (m_pTitleBarView && m_bJoined) m_pTitleBarView->show();
        if (changeWindow) showNormal();
    }
    resizeWidget();
}

void MeetingMainWindow::followFullScreen()
{
    // Minimised from full screen it still is in full screen: it comes back so.
    const bool full = isFullScreen();
    if (full == m_bFullScreen) return;
    log(2, QStringLiteral("[%1] full screen:%2 by the window manager").arg(QStringLiteral("followFullScreen")).arg(int(full)));
    applyFullScreen(full, m_bJoined, false);
}

void MeetingMainWindow::moveToScreen(QScreen* screen)
{
    if (!screen) return;
    const bool full = isFullScreen();
    if (full) showNormal();
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    if (full) showFullScreen();
}
