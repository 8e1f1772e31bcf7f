#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConferenceSocketSignalingChannelObserver.h"
#include "platform/dispatch/ObserverList.h"
#include "platform/dispatch/SerialQueue.h"
#include "rtc/sdk/base/Exception.h"
#include "rtc/sioclient/sio_client.h"

namespace zuv::rtc::conference {

using base::Exception;
using FailureCallback = std::function<void(std::unique_ptr<Exception>)>;
using SuccessCallback = std::function<void()>;
using TextCallback = std::function<void(const std::string&)>;
using MessageCallback = std::function<void(sio::message::ptr)>;
using AckHandler = std::function<void(const sio::message::list&)>;

// The client end of the conference signaling protocol over socket.io: login with the join
// token, numbered requests matched to their acknowledgements, reconnection tickets and
// relogin, and the server's events turned into observer calls.
// Must be owned by a shared pointer. Callers' threads enter every operation; connection
// notifications, server events and acknowledgements (with their callbacks) run on the socket.io
// event thread in arrival order; ticket refreshes and time limits run on the channel's own queue.
class ConferenceSocketSignalingChannel
    : public std::enable_shared_from_this<ConferenceSocketSignalingChannel> {
public:
    ConferenceSocketSignalingChannel();
    virtual ~ConferenceSocketSignalingChannel();

    virtual void AddObserver(ConferenceSocketSignalingChannelObserver& observer);
    virtual void RemoveObserver(ConferenceSocketSignalingChannelObserver& observer);
    virtual void Connect(const std::string& token, const std::string& participant, MessageCallback on_success,
                         FailureCallback on_failure);

    virtual void SendUpdateSubscribeInfo(sio::message::ptr info, TextCallback on_success,
                                         FailureCallback on_failure);
    virtual void SendPublishOrSubscribe(sio::message::ptr options, const std::string& publish_stream_label,
                                        const std::string& subscribe_stream_label, TextCallback on_success,
                                        FailureCallback on_failure);
    virtual void SendSoac(sio::message::ptr soac, SuccessCallback on_success, FailureCallback on_failure);
    virtual void SendStreamEvent(const std::string& event, const std::string& id, SuccessCallback on_success,
                                 FailureCallback on_failure);
    virtual void SendCustomMessage(const std::string& message, const std::string& receiver, bool use_byte,
                                   SuccessCallback on_success, FailureCallback on_failure);
    virtual void SendFreeLayout(const std::string& layout, SuccessCallback on_success,
                                FailureCallback on_failure);
    virtual void GetFreeLayouts(const std::string& version, TextCallback on_success,
                                FailureCallback on_failure);
    virtual void GetBlackboardSnap(const std::string& snap_id, const std::string& layout_id,
                                   TextCallback on_success, FailureCallback on_failure);
    virtual void SendStreamControlMessage(const std::string& id, const std::string& track_id,
                                          const std::string& data, const std::string& operation,
                                          SuccessCallback on_success, FailureCallback on_failure);
    virtual void SendSubscriptionControlMessage(const std::string& id, const std::string& track_id,
                                                const std::string& data, const std::string& operation,
                                                SuccessCallback on_success, FailureCallback on_failure);
    virtual void SendSubscriptionUpdateMessage(sio::message::ptr update, SuccessCallback on_success,
                                               FailureCallback on_failure);
    virtual void SendUnsubscribe(const std::string& id, SuccessCallback on_success,
                                 FailureCallback on_failure);

    virtual void Disconnect(SuccessCallback on_success, FailureCallback on_failure);
    virtual void ForceDisconnect(SuccessCallback on_success);

    virtual void GetConferenceInfo(const std::string& participant_id, MessageCallback on_success,
                                   FailureCallback on_failure);
    virtual void UpdateParticipant(const std::string& json, MessageCallback on_success,
                                   FailureCallback on_failure);
    virtual void DropParticipant(const std::string& json, MessageCallback on_success,
                                 FailureCallback on_failure);
    virtual void UpdateConference(const std::string& json, MessageCallback on_success,
                                  FailureCallback on_failure);
    virtual void StreamControl(const std::string& json, SuccessCallback on_success,
                               FailureCallback on_failure);
    virtual void ParticipantControl(const std::string& json, MessageCallback on_success,
                                    FailureCallback on_failure);
    virtual void CloseConference(MessageCallback on_success, FailureCallback on_failure);
    virtual void Record(const std::string& json, MessageCallback on_success, FailureCallback on_failure);
    virtual void UnRecord(const std::string& json, SuccessCallback on_success, FailureCallback on_failure);
    virtual void LiveControl(const std::string& json, SuccessCallback on_success, FailureCallback on_failure);
    virtual void SendEvent(const std::string& event, const std::string& json, TextCallback on_success,
                           FailureCallback on_failure);

    virtual void OnEmitAck(const sio::message::list& ack, SuccessCallback on_success,
                           FailureCallback on_failure);
    virtual void OnEmitAck(const sio::message::list& ack, TextCallback on_success,
                           FailureCallback on_failure);
    virtual void OnCustomMessage(sio::message::ptr message);

    // Time limit of every queued request (default 30 s); a request unanswered by then fails
    // with 3006. For tests.
    void SetAckTimeout(std::chrono::milliseconds timeout) { ack_timeout_ms_ = timeout.count(); }
    // Tests: waits until the channel's queue has run what is posted so far.
    void WaitForQueueIdle();

private:
    // One Connect: its result is reported once, whichever road reports it first.
    struct JoinAttempt {
        std::atomic<bool> done{false};
        MessageCallback on_success;
        FailureCallback on_failure;
        void Succeed(sio::message::ptr info);
        void Fail(int code, const std::string& text);
    };

    struct OutgoingMessage {
        int id;
        std::string name;
        sio::message::list arguments;
        AckHandler on_success;
        FailureCallback on_failure;
        zuv::platform::DelayedTask time_limit;
        std::uint64_t link = 0;  // link_generation_ when it was emitted
        bool on_wire = true;     // false once the engine dropped it unsent
    };

    // Connection (ConferenceSocketSignalingChannel.cpp)
    void InstallConnectionListeners(const std::string& token, const std::string& participant,
                                    std::shared_ptr<JoinAttempt> join);
    void Login(const std::string& token, const std::string& participant, std::shared_ptr<JoinAttempt> join);
    void OnLoginReply(const sio::message::list& ack, JoinAttempt& join);
    void OnLogoutReply(const sio::message::list& ack);
    void OnConnectionFailed();
    void TriggerOnServerReconnect(bool connected);
    void TriggerOnServerDisconnected(bool reconnection_failed);
    void ReportDisconnection(ConstMessage state);
    void RemoveConnectionListeners();
    void Relogin();
    void OnReloginReply(const sio::message::list& ack);
    void OnReconnectionTicket(const std::string& ticket);
    void RefreshReconnectionTicket();
    void OnRefreshReply(const sio::message::list& ack);
    void Notify(const std::function<void(ConferenceSocketSignalingChannelObserver&)>& call);

    // Queue (ConferenceSocketSignalingChannelQueue.cpp)
    void Emit(const std::string& name, const sio::message::list& arguments, AckHandler on_success,
              FailureCallback on_failure);
    void SendQueued(int id, const std::string& name, const sio::message::list& arguments);
    // From a lost link until its relogin is answered new requests wait in the queue; ending the
    // wait without a relogin fails whatever waits.
    void HoldForRelogin(bool hold);
    void EmitDirect(const std::string& name, const sio::message::list& arguments,
                    void (ConferenceSocketSignalingChannel::*reply)(const sio::message::list&));
    void OnQueuedAck(int id, const std::string& name, const sio::message::list& ack);
    // Removes the request with this id (its time limit cancelled); outgoing_mutex_ held.
    std::optional<OutgoingMessage> TakeQueuedMessageLocked(int id);
    void FailQueuedMessage(int id, int code, const std::string& text);
    void MarkQueuedMessageUnsent(int id);
    // A ticket is held and the connection has not ended: a lost link is to be logged in again.
    bool WillRelogin();
    zuv::platform::DelayedTask ArmTimeLimit(int id);
    void OnTimeLimit(int id);
    void DropQueuedMessages();
    void DrainQueuedMessages();

    // Server events (ConferenceSocketSignalingChannelEvents.cpp)
    void InstallServerEventHandlers();
    void OnStreamEvent(const sio::message::ptr& m);
    void OnParticipantEvent(const sio::message::ptr& m);
    void OnMessageEvent(const sio::message::ptr& m);
    void OnLiveEvent(const sio::message::ptr& m);
    void OnDropEvent(const sio::message::ptr& m);
    void OnServerException();

    std::unique_ptr<sio::client> sio_client_;
    std::recursive_mutex notify_mutex_;  // one notification at a time, in the order they arise
    zuv::platform::ObserverList<ConferenceSocketSignalingChannelObserver> observers_;
    std::mutex state_mutex_;                             // guards the callbacks and the ticket below
    std::shared_ptr<JoinAttempt> join_failure_handler_;  // armed from Connect to the login reply
    SuccessCallback disconnect_handler_;
    std::string reconnection_ticket_;
    zuv::platform::DelayedTask ticket_refresh_;
    std::atomic<int> reconnection_attempted_{0};
    std::atomic<bool> relogin_pending_{false};
    std::atomic<bool> relogin_failed_{false};
    std::atomic<bool> logouting_{false};
    std::atomic<bool> outgoing_messages_droping_{false};
    std::atomic<bool> disconnect_reported_{false};  // one final report per Connect
    // Counts the links lost (a reconnect is scheduled) and the server's asks for a new login.
    std::atomic<std::uint64_t> link_generation_{0};
    std::atomic<std::int64_t> ack_timeout_ms_{30000};

    std::mutex outgoing_mutex_;
    std::deque<OutgoingMessage> outgoing_messages_;
    int next_message_id_ = 1;
    int outgoing_message_id_last_ack_ = 0;
    bool hold_for_relogin_ = false;

    // Declared last: destroyed first, so no queued task outlives the members it uses.
    zuv::platform::SerialQueue queue_{"ConferenceSignalingChannel"};
};

}  // namespace zuv::rtc::conference
