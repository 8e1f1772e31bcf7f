/*
 * Keeps one peer connection channel per remote user id and routes calls, signaling text and
 * reports between the application and those channels. Publishing, unpublishing, sending and
 * stopping need a connected signaling server; they find or create the channel and pass the work
 * on, and session failures come back under one fixed code. Incoming signaling text passes the
 * allow list before it reaches a channel. Channel reports arrive through the observer methods, and
 * data, streams and a server disconnect go on to the client's single observer. One mutex guards
 * the session fields, while a second, recursive one is held around observer calls.
 */
#include "P2PClient.h"

#include <json/reader.h>

#include <algorithm>

#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::p2p {

using base::Exception;

namespace {

// The signaling sender of one channel: hands the text to the client's signaling channel. It
// keeps that channel: a stop still queued when the caller lets go of the client tells the remote.
class SignalingSender : public P2PSignalingSender {
public:
    explicit SignalingSender(std::shared_ptr<P2PSignalingChannelInterface> signaling)
        : m_signaling(std::move(signaling))
    {
    }
    void SendSignalingMessage(const std::string& message, const std::string& remoteId,
                              SuccessCallback onSuccess, FailureCallback onFailure) override
    {
        m_signaling->SendMessage(message, remoteId, std::move(onSuccess), std::move(onFailure));
    }

private:
    std::shared_ptr<P2PSignalingChannelInterface> m_signaling;
};

// A close is recognised by its content, whatever the writer's layout.
bool isCloseMessage(const std::string& text)
{
    Json::Value json;
    // Looking up a member by name needs an object, so arrays and plain values are turned away
    // first. A missing "type" reads as null and so counts as no close.
    if (!zuv::json::ParseJson(text, json) || !json.isObject())
        return false;
    return json["type"].isString() && json["type"].asString() == "chat-closed";
}

Exception notConnected()
{
    return Exception(base::kP2PClientInvalidState, "PeerClient hasn't connected to a signaling server.");
}

}  // namespace

// The signaling channel must not be null: it is used here without a check. The client is
// registered only after a shared_ptr owns it, because Connect relies on weak_from_this.
std::shared_ptr<P2PClient> P2PClient::Create(P2PClientConfiguration configuration,
                                             std::shared_ptr<P2PSignalingChannelInterface> signaling)
{
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<P2PClient> client(new P2PClient(std::move(configuration), std::move(signaling)));
    client->m_signaling->SetObserver(client.get());
    return client;
}

P2PClient::P2PClient(P2PClientConfiguration configuration,
                     std::shared_ptr<P2PSignalingChannelInterface> signaling)
    : m_configuration(std::move(configuration)), m_signaling(std::move(signaling))
{
}

// Withdraws the raw pointers to this object that others hold: first the one in the signaling
// channel, then the one in each peer channel. Both must be gone before the members are.
P2PClient::~P2PClient()
{
    m_signaling->SetObserver(nullptr);
    std::map<std::string, std::shared_ptr<P2PPeerConnectionChannel>> channels;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock so that the loop runs without it. RemoveObserver can wait for a
        // report in progress, and that report may reach an application observer that calls the
        // client and needs m_mutex.
        channels.swap(m_channels);
    }
    for (auto& [id, channel] : channels) channel->RemoveObserver(*this);
}

// Null is accepted and turns the reports off.
void P2PClient::SetObserver(P2PClientObserver* observer)
{
    std::lock_guard lock(m_observerMutex);
    m_observer = observer;
}

// Call it without m_mutex held: the observer may call LocalId or Send from inside, and those take
// that mutex, which is not recursive. Reports from different threads run one after the other.
template <typename Call>
void P2PClient::notify(Call&& call)
{
    std::lock_guard lock(m_observerMutex);
    if (m_observer) call(*m_observer);
}

// Replaces the whole list; an empty one allows nobody, just like an unset one. Existing channels
// stay, but messages from ids missing in the new list are dropped.
void P2PClient::SetAllowedRemoteIds(std::vector<std::string> ids)
{
    std::lock_guard lock(m_mutex);
    m_allowedRemoteIds = std::move(ids);
}

// A snapshot: the state can change as soon as the lock is released.
bool P2PClient::connected() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::kConnected;
}

std::string P2PClient::LocalId() const
{
    std::lock_guard lock(m_mutex);
    return m_localId;
}

bool P2PClient::HasChannel(const std::string& remoteId) const
{
    std::lock_guard lock(m_mutex);
    return m_channels.count(remoteId) != 0;
}

// Keeps the text and replaces the code: a failure "Nullptr is not allowed." with
// kP2PClientInvalidArgument reaches the caller as 2000 with the same text. An empty callback stays
// empty, so code further down can still test for it. A null exception is answered with the default
// exception's message.
FailureCallback P2PClient::sessionFailure(FailureCallback onFailure)
{
    if (!onFailure) return {};
    return [onFailure](std::unique_ptr<Exception> e) {
        onFailure(
            std::make_unique<Exception>(kP2PClientSessionFailure, e ? e->Message() : Exception().Message()));
    };
}

void P2PClient::Connect(const std::string& token, std::function<void(const std::string&)> onSuccess,
                        FailureCallback onFailure)
{
    {
        std::lock_guard lock(m_mutex);
        // Set before the call below, since the signaling channel may answer from inside Connect
        // and a later assignment would then overwrite kConnected.
        m_state = State::kConnecting;
    }
    auto weak = weak_from_this();
    m_signaling->Connect(
        token,
        [weak, onSuccess](const std::string& localId) {
            // The inner scope releases the mutex before onSuccess runs, so the callback may
            // publish or send at once. If the client is gone, the caller still gets the answer.
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_localId = localId;
                self->m_state = State::kConnected;
            }
            if (onSuccess) onSuccess(localId);
        },
        [weak, onFailure](std::unique_ptr<Exception> e) {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_state = State::kDisconnected;
            }
            if (onFailure) onFailure(std::move(e));
        });
}

void P2PClient::Disconnect(SuccessCallback onSuccess, FailureCallback onFailure)
{
    std::map<std::string, std::shared_ptr<P2PPeerConnectionChannel>> channels;
    {
        std::lock_guard lock(m_mutex);
        // The map is empty from here on, so an operation that arrives during the loop gets a new
        // channel, not one being stopped.
        channels.swap(m_channels);
    }
    for (auto& [id, channel] : channels) {
        channel->Stop({}, {});
        channel->RemoveObserver(*this);
    }
    // With no channels there is no close to wait for, so the signaling channel is disconnected
    // directly on the caller's thread.
    if (channels.empty()) {
        m_signaling->Disconnect(std::move(onSuccess), std::move(onFailure));
        return;
    }
    // Each stop sends its close from the channels' queue: the signaling channel goes only after
    // them, or the remote users would never hear that their sessions ended. Queued behind them,
    // not waited for: a caller holding a lock the queue's callbacks take would wait forever.
    auto& queue = base::PeerConnectionDependencyFactory::GetInstance()->SignalingQueue();
    // The task holds the signaling channel and not the client, so it still runs if the client is
    // destroyed first.
    queue.post([signaling = m_signaling, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)] {
        signaling->Disconnect(onSuccess, onFailure);
    });
}

base::ChannelConfiguration ChannelConfigurationFor(const P2PClientConfiguration& configuration)
{
    base::ChannelConfiguration channel;
    channel.servers = configuration.iceServers;
    channel.localIpAddresses = configuration.localIpAddresses;
    channel.candidateNetworkPolicy = configuration.lowCostNetworksOnly
                                         ? zuv::webrtc::CandidateNetworkPolicy::LowCost
                                         : zuv::webrtc::CandidateNetworkPolicy::All;
    // Fixed, not configurable: the channel tells the remote in its user agent message that it
    // gathers continually.
    channel.continualGatheringPolicy = zuv::webrtc::ContinualGatheringPolicy::GatherContinually;
    channel.audio = configuration.audio;
    channel.video = configuration.video;
    return channel;
}

// Lookup and creation share one lock, so two threads asking for the same id get the same channel.
std::shared_ptr<P2PPeerConnectionChannel> P2PClient::GetPeerConnectionChannel(const std::string& remoteId)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_channels.find(remoteId);
    if (it != m_channels.end()) return it->second;
    // The channel copies the local id as it is now. A later Connect that yields another id does
    // not change channels that already exist.
    auto channel = P2PPeerConnectionChannel::Create(ChannelConfigurationFor(m_configuration), m_localId, remoteId,
                                                    std::make_unique<SignalingSender>(m_signaling));
    // Registered before the channel becomes visible in the map, so no operation can run on it
    // without its reports arriving here.
    channel->AddObserver(*this);
    m_channels[remoteId] = channel;
    return channel;
}

// The publication is handed out once the channel has accepted the stream, which is before the
// remote has acknowledged its tracks.
void P2PClient::Publish(const std::string& remoteId, std::shared_ptr<base::LocalStream> stream,
                        std::function<void(std::shared_ptr<P2PPublication>)> onSuccess,
                        FailureCallback onFailure)
{
    if (!connected()) {
        // This failure runs at once on the caller's thread and with its own code; failures from
        // the channel arrive later and carry kP2PClientSessionFailure.
        if (onFailure) onFailure(std::make_unique<Exception>(notConnected()));
        return;
    }
    ZUV_RTC_LOG(Info, "Publish: ZRTCP2PPeerConnectionChannel publish stream.");
    const auto channel = GetPeerConnectionChannel(remoteId);
    // The publication holds the channel weakly, so an application that keeps a publication does
    // not keep a stopped session alive.
    std::weak_ptr<P2PPeerConnectionChannel> weakChannel = channel;
    SuccessCallback success;
    if (onSuccess) {
        success = [onSuccess, weakChannel, stream] {
            auto publication = std::make_shared<P2PPublication>(
                [weakChannel, stream] {
                    if (auto c = weakChannel.lock()) c->Unpublish(stream, {}, {});
                },
                [weakChannel](std::function<void(const zuv::webrtc::StatsReports&)> s, FailureCallback f) {
                    if (auto c = weakChannel.lock()) {
                        // sessionFailure is static, so this lambda needs no pointer to the client
                        // and works after the client is gone.
                        c->GetConnectionStats(std::move(s), sessionFailure(std::move(f)));
                        return;
                    }
                    // The session was stopped and its channel let go: answer as a stopped session would.
                    if (auto failure = sessionFailure(std::move(f)))
                        failure(std::make_unique<Exception>(base::kP2PClientInvalidState,
                                                            "Cannot get connection stats in this state. Please "
                                                            "try it after connection is established."));
                });
            onSuccess(publication);
        };
    }
    // Moving the stream is possible only now: the success lambda above has taken its own copy,
    // which it needs to unpublish the same stream later.
    channel->Publish(std::move(stream), std::move(success), sessionFailure(std::move(onFailure)));
}

void P2PClient::Unpublish(const std::string& remoteId, std::shared_ptr<base::LocalStream> stream,
                          SuccessCallback onSuccess, FailureCallback onFailure)
{
    if (!connected()) {
        if (onFailure) onFailure(std::make_unique<Exception>(notConnected()));
        return;
    }
    ZUV_RTC_LOG(Info, "Unpublish: ZRTCP2PPeerConnectionChannel unpublish stream.");
    GetPeerConnectionChannel(remoteId)->Unpublish(std::move(stream), std::move(onSuccess),
                                                  sessionFailure(std::move(onFailure)));
}

// Success is reported when the remote acknowledges the message, not when it is handed to the
// connection.
void P2PClient::Send(const std::string& remoteId, const std::string& message, SuccessCallback onSuccess,
                     FailureCallback onFailure)
{
    if (!connected()) {
        if (onFailure) onFailure(std::make_unique<Exception>(notConnected()));
        return;
    }
    GetPeerConnectionChannel(remoteId)->Send(message, std::move(onSuccess),
                                             sessionFailure(std::move(onFailure)));
}

// Does nothing while not connected. The channel leaves the map, so the next operation for this id
// begins with a new one.
void P2PClient::Stop(const std::string& remoteId)
{
    if (!connected()) return;
    const auto channel = GetPeerConnectionChannel(remoteId);
    channel->Stop({}, {});
    channel->RemoveObserver(*this);
    // The local pointer still owns the channel, so erase does not run its destructor under
    // m_mutex. That destructor waits for the signaling queue, where a task may be inside an
    // observer call that needs this mutex.
    std::lock_guard lock(m_mutex);
    m_channels.erase(remoteId);
}

// Has no connected check of its own: the channel refuses the request unless its session is
// connected.
void P2PClient::GetConnectionStats(const std::string& remoteId,
                                   std::function<void(const zuv::webrtc::StatsReports&)> onSuccess,
                                   FailureCallback onFailure)
{
    GetPeerConnectionChannel(remoteId)->GetConnectionStats(std::move(onSuccess),
                                                           sessionFailure(std::move(onFailure)));
}

void P2PClient::OnMessage(const std::string& message, const std::string& senderId)
{
    bool allowed = false, hasChannel = false;
    {
        // Both answers are read under one lock, which must be released before
        // GetPeerConnectionChannel takes the same mutex.
        std::lock_guard lock(m_mutex);
        allowed = m_allowedRemoteIds && std::find(m_allowedRemoteIds->begin(), m_allowedRemoteIds->end(),
                                                  senderId) != m_allowedRemoteIds->end();
        hasChannel = m_channels.count(senderId) != 0;
    }
    if (!allowed) {
        ZUV_RTC_LOG(Info, "OnMessage: Receive signaling message from disallowed user: " << senderId << ".");
        return;
    }
    if (!hasChannel && isCloseMessage(message)) return;  // no channel is made for a close
    GetPeerConnectionChannel(senderId)->OnIncomingSignalingMessage(message);
}

// Channels are kept; only the state changes, so publishing and sending are refused until Connect
// succeeds again. The lock is released before the observer is called.
void P2PClient::OnServerDisconnected()
{
    ZUV_RTC_LOG(Info, "OnServerDisconnected: PeerClient received disconnect.");
    {
        std::lock_guard lock(m_mutex);
        m_state = State::kDisconnected;
    }
    notify([](P2PClientObserver& o) { o.OnServerDisconnected(); });
}

void P2PClient::OnDataReceived(const std::string& remoteId, const std::string& message)
{
    ZUV_RTC_LOG(Info, "OnDataReceived: Received data from data channel.");
    notify([&](P2PClientObserver& o) { o.OnMessageReceived(remoteId, message); });
}

void P2PClient::OnStreamAdded(std::shared_ptr<base::RemoteStream> stream)
{
    ZUV_RTC_LOG(Info, "OnStreamAdded: PeerClient received stream add.");
    // Moving is fine because notify runs the call at most once.
    notify([&](P2PClientObserver& o) { o.OnStreamAdded(std::move(stream)); });
}

// The channel stays in the map: its next publish or send starts a new session on it.
void P2PClient::OnStopped(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnStopped: PeerClient received chat stopped.");
}

P2PPublication::P2PPublication(
    std::function<void()> stop,
    std::function<void(std::function<void(const zuv::webrtc::StatsReports&)>, FailureCallback)> stats)
    : m_stop(std::move(stop)), m_stats(std::move(stats))
{
}

// The end callback runs on the caller's thread and must be set beforehand to be heard.
void P2PPublication::Stop()
{
    if (m_stop) m_stop();
    if (m_onEnded) m_onEnded();
}

void P2PPublication::GetStats(std::function<void(const zuv::webrtc::StatsReports&)> onSuccess,
                              FailureCallback onFailure)
{
    if (m_stats) m_stats(std::move(onSuccess), std::move(onFailure));
}

}  // namespace zuv::rtc::p2p
