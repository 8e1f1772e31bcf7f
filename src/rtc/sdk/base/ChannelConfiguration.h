#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "platform/webrtc/WebRtcTypes.h"

namespace zuv::rtc::base {

struct AudioEncodingParameters {
    AudioCodec codec = AudioCodec::kOpus;
    std::uint64_t maxBitrate = 0;  // kbps; 0 means no cap
};

struct VideoEncodingParameters {
    VideoCodec codec = VideoCodec::kVp8;
    std::uint64_t maxBitrate = 0;  // kbps; 0 means no cap
};

// The peer-connection configuration of one channel, with the send caps the SDK applies.
struct ChannelConfiguration : zuv::webrtc::RtcConfiguration {
    std::vector<VideoEncodingParameters> video;
    std::vector<AudioEncodingParameters> audio;
    std::optional<zuv::webrtc::DegradationPreference> degradationPreference;
};

// What CreateOffer / CreateAnswer were asked for; "new" or "restart".
struct NegotiationRequest {
    struct StreamEntry {
        std::string id;
        std::string kind;
    };
    std::string kind = "new";
    std::string reason;
    std::vector<StreamEntry> streams;
};

}  // namespace zuv::rtc::base
