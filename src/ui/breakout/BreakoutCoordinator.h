#pragma once

#include <BreakoutHelper.h>
#include <zuvsdk/IMeetingBreakoutRoomsController.h>

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

// What the coordinator asks of the meeting; by default the meeting's tool list and the conference
// manager answer.
struct BreakoutRoad {
    std::function<bool(const QString& toolId)> isToolEnabled;
    std::function<bool()> isMeHost;
    // Milliseconds since the meeting began on the server's clock.
    std::function<qint64()> meetingElapsedMs;

    static BreakoutRoad conference();
};

// The breakout state of the meeting and the SDK's breakout events as signals. Events arrive on the
// SDK's callback queue; every member is read and written whole (atomics, the name under a lock).
class BreakoutCoordinator : public QObject, public BreakoutHelper, public ZUVSDK::IMeetingBreakoutRoomsEvent {
    Q_OBJECT
public:
    explicit BreakoutCoordinator(BreakoutRoad road = BreakoutRoad::conference(), QObject* parent = nullptr);

    static BreakoutCoordinator* instance();

    void Init();
    // Back to the state before any breakout event: the hub outlives the meeting, a room of the last
    // one is not the user's in the next.
    void resetMeeting();
    void parseBreakoutRoomsInfo(ZUVSDK::IBreakoutRoomsInfo* info);
    QString breakoutRoomName() const;

    bool isInBreakoutRoom() override { return inBreakoutRoom.load(); }
    int currentRoomId() override { return breakoutId.load(); }
    ZUVSDK::IMeetingBreakoutRoomsEvent* breakoutEvent() override { return this; }

    void onBreakoutRoomDataNotification(ZUVSDK::IBreakoutRoomsInfo* info) override;
    void onBreakoutRoomUpdatedNotification(ZUVSDK::IBreakoutRoomsInfo* info) override;
    void onBreakoutRoomStartedNotification(ZUVSDK::IBreakoutRoomsInfo* info) override;
    void onBreakoutRoomExitedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS status, int exitTime) override;
    void onBreakoutRoomFinishedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS status, int finishTime) override;
    void onBreakoutRoomDelayedNotification(int delay, int autoEndDelay) override;
    void onBreakoutRoomInvitedNotification(int operation, ZUVSDK::IBreakoutRoomData* room,
                                           const wchar_t* participantId) override;
    void onBreakoutRoomAssignedNotification(int roomId, ZUVSDK::IBreakoutRoomData* room) override;
    void onBreakoutRoomTimeUpNotification() override;
    void onBreakoutRoomContinuedNotification() override;
    void onBreakoutRoomJoinedNotification(int roomId, ZUVSDK::IBreakoutRoomData* room) override;
    void onBreakoutRoomLeftNotification() override;
    void onBreakoutRoomOperationResult(bool success, const wchar_t* command, const wchar_t* data) override;
    void onBlackboardIdChangedNotification(int boardId) override;

    std::atomic<int> breakoutId{-1};
    std::atomic<int> distributionType{0};
    std::atomic<bool> freeChoice{false};
    std::atomic<bool> goMain{true};
    std::atomic<int> autoEndTime{0};
    std::atomic<int> autoEndDelay{0};
    std::atomic<bool> endNotice{false};
    std::atomic<int> autoGoMainTime{60};
    std::atomic<int> discussionStatus{0};
    std::atomic<qint64> startedTime{0};
    std::atomic<bool> inBreakoutRoom{false};
    std::atomic<bool> enabled{false};

signals:
    void SgnShowBreakoutRoomBtn(bool host);
    void SgnShowBreakoutRoomDlg();
    void SgnCloseBreakoutRoomDlg();
    void SgnBreakoutRoomData(bool updated, const QString& data);
    void SgnBreakoutRoomStarted(int id, const QString& name, const QString& data);
    void SgnBreakoutRoomExited(int timed);
    void SgnBreakoutRoomFinished(int timed);
    void SgnBreakoutRoomInvited(int operation, int roomId, const QString& roomName, const QString& inviter);
    void SgnBreakoutRoomDelayed(int delay, int remainingMinutes);
    void SgnBreakoutRoomAssigned(int roomId, const QString& roomName);
    void SgnBreakoutRoomTimeUp();
    void SgnBreakoutRoomContinued();
    void SgnBreakoutRoomJoined(int roomId, const QString& roomName);
    void SgnBreakoutRoomLeft();
    void SgnBreakoutRoomOperation(bool success, const QString& command, const QString& data);
    void SgnBlackboardId(int boardId);

private:
    BreakoutRoad m_road;
    mutable QMutex m_nameLock;
    QString m_roomName;
};
