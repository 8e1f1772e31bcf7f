// Breakout rooms and the group invitation.

#include <RosterService.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ConferenceText.h"
#include "util/Singleton.h"

// The lock covers this one call. The list can change before the caller's next item(), which is why
// item() checks the index itself.
int UserIdsList::count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_ids.size());
}

// An index outside the list gives -1, so a loop whose count has gone stale reads -1 and not past
// the end.
long long UserIdsList::item(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return index >= 0 && index < static_cast<int>(m_ids.size()) ? m_ids[static_cast<size_t>(index)] : -1;
}

void UserIdsList::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ids.clear();
}

// Duplicates are kept, and the order is that of adding.
void UserIdsList::add(long long id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ids.push_back(id);
}

// Without a controller the call is dropped and its arguments are not evaluated. The expansion is a
// bare if with its own semicolon, so it must not stand directly before an else, which would bind
// to it.
#define BREAKOUT_CALL(call) \
    if (m_breakoutController) m_breakoutController->call;

void ConferenceManager::getBreakoutRooms(){BREAKOUT_CALL(getBreakoutRoomsInfoList())}

QString ConferenceManager::getBreakoutRoomName()
{
    return m_breakoutController ? fromWide(m_breakoutController->getBreakoutRoomName()) : QString();
}

void ConferenceManager::updateBreakoutRooms(const QString& rooms)
{
    // The converted text is a temporary that lives until the call returns, so the pointer is good
    // for this call only.
    BREAKOUT_CALL(updateBreakoutRooms(toWide(rooms).c_str()))
}

void ConferenceManager::startBreakoutRoom(const QString& settings)
{
    BREAKOUT_CALL(startBreakoutRoom(toWide(settings).c_str()))
}

void ConferenceManager::finishBreakoutRoom()
{
    BREAKOUT_CALL(finishBreakoutRoom())
}

void ConferenceManager::delayBreakoutRoom(int delay)
{
    BREAKOUT_CALL(delayBreakoutRoom(delay))
}

void ConferenceManager::inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_OPERATION operation)
{
    BREAKOUT_CALL(inviteBreakoutRoom(operation))
}

void ConferenceManager::assignBreakoutRoom(const QString& roomId, const QString& participantId)
{
    // No group text means no group: an empty one would be read as room 0, the main room.
    const std::wstring room = toWide(roomId);
    BREAKOUT_CALL(assignBreakoutRoom(roomId.isEmpty() ? nullptr : room.c_str(), toWide(participantId).c_str()))
}

void ConferenceManager::continueBreakoutRoom()
{
    BREAKOUT_CALL(continueBreakoutRoom())
}

void ConferenceManager::joinBreakoutRoom(int roomId)
{
    BREAKOUT_CALL(joinBreakoutRoom(roomId))
}

void ConferenceManager::leaveBreakoutRoom()
{
    BREAKOUT_CALL(leaveBreakoutRoom())
}

#undef BREAKOUT_CALL

// Replaces the handler set before. With an empty one groupInvite returns without inviting.
void ConferenceManager::setGroupInviteHandler(GroupInviteHandler handler)
{
    m_groupInvite = std::move(handler);
}

// Applying this twice gives the same result as once: a 5-character key becomes 32 lower-case hex
// digits, and those pass through unchanged. Upper-case digits do not match the pattern and are
// hashed again. An empty key stays empty and does not become the digest of nothing.
QString ConferenceManager::invitationKey(const QString& attendeeKey)
{
    // Short keys have always gone out as their digest; a long key went out in clear. Every key now
    // goes out as a digest, except one that already is a digest.
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{32}$"));
    if (attendeeKey.isEmpty() || digest.match(attendeeKey).hasMatch()) return attendeeKey;
    return QString::fromLatin1(
        QCryptographicHash::hash(attendeeKey.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Hands the handler the users to invite and, apart from them, those present or invited before. The
// two lists are not compared here, and a user who is both in the roster and in invitedUsers stands
// in the second one twice.
void ConferenceManager::groupInvite(UserIdsList& invite)
{
    const QString name = QStringLiteral("groupInvite");
    outputLog(2, QStringLiteral("[%1],size:%2").arg(name).arg(invite.count()));
    if (!m_meetingService || !m_groupInvite) return;
    UserIdsList present;
    // The local user is left out of the list, as the own id goes to the handler as a separate
    // argument. An id that is not a number is added as 0, which is what toLongLong returns for it.
    if (RosterService* roster = RosterService::getInstance())
        for (const QSharedPointer<StudentInfo>& record : roster->getAllStudents())
            if (record && !record->myself) present.add(record->thirdPartyUid.toLongLong());
    AppData* appData = Singleton<AppData>::instance();
    for (auto it = appData->invitedUsers.constBegin(); it != appData->invitedUsers.constEnd(); ++it)
        present.add(it.key().toLongLong());
    outputLog(2, QStringLiteral("[%1],size:%2").arg(name).arg(present.count()));

    // Without meeting info the text stays empty, and the handler is still called.
    std::wstring json;
    if (ZUVSDK::IMeetingInfo* info = getMeetingInfo()) {
        ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
        outputLog(2, QStringLiteral("[%1],server time:%2,server tick:%3")
                         .arg(name)
                         .arg(getServerTime())
                         .arg(account ? account->getServerTick() : 0));
        QJsonObject object;
        object.insert(QStringLiteral("attendeeKey"), invitationKey(fromWide(info->getAttendeeKey())));
        object.insert(QStringLiteral("channelId"), fromWide(info->getRoomId()));
        json = toWide(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    // The text lives on this call's stack: a receiver keeps a copy, never the pointer.
    m_groupInvite(invite, present, appData->selfThirdPartyUid.toLongLong(), json.c_str());
}
