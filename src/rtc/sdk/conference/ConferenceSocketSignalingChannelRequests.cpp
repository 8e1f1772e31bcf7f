/*
 * Turns conference operations into named Socket.IO events: a method builds the body, hands it to
 * Emit and supplies the handler that reads the server's reply. The failure callback travels two
 * ways, to Emit for a request that ends without a reply and into the handler for a reply that
 * reports an error. Emit's queue gives up an entry once, so just one of the two ways is taken. The
 * event name and body also decide in Emit whether a request outlives a lost link, so renaming an
 * event here can change what a relogin sends again.
 */
#include "AckReaders.h"
#include "ConferenceSocketSignalingChannel.h"
#include "SignalingMessageConversion.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::conference {

// Expands to a use of `this`, so it works in member functions only. The reply handlers below do
// not capture the channel and log through ZUV_RTC_LOG instead.
#define CHANNEL_LOG(sev, fn, expr) ZUV_RTC_LOG(sev, this << " " << fn << ": " << expr)

namespace {

// A null body gives a list with no arguments, so the event goes out bare instead of carrying a
// null argument.
sio::message::list bodyList(const sio::message::ptr& body)
{
    return body ? sio::message::list(body) : sio::message::list();
}

// Values are all sent as strings, and a name given twice would keep its last value. For example
// {{"id", "42"}} becomes an object whose id is the text "42", not a number.
sio::message::ptr objectOf(std::initializer_list<std::pair<const char*, std::string>> members)
{
    auto object = sio::object_message::create();
    for (const auto& [name, value] : members) object->get_map()[name] = sio::string_message::create(value);
    return object;
}

// A JSON text's converted value, else an empty object.
sio::message::ptr bodyFromJson(const std::string& json)
{
    Json::Value value;
    // Text that does not parse and a value that does not convert both end at the empty object, so
    // the request is still sent and the server judges it. The result is never null, but a value
    // that does convert is not checked for being an object.
    if (ParseJsonText(json, value))
        if (auto m = JsonValueToSioMessage(value)) return m;
    return sio::object_message::create();
}

// Accepts an empty callback, so the reply handlers need not test on_failure themselves. The
// callback becomes the owner of the exception.
void fail(const FailureCallback& on_failure, const AckOutcome& outcome)
{
    if (on_failure) on_failure(std::make_unique<Exception>(outcome.code, outcome.text));
}

}  // namespace

// Replies read by OnEmitAck, through a weak reference: a channel gone by then drops them.
#define FORWARD_ACK(on_success, on_failure)                                            \
    [weak = weak_from_this(), on_success, on_failure](const sio::message::list& ack) { \
        if (auto self = weak.lock()) self->OnEmitAck(ack, on_success, on_failure);     \
    }

// The reply carries an id that on_success receives as text, so it has its own reader in place of
// OnEmitAck. The handler captures the two callbacks but not the channel; SendQueued already checks
// that the channel is alive before a reply gets this far.
void ConferenceSocketSignalingChannel::SendUpdateSubscribeInfo(sio::message::ptr info,
                                                               TextCallback on_success,
                                                               FailureCallback on_failure)
{
    CHANNEL_LOG(Info, "SendUpdateSubscribeInfo", "SendUpdateSubscribeInfo.");
    Emit(
        "updateSubscribeInfo", bodyList(info),
        [on_success, on_failure](const sio::message::list& ack) {
            auto outcome = ReadUpdateIdAck(ack);
            // Success and failure are tested separately: an outcome of neither kind runs no
            // callback.
            if (outcome.kind == AckOutcome::Success && on_success) on_success(outcome.text);
            if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
        },
        on_failure);
}

// The labels choose the event and appear in the log, but are not added to the body: whatever the
// server must know about the stream has to be in options already.
void ConferenceSocketSignalingChannel::SendPublishOrSubscribe(sio::message::ptr options,
                                                              const std::string& publish_stream_label,
                                                              const std::string& subscribe_stream_label,
                                                              TextCallback on_success,
                                                              FailureCallback on_failure)
{
    // The publish label is looked at first, so a call with both labels set, say "cam" and
    // "screen", is sent as "publish".
    const std::string event = !publish_stream_label.empty()     ? "publish"
                              : !subscribe_stream_label.empty() ? "subscribe"
                                                                : "";
    CHANNEL_LOG(Info, "SendPublishOrSubscribe",
                "send publish_stream_label:" << publish_stream_label
                                             << " subscribe_stream_label:" << subscribe_stream_label);
    Emit(
        event, bodyList(options),
        [publish_stream_label, subscribe_stream_label, on_success, on_failure,
         event](const sio::message::list& ack) {
            ZUV_RTC_LOG(Info, "Received ack from server. publish_stream_label:" << publish_stream_label
                                                                                << " subscribe_stream_label:"
                                                                                << subscribe_stream_label);
            if (!on_success) {
                ZUV_RTC_LOG(Warning, "Does not implement success callback. Make sure it is what you want.");
                return;
            }
            // The reader is told which of the two events was sent, which is why the handler keeps
            // a copy of the name. on_success is known to be set from here on, so the success case
            // calls it untested.
            auto outcome = ReadSessionIdAck(ack, event);
            if (outcome.kind == AckOutcome::Success) on_success(outcome.text);
            if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
        },
        on_failure);
}

// on_failure is copied both into the reply handler and into Emit's last argument. Do not turn
// either into a move: the order in which arguments are evaluated is unspecified, so the other one
// could receive an emptied callback.
void ConferenceSocketSignalingChannel::SendSoac(sio::message::ptr soac, SuccessCallback on_success,
                                                FailureCallback on_failure)
{
    Emit("soac", bodyList(soac), FORWARD_ACK(on_success, on_failure), on_failure);
}

// Shared by requests whose whole body is one id; the caller picks the event, as SendUnsubscribe
// does.
void ConferenceSocketSignalingChannel::SendStreamEvent(const std::string& event, const std::string& id,
                                                       SuccessCallback on_success, FailureCallback on_failure)
{
    Emit(event, sio::message::list(objectOf({{"id", id}})), FORWARD_ACK(on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::SendCustomMessage(const std::string& message,
                                                         const std::string& receiver, bool use_byte,
                                                         SuccessCallback on_success,
                                                         FailureCallback on_failure)
{
    if (use_byte) return;  // no byte form of a text message is defined
    // An empty receiver addresses everyone: message "hi" with no receiver is sent as message "hi",
    // to "all".
    auto body = objectOf({{"message", message}, {"to", receiver.empty() ? "all" : receiver}});
    Emit("text", sio::message::list(body), FORWARD_ACK(on_success, on_failure), on_failure);
}

// The layout is JSON text. Text that cannot be read is sent as an empty object and not refused
// here, so an error can come only through the reply or a failed delivery.
void ConferenceSocketSignalingChannel::SendFreeLayout(const std::string& layout, SuccessCallback on_success,
                                                      FailureCallback on_failure)
{
    Emit("freeLayout", sio::message::list(bodyFromJson(layout)), FORWARD_ACK(on_success, on_failure),
         on_failure);
}

void ConferenceSocketSignalingChannel::GetFreeLayouts(const std::string& version, TextCallback on_success,
                                                      FailureCallback on_failure)
{
    // An empty version asks for "0.0.1", so the server always gets a version member with some text
    // in it.
    Emit(
        "getFreeLayouts", sio::message::list(objectOf({{"version", version.empty() ? "0.0.1" : version}})),
        [on_success, on_failure](const sio::message::list& ack) {
            // The request kind tells the shared document reader which of its replies to expect; it
            // must match the event sent above.
            auto outcome = ReadDocumentAck(ack, DocumentRequest::FreeLayouts);
            if (outcome.kind == AckOutcome::Success && on_success) on_success(outcome.text);
            if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
        },
        on_failure);
}

void ConferenceSocketSignalingChannel::GetBlackboardSnap(const std::string& snap_id,
                                                         const std::string& layout_id,
                                                         TextCallback on_success, FailureCallback on_failure)
{
    // Both ids are sent even when empty, unlike the track id in controlBody, which is left out.
    Emit(
        "blackboardSnap", sio::message::list(objectOf({{"layoutId", layout_id}, {"snapId", snap_id}})),
        [on_success, on_failure](const sio::message::list& ack) {
            auto outcome = ReadDocumentAck(ack, DocumentRequest::BlackboardSnap);
            if (outcome.kind == AckOutcome::Success && on_success) on_success(outcome.text);
            if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
        },
        on_failure);
}

namespace {
// Builds the body shared by stream and subscription control. data is sent only for an operation
// named in data_operations and is otherwise dropped without notice. With id "s1", no track,
// operation "pause" and data "audio", the body holds id, operation and data, and no trackId.
sio::message::ptr controlBody(const std::string& id, const std::string& track_id, const std::string& data,
                              const std::string& operation,
                              std::initializer_list<const char*> data_operations)
{
    auto body = sio::object_message::create();
    body->get_map()["id"] = sio::string_message::create(id);
    // An empty track id is left out altogether, so the server sees no trackId member instead of an
    // empty one.
    if (!track_id.empty()) body->get_map()["trackId"] = sio::string_message::create(track_id);
    body->get_map()["operation"] = sio::string_message::create(operation);
    for (const char* op : data_operations)
        if (operation == op) body->get_map()["data"] = sio::string_message::create(data);
    return body;
}
}  // namespace

void ConferenceSocketSignalingChannel::SendStreamControlMessage(
    const std::string& id, const std::string& track_id, const std::string& data, const std::string& operation,
    SuccessCallback on_success, FailureCallback on_failure)
{
    // Here "mix" and "unmix" carry data as well. An operation outside this list is still sent, but
    // without its data, so a new one that needs data must be added here.
    Emit("stream-control",
         sio::message::list(controlBody(id, track_id, data, operation, {"pause", "play", "mix", "unmix"})),
         FORWARD_ACK(on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::SendSubscriptionControlMessage(
    const std::string& id, const std::string& track_id, const std::string& data, const std::string& operation,
    SuccessCallback on_success, FailureCallback on_failure)
{
    // The list is shorter than the one for streams: "mix" sent through here would go out without
    // its data.
    Emit("subscription-control",
         sio::message::list(controlBody(id, track_id, data, operation, {"pause", "play"})),
         FORWARD_ACK(on_success, on_failure), on_failure);
}

// Uses the same event as SendSubscriptionControlMessage, but the caller has built the whole body,
// operation included; nothing is added or checked here.
void ConferenceSocketSignalingChannel::SendSubscriptionUpdateMessage(sio::message::ptr update,
                                                                     SuccessCallback on_success,
                                                                     FailureCallback on_failure)
{
    Emit("subscription-control", bodyList(update), FORWARD_ACK(on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::SendUnsubscribe(const std::string& id, SuccessCallback on_success,
                                                       FailureCallback on_failure)
{
    // Each callback is used just once here, so moving is fine; SendStreamEvent makes the two
    // copies of on_failure that it needs.
    SendStreamEvent("unsubscribe", id, std::move(on_success), std::move(on_failure));
}

// ---- conference control

namespace {
// Two overloads differ only in what success delivers, and the type of the caller's on_success
// picks one: a MessageCallback gets the reply's message, a SuccessCallback merely learns that it
// worked. Everything is captured by value because the reply arrives long after the calling method
// has returned.
AckHandler controlReader(ControlRequest request, MessageCallback on_success, FailureCallback on_failure)
{
    return [request, on_success, on_failure](const sio::message::list& ack) {
        auto outcome = ReadControlAck(ack, request);
        if (outcome.kind == AckOutcome::Success && on_success) on_success(outcome.message);
        if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
    };
}
AckHandler controlReader(ControlRequest request, SuccessCallback on_success, FailureCallback on_failure)
{
    return [request, on_success, on_failure](const sio::message::list& ack) {
        auto outcome = ReadControlAck(ack, request);
        if (outcome.kind == AckOutcome::Success && on_success) on_success();
        if (outcome.kind == AckOutcome::Failure) fail(on_failure, outcome);
    };
}
}  // namespace

void ConferenceSocketSignalingChannel::GetConferenceInfo(const std::string& participant_id,
                                                         MessageCallback on_success,
                                                         FailureCallback on_failure)
{
    Emit("conferenceInfo", sio::message::list(objectOf({{"id", participant_id}})),
         controlReader(ControlRequest::ConferenceInfo, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::UpdateParticipant(const std::string& json, MessageCallback on_success,
                                                         FailureCallback on_failure)
{
    Json::Value value;
    // Null stands for both unreadable JSON and a value that cannot be converted. Unlike the
    // methods that use bodyFromJson, this one then sends nothing.
    sio::message::ptr body = ParseJsonText(json, value) ? JsonValueToSioMessage(value) : nullptr;
    if (!body) {
        CHANNEL_LOG(Error, "UpdateParticipant",
                    "Received unknown message while sending update_participant_message == nullptr.");
        // Runs on the caller's thread before UpdateParticipant returns, so a caller must not hold
        // a lock that its failure callback takes.
        if (on_failure)
            on_failure(std::make_unique<Exception>(
                base::kConferenceUnknown, "updateParticipant() update_participant_message == nullptr."));
        return;
    }
    Emit("updateParticipant", sio::message::list(body),
         controlReader(ControlRequest::UpdateParticipant, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::DropParticipant(const std::string& json, MessageCallback on_success,
                                                       FailureCallback on_failure)
{
    // JSON that cannot be read goes out as an empty object, here and in the other control requests
    // built with bodyFromJson.
    Emit("dropParticipant", sio::message::list(bodyFromJson(json)),
         controlReader(ControlRequest::DropParticipant, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::UpdateConference(const std::string& json, MessageCallback on_success,
                                                        FailureCallback on_failure)
{
    Emit("updateConference", sio::message::list(bodyFromJson(json)),
         controlReader(ControlRequest::UpdateConference, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::StreamControl(const std::string& json, SuccessCallback on_success,
                                                     FailureCallback on_failure)
{
    // Shares its event with SendStreamControlMessage, but the JSON is forwarded as given: the
    // rules of controlBody for trackId and data do not apply.
    Emit("stream-control", sio::message::list(bodyFromJson(json)), FORWARD_ACK(on_success, on_failure),
         on_failure);
}

void ConferenceSocketSignalingChannel::ParticipantControl(const std::string& json, MessageCallback on_success,
                                                          FailureCallback on_failure)
{
    Emit("participant-control", sio::message::list(bodyFromJson(json)),
         controlReader(ControlRequest::ParticipantControl, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::CloseConference(MessageCallback on_success, FailureCallback on_failure)
{
    // The braces make an empty argument list: this event has no body at all, not an empty object.
    Emit("closeConference", {}, controlReader(ControlRequest::CloseConference, on_success, on_failure),
         on_failure);
}

void ConferenceSocketSignalingChannel::Record(const std::string& json, MessageCallback on_success,
                                              FailureCallback on_failure)
{
    Emit("record", sio::message::list(bodyFromJson(json)),
         controlReader(ControlRequest::Record, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::UnRecord(const std::string& json, SuccessCallback on_success,
                                                FailureCallback on_failure)
{
    // The reply goes through the same control reader as that of Record, but the SuccessCallback
    // overload discards the message.
    Emit("unrecord", sio::message::list(bodyFromJson(json)),
         controlReader(ControlRequest::UnRecord, on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::LiveControl(const std::string& json, SuccessCallback on_success,
                                                   FailureCallback on_failure)
{
    Json::Value value;
    if (!ParseJsonText(json, value)) {
        CHANNEL_LOG(Error, "LiveControl", "wrong json string.");
        return;
    }
    // The object test must come first, because isMember may be asked only of an object or a null
    // value. Only the presence of the operation is checked, not its value.
    if (!value.isObject() || !value.isMember("operation")) {
        CHANNEL_LOG(Error, "LiveControl", "no operation.");
        return;
    }
    Emit("live-control", sio::message::list(JsonValueToSioMessage(value)),
         FORWARD_ACK(on_success, on_failure), on_failure);
}

void ConferenceSocketSignalingChannel::SendEvent(const std::string& event, const std::string& json,
                                                 TextCallback on_success, FailureCallback on_failure)
{
    sio::message::list arguments;
    // Empty text means an event without arguments, while "{}" sends one empty object.
    if (!json.empty()) {
        Json::Value value;
        if (!ParseJsonText(json, value)) {
            CHANNEL_LOG(Error, "SendEvent", event << " wrong json string.");
            return;
        }
        // The body is an object of the converted top-level members.
        auto body = sio::object_message::create();
        // getMemberNames needs an object. Other valid JSON, such as "[1,2]", therefore leaves the
        // body empty, and a member that does not convert is left out while the rest are sent.
        if (value.isObject())
            for (const auto& name : value.getMemberNames())
                if (auto m = JsonValueToSioMessage(value[name])) body->get_map()[name] = m;
        arguments.push(body);
    }
    // on_success is a TextCallback, so the call inside the macro resolves to the OnEmitAck
    // overload that passes on the reply's text.
    Emit(event, arguments, FORWARD_ACK(on_success, on_failure), on_failure);
}

}  // namespace zuv::rtc::conference
