/*
 * Checks the conversions between the interface's option and settings objects and the native
 * records. The number tables are tested in both directions, including values outside them; the
 * option tests fill an object, convert it and compare the native fields, and the settings tests go
 * the other way. Many cases set one flag and leave its neighbour alone, or use lists with distinct
 * entries, so that crossed fields or a changed order show up. The tests share no state.
 */
#include <gtest/gtest.h>

#include "rtc/sdk/api/ZRTCMediaParameters.h"
#include "rtc/sdk/api/ZRTCStreamSettings.h"
#include "rtc/sdk/api/ZRTCValueTables.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;

TEST(ValueTablesTest, ObjectAndNativeValuesBothWays)
{
    // Each row holds two separate checks, one for each direction, because the conversions are not
    // inverses of each other.
    struct Row {
        const char* table;
        std::int32_t (*toNative)(std::int32_t);
        std::int32_t (*toObject)(std::int32_t);
        std::int32_t object, native;       // object -> native
        std::int32_t nativeIn, objectOut;  // native -> object
    };
    // A value outside a table becomes 0 on the way to native, while on the way back each table has
    // its own fallback: 10 for audio codecs, 5 for video codecs, 5 for audio sources and 6 for
    // video sources. The round trip can therefore change a number: object video codec 5 goes to
    // native 0, which comes back as 5, but object audio codec 11 goes to 0 and comes back as 10.
    const Row rows[] = {
        {"audio codec", NativeAudioCodecValue, ObjectAudioCodecValue, 3, 3, 3, 3},
        {"audio codec", NativeAudioCodecValue, ObjectAudioCodecValue, 11, 0, 11, 10},
        {"audio codec", NativeAudioCodecValue, ObjectAudioCodecValue, 10, 10, 0, 10},
        {"video codec", NativeVideoCodecValue, ObjectVideoCodecValue, 5, 0, 5, 5},
        {"video codec", NativeVideoCodecValue, ObjectVideoCodecValue, 0, 0, 0, 5},
        {"video codec", NativeVideoCodecValue, ObjectVideoCodecValue, 4, 4, 9, 5},
        {"audio source", NativeAudioSourceValue, ObjectAudioSourceValue, 4, 4, 6, 5},
        {"audio source", NativeAudioSourceValue, ObjectAudioSourceValue, 6, 0, 1, 1},
        {"video source", NativeVideoSourceValue, ObjectVideoSourceValue, 5, 5, 5, 5},
        {"video source", NativeVideoSourceValue, ObjectVideoSourceValue, 7, 0, 7, 6},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.toNative(r.object), r.native) << r.table << " object " << r.object;
        EXPECT_EQ(r.toObject(r.nativeIn), r.objectOut) << r.table << " native " << r.nativeIn;
    }

    struct KindRow {
        std::int64_t object;
        base::TrackKind native;
    };
    // 7 lies outside the known kinds and must give the same result as 0.
    for (const KindRow& r : {KindRow{0, base::TrackKind::kUnknown}, KindRow{1, base::TrackKind::kAudio},
                             KindRow{2, base::TrackKind::kVideo}, KindRow{3, base::TrackKind::kAudioAndVideo},
                             KindRow{7, base::TrackKind::kUnknown}}) {
        EXPECT_EQ(ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(r.object), r.native) << r.object;
    }
    EXPECT_EQ(ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(base::TrackKind::kUnknown),
              ZRTCTrackKind::kUnknown);
    EXPECT_EQ(ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(base::TrackKind::kAudioAndVideo),
              ZRTCTrackKind::kAudioAndVideo);
}

// Sizes are doubles in the objects and whole numbers in the native records. The fraction is cut
// off and not rounded: 1280.9 by 720.2 becomes 1280 by 720, where rounding would give 1281.
TEST(ValueTablesTest, OptionsConvertInOrderWithTruncatedSizes)
{
    ZRTCConferenceVideoSubscriptionConstraints video;
    // Two different codecs, only one of them with a profile, so a swapped order or a profile
    // attached to the wrong entry is noticed.
    video.codecs = {{3, "42e01f"}, {1, ""}};
    video.resolution = {1280.9, 720.2};
    auto nativeVideo = video.nativeVideoSubscriptionConstraints();
    ASSERT_EQ(nativeVideo->codecs.size(), 2u);
    EXPECT_EQ(nativeVideo->codecs[0].name, base::VideoCodec::kH264);
    EXPECT_EQ(nativeVideo->codecs[0].profile, "42e01f");
    EXPECT_EQ(nativeVideo->codecs[1].name, base::VideoCodec::kVp8);
    EXPECT_EQ(nativeVideo->resolution, (base::Resolution{1280, 720}));
    // No codecs in the object means an empty native list and not a default codec.
    EXPECT_TRUE(
        ZRTCConferenceVideoSubscriptionConstraints{}.nativeVideoSubscriptionConstraints()->codecs.empty());

    // Only one flag is set here; the audio and video parts still arrive, with audio enabled, no
    // codecs and a 0 by 0 resolution.
    ZRTCConferenceSubscribeOptions bare;
    bare.enableSinglePc = true;
    auto nativeBare = bare.nativeSubscribeOptions();
    EXPECT_TRUE(nativeBare->enable_single_pc);
    EXPECT_FALSE(nativeBare->audio.disabled);
    EXPECT_TRUE(nativeBare->video.codecs.empty());
    EXPECT_EQ(nativeBare->video.resolution, (base::Resolution{0, 0}));

    ZRTCPublishOptions publish;
    // The second entry differs from the first in every number, so checking index 1 proves both the
    // order and the fields: codec 1 arrives as PCMU and 64000 as the maximum bitrate.
    publish.audio = {{{3, 2, 48000}, 0}, {{1, 1, 8000}, 64000}};
    ZRTCVideoEncodingParameters layers;
    layers.codec = {1, ""};
    // Three layers with distinct ids; finding "f" at index 2 shows that their order is kept.
    layers.rtpEncodingParameters = {
        {100, 15, 4, true, "q"}, {200, 30, 2, true, "h"}, {300, 30, 1, true, "f"}};
    publish.video = {layers};
    auto nativePublish = publish.nativePublishOptions();
    ASSERT_EQ(nativePublish->audio.size(), 2u);
    EXPECT_EQ(nativePublish->audio[1].max_bitrate, 64000u);
    EXPECT_EQ(nativePublish->audio[1].codec.name, base::AudioCodec::kPcmu);
    ASSERT_EQ(nativePublish->video.size(), 1u);
    ASSERT_EQ(nativePublish->video[0].rtp_encoding_parameters.size(), 3u);
    EXPECT_EQ(nativePublish->video[0].rtp_encoding_parameters[2].rid, "f");
    // Hardware acceleration was not set above, so it must stay off.
    EXPECT_FALSE(nativePublish->video[0].hardware_accelerated);
}

TEST(ValueTablesTest, StreamSettingsKeepTheirRecord)
{
    base::PublicationSettings native;
    // The first entry keeps its defaults and only the second gets a codec, so reading index 1
    // shows that entries keep their places.
    native.audio.resize(2);
    native.audio[1].codec.name = base::AudioCodec::kOpus;
    base::VideoPublicationSettings video;
    // The cast makes a codec number that the table does not map, as a newer core might send; it
    // must read as 5 and not as 9.
    video.codec.name = static_cast<base::VideoCodec>(9);
    video.resolution = {1920, 1080};
    native.video.push_back(video);

    auto settings = ZRTCPublicationSettings::initWithNativePublicationSettings(native);
    ASSERT_EQ(settings.audio.size(), 2u);
    ASSERT_EQ(settings.video.size(), 1u);
    EXPECT_EQ(settings.audio[1].codec().name, 3);
    EXPECT_EQ(settings.video[0].codec().name, 5) << "a codec outside the table reads as unknown";
    EXPECT_EQ(settings.video[0].resolution().width, 1920.0);
    EXPECT_EQ(settings.video[0].resolution().height, 1080.0);
    // Emptying the object's list must not touch the native record it was made from: nativeSettings
    // still reports two audio entries.
    settings.audio.clear();
    EXPECT_EQ(settings.nativeSettings().audio.size(), 2u);

    base::SubscriptionCapabilities capabilities;
    capabilities.video.keyframe_intervals = {30, 60};
    auto objects = ZRTCSubscriptionCapabilities::initWithNativeSubscriptionCapabilities(capabilities);
    // Whole-number intervals become doubles, in the same order.
    EXPECT_EQ(objects.video.keyframeIntervals(), (std::vector<double>{30.0, 60.0}));
}

// The engine publishes muted and on one connection through these flags alone.
TEST(ValueTablesTest, OptionFlagsReachTheNativeRecords)
{
    // Video mute is set and audio mute is not, so a conversion that mixed up the two would fail
    // here.
    ZRTCPublishOptions publish;
    publish.enableSinglePc = true;
    publish.defaultMuteVideo = true;
    auto nativePublish = publish.nativePublishOptions();
    EXPECT_TRUE(nativePublish->enable_single_pc);
    EXPECT_TRUE(nativePublish->default_mute_video);
    EXPECT_FALSE(nativePublish->default_mute_audio);
    EXPECT_FALSE(nativePublish->is_screencast);
    // These changes come after the first conversion. The record already built must not see them;
    // only the second conversion does.
    publish.defaultMuteAudio = true;
    publish.isScreencast = true;
    publish.enableSimulcastOnDemand = true;
    EXPECT_FALSE(nativePublish->default_mute_audio) << "a record built earlier keeps its values";
    nativePublish = publish.nativePublishOptions();
    EXPECT_TRUE(nativePublish->default_mute_audio);
    EXPECT_TRUE(nativePublish->is_screencast);
    EXPECT_TRUE(nativePublish->enable_simulcast_on_demand);

    // Audio is disabled while video is left enabled, which shows that each part carries its own
    // flag.
    ZRTCConferenceAudioSubscriptionConstraints audio;
    audio.disabled = true;
    audio.defaultMuteAudio = true;
    ZRTCConferenceVideoSubscriptionConstraints video;
    video.defaultMuteVideo = true;
    video.isUpdateSubscribeInfo = true;
    video.rid = "h";
    video.frameRate = 15;
    video.keyFrameInterval = 60;
    // The factory takes only the two constraint sets, so the single-connection flag keeps its
    // default, false.
    auto subscribe = ZRTCConferenceSubscribeOptions::initWithAudio(audio, video);
    EXPECT_FALSE(subscribe.enableSinglePc);
    auto nativeSubscribe = subscribe.nativeSubscribeOptions();
    EXPECT_TRUE(nativeSubscribe->audio.disabled);
    EXPECT_TRUE(nativeSubscribe->audio.default_mute_audio);
    EXPECT_FALSE(nativeSubscribe->video.disabled);
    EXPECT_TRUE(nativeSubscribe->video.default_mute_video);
    EXPECT_TRUE(nativeSubscribe->video.is_update_subscribe_info);
    EXPECT_EQ(nativeSubscribe->video.rid, "h");
    EXPECT_EQ(nativeSubscribe->video.frame_rate, 15.0);
    EXPECT_EQ(nativeSubscribe->video.keyframe_interval, 60u);
}
