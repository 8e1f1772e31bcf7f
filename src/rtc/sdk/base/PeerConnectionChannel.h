#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ChannelConfiguration.h"
#include "ConnectionStats.h"
#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/PeerConnectionObserver.h"

namespace zuv::rtc::base {

class PeerConnectionDependencyFactory;

// Caps the send bitrate of every sender with a track, as the configuration asks; the
// parameters are written back once per qualifying encoding.
void ApplyBitrateSettingsToSenders(const std::vector<std::shared_ptr<zuv::webrtc::RtpSender>>& senders,
                                   const ChannelConfiguration& configuration);

// Plain callables in place of the engine's asynchronous observers; an empty callable is
// never called.
std::shared_ptr<zuv::webrtc::CreateSessionDescriptionObserver> MakeCreateSessionDescriptionObserver(
    std::function<void(const zuv::webrtc::SessionDescription&)> onSuccess,
    std::function<void(const std::string&)> onFailure);
std::shared_ptr<zuv::webrtc::SetSessionDescriptionObserver> MakeSetSessionDescriptionObserver(
    std::function<void()> onSuccess, std::function<void(const std::string&)> onFailure);
std::shared_ptr<zuv::webrtc::SetRemoteDescriptionObserver> MakeSetRemoteDescriptionObserver(
    std::function<void(zuv::webrtc::RtcError)> completion);
std::shared_ptr<zuv::webrtc::StatsObserver> MakeStatsObserver(
    std::function<void(std::shared_ptr<ConnectionStats>)> completion);
std::shared_ptr<zuv::webrtc::StatsObserver> MakeNativeStatsObserver(
    std::function<void(const zuv::webrtc::StatsReports&)> completion);

// The common base of every channel that drives one peer connection. The engine calls the
// observer operations on its signaling queue.
class PeerConnectionChannel : public zuv::webrtc::PeerConnectionObserver,
                              public zuv::webrtc::DataChannelObserver {
public:
    explicit PeerConnectionChannel(const ChannelConfiguration& configuration);
    ~PeerConnectionChannel() override;

    void OnSignalingChange(zuv::webrtc::SignalingState) override {}
    void OnAddStream(std::shared_ptr<zuv::webrtc::MediaStream>, const std::string&) override {}
    void OnRemoveStream(std::shared_ptr<zuv::webrtc::MediaStream>) override {}
    // Remote audio tracks go to the audio engine's mixer while they last.
    void OnAddTrack(std::shared_ptr<zuv::webrtc::RtpReceiver> receiver,
                    const std::vector<std::shared_ptr<zuv::webrtc::MediaStream>>& streams) override;
    void OnRemoveTrack(std::shared_ptr<zuv::webrtc::RtpReceiver> receiver) override;
    void OnDataChannel(std::shared_ptr<zuv::webrtc::DataChannel>) override {}
    void OnRenegotiationNeeded() override {}
    void OnIceConnectionChange(zuv::webrtc::IceConnectionState) override {}
    void OnIceGatheringChange(zuv::webrtc::IceGatheringState) override {}
    void OnIceCandidate(const zuv::webrtc::IceCandidate&) override {}
    void OnIceCandidatesRemoved(const std::vector<zuv::webrtc::IceCandidate>&) override {}

    virtual void CreateOffer(const NegotiationRequest& request) = 0;
    virtual void CreateAnswer(const NegotiationRequest& request) = 0;
    virtual void AddTransceiver(std::shared_ptr<zuv::webrtc::MediaStreamTrack> track,
                                const zuv::webrtc::RtpTransceiverInit& init);
    virtual void AddTransceiver(zuv::webrtc::MediaKind kind, const zuv::webrtc::RtpTransceiverInit& init);
    virtual void OnDataChannelBufferChange() {}
    void OnStateChange() override {}
    void OnMessage(const zuv::webrtc::DataBuffer&) override {}
    virtual void OnCreateSessionDescriptionSuccess(const zuv::webrtc::SessionDescription& description,
                                                   const NegotiationRequest& request);
    virtual void OnCreateSessionDescriptionFailure(const std::string& error);
    virtual void OnSetLocalSessionDescriptionSuccess(const NegotiationRequest& request);
    virtual void OnSetLocalSessionDescriptionFailure(const std::string& error);
    virtual void OnSetRemoteSessionDescriptionSuccess();
    virtual void OnSetRemoteSessionDescriptionFailure(const std::string& error);
    virtual void OnSetRemoteDescriptionComplete(const zuv::webrtc::RtcError& error);
    virtual void OnNetworksChanged();

protected:
    // True when a peer connection exists afterwards; a later call replaces it.
    bool InitializePeerConnection();
    void ApplyBitrateSettings();
    // Takes the remote audio of a closed connection out of the mix: once closed, the
    // connection reports no track removal. Call after Close().
    void ReleaseRemoteAudio();
    std::optional<zuv::webrtc::SessionDescription> LocalDescription() const;
    zuv::webrtc::SignalingState SignalingState() const;

    ChannelConfiguration configuration_;
    std::shared_ptr<zuv::webrtc::PeerConnection> peer_connection_;
    std::shared_ptr<PeerConnectionDependencyFactory> factory_;

private:
    std::mutex remote_audio_mutex_;
    std::vector<std::shared_ptr<zuv::webrtc::RtpReceiver>> remote_audio_;
};

}  // namespace zuv::rtc::base
