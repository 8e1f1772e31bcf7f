/*
 * Value types that describe the audio and video of a stream, as published and as open to
 * subscription. Objects are filled through their static init functions, since the native record is
 * private and has no setter; a default-constructed one holds a default record. As they own copies
 * of their data, they stay usable after the native stream has changed or gone. The aggregate types
 * group the audio and video parts beside the full record.
 */
#pragma once

#include <vector>

#include "ZRTCMediaParameters.h"

namespace zuv::rtc::api {

// Read-only views of what a remote stream was published with and what it can be subscribed
// with. Each keeps a copy of its native record, made once; reads convert from that copy.

class ZRTCAudioPublicationSettings {
public:
    static ZRTCAudioPublicationSettings initWithNativeAudioPublicationSettings(
        const base::AudioPublicationSettings& native);
    ZRTCAudioCodecParameters codec() const;
    // Returns a copy, so edits by the caller do not reach this object.
    base::AudioPublicationSettings nativeSettings() const { return native_; }

private:
    base::AudioPublicationSettings native_;
};

class ZRTCVideoPublicationSettings {
public:
    static ZRTCVideoPublicationSettings initWithNativeVideoPublicationSettings(
        const base::VideoPublicationSettings& native);
    ZRTCVideoCodecParameters codec() const;
    // Converted to the API's floating-point size on each call, unlike the plain numbers below,
    // which are returned as stored.
    ZRTCSize resolution() const;
    double frameRate() const { return native_.frame_rate; }
    std::uint64_t bitrate() const { return native_.bitrate; }
    std::uint64_t keyframeInterval() const { return native_.keyframe_interval; }
    std::string rid() const { return native_.rid; }
    base::VideoPublicationSettings nativeSettings() const { return native_; }

private:
    base::VideoPublicationSettings native_;
};

// Holds lists because a stream can carry several audio or video settings, or none of a kind, in
// which case that list is empty.
class ZRTCPublicationSettings {
public:
    static ZRTCPublicationSettings initWithNativePublicationSettings(const base::PublicationSettings& native);
    std::vector<ZRTCAudioPublicationSettings> audio;
    std::vector<ZRTCVideoPublicationSettings> video;
    // The record kept at creation; replacing `audio` or `video` does not change it.
    base::PublicationSettings nativeSettings() const { return native_; }

private:
    base::PublicationSettings native_;
};

class ZRTCAudioSubscriptionCapabilities {
public:
    static ZRTCAudioSubscriptionCapabilities initWithNativeAudioSubscriptionCapabilities(
        const base::AudioSubscriptionCapabilities& native);
    std::vector<ZRTCAudioCodecParameters> codecs() const;
    base::AudioSubscriptionCapabilities nativeCapabilities() const { return native_; }

private:
    base::AudioSubscriptionCapabilities native_;
};

// Lists the choices open to a subscriber. Each getter returns a new vector, so a caller that loops
// over one should keep the result rather than call the getter for begin and end separately.
class ZRTCVideoSubscriptionCapabilities {
public:
    static ZRTCVideoSubscriptionCapabilities initWithNativeVideoSubscriptionCapabilities(
        const base::VideoSubscriptionCapabilities& native);
    std::vector<ZRTCVideoCodecParameters> codecs() const;
    std::vector<ZRTCSize> resolutions() const;
    std::vector<double> frameRates() const { return native_.frame_rates; }
    std::vector<double> bitrateMultipliers() const { return native_.bitrate_multipliers; }
    // Needs a conversion to double, whereas the frame rates and multipliers above are copied as
    // they are.
    std::vector<double> keyframeIntervals() const;
    base::VideoSubscriptionCapabilities nativeCapabilities() const { return native_; }

private:
    base::VideoSubscriptionCapabilities native_;
};

// Has one audio and one video part rather than lists, as the choices are listed inside each part.
class ZRTCSubscriptionCapabilities {
public:
    static ZRTCSubscriptionCapabilities initWithNativeSubscriptionCapabilities(
        const base::SubscriptionCapabilities& native);
    ZRTCAudioSubscriptionCapabilities audio;
    ZRTCVideoSubscriptionCapabilities video;
    base::SubscriptionCapabilities nativeCapabilities() const { return native_; }

private:
    base::SubscriptionCapabilities native_;
};

}  // namespace zuv::rtc::api
