/*
 * Converts the media option objects of the interface into the records the native conference client
 * takes, and codec and source descriptions back again. Conversion is nested: publish and subscribe
 * options call the converters of their encodings and constraints, which in turn call those of
 * their codecs. Codec and source codes go through the lookup functions of the value tables in both
 * directions, because the two sides number them separately. The other values are copied, with
 * sizes cut to whole numbers and some integers narrowed, and no combination of them is checked.
 */
#include "ZRTCMediaParameters.h"

namespace zuv::rtc::api {

namespace {

// Drops the fraction and turns anything not above zero into 0: 1280.9 becomes 1280, 0.5 becomes 0
// and -3 becomes 0. The test comes first because converting a negative double to an unsigned type
// is undefined in C++. NaN fails the comparison as well and gives 0.
std::uint64_t truncateToUnsigned(double value)
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace

ZRTCAudioCodecParameters ZRTCAudioCodecParameters::initWithNativeAudioCodecParameters(
    const base::AudioCodecParameters& native)
{
    // Filled by position, so name, channel count and clock rate have to stay in the order of the
    // struct's fields.
    return {ObjectAudioCodecValue(static_cast<std::int32_t>(native.name)), native.channel_count,
            native.clock_rate};
}

std::shared_ptr<base::AudioCodecParameters> ZRTCAudioCodecParameters::nativeAudioCodecParameters() const
{
    auto native = std::make_shared<base::AudioCodecParameters>();
    // The object's code is translated first and only then cast to the native enum; casting `name`
    // directly would skip the table.
    native->name = static_cast<base::AudioCodec>(NativeAudioCodecValue(name));
    // Both counts are 64-bit here and 32-bit in the native record. Usual values such as 2 channels
    // at 48000 Hz pass unchanged; of a larger number only the low 32 bits remain.
    native->channel_count = static_cast<std::uint32_t>(channelCount);
    native->clock_rate = static_cast<std::uint32_t>(clockRate);
    return native;
}

ZRTCVideoCodecParameters ZRTCVideoCodecParameters::initWithNativeVideoCodecParameters(
    const base::VideoCodecParameters& native)
{
    return {ObjectVideoCodecValue(static_cast<std::int32_t>(native.name)), native.profile};
}

std::shared_ptr<base::VideoCodecParameters> ZRTCVideoCodecParameters::nativeVideoCodecParameters() const
{
    auto native = std::make_shared<base::VideoCodecParameters>();
    native->name = static_cast<base::VideoCodec>(NativeVideoCodecValue(name));
    native->profile = profile;
    return native;
}

base::RtpEncodingParameters ZRTCRtpEncodingParameters::nativeRtpEncodingParameters() const
{
    base::RtpEncodingParameters native;
    native.max_bitrate_bps = maxBitrateBps;
    native.max_framerate = maxFramerate;
    native.scale_resolution_down_by = scaleResolutionDownBy;
    native.active = active;
    native.rid = rid;
    return native;
}

base::AudioPublishEncoding ZRTCAudioEncodingParameters::nativeAudioEncodingParameters() const
{
    base::AudioPublishEncoding native;
    // The codec converter returns a fresh shared record that is never null, so it can be
    // dereferenced at once. Its content is copied and the temporary record is freed at the end of
    // the statement.
    native.codec = *codec.nativeAudioCodecParameters();
    native.max_bitrate = maxBitrate;
    return native;
}

base::VideoPublishEncoding ZRTCVideoEncodingParameters::nativeVideoEncodingParameters() const
{
    base::VideoPublishEncoding native;
    native.codec = *codec.nativeVideoCodecParameters();
    native.max_bitrate = maxBitrate;
    // ZRTCVideoEncodingParameters has no field for this, so each encoding built here asks for no
    // hardware acceleration.
    native.hardware_accelerated = false;
    // Layers keep their order. An empty list adds nothing and leaves the native list as it was
    // constructed.
    for (const auto& layer : rtpEncodingParameters) {
        native.rtp_encoding_parameters.push_back(layer.nativeRtpEncodingParameters());
    }
    return native;
}

ZRTCStreamSourceInfo ZRTCStreamSourceInfo::initWithNativeStreamSourceInfo(
    const base::StreamSourceInfo& native)
{
    return {ObjectAudioSourceValue(static_cast<std::int32_t>(native.audio)),
            ObjectVideoSourceValue(static_cast<std::int32_t>(native.video))};
}

base::StreamSourceInfo ZRTCStreamSourceInfo::nativeStreamSourceInfo() const
{
    base::StreamSourceInfo native;
    native.audio = static_cast<base::AudioSourceInfo>(NativeAudioSourceValue(audio));
    native.video = static_cast<base::VideoSourceInfo>(NativeVideoSourceValue(video));
    return native;
}

// Encodings are added in the caller's order, and an empty audio or video list adds none. The flags
// are always written, so the defaults of ZRTCPublishOptions replace those of the native record.
std::shared_ptr<base::PublishOptions> ZRTCPublishOptions::nativePublishOptions() const
{
    auto native = std::make_shared<base::PublishOptions>();
    for (const auto& encoding : audio) native->audio.push_back(encoding.nativeAudioEncodingParameters());
    for (const auto& encoding : video) native->video.push_back(encoding.nativeVideoEncodingParameters());
    native->is_screencast = isScreencast;
    native->enable_single_pc = enableSinglePc;
    native->enable_simulcast_on_demand = enableSimulcastOnDemand;
    native->default_mute_audio = defaultMuteAudio;
    native->default_mute_video = defaultMuteVideo;
    return native;
}

std::shared_ptr<base::AudioSubscriptionConstraints>
ZRTCConferenceAudioSubscriptionConstraints::nativeAudioSubscriptionConstraints() const
{
    auto native = std::make_shared<base::AudioSubscriptionConstraints>();
    native->disabled = disabled;
    for (const auto& codec : codecs) native->codecs.push_back(*codec.nativeAudioCodecParameters());
    native->default_mute_audio = defaultMuteAudio;
    return native;
}

std::shared_ptr<base::VideoSubscriptionConstraints>
ZRTCConferenceVideoSubscriptionConstraints::nativeVideoSubscriptionConstraints() const
{
    auto native = std::make_shared<base::VideoSubscriptionConstraints>();
    native->disabled = disabled;
    native->is_update_subscribe_info = isUpdateSubscribeInfo;
    native->default_mute_video = defaultMuteVideo;
    for (const auto& codec : codecs) native->codecs.push_back(*codec.nativeVideoCodecParameters());
    // The native resolution holds whole numbers: 640 by 360.7 is sent as 640 by 360. A size that
    // was never set is sent as 0 by 0, because ZRTCSize cannot express a missing value.
    native->resolution = {truncateToUnsigned(resolution.width), truncateToUnsigned(resolution.height)};
    native->frame_rate = frameRate;
    native->bitrate_multiplier = bitrateMultiplier;
    native->keyframe_interval = keyFrameInterval;
    native->rid = rid;
    return native;
}

// Sets just the two constraint blocks. enableSinglePc stays false until the caller changes it on
// the returned object.
ZRTCConferenceSubscribeOptions ZRTCConferenceSubscribeOptions::initWithAudio(
    std::optional<ZRTCConferenceAudioSubscriptionConstraints> audio,
    std::optional<ZRTCConferenceVideoSubscriptionConstraints> video)
{
    ZRTCConferenceSubscribeOptions options;
    options.audio = std::move(audio);
    options.video = std::move(video);
    return options;
}

std::shared_ptr<base::SubscribeOptions> ZRTCConferenceSubscribeOptions::nativeSubscribeOptions() const
{
    auto native = std::make_shared<base::SubscribeOptions>();
    // Absent and default-constructed constraints differ. An absent block leaves the native one
    // untouched, while a present block overwrites it entirely, including fields the caller never
    // set.
    if (audio) native->audio = *audio->nativeAudioSubscriptionConstraints();
    if (video) native->video = *video->nativeVideoSubscriptionConstraints();
    native->enable_single_pc = enableSinglePc;
    return native;
}

std::shared_ptr<conference::SubscriptionUpdateOptions::Video>
ZRTCConferenceVideoSubscriptionUpdateConstraints::nativeVideoSubscriptionUpdateConstraints() const
{
    // Each field is sent, with nothing to mark the ones left alone. Setting only a resolution of
    // 640 by 360 also sends a frame rate, bitrate multiplier and keyframe interval of 0.
    auto native = std::make_shared<conference::SubscriptionUpdateOptions::Video>();
    native->resolution = {truncateToUnsigned(resolution.width), truncateToUnsigned(resolution.height)};
    native->frame_rate = frameRate;
    native->bitrate_multiplier = bitrateMultiplier;
    native->keyframe_interval = keyFrameInterval;
    return native;
}

std::shared_ptr<conference::SubscriptionUpdateOptions>
ZRTCConferenceSubscriptionUpdateOptions::nativeSubscriptionUpdateOptions() const
{
    auto native = std::make_shared<conference::SubscriptionUpdateOptions>();
    // Without video constraints the native video block keeps the values it was constructed with.
    if (video) native->video = *video->nativeVideoSubscriptionUpdateConstraints();
    return native;
}

}  // namespace zuv::rtc::api
