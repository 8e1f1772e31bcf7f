#pragma once

#include <json/value.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "P2PSignaling.h"
#include "rtc/sdk/base/PeerConnectionChannel.h"

namespace zuv::platform {
class SerialQueue;
}

namespace zuv::rtc::p2p {

enum class SessionState : int { kIdle = 1, kAgreed = 4, kNegotiating = 5, kConnected = 6 };

// One media session with one remote user over one peer connection, without a media server.
// The engine's signaling queue owns all session state: public operations are posted to it,
// and the engine's own callbacks already run there. Success and failure callbacks and
// OnStreamAdded run on the event queue. Held by shared_ptr: posted operations keep it until
// they have run, the reconnection timer holds it weakly.
class P2PPeerConnectionChannel : public P2PSignalingReceiver,
                                 public base::PeerConnectionChannel,
                                 public std::enable_shared_from_this<P2PPeerConnectionChannel> {
public:
    static std::shared_ptr<P2PPeerConnectionChannel> Create(
        const base::ChannelConfiguration& configuration, const std::string& localId,
        const std::string& remoteId, std::unique_ptr<P2PSignalingSender> sender,
        std::shared_ptr<zuv::platform::SerialQueue> eventQueue = {});
    ~P2PPeerConnectionChannel() override;

    void OnIncomingSignalingMessage(const std::string& message) override;
    // Success is reported once the stream is accepted for publishing; it is the only outcome.
    void Publish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                 FailureCallback onFailure);
    void Unpublish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                   FailureCallback onFailure);
    // Success when the remote side acknowledges the message, failure if the session fails first.
    void Send(const std::string& message, SuccessCallback onSuccess, FailureCallback onFailure);
    void Stop(SuccessCallback onSuccess, FailureCallback onFailure);
    void GetConnectionStats(std::function<void(const zuv::webrtc::StatsReports&)> onSuccess,
                            FailureCallback onFailure);
    void GetConnectionStats(std::function<void(std::shared_ptr<base::ConnectionStats>)> onSuccess,
                            FailureCallback onFailure);

    // Observers must outlive the channel or be removed; removal waits for a running call.
    void AddObserver(P2PPeerConnectionChannelObserver& observer);
    void RemoveObserver(P2PPeerConnectionChannelObserver& observer);

    const std::string& RemoteId() const { return m_remoteId; }
    // Read on the channel's queue (blocks briefly).
    SessionState State();
    void SetReconnectTimeout(std::chrono::milliseconds timeout);

    // Engine callbacks (signaling queue).
    void OnSignalingChange(zuv::webrtc::SignalingState state) override;
    void OnAddStream(std::shared_ptr<zuv::webrtc::MediaStream> stream, const std::string& mid) override;
    void OnRemoveStream(std::shared_ptr<zuv::webrtc::MediaStream> stream) override;
    void OnDataChannel(std::shared_ptr<zuv::webrtc::DataChannel> channel) override;
    void OnIceConnectionChange(zuv::webrtc::IceConnectionState state) override;
    void OnIceGatheringChange(zuv::webrtc::IceGatheringState state) override;
    void OnIceCandidate(const zuv::webrtc::IceCandidate& candidate) override;
    void OnStateChange() override;
    void OnMessage(const zuv::webrtc::DataBuffer& buffer) override;

    void CreateOffer(const base::NegotiationRequest& request) override;
    void CreateAnswer(const base::NegotiationRequest& request) override;
    void OnCreateSessionDescriptionSuccess(const zuv::webrtc::SessionDescription& description,
                                           const base::NegotiationRequest& request) override;
    void OnCreateSessionDescriptionFailure(const std::string& error) override;
    void OnSetLocalSessionDescriptionSuccess(const base::NegotiationRequest& request) override;
    void OnSetLocalSessionDescriptionFailure(const std::string& error) override;
    void OnSetRemoteSessionDescriptionSuccess() override;
    void OnSetRemoteSessionDescriptionFailure(const std::string& error) override;

private:
    struct Outcome {
        SuccessCallback onSuccess;
        FailureCallback onFailure;
    };

    P2PPeerConnectionChannel(const base::ChannelConfiguration& configuration, std::string localId,
                             std::string remoteId, std::unique_ptr<P2PSignalingSender> sender,
                             std::shared_ptr<zuv::platform::SerialQueue> eventQueue);
    // Runs work on the channel's queue; the channel lives until it has run.
    void onQueue(std::function<void(P2PPeerConnectionChannel&)> work);
    void postSuccess(SuccessCallback callback);
    void postFailure(FailureCallback callback, std::int32_t code, const std::string& message);

    void SendSignalingMessage(const Json::Value& message, SuccessCallback onSuccess = {},
                              FailureCallback onFailure = {});
    void SendStop();
    void SendUaInfo();
    void ChangeSessionState(SessionState state);
    void FailPendingOperations(std::int32_t code, const std::string& message);
    void ClosePeerConnection();
    // A closed session starts over with a fresh peer connection; false when none can be made.
    bool EnsureSession();
    void SendLeadingMessages();

    void doPublish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                   FailureCallback onFailure);
    void doUnpublish(std::shared_ptr<base::LocalStream> stream, SuccessCallback onSuccess,
                     FailureCallback onFailure);
    void doSend(const std::string& message, SuccessCallback onSuccess, FailureCallback onFailure);
    void doStop(SuccessCallback onSuccess, FailureCallback onFailure);
    void doIncoming(const std::string& message);

    void OnUserAgent(const Json::Value& data);
    void OnRemoteStop();
    void OnMessageSignal(const Json::Value& data);
    void OnTracksAdded(const Json::Value& data);
    void OnDataAcknowledged(const std::string& id);
    void SetRemoteDescription(const zuv::webrtc::SessionDescription& description);
    void ApplyPendingCandidates();

    void DrainPendingStreams();
    void DrainPendingMessages();
    void CreateDataChannel();
    void OnNegotiationNeeded();
    void CheckWaitedList();
    void ReconnectionCheck();
    void TriggerOnStopped();
    void NotifyObservers(const std::function<void(P2PPeerConnectionChannelObserver&)>& call);
    std::vector<P2PPeerConnectionChannelObserver*> Observers();

    const std::string m_localId;
    const std::string m_remoteId;
    std::unique_ptr<P2PSignalingSender> m_sender;
    std::shared_ptr<zuv::platform::SerialQueue> m_eventQueue;
    zuv::platform::SerialQueue* m_queue = nullptr;  // the engine's signaling queue
    std::atomic<bool> m_destroying{false};

    // Session state: used on m_queue only.
    SessionState m_state = SessionState::kIdle;
    bool m_peerConnectionClosed = false;
    bool m_uaSent = false;
    bool m_stopMessageNeeded = true;
    bool m_remoteUnifiedPlan = true;
    bool m_remotePlanB = false;
    bool m_remoteStreamRemovable = false;
    std::map<std::string, std::string> m_localTracks;  // track id -> media stream id
    std::vector<std::shared_ptr<base::LocalStream>> m_pendingPublish;
    std::vector<std::shared_ptr<base::LocalStream>> m_pendingUnpublish;
    std::set<std::string> m_publishing;
    std::set<std::string> m_published;
    std::map<std::string, std::shared_ptr<base::RemoteStream>> m_remoteStreams;
    std::map<std::string, Json::Value> m_remoteTrackIds;  // media stream id -> publisher's track ids
    std::shared_ptr<zuv::webrtc::DataChannel> m_dataChannel;
    std::int64_t m_messageCounter = 0;
    std::vector<std::string> m_pendingMessages;
    std::map<std::string, Outcome> m_pendingOutcomes;  // message id -> its one outcome
    bool m_negotiationNeeded = false;
    bool m_creatingOffer = false;
    std::optional<zuv::webrtc::SessionDescription> m_pendingRemoteDescription;
    std::vector<zuv::webrtc::IceCandidate> m_pendingCandidates;
    std::optional<std::chrono::steady_clock::time_point> m_lastDisconnect;
    std::chrono::milliseconds m_reconnectTimeout{10000};

    std::recursive_mutex m_observerMutex;  // held while an observer runs
    std::vector<P2PPeerConnectionChannelObserver*> m_observers;
};

}  // namespace zuv::rtc::p2p
