#pragma once

#include "DataChannel.h"
#include "MediaStreamTrack.h"
#include "PeerConnectionObserver.h"
#include "RtpTransceiver.h"
#include "StatsReport.h"
#include "WebRtcTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuv::webrtc {

// One WebRTC peer connection. Operations may be called from any thread; results and
// observer calls arrive on the factory's signaling queue. Transceivers get mids "0",
// "1", ... in the order they are added, so a caller's transceiver counter is the mid.
class PeerConnection {
public:
    virtual ~PeerConnection() = default;

    virtual std::shared_ptr<RtpSender> AddTrack(std::shared_ptr<MediaStreamTrack> track,
                                                const std::vector<std::string>& streamIds) = 0;
    // Stops sending the sender's track; its transceiver turns recvonly/inactive.
    virtual bool RemoveTrack(const std::shared_ptr<RtpSender>& sender) = 0;
    virtual std::shared_ptr<RtpTransceiver> AddTransceiver(std::shared_ptr<MediaStreamTrack> track,
                                                           const RtpTransceiverInit& init) = 0;
    virtual std::shared_ptr<RtpTransceiver> AddTransceiver(MediaKind kind, const RtpTransceiverInit& init) = 0;
    // Takes out the transceiver registered under an id: the id of its local track, or
    // one of its stream ids. It stops sending and receiving and its m-line turns inactive
    // (the SDP cannot drop an m-line); the caller renegotiates. False when none matches.
    virtual bool RemoveTransceiver(const std::string& id) = 0;

    virtual std::vector<std::shared_ptr<RtpTransceiver>> GetTransceivers() const = 0;
    virtual std::vector<std::shared_ptr<RtpSender>> GetSenders() const = 0;
    virtual std::vector<std::shared_ptr<RtpReceiver>> GetReceivers() const = 0;

    virtual void CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                             const OfferAnswerOptions& options) = 0;
    virtual void CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                              const OfferAnswerOptions& options) = 0;
    virtual void SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                                     const SessionDescription& description) = 0;
    virtual void SetRemoteDescription(std::shared_ptr<SetRemoteDescriptionObserver> observer,
                                      const SessionDescription& description) = 0;
    // False for a candidate that cannot be parsed or names no media section.
    virtual bool AddIceCandidate(const IceCandidate& candidate) = 0;

    virtual std::optional<SessionDescription> local_description() const = 0;
    virtual std::optional<SessionDescription> remote_description() const = 0;
    virtual SignalingState signaling_state() const = 0;
    virtual IceConnectionState ice_connection_state() const = 0;
    virtual IceGatheringState ice_gathering_state() const = 0;
    virtual PeerConnectionState peer_connection_state() const = 0;
    virtual RtcConfiguration GetConfiguration() const = 0;

    // Must be called before the first offer or answer that should carry the channel.
    virtual std::shared_ptr<DataChannel> CreateDataChannel(const std::string& label,
                                                           const DataChannelInit& init) = 0;

    // Legacy reports ("ssrc", "VideoBwe", candidates, ...); track may be null for all.
    virtual bool GetStats(std::shared_ptr<StatsObserver> observer,
                          std::shared_ptr<MediaStreamTrack> track = nullptr) = 0;
    virtual void GetStats(std::shared_ptr<RtcStatsCollectorCallback> callback) = 0;

    // Asks every video receiver's sender for a key frame (PLI).
    virtual void RequestKeyFrame() = 0;

    // Stops media and ICE; observers are called no more afterwards. Idempotent.
    virtual void Close() = 0;
};

}  // namespace zuv::webrtc
