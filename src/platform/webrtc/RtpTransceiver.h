#pragma once

#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "WebRtcTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuv::webrtc {

// The sending half of a transceiver. Any thread.
class RtpSender {
public:
    virtual ~RtpSender() = default;
    virtual std::shared_ptr<MediaStreamTrack> track() const = 0;
    // Replaces the track without renegotiation (null stops sending media).
    virtual bool setTrack(std::shared_ptr<MediaStreamTrack> track) = 0;
    virtual MediaKind mediaType() const = 0;
    virtual std::string id() const = 0;
    virtual std::uint32_t ssrc() const = 0;
    virtual std::vector<std::string> streamIds() const = 0;
    virtual RtpParameters getParameters() const = 0;
    // Caps the encoder: encodings[0].maxBitrateBps (and maxFramerate, active) reach our encoder.
    virtual RtcError setParameters(const RtpParameters& parameters) = 0;
};

// The receiving half; its track exists from the start and carries decoded frames.
class RtpReceiver {
public:
    virtual ~RtpReceiver() = default;
    virtual std::shared_ptr<MediaStreamTrack> track() const = 0;
    virtual MediaKind mediaType() const = 0;
    virtual std::string id() const = 0;
    // Remote stream ids from the remote description's msid; empty before it applies.
    virtual std::vector<std::string> streamIds() const = 0;
    virtual std::vector<std::shared_ptr<MediaStream>> streams() const = 0;
    // The first a=ssrc of the remote m-line; unset before the remote description names one.
    virtual std::optional<std::uint32_t> ssrc() const = 0;
};

class RtpTransceiver {
public:
    virtual ~RtpTransceiver() = default;
    virtual MediaKind mediaType() const = 0;
    // "0", "1", ... in the order transceivers were added; unset before the first offer or answer.
    virtual std::optional<std::string> mid() const = 0;
    // Position of its m-line in the negotiated description; unset before negotiation.
    virtual std::optional<int> mlineIndex() const = 0;
    virtual std::shared_ptr<RtpSender> sender() const = 0;
    virtual std::shared_ptr<RtpReceiver> receiver() const = 0;
    virtual bool stopped() const = 0;
    virtual TransceiverDirection direction() const = 0;
    virtual std::optional<TransceiverDirection> currentDirection() const = 0;
    // Takes effect with the next negotiation (which the caller starts).
    virtual RtcError setDirection(TransceiverDirection direction) = 0;
    // Stops sending and receiving for good; the m-line stays, inactive, in later offers.
    virtual void stop() = 0;
};

}  // namespace zuv::webrtc
