#include "AckReaders.h"
#include "ConferenceSocketSignalingChannel.h"
#include "ResendRules.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::conference {

#define CHANNEL_LOG(sev, fn, expr) ZUV_RTC_LOG(sev, this << " " << fn << ": " << expr)

void ConferenceSocketSignalingChannel::Emit(const std::string& name, const sio::message::list& arguments,
                                            AckHandler on_success, FailureCallback on_failure)
{
    if (logouting_) {
        CHANNEL_LOG(Info, "Emit", "ConferenceSocketSignalingChannel::Emit logouting_");
        return;
    }
    if (outgoing_messages_droping_) {
        CHANNEL_LOG(Info, "Emit", "ConferenceSocketSignalingChannel::Emit outgoing_messages_droping_");
        return;
    }
    // Takes a strong reference: a channel not owned by a shared pointer fails here.
    (void)shared_from_this();
    const bool resent = IsResentAfterRelogin(name, arguments);
    int id = 0;
    bool held = false;
    {
        std::lock_guard lock(outgoing_mutex_);
        held = hold_for_relogin_;
        // Until the relogin is answered the server does not know this link: what the relogin
        // sends again waits for it; the rest fails at once, as it would on a link that is down.
        if (!held || resent) {
            id = next_message_id_++;
            outgoing_messages_.push_back({id, name, arguments, std::move(on_success), std::move(on_failure),
                                          ArmTimeLimit(id), link_generation_, !held});
        }
    }
    if (held && !resent) {
        CHANNEL_LOG(Info, "Emit", name << " is not sent again by the coming relogin: failed.");
        if (on_failure)
            on_failure(std::make_unique<Exception>(base::kConferenceNotConnected, "Failed to delivery message."));
        return;
    }
    if (held) {
        CHANNEL_LOG(Info, "Emit", "message ID " << id << " name: " << name << " held for the relogin.");
        return;
    }
    SendQueued(id, name, arguments);
}

void ConferenceSocketSignalingChannel::SendQueued(int id, const std::string& name,
                                                  const sio::message::list& arguments)
{
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    CHANNEL_LOG(Info, "Emit",
                "ConferenceSocketSignalingChannel::Emit send message ID: " << id << "name: " << name);
    platform::timeMark("sio-emit", name);
    sio_client_->socket()->emit(
        name, arguments,
        [weak, id, name](const sio::message::list& ack) {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Warning, "Signaling channel was destroyed before ack.");
                return;
            }
            // On the socket.io thread, in arrival order with the server's events: what the server
            // sends after a reply (a login's room, a publish's session) must find it handled.
            self->OnQueuedAck(id, name, ack);
        },
        [weak, id, resent = IsResentAfterRelogin(name, arguments)] {
            if (auto self = weak.lock()) {
                self->MarkQueuedMessageUnsent(id);
                self->queue_.post([weak, id, resent] {
                    auto channel = weak.lock();
                    if (!channel) return;
                    // The link is down but a relogin is to come: a request that the relogin sends
                    // again stays queued (or fails with the rest when the connection ends).
                    if (resent && channel->WillRelogin()) {
                        ZUV_RTC_LOG(Info, channel.get() << " Emit: message ID " << id
                                                        << " kept for the relogin.");
                        return;
                    }
                    channel->FailQueuedMessage(id, base::kConferenceNotConnected, "Failed to delivery message.");
                });
            }
        });
}

void ConferenceSocketSignalingChannel::HoldForRelogin(bool hold)
{
    std::vector<int> released;
    {
        std::lock_guard lock(outgoing_mutex_);
        hold_for_relogin_ = hold;
        if (hold) return;
        for (const auto& message : outgoing_messages_)
            if (!message.on_wire) released.push_back(message.id);
    }
    // No relogin is to come: what waited for one fails, as on a link that is down.
    for (int id : released) FailQueuedMessage(id, base::kConferenceNotConnected, "Failed to delivery message.");
}

zuv::platform::DelayedTask ConferenceSocketSignalingChannel::ArmTimeLimit(int id)
{
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    // No caller waits forever: an unanswered request fails after the time limit.
    return queue_.postDelayed(std::chrono::milliseconds(ack_timeout_ms_.load()), [weak, id] {
        if (auto self = weak.lock()) self->OnTimeLimit(id);
    });
}

void ConferenceSocketSignalingChannel::OnTimeLimit(int id)
{
    const bool relogin = WillRelogin();
    {
        std::lock_guard lock(outgoing_mutex_);
        for (auto& message : outgoing_messages_) {
            if (message.id != id) continue;
            // Its link is gone and the relogin sends it again: it waits for that relogin (a
            // long outage outlasts the limit), and fails only once no relogin is to come.
            const bool lost = !message.on_wire || message.link != link_generation_;
            if (!(relogin && lost && IsResentAfterRelogin(message.name, message.arguments))) break;
            message.time_limit = ArmTimeLimit(id);
            return;
        }
    }
    FailQueuedMessage(id, base::kConferenceNotConnected, "No acknowledgement from server.");
}

void ConferenceSocketSignalingChannel::MarkQueuedMessageUnsent(int id)
{
    std::lock_guard lock(outgoing_mutex_);
    for (auto& message : outgoing_messages_)
        if (message.id == id) message.on_wire = false;
}

bool ConferenceSocketSignalingChannel::WillRelogin()
{
    if (logouting_ || disconnect_reported_ || reconnection_attempted_ > 4) return false;
    std::lock_guard lock(state_mutex_);
    return !reconnection_ticket_.empty();
}

void ConferenceSocketSignalingChannel::EmitDirect(
    const std::string& name, const sio::message::list& arguments,
    void (ConferenceSocketSignalingChannel::*reply)(const sio::message::list&))
{
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto deliver = [weak, answered, reply](const sio::message::list& ack) {
        if (answered->exchange(true)) return;
        if (auto self = weak.lock()) (self.get()->*reply)(ack);
    };
    // Without an answer in time the reply handler sees an empty reply, unless the link it went out
    // on was lost meanwhile: its answer can no longer come, and the next link has its own request
    // (a relogin's empty reply would end the connection that the next relogin restored).
    const std::uint64_t link = link_generation_;
    queue_.postDelayed(std::chrono::milliseconds(ack_timeout_ms_.load()), [weak, link, deliver] {
        auto self = weak.lock();
        if (self && self->link_generation_ == link) deliver({});
    });
    sio_client_->socket()->emit(name, arguments, [deliver](const sio::message::list& ack) { deliver(ack); });
}

void ConferenceSocketSignalingChannel::OnQueuedAck(int id, const std::string& name,
                                                   const sio::message::list& ack)
{
    CHANNEL_LOG(Info, "OnQueuedAck", "Received ack for message ID: " << id);
    platform::timeMark("sio-ack", name);
    CHANNEL_LOG(
        Info, "OnQueuedAck",
        "ConferenceSocketSignalingChannel::Emit received ack for message ID:  " << id << "name: " << name);
    AckHandler handler;
    {
        std::lock_guard lock(outgoing_mutex_);
        if (outgoing_messages_.empty()) return;
        if (outgoing_message_id_last_ack_ < id) {
            outgoing_message_id_last_ack_ = id;
        } else {
            CHANNEL_LOG(Warning, "OnQueuedAck",
                        "unordered Socket.IO message. received ack for message ID:"
                            << id << " message Name:" << name
                            << " outgoing_message_id_last_ack_:" << outgoing_message_id_last_ack_);
        }
        if (auto message = TakeQueuedMessageLocked(id)) handler = std::move(message->on_success);
    }
    if (handler) handler(ack);
}

std::optional<ConferenceSocketSignalingChannel::OutgoingMessage>
ConferenceSocketSignalingChannel::TakeQueuedMessageLocked(int id)
{
    for (auto it = outgoing_messages_.begin(); it != outgoing_messages_.end(); ++it) {
        if (it->id != id) continue;
        it->time_limit.cancel();
        OutgoingMessage message = std::move(*it);
        outgoing_messages_.erase(it);
        return message;
    }
    return std::nullopt;
}

void ConferenceSocketSignalingChannel::FailQueuedMessage(int id, int code, const std::string& text)
{
    FailureCallback failure;
    {
        std::lock_guard lock(outgoing_mutex_);
        if (auto message = TakeQueuedMessageLocked(id)) failure = std::move(message->on_failure);
    }
    if (failure) failure(std::make_unique<Exception>(code, text));
}

void ConferenceSocketSignalingChannel::DropQueuedMessages()
{
    CHANNEL_LOG(Info, "DropQueuedMessages", " in.");
    outgoing_messages_droping_ = true;
    std::deque<OutgoingMessage> dropped;
    {
        std::lock_guard lock(outgoing_mutex_);
        dropped.swap(outgoing_messages_);
    }
    // Callbacks outside the lock: one that sends again is refused, not deadlocked.
    for (auto& message : dropped) {
        message.time_limit.cancel();
        if (message.on_failure)
            message.on_failure(
                std::make_unique<Exception>(base::kConferenceNotConnected, "Failed to delivery message."));
    }
    outgoing_messages_droping_ = false;
}

void ConferenceSocketSignalingChannel::DrainQueuedMessages()
{
    std::deque<OutgoingMessage> pending;
    int lastAck = 0;
    {
        std::lock_guard lock(outgoing_mutex_);
        pending.swap(outgoing_messages_);
        hold_for_relogin_ = false;
        lastAck = outgoing_message_id_last_ack_;
        // What went out on the link now up (after its open, before the relogin's answer) is
        // answered on it: sent again, the server would carry it out twice.
        const std::uint64_t link = link_generation_;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->on_wire && it->link == link) {
                outgoing_messages_.push_back(std::move(*it));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    CHANNEL_LOG(Info, "DrainQueuedMessages", "outgoing_messages_ number after swap: 0");
    CHANNEL_LOG(
        Info, "DrainQueuedMessages",
        "ConferenceSocketSignalingChannel::DrainQueuedMessages outgoing_message_id_last_ack_:" << lastAck);
    for (auto& message : pending) {
        CHANNEL_LOG(Info, "DrainQueuedMessages",
                    "ConferenceSocketSignalingChannel::DrainQueuedMessages Emit name:" << message.name);
        message.time_limit.cancel();
        if (!IsResentAfterRelogin(message.name, message.arguments)) continue;
        Emit(message.name, message.arguments, std::move(message.on_success), std::move(message.on_failure));
    }
}

void ConferenceSocketSignalingChannel::OnEmitAck(const sio::message::list& ack, SuccessCallback on_success,
                                                 FailureCallback on_failure)
{
    auto outcome = ReadEmitAck(ack, false);
    if (outcome.kind == AckOutcome::Success) {
        if (on_success) on_success();
    } else if (outcome.kind == AckOutcome::Failure && on_failure) {
        on_failure(std::make_unique<Exception>(outcome.code, outcome.text));
    }
}

void ConferenceSocketSignalingChannel::OnEmitAck(const sio::message::list& ack, TextCallback on_success,
                                                 FailureCallback on_failure)
{
    auto outcome = ReadEmitAck(ack, true);
    if (outcome.kind == AckOutcome::Success) {
        if (on_success) on_success(outcome.text);
    } else if (outcome.kind == AckOutcome::Failure && on_failure) {
        on_failure(std::make_unique<Exception>(outcome.code, outcome.text));
    }
}

}  // namespace zuv::rtc::conference
