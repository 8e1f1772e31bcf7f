/*
 * Converts native publication settings and subscription capabilities into the API's value types.
 * Each init function copies the native record into a fresh object, and the getters translate from
 * that copy when they are called. The two aggregate types also build their audio and video parts
 * up front, through the init functions of those parts.
 */
#include "ZRTCStreamSettings.h"

namespace zuv::rtc::api {

namespace {

// Widens whole pixels to the floating-point size of the API: 1280x720 becomes 1280.0 by 720.0.
ZRTCSize toSize(const base::Resolution& resolution)
{
    return {static_cast<double>(resolution.width), static_cast<double>(resolution.height)};
}

}  // namespace

ZRTCAudioPublicationSettings ZRTCAudioPublicationSettings::initWithNativeAudioPublicationSettings(
    const base::AudioPublicationSettings& native)
{
    ZRTCAudioPublicationSettings settings;
    settings.native_ = native;
    return settings;
}

// Converted anew on each call, so changing the returned value does not touch the stored record.
ZRTCAudioCodecParameters ZRTCAudioPublicationSettings::codec() const
{
    return ZRTCAudioCodecParameters::initWithNativeAudioCodecParameters(native_.codec);
}

ZRTCVideoPublicationSettings ZRTCVideoPublicationSettings::initWithNativeVideoPublicationSettings(
    const base::VideoPublicationSettings& native)
{
    ZRTCVideoPublicationSettings settings;
    settings.native_ = native;
    return settings;
}

ZRTCVideoCodecParameters ZRTCVideoPublicationSettings::codec() const
{
    return ZRTCVideoCodecParameters::initWithNativeVideoCodecParameters(native_.codec);
}

ZRTCSize ZRTCVideoPublicationSettings::resolution() const
{
    return toSize(native_.resolution);
}

// Makes one entry per native encoding, in the native order; an empty native list gives an empty
// vector. The whole record is kept as well, so nativeSettings returns it without rebuilding it
// from the parts.
ZRTCPublicationSettings ZRTCPublicationSettings::initWithNativePublicationSettings(
    const base::PublicationSettings& native)
{
    ZRTCPublicationSettings settings;
    settings.native_ = native;
    for (const auto& audio : native.audio) {
        settings.audio.push_back(ZRTCAudioPublicationSettings::initWithNativeAudioPublicationSettings(audio));
    }
    for (const auto& video : native.video) {
        settings.video.push_back(ZRTCVideoPublicationSettings::initWithNativeVideoPublicationSettings(video));
    }
    return settings;
}

ZRTCAudioSubscriptionCapabilities
ZRTCAudioSubscriptionCapabilities::initWithNativeAudioSubscriptionCapabilities(
    const base::AudioSubscriptionCapabilities& native)
{
    ZRTCAudioSubscriptionCapabilities capabilities;
    capabilities.native_ = native;
    return capabilities;
}

// Keeps the order and any duplicates of the native list; an empty list gives an empty vector. The
// video version does the same.
std::vector<ZRTCAudioCodecParameters> ZRTCAudioSubscriptionCapabilities::codecs() const
{
    std::vector<ZRTCAudioCodecParameters> out;
    for (const auto& codec : native_.codecs)
        out.push_back(ZRTCAudioCodecParameters::initWithNativeAudioCodecParameters(codec));
    return out;
}

ZRTCVideoSubscriptionCapabilities
ZRTCVideoSubscriptionCapabilities::initWithNativeVideoSubscriptionCapabilities(
    const base::VideoSubscriptionCapabilities& native)
{
    ZRTCVideoSubscriptionCapabilities capabilities;
    capabilities.native_ = native;
    return capabilities;
}

std::vector<ZRTCVideoCodecParameters> ZRTCVideoSubscriptionCapabilities::codecs() const
{
    std::vector<ZRTCVideoCodecParameters> out;
    for (const auto& codec : native_.codecs)
        out.push_back(ZRTCVideoCodecParameters::initWithNativeVideoCodecParameters(codec));
    return out;
}

std::vector<ZRTCSize> ZRTCVideoSubscriptionCapabilities::resolutions() const
{
    std::vector<ZRTCSize> out;
    for (const auto& resolution : native_.resolutions) out.push_back(toSize(resolution));
    return out;
}

std::vector<double> ZRTCVideoSubscriptionCapabilities::keyframeIntervals() const
{
    // The braces hold two iterators, which cannot convert to double, so the vector's range
    // constructor is chosen and each interval is converted: 100 and 200 come out as 100.0 and
    // 200.0.
    return {native_.keyframe_intervals.begin(), native_.keyframe_intervals.end()};
}

// The audio and video parts each copy their half of the record, and native_ keeps the whole, so
// later changes to the parts do not show in nativeCapabilities.
ZRTCSubscriptionCapabilities ZRTCSubscriptionCapabilities::initWithNativeSubscriptionCapabilities(
    const base::SubscriptionCapabilities& native)
{
    ZRTCSubscriptionCapabilities capabilities;
    capabilities.native_ = native;
    capabilities.audio =
        ZRTCAudioSubscriptionCapabilities::initWithNativeAudioSubscriptionCapabilities(native.audio);
    capabilities.video =
        ZRTCVideoSubscriptionCapabilities::initWithNativeVideoSubscriptionCapabilities(native.video);
    return capabilities;
}

}  // namespace zuv::rtc::api
