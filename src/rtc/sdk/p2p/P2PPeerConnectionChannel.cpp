/*
 * Runs the chat session with one remote user: JSON signaling messages set up a WebRTC peer
 * connection that carries media streams and a data channel. Public operations are posted to the
 * factory's signaling queue and work on the session state there, in order; most results go back to
 * the caller on a separate event queue. Streams, descriptions, candidates and messages that come
 * too early wait in lists until the connection can take them. A closed connection is not reused:
 * the next publish, send, user agent message or offer clears the old session and builds a new one.
 */
#include "P2PPeerConnectionChannel.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdlib>

#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/ClientSystemInfo.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/base/SdpRedaction.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::p2p {

using namespace zuv::webrtc;
using base::Exception;

namespace {

std::string toText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;  // default settings: tab-indented, members in name order
    return Json::writeString(builder, value);
}

bool parse(const std::string& text, Json::Value& out)
{
    return zuv::json::ParseJson(text, out);
}

// Gives an empty string for a non-object, a missing member and a member of another type alike, so
// callers need only test for empty. A non-empty result also proves that the value was an object.
std::string stringMember(const Json::Value& object, const char* name)
{
    if (!object.isObject() || !object.isMember(name) || !object[name].isString()) return {};
    return object[name].asString();
}

// Makes the array with the first entry. A list that never gets an entry stays null and is written
// as null, not as [].
void appendTo(Json::Value& value, Json::Value entry)
{
    if (value.isNull()) value = Json::Value(Json::arrayValue);
    value.append(std::move(entry));
}

}  // namespace

std::shared_ptr<P2PPeerConnectionChannel> P2PPeerConnectionChannel::Create(
    const base::ChannelConfiguration& configuration, const std::string& localId, const std::string& remoteId,
    std::unique_ptr<P2PSignalingSender> sender, std::shared_ptr<zuv::platform::SerialQueue> eventQueue)
{
    // A sender is a precondition, not a runtime error: without one the process ends here.
    if (!sender) {
        ZUV_RTC_LOG(Error, "Check failed: signaling_sender_");
        std::abort();
    }
    std::shared_ptr<P2PPeerConnectionChannel> channel(new P2PPeerConnectionChannel(
        configuration, localId, remoteId, std::move(sender), std::move(eventQueue)));
    // A failed setup is not reported to the caller. Marking the connection closed makes the next
    // operation that calls EnsureSession try again.
    if (!channel->InitializePeerConnection()) channel->m_peerConnectionClosed = true;
    return channel;
}

// Without an event queue from the caller the channel makes its own. postSuccess and postFailure
// deliver there, so a slow callback does not hold up the signaling queue.
P2PPeerConnectionChannel::P2PPeerConnectionChannel(const base::ChannelConfiguration& configuration,
                                                   std::string localId, std::string remoteId,
                                                   std::unique_ptr<P2PSignalingSender> sender,
                                                   std::shared_ptr<zuv::platform::SerialQueue> eventQueue)
    : base::PeerConnectionChannel(configuration),
      m_localId(std::move(localId)),
      m_remoteId(std::move(remoteId)),
      m_sender(std::move(sender)),
      m_eventQueue(eventQueue ? std::move(eventQueue)
                              : std::make_shared<zuv::platform::SerialQueue>("P2PClientEventQueue"))
{
    // The queue belongs to the factory and is shared by the channels, so a task that blocks on it
    // holds up the other sessions too.
    m_queue = &base::PeerConnectionDependencyFactory::GetInstance()->SignalingQueue();
}

// The last reference may be dropped by a task on the signaling queue itself. In that case the wait
// below is skipped, because the queue would be waiting for its own current task.
P2PPeerConnectionChannel::~P2PPeerConnectionChannel()
{
    m_destroying = true;
    // The data channel holds this object as a plain pointer. It is unregistered before the close,
    // so the state change the close causes is not reported to an object being destroyed.
    if (m_dataChannel) m_dataChannel->UnregisterObserver();
    if (peer_connection_) peer_connection_->Close();
    // An observer call the connection posted before it closed may be running on the
    // signaling queue now: it finishes before the members it uses go.
    if (!m_queue->isCurrent()) m_queue->postSync([] {});
    // Only after the wait above: a task that was still running may have been sending through it.
    m_sender.reset();
    // Callbacks already posted still run: the last task keeps the queue until they have.
    m_eventQueue->post([queue = m_eventQueue] {});
}

void P2PPeerConnectionChannel::onQueue(std::function<void(P2PPeerConnectionChannel&)> work)
{
    // An operation keeps the channel until it has run: a Stop posted just before the caller
    // lets go of the channel still tells the remote side. Only timers hold it weakly.
    auto self = weak_from_this().lock();
    // Nothing is posted once the last owner is gone, for instance when called during destruction.
    if (!self) return;
    m_queue->post([self = std::move(self), work = std::move(work)] {
        if (!self->m_destroying) work(*self);
    });
}

// Empty callbacks are dropped here, so callers pass on what they were given without testing it.
void P2PPeerConnectionChannel::postSuccess(SuccessCallback callback)
{
    if (callback) m_eventQueue->post(std::move(callback));
}

// The exception is created inside the task and handed straight to the callback, which becomes its
// owner.
void P2PPeerConnectionChannel::postFailure(FailureCallback callback, std::int32_t code,
                                           const std::string& message)
{
    if (!callback) return;
    m_eventQueue->post([callback = std::move(callback), code, message] {
        callback(std::make_unique<Exception>(code, message));
    });
}

// --- public operations: posted to the channel's queue -------------------------------------

void P2PPeerConnectionChannel::OnIncomingSignalingMessage(const std::string& message)
{
    if (m_destroying) return;
    onQueue([message](P2PPeerConnectionChannel& c) { c.doIncoming(message); });
}

void P2PPeerConnectionChannel::Publish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                                       FailureCallback onFailure)
{
    // Everything is captured by value, since the task runs after this call has returned.
    onQueue([stream, onSuccess, onFailure](P2PPeerConnectionChannel& c) {
        c.doPublish(stream, onSuccess, onFailure);
    });
}

void P2PPeerConnectionChannel::Unpublish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                                         FailureCallback onFailure)
{
    onQueue([stream, onSuccess, onFailure](P2PPeerConnectionChannel& c) {
        c.doUnpublish(stream, onSuccess, onFailure);
    });
}

void P2PPeerConnectionChannel::Send(const std::string& message, SuccessCallback onSuccess,
                                    FailureCallback onFailure)
{
    onQueue([message, onSuccess, onFailure](P2PPeerConnectionChannel& c) {
        c.doSend(message, onSuccess, onFailure);
    });
}

void P2PPeerConnectionChannel::Stop(SuccessCallback onSuccess, FailureCallback onFailure)
{
    onQueue([onSuccess, onFailure](P2PPeerConnectionChannel& c) { c.doStop(onSuccess, onFailure); });
}

void P2PPeerConnectionChannel::GetConnectionStats(std::function<void(const StatsReports&)> onSuccess,
                                                  FailureCallback onFailure)
{
    onQueue([onSuccess, onFailure](P2PPeerConnectionChannel& c) {
        // Here a success callback is required, as the statistics would have nowhere to go without
        // it.
        if (!onSuccess) {
            c.postFailure(
                onFailure, base::kP2PClientInvalidArgument,
                "on_success cannot be nullptr. Please provide on_success to get connection stats data.");
            return;
        }
        // Tested inside the task, so it sees the state left by operations posted earlier: after a
        // Stop queued just before, this request fails.
        if (c.m_state != SessionState::kConnected || !c.peer_connection_) {
            c.postFailure(
                onFailure, base::kP2PClientInvalidState,
                "Cannot get connection stats in this state. Please try it after connection is established.");
            return;
        }
        ZUV_RTC_LOG(Info, "GetConnectionStats: Get native stats.");
        c.peer_connection_->GetStats(base::MakeNativeStatsObserver(onSuccess));
    });
}

// Follows the same rules as the overload above and differs only in the observer, which delivers
// ConnectionStats instead of the native reports.
void P2PPeerConnectionChannel::GetConnectionStats(
    std::function<void(std::shared_ptr<base::ConnectionStats>)> onSuccess, FailureCallback onFailure)
{
    onQueue([onSuccess, onFailure](P2PPeerConnectionChannel& c) {
        if (!onSuccess) {
            c.postFailure(
                onFailure, base::kP2PClientInvalidArgument,
                "on_success cannot be nullptr. Please provide on_success to get connection stats data.");
            return;
        }
        if (c.m_state != SessionState::kConnected || !c.peer_connection_) {
            c.postFailure(
                onFailure, base::kP2PClientInvalidState,
                "Cannot get connection stats in this state. Please try it after connection is established.");
            return;
        }
        c.peer_connection_->GetStats(base::MakeStatsObserver(onSuccess));
    });
}

// The pointer is not owned, so an observer must be removed before it is destroyed. One added twice
// is called twice.
void P2PPeerConnectionChannel::AddObserver(P2PPeerConnectionChannelObserver& observer)
{
    std::lock_guard lock(m_observerMutex);
    m_observers.push_back(&observer);
}

// Removes every entry for the observer. While another thread is inside NotifyObservers this waits,
// so once it returns no report to that observer is still running.
void P2PPeerConnectionChannel::RemoveObserver(P2PPeerConnectionChannelObserver& observer)
{
    std::lock_guard lock(m_observerMutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), &observer), m_observers.end());
}

// Returns a copy, whose pointers may be stale by the time they are used. OnAddStream therefore
// checks each one against the live list before the call.
std::vector<P2PPeerConnectionChannelObserver*> P2PPeerConnectionChannel::Observers()
{
    std::lock_guard lock(m_observerMutex);
    return m_observers;
}

// Reads the state on the queue instead of under a lock. It waits for the work posted before it, so
// it is meant for threads other than the queue's own.
SessionState P2PPeerConnectionChannel::State()
{
    SessionState state = SessionState::kIdle;
    m_queue->postSync([&] { state = m_state; });
    return state;
}

void P2PPeerConnectionChannel::SetReconnectTimeout(std::chrono::milliseconds timeout)
{
    m_queue->postSync([&] { m_reconnectTimeout = timeout; });
}

// --- signaling ---------------------------------------------------------------------------

void P2PPeerConnectionChannel::SendSignalingMessage(const Json::Value& message, SuccessCallback onSuccess,
                                                    FailureCallback onFailure)
{
    // The sender is gone only after the destructor has released it.
    if (!m_sender) return;
    // A failure of type kSignalingSendFailed also fails every message still waiting for its
    // acknowledgement, because acknowledgements travel over signaling too. Other failures concern
    // only this one message. The channel is held weakly, as the answer may come after it is gone.
    auto wrapped = [weak = weak_from_this(), onFailure](std::unique_ptr<Exception> e) {
        // The lines below read the exception, so a null one is replaced by a default.
        if (!e) e = std::make_unique<Exception>();
        if (e->Type() == kSignalingSendFailed) {
            if (auto self = weak.lock()) {
                // Code and text are copied out because the exception itself is moved to onFailure
                // at the end.
                const std::int32_t code = e->Type();
                const std::string text = e->Message();
                // The sender may answer on any thread, while the waiting operations belong to the
                // queue, so the work is posted there.
                self->onQueue(
                    [code, text](P2PPeerConnectionChannel& c) { c.FailPendingOperations(code, text); });
            }
        }
        if (onFailure) onFailure(std::move(e));
    };
    m_sender->SendSignalingMessage(toText(message), m_remoteId, std::move(onSuccess), std::move(wrapped));
}

void P2PPeerConnectionChannel::SendStop()
{
    ZUV_RTC_LOG(Info, "SendStop: Send stop.");
    Json::Value message;
    message["type"] = "chat-closed";
    SendSignalingMessage(message);
}

// The receiving side reads "unifiedPlan" and "streamRemovable" from the capabilities; the latter
// decides whether it may unpublish streams towards this client. Callers set m_uaSent themselves.
void P2PPeerConnectionChannel::SendUaInfo()
{
    const base::ClientSystemInfo info = base::BuildClientSystemInfo();
    Json::Value ua;
    ua["sdk"]["version"] = info.sdkVersion;
    ua["sdk"]["type"] = info.sdkType;
    ua["runtime"]["name"] = info.runtimeName;
    ua["runtime"]["version"] = info.runtimeVersion;
    ua["os"]["name"] = info.osName;
    ua["os"]["version"] = info.osVersion;
    ua["capabilities"]["continualIceGathering"] = true;
    ua["capabilities"]["unifiedPlan"] = true;
    ua["capabilities"]["streamRemovable"] = true;
    Json::Value message;
    message["type"] = "chat-ua";
    message["data"] = ua;
    SendSignalingMessage(message);
}

// Opens a session from this side. The close goes first and ends whatever session the remote still
// has with this client; sent after the user agent message it would end the new one. After a
// rebuilt connection the first publish sends "chat-closed" and then "chat-ua", and a second
// publish sends neither.
void P2PPeerConnectionChannel::SendLeadingMessages()
{
    if (m_stopMessageNeeded) {
        SendStop();
        m_stopMessageNeeded = false;
    }
    if (!m_uaSent) {
        SendUaInfo();
        m_uaSent = true;
    }
}

void P2PPeerConnectionChannel::ChangeSessionState(SessionState state)
{
    ZUV_RTC_LOG(
        Info, "ChangeSessionState: PeerConnectionChannel change session state : " << static_cast<int>(state));
    m_state = state;
}

void P2PPeerConnectionChannel::FailPendingOperations(std::int32_t code, const std::string& message)
{
    // Each waiting operation gets its one outcome here; a late acknowledgement finds nothing.
    auto outcomes = std::move(m_pendingOutcomes);
    // A moved-from map is valid but not guaranteed to be empty, so it is cleared explicitly.
    m_pendingOutcomes.clear();
    for (auto& [id, outcome] : outcomes) postFailure(std::move(outcome.onFailure), code, message);
}

// Closes the connection but keeps the pointer and most of the session's lists; EnsureSession
// clears those when a new session starts. From here on m_peerConnectionClosed, not a null pointer,
// says that the connection is unusable.
void P2PPeerConnectionChannel::ClosePeerConnection()
{
    ZUV_RTC_LOG(Info, "ClosePeerConnection: Close peer connection.");
    // Unregistered first, so closing does not call back into OnStateChange.
    if (m_dataChannel) m_dataChannel->UnregisterObserver();
    if (peer_connection_) peer_connection_->Close();
    ReleaseRemoteAudio();
    // What the remote announces from now on belongs to its next session.
    m_remoteTrackIds.clear();
    m_peerConnectionClosed = true;
    ChangeSessionState(SessionState::kIdle);
}

// Must be called before an operation adds anything to the session's lists, since a rebuild empties
// them. With a usable connection it returns at once and changes nothing.
bool P2PPeerConnectionChannel::EnsureSession()
{
    if (!m_peerConnectionClosed) return true;
    // The old connection is gone for good: everything of its session starts over.
    for (auto& [id, stream] : m_remoteStreams) stream->TriggerOnStreamEnded();
    m_remoteStreams.clear();
    m_localTracks.clear();
    // Streams waiting to be published do not move to the new session; the application has to
    // publish them again.
    m_pendingPublish.clear();
    m_pendingUnpublish.clear();
    m_publishing.clear();
    m_published.clear();
    m_dataChannel.reset();
    m_pendingMessages.clear();
    m_negotiationNeeded = false;
    // An offer that was being made when the connection closed returns early and never clears this
    // flag. Left set, it would make CreateOffer in the new session only note the request and send
    // nothing.
    m_creatingOffer = false;
    m_pendingRemoteDescription.reset();
    m_pendingCandidates.clear();
    m_lastDisconnect.reset();
    // The new session introduces itself again, preceded by a close unless the remote turns out to
    // have started it.
    m_uaSent = false;
    m_stopMessageNeeded = true;
    // On failure m_peerConnectionClosed stays true, so the next operation tries again.
    if (!InitializePeerConnection()) return false;
    m_peerConnectionClosed = false;
    return true;
}

// Sorts one signaling message by its "type". Text that is no JSON object or has no type is dropped
// with a warning and leaves the session as it was.
void P2PPeerConnectionChannel::doIncoming(const std::string& message)
{
    // The text may carry SDP and the user's words: only its size goes to the log.
    ZUV_RTC_LOG(Info, "OnIncomingSignalingMessage: OnIncomingMessage: " << message.size() << " bytes");
    Json::Value json;
    if (!parse(message, json) || !json.isObject()) {
        ZUV_RTC_LOG(Warning, "OnIncomingSignalingMessage: Cannot parse incoming message.");
        return;
    }
    const std::string type = stringMember(json, "type");
    if (type.empty()) {
        ZUV_RTC_LOG(Warning, "OnIncomingSignalingMessage: Cannot get type from incoming message.");
        return;
    }
    // A missing "data" reads as null, so each branch below has to check the kind of value before
    // using it.
    const Json::Value& data = json["data"];
    if (type == "chat-ua") {
        OnUserAgent(data);
    } else if (type == "chat-stream-info") {
        // The publisher's own track ids: the acknowledgement names these, since the ids the
        // engine gives remote tracks need not be the publisher's.
        const std::string id = stringMember(data, "id");
        // The non-empty id shows that data is an object, which the lookup of "tracks" relies on. A
        // later message for the same stream id replaces the earlier list.
        if (!id.empty() && data["tracks"].isArray()) m_remoteTrackIds[id] = data["tracks"];
    } else if (type == "chat-track-sources") {
        // Accepted; nothing depends on it.
    } else if (type == "chat-signal") {
        OnMessageSignal(data);
    } else if (type == "chat-tracks-added") {
        OnTracksAdded(data);
    } else if (type == "chat-data-received") {
        if (data.isString()) OnDataAcknowledged(data.asString());
    } else if (type == "chat-closed") {
        OnRemoteStop();
    } else {
        // Unknown types are only logged, so a remote that sends additional messages does not
        // disturb the session.
        ZUV_RTC_LOG(Warning, "OnIncomingSignalingMessage: Received unknown message type : " << type);
    }
}

// Handles the remote's introduction: answers it once, records what the remote can do and moves an
// idle session to agreed.
void P2PPeerConnectionChannel::OnUserAgent(const Json::Value& data)
{
    // EnsureSession resets m_uaSent, so for a rebuilt session the introduction is also answered
    // below.
    if (m_peerConnectionClosed && !EnsureSession()) {
        ZUV_RTC_LOG(Error, "OnUserAgent: Failed to initialize PeerConnection.");
        return;
    }
    // Answering only when nothing was sent yet keeps two clients from replying to each other's
    // introductions forever.
    if (!m_uaSent) {
        SendUaInfo();
        m_uaSent = true;
        // The remote is already in this session, so the close that would otherwise lead the next
        // publish or send would end it.
        m_stopMessageNeeded = false;
    }
    if (data.isObject() && data["capabilities"].isObject()) {
        const Json::Value& caps = data["capabilities"];
        // A capability that is missing or not a boolean leaves the earlier value in place.
        if (caps["unifiedPlan"].isBool()) m_remoteUnifiedPlan = caps["unifiedPlan"].asBool();
        if (caps["streamRemovable"].isBool()) m_remoteStreamRemovable = caps["streamRemovable"].asBool();
    }
    m_remotePlanB = !m_remoteUnifiedPlan;
    ZUV_RTC_LOG(Info, "OnUserAgent: Remote side supports removing stream? " << m_remoteStreamRemovable);
    ZUV_RTC_LOG(Info, "OnUserAgent: Remote side supports WebRTC Plan B? " << m_remotePlanB);
    ZUV_RTC_LOG(Info, "OnUserAgent: Remote side supports WebRTC Unified Plan?" << m_remoteUnifiedPlan);
    if (m_state == SessionState::kIdle)
        ChangeSessionState(SessionState::kAgreed);
    else
        ZUV_RTC_LOG(Info, "OnUserAgent: Ignore user agent information because already connected.");
}

// Also ends the session after internal failures, with empty callbacks. On an idle session it then
// does nothing, so it can be called without knowing the state.
void P2PPeerConnectionChannel::doStop(SuccessCallback onSuccess, FailureCallback onFailure)
{
    ZUV_RTC_LOG(Info, "Stop: Stop session.");
    switch (m_state) {
        case SessionState::kNegotiating:
        case SessionState::kConnected:
            // Closing already sets the state to idle; only the message to the remote is left to
            // send.
            ClosePeerConnection();
            SendStop();
            m_stopMessageNeeded = false;
            postSuccess(std::move(onSuccess));
            break;
        // Only introductions have been exchanged so far, so there is no negotiated session to tear
        // down. The connection stays open and serves the next publish.
        case SessionState::kAgreed:
            SendStop();
            m_stopMessageNeeded = false;
            ChangeSessionState(SessionState::kIdle);
            postSuccess(std::move(onSuccess));
            break;
        case SessionState::kIdle:
            postFailure(std::move(onFailure), base::kP2PClientInvalidState,
                        "Cannot stop a session haven't started.");
            break;
    }
}

// Sends no close back, since the remote has already ended its side. The waiting messages fail
// first, and observers are told last, when the session is already idle.
void P2PPeerConnectionChannel::OnRemoteStop()
{
    ZUV_RTC_LOG(Info, "OnRemoteStop: Remote user stopped.");
    FailPendingOperations(base::kP2PClientInvalidArgument, "Stop message received.");
    ClosePeerConnection();
    TriggerOnStopped();
}

void P2PPeerConnectionChannel::TriggerOnStopped()
{
    NotifyObservers([this](P2PPeerConnectionChannelObserver& o) { o.OnStopped(m_remoteId); });
}

// Calls the observers directly on the current thread with the lock held. That is what makes
// RemoveObserver wait for a running report.
void P2PPeerConnectionChannel::NotifyObservers(
    const std::function<void(P2PPeerConnectionChannelObserver&)>& call)
{
    std::lock_guard lock(m_observerMutex);
    // An observer may add or remove observers from inside its call: walk a copy, and call
    // only those still registered.
    const auto observers = m_observers;
    // If the first observer removes the second from inside its call, the second is still in the
    // copy but no longer in m_observers. It is skipped, which matters because its pointer may
    // already be invalid.
    for (auto* observer : observers)
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            call(*observer);
}

// --- publishing --------------------------------------------------------------------------

void P2PPeerConnectionChannel::doPublish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                                         FailureCallback onFailure)
{
    ZUV_RTC_LOG(Info, "Publish: Publishing a local stream.");
    // A stream object without a media stream is refused like a null one, as its id and tracks are
    // read below.
    if (!stream || !stream->MediaStream()) {
        ZUV_RTC_LOG(Info, "Publish: Local stream cannot be nullptr.");
        postFailure(std::move(onFailure), base::kP2PClientInvalidArgument, "Nullptr is not allowed.");
        return;
    }
    // Comes before the duplicate check, because a rebuilt session forgets its published streams: a
    // stream from the ended session can be published again.
    if (!EnsureSession()) {
        postFailure(std::move(onFailure), base::kP2PClientInvalidState,
                    "Failed to initialize PeerConnection.");
        return;
    }
    const std::string streamId = stream->MediaStream()->id();
    // Covers both a stream the remote has acknowledged and one still on its way.
    if (m_published.count(streamId) || m_publishing.count(streamId)) {
        postFailure(std::move(onFailure), base::kP2PClientInvalidArgument,
                    "The stream is already published.");
        return;
    }
    SendLeadingMessages();
    // Maps each track to its stream. The remote acknowledges track ids, and OnTracksAdded uses
    // this map to find the stream they belong to.
    for (const auto& track : stream->MediaStream()->audioTracks())
        m_localTracks.emplace(track->id(), streamId);
    for (const auto& track : stream->MediaStream()->videoTracks())
        m_localTracks.emplace(track->id(), streamId);
    m_pendingPublish.push_back(stream);
    m_publishing.insert(streamId);
    ZUV_RTC_LOG(Info, "Publish: Session state: " << static_cast<int>(m_state));
    // Success means that the stream was accepted for publishing. It does not wait for the offer or
    // for the remote's acknowledgement.
    postSuccess(std::move(onSuccess));
    // In any other signaling state the stream stays in the list, and OnSignalingChange drains it
    // once the state is stable again.
    if (peer_connection_->signaling_state() == zuv::webrtc::SignalingState::Stable) DrainPendingStreams();
}

void P2PPeerConnectionChannel::doUnpublish(std::shared_ptr<base::LocalStream> stream,
                                           SuccessCallback onSuccess, FailureCallback onFailure)
{
    if (!stream || !stream->MediaStream()) {
        ZUV_RTC_LOG(Warning, "Unpublish: Local stream cannot be nullptr.");
        postFailure(std::move(onFailure), base::kP2PClientInvalidArgument, "Nullptr is not allowed.");
        return;
    }
    // The remote announced in its user agent message whether it can handle a removed stream.
    // Without that ability the stream stays published.
    if (!m_remoteStreamRemovable) {
        if (onFailure) {
            ZUV_RTC_LOG(Warning, "Unpublish: Remote side does not support removeStream.");
            postFailure(std::move(onFailure), base::kP2PUnsupportedMethod,
                        "Remote side does not support unpublish.");
        }
        return;
    }
    const std::string streamId = stream->MediaStream()->id();
    // Only an acknowledged stream is in this set; one still being published gets the same failure
    // as an unknown one. Erasing it at once makes a second call for the same stream fail.
    if (!m_published.erase(streamId)) {
        postFailure(std::move(onFailure), base::kP2PClientInvalidArgument, "The stream is not published.");
        return;
    }
    m_pendingUnpublish.push_back(stream);
    postSuccess(std::move(onSuccess));
    // A closed connection has no senders to remove tracks from, so the flag is tested before the
    // connection is used.
    if (!m_peerConnectionClosed && peer_connection_->signaling_state() == zuv::webrtc::SignalingState::Stable)
        DrainPendingStreams();
}

// Turns the waiting streams into changes on the connection and asks for one offer that covers them
// all. Call it only with a stable signaling state and an open connection.
void P2PPeerConnectionChannel::DrainPendingStreams()
{
    ZUV_RTC_LOG(Info, "DrainPendingStreams: Draining pending stream");
    ChangeSessionState(SessionState::kNegotiating);
    // Worked out before the lists are cleared below, as it decides whether an offer is needed at
    // the end.
    const bool any = !m_pendingPublish.empty() || !m_pendingUnpublish.empty();
    for (const auto& stream : m_pendingPublish) {
        const auto media = stream->SharedMediaStream();
        const auto source = stream->Source();
        const std::string audioSource =
            source.audio == base::AudioSourceInfo::kScreenCast ? "screen-cast" : "mic";
        const std::string videoSource =
            source.video == base::VideoSourceInfo::kScreenCast ? "screen-cast" : "camera";
        Json::Value trackIds, trackSources, sourceObject;
        // The media stream's id goes along with each track. The receiver uses the stream id to
        // match the incoming stream with the track list from "chat-stream-info".
        const RtpTransceiverInit init{TransceiverDirection::SendRecv, {media->id()}, {}};
        for (const auto& track : media->audioTracks()) {
            appendTo(trackIds, track->id());
            // Holds one source per kind, however many tracks there are: two audio tracks give a
            // single "audio" member, while trackSources lists both.
            sourceObject["audio"] = audioSource;
            Json::Value entry;
            entry["id"] = track->id();
            entry["source"] = audioSource;
            appendTo(trackSources, entry);
            AddTransceiver(track, init);
        }
        for (const auto& track : media->videoTracks()) {
            appendTo(trackIds, track->id());
            sourceObject["video"] = videoSource;
            Json::Value entry;
            entry["id"] = track->id();
            entry["source"] = videoSource;
            appendTo(trackSources, entry);
            AddTransceiver(track, init);
        }
        // Both messages go out before the offer is requested below, so they precede the
        // description that makes the stream appear on the remote side.
        Json::Value sources;
        sources["type"] = "chat-track-sources";
        sources["data"] = trackSources;
        SendSignalingMessage(sources);
        Json::Value info;
        info["type"] = "chat-stream-info";
        info["data"]["id"] = media->id();
        info["data"]["tracks"] = trackIds;
        info["data"]["source"] = sourceObject;
        SendSignalingMessage(info);
    }
    m_pendingPublish.clear();
    // A removal is carried out by finding the sender that holds each track of the stream. Senders
    // without a track are passed over.
    for (const auto& stream : m_pendingUnpublish) {
        const auto media = stream->SharedMediaStream();
        std::vector<std::string> ids;
        for (const auto& t : media->audioTracks()) ids.push_back(t->id());
        for (const auto& t : media->videoTracks()) ids.push_back(t->id());
        for (const auto& id : ids) {
            for (const auto& sender : peer_connection_->GetSenders()) {
                const auto track = sender->track();
                if (track && track->id() == id) {
                    peer_connection_->RemoveTrack(sender);
                    // One sender is removed per track id, and the list is fetched again for the
                    // next id.
                    break;
                }
            }
        }
    }
    m_pendingUnpublish.clear();
    if (any) OnNegotiationNeeded();
}

// The first acknowledged track is enough: if stream s has tracks a and v, the answer ["a"] moves s
// from publishing to published, and a later ["v"] changes nothing. Ids that belong to no local
// track are ignored.
void P2PPeerConnectionChannel::OnTracksAdded(const Json::Value& data)
{
    if (!data.isArray()) return;
    // Every id counts: one array may acknowledge tracks of several streams.
    for (const auto& id : data) {
        if (!id.isString()) continue;
        const auto it = m_localTracks.find(id.asString());
        if (it == m_localTracks.end()) continue;
        m_published.insert(it->second);
        m_publishing.erase(it->second);
    }
}

// Wraps the new remote stream, reports it on the event queue and acknowledges its tracks, which
// lets the publisher count the stream as published.
void P2PPeerConnectionChannel::OnAddStream(std::shared_ptr<MediaStream> stream, const std::string&)
{
    if (!stream) return;
    // Created as an array from the start, so a stream without tracks is acknowledged with [] and
    // not null.
    Json::Value trackIds(Json::arrayValue);
    for (const auto& t : stream->audioTracks()) trackIds.append(t->id());
    for (const auto& t : stream->videoTracks()) trackIds.append(t->id());
    if (const auto known = m_remoteTrackIds.find(stream->id()); known != m_remoteTrackIds.end())
        trackIds = known->second;
    auto remote = std::make_shared<base::RemoteStream>(stream, m_remoteId);
    for (auto* observer : Observers()) {
        // The task holds the channel weakly and the observer as a plain pointer. That pointer is
        // only compared until the check under the lock has found it still registered.
        m_eventQueue->post([weak = weak_from_this(), observer, remote] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->m_observerMutex);
            // Only an observer still registered hears of it.
            if (std::find(self->m_observers.begin(), self->m_observers.end(), observer) !=
                self->m_observers.end())
                observer->OnStreamAdded(remote);
        });
    }
    // OnRemoveStream finds the wrapper here by stream id. It is the same object the observers get,
    // so the end of the stream reaches the application's copy.
    m_remoteStreams[stream->id()] = remote;
    Json::Value message;
    message["type"] = "chat-tracks-added";
    message["data"] = trackIds;
    SendSignalingMessage(message);
}

void P2PPeerConnectionChannel::OnRemoveStream(std::shared_ptr<MediaStream> stream)
{
    if (!stream) return;
    const auto it = m_remoteStreams.find(stream->id());
    if (it == m_remoteStreams.end()) {
        ZUV_RTC_LOG(Warning, "OnRemoveStream: Remove an invalid stream.");
        return;
    }
    // Keeps the wrapper alive after the map lets go of it, so the end can be announced once the
    // stream is no longer listed.
    const auto remote = it->second;
    m_remoteStreams.erase(it);
    remote->TriggerOnStreamEnded();
}

// --- data channel ------------------------------------------------------------------------

void P2PPeerConnectionChannel::doSend(const std::string& message, SuccessCallback onSuccess,
                                      FailureCallback onFailure)
{
    if (!EnsureSession()) {
        postFailure(std::move(onFailure), base::kP2PClientInvalidState,
                    "Failed to initialize PeerConnection.");
        return;
    }
    SendLeadingMessages();
    // The id is sent as a string because the receiver accepts only string ids and returns the same
    // text in its acknowledgement.
    const std::string id = std::to_string(m_messageCounter++);
    Json::Value object;
    object["id"] = id;
    object["data"] = message;
    const std::string text = toText(object);
    if (m_dataChannel && m_dataChannel->state() == DataChannel::State::Open) {
        m_dataChannel->Send(DataBuffer::text(text));
        ZUV_RTC_LOG(Info, "Send: Send message: id " << id << ", " << message.size() << " bytes");
    } else {
        // Messages wait here until the data channel opens. A channel that exists but is still
        // opening is not created again; OnStateChange sends the list when it is ready.
        m_pendingMessages.push_back(text);
        if (!m_dataChannel) CreateDataChannel();
    }
    // Storing the callbacks after sending loses no acknowledgement: it is handled by another task
    // on this same queue, which cannot run before this one ends. Without callbacks nothing is
    // stored.
    if (onSuccess || onFailure) m_pendingOutcomes[id] = {std::move(onSuccess), std::move(onFailure)};
}

void P2PPeerConnectionChannel::CreateDataChannel()
{
    if (m_dataChannel) m_dataChannel->UnregisterObserver();
    m_dataChannel = peer_connection_->CreateDataChannel("message", DataChannelInit{});
    if (m_dataChannel) m_dataChannel->RegisterObserver(this);
    // A new data channel has to be negotiated with the remote before it can open, so an offer is
    // requested.
    OnNegotiationNeeded();
}

void P2PPeerConnectionChannel::OnDataChannel(std::shared_ptr<DataChannel> channel)
{
    if (!channel) return;
    // The channel opened by the remote replaces the current one. The old one is unregistered so
    // that its later state changes no longer arrive here.
    if (m_dataChannel) m_dataChannel->UnregisterObserver();
    m_dataChannel = std::move(channel);
    m_dataChannel->RegisterObserver(this);
    // The channel may already be open when it arrives, and then no further state change would
    // trigger the sending. If it is not open yet, the call leaves the list untouched.
    DrainPendingMessages();
}

void P2PPeerConnectionChannel::OnStateChange()
{
    if (m_dataChannel && m_dataChannel->state() == DataChannel::State::Open) DrainPendingMessages();
}

void P2PPeerConnectionChannel::DrainPendingMessages()
{
    ZUV_RTC_LOG(Info, "DrainPendingMessages: Draining pending messages. Message queue size: "
                          << m_pendingMessages.size());
    // Must come before the list is cleared below, or messages would be lost while the channel is
    // still opening.
    if (!m_dataChannel || m_dataChannel->state() != DataChannel::State::Open) return;
    for (const auto& text : m_pendingMessages) m_dataChannel->Send(DataBuffer::text(text));
    m_pendingMessages.clear();
}

void P2PPeerConnectionChannel::OnMessage(const DataBuffer& buffer)
{
    // The protocol on this channel is JSON text with "id" and "data", so binary buffers are
    // dropped without an acknowledgement.
    if (buffer.binary) {
        ZUV_RTC_LOG(Warning, "OnMessage: Binary data is not supported.");
        return;
    }
    Json::Value json;
    if (!parse(buffer.asString(), json) || !json.isObject()) {
        ZUV_RTC_LOG(Warning, "OnMessage: Cannot parse incoming text message.");
        return;
    }
    const std::string id = stringMember(json, "id");
    if (id.empty()) {
        ZUV_RTC_LOG(Warning, "OnMessage: Cannot get id from incoming text message.");
        return;
    }
    // Empty content cannot be told from a missing member, so such a message is neither
    // acknowledged nor reported.
    const std::string content = stringMember(json, "data");
    if (content.empty()) {
        ZUV_RTC_LOG(Warning, "OnMessage: Cannot get content from incoming text message.");
        return;
    }
    // The acknowledgement travels over signaling, not over the data channel, and goes out before
    // the observers run, so the sender does not wait for them.
    Json::Value ack;
    ack["type"] = "chat-data-received";
    ack["data"] = id;
    SendSignalingMessage(ack);
    NotifyObservers([&](P2PPeerConnectionChannelObserver& o) { o.OnDataReceived(m_remoteId, content); });
}

// The entry is erased with the first acknowledgement, so a repeated one, or one that comes after
// the operation failed, finds nothing and is only logged.
void P2PPeerConnectionChannel::OnDataAcknowledged(const std::string& id)
{
    const auto it = m_pendingOutcomes.find(id);
    if (it == m_pendingOutcomes.end()) {
        ZUV_RTC_LOG(Warning, "OnDataAcknowledged: Received unknown data with message ID: " << id);
        return;
    }
    postSuccess(std::move(it->second.onSuccess));
    m_pendingOutcomes.erase(it);
}

// --- negotiation -------------------------------------------------------------------------

void P2PPeerConnectionChannel::CreateOffer(const base::NegotiationRequest& request)
{
    // One offer at a time. A request that arrives meanwhile is remembered, and CheckWaitedList
    // makes a new offer for it later.
    if (m_creatingOffer) {
        m_negotiationNeeded = true;
        return;
    }
    m_creatingOffer = true;
    ZUV_RTC_LOG(Info, "CreateOffer: Create offer.");
    // The offer made now covers the changes requested up to this point; only later ones need
    // another.
    m_negotiationNeeded = false;
    // The engine may answer after the channel is gone, so the callbacks hold it weakly and do
    // nothing in that case.
    auto weak = weak_from_this();
    peer_connection_->CreateOffer(base::MakeCreateSessionDescriptionObserver(
                                      [weak, request](const SessionDescription& d) {
                                          if (auto self = weak.lock())
                                              self->OnCreateSessionDescriptionSuccess(d, request);
                                      },
                                      [weak](const std::string& e) {
                                          if (auto self = weak.lock())
                                              self->OnCreateSessionDescriptionFailure(e);
                                      }),
                                  OfferAnswerOptions{});
}

// Shares the success and failure handlers with CreateOffer: an answer is also set as the local
// description first and then sent to the remote.
void P2PPeerConnectionChannel::CreateAnswer(const base::NegotiationRequest& request)
{
    ZUV_RTC_LOG(Info, "CreateAnswer: Create answer.");
    auto weak = weak_from_this();
    peer_connection_->CreateAnswer(base::MakeCreateSessionDescriptionObserver(
                                       [weak, request](const SessionDescription& d) {
                                           if (auto self = weak.lock())
                                               self->OnCreateSessionDescriptionSuccess(d, request);
                                       },
                                       [weak](const std::string& e) {
                                           if (auto self = weak.lock())
                                               self->OnCreateSessionDescriptionFailure(e);
                                       }),
                                   OfferAnswerOptions{});
}

void P2PPeerConnectionChannel::OnCreateSessionDescriptionSuccess(const SessionDescription& description,
                                                                 const base::NegotiationRequest& request)
{
    ZUV_RTC_LOG(Info, "OnCreateSessionDescriptionSuccess: Create sdp success.");
    // The session ended while the description was being made, so there is no connection left to
    // apply it to.
    if (m_peerConnectionClosed) return;
    // One mid and one line of each kind a section, as the remote peer's engine expects.
    SessionDescription clean = description;
    clean.sdp = base::WithoutRepeatedLines(description.sdp);
    auto weak = weak_from_this();
    peer_connection_->SetLocalDescription(base::MakeSetSessionDescriptionObserver(
                                              [weak, request] {
                                                  if (auto self = weak.lock())
                                                      self->OnSetLocalSessionDescriptionSuccess(request);
                                              },
                                              [weak](const std::string& e) {
                                                  if (auto self = weak.lock())
                                                      self->OnSetLocalSessionDescriptionFailure(e);
                                              }),
                                          clean);
}

// A session that cannot describe itself cannot go on: the waiting messages fail with this reason
// and the session is stopped.
void P2PPeerConnectionChannel::OnCreateSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnCreateSessionDescriptionFailure: Create sdp failed.");
    FailPendingOperations(base::kP2PClientInvalidArgument, "Failed to create SDP.");
    doStop({}, {});
}

void P2PPeerConnectionChannel::OnSetLocalSessionDescriptionSuccess(const base::NegotiationRequest& request)
{
    ZUV_RTC_LOG(Info, "OnSetLocalSessionDescriptionSuccess: Set local sdp success.");
    // Cleared before the early returns, so that none of them leaves later offers blocked.
    m_creatingOffer = false;
    if (m_peerConnectionClosed) return;
    ApplyBitrateSettings();
    // The description is read back from the connection, so the text sent is the one in force
    // there. That is also why repeated lines are removed from it once more.
    const auto local = LocalDescription();
    if (!local) return;
    Json::Value message;
    message["type"] = "chat-signal";
    message["data"]["type"] = sdpTypeName(local->type);
    message["data"]["sdp"] = base::WithoutRepeatedLines(local->sdp);
    // The request's kind becomes both the name and the value of a member: the kind "restart" adds
    // "restart": "restart" to the data.
    message["data"][request.kind] = request.kind;
    SendSignalingMessage(message);
}

void P2PPeerConnectionChannel::OnSetLocalSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnSetLocalSessionDescriptionFailure: Set local sdp failed.");
    FailPendingOperations(base::kP2PClientInvalidArgument, "Failed to set local SDP.");
    doStop({}, {});
}

void P2PPeerConnectionChannel::OnSetRemoteSessionDescriptionSuccess()
{
    // The connection now has a remote description, so the candidates that came before it can be
    // added.
    ApplyPendingCandidates();
    base::PeerConnectionChannel::OnSetRemoteSessionDescriptionSuccess();
}

// Without the remote description the negotiation cannot be completed, so this ends the session
// like a failure on the local side.
void P2PPeerConnectionChannel::OnSetRemoteSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnSetRemoteSessionDescriptionFailure: Set remote sdp failed.");
    FailPendingOperations(base::kP2PClientInvalidArgument, "Failed to set remote SDP.");
    doStop({}, {});
}

void P2PPeerConnectionChannel::SetRemoteDescription(const SessionDescription& description)
{
    auto weak = weak_from_this();
    peer_connection_->SetRemoteDescription(base::MakeSetRemoteDescriptionObserver([weak](RtcError error) {
                                               if (auto self = weak.lock())
                                                   self->OnSetRemoteDescriptionComplete(error);
                                           }),
                                           description);
}

// Applies the remote's descriptions and candidates. A closed connection is rebuilt for an offer
// only, because an offer can begin a session while answers and candidates belong to an existing
// one.
void P2PPeerConnectionChannel::OnMessageSignal(const Json::Value& data)
{
    const std::string type = stringMember(data, "type");
    ZUV_RTC_LOG(Info, "OnMessageSignal: Received message type: " << type);
    if (type == "offer" || type == "answer") {
        if (type == "offer" && m_peerConnectionClosed) {
            if (!EnsureSession()) return;
            // The remote began this session: a leading "chat-closed" would end it.
            m_stopMessageNeeded = false;
        }
        if (m_peerConnectionClosed) return;  // an answer for a session that has ended
        // An offer moves an agreed session on to negotiating. In the other states the session
        // state stays as it is.
        if (type == "offer" && m_state == SessionState::kAgreed)
            ChangeSessionState(SessionState::kNegotiating);
        if (!data.isMember("sdp") || !data["sdp"].isString()) {
            ZUV_RTC_LOG(Warning, "OnMessageSignal: Cannot parse received sdp.");
            return;
        }
        const auto sdpType = sdpTypeFromName(type);
        const std::string sdp = data["sdp"].asString();
        if (!sdpType || sdp.empty()) {
            ZUV_RTC_LOG(Error, "OnMessageSignal: Failed to create session description.");
            return;
        }
        const SessionDescription description{*sdpType, sdp};
        // An offer can be applied only when no other negotiation is open. Answers are exempt: they
        // arrive exactly while the local offer is waiting for one.
        if (*sdpType == SdpType::Offer &&
            peer_connection_->signaling_state() != zuv::webrtc::SignalingState::Stable) {
            ZUV_RTC_LOG(Info, "OnMessageSignal: Signaling state is "
                                  << static_cast<int>(peer_connection_->signaling_state())
                                  << ", set SDP later.");
            // There is room for one description, so a later offer replaces an earlier one still
            // waiting. OnSignalingChange applies it when the state becomes stable.
            m_pendingRemoteDescription = description;
            return;
        }
        SetRemoteDescription(description);
    } else if (type == "candidates") {
        if (m_peerConnectionClosed) return;
        IceCandidate candidate;
        candidate.sdpMid = stringMember(data, "sdpMid");
        // A missing or non-integer index is read as 0.
        candidate.sdpMLineIndex = data["sdpMLineIndex"].isInt() ? data["sdpMLineIndex"].asInt() : 0;
        candidate.candidate = stringMember(data, "candidate");
        // A candidate can overtake the description it belongs to being applied.
        if (!peer_connection_->remote_description())
            m_pendingCandidates.push_back(candidate);
        else
            peer_connection_->AddIceCandidate(candidate);
    }
}

// Adds the waiting candidates in the order they arrived, then empties the list so that the next
// description does not add them again.
void P2PPeerConnectionChannel::ApplyPendingCandidates()
{
    for (const auto& candidate : m_pendingCandidates) peer_connection_->AddIceCandidate(candidate);
    m_pendingCandidates.clear();
}

// Each candidate is sent as soon as it is found, without waiting for gathering to end. The member
// names are those OnMessageSignal reads on the other side.
void P2PPeerConnectionChannel::OnIceCandidate(const IceCandidate& candidate)
{
    ZUV_RTC_LOG(Info, "OnIceCandidate: On ice candidate");
    if (candidate.candidate.empty()) {
        ZUV_RTC_LOG(Error, "OnIceCandidate: Failed to serialize candidate");
        return;
    }
    Json::Value message;
    message["type"] = "chat-signal";
    message["data"]["type"] = "candidates";
    message["data"]["sdpMid"] = candidate.sdpMid;
    message["data"]["sdpMLineIndex"] = candidate.sdpMLineIndex;
    message["data"]["candidate"] = candidate.candidate;
    SendSignalingMessage(message);
}

void P2PPeerConnectionChannel::OnSignalingChange(zuv::webrtc::SignalingState state)
{
    ZUV_RTC_LOG(Info, "OnSignalingChange: Signaling state changed: " << static_cast<int>(state));
    // The work kept back for later needs a stable state, so the other changes are only logged.
    if (state != zuv::webrtc::SignalingState::Stable || m_peerConnectionClosed) return;
    // The remote's stored offer goes before the local waiting work. Applying it starts a new
    // negotiation, and the local streams get their turn when that one is finished.
    if (m_pendingRemoteDescription) {
        ZUV_RTC_LOG(Info, "OnSignalingChange: Set stored remote description.");
        // Copied out and reset before it is applied, so a state change caused by applying it does
        // not find it a second time.
        const auto description = *m_pendingRemoteDescription;
        m_pendingRemoteDescription.reset();
        SetRemoteDescription(description);
    } else {
        CheckWaitedList();
    }
}

// May be called several times for one change. Outside the stable state the request is only
// remembered, and CreateOffer merges those that arrive while an offer is being made.
void P2PPeerConnectionChannel::OnNegotiationNeeded()
{
    if (m_destroying || m_peerConnectionClosed) return;
    ZUV_RTC_LOG(Info, "OnNegotiationNeeded: On negotiation needed.");
    if (peer_connection_->signaling_state() != zuv::webrtc::SignalingState::Stable) {
        m_negotiationNeeded = true;
        return;
    }
    CreateOffer(base::NegotiationRequest{});
}

void P2PPeerConnectionChannel::CheckWaitedList()
{
    ZUV_RTC_LOG(Info, "CheckWaitedList: CheckWaitedList");
    // Waiting streams come first because draining them ends in an offer of its own. CreateOffer
    // clears m_negotiationNeeded, so that offer also settles the remembered request.
    if (!m_pendingPublish.empty() || !m_pendingUnpublish.empty()) {
        DrainPendingStreams();
    } else if (m_negotiationNeeded) {
        base::NegotiationRequest request;
        request.kind = "restart";
        CreateOffer(request);
    }
}

void P2PPeerConnectionChannel::OnIceGatheringChange(IceGatheringState state)
{
    ZUV_RTC_LOG(Info, "OnIceGatheringChange: " << static_cast<int>(state));
}

void P2PPeerConnectionChannel::OnIceConnectionChange(IceConnectionState state)
{
    ZUV_RTC_LOG(Info, "OnIceConnectionChange: Ice connection state changed: " << static_cast<int>(state));
    switch (state) {
        case IceConnectionState::Connected:
        case IceConnectionState::Completed:
            ChangeSessionState(SessionState::kConnected);
            // Streams may have queued up meanwhile. Draining them sets the state back to
            // negotiating right after it became connected.
            CheckWaitedList();
            // Forgetting the time makes a reconnection check that is already scheduled find
            // nothing to stop.
            m_lastDisconnect.reset();
            break;
        case IceConnectionState::Failed:
            // The remote streams end for the application, but the session itself is not closed
            // here.
            for (auto& [id, stream] : m_remoteStreams) stream->TriggerOnStreamEnded();
            m_remoteStreams.clear();
            break;
        case IceConnectionState::Disconnected:
            // Each disconnect overwrites the time and schedules its own check. A negative timeout
            // is scheduled without delay.
            m_lastDisconnect = std::chrono::steady_clock::now();
            // The check holds the channel weakly: a channel gone by then is simply not checked.
            m_queue->postDelayed(std::max(m_reconnectTimeout, std::chrono::milliseconds(0)),
                                 [weak = weak_from_this()] {
                                     if (auto self = weak.lock(); self && !self->m_destroying)
                                         self->ReconnectionCheck();
                                 });
            break;
        case IceConnectionState::Closed:
            // Observers hear of the end first; then the work still waiting for this connection is
            // dropped.
            TriggerOnStopped();
            m_pendingRemoteDescription.reset();
            m_negotiationNeeded = false;
            m_lastDisconnect.reset();
            break;
        default:
            break;
    }
}

// Stops the session only if the latest disconnect has lasted the whole timeout. With a timeout of
// 10 s, a disconnect at 0 s, a recovery at 3 s and another disconnect at 5 s, the check at 10 s
// sees 5 s and keeps the session; the check at 15 s sees 10 s and stops it.
void P2PPeerConnectionChannel::ReconnectionCheck()
{
    if (m_lastDisconnect && std::chrono::steady_clock::now() - *m_lastDisconnect >= m_reconnectTimeout) {
        ZUV_RTC_LOG(Info, "ReconnectionCheck: Detect reconnection failed, stop this session.");
        doStop({}, {});
    } else {
        ZUV_RTC_LOG(Info, "ReconnectionCheck: Detect reconnection succeed.");
    }
}

}  // namespace zuv::rtc::p2p
