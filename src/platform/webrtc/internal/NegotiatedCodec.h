#pragma once

#include "platform/webrtc/WebRtcTypes.h"

#include <map>
#include <string>

namespace zuv::webrtc::internal {

// What one m-line settled on: the codec a sender payloads with and the header
// extension ids it writes.
struct NegotiatedCodec {
    MediaKind kind = MediaKind::Audio;
    std::string name;  // upper case as in rtpmap: "OPUS", "VP8", "H264"
    int payloadType = -1;
    int clockRate = 0;
    int channels = 0;
    std::map<std::string, std::string> fmtp;
    int midExtensionId = 0;         // 0: not negotiated
    int audioLevelExtensionId = 0;  // 0: not negotiated
    bool nackPli = false;
    int redPayloadType = -1;  // Opus: redundant audio kept by the answer; -1 none

    bool valid() const { return payloadType >= 0 && !name.empty(); }
    bool sameFormat(const NegotiatedCodec& other) const
    {
        return name == other.name && payloadType == other.payloadType && redPayloadType == other.redPayloadType &&
               midExtensionId == other.midExtensionId && audioLevelExtensionId == other.audioLevelExtensionId;
    }
};

constexpr const char* kMidExtensionUri = "urn:ietf:params:rtp-hdrext:sdes:mid";
constexpr const char* kAudioLevelExtensionUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";

}  // namespace zuv::webrtc::internal
