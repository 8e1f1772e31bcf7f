/*
 * Runs a conference signaling session over a Socket.IO client, from token login through reconnects
 * to the final disconnect report. Connect checks the token, installs listeners and opens the link;
 * the open listener then sends a login, or a relogin with the stored ticket when a session was
 * lost. Server replies store tickets, settle the pending join and notify observers. Ends of a
 * session go through ReportDisconnection, which speaks once per Connect. The reconnect count, the
 * stored disconnect handler and the pending join decide whether a failed link is retried, reported
 * or turned into a join failure, and state_mutex_ is released before callbacks run.
 */
#include "ConferenceSocketSignalingChannel.h"

#include <algorithm>
#include <thread>

#include "ConferenceToken.h"
#include "SignalingMessageConversion.h"
#include "UserAgent.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::conference {

#define CHANNEL_LOG(sev, fn, expr) ZUV_RTC_LOG(sev, this << " " << fn << ": " << expr)

namespace {

// Wall-clock time, because a ticket's expiry is compared with it in OnReconnectionTicket.
std::int64_t systemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

sio::message::ptr stateMessage(const std::string& reason, int code)
{
    auto m = sio::object_message::create();
    m->get_map()["reason"] = sio::string_message::create(reason);
    m->get_map()["code"] = sio::int_message::create(code);
    return m;
}

// Lets callers read a reply field without checking it first: a null or non-string message reads as
// empty text. The result refers into the message, so it is valid only while that message is held;
// the static string covers the other case.
const std::string& textOf(const sio::message::ptr& m)
{
    static const std::string empty;
    return m && m->get_flag() == sio::message::flag_string ? m->get_string() : empty;
}

}  // namespace

// The exchange on done lets only the first outcome through. A login reply, a failed send and a
// failed connection can each try to settle the same join, and done is set even when no callback
// was given.
void ConferenceSocketSignalingChannel::JoinAttempt::Succeed(sio::message::ptr info)
{
    if (!done.exchange(true) && on_success) on_success(std::move(info));
}

// Shares done with Succeed, so a failure that follows a success, or a second failure, is dropped
// silently.
void ConferenceSocketSignalingChannel::JoinAttempt::Fail(int code, const std::string& text)
{
    if (!done.exchange(true) && on_failure) on_failure(std::make_unique<Exception>(code, text));
}

ConferenceSocketSignalingChannel::ConferenceSocketSignalingChannel()
    : sio_client_(std::make_unique<sio::client>())
{
}

ConferenceSocketSignalingChannel::~ConferenceSocketSignalingChannel()
{
    ZUV_RTC_LOG(Info, "begin to deallocate ConferenceSocketSignalingChannel");
    ticket_refresh_.cancel();
    RemoveConnectionListeners();
    sio_client_->socket()->off_all();
    // The engine joins its event thread when it goes, and this may be that thread.
    std::thread([client = std::move(sio_client_)]() mutable {
        ZUV_RTC_LOG(Info, "begin delete sio_client");
        client.reset();
        ZUV_RTC_LOG(Info, "end delete sio_client");
    }).detach();
}

void ConferenceSocketSignalingChannel::WaitForQueueIdle()
{
    // The task is empty because only the synchronous wait matters.
    queue_.postSync([] {});
}

void ConferenceSocketSignalingChannel::Notify(
    const std::function<void(ConferenceSocketSignalingChannelObserver&)>& call)
{
    // Recursive: an observer may notify again. Removal does not take this lock: it waits only
    // for a call of that observer running on another thread.
    std::lock_guard lock(notify_mutex_);
    observers_.forEach(call);
}

void ConferenceSocketSignalingChannel::AddObserver(ConferenceSocketSignalingChannelObserver& observer)
{
    if (!observers_.add(observer)) CHANNEL_LOG(Info, "AddObserver", "Adding duplicated observer.");
}

void ConferenceSocketSignalingChannel::RemoveObserver(ConferenceSocketSignalingChannelObserver& observer)
{
    observers_.remove(observer);
}

// The object must be owned by a shared_ptr, since the listeners reach it through weak_from_this.
// Refusals of the token go to on_failure before this call returns; later failures arrive through
// the join attempt.
void ConferenceSocketSignalingChannel::Connect(const std::string& token, const std::string& participant,
                                               MessageCallback on_success, FailureCallback on_failure)
{
    auto refuse = [&](const char* text) {
        if (on_failure) on_failure(std::make_unique<Exception>(base::kConferenceInvalidToken, text));
    };
    TokenError error = TokenError::None;
    auto parsed = ParseConferenceToken(token, error);
    // This refusal comes before anything is reset, so the stored ticket and its refresh stay as
    // they were. The other token errors are refused only after the reset below.
    if (error == TokenError::NotBase64) return refuse("Invalid token.");
    // The last meeting is told over before its link has closed: that close must not reach the
    // listeners of this join.
    sio_client_->wait_closed();
    {
        std::lock_guard lock(state_mutex_);
        // The reconnecting listener takes an empty ticket to mean there is no session to resume. A
        // ticket left from the last meeting would make a link lost during this join attempt a
        // relogin to the old one.
        reconnection_ticket_.clear();
        ticket_refresh_.cancel();
    }
    relogin_pending_ = false;
    HoldForRelogin(false);
    switch (error) {
        case TokenError::NotJson:
            CHANNEL_LOG(Error, "Connect", "Parsing token failed.");
            return refuse("Invalid token.");
        case TokenError::BadHost:
            CHANNEL_LOG(Error, "Connect", "The token's host is not a host name with an optional port.");
            return refuse("Invalid token.");
        case TokenError::Insecure:
            CHANNEL_LOG(Error, "Connect", "The token asks for plain-text signaling, which is not supported.");
            return refuse("Invalid token: signaling needs a secure connection.");
        default:
            break;
    }

    // Every Connect starts a fresh login: an earlier logout or failure does not carry over.
    logouting_ = false;
    relogin_failed_ = false;
    // Left set from an earlier session, this would make ReportDisconnection return at once and the
    // end of the new session would go unreported.
    disconnect_reported_ = false;
    reconnection_attempted_ = 0;
    // One attempt is shared by the open listener, the login callbacks and join_failure_handler_,
    // so they all see the same done flag.
    auto join = std::make_shared<JoinAttempt>();
    join->on_success = std::move(on_success);
    join->on_failure = std::move(on_failure);
    {
        std::lock_guard lock(state_mutex_);
        // A handler kept from an earlier Disconnect would make the socket close listener treat the
        // first lost link as a requested leave.
        disconnect_handler_ = nullptr;
        join_failure_handler_ = join;
    }
    // Tied to the tests for reconnection_attempted_ > 4: counting from 0, the fifth reconnecting
    // event makes them true. Code that wants no further retry writes 5 into the counter directly,
    // so a change here must be matched there.
    sio_client_->set_reconnect_attempts(5);
    sio_client_->set_reconnect_delay(2000);
    // Listeners go in before connect, which may report from another thread at once. They are
    // needed on each Connect because the end of a session removes them.
    InstallConnectionListeners(token, participant, join);
    InstallServerEventHandlers();
    const std::string url = parsed->Url();
    platform::timeMark("sio-connect");
    sio_client_->connect(url, parsed->query);
    CHANNEL_LOG(Info, "Connect", " url=" << url);
}

void ConferenceSocketSignalingChannel::InstallConnectionListeners(const std::string& token,
                                                                  const std::string& participant,
                                                                  std::shared_ptr<JoinAttempt> join)
{
    // The client's listeners hold only weak references, so they do not keep the channel alive.
    // Each locks one for the length of its call, which means the last reference can be released on
    // the client's own event thread.
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    sio_client_->set_open_listener([weak, token, participant, join] {
        auto self = weak.lock();
        if (!self) return;
        ZUV_RTC_LOG(Info, self.get() << " Socket.IO open.");
        platform::timeMark("sio-open");
        self->TriggerOnServerReconnect(true);
        // Without a ticket the flag stays false, so a link that drops before the login is answered
        // and then reopens sends the login again with the same token and join.
        if (self->relogin_pending_)
            self->Relogin();
        else
            self->Login(token, participant, join);
    });
    sio_client_->set_socket_close_listener([weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        ZUV_RTC_LOG(Info, self.get() << " Socket.IO disconnected.");
        bool disconnecting = false;
        {
            std::lock_guard lock(self->state_mutex_);
            // Copied under the lock and used after it is released, because reporting the
            // disconnection locks state_mutex_ again.
            disconnecting = static_cast<bool>(self->disconnect_handler_);
        }
        // A plain loss is left to the client's reconnect. The count also covers a Disconnect given
        // an empty callback: no handler is stored then, but the counter was set to 5.
        if (self->reconnection_attempted_ > 4 || disconnecting) self->TriggerOnServerDisconnected(false);
    });
    sio_client_->set_fail_listener([weak] {
        if (auto self = weak.lock()) self->OnConnectionFailed();
    });
    sio_client_->set_close_listener([weak](sio::client::close_reason reason) {
        auto self = weak.lock();
        if (!self) return;
        ZUV_RTC_LOG(Error, self.get() << " Socket.IO connection close_reason:" << int(reason));
        // Either way the link is over for good: a dropped link with no attempts left is
        // reported as a failed reconnection.
        self->TriggerOnServerDisconnected(reason == sio::client::close_reason_drop);
    });
    sio_client_->set_reconnecting_listener([weak] {
        auto self = weak.lock();
        if (!self) return;
        ZUV_RTC_LOG(Info, self.get() << " Socket.IO reconnecting.");
        std::lock_guard lock(self->state_mutex_);
        // Attempts are counted only when a ticket is stored. With one, the count goes 1, 2 and so
        // on up to 5; without one it stays as it was and the next open logs in afresh.
        if (!self->reconnection_ticket_.empty()) {
            self->relogin_pending_ = true;
            ++self->reconnection_attempted_;
        }
    });
    sio_client_->set_reconnect_listener([weak](unsigned attempts, unsigned delay) {
        auto self = weak.lock();
        if (!self) return;
        ZUV_RTC_LOG(Info, self.get() << " Socket.IO reconnect attempt:" << attempts << " delay:" << delay);
        ++self->link_generation_;
        // The hold is set before observers are told, so anything an observer sends from its
        // callback already meets it.
        if (self->WillRelogin()) self->HoldForRelogin(true);
        self->TriggerOnServerReconnect(false);
    });
}

// From here until the next Connect, link events of the client reach nobody. Callers use it before
// closing a link or reporting an end that must not be reported a second time.
void ConferenceSocketSignalingChannel::RemoveConnectionListeners()
{
    sio_client_->set_open_listener(nullptr);
    sio_client_->set_socket_close_listener(nullptr);
    sio_client_->set_fail_listener(nullptr);
    sio_client_->set_close_listener(nullptr);
    sio_client_->set_reconnecting_listener(nullptr);
    sio_client_->set_reconnect_listener(nullptr);
}

// Chooses between three outcomes: attempts used up gives a disconnect report, an unsettled join
// gives a join failure, and anything else gives a disconnect report as well.
void ConferenceSocketSignalingChannel::OnConnectionFailed()
{
    CHANNEL_LOG(Error, "OnConnectionFailed", "Socket.IO connection failed.");
    DropQueuedMessages();
    CHANNEL_LOG(Info, "OnConnectionFailed",
                " Socket.IO connection failed, reconnection_attempted_=" << reconnection_attempted_);
    if (reconnection_attempted_ > 4) return TriggerOnServerDisconnected(true);
    std::shared_ptr<JoinAttempt> join;
    {
        // Swapping takes the join out under the lock, so its failure callback runs with the lock
        // released and may call back into the channel.
        std::lock_guard lock(state_mutex_);
        join.swap(join_failure_handler_);  // disarmed: a failed join stays failed
    }
    if (join && !join->done) {
        // Removed before close, so that closing does not also produce a disconnect report: a join
        // that never succeeded ends with its failure callback alone.
        RemoveConnectionListeners();
        sio_client_->close();
        join->Fail(base::kUnknown, "join failed.");
        return;
    }
    // Logged in without a ticket and every attempt used: the end is still reported.
    TriggerOnServerDisconnected(true);
}

void ConferenceSocketSignalingChannel::Login(const std::string& token, const std::string& participant,
                                             std::shared_ptr<JoinAttempt> join)
{
    auto body = sio::object_message::create();
    body->get_map()["token"] = sio::string_message::create(token);
    Json::Value participantJson;
    // The participant is JSON text. If it does not parse or convert, the login still goes out,
    // just without that field.
    if (ParseJsonText(participant, participantJson))
        if (auto m = JsonValueToSioMessage(participantJson)) body->get_map()["participant"] = m;
    body->get_map()["userAgent"] = UserAgentMessage(base::BuildClientSystemInfo());
    body->get_map()["protocol"] = sio::string_message::create("1.1");
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    Emit(
        "login", sio::message::list(body),
        [weak, join](const sio::message::list& ack) {
            if (auto self = weak.lock()) self->OnLoginReply(ack, *join);
        },
        [join](std::unique_ptr<Exception> e) { join->Fail(e->Type(), e->Message()); });
    // Reset once the login has been handed to Emit, without waiting for the answer: this link
    // starts with a full set of attempts.
    relogin_pending_ = false;
    reconnection_attempted_ = 0;
}

void ConferenceSocketSignalingChannel::OnLoginReply(const sio::message::list& ack, JoinAttempt& join)
{
    {
        std::lock_guard lock(state_mutex_);
        // The server has answered, so from now on a failed connection is a lost session and no
        // longer a failed join.
        join_failure_handler_.reset();
    }
    if (ack.size() < 2) {
        CHANNEL_LOG(Error, "OnLoginReply", "Received unknown message while sending token.");
        return join.Fail(base::kConferenceUnknown, "Received unknown message from server.");
    }
    const std::string& status = textOf(ack[0]);
    // Only these two words mean refusal. Any other status counts as success, including a
    // non-string one, which textOf reads as empty.
    if (status == "error" || status == "timeout") {
        CHANNEL_LOG(Error, "OnLoginReply", "Server returns " << status << " while joining a conference.");
        const bool hasText = ack[1]->get_flag() == sio::message::flag_string;
        return join.Fail(base::kConferenceUnknown,
                         hasText ? ack[1]->get_string() : "Received error message from server.");
    }
    // The ticket is stored before the join succeeds, so a link lost while the success callback
    // runs can already be resumed.
    if (auto ticket = ack[1]->find("reconnectionTicket");
        ticket && ticket->get_flag() == sio::message::flag_string)
        OnReconnectionTicket(ticket->get_string());
    join.Succeed(ack[1]);
}

void ConferenceSocketSignalingChannel::OnCustomMessage(sio::message::ptr message)
{
    CHANNEL_LOG(Verbose, "OnCustomMessage", "Received custom message.");
    if (!message || message->get_flag() != sio::message::flag_object) return;
    const std::string from = textOf(message->find("from"));
    const std::string text = textOf(message->find("message"));
    auto toMember = message->find("to");
    // A message without a string "to" is reported as sent to "me", while a missing sender or text
    // is reported as an empty string.
    const std::string to =
        toMember && toMember->get_flag() == sio::message::flag_string ? toMember->get_string() : "me";
    Notify([&](ConferenceSocketSignalingChannelObserver& o) { o.OnCustomMessage(from, text, to); });
}

void ConferenceSocketSignalingChannel::TriggerOnServerReconnect(bool connected)
{
    CHANNEL_LOG(Info, "TriggerOnServerReconnect", "(zuvrtc).TriggerOnServerReconnect.");
    // The first open of a link reports "connected" with code 1 too, before the login has been
    // answered, so observers should not read it as being in the conference.
    auto state = connected ? stateMessage("connected", 1) : stateMessage("reconnecting", 0);
    Notify([&](ConferenceSocketSignalingChannelObserver& o) { o.OnServerReconnect(state); });
}

void ConferenceSocketSignalingChannel::TriggerOnServerDisconnected(bool reconnection_failed)
{
    CHANNEL_LOG(Info, "TriggerOnServerDisconnected", "(zuvrtc).TriggerOnServerDisconnected.");
    // A refused relogin outranks the other reasons. OnReloginReply sets the flag and closes the
    // link; the close listener may then pass false here, and the reason is still "relogin fail".
    // The code is 10010 in all three cases, so only the text tells them apart.
    const char* reason = relogin_failed_       ? "relogin fail"
                         : reconnection_failed ? "reconnection fail"
                                               : "no reason";
    ReportDisconnection(stateMessage(reason, 10010));
}

void ConferenceSocketSignalingChannel::ReportDisconnection(ConstMessage state)
{
    // A socket close followed by a connection close can both lead here. The first one wins and
    // fixes the reason; the gate opens again only in Connect.
    if (disconnect_reported_.exchange(true)) return;
    RemoveConnectionListeners();
    HoldForRelogin(false);
    SuccessCallback handler;
    {
        std::lock_guard lock(state_mutex_);
        // Taken out by swap so it can run once, outside the lock, and before the observers hear of
        // the end.
        handler.swap(disconnect_handler_);
        ticket_refresh_.cancel();
    }
    if (handler) handler();
    Notify([&](ConferenceSocketSignalingChannelObserver& o) { o.OnServerDisconnected(state); });
}

void ConferenceSocketSignalingChannel::Disconnect(SuccessCallback on_success, FailureCallback on_failure)
{
    CHANNEL_LOG(Info, "Disconnect", "ConferenceSocketSignalingChannel::Disconnect 1");
    const bool open = sio_client_->opened();
    // Saved before the counter is overwritten below, because the last branch needs to know whether
    // a reconnect was under way.
    const int attempted = reconnection_attempted_;
    if (!open && attempted == 0 && on_failure) {
        CHANNEL_LOG(Info, "Disconnect", "Socket.IO is not connected and not reconnecting.");
        on_failure(std::make_unique<Exception>(base::kConferenceNotConnected, "Socket.IO is not connected."));
    }
    // Marks the attempts as used up, so a link that closes or fails during the leave is reported
    // as the end and not retried.
    reconnection_attempted_ = 5;
    {
        std::lock_guard lock(state_mutex_);
        disconnect_handler_ = std::move(on_success);
    }
    if (open) {
        CHANNEL_LOG(Info, "Disconnect", "ConferenceSocketSignalingChannel::Disconnect 2");
        // The success callback does not run here. It waits in disconnect_handler_ until the logout
        // is answered, OnLogoutReply closes the link and that close is reported.
        EmitDirect("logout", {}, &ConferenceSocketSignalingChannel::OnLogoutReply);
        logouting_ = true;
        return;
    }
    CHANNEL_LOG(Info, "Disconnect", "ConferenceSocketSignalingChannel::Disconnect 4");
    sio_client_->close();
    if (attempted > 0) {
        // Between attempts there is no link whose close would report the end: the connection
        // ends here, once, and that is the call's success.
        CHANNEL_LOG(Info, "Disconnect", "Socket.IO is reconnecting.");
        TriggerOnServerDisconnected(false);
    }
}

// The reply's content is ignored, so a refused logout closes the link as well. Closing here and
// not right after sending gives the logout time to reach the server.
void ConferenceSocketSignalingChannel::OnLogoutReply(const sio::message::list&)
{
    DropQueuedMessages();
    sio_client_->close();
    CHANNEL_LOG(Info, "Disconnect", "ConferenceSocketSignalingChannel::Disconnect 3");
}

// Unlike Disconnect, this sends no logout and waits for no answer: queued messages are dropped and
// the link is closed at once.
void ConferenceSocketSignalingChannel::ForceDisconnect(SuccessCallback on_success)
{
    CHANNEL_LOG(Info, "ForceDisconnect", "ConferenceSocketSignalingChannel::ForceDisconnect 1");
    // Must be read before the counter is set to 5, or each call on a closed link would look like a
    // reconnect. With a closed link and a count of 2 this is true; with 0 it is false.
    const bool reconnecting = !sio_client_->opened() && reconnection_attempted_ > 0;
    reconnection_attempted_ = 5;
    {
        std::lock_guard lock(state_mutex_);
        disconnect_handler_ = std::move(on_success);
    }
    DropQueuedMessages();
    sio_client_->close();
    if (reconnecting) TriggerOnServerDisconnected(false);  // no link to report its close
    CHANNEL_LOG(Info, "ForceDisconnect", "ConferenceSocketSignalingChannel::ForceDisconnect 2");
}

void ConferenceSocketSignalingChannel::Relogin()
{
    std::string ticket;
    {
        std::lock_guard lock(state_mutex_);
        // Copied so that the lock is not held while sending.
        ticket = reconnection_ticket_;
    }
    EmitDirect("relogin", sio::message::list(ticket), &ConferenceSocketSignalingChannel::OnReloginReply);
}

void ConferenceSocketSignalingChannel::OnReloginReply(const sio::message::list& ack)
{
    if (ack.size() < 2) {
        CHANNEL_LOG(Warning, "OnReloginReply", "Received unknown message while reconnection ticket.");
        // With the counter at 5 the close that follows is reported as the end. relogin_failed_
        // stays unset here, so a malformed answer is not reported as "relogin fail".
        reconnection_attempted_ = 5;
        sio_client_->close();
        return;
    }
    const std::string& status = textOf(ack[0]);
    if (status == "error" || status == "timeout") {
        // Set before the link is closed, because the close report reads it to pick its reason.
        relogin_failed_ = true;
        CHANNEL_LOG(Warning, "OnReloginReply",
                    "Server returns " << status << " when relogin. Maybe an invalid reconnection ticket.");
        // Observers hear why before they hear that the connection ended.
        if (ack[1]->get_flag() == sio::message::flag_object)
            Notify([&](ConferenceSocketSignalingChannelObserver& o) { o.OnRelogin(nullptr, ack[1]); });
        reconnection_attempted_ = 5;
        sio_client_->close();
        return;
    }
    // Here the ticket is the payload itself, where the login reply carries it as a field. If the
    // payload is not a string, the stored ticket stays in use.
    if (ack[1]->get_flag() == sio::message::flag_string) OnReconnectionTicket(ack[1]->get_string());
    CHANNEL_LOG(Verbose, "OnReloginReply", "Reconnection success");
    // The leave began before this answer: what waits stays queued for the logout's answer to fail
    // (sent again now, Emit would refuse it unanswered), and nobody is told of a restored session.
    if (logouting_) return;
    // A successful relogin ends this loss: the next loss gets its full set of attempts.
    reconnection_attempted_ = 0;
    DrainQueuedMessages();
    Notify([&](ConferenceSocketSignalingChannelObserver& o) { o.OnRelogin(ack[1], nullptr); });
}

void ConferenceSocketSignalingChannel::OnReconnectionTicket(const std::string& ticket)
{
    // Only the length is logged, since the ticket is what lets a session be resumed.
    CHANNEL_LOG(Info, "OnReconnectionTicket", "On reconnection ticket: (" << ticket.size() << " characters)");
    // Held to the end, so storing the ticket, cancelling the old refresh and scheduling the new
    // one form a single step for other threads. Callers must not expect callbacks to run from
    // here.
    std::lock_guard lock(state_mutex_);
    // Stored before its expiry is read: a ticket that cannot be parsed or has no expiry still
    // serves for a relogin, only without a scheduled refresh.
    reconnection_ticket_ = ticket;
    ticket_refresh_.cancel();  // one refresh schedule: the newest ticket's
    const std::int64_t now = systemNowMs();
    std::int64_t notAfter = 0;
    switch (ReadTicketExpiry(ticket, notAfter)) {
        case TicketReadResult::Unreadable:
            CHANNEL_LOG(Warning, "OnReconnectionTicket", "Cannot parse reconnection ticket.");
            return;
        case TicketReadResult::NoExpiry:
            return;
        case TicketReadResult::Ok:
            break;
    }
    CHANNEL_LOG(Info, "OnReconnectionTicket", "expiration_time: " << notAfter << ", now:" << now);
    // An expired ticket is only logged; the refresh is still scheduled with whatever delay
    // TicketRefreshDelayMs gives.
    if (notAfter < now)
        CHANNEL_LOG(Warning, "OnReconnectionTicket",
                    "Reconnection ticket expiration time is earlier than now.");
    const std::int64_t delay = TicketRefreshDelayMs(notAfter, now);
    CHANNEL_LOG(Info, "OnReconnectionTicket",
                "Reconnection ticket will expire in: " << delay / 1000 << "seconds");
    std::weak_ptr<ConferenceSocketSignalingChannel> weak = weak_from_this();
    ticket_refresh_ = queue_.postDelayed(std::chrono::milliseconds(delay), [weak] {
        if (auto self = weak.lock()) self->RefreshReconnectionTicket();
    });
}

// One step of a cycle: the timer sends this request, OnRefreshReply hands the new ticket to
// OnReconnectionTicket, and that schedules the next refresh.
void ConferenceSocketSignalingChannel::RefreshReconnectionTicket()
{
    EmitDirect("refreshReconnectionTicket", {}, &ConferenceSocketSignalingChannel::OnRefreshReply);
}

void ConferenceSocketSignalingChannel::OnRefreshReply(const sio::message::list& ack)
{
    if (ack.size() != 2) {
        CHANNEL_LOG(Warning, "OnRefreshReply", "Wired ack for refreshing reconnection ticket.");
        return;
    }
    const std::string& status = textOf(ack[0]);
    // Stricter than the login reply: the status must be one of these two words. On any other the
    // stored ticket is kept and no new refresh is scheduled here.
    if (status == "success" || status == "ok") return OnReconnectionTicket(textOf(ack[1]));
    CHANNEL_LOG(Warning, "OnRefreshReply", "Refresh reconnection ticket failed. Error: " << textOf(ack[1]));
}

}  // namespace zuv::rtc::conference
