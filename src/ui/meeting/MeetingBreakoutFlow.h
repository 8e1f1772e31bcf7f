#pragma once

// What the meeting window does with the breakout events: tells participants where they are sent,
// asks where rooms are chosen freely, joins (after a short random pause when placed), counts back
// to the main session, asks the host at time up, and brings the title bar, the content area, the
// participants window and the chat to the current room. Main thread; the join runs on a worker.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

#include "BreakoutMessageBoxDlg.h"

class BreakoutCoordinator;
class MeetingMainWindow;

// The conference and the bars the flow reaches; the default goes to the conference manager and
// the toast hub, tests give their own.
struct BreakoutFlowRoad {
    std::function<bool()> isMeHost;
    std::function<int()> roomMode;
    // Any thread: the delayed join calls it from its worker.
    std::function<void(int roomId)> joinRoom;
    std::function<void()> leaveRoom;
    std::function<void()> getRooms;
    std::function<void()> continueRooms;
    std::function<void()> finishRooms;
    std::function<QString()> roomName;
    std::function<bool()> meetingEnded;
    // The bottom toast and the success toast over the window.
    std::function<void(const QString&)> toast;
    std::function<void(const QString&, QWidget* window)> windowToast;
    // Runs the box modally; 1 when confirmed.
    std::function<int(BreakoutMessageBoxDlg*)> execBox;
    // Milliseconds of the pause before joining a room one was placed in (100 to 2000).
    std::function<int()> joinDelayMs;
    // The participants window and the chat view follow the room; empty until they hook in.
    std::function<void()> closeRosterDialog;
    std::function<void()> chatRoomEntered;

    static BreakoutFlowRoad conference();
};

class MeetingBreakoutFlow : public QObject {
    Q_OBJECT
public:
    MeetingBreakoutFlow(MeetingMainWindow* window, BreakoutCoordinator* helper,
                        BreakoutFlowRoad road = BreakoutFlowRoad::conference());

    // "teacher" or "host", fixed by the room mode when the flow was made.
    QString roleWord() const { return m_roleWord; }
    void syncBreakoutRoomData(int roomId, const QString& roomName, bool join);

    void onRoomsStarted(int roomId, const QString& roomName, const QString& data);
    void onRoomsExited(int);
    void onRoomsFinished(int);
    void onRoomAssigned(int roomId, const QString& roomName);
    void onTimeUp();
    // Our own role changed: the room prompts of the old role go.
    void onOwnRoleChanged();
    // The meeting is joined again: the new session says again where we are, so what the old one
    // had under way (a placed join, an open question, the rooms' open state) goes.
    void onRejoin();
    // The link came back in the same session: what the rooms did while it was down reached nobody,
    // so the rooms are read again and rooms found over are ended here too.
    void onReconnected();
    void onContinued();
    void onDelayed(int added, int remaining);
    void onRoomJoined(int roomId, const QString& roomName);
    void onRoomLeft();
    void onRoomsData(bool updated, const QString& data);
    void onOperation(bool success, const QString& command, const QString& data);
    // From the rooms' start until they finish: a participant gone from the room we see may only
    // have moved to another room (ours or his).
    bool roomsOpen() const { return m_roomsOpen; }
    // A placed join still waiting for its pause to end.
    bool joinPending() const { return m_joinPause.isActive(); }

private:
    BreakoutMessageBoxDlg* box();
    void closeBox();
    // The room's exit options offer a room left or rooms gone.
    void closeExitOptions();
    // Returns the box's result, or -1 when the flow went away while it was open.
    int runBox();
    void join(int roomId, const QString& roomName, bool delayed);
    void startJoin(int roomId);
    // Rooms gone or moved before the pause ended: no join, and no "Joining" left over the window.
    void dropPendingJoin();

    QPointer<MeetingMainWindow> m_window;
    BreakoutCoordinator* m_helper;
    BreakoutFlowRoad m_road;
    QString m_roleWord;
    QPointer<BreakoutMessageBoxDlg> m_pBreakoutMsgDlg;
    bool m_roomsOpen = false;
    QTimer m_joinPause;
    int m_pendingRoom = 0;
    bool m_startJoinAsked = false;  // the start's join is asked and neither joined nor refused yet
    int m_session = 0;  // counts rejoins: an answer from a box of an earlier session is not acted on
    int m_boxKind = -1;  // the question the reused box asks now: its Cancel means something only at time up
    bool m_roomsCheck = false;  // the rooms are read again after the link came back
};
