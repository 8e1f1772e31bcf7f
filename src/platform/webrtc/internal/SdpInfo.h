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
// is one of ours (Opus / VP8 / H264), with the answer's extension ids.
NegotiatedCodec negotiatedCodec(const SdpMediaInfo& media);

// A candidate line's parts, for validation before it reaches the ICE agent.
bool looksLikeCandidate(const std::string& candidate);

}  // namespace zuv::webrtc::internal
