#include "BreakoutRoomsControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/json/JsonText.h"

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }

ZUVSDK::BREAKOUT_ROOM_STATUS parseDiscussionStatus(const std::string& text)
{
    if (text == "started") return ZUVSDK::BREAKOUT_ROOM_STATUS_STARTED;
    if (text == "exited") return ZUVSDK::BREAKOUT_ROOM_STATUS_EXITED;
    if (text == "finished") return ZUVSDK::BREAKOUT_ROOM_STATUS_FINISHED;
    return ZUVSDK::BREAKOUT_ROOM_STATUS_NONE;
}

// An integer member in 32-bit range (a real with an integral value counts).
bool readInt(const Json::Value& value, int& out)
{
    if (value.isInt()) {
        out = value.asInt();
        return true;
    }
    if (value.isDouble()) {
        double d = value.asDouble();
        if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return false;
}
}  // namespace

int BODataList::count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_rooms.size());
}

ZUVSDK::IBreakoutRoomData* BODataList::item(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_rooms.size())
        return nullptr;
    return m_rooms[static_cast<size_t>(index)].get();
}

BOData* BODataList::findRoom(int roomId)
{
    if (roomId == -1)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& room : m_rooms) {
        if (room->getBID() == roomId)
            return room.get();
    }
    return nullptr;
}

void BODataList::setRoom(int roomId, std::wstring name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& room : m_rooms) {
        if (room->getBID() == roomId) {
            // A renamed room gets a fresh record so a name pointer a reader holds stays valid.
            auto renamed = std::make_unique<BOData>(roomId, std::move(name));
            m_retired.push_back(std::move(room));
            room = std::move(renamed);
            return;
        }
    }
    m_rooms.push_back(std::make_unique<BOData>(roomId, std::move(name)));
}

void BODataList::removeRoom(int roomId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_rooms.begin(); it != m_rooms.end();) {
        if ((*it)->getBID() == roomId) {
            m_retired.push_back(std::move(*it));
            it = m_rooms.erase(it);
        } else {
            ++it;
        }
    }
}

void BODataList::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& room : m_rooms)
        m_retired.push_back(std::move(room));
    m_rooms.clear();
}

SDKError BreakoutRoomsControllerImpl::setEvent(ZUVSDK::IMeetingBreakoutRoomsEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

void BreakoutRoomsControllerImpl::setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt* controller)
{
    m_participants = controller;
}

// Creating, starting, ending, delaying and assigning rooms is the host's business.
bool BreakoutRoomsControllerImpl::mayManage()
{
    auto* participants = m_participants.load();
    return participants && participants->amITheHost();
}

SDKError BreakoutRoomsControllerImpl::updateBreakoutRooms(const wchar_t* groups)
{
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    if (wf()->hasRtcAdapter())
        wf()->updateGroup(util::unicode_to_utf8(groups));
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::startBreakoutRoom(const wchar_t* groups)
{
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    if (wf()->hasRtcAdapter())
        wf()->startGroup(util::unicode_to_utf8(groups));
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::finishBreakoutRoom()
{
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    if (wf()->hasRtcAdapter())
        wf()->finishGroup();
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::delayBreakoutRoom(int delay)
{
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    if (wf()->hasRtcAdapter())
        wf()->delayGroup(delay);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_OPERATION op)
{
    // The members call the host in: the host is not in their room to do it.
    if (wf()->hasRtcAdapter())
        wf()->inviteGroup(op == ZUVSDK::BREAKOUT_ROOM_INVITE ? "invited" : "disinvited");
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::assignBreakoutRoom(const wchar_t* roomId, const wchar_t* participantId)
{
    if (!participantId)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    Json::Value command(Json::objectValue);
    command["pid"] = util::unicode_to_utf8(participantId);
    if (roomId)
        command["gid"] = util::string_to_int(roomId);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, command) + "\n";
    if (wf()->hasRtcAdapter())
        wf()->sendGroupCommand("assignGroup", text);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::continueBreakoutRoom()
{
    DbgPrint("[%s].", "continueBreakoutRoom");
    if (!mayManage())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    if (wf()->hasRtcAdapter())
        wf()->sendGroupCommand("continueGroup", "");
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::joinBreakoutRoom(int roomId)
{
    if (!wf()->hasRtcAdapter())
        return ZUVSDK::SDKERR_SUCCESS;
    if (roomId > 0) {
        wf()->getGroup();
        wf()->joinGroup(roomId);
    } else {
        wf()->syncConferenceInfo();
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::leaveBreakoutRoom()
{
    if (wf()->hasRtcAdapter())
        wf()->leaveGroup();
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError BreakoutRoomsControllerImpl::getBreakoutRoomsInfoList()
{
    if (wf()->hasRtcAdapter())
        wf()->getGroup();
    return ZUVSDK::SDKERR_SUCCESS;
}

const wchar_t* BreakoutRoomsControllerImpl::getBreakoutRoomName()
{
    std::lock_guard<std::mutex> guard(m_nameLock);
    m_roomNameOut.set(m_roomName);
    return m_roomNameOut.c_str();
}

SDKError BreakoutRoomsControllerImpl::sendMessage(const wchar_t* roomId, const wchar_t* text)
{
    if (!text)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    return wf()->sendChatTo(L"", text, L"", true, util::unicode_to_utf8(roomId));
}

void BreakoutRoomsControllerImpl::notifyBlackBoardIdChanged(int boardId)
{
    m_listeners.notify([&](auto* sink) { sink->onBlackboardIdChangedNotification(boardId); });
}

void BreakoutRoomsControllerImpl::setNotifyWhenFirstGetData(bool notify) { m_notifyWhenFirstData = notify; }

void BreakoutRoomsControllerImpl::refreshRoomData() { wf()->syncConferenceInfo(); }

void BreakoutRoomsControllerImpl::handleJoined()
{
    int id = m_roomId;
    BOData* room = m_info.rooms.findRoom(id);
    {
        std::lock_guard<std::mutex> guard(m_nameLock);
        m_roomName = room ? room->getCurrentBoName() : L"";
    }
    m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomJoinedNotification(id, room); });
}

void BreakoutRoomsControllerImpl::parseGroupInfoData(const Json::Value& doc)
{
    static const struct {
        const char* key;
        int BreakoutRoomsInfo::*field;
    } ints[] = {{"distribution", &BreakoutRoomsInfo::distribution}, {"freeChoice", &BreakoutRoomsInfo::freeChoice},
                {"goMain", &BreakoutRoomsInfo::goMain},             {"autoEnd", &BreakoutRoomsInfo::autoEnd},
                {"autoEndDelay", &BreakoutRoomsInfo::autoEndDelay}, {"endNotice", &BreakoutRoomsInfo::endNotice},
                {"autoGoMain", &BreakoutRoomsInfo::autoGoMain}};
    for (const auto& entry : ints) {
        int value = 0;
        if (doc.isMember(entry.key) && readInt(doc[entry.key], value)) {
            std::lock_guard<std::mutex> guard(m_info.lock);
            m_info.*entry.field = value;
        }
    }
    if (doc.isMember("discussionStatus") && doc["discussionStatus"].isString()) {
        std::string status = doc["discussionStatus"].asString();
        int value = ZUVSDK::BREAKOUT_ROOM_STATUS_NONE;
        if (util::compareString(status, std::string("started")))
            value = ZUVSDK::BREAKOUT_ROOM_STATUS_STARTED;
        else if (util::compareString(status, std::string("exited")))
            value = ZUVSDK::BREAKOUT_ROOM_STATUS_EXITED;
        else if (util::compareString(status, std::string("finished")))
            value = ZUVSDK::BREAKOUT_ROOM_STATUS_FINISHED;
        std::lock_guard<std::mutex> guard(m_info.lock);
        m_info.discussionStatus = value;
    }
    if (doc.isMember("startedTime")) {
        int64_t started = doc["startedTime"].asInt64();
        std::lock_guard<std::mutex> guard(m_info.lock);
        m_info.startedTime = started;
    }
    m_roomId = -1;
    std::wstring currentName;
    if (doc.isMember("items")) {
        std::string myPid = wf()->accountParticipantId();
        const Json::Value& items = doc["items"];
        if (!items.isArray())
            throw std::runtime_error("items");
        for (const auto& item : items) {
            int id = item["id"].asInt();
            std::wstring name = util::utf8_to_unicode(item["name"].asString().c_str());
            m_info.rooms.setRoom(id, name);
            const Json::Value& members = item["member"];
            if (!members.isNull() && !members.isArray())
                throw std::runtime_error("member");
            for (const auto& member : members) {
                if (member["pid"].asString() == myPid) {
                    m_roomId = id;
                    currentName = name;
                    break;
                }
            }
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_nameLock);
        m_roomName = currentName;
    }
    std::lock_guard<std::mutex> guard(m_info.lock);
    m_info.roomId = m_roomId;
    m_info.roomName.set(currentName);
}

void BreakoutRoomsControllerImpl::checkIfNeedNotifyJoined()
{
    if (m_notifyWhenFirstData.exchange(false)) {
        if (m_roomId > 0)
            handleJoined();
        else if (m_info.getDiscussionStatus() == ZUVSDK::BREAKOUT_ROOM_STATUS_STARTED)
            m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomStartedNotification(&m_info); });
    }
}

void BreakoutRoomsControllerImpl::parseGroupMessage(std::string command, std::string data)
{
    auto is = [&](const char* name) { return util::compareString(command, std::string(name)); };
    if (is("joinGroupSuccess")) {
        m_roomId = util::string_to_int(data.c_str());
        handleJoined();
        return;
    }
    if (is("leaveGroupSuccess")) {
        m_roomId = -1;
        {
            std::lock_guard<std::mutex> guard(m_nameLock);
            m_roomName.clear();
        }
        m_listeners.notify([](auto* sink) { sink->onBreakoutRoomLeftNotification(); });
        return;
    }
    if (is("groupTimeUp")) {
        m_listeners.notify([](auto* sink) { sink->onBreakoutRoomTimeUpNotification(); });
        return;
    }
    if (is("groupContinued")) {
        m_listeners.notify([](auto* sink) { sink->onBreakoutRoomContinuedNotification(); });
        return;
    }
    bool success = command.find("Success") != std::string::npos;
    if ((success && !is("getGroupSuccess")) || command.find("Failed") != std::string::npos) {
        std::wstring wcommand = util::utf8_to_unicode(command.c_str());
        std::wstring wdata = util::utf8_to_unicode(data.c_str());
        m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomOperationResult(success, wcommand.c_str(), wdata.c_str()); });
        return;
    }

    Json::Value doc;
    std::string errors;
    if (!zuv::json::ParseJson(data, doc, &errors)) {
        DbgPrint("[%s]:parse json err=%s.", "parseGroupMessage", errors.c_str());
        return;
    }
    try {
        if (!doc.isObject())
            throw std::runtime_error("document");
        if (is("getGroupSuccess") || is("groupUpdated") || is("groupStarted")) {
            {
                std::lock_guard<std::mutex> guard(m_info.lock);
                m_info.data.set(util::utf8_to_unicode(data.c_str()));
            }
            if (is("getGroupSuccess"))
                m_info.rooms.clear();
            parseGroupInfoData(doc);
            if (is("getGroupSuccess")) {
                m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomDataNotification(&m_info); });
                checkIfNeedNotifyJoined();
            } else if (is("groupUpdated")) {
                m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomUpdatedNotification(&m_info); });
                checkIfNeedNotifyJoined();
            } else {
                m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomStartedNotification(&m_info); });
            }
        } else if (is("groupAssigned")) {
            m_roomId = doc["gid"].isInt() ? doc["gid"].asInt() : -1;
            int id = m_roomId;
            BOData* room = m_info.rooms.findRoom(id);
            {
                std::lock_guard<std::mutex> guard(m_nameLock);
                m_roomName = room ? room->getCurrentBoName() : L"";
            }
            m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomAssignedNotification(id, room); });
        } else if (is("groupExited") || is("groupFinished")) {
            bool exited = is("groupExited");
            auto status = doc["discussionStatus"].isString() ? parseDiscussionStatus(doc["discussionStatus"].asString())
                                                             : ZUVSDK::BREAKOUT_ROOM_STATUS_NONE;
            const char* key = exited ? "exitedTime" : "finishedTime";
            int time = doc[key].isInt64() ? static_cast<int>(doc[key].asInt64()) : 0;
            m_listeners.notify([&](auto* sink) {
                if (exited)
                    sink->onBreakoutRoomExitedNotification(status, time);
                else
                    sink->onBreakoutRoomFinishedNotification(status, time);
            });
        } else if (is("groupDelayed")) {
            int delay = doc["delay"].isInt() ? doc["delay"].asInt() : 0;
            int autoEndDelay = doc["autoEndDelay"].isInt() ? doc["autoEndDelay"].asInt() : 0;
            m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomDelayedNotification(delay, autoEndDelay); });
        } else if (is("groupInvited")) {
            int op = doc["op"].isString() && doc["op"].asString() == "disinvited" ? 1 : 0;
            int id = doc["gid"].isInt() ? doc["gid"].asInt() : 0;
            if (!doc["pid"].isString())
                return;
            BOData* room = m_info.rooms.findRoom(id);
            std::wstring pid = util::utf8_to_unicode(doc["pid"].asString().c_str());
            m_listeners.notify([&](auto* sink) { sink->onBreakoutRoomInvitedNotification(op, room, pid.c_str()); });
        }
    } catch (const std::exception&) {
        // The group message is meeting content: only its size goes to the log.
        DbgPrint("[%s]:json error, %zu bytes.", "parseGroupMessage", data.size());
    }
}
