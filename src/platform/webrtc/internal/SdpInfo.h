#pragma once

#include "NegotiatedCodec.h"
#include "platform/webrtc/WebRtcTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace zuv::webrtc::internal {

struct SdpFormat {
    int payloadType = -1;
    std::string name;  // upper case
    int clockRate = 0;
    int channels = 0;
    std::map<std::string, std::string> fmtp;
    bool nackPli = false;
};

// What the layer reads of one m-line.
struct SdpMediaInfo {
    int index = 0;
    MediaKind kind = MediaKind::Audio;
    std::string mid;
    TransceiverDirection direction = TransceiverDirection::SendRecv;
    bool rejected = false;  // port 0
    std::string streamId;   // from a=msid or a=ssrc:N msid:
    std::string trackId;
    std::vector<std::uint32_t> ssrcs;
    std::vector<SdpFormat> formats;  // in m-line order
    std::map<std::string, int> extensions;  // uri -> id
};

struct SdpInfo {
    std::vector<SdpMediaInfo> media;
    const SdpMediaInfo* findMid(const std::string& mid) const;
};

// Parses the parts of a description the layer needs; nullopt when it is not SDP.
std::optional<SdpInfo> parseSdp(const std::string& sdp);

// The codec a sender uses on an m-line: the first format of the answer's m-line that
// is one of ours (Opus / VP8 / H264), with the answer's extension ids and, for Opus,
// the RED payload type the answer kept.
NegotiatedCodec negotiatedCodec(const SdpMediaInfo& media);
// The payload type of the m-line's "red/48000/2" whose format parameters name the Opus
// payload type in every block; -1 when there is none.
int redPayloadTypeFor(const SdpMediaInfo& media, int opusPayloadType);

// The description with "a=fmtp:<red> <opus>/<opus>" added to each audio m-line that maps
// "red/48000/2" beside Opus without format parameters of its own (GStreamer writes no bare
// parameter value). For an answer (answeredOffer given), an audio m-line whose offer had
// RED for its Opus payload type and that lost it gets it back, right after Opus.
std::string withRedFormatParameters(const std::string& sdp, const SdpInfo* answeredOffer = nullptr);

// The description without its audio RED formats: GStreamer would otherwise put its own RED
// encoder and decoder around ours.
std::string withoutRed(const std::string& sdp);

// A candidate line's parts, for validation before it reaches the ICE agent.
bool looksLikeCandidate(const std::string& candidate);

}  // namespace zuv::webrtc::internal
