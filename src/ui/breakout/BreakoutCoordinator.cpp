/*
 * Keeps the breakout state of the meeting and passes the SDK's breakout events on as Qt signals.
 * Init reads whether the tool is on, and until it is, every event handler returns at once. Events
 * that carry room info go through parseBreakoutRoomsInfo before their signal is emitted, so a slot
 * that reads the members sees the new values. Questions to the meeting go through BreakoutRoad,
 * whose functions can be replaced.
 */
#include "BreakoutCoordinator.h"

#include <PluginMgr.h>

#include <ConferenceManager.h>

#include <QDateTime>
#include <QMutexLocker>

namespace {

QString wide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

}  // namespace

BreakoutRoad BreakoutRoad::conference()
{
    BreakoutRoad r;
    r.isToolEnabled = [](const QString& id) { return PluginMgr::configOf(id).enable; };
    r.isMeHost = [] { return ConferenceManager::getInstance()->isMeHost(); };
    r.meetingElapsedMs = [] {
        ConferenceManager* m = ConferenceManager::getInstance();
        // The server time is added to the local clock, so it acts as an offset to it. With an
        // offset of 500, a local time of 1000000 and a beginning at 400500, the result is 600000
        // ms, ten minutes.
        return static_cast<qint64>(m->getServerTime() + QDateTime::currentMSecsSinceEpoch() -
                                   m->getBeginTime());
    };
    return r;
}

BreakoutCoordinator::BreakoutCoordinator(BreakoutRoad road, QObject* parent)
    : QObject(nullptr), m_road(std::move(road))
{
    // The parent is left unused, so no other object's destruction deletes the coordinator;
    // instance() keeps it in a static.
    Q_UNUSED(parent);
}

BreakoutCoordinator* BreakoutCoordinator::instance()
{
    static BreakoutCoordinator coordinator;
    // A helper that is already installed stays in place; the coordinator registers itself just
    // where there is none.
    if (!BreakoutHelper::getInstance()) BreakoutHelper::setInstance(&coordinator);
    return &coordinator;
}

void BreakoutCoordinator::Init()
{
    enabled = m_road.isToolEnabled(QStringLiteral("group_discussion_id"));
}

void BreakoutCoordinator::resetMeeting()
{
    // These values repeat the members' initialisers in the header, so a change to one belongs in
    // both. The enabled flag is not touched here: Init sets it.
    breakoutId = -1;
    distributionType = 0;
    freeChoice = false;
    goMain = true;
    autoEndTime = 0;
    autoEndDelay = 0;
    endNotice = false;
    autoGoMainTime = 60;
    discussionStatus = 0;
    startedTime = 0;
    inBreakoutRoom = false;
    QMutexLocker lock(&m_nameLock);
    m_roomName.clear();
}

QString BreakoutCoordinator::breakoutRoomName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_roomName;
}

void BreakoutCoordinator::parseBreakoutRoomsInfo(ZUVSDK::IBreakoutRoomsInfo* info)
{
    if (!enabled.load() || !info) return;
    breakoutId = info->getBID();
    {
        // The block ends the lock right after the name is stored, so it is not held during the
        // further calls into info.
        QMutexLocker lock(&m_nameLock);
        m_roomName = wide(info->getBreakoutRoomName());
    }
    distributionType = info->getDistributionType();
    freeChoice = info->canFreeChoice();
    goMain = info->canGoMain();
    autoEndTime = info->getAutoEndTime();
    autoEndDelay = info->getAutoEndDelay();
    endNotice = info->needEndNotice();
    autoGoMainTime = info->getAutoGoMainTime();
    discussionStatus = static_cast<int>(info->getDiscussionStatus());
    startedTime = info->getStartedTime();
}

void BreakoutCoordinator::onBreakoutRoomDataNotification(ZUVSDK::IBreakoutRoomsInfo* info)
{
    if (!enabled.load() || !info) return;
    parseBreakoutRoomsInfo(info);
    emit SgnBreakoutRoomData(false, wide(info->getBreakoutRoomsData()));
}

void BreakoutCoordinator::onBreakoutRoomUpdatedNotification(ZUVSDK::IBreakoutRoomsInfo* info)
{
    if (!enabled.load() || !info) return;
    parseBreakoutRoomsInfo(info);
    emit SgnBreakoutRoomData(true, wide(info->getBreakoutRoomsData()));
}

void BreakoutCoordinator::onBreakoutRoomStartedNotification(ZUVSDK::IBreakoutRoomsInfo* info)
{
    if (!enabled.load() || !info) return;
    const int id = info->getBID();
    const QString data = wide(info->getBreakoutRoomsData());
    const QString name = wide(info->getBreakoutRoomName());
    parseBreakoutRoomsInfo(info);
    // An id of 0 or below does not count as being in a breakout room.
    inBreakoutRoom = id > 0;
    emit SgnBreakoutRoomStarted(id, name, data);
}

void BreakoutCoordinator::onBreakoutRoomExitedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS, int exitTime)
{
    if (!enabled.load()) return;
    // The state stays as it is here; onBreakoutRoomLeftNotification is what clears the room.
    emit SgnBreakoutRoomExited(exitTime);
}

void BreakoutCoordinator::onBreakoutRoomFinishedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS, int finishTime)
{
    if (!enabled.load()) return;
    discussionStatus = 4;
    emit SgnBreakoutRoomFinished(finishTime);
}

void BreakoutCoordinator::onBreakoutRoomDelayedNotification(int delay, int newAutoEndDelay)
{
    if (!enabled.load()) return;
    // Stored before the host check, so a host has the new delay too, though the signal goes to the
    // others alone.
    autoEndDelay = newAutoEndDelay;
    if (m_road.isMeHost()) return;
    // Both times count in milliseconds from the beginning of the meeting, so their difference is
    // how long the rooms have been running.
    const quint64 elapsedMs = static_cast<quint64>(m_road.meetingElapsedMs() - startedTime.load());
    // Minutes left, with a started minute not yet counted as gone. For an end time of 30, a new
    // delay of 5 and 12 minutes 59 seconds elapsed, it is 5 + 30 - 12 = 23.
    const int remaining = static_cast<int>(newAutoEndDelay + autoEndTime.load() - elapsedMs / 60000);
    emit SgnBreakoutRoomDelayed(delay, remaining);
}

void BreakoutCoordinator::onBreakoutRoomInvitedNotification(int operation, ZUVSDK::IBreakoutRoomData* room,
                                                            const wchar_t* participantId)
{
    if (!enabled.load() || !room || !participantId || !m_road.isMeHost()) return;
    emit SgnBreakoutRoomInvited(operation, room->getBID(), wide(room->getCurrentBoName()),
                                wide(participantId));
}

void BreakoutCoordinator::onBreakoutRoomAssignedNotification(int roomId, ZUVSDK::IBreakoutRoomData* room)
{
    if (!enabled.load()) return;
    // An assignment may come without a room: it is still reported, with an empty name, and does
    // not change the current room.
    emit SgnBreakoutRoomAssigned(roomId, room ? wide(room->getCurrentBoName()) : QString());
}

void BreakoutCoordinator::onBreakoutRoomTimeUpNotification()
{
    if (!enabled.load() || !m_road.isMeHost()) return;
    emit SgnBreakoutRoomTimeUp();
}

void BreakoutCoordinator::onBreakoutRoomContinuedNotification()
{
    if (!enabled.load()) return;
    // Going on drops the planned end time for host and participants alike; the signal is for
    // participants.
    autoEndTime = 0;
    if (!m_road.isMeHost()) emit SgnBreakoutRoomContinued();
}

void BreakoutCoordinator::onBreakoutRoomJoinedNotification(int roomId, ZUVSDK::IBreakoutRoomData* room)
{
    if (!enabled.load() || !room) return;
    // The room joined holds the user now, also a host's or a free choice no group data names; a
    // join of the main session (0 or below) leaves none.
    breakoutId = roomId > 0 ? roomId : -1;
    inBreakoutRoom = true;
    emit SgnBreakoutRoomJoined(roomId, wide(room->getCurrentBoName()));
}

void BreakoutCoordinator::onBreakoutRoomLeftNotification()
{
    if (!enabled.load()) return;
    breakoutId = -1;
    inBreakoutRoom = false;
    emit SgnBreakoutRoomLeft();
}

void BreakoutCoordinator::onBreakoutRoomOperationResult(bool success, const wchar_t* command,
                                                        const wchar_t* data)
{
    if (!enabled.load()) return;
    // A null command or data reaches the slots as an empty string.
    emit SgnBreakoutRoomOperation(success, wide(command), wide(data));
}

void BreakoutCoordinator::onBlackboardIdChangedNotification(int boardId)
{
    if (!enabled.load()) return;
    emit SgnBlackboardId(boardId);
}
