// Breakout groups: each operation is one common command of the conference; answers come back as
// group events. Commands that manage the groups need the presenter's role, and bodies are checked
// before anything is sent; a refusal is reported as the command's failure event.

#include <json/reader.h>
#include <json/writer.h>

#include "ZuvRtcEngine.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

namespace {

// Accepts text whose root is an object and nothing else: a valid array such as [1,2] or a bare 7
// is refused like broken JSON. The type is asked only after the parse succeeded, and callers here
// leave without reading the value when this returns false.
bool parseObject(const std::string& text, Json::Value& out)
{
    return zuv::json::ParseJson(text, out) && out.isObject();
}

// Formats the bodies built in this file from checked arguments. Text that a caller hands in as
// JSON is not run through it and goes out as it was given.
std::string pretty(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, value);
}

// The match is by exact name, and sendGroup makes its role test for these names alone. A new
// presenter's command has to be added here, also when it arrives through sendGroupCommand, or it
// is sent without that test.
bool managesGroups(const std::string& command)
{
    // Calling the host in is a member's command: he is in his group, the presenter is not.
    for (const char* name : {"updateGroup", "startGroup", "finishGroup", "delayGroup", "assignGroup", "continueGroup"})
        if (command == name) return true;
    return false;
}

}  // namespace

// Common path of the group operations, entered from tasks posted to the working queue. It ends in
// one of three ways: nothing is reported when there is no conference client, the failure event
// comes at once when the role test refuses, and otherwise exactly the event matching the client's
// answer is sent later.
void ZuvRtcEngine::sendGroup(const std::string& name, const std::string& body, std::string successEvent,
                             std::string failureEvent, std::function<std::string(const std::string&)> payload)
{
    auto client = conferenceClient();
    if (!client) return;
    auto* a = adapter();
    if (managesGroups(name)) {
        // Before the own participant is known the role cannot be read, and that counts as not
        // being the presenter.
        const bool presenter = m_myselfParticipant && m_myselfParticipant->role() == "presenter";
        if (!presenter) {
            rtcLog("[" + name + "] refused: only the presenter manages groups");
            if (a) a->onGroupDiscussionMessage(failureEvent.c_str(), "not allowed");
            return;
        }
    }
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->sendCommonCommand(
        name, body,
        [weak, successEvent, payload](const std::optional<std::string>& answer) {
            const std::string text = answer.value_or("");
            rtcLog("succeeded:" + text);
            auto self = weak.lock();
            // The adapter is fetched again when the answer arrives, because engine and adapter may
            // both be gone by then; in that case the answer is only logged. A payload function,
            // when given, replaces the answer's text in the event.
            if (auto* ad = self ? self->adapter() : nullptr)
                ad->onGroupDiscussionMessage(successEvent.c_str(), (payload ? payload(text) : text).c_str());
        },
        [weak, failureEvent](const api::ZRTCError& error) {
            rtcLog("failed:" + error.message);
            auto self = weak.lock();
            if (auto* ad = self ? self->adapter() : nullptr)
                ad->onGroupDiscussionMessage(failureEvent.c_str(), error.message.c_str());
        });
}

void ZuvRtcEngine::updateGroup(const std::string& group)
{
    rtcLog("[updateGroup] in:" + group);
    post([group](ZuvRtcEngine& e) {
        Json::Value v;
        // The parse serves as a check only. The caller's own text is sent on, so formatting and
        // unknown members reach the conference unchanged.
        if (!parseObject(group, v)) {
            if (auto* a = e.adapter()) a->onGroupDiscussionMessage("updateGroupFailed", "invalid argument");
            return;
        }
        e.sendGroup("updateGroup", group, "updateGroupSuccess", "updateGroupFailed");
    });
}

void ZuvRtcEngine::getGroup()
{
    rtcLog("[getGroup] in");
    post([](ZuvRtcEngine& e) { e.sendGroup("getGroup", "", "getGroupSuccess", "getGroupFailed"); });
}

void ZuvRtcEngine::startGroup(const std::string& group)
{
    rtcLog("[startGroup] in:" + group);
    post([group](ZuvRtcEngine& e) {
        Json::Value v;
        if (!parseObject(group, v)) {
            if (auto* a = e.adapter()) a->onGroupDiscussionMessage("startGroupFailed", "invalid argument");
            return;
        }
        e.sendGroup("startGroup", group, "startGroupSuccess", "startGroupFailed");
    });
}

void ZuvRtcEngine::finishGroup()
{
    rtcLog("[finishGroup] in");
    post([](ZuvRtcEngine& e) { e.sendGroup("finishGroup", "", "finishGroupSuccess", "finishGroupFailed"); });
}

void ZuvRtcEngine::delayGroup(int value)
{
    rtcLog("[delayGroup] in:" + std::to_string(value));
    post([value](ZuvRtcEngine& e) {
        // Zero is accepted. The range is tested before the role, so -1 yields "invalid argument"
        // even for someone who is not the presenter, while 5 from the same person gets as far as
        // sendGroup and yields "not allowed".
        if (value < 0) {
            if (auto* a = e.adapter()) a->onGroupDiscussionMessage("delayGroupFailed", "invalid argument");
            return;
        }
        Json::Value body(Json::objectValue);
        body["delay"] = value;
        e.sendGroup("delayGroup", pretty(body), "delayGroupSuccess", "delayGroupFailed");
    });
}

void ZuvRtcEngine::inviteGroup(const std::string& operation)
{
    rtcLog("[inviteGroup] in:" + operation);
    post([operation](ZuvRtcEngine& e) {
        // Two exact words are accepted. The command is absent from managesGroups, so any member
        // can send it.
        if (operation != "invited" && operation != "disinvited") {
            if (auto* a = e.adapter()) a->onGroupDiscussionMessage("inviteGroupFailed", "invalid argument");
            return;
        }
        Json::Value body(Json::objectValue);
        body["op"] = operation;
        e.sendGroup("inviteGroup", pretty(body), "inviteGroupSuccess", "inviteGroupFailed");
    });
}

void ZuvRtcEngine::joinGroup(int roomId)
{
    rtcLog("[joinGroup] in:" + std::to_string(roomId));
    post([roomId](ZuvRtcEngine& e) {
        if (roomId < 0) {
            if (auto* a = e.adapter()) a->onGroupDiscussionMessage("joinGroupFailed", "invalid argument");
            return;
        }
        Json::Value body(Json::objectValue);
        body["gid"] = roomId;
        // The success event carries the room's number in place of the server's answer:
        // joinGroup(12) reports "12", which tells the receiver which of several joins has
        // succeeded.
        e.sendGroup("joinGroup", pretty(body), "joinGroupSuccess", "joinGroupFailed",
                    [roomId](const std::string&) { return std::to_string(roomId); });
    });
}

void ZuvRtcEngine::leaveGroup()
{
    rtcLog("[leaveGroup] in");
    post([](ZuvRtcEngine& e) { e.sendGroup("leaveGroup", "", "leaveGroupSuccess", "leaveGroupFailed"); });
}

void ZuvRtcEngine::assignGroup(const std::string& userId, int groupId)
{
    rtcLog("[assignGroup] in:uid:" + userId + ", gid:" + std::to_string(groupId));
    post([userId, groupId](ZuvRtcEngine& e) {
        // The interface knows user ids, the command needs a participant id. A user who is not
        // found, or a negative group, ends here with a log line and no event.
        const std::string pid = e.getParticipantIdByUserId(userId);
        if (pid.empty() || groupId < 0) return rtcLog("participant not found");
        Json::Value body(Json::objectValue);
        body["gid"] = groupId;
        body["pid"] = pid;
        e.sendGroup("assignGroup", pretty(body), "assignGroupSuccess", "assignGroupFailed");
    });
}

void ZuvRtcEngine::sendGroupCommand(const std::string& command, const std::string& data)
{
    rtcLog("[sendGroupCommand] in:command:" + command);
    post([command, data](ZuvRtcEngine& e) {
        Json::Value v;
        // Empty data is allowed, as some commands have no body; data that is present must be an
        // object. The event names are derived from the command, so "closeGroup" answers with
        // "closeGroupSuccess" or "closeGroupFailed".
        if (command.empty() || (!data.empty() && !parseObject(data, v))) {
            if (auto* a = e.adapter())
                a->onGroupDiscussionMessage((command + "Failed").c_str(), "invalid argument");
            return;
        }
        e.sendGroup(command, data, command + "Success", command + "Failed");
    });
}

void ZuvRtcEngine::listParticipant(const std::string& request)
{
    rtcLog("[listParticipant] in:" + request);
    post([request](ZuvRtcEngine& e) {
        Json::Value v;
        if (!parseObject(request, v)) return rtcLog("return becuase wrong json");
        std::string body = request;
        // A request naming users is rewritten to participant ids, and the new body holds nothing
        // else from the request. With uids ["a", 5, "b"] and "b" unknown, pids holds just the id
        // of "a"; a uids member that is no array gives an empty list. Without uids the request
        // goes out as it came.
        if (v.isMember("uids")) {
            Json::Value pids(Json::arrayValue);
            if (v["uids"].isArray())
                for (const auto& uid : v["uids"])
                    if (uid.isString()) {
                        const std::string pid = e.getParticipantIdByUserId(uid.asString());
                        if (!pid.empty()) pids.append(pid);
                    }
            Json::Value out(Json::objectValue);
            out["pids"] = pids;
            body = pretty(out);
        }
        auto client = e.conferenceClient();
        if (!client) return;
        std::weak_ptr<ZuvRtcEngine> weak = e.weak_from_this();
        // Sent directly, not through sendGroup, because the answer belongs to a different adapter
        // callback. That callback receives the body that was really sent, so after a rewrite it
        // shows pids and not the uids asked for.
        client->sendCommonCommand(
            "listParticipant", body,
            [weak, body](const std::optional<std::string>& answer) {
                rtcLog("succeeded:" + answer.value_or(""));
                auto self = weak.lock();
                if (auto* a = self ? self->adapter() : nullptr)
                    a->onReceiveListParticipantData(body.c_str(), answer.value_or("").c_str());
            },
            [weak](const api::ZRTCError& error) {
                rtcLog("failed:" + error.message);
                auto self = weak.lock();
                if (auto* a = self ? self->adapter() : nullptr)
                    a->onReceiveListParticipantData("listParticipantFailed", error.message.c_str());
            });
    });
}

void ZuvRtcEngine::conferenceClientDidGroupMessageReceived(Client, const std::string& data,
                                                           const std::string& type)
{
    if (auto* a = adapter()) a->onGroupDiscussionMessage(type.c_str(), data.c_str());
}

}  // namespace zuv::rtc::native
