/*
 * Plain value types that carry what the application asks for when it publishes or subscribes, and
 * what a publisher and the server offer in return. They have no methods and check nothing, so code
 * that reads them must handle the defaults. The publish and subscribe options nest per-kind audio
 * and video parts, which share the codec structs, so one codec description can be passed between a
 * request, a publication and a capability list.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CommonTypes.h"

namespace zuv::rtc::base {

// One send encoding asked by the application; 0 (or a scale not above 0) leaves a value unset.
struct RtpEncodingParameters {
    std::int32_t max_bitrate_bps = 0;
    std::int32_t max_framerate = 0;
    double scale_resolution_down_by = 0;
    // An encoding counts as active unless the application clears this flag.
    bool active = true;
    std::string rid;
};

struct AudioCodecParameters {
    // A default-constructed value already names Opus, so an untouched struct cannot be told apart
    // from an explicit choice by name alone.
    AudioCodec name = AudioCodec::kOpus;
    std::uint32_t channel_count = 0;
    std::uint32_t clock_rate = 0;
};

struct VideoCodecParameters {
    // The same holds here: the untouched value is VP8, with an empty profile.
    VideoCodec name = VideoCodec::kVp8;
    std::string profile;
};

struct AudioPublishEncoding {
    std::vector<RtpEncodingParameters> rtp_encoding_parameters;
    AudioCodecParameters codec;
    // Unsigned and 64 bits wide, while max_bitrate_bps of a single encoding is a signed 32-bit
    // value; converting from here to there needs a range check.
    std::uint64_t max_bitrate = 0;
};

struct VideoPublishEncoding {
    VideoCodecParameters codec;
    std::vector<RtpEncodingParameters> rtp_encoding_parameters;
    std::uint64_t max_bitrate = 0;
    bool hardware_accelerated = false;
};

struct PublishOptions {
    std::vector<AudioPublishEncoding> audio;
    std::vector<VideoPublishEncoding> video;
    bool is_screencast = false;
    bool enable_single_pc = false;
    bool enable_simulcast_on_demand = false;
    bool default_mute_audio = false;
    bool default_mute_video = false;
    // Resolution and frame rate both give way under load.
    bool enable_balanced_degradation = false;
};

struct AudioSubscriptionConstraints {
    // The flag is negative, so a default-constructed SubscribeOptions leaves both audio and video
    // enabled.
    bool disabled = false;
    std::vector<AudioCodecParameters> codecs;
    bool default_mute_audio = false;
};

struct VideoSubscriptionConstraints {
    bool disabled = false;
    std::vector<VideoCodecParameters> codecs;
    Resolution resolution;
    double frame_rate = 0;
    double bitrate_multiplier = 0;
    std::uint64_t keyframe_interval = 0;
    std::string rid;
    bool is_update_subscribe_info = false;
    bool default_mute_video = false;
};

struct SubscribeOptions {
    AudioSubscriptionConstraints audio;
    VideoSubscriptionConstraints video;
    bool enable_single_pc = false;
    bool enable_backpressure = false;
};

struct AudioPublicationSettings {
    AudioCodecParameters codec;
};

struct VideoPublicationSettings {
    VideoCodecParameters codec;
    Resolution resolution;
    double frame_rate = 0;
    std::uint64_t bitrate = 0;
    std::uint64_t keyframe_interval = 0;
    std::string rid;
};

// What the publisher sends: one video entry per published layer.
struct PublicationSettings {
    std::vector<AudioPublicationSettings> audio;
    std::vector<VideoPublicationSettings> video;
};

struct AudioSubscriptionCapabilities {
    std::vector<AudioCodecParameters> codecs;
};

struct VideoSubscriptionCapabilities {
    std::vector<VideoCodecParameters> codecs;
    // These vectors are separate lists; nothing here ties their lengths or positions together.
    std::vector<Resolution> resolutions;
    std::vector<double> frame_rates;
    std::vector<double> bitrate_multipliers;
    std::vector<std::uint64_t> keyframe_intervals;
};

// What a subscriber may ask of the server beyond the published layers.
struct SubscriptionCapabilities {
    AudioSubscriptionCapabilities audio;
    VideoSubscriptionCapabilities video;
};

}  // namespace zuv::rtc::base
