#include "ConferenceSocketSignalingChannel.h"
#include "SignalingMessageConversion.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::conference {

namespace {

using Observer = ConferenceSocketSignalingChannelObserver;

bool isText(const sio::message::ptr& m)
{
    return m && m->get_flag() == sio::message::flag_string;
}
bool isObject(const sio::message::ptr& m)
{
    return m && m->get_flag() == sio::message::flag_object;
}
std::string textOf(const sio::message::ptr& m)
{
    return isText(m) ? m->get_string() : std::string();
}
std::string jsonText(const sio::message::ptr& m)
{
    return StyledJsonText(SioMessageToJsonValue(m));
}

// The "message" kinds that hand observers the JSON text of their data object.
using JsonTextCall = void (Observer::*)(const std::string&);
const std::pair<const char*, JsonTextCall> kJsonTextKinds[] = {
    {"freeLayout", &Observer::OnFreeLayout},
    {"blackboardSnap", &Observer::OnBlackboardSnap},
    {"log_command", &Observer::OnLogCommand},
    {"link", &Observer::OnLink},
    {"unlink", &Observer::OnUnLink},
    {"reset_chatroom", &Observer::OnResetChatroom},
    {"networkStatus", &Observer::OnNetworkStatus},
    {"changeLink", &Observer::OnLinkStatus},
    {"banLive", &Observer::OnBanLive},
};

}  // namespace

void ConferenceSocketSignalingChannel::InstallServerEventHandlers()
{
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    auto& socket = sio_client_->socket();
    auto on = [&](const char* name, const char* arrival, bool info,
                  void (ConferenceSocketSignalingChannel::*handler)(const sio::message::ptr&)) {
        socket->on(name, [weak, arrival, info, handler](sio::event& ev) {
            if (info)
                ZUV_RTC_LOG(Info, arrival);
            else
                ZUV_RTC_LOG(Verbose, arrival);
            if (auto self = weak.lock()) (self.get()->*handler)(ev.get_message());
        });
    };
    socket->on("stream", [weak](sio::event& ev) {
        ZUV_RTC_LOG(Verbose, "Received stream event.");
        platform::timeMark("sio-stream");
        if (auto self = weak.lock()) self->OnStreamEvent(ev.get_message());
    });
    socket->on("text", [weak](sio::event& ev) {
        if (auto self = weak.lock()) self->OnCustomMessage(ev.get_message());
    });
    on("participant", "Received user join/leave message.", false,
       &ConferenceSocketSignalingChannel::OnParticipantEvent);
    socket->on("progress", [weak](sio::event& ev) {
        ZUV_RTC_LOG(Verbose, "Received signaling message from erizo.");
        platform::timeMark("sio-progress");
        auto m = ev.get_message();
        if (auto self = weak.lock()) self->Notify([&](Observer& o) { o.OnSignalingMessage(m); });
    });
    on("drop", "Received drop message.", true, &ConferenceSocketSignalingChannel::OnDropEvent);
    socket->on("connection_failed", [weak](sio::event& ev) {
        ZUV_RTC_LOG(Info, "kEventNameConnectionFailed.");
        auto m = ev.get_message();
        if (auto self = weak.lock()) self->Notify([&](Observer& o) { o.OnStreamError(m); });
    });
    // "conference", "request" and "controlled": an object whose selector has one value.
    auto selected = [&](const char* name, const char* arrival, const char* key, const char* value,
                        void (Observer::*call)(ConstMessage)) {
        socket->on(name, [weak, arrival, key, value, call](sio::event& ev) {
            ZUV_RTC_LOG(Info, arrival);
            auto m = ev.get_message();
            if (!isObject(m) || textOf(m->find(key)) != value || !isText(m->find(key))) return;
            auto data = m->find("data");
            if (!isObject(data)) return;
            if (auto self = weak.lock()) self->Notify([&](Observer& o) { (o.*call)(data); });
        });
    };
    selected("conference", "kEventNameConference.", "action", "update", &Observer::OnConferenceUpdate);
    selected("request", "kEventNameRequest.", "action", "openDevice", &Observer::OnRequestOpenDevice);
    selected("controlled", "kEventNameControlled.", "operation", "mute", &Observer::OnControlledMute);
    on("message", "kEventNameMessage.", true, &ConferenceSocketSignalingChannel::OnMessageEvent);
    socket->on("p2p", [](sio::event&) { ZUV_RTC_LOG(Info, "p2p"); });
    on("live", "kEventNameLive.", true, &ConferenceSocketSignalingChannel::OnLiveEvent);
    socket->on("serverException", [weak](sio::event&) {
        ZUV_RTC_LOG(Info, "kEventServerException.");
        if (auto self = weak.lock()) self->OnServerException();
    });
}

void ConferenceSocketSignalingChannel::OnStreamEvent(const sio::message::ptr& m)
{
    if (!isObject(m) || !isText(m->find("status")) || !isText(m->find("id"))) return;
    const std::string status = m->find("status")->get_string();
    const std::string id = m->find("id")->get_string();
    auto data = m->find("data");
    if (status == "add") {
        if (isObject(data)) Notify([&](Observer& o) { o.OnStreamAdded(data); });
    } else if (status == "update") {
        auto update = sio::object_message::create();
        update->get_map()["id"] = sio::string_message::create(id);
        if (isObject(data)) update->get_map()["event"] = data;
        Notify([&](Observer& o) { o.OnStreamUpdated(update); });
    } else if (status == "remove") {
        ZUV_RTC_LOG(Info, "stream_status == remove, stream id=" << id);
        auto removed = sio::object_message::create();
        removed->get_map()["id"] = sio::string_message::create(id);
        Notify([&](Observer& o) { o.OnStreamRemoved(removed); });
    }
}

void ConferenceSocketSignalingChannel::OnParticipantEvent(const sio::message::ptr& m)
{
    if (!isObject(m) || !isText(m->find("action"))) return;
    const std::string action = m->find("action")->get_string();
    auto data = m->find("data");
    if (action == "join") {
        if (isObject(data) && isText(data->find("id"))) Notify([&](Observer& o) { o.OnUserJoined(data); });
    } else if (action == "leave") {
        if (isText(data)) Notify([&](Observer& o) { o.OnUserLeft(data); });
    } else if (action == "update") {
        if (isObject(data)) Notify([&](Observer& o) { o.OnUserUpdated(data); });
    }
}

void ConferenceSocketSignalingChannel::OnMessageEvent(const sio::message::ptr& m)
{
    if (!isObject(m) || !isText(m->find("t"))) return;
    const std::string kind = m->find("t")->get_string();
    auto data = m->find("data");
    if (kind == "record") {
        if (!isObject(data) || !isText(data->find("id")) || !isText(data->find("status"))) return;
        const std::string status = data->find("status")->get_string();
        if (status == "add") {
            auto record = data->find("data");
            if (isObject(record)) Notify([&](Observer& o) { o.OnRecordAdded(record); });
        } else if (status == "remove") {
            Notify([&](Observer& o) { o.OnRecordRemoved(data); });
        }
        return;
    }
    for (const auto& entry : kJsonTextKinds) {
        if (kind != entry.first) continue;
        if (!isObject(data)) return;
        const std::string text = jsonText(data);  // made once, the same text for every observer
        const auto call = entry.second;  // named plainly: a lambda capturing a structured binding is C++20, which clang 14 cannot parse
        Notify([&](Observer& o) { (o.*call)(text); });
        return;
    }
    if (kind == "whiteboardStreams") {
        if (!isObject(data) || !data->find("streamIds")) return;
        auto ids = data->find("streamIds");
        const std::string text =
            StyledJsonText(ids->get_flag() == sio::message::flag_array ? SioArrayToJsonValue(ids)
                                                                       : Json::Value(Json::arrayValue));
        Notify([&](Observer& o) { o.OnWhiteboardStreams(text); });
        return;
    }
    if (!isObject(data)) return;
    if (kind == "resource") {
        Notify([&](Observer& o) { o.OnResourceUpdated(data); });
    } else if (kind.rfind("group", 0) == 0) {  // a kind holding "group" further on is not one
        Notify([&](Observer& o) { o.OnGroupMessage(kind, data); });
    }
}

void ConferenceSocketSignalingChannel::OnLiveEvent(const sio::message::ptr& m)
{
    if (!isObject(m)) return;
    const std::string source = textOf(m->find("sourceid"));
    const std::string live = textOf(m->find("liveid"));
    const std::string status = textOf(m->find("status"));
    const std::string reason = textOf(m->find("reason"));
    Notify([&](Observer& o) { o.OnLiveEvent(source, live, status, reason); });
}

void ConferenceSocketSignalingChannel::OnDropEvent(const sio::message::ptr& m)
{
    sio_client_->set_reconnect_attempts(0);
    // The server ended the session: report it once, as the final disconnection, and close
    // the link so the channel does not stay "connected" to a session that is gone. A body
    // without its reason and code, which no observer can read as an end, still goes to them,
    // and the close of the link then reports the end in the channel's own words.
    const bool readable = isObject(m) && isText(m->find("reason")) && m->find("code") &&
                          m->find("code")->get_flag() == sio::message::flag_integer;
    if (readable)
        ReportDisconnection(m);
    else
        Notify([&](Observer& o) { o.OnServerDisconnected(m); });
    sio_client_->close();
}

void ConferenceSocketSignalingChannel::OnServerException()
{
    ZUV_RTC_LOG(Info, "kEventServerException. start relogin");
    ++link_generation_;  // the server's session starts again: what was pending goes out once more
    TriggerOnServerReconnect(false);
    TriggerOnServerReconnect(true);
    Relogin();
}

}  // namespace zuv::rtc::conference
