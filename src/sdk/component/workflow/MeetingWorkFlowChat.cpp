// Signaling messages, chat-room lists and chat messages, free layouts and snapshots.
#include "MeetingWorkFlowMgr.h"

#include "server/MeetingServerApiHelper.h"

#include "DbgPrint.h"
#include "WorkflowText.h"
#include "ZuvUtil.h"

#include <json/json.h>

#include <memory>

#include "platform/json/JsonText.h"

using namespace ZUVSDK;

using workflowtext::utf8;
using workflowtext::wide;

namespace {

std::wstring memberText(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isString() ? wide(v.asString()) : std::wstring();
}

void addUser(std::vector<BlackListUser>& users, IParticipantInfo* record)
{
    if (!record)
        return;
    BlackListUser user;
    user.uid = record->getMeetingUid() ? record->getMeetingUid() : L"";
    user.userId = record->getThirdPartyUid() ? record->getThirdPartyUid() : L"";
    user.userName = record->getUserName() ? record->getUserName() : L"";
    users.push_back(std::move(user));
}

}  // namespace

void MeetingWorkFlowMgr::sendSignalingMessage(std::string message, std::string receiver)
{
    if (!m_adapter)
        return;
    // Message bodies are not logged: they carry what participants exchange.
    DbgPrint("[MeetingWorkFlowMgr::sendSignalingMessage]:to=%s, message length=%zu", receiver.c_str(), message.size());
    m_adapter->sendMessage(message.c_str(), receiver.c_str());
}

void MeetingWorkFlowMgr::makeBlackUserList(std::vector<BlackListUser>& users, const std::wstring& userId,
                                           const std::wstring& usersJson)
{
    auto* participants = m_participants.load();
    auto lookUp = [&](const std::wstring& id) {
        if (!participants)
            return;
        if (IParticipantInfo* record = participants->getByUserID(id.c_str())) {
            addUser(users, record);
            return;
        }
        std::vector<IParticipantInfo*> records;
        participants->getByMeetingUid(records, id.c_str());
        for (IParticipantInfo* r : records)
            addUser(users, r);
    };
    if (!userId.empty()) {
        lookUp(userId);
        return;
    }
    const std::string text = utf8(usersJson.c_str());
    Json::Value root;
    if (!zuv::json::ParseJson(text, root) || !root.isObject())
        return;
    if (root.isMember("users")) {
        const Json::Value& list = root["users"];
        if (!list.isArray())
            return;
        for (const Json::Value& element : list) {
            if (!element.isObject())
                continue;
            BlackListUser user;
            user.uid = memberText(element, "uid");
            user.userId = memberText(element, "thirdPartyUid");
            user.userName = memberText(element, "name");
            users.push_back(std::move(user));
        }
        return;
    }
    const Json::Value& uids = root["uids"];
    if (!uids.isArray())
        return;
    for (const Json::Value& id : uids)
        if (id.isString())
            lookUp(wide(id.asString()));
}

void MeetingWorkFlowMgr::fillChatroomOption(ChatroomBlackOption& option, const std::string& groupId)
{
    std::lock_guard lock(m_recordMutex);
    option.conferenceId = utf8(m_meeting.conference_id.c_str());
    option.roomId = utf8(m_meeting.room_id.c_str());
    option.conferenceUid = utf8(m_meeting.uid.c_str());
    option.operatorId = utf8(m_account.userId.c_str());
    option.operatorName = utf8(m_account.nickName.c_str());
    option.groupId = groupId;
    option.isGroup = !groupId.empty();
}

ZUVSDK::SDKError MeetingWorkFlowMgr::changeChatList(bool mute, const wchar_t* userId, const wchar_t* usersJson,
                                                    const wchar_t* groupId)
{
    if (!m_serverApi || !m_participants.load())
        return SDKERR_NO_SERVER_HELPER;
    if (!userId && !usersJson)
        return SDKERR_INVALID_PARAMETER;
    ChatroomBlackOption option;
    makeBlackUserList(option.users, userId ? userId : L"", usersJson ? usersJson : L"");
    if (option.users.empty())
        return SDKERR_INVALID_PARAMETER;
    fillChatroomOption(option, utf8(groupId));
    bool whiteList = false;
    {
        std::lock_guard lock(m_recordMutex);
        whiteList = m_meeting.chat_white_list;
    }
    bool ok = false;
    if (!whiteList) {
        option.isAdd = mute;
        ok = m_serverApi->updateBlackList(option);
    } else {
        option.whole = false;
        option.isAdd = !mute;
        ok = m_serverApi->updateWhiteList(option);
    }
    return ok ? SDKERR_SUCCESS : SDKERR_REQUEST_FAILED;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::muteUserChat(const wchar_t* userId, const wchar_t* usersJson,
                                                  const wchar_t* groupId)
{
    return changeChatList(true, userId, usersJson, groupId);
}

ZUVSDK::SDKError MeetingWorkFlowMgr::unmuteUserChat(const wchar_t* userId, const wchar_t* usersJson,
                                                    const wchar_t* groupId)
{
    return changeChatList(false, userId, usersJson, groupId);
}

ZUVSDK::SDKError MeetingWorkFlowMgr::changeAllChat(bool mute, const std::string& groupId)
{
    if (!m_serverApi || !m_participants.load())
        return SDKERR_NO_SERVER_HELPER;
    ChatroomBlackOption option;
    fillChatroomOption(option, groupId);
    if (mute) {
        std::lock_guard lock(m_recordMutex);
        BlackListUser self;
        self.uid = m_account.uid;
        self.userId = m_account.userId;
        self.userName = m_account.nickName;
        option.users.push_back(std::move(self));
    }
    option.isAdd = mute;
    option.whole = true;
    if (!m_serverApi->updateWhiteList(option)) {
        emit meetingError(mute ? 32 : 33, QString());
        return SDKERR_REQUEST_FAILED;
    }
    std::lock_guard lock(m_recordMutex);
    m_meeting.chat_white_list = mute;
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::muteAllChat(std::string groupId) { return changeAllChat(true, groupId); }

ZUVSDK::SDKError MeetingWorkFlowMgr::unmuteAllChat(std::string groupId) { return changeAllChat(false, groupId); }

// Returns at once with SDKERR_REQUEST_FAILED, as the interface has it: the REST round trip (up to
// its time-out) runs on a worker, so the window that sends never waits for it. The message always
// goes to the whole room; the server API helper logs the outcome.
ZUVSDK::SDKError MeetingWorkFlowMgr::sendChatTo(const wchar_t*, const wchar_t* content, const wchar_t* role,
                                                bool toGroup, std::string groupId)
{
    runDetached([this, content = std::string(utf8(content)), role = std::string(utf8(role)), toGroup,
                 groupId = std::move(groupId)] {
        if (!m_serverApi)
            return;
        ChatMessageOption option;
        {
            std::lock_guard lock(m_recordMutex);
            option.conferenceId = utf8(m_meeting.conference_id.c_str());
            option.roomId = utf8(m_meeting.room_id.c_str());
            option.conferenceUid = utf8(m_meeting.uid.c_str());
            option.platform = std::string(1, '1');
            option.pid = m_account.participantId;
            option.id = m_account.uidUtf8;
            option.uid = utf8(m_account.uid.c_str());
            option.thirdPartyUid = utf8(m_account.userId.c_str());
            option.name = utf8(m_account.nickName.c_str());
            option.avatar = m_account.avatarUrl;
            option.role = m_account.roleTag.empty() ? role : utf8(m_account.roleTag.c_str());
            option.ucUid = utf8(m_account.userId.c_str());
            option.appId = utf8(m_tenant.app_id.c_str());
            option.tag = std::string("all");
            option.content = content;
            option.type = std::string("text");
            option.sceneId = utf8(m_meeting.rtc_conference_id.c_str());
        }
        // A group message without a group id is the breakout rooms' message to every room.
        option.isGroup = toGroup;
        option.groupId = groupId;
        HttpResult result;
        m_serverApi->sendChatMessage(option, result);
    });
    return SDKERR_REQUEST_FAILED;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::sendFreeLayout(const std::string& layout)
{
    if (m_adapter)
        m_adapter->sendFreeLayout(layout);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::getFreeLayouts()
{
    if (m_adapter)
        m_adapter->getFreeLayouts();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::getBlackboardSnap(const char* snap, const char* layoutId)
{
    if (m_adapter)
        m_adapter->getBlackboardSnap(snap, layoutId);
    return SDKERR_SUCCESS;
}
