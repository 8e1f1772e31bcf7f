#include "MeetingBreakoutFlow.h"

#include <QApplication>
#include <QDialog>
#include <QRandomGenerator>
#include <thread>
#include <utility>

#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "BreakoutMessageBoxDlg.h"
#include "ChatPanel.h"
#include "MeetingChatView.h"
#include "ConferenceManager.h"
#include "LeftPanelView.h"
#include "MeetingMainWindow.h"
#include "MeetingToastManager.h"
#include "PluginMgr.h"
#include "RosterPanel.h"
#include "TitleBarView.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"

namespace {

// The window's texts keep the window's translation context.
QString wtr(const char* text)
{
    return QCoreApplication::translate("MeetingMainWindow", text);
}

}  // namespace

BreakoutFlowRoad BreakoutFlowRoad::conference()
{
    BreakoutFlowRoad r;
    auto cm = [] { return ConferenceManager::getInstance(); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    r.roomMode = [cm] { return cm()->roomMode(); };
    r.joinRoom = [cm](int roomId) { cm()->joinBreakoutRoom(roomId); };
    r.leaveRoom = [cm] { cm()->leaveBreakoutRoom(); };
    r.getRooms = [cm] { cm()->getBreakoutRooms(); };
    r.continueRooms = [cm] { cm()->continueBreakoutRoom(); };
    r.finishRooms = [cm] { cm()->finishBreakoutRoom(); };
    r.roomName = [cm] { return cm()->getBreakoutRoomName(); };
    r.meetingEnded = [] { return Singleton<AppData>::instance()->meetingLeft; };
    r.toast = [](const QString& text) {
        if (ToastManager* t = ToastManager::getInstance()) t->showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
    };
    r.windowToast = [](const QString& text, QWidget* window) {
        if (ToastManager* t = ToastManager::getInstance()) t->showToast(text, window, ICON_SUCCESS, Qt::AlignTop);
    };
    r.execBox = [](BreakoutMessageBoxDlg* box) { return box->exec(); };
    r.joinDelayMs = [] { return 100 + int(QRandomGenerator::global()->bounded(1901)); };
    r.closeRosterDialog = [] {
        if (QDialog* roster = RosterPanel::dialog()) roster->close();
    };
    r.chatRoomEntered = [] {
        // The chat follows the participant into the room and back.
        if (MeetingChatView* chat = ChatPanel::view()) {
            chat->window()->hide();
            chat->onBreakoutRoomEntered();
        }
    };
    return r;
}

MeetingBreakoutFlow::MeetingBreakoutFlow(MeetingMainWindow* window, BreakoutCoordinator* helper,
                                         BreakoutFlowRoad road)
    : QObject(window), m_window(window), m_helper(helper), m_road(std::move(road))
{
    m_helper->Init();
    // The pause before a placed join runs here, not on the worker: what ends the rooms meanwhile
    // can still take the join back.
    m_joinPause.setSingleShot(true);
    connect(&m_joinPause, &QTimer::timeout, this, [this] {
        if (m_road.meetingEnded && m_road.meetingEnded()) {
            if (m_window) m_window->setLoadingWidgetVisible(false, QString());
            return;
        }
        startJoin(m_pendingRoom);
    });
    m_roleWord = m_road.roomMode() == 2 ? QApplication::tr("teacher") : QApplication::tr("host");
    auto q = Qt::QueuedConnection;
    // The rooms' events queued before a rejoin or the meeting's end are the old session's: run,
    // they would join its room, toast its steps or hide the rejoin's overlay.
    auto inSession = [this](auto handler) {
        return [this, handler](auto... args) {
            LeftPanelView::postToSession(this, [this, handler, args...] { (this->*handler)(args...); });
        };
    };
    using C = BreakoutCoordinator;
    using F = MeetingBreakoutFlow;
    auto d = Qt::DirectConnection;
    connect(helper, &C::SgnBreakoutRoomStarted, this, inSession(&F::onRoomsStarted), d);
    connect(helper, &C::SgnBreakoutRoomExited, this, inSession(&F::onRoomsExited), d);
    connect(helper, &C::SgnBreakoutRoomFinished, this, inSession(&F::onRoomsFinished), d);
    connect(helper, &C::SgnBreakoutRoomAssigned, this, inSession(&F::onRoomAssigned), d);
    connect(helper, &C::SgnBreakoutRoomTimeUp, this, inSession(&F::onTimeUp), d);
    connect(helper, &C::SgnBreakoutRoomContinued, this, inSession(&F::onContinued), d);
    connect(helper, &C::SgnBreakoutRoomDelayed, this, inSession(&F::onDelayed), d);
    connect(helper, &C::SgnBreakoutRoomJoined, this, inSession(&F::onRoomJoined), d);
    connect(helper, &C::SgnBreakoutRoomLeft, this, inSession(&F::onRoomLeft), d);
    // These re-read the current rooms, or wait for a join the rejoin dropped.
    connect(helper, &BreakoutCoordinator::SgnBreakoutRoomData, this, &MeetingBreakoutFlow::onRoomsData, q);
    connect(helper, &BreakoutCoordinator::SgnBreakoutRoomOperation, this, &MeetingBreakoutFlow::onOperation, q);
    // A tool list loaded after the start (its fetch outlasted the join's wait) may bring the rooms:
    // the coordinator reads it again and the bar shows Breakout by the role, as at the start. One
    // without them changes nothing during the meeting.
    connect(PluginMgr::events(), &PluginMgrEvents::loaded, this, [this] {
        if (m_helper->enabled.load()) return;
        m_helper->Init();
        LeftPanelView* panel = m_window ? m_window->leftPanel() : nullptr;
        MeetingToolbarManager* bars = panel ? panel->toolbarManager() : nullptr;
        if (m_helper->enabled.load() && bars) bars->onUserRoleChanged(QString());
    });
}

BreakoutMessageBoxDlg* MeetingBreakoutFlow::box()
{
    if (!m_pBreakoutMsgDlg) {
        auto mode = m_road.roomMode;
        m_pBreakoutMsgDlg = new BreakoutMessageBoxDlg(m_window, [mode] { return mode(); });
        // One connection for the box's life: it asks other questions too, whoever made it first.
        connect(m_pBreakoutMsgDlg, &BreakoutMessageBoxDlg::cancelClicked, this, [this] {
            if (m_boxKind == 3) m_road.continueRooms();
        });
    }
    return m_pBreakoutMsgDlg;
}

void MeetingBreakoutFlow::closeBox()
{
    if (m_pBreakoutMsgDlg) m_pBreakoutMsgDlg->close();
}

void MeetingBreakoutFlow::closeExitOptions()
{
    if (m_window) m_window->closeExitOptionDlg();
}

int MeetingBreakoutFlow::runBox()
{
    // The box runs a nested loop: the window (and this flow with it) may go meanwhile.
    QPointer<MeetingBreakoutFlow> self(this);
    QPointer<BreakoutMessageBoxDlg> dlg(m_pBreakoutMsgDlg);
    const int result = m_road.execBox(dlg);
    return self ? result : -1;
}

void MeetingBreakoutFlow::syncBreakoutRoomData(int roomId, const QString& roomName, bool join)
{
    LeftPanelView* panel = m_window ? m_window->leftPanel() : nullptr;
    TitleBarView* title = m_window ? m_window->titleBar() : nullptr;
    if (panel) panel->closeAllPluginWidgets();
    if (title) title->enterBreakoutRoom(roomId, roomName, m_helper->startedTime.load());
    if (join) m_road.joinRoom(roomId);
    if (panel) panel->onBreakroomStatusChanged();
    m_road.closeRosterDialog();
    m_road.chatRoomEntered();
}

void MeetingBreakoutFlow::join(int roomId, const QString& roomName, bool delayed)
{
    if (m_window) m_window->setLoadingWidgetVisible(true, wtr("Joining %1").arg(roomName));
    m_joinPause.stop();
    m_startJoinAsked = true;
    if (!delayed) {
        startJoin(roomId);
        return;
    }
    m_pendingRoom = roomId;
    m_joinPause.start(m_road.joinDelayMs());
}

void MeetingBreakoutFlow::startJoin(int roomId)
{
    std::thread([roomId, joinRoom = m_road.joinRoom] { joinRoom(roomId); }).detach();
}

void MeetingBreakoutFlow::dropPendingJoin()
{
    m_startJoinAsked = false;
    if (!m_joinPause.isActive()) return;
    m_joinPause.stop();
    if (m_window) m_window->setLoadingWidgetVisible(false, QString());
}

void MeetingBreakoutFlow::onRoomsStarted(int roomId, const QString& roomName, const QString&)
{
    m_roomsOpen = true;
    if (m_road.isMeHost()) {
        m_road.windowToast(wtr("Create breakout rooms success"), m_window);
        return;
    }
    if (roomId <= 0) {
        if (m_helper->freeChoice.load()) emit m_helper->SgnShowBreakoutRoomBtn(true);
        syncBreakoutRoomData(-1, QString(), false);
        return;
    }
    if (m_helper->freeChoice.load()) {
        BreakoutMessageBoxDlg* dlg = box();
        m_boxKind = 0;
        dlg->setBreakoutDlgType(0);
        dlg->setInvitedToGroup(roomName);
        const int session = m_session;
        const int result = runBox();
        if (result < 0 || session != m_session) return;
        if (result != 1) {
            // Placed in the room but not gone in: the coordinator counted the start as entering it,
            // and the exit would count down and leave a room the user never joined.
            m_helper->inBreakoutRoom = false;
            emit m_helper->SgnShowBreakoutRoomBtn(true);
            return;
        }
        join(roomId, roomName, false);
        return;
    }
    m_road.toast(wtr("The %1 is inviting you to join %2").arg(m_roleWord, roomName));
    join(roomId, roomName, true);
}

void MeetingBreakoutFlow::onRoomsExited(int)
{
    closeExitOptions();
    if (m_road.isMeHost()) return;
    dropPendingJoin();
    if (m_helper->inBreakoutRoom.load()) {
        if (const int seconds = m_helper->autoGoMainTime.load(); seconds != 0) {
            BreakoutMessageBoxDlg* dlg = box();
            m_boxKind = 2;
            dlg->setBreakoutDlgType(2);
            dlg->setAutoGoMainTime(seconds);
            const int session = m_session;
            if (runBox() < 0) return;
            // Rejoined meanwhile: the new session starts in the main session, nothing to leave;
            // the rooms are closed to it all the same.
            if (session != m_session) {
                emit m_helper->SgnCloseBreakoutRoomDlg();
                return;
            }
        }
        m_helper->inBreakoutRoom = false;
        m_road.leaveRoom();
    }
    emit m_helper->SgnCloseBreakoutRoomDlg();
}

void MeetingBreakoutFlow::onOwnRoleChanged()
{
    closeBox();
    emit m_helper->SgnCloseBreakoutRoomDlg();
}

void MeetingBreakoutFlow::onRejoin()
{
    ++m_session;
    m_roomsOpen = false;
    m_roomsCheck = false;
    dropPendingJoin();
    closeBox();
    closeExitOptions();
}

void MeetingBreakoutFlow::onReconnected()
{
    if (!m_roomsOpen && !m_helper->inBreakoutRoom.load()) return;
    m_roomsCheck = true;
    m_road.getRooms();
}

void MeetingBreakoutFlow::onRoomsFinished(int)
{
    m_roomsOpen = false;
    dropPendingJoin();
    closeBox();
    closeExitOptions();
    if (!m_road.isMeHost()) emit m_helper->SgnCloseBreakoutRoomDlg();
    if (m_helper->inBreakoutRoom.load()) {
        m_helper->inBreakoutRoom = false;
        syncBreakoutRoomData(-1, QString(), true);
    } else if (LeftPanelView* panel = m_window ? m_window->leftPanel() : nullptr) {
        panel->onBreakroomStatusChanged();
    }
}

void MeetingBreakoutFlow::onRoomAssigned(int roomId, const QString& roomName)
{
    closeBox();
    closeExitOptions();
    dropPendingJoin();
    if (roomId <= 0) {
        m_road.toast(wtr("You have returned to the main session"));
        m_helper->inBreakoutRoom = false;
    } else {
        m_helper->inBreakoutRoom = true;
        m_road.getRooms();
        m_road.toast(wtr("The %1 is assign you to %2").arg(m_roleWord, roomName));
    }
    syncBreakoutRoomData(-1, roomName, true);
}

void MeetingBreakoutFlow::onTimeUp()
{
    m_boxKind = 3;
    box()->setBreakoutDlgType(3);
    const int session = m_session;
    if (runBox() == 1 && session == m_session) m_road.finishRooms();
}

void MeetingBreakoutFlow::onContinued()
{
    m_road.toast(wtr("The time limit has been lifted by %1 and the discussion can continue").arg(m_roleWord));
}

void MeetingBreakoutFlow::onDelayed(int added, int remaining)
{
    m_road.toast(wtr("The %1 extends the time by %2 minutes, with %3 minutes remaining")
                     .arg(m_roleWord)
                     .arg(added)
                     .arg(remaining));
}

void MeetingBreakoutFlow::onRoomJoined(int roomId, const QString& roomName)
{
    m_roomsOpen = true;
    m_startJoinAsked = false;
    m_joinPause.stop();
    if (m_window) m_window->setLoadingWidgetVisible(false, QString());
    syncBreakoutRoomData(-1, roomName, true);
    if (roomId <= 0)
        m_road.toast(wtr("You have returned to the main session"));
    else
        m_road.windowToast(wtr("You have joined %1").arg(roomName), m_window);
}

void MeetingBreakoutFlow::onRoomLeft()
{
    closeExitOptions();
    if (m_road.meetingEnded()) return;
    m_road.toast(wtr("You have returned to the main session"));
    syncBreakoutRoomData(-1, QString(), true);
}

void MeetingBreakoutFlow::onOperation(bool success, const QString& command, const QString&)
{
    if (success || command != QLatin1String("joinGroupFailed") || !m_startJoinAsked) return;
    // The service refused the room the start sent us to (or the request failed): we are still in
    // the main session. Kept, the overlay waited for a joined event that never comes, and the
    // in-room flag made the rooms' exit count down and ask to leave a room never joined.
    m_startJoinAsked = false;
    m_joinPause.stop();
    if (m_window) m_window->setLoadingWidgetVisible(false, QString());
    m_helper->inBreakoutRoom = false;
    if (m_helper->freeChoice.load()) emit m_helper->SgnShowBreakoutRoomBtn(true);
}

void MeetingBreakoutFlow::onRoomsData(bool updated, const QString&)
{
    if (!updated && std::exchange(m_roomsCheck, false)) {
        // Ended while the link was down (the service moved everyone back): the finish that came
        // to nobody would else leave the user in a room that is gone, his bars in its form.
        const int status = m_helper->discussionStatus.load();
        if (status != 1 && status != 2 && (m_roomsOpen || m_helper->inBreakoutRoom.load())) {
            onRoomsFinished(0);
            return;
        }
    }
    TitleBarView* title = m_window ? m_window->titleBar() : nullptr;
    if (m_helper->inBreakoutRoom.load() && title) title->updateBreakoutRoomName(m_road.roomName());
}
