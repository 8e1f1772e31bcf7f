// The playout mixer: one 10 ms frame per source and mix, the loudest unmuted sources up to
// the limit, saturating sums, bounded queues fed with 20 ms frames.
#include <gtest/gtest.h>

#include "platform/audio/SampleConverter.h"
#include "rtc/audio/mixer/AudioMixer.h"

#include <random>

using namespace zuv::rtc::audio;
using zuv::media::AudioFrame;

namespace {

AudioFrame frame(int rate, int channels, int ms, std::int16_t value)
{
    AudioFrame f;
    f.sampleRate = rate;
    f.channels = channels;
    f.samplesPerChannel = rate / 1000 * ms;
    f.samples.assign(static_cast<std::size_t>(f.samplesPerChannel * channels), value);
    return f;
}

TEST(AudioMixerTest, LoudestUnmutedSourcesUpToTheLimitAreSummedWithSaturation)
{
    struct Case {
        std::vector<std::int16_t> levels;  // one source each; 0 is a muted source
        std::int16_t mixed;
        std::vector<std::uint32_t> ssrcs;  // of the mix, loudest first
    };
    const Case cases[] = {
        {{100, 200}, 300, {2, 1}},
        {{100, 0, 50}, 150, {1, 3}},
        {{10, 20, 30, 40}, 90, {4, 3, 2}},  // the quietest of four is left out
        {{30000, 20000}, 32767, {1, 2}},
        {{-30000, -20000}, -32768, {1, 2}},
        {{0, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            mixer.AddSource(static_cast<std::uint32_t>(i + 1))
                ->onAudioFrame(frame(48000, 1, 10, c.levels[i]));
        AudioFrame out;
        AudioMixer::MixedFrames mixed;
        mixer.Mix(48000, 1, out, &mixed);
        ASSERT_EQ(out.samples.size(), 480u);
        EXPECT_EQ(out.samples[0], c.mixed);
        std::vector<std::uint32_t> ssrcs;
        for (const auto& m : mixed) ssrcs.push_back(m.first);
        EXPECT_EQ(ssrcs, c.ssrcs);
    }
}

TEST(AudioMixerTest, TwentyMillisecondFramesPlayOverTwoMixesAndQueuesStayBounded)
{
    AudioMixer mixer;
    auto source = mixer.AddSource(7);
    source->onAudioFrame(frame(48000, 1, 20, 500));
    EXPECT_EQ(source->queued(), 2u);
    AudioFrame out;
    mixer.Mix(48000, 1, out);
    EXPECT_EQ(out.samples[0], 500);
    mixer.Mix(48000, 1, out);
    EXPECT_EQ(out.samples[0], 500);
    mixer.Mix(48000, 1, out);
    EXPECT_EQ(out.samples[0], 0);  // nothing queued: silence

    for (int i = 0; i < 15; ++i) source->onAudioFrame(frame(48000, 1, 20, 1));
    EXPECT_EQ(source->queued(), AudioMixer::kMaxQueuedFrames);
    EXPECT_EQ(source->dropped(), 30u - AudioMixer::kMaxQueuedFrames);
    source->onAudioFrame(frame(44100, 1, 10, 1));  // not a whole number of samples per 10 ms
    EXPECT_EQ(source->dropped(), 30u - AudioMixer::kMaxQueuedFrames);

    mixer.RemoveSource(7);
    mixer.Mix(48000, 1, out);
    EXPECT_EQ(out.samples[0], 0);
}

TEST(AudioMixerTest, SourcesAreBroughtToTheMixFormat)
{
    AudioMixer mixer;
    auto source = mixer.AddSource(1);
    for (int i = 0; i < 10; ++i) source->onAudioFrame(frame(16000, 1, 10, 1000));
    AudioFrame out;
    for (int i = 0; i < 10; ++i) mixer.Mix(48000, 2, out);
    ASSERT_EQ(out.samples.size(), 960u);
    EXPECT_EQ(out.channels, 2);
    EXPECT_NEAR(out.samples[400], 1000, 30);  // past the resampler's start-up
    EXPECT_NEAR(out.samples[401], 1000, 30);
}

// A mono source at the mix rate is spread to both channels only once it is among the mixed:
// it must rank by its loudness at the mix format and sound as the converter would make it.
TEST(AudioMixerTest, MonoSourcesAtTheMixRateRankAndSoundAsSpreadToStereo)
{
    AudioMixer mixer;
    const std::int16_t levels[] = {1000, 1100, 1200};  // stereo sources 1, 2, 3
    for (std::uint32_t i = 0; i < 3; ++i) mixer.AddSource(i + 1)->onAudioFrame(frame(48000, 2, 10, levels[i]));
    mixer.AddSource(4)->onAudioFrame(frame(48000, 1, 10, 1150));  // mono, between the two loudest
    AudioFrame out;
    AudioMixer::MixedFrames mixed;
    mixer.Mix(48000, 2, out, &mixed);
    std::vector<std::uint32_t> ssrcs;
    for (const auto& m : mixed) {
        ssrcs.push_back(m.first);
        EXPECT_EQ(m.second.channels, 2);
        EXPECT_EQ(m.second.samples.size(), 960u);
    }
    EXPECT_EQ(ssrcs, (std::vector<std::uint32_t>{3, 4, 2}));
    ASSERT_EQ(out.samples.size(), 960u);
    EXPECT_EQ(out.samples[0], 1200 + 1150 + 1100);
    EXPECT_EQ(out.samples[959], 1200 + 1150 + 1100);

    // Any samples, the extremes among them, come out as the mono-to-stereo converter gives them.
    AudioFrame voice = frame(48000, 1, 10, 0);
    std::mt19937 random(7);
    for (auto& v : voice.samples) v = static_cast<std::int16_t>(random());
    voice.samples[0] = -32768;
    voice.samples[1] = 32767;
    zuv::audio::SampleConverter converter;
    using F = zuv::audio::SampleConverter::Format;
    ASSERT_TRUE(converter.configure(48000, 1, F::S16, 48000, 2, F::S16));
    std::vector<std::int16_t> expected(960);
    ASSERT_EQ(converter.convert(voice.samples.data(), 480, expected.data(), 480), 480);
    AudioMixer alone;
    alone.AddSource(9)->onAudioFrame(voice);
    alone.Mix(48000, 2, out, &mixed);
    EXPECT_EQ(out.samples, expected);
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].second.samples, expected);
}

}  // namespace
