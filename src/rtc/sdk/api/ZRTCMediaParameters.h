/*
 * Defines plain value types for codecs, encodings, stream sources and the options of publishing,
 * subscribing and updating a subscription. Small types nest inside larger ones, and a caller fills
 * the outermost object and asks it for its native form, which converts the nested parts along the
 * way. The types hold no locks and validate nothing, so an object must not be changed on one
 * thread while another converts it. Numbers and flags start at zero or false, and those defaults
 * are passed on like any other value.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRTCValueTables.h"
#include "rtc/sdk/base/Stream.h"
#include "rtc/sdk/base/StreamOptions.h"
#include "rtc/sdk/conference/ConferenceHandleClient.h"

namespace zuv::rtc::api {

// Value objects the engine fills and hands to the conference client. Every `native...` call
// builds a new native record; later changes of the object never reach it.

struct ZRTCSize {
    // Doubles on this side, whole numbers on the native side: the subscription converters cut off
    // the fraction and send negative values as 0.
    double width = 0;
    double height = 0;
};

struct ZRTCAudioCodecParameters {
    // A code of the object-side numbering, not a native enum value; cast it to base::AudioCodec
    // only after NativeAudioCodecValue has translated it.
    ZRTCAudioCodec name = 0;
    std::uint64_t channelCount = 0;
    std::uint64_t clockRate = 0;

    // Reverse of nativeAudioCodecParameters, returning a value that keeps no link to the native
    // record.
    static ZRTCAudioCodecParameters initWithNativeAudioCodecParameters(
        const base::AudioCodecParameters& native);
    std::shared_ptr<base::AudioCodecParameters> nativeAudioCodecParameters() const;
};

struct ZRTCVideoCodecParameters {
    ZRTCVideoCodec name = 0;
    std::string profile;

    static ZRTCVideoCodecParameters initWithNativeVideoCodecParameters(
        const base::VideoCodecParameters& native);
    std::shared_ptr<base::VideoCodecParameters> nativeVideoCodecParameters() const;
};

// One layer of a video encoding. A default-constructed layer is inactive and has a scale of 0, and
// the converter forwards both as they are, so fill in each field on purpose.
struct ZRTCRtpEncodingParameters {
    std::int32_t maxBitrateBps = 0;
    std::int32_t maxFramerate = 0;
    // A divisor in WebRTC's terms: 2 turns 1280 by 720 into 640 by 360.
    double scaleResolutionDownBy = 0;
    bool active = false;
    std::string rid;

    base::RtpEncodingParameters nativeRtpEncodingParameters() const;
};

struct ZRTCAudioEncodingParameters {
    ZRTCAudioCodecParameters codec;
    std::uint64_t maxBitrate = 0;

    base::AudioPublishEncoding nativeAudioEncodingParameters() const;
};

struct ZRTCVideoEncodingParameters {
    ZRTCVideoCodecParameters codec;
    // Separate from the maxBitrateBps of the single layers. Both are copied without unit
    // conversion, and neither is checked against the other.
    std::uint64_t maxBitrate = 0;
    std::vector<ZRTCRtpEncodingParameters> rtpEncodingParameters;

    base::VideoPublishEncoding nativeVideoEncodingParameters() const;
};

// Audio and video origin are independent codes, each translated through its own table.
struct ZRTCStreamSourceInfo {
    ZRTCAudioSource audio = 0;
    ZRTCVideoSource video = 0;

    static ZRTCStreamSourceInfo initWithNativeStreamSourceInfo(const base::StreamSourceInfo& native);
    base::StreamSourceInfo nativeStreamSourceInfo() const;
};

// Has no native conversion of its own, unlike its neighbours, so whoever reads it has to interpret
// the raw numbers.
struct ZRTCVideoTrackConstraints {
    double frameRate = 0;
    ZRTCSize resolution;
    std::int64_t devicePosition = 0;
};

struct ZRTCStreamConstraints {
    bool audio = false;
    std::optional<ZRTCVideoTrackConstraints> video;  // none: no camera
};

struct ZRTCPublishOptions {
    // A list, so that one publication can offer several encodings; their order is kept in the
    // native options.
    std::vector<ZRTCAudioEncodingParameters> audio;
    std::vector<ZRTCVideoEncodingParameters> video;
    bool isScreencast = false;
    bool enableSinglePc = false;
    bool enableSimulcastOnDemand = false;
    bool defaultMuteAudio = false;
    bool defaultMuteVideo = false;

    std::shared_ptr<base::PublishOptions> nativePublishOptions() const;
};

struct ZRTCConferenceAudioSubscriptionConstraints {
    // Independent of defaultMuteAudio: both flags are forwarded, and setting one does not change
    // the other.
    bool disabled = false;
    std::vector<ZRTCAudioCodecParameters> codecs;
    bool defaultMuteAudio = false;

    std::shared_ptr<base::AudioSubscriptionConstraints> nativeAudioSubscriptionConstraints() const;
};

struct ZRTCConferenceVideoSubscriptionConstraints {
    bool disabled = false;
    std::vector<ZRTCVideoCodecParameters> codecs;
    ZRTCSize resolution;
    double frameRate = 0;
    double bitrateMultiplier = 0;
    // An unsigned integer, unlike the frame rate and bitrate multiplier beside it, and copied
    // without scaling.
    std::uint64_t keyFrameInterval = 0;
    std::string rid;
    bool isUpdateSubscribeInfo = false;
    bool defaultMuteVideo = false;

    std::shared_ptr<base::VideoSubscriptionConstraints> nativeVideoSubscriptionConstraints() const;
};

struct ZRTCConferenceSubscribeOptions {
    std::optional<ZRTCConferenceAudioSubscriptionConstraints> audio;  // none keeps the native defaults
    std::optional<ZRTCConferenceVideoSubscriptionConstraints> video;
    bool enableSinglePc = false;

    // Takes both blocks despite its name; pass std::nullopt for the one that should stay at the
    // native defaults.
    static ZRTCConferenceSubscribeOptions initWithAudio(
        std::optional<ZRTCConferenceAudioSubscriptionConstraints> audio,
        std::optional<ZRTCConferenceVideoSubscriptionConstraints> video);
    std::shared_ptr<base::SubscribeOptions> nativeSubscribeOptions() const;
};

// The subset of the video constraints that an update can carry. Codecs, rid and the mute and
// disable flags are absent, so they cannot be changed through this type.
struct ZRTCConferenceVideoSubscriptionUpdateConstraints {
    ZRTCSize resolution;
    double frameRate = 0;
    double bitrateMultiplier = 0;
    std::uint64_t keyFrameInterval = 0;

    std::shared_ptr<conference::SubscriptionUpdateOptions::Video> nativeVideoSubscriptionUpdateConstraints()
        const;
};

// Has no audio part: an update built from this type concerns video alone.
struct ZRTCConferenceSubscriptionUpdateOptions {
    std::optional<ZRTCConferenceVideoSubscriptionUpdateConstraints> video;  // none: all zero

    std::shared_ptr<conference::SubscriptionUpdateOptions> nativeSubscriptionUpdateOptions() const;
};

}  // namespace zuv::rtc::api
