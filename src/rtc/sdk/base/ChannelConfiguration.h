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
    // Conference sessions: several streams of one direction on one connection; back-pressure.
    bool enableSinglePc = false;
    bool enableBackpressure = false;
};

// One stream described in a conference offer; a mid of -1 means the stream has no such section.
struct OfferStreamInfo {
    std::string stream_id;
    std::int32_t video_num = 0;
    std::int32_t audio_num = 0;
    std::int32_t video_mid = -1;
    std::int32_t audio_mid = -1;
    std::string audio_source = "mic";
    std::string video_source = "camera";
    std::string audio_device_id;
    std::string video_device_id;
    bool default_mute_audio = false;
    bool default_mute_video = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// What CreateOffer / CreateAnswer were asked for. kind is the offer type: "new", "restart", and
// for conference sessions also "add" and "remove"; operation and stream_infos are the conference's.
struct NegotiationRequest {
    struct StreamEntry {
        std::string id;
        std::string kind;
    };
    std::string kind = "new";
    std::string reason;
    std::vector<StreamEntry> streams;
    std::string operation;
    std::vector<OfferStreamInfo> stream_infos;
};

}  // namespace zuv::rtc::base
