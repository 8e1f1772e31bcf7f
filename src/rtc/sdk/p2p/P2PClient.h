#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "P2PPeerConnectionChannel.h"

namespace zuv::rtc::p2p {

// The application's transport for text messages between user ids.
class P2PSignalingChannelObserver {
public:
    virtual void OnMessage(const std::string& message, const std::string& senderId) = 0;
    virtual void OnServerDisconnected() = 0;
    virtual ~P2PSignalingChannelObserver() = default;
};

class P2PSignalingChannelInterface {
public:
    virtual ~P2PSignalingChannelInterface() = default;
    virtual void SetObserver(P2PSignalingChannelObserver* observer) = 0;
    // On success, the local user id the server knows this client by.
    virtual void Connect(const std::string& token, std::function<void(const std::string&)> onSuccess,
                         FailureCallback onFailure) = 0;
    virtual void Disconnect(SuccessCallback onSuccess, FailureCallback onFailure) = 0;
    virtual void SendMessage(const std::string& message, const std::string& targetId,
                             SuccessCallback onSuccess, FailureCallback onFailure) = 0;
};

struct P2PClientConfiguration {
    std::vector<zuv::webrtc::IceServer> iceServers;
    bool lowCostNetworksOnly = false;
    std::vector<std::string> localIpAddresses;
    std::vector<base::AudioEncodingParameters> audio;
    std::vector<base::VideoEncodingParameters> video;
};

// The configuration of the channel to one remote user.
base::ChannelConfiguration ChannelConfigurationFor(const P2PClientConfiguration& configuration);

class P2PClientObserver {
public:
    virtual void OnStreamAdded(std::shared_ptr<base::RemoteStream>) {}
    virtual void OnMessageReceived(const std::string& /*remoteId*/, const std::string& /*message*/) {}
    virtual void OnServerDisconnected() {}
    virtual ~P2PClientObserver() = default;
};

class P2PPublication;

// Code of every failure the session reports to the client's callers (its own code is not kept).
constexpr std::int32_t kP2PClientSessionFailure = 2000;

// Talks to other users one to one, one channel per remote user id. Incoming signaling is
// taken only from allowed users. Any thread.
class P2PClient : public P2PPeerConnectionChannelObserver,
                  public P2PSignalingChannelObserver,
                  public std::enable_shared_from_this<P2PClient> {
public:
    static std::shared_ptr<P2PClient> Create(P2PClientConfiguration configuration,
                                             std::shared_ptr<P2PSignalingChannelInterface> signaling);
    ~P2PClient() override;

    // The observer is called with its lock held: once SetObserver returns, the previous one is
    // not called any more, even by a call that was running (an observer may call it from inside).
    void SetObserver(P2PClientObserver* observer);
    // Unset: nobody is allowed.
    void SetAllowedRemoteIds(std::vector<std::string> ids);

    void Connect(const std::string& token, std::function<void(const std::string&)> onSuccess,
                 FailureCallback onFailure);
    void Disconnect(SuccessCallback onSuccess, FailureCallback onFailure);
    void Publish(const std::string& remoteId, std::shared_ptr<base::LocalStream> stream,
                 std::function<void(std::shared_ptr<P2PPublication>)> onSuccess, FailureCallback onFailure);
    void Unpublish(const std::string& remoteId, std::shared_ptr<base::LocalStream> stream,
                   SuccessCallback onSuccess, FailureCallback onFailure);
    void Send(const std::string& remoteId, const std::string& message, SuccessCallback onSuccess,
              FailureCallback onFailure);
    void Stop(const std::string& remoteId);
    void GetConnectionStats(const std::string& remoteId,
                            std::function<void(const zuv::webrtc::StatsReports&)> onSuccess,
                            FailureCallback onFailure);

    bool HasChannel(const std::string& remoteId) const;
    std::string LocalId() const;

    // Channel and signaling reports.
    void OnDataReceived(const std::string& remoteId, const std::string& message) override;
    void OnStreamAdded(std::shared_ptr<base::RemoteStream> stream) override;
    void OnStopped(const std::string& remoteId) override;
    void OnMessage(const std::string& message, const std::string& senderId) override;
    void OnServerDisconnected() override;

private:
    enum class State { kDisconnected = 0, kConnecting = 1, kConnected = 2 };
    P2PClient(P2PClientConfiguration configuration, std::shared_ptr<P2PSignalingChannelInterface> signaling);
    std::shared_ptr<P2PPeerConnectionChannel> GetPeerConnectionChannel(const std::string& remoteId);
    bool connected() const;
    static FailureCallback sessionFailure(FailureCallback onFailure);
    template <typename Call>
    void notify(Call&& call);

    P2PClientConfiguration m_configuration;
    std::shared_ptr<P2PSignalingChannelInterface> m_signaling;
    mutable std::mutex m_mutex;  // the fields below
    State m_state = State::kDisconnected;
    std::string m_localId;
    std::map<std::string, std::shared_ptr<P2PPeerConnectionChannel>> m_channels;
    std::optional<std::vector<std::string>> m_allowedRemoteIds;
    std::recursive_mutex m_observerMutex;  // held while the observer runs
    P2PClientObserver* m_observer = nullptr;
};

// A stream published to one remote user.
class P2PPublication {
public:
    P2PPublication(
        std::function<void()> stop,
        std::function<void(std::function<void(const zuv::webrtc::StatsReports&)>, FailureCallback)> stats);
    // Unpublishes and reports the end at once, without waiting for the unpublish.
    void Stop();
    void GetStats(std::function<void(const zuv::webrtc::StatsReports&)> onSuccess, FailureCallback onFailure);
    void SetOnEnded(std::function<void()> onEnded) { m_onEnded = std::move(onEnded); }

private:
    std::function<void()> m_stop;
    std::function<void(std::function<void(const zuv::webrtc::StatsReports&)>, FailureCallback)> m_stats;
    std::function<void()> m_onEnded;
};

}  // namespace zuv::rtc::p2p
