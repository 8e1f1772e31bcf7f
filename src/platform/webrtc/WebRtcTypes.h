#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuv::webrtc {

enum class MediaKind { Audio, Video, Data };
const char* mediaKindName(MediaKind kind);  // "audio", "video", "data"

// Numbering follows the usual WebRTC native order (stable is 0), which callers log and compare.
enum class SignalingState {
    Stable = 0,
    HaveLocalOffer = 1,
    HaveLocalPrAnswer = 2,
    HaveRemoteOffer = 3,
    HaveRemotePrAnswer = 4,
    Closed = 5,
};

enum class IceConnectionState {
    New = 0,
    Checking = 1,
    Connected = 2,
    Completed = 3,
    Failed = 4,
    Disconnected = 5,
    Closed = 6,
};

enum class IceGatheringState { New = 0, Gathering = 1, Complete = 2 };

enum class PeerConnectionState { New = 0, Connecting = 1, Connected = 2, Disconnected = 3, Failed = 4, Closed = 5 };

enum class TransceiverDirection { SendRecv = 0, SendOnly = 1, RecvOnly = 2, Inactive = 3, Stopped = 4 };
const char* directionName(TransceiverDirection direction);

enum class SdpType { Offer = 0, PrAnswer = 1, Answer = 2, Rollback = 3 };
const char* sdpTypeName(SdpType type);  // "offer", "pranswer", "answer", "rollback"
std::optional<SdpType> sdpTypeFromName(const std::string& name);

enum class DegradationPreference { Disabled, MaintainFramerate, MaintainResolution, Balanced };

enum class TrackState { Live, Ended };

// Error value of every asynchronous operation; ok() when type is None.
struct RtcError {
    enum class Type { None, InvalidParameter, InvalidState, InvalidModification, SyntaxError, InternalError };
    Type type = Type::None;
    std::string message;

    bool ok() const { return type == Type::None; }
    static RtcError OK() { return {}; }
    static RtcError make(Type type, std::string message) { return {type, std::move(message)}; }
};

struct IceServer {
    std::vector<std::string> urls;  // "stun:host:port", "turn:host:port?transport=udp", "turns:..."
    std::string username;
    std::string password;  // never logged
};

enum class IceTransportPolicy { All, Relay };
enum class BundlePolicy { Balanced, MaxBundle, MaxCompat };
enum class SdpSemantics { UnifiedPlan, PlanB };
enum class ContinualGatheringPolicy { GatherOnce, GatherContinually };
// LowCost gathers on wired, Wi-Fi and loopback interfaces only (no cellular, no interface of
// unknown kind such as tunnels or PPP links).
enum class CandidateNetworkPolicy { All, LowCost };

// The peer-connection configuration. Only unified plan is carried.
struct RtcConfiguration {
    std::vector<IceServer> servers;
    IceTransportPolicy type = IceTransportPolicy::All;
    BundlePolicy bundlePolicy = BundlePolicy::MaxBundle;
    SdpSemantics sdpSemantics = SdpSemantics::UnifiedPlan;
    ContinualGatheringPolicy continualGatheringPolicy = ContinualGatheringPolicy::GatherOnce;
    std::optional<bool> enableDtlsSrtp;  // DTLS-SRTP is always on; false is refused
    int audioJitterBufferMaxPackets = 50;
    // Receive jitter buffer, milliseconds (the latency of the RTP jitter buffers).
    int jitterBufferMs = 200;
    // Extra local addresses the ICE agent gathers on. The agent skips loopback on
    // its own; tests and the local meeting service add "127.0.0.1" here.
    std::vector<std::string> localIpAddresses;
    // Which local networks candidates are gathered on. Any restriction makes the layer hand
    // the agent the addresses it may use (the explicit list above, else the interfaces').
    CandidateNetworkPolicy candidateNetworkPolicy = CandidateNetworkPolicy::All;
    bool disableIpv6 = false;        // no IPv6 candidates at all
    bool disableIpv6OnWifi = false;  // no IPv6 candidates on Wi-Fi interfaces
    int maxIpv6Networks = 5;         // IPv6 addresses of the first this many interfaces only
};

struct SessionDescription {
    SdpType type = SdpType::Offer;
    std::string sdp;
};

struct IceCandidate {
    std::string sdpMid;
    int sdpMLineIndex = 0;
    std::string candidate;  // "candidate:..." without "a=" and without a line end
};

struct OfferAnswerOptions {
    int offerToReceiveAudio = -1;  // -1 undefined
    int offerToReceiveVideo = -1;
    bool voiceActivityDetection = true;
    bool iceRestart = false;
    bool useRtpMux = true;
};

struct RtpEncodingParameters {
    std::optional<std::uint32_t> ssrc;
    std::optional<int> maxBitrateBps;
    std::optional<double> maxFramerate;
    std::optional<double> scaleResolutionDownBy;
    bool active = true;
    std::string rid;
};

struct RtpCodecParameters {
    MediaKind kind = MediaKind::Audio;
    std::string name;  // "opus", "VP8", "H264"
    int payloadType = 0;
    int clockRate = 0;
    int channels = 0;
    std::vector<std::pair<std::string, std::string>> parameters;
};

struct RtpParameters {
    std::vector<RtpEncodingParameters> encodings;
    std::vector<RtpCodecParameters> codecs;
    std::optional<DegradationPreference> degradationPreference;
};

struct RtpTransceiverInit {
    TransceiverDirection direction = TransceiverDirection::SendRecv;
    std::vector<std::string> streamIds;
    std::vector<RtpEncodingParameters> sendEncodings;
};

struct DataChannelInit {
    bool ordered = true;
    int maxRetransmitTime = -1;  // ms, -1 unset
    int maxRetransmits = -1;     // -1 unset
    std::string protocol;
    bool negotiated = false;
    int id = -1;
};

}  // namespace zuv::webrtc
