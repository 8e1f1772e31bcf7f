#pragma once

#include "DataChannel.h"
#include "MediaStream.h"
#include "RtpTransceiver.h"
#include "WebRtcTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace zuv::webrtc {

// Every callback runs on the factory's signaling queue, in the order the connection
// produced the events: for a description, the signaling change comes before the
// set-description completion, and remote tracks/streams are added before it too.
class PeerConnectionObserver {
public:
    virtual ~PeerConnectionObserver() = default;
    virtual void OnSignalingChange(SignalingState /*state*/) {}
    // A remote stream (named by a=msid of the remote description) appeared; mid is the
    // media section its first track arrived on.
    virtual void OnAddStream(std::shared_ptr<MediaStream> /*stream*/, const std::string& /*mid*/) {}
    virtual void OnRemoveStream(std::shared_ptr<MediaStream> /*stream*/) {}
    virtual void OnAddTrack(std::shared_ptr<RtpReceiver> /*receiver*/,
                            const std::vector<std::shared_ptr<MediaStream>>& /*streams*/) {}
    virtual void OnTrack(std::shared_ptr<RtpTransceiver> /*transceiver*/) {}
    virtual void OnRemoveTrack(std::shared_ptr<RtpReceiver> /*receiver*/) {}
    virtual void OnDataChannel(std::shared_ptr<DataChannel> /*channel*/) {}
    virtual void OnRenegotiationNeeded() {}
    virtual void OnIceConnectionChange(IceConnectionState /*state*/) {}
    virtual void OnConnectionChange(PeerConnectionState /*state*/) {}
    virtual void OnIceGatheringChange(IceGatheringState /*state*/) {}
    virtual void OnIceCandidate(const IceCandidate& /*candidate*/) {}
    virtual void OnIceCandidatesRemoved(const std::vector<IceCandidate>& /*candidates*/) {}
    // The first RTP packet of a receiver arrived (media flows on it).
    virtual void OnFirstPacketReceived(MediaKind /*kind*/) {}
};

// Completion observers of the asynchronous description operations (signaling queue).
class CreateSessionDescriptionObserver {
public:
    virtual ~CreateSessionDescriptionObserver() = default;
    virtual void OnSuccess(const SessionDescription& description) = 0;
    virtual void OnFailure(const RtcError& error) = 0;
};

class SetSessionDescriptionObserver {
public:
    virtual ~SetSessionDescriptionObserver() = default;
    virtual void OnSuccess() = 0;
    virtual void OnFailure(const RtcError& error) = 0;
};

class SetRemoteDescriptionObserver {
public:
    virtual ~SetRemoteDescriptionObserver() = default;
    virtual void OnSetRemoteDescriptionComplete(const RtcError& error) = 0;
};

}  // namespace zuv::webrtc
