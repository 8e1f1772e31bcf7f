// Host, stage and chat moderation, and the queries about single participants.

#include <BreakoutHelper.h>

#include "ConferenceManager.h"
#include "ConferenceText.h"
#include "analytics/SensorsDataInMeeting.h"

// Passes onStage straight through, so one method covers both directions, and the event records 1
// for true and 0 for false. The return value only tells whether a controller was there to take the
// request: what the controller call itself returns is not looked at.
bool ConferenceManager::downstage(const QString& userId, bool onStage)
{
    if (!m_participantsController) return false;
    m_participantsController->downstage(toWide(userId).c_str(), onStage);
    SensorsDataInMeeting::addEventValue("com_meeting_on_stage_status", userId.toStdString(), "status",
                                        onStage ? 1 : 0);
    return true;
}

bool ConferenceManager::downstageAll()
{
    if (!m_participantsController) return false;
    m_participantsController->downstageAll();
    SensorsDataInMeeting::addEvent("com_meeting_all_on_stage_off");
    return true;
}

bool ConferenceManager::authorize(const QString& userId, bool authorized)
{
    if (!m_participantsController) return false;
    // The wide string made by toWide lives until the end of this statement, so the pointer is
    // valid during the call and not after it.
    m_participantsController->authorize(toWide(userId).c_str(), authorized);
    SensorsDataInMeeting::addEventValue("com_meeting_authorization_status", userId.toStdString(), "status",
                                        authorized ? 1 : 0);
    return true;
}

// The value goes unchanged to both the controller and the event, with no range check here. Without
// a controller neither happens and the result is false.
bool ConferenceManager::reward(const QString& userId, int value)
{
    if (!m_participantsController) return false;
    m_participantsController->reward(toWide(userId).c_str(), value);
    SensorsDataInMeeting::addEventValue("com_meeting_reward_status", userId.toStdString(), "data", value);
    return true;
}

void ConferenceManager::changeHost(std::wstring userId)
{
    // Logged before the controller check, so the log shows the attempt even when no controller
    // exists and nothing is sent.
    outputLog(2, QStringLiteral("[%1],new host:%2")
                     .arg(QStringLiteral("changeHost"), QString::fromStdWString(userId)));
    if (m_participantsController) m_participantsController->makeHost(userId.c_str());
}

void ConferenceManager::reclaimHost()
{
    outputLog(2, QStringLiteral("[%1],reclaim host").arg(QStringLiteral("reclaimHost")));
    // Returning here also skips the event, so a reclaim is counted only when the request could be
    // handed over.
    if (!m_participantsController) return;
    m_participantsController->reclaimHost();
    SensorsDataInMeeting::addEvent("com_meeting_return_host");
}

void ConferenceManager::changeNickName(std::wstring userId, std::wstring name)
{
    if (m_participantsController)
        m_participantsController->changeUserName(userId.c_str(), name.c_str(), false);
}

void ConferenceManager::listParticipant(const QString& request)
{
    if (m_participantsController) m_participantsController->getParticipantsData(toWide(request).c_str());
}

// The four chat mute methods below all end here. A null userId means everybody, otherwise the mute
// concerns that one user; userName matters only together with a userId and may be null, which
// sends an empty name.
void ConferenceManager::setChatMute(bool mute, const QString* userId, const QString* userName)
{
    if (!m_chatController) return;
    // Inside a breakout room a chat mute covers that room's group only; back in the main session
    // (the rooms closed, the user left) the group the user was given no longer scopes it.
    BreakoutHelper* breakout = BreakoutHelper::getInstance();
    // -1 stands for no room, and only ids from 1 up are used as a group. Room 3 gives the group
    // "3"; -1 or 0 gives a null groupId, so the call names no group.
    const int room = breakout && breakout->isInBreakoutRoom() ? breakout->currentRoomId() : -1;
    // Kept in a named variable because groupId points into it: a temporary would be gone before
    // the controller calls below read the pointer.
    const std::wstring group = room >= 1 ? std::to_wstring(room) : std::wstring();
    const wchar_t* groupId = room >= 1 ? group.c_str() : nullptr;
    if (userId) {
        m_chatController->disableAttendeeChat(mute, toWide(*userId).c_str(),
                                              toWide(userName ? *userName : QString()).c_str(), groupId);
        // The event takes a list of users, so the single id is wrapped in a list of one.
        std::vector<std::string> uids{userId->toStdString()};
        SensorsDataInMeeting::addEventListValue("com_meeting_change_chat_mute_status", "uids", uids, "status",
                                                mute ? 1 : 0);
    } else {
        m_chatController->disableAllChat(mute, groupId);
        std::vector<EventProperty> properties{{"status", mute ? "1" : "0", EVENT_VALUE_NUMBER}};
        SensorsDataInMeeting::addEvent("com_meeting_change_all_chat_mute_status", properties);
    }
}

void ConferenceManager::muteUserChat(const QString& userId, const QString& userName)
{
    setChatMute(true, &userId, &userName);
}

void ConferenceManager::unmuteUserChat(const QString& userId, const QString& userName)
{
    setChatMute(false, &userId, &userName);
}

void ConferenceManager::muteAllChat()
{
    setChatMute(true, nullptr, nullptr);
}

// Both pointers are null, which selects the branch for everybody in setChatMute; false lifts the
// mute.
void ConferenceManager::unmuteAllChat()
{
    setChatMute(false, nullptr, nullptr);
}

void ConferenceManager::lockMeeting(bool lock)
{
    if (!m_meetingService) return;
    const ZUVSDK::SDKError result =
        lock ? m_meetingService->lockMeeting() : m_meetingService->unlockMeeting();
    // Only a refused request is shown to the user; success passes without a message. A missing
    // meeting service ends the method earlier, with no toast.
    if (result != ZUVSDK::SDKERR_SUCCESS) showToast(0, getSDKErrorString(result));
}

// The result can be null when there is no record of the local user, so callers check it before
// use, as the three queries below do.
ZUVSDK::IParticipantInfo* ConferenceManager::getMyselfInfo()
{
    return selfRecord();
}

bool ConferenceManager::isLocalOnStage()
{
    ZUVSDK::IParticipantInfo* self = selfRecord();
    // Without a record of its own the local user counts as on stage, whereas the hand and layout
    // queries below answer false in that case.
    return self ? self->isOnStage() : true;
}

bool ConferenceManager::isLocalHandRaised()
{
    ZUVSDK::IParticipantInfo* self = selfRecord();
    return self && self->isHandUp();
}

// The answer is the authorized flag of the local user's record, the same kind of right that
// authorize() sets for a participant.
bool ConferenceManager::isLocalFreeLayout()
{
    ZUVSDK::IParticipantInfo* self = selfRecord();
    return self && self->isAuthorized();
}

bool ConferenceManager::isMeHost()
{
    return isSelfHost();
}

ZUVSDK::IParticipantInfo* ConferenceManager::getParticipantById(std::wstring userId)
{
    return recordOf(userId);
}

bool ConferenceManager::isUserAudioMuted(const QString& userId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(toWide(userId));
    // An unknown user is reported as not muted, so false does not prove that the participant is
    // present.
    return record && record->isAudioMuted();
}

bool ConferenceManager::isUserOnStage(const QString& userId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(toWide(userId));
    if (!record) {
        outputLog(
            2, QStringLiteral("[%1] can't find participant:%2").arg(QStringLiteral("isUserOnStage"), userId));
        // Same default as isLocalOnStage: a user who can't be found counts as on stage. The log
        // line above is what tells this case from a real answer.
        return true;
    }
    return record->isOnStage();
}

QString ConferenceManager::selfUserId() const
{
    return QString::fromStdWString(ownUserId());
}

// The stage counts as enabled when the meeting info reports a link count above 0. Without meeting
// info the answer is false.
bool ConferenceManager::isMeetingStageEnabled()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info && info->getLinkCount() > 0;
}
