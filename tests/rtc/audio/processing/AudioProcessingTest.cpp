// The processing module and its stages on espeak-ng speech, sox-made noise and tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "AudioBuffer.h"
#include "AudioProcessingImpl.h"
#include "GainControl.h"
#include "HighPassFilter.h"
#include "NoiseSuppressor.h"
#include "VoiceDetection.h"
#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/audio/echo_canceller/EchoCanceller3.h"
#include "rtc/audio/support/Fixtures.h"

using zuv::media::AudioFrame;
using namespace zuv::rtc::audio;

namespace {

constexpr int kRate = 48000;
// One frame is 10 ms, the length the module takes per call: 48000 / 100 = 480 samples per channel.
constexpr size_t kFrame = 480;

// Root mean square in sample units. The sum is kept in double because squares of 16-bit samples
// reach about 1e9 each; an empty range gives 0 instead of a division by zero.
double Rms(const std::int16_t* x, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Expects a ratio of amplitudes, not of energies: 0.5 gives about -6 dB. The floor of 1e-9 turns a
// ratio of zero, as silence gives, into -180 dB instead of minus infinity.
double Db(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-9));
}

// Applies a gain in dB and saturates at the 16-bit limits. At -30 dB the factor is about 0.0316,
// so 10000 becomes 316; at +20 dB the factor is 10, so 4000 would be 40000 and is held at 32767.
std::vector<std::int16_t> Scaled(const std::vector<std::int16_t>& x, double gain_db)
{
    const double g = std::pow(10.0, gain_db / 20);
    std::vector<std::int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(x[i] * g, -32768.0, 32767.0));
    return out;
}

// Mixes two signals over the length of the shorter one. Adding as int leaves room for the overflow
// before the clamp: 30000 + 10000 is 40000 and comes out as 32767.
std::vector<std::int16_t> Sum(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    std::vector<std::int16_t> out(std::min(a.size(), b.size()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(int(a[i]) + int(b[i]), -32768, 32767));
    return out;
}

// Cuts the 10 ms frame number `index` out of an interleaved signal. The offset counts samples of
// all channels together: at 48 kHz stereo n is 960, so frame 2 starts at sample 1920.
AudioFrame Frame(const std::vector<std::int16_t>& x, size_t index, int rate = kRate, int channels = 1)
{
    const size_t n = static_cast<size_t>(rate / 100) * static_cast<size_t>(channels);
    AudioFrame f;
    f.sampleRate = rate;
    f.channels = channels;
    f.samplesPerChannel = rate / 100;
    f.samples.assign(n, 0);
    // Samples past the end of x stay zero, so a short tail is padded and an empty x gives a silent
    // frame of the requested format.
    for (size_t i = 0; i < n && index * n + i < x.size(); ++i) f.samples[i] = x[index * n + i];
    return f;
}

// Runs a mono 48 kHz signal through the module; returns the output and the voice verdicts.
struct Outcome {
    std::vector<std::int16_t> out;
    std::vector<bool> voice;
};
// ProcessStream works in place, so each frame is collected after the call, and the voice verdict
// is read before the next frame replaces it. A last partial frame is dropped, which can leave the
// output up to 479 samples shorter than x.
Outcome Process(AudioProcessingImpl& apm, const std::vector<std::int16_t>& x, int analog_level = -1)
{
    Outcome run;
    for (size_t f = 0; f < x.size() / kFrame; ++f) {
        AudioFrame frame = Frame(x, f);
        // The same level is passed before each frame, so the module sees a microphone that does
        // not follow its recommendations. A negative level leaves the analog level unset.
        if (analog_level >= 0) apm.set_stream_analog_level(analog_level);
        EXPECT_EQ(apm.ProcessStream(frame), 0);
        run.out.insert(run.out.end(), frame.samples.begin(), frame.samples.end());
        run.voice.push_back(apm.voice_detected());
    }
    return run;
}

// Synthesised on first use and then shared by the tests through a const reference; a test that
// needs another level or length builds its own copy.
const std::vector<std::int16_t>& SpeechFixture()
{
    static const auto speech = zuv::test::Speech(
        "the quick brown fox jumps over the lazy dog while seven wise owls count the stars above the hill");
    return speech;
}

// A configuration in which the chosen stages can be judged apart. The echo canceller is off here,
// so tests that need it switch it on afterwards; fields not set, such as howling detection, keep
// their defaults.
AudioProcessingConfig Only(bool hpf, bool ns, bool agc, bool vad = true)
{
    AudioProcessingConfig c;
    c.high_pass_filter = hpf;
    c.noise_suppression = ns;
    c.gain_controller1.enabled = agc;
    c.voice_detection = vad;
    c.echo_canceller = false;
    return c;
}

TEST(AudioProcessingStagesTest, HighPassTakesHumDownAndKeepsTheVoiceBand)
{
    struct Case {
        double hz;
        double min_db, max_db;
    };
    // Each row gives the allowed level change in dB at one frequency. Hum at 50 Hz must lose at
    // least 10 dB and 20 Hz at least 25 dB, while tones from 1 kHz up may move by 0.1 dB at most.
    const Case cases[] = {{50, -40, -10}, {20, -80, -25}, {200, -0.5, 0.3}, {1000, -0.1, 0.1}, {4000, -0.1, 0.1}};
    for (const Case& c : cases) {
        zuv::audio::HighPassFilter hpf(1);
        std::vector<float> x(16000);
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(10000 * std::sin(2 * std::numbers::pi * c.hz * i / 16000));
        // The filter runs in place over consecutive 10 ms blocks at 16 kHz. One filter object
        // serves the whole tone, so its state carries over the block borders.
        for (size_t i = 0; i < x.size(); i += 160) hpf.Process(0, x.data() + i, 160);
        double e = 0;
        // Measures the second half second, after the filter's start-up transient. 8000 samples
        // hold whole periods of each tone, ten even at 20 Hz, so an unchanged tone has an RMS of
        // 10000 / sqrt(2).
        for (size_t i = 8000; i < x.size(); ++i) e += double(x[i]) * x[i];
        const double db = Db(std::sqrt(e / 8000) / (10000 / std::sqrt(2.0)));
        EXPECT_GE(db, c.min_db) << c.hz;
        EXPECT_LE(db, c.max_db) << c.hz;
    }
}

TEST(AudioProcessingStagesTest, VoiceDetectionFindsSpeechAndIgnoresNoiseAndSilence)
{
    const auto& speech = SpeechFixture();
    // Stops here when the speech could not be made, since the voiced share of an empty signal
    // means nothing.
    ASSERT_GT(speech.size(), size_t(kRate * 2)) << "espeak-ng and sox are needed";
    const auto noise = zuv::test::Noise("pinknoise", 6, -40);
    struct Case {
        const char* name;
        std::vector<std::int16_t> signal;
        double min_voiced, max_voiced;
    };
    // The last two numbers bound the share of frames judged voiced. Speech has pauses, so a bit
    // under half is enough; noise may trigger in 3 % of the frames, and digital silence in none.
    const Case cases[] = {
        {"speech", speech, 0.45, 1.0},
        {"speech in noise at 20 dB SNR", Sum(speech, zuv::test::Noise("pinknoise", 8, -40)), 0.35, 1.0},
        {"pink noise", noise, 0.0, 0.03},
        {"white noise", zuv::test::Noise("whitenoise", 6, -35), 0.0, 0.03},
        {"silence", std::vector<std::int16_t>(kRate * 3, 0), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A new module for each signal, so the noise floor learned from one case does not affect
        // the next.
        AudioProcessingImpl apm(Only(true, false, false));
        const Outcome run = Process(apm, c.signal);
        // The first second lets the floor settle.
        const size_t skip = std::min<size_t>(100, run.voice.size() / 4);
        // A hundred frames are one second, but a clip under four seconds gives up a quarter
        // instead: the 300 silent frames skip 75, and the share is taken over the other 225.
        const double voiced = double(std::count(run.voice.begin() + skip, run.voice.end(), true)) /
                              double(run.voice.size() - skip);
        EXPECT_GE(voiced, c.min_voiced) << c.name;
        EXPECT_LE(voiced, c.max_voiced) << c.name;
    }
}

// Noise level after the suppressor settles, per AI noise-reduction mode, and what it keeps of
// the speech.
TEST(AudioProcessingStagesTest, NoiseSuppressionDeepensWithTheAiModeAndKeepsSpeech)
{
    const auto noise = zuv::test::Noise("pinknoise", 6, -35);
    ASSERT_GT(noise.size(), size_t(kRate * 5));
    // Against the noise through the high-pass filter alone.
    AudioProcessingImpl reference(Only(true, false, false));
    // Pink noise has much of its energy at low frequencies, which the high-pass filter removes by
    // itself. Comparing with the filtered noise keeps that loss from being counted as noise
    // suppression.
    const Outcome filtered = Process(reference, noise);
    // The first three seconds are left out because the suppressor needs time to learn the noise;
    // the processed runs below use the same window.
    const double in_rms = Rms(filtered.out.data() + kRate * 3, kRate * 3);
    double previous = 1.0;
    for (int mode = 0; mode <= 3; ++mode) {
        AudioProcessingConfig config = Only(true, true, false);
        config.ai_noise_reduction = true;
        AudioProcessingImpl apm(config);
        // The mode is set before the first frame, so the whole run uses one floor.
        apm.SetAINRMode(mode);
        EXPECT_FLOAT_EQ(apm.noise_suppression_floor_db(), AudioProcessingImpl::kAinrFloorDb[mode]);
        const Outcome run = Process(apm, noise);
        const double out_db = Db(Rms(run.out.data() + kRate * 3, kRate * 3) / in_rms);
        RecordProperty("mode" + std::to_string(mode) + "_noise_db", std::to_string(out_db));
        // The deeper floors are reached only in part (measured, docs/audio-processing.md).
        EXPECT_LT(out_db, AudioProcessingImpl::kAinrFloorDb[mode] + 6.0) << "mode " << mode;
        // Together with the check above, the measured level must lie from 3 dB under to 6 dB over
        // the mode's floor. A floor of -20 dB, for example, would allow -23 to -14 dB.
        EXPECT_GT(out_db, AudioProcessingImpl::kAinrFloorDb[mode] - 3.0) << "mode " << mode;
        // Mode 0 has no weaker mode to be compared with, so it gets a tighter upper bound instead.
        // Each later mode must leave the noise at least 2 dB lower than the mode before it.
        if (mode == 0) {
            EXPECT_LT(out_db, AudioProcessingImpl::kAinrFloorDb[0] + 3.0);
        } else {
            EXPECT_LT(out_db, Db(previous) - 2.0) << "mode " << mode;
        }
        // Kept as an amplitude ratio because Db() takes one: -10 dB is stored as 0.316 and read
        // back as -10 dB in the next round.
        previous = std::pow(10.0, out_db / 20);
    }
    // Without the AI flag the mode changes nothing.
    AudioProcessingImpl plain(Only(false, true, false));
    plain.SetAINRMode(3);
    // The call with mode 3 is accepted, yet the floor in force stays the general one while
    // `ai_noise_reduction` is off.
    EXPECT_FLOAT_EQ(plain.noise_suppression_floor_db(), AudioProcessingImpl::kNoiseSuppressionFloorDb);

    // Speech at 20 dB above the noise keeps its level within 2 dB.
    const auto& speech = SpeechFixture();
    // The high-pass filter is off here because the output is compared with the raw speech, and
    // mode 3 is the strongest suppression, so it puts the speech at the greatest risk.
    AudioProcessingConfig config = Only(false, true, false);
    config.ai_noise_reduction = true;
    AudioProcessingImpl apm(config);
    apm.SetAINRMode(3);
    const auto mixed = Sum(speech, zuv::test::Noise("pinknoise", 10, -42));
    const Outcome run = Process(apm, mixed);
    // The output is read one 10 ms hop late, which is 160 samples in a 16 kHz band and 480 at 48
    // kHz, so that both RMS windows cover nearly the same stretch of speech.
    const size_t delay = 160 * 3;  // the suppressor's hop at 48 kHz
    const size_t n = run.out.size() - delay;
    const double kept = Db(Rms(run.out.data() + delay, n) / Rms(speech.data(), n));
    RecordProperty("speech_kept_db", std::to_string(kept));
    EXPECT_NEAR(kept, 0.0, 2.0);
}

TEST(AudioProcessingStagesTest, SuppressorWithUnitGainReconstructsItsInput)
{
    zuv::audio::NoiseSuppressor ns(1, 3, 0.f);  // floor 0 dB: every gain is 1
    zuv::audio::AudioBuffer buffer(kRate, 1);
    const auto tones = zuv::test::Tones("sine 300 sine 2500", 1, 2, -10);
    // The loop below reads 100 frames of 480 samples, exactly one second.
    ASSERT_GE(tones.size(), size_t(kRate));
    std::vector<float> in, out;
    for (size_t f = 0; f < 100; ++f) {
        for (size_t i = 0; i < kFrame; ++i) buffer.channel(0)[i] = tones[f * kFrame + i];
        buffer.SplitIntoFrequencyBands();
        // The reference is taken after the split, so the filter bank's own delay and loss stay out
        // of the comparison. It must be copied before Process(), which overwrites the band in
        // place.
        in.insert(in.end(), buffer.split_band(0, 0), buffer.split_band(0, 0) + 160);
        ns.Process(buffer);
        out.insert(out.end(), buffer.split_band(0, 0), buffer.split_band(0, 0) + 160);
    }
    double err = 0, ref = 0;
    // The suppressor gives its input back 160 band samples later, so out[i] belongs to in[i -
    // 160]. Starting at 1600 skips the first ten frames, where the overlapping windows are still
    // filling up.
    for (size_t i = 1600; i < in.size(); ++i) {
        err += std::pow(out[i] - in[i - 160], 2);
        ref += std::pow(in[i - 160], 2);
    }
    // -60 dB means an error amplitude under a thousandth of the signal's.
    EXPECT_LT(Db(std::sqrt(err / ref)), -60.0);
}

TEST(AudioProcessingGainTest, QuietSpeechIsLiftedAndTheAnalogLevelRecommendedUp)
{
    const auto& speech = SpeechFixture();
    const auto quiet = Scaled(speech, -30);
    std::vector<std::int16_t> long_quiet;
    // Three passes of the same speech give the slowly moving gain time to reach its end value.
    for (int i = 0; i < 3; ++i) long_quiet.insert(long_quiet.end(), quiet.begin(), quiet.end());
    AudioProcessingImpl apm(Only(true, false, true));
    const Outcome run = Process(apm, long_quiet, 100);
    // 9 dB is where the digital gain comes to rest on speech this quiet; what is still lacking is
    // asked of the microphone through a recommended level above the 100 passed in.
    EXPECT_NEAR(apm.digital_gain_db(), 9.0, 0.01);
    EXPECT_GT(apm.recommended_stream_analog_level(), 100);
    const size_t tail = quiet.size();
    // Compares the last pass with the quiet original. The speech repeats, so a window as long as
    // one pass covers the same material wherever it starts, and the lost partial frame does not
    // matter. The bound is 1 dB under the full gain to leave room for the high-pass filter and the
    // limiter.
    EXPECT_GT(Db(Rms(run.out.data() + run.out.size() - tail, tail) / Rms(quiet.data(), tail)), 8.0);
}

TEST(AudioProcessingGainTest, LoudSpeechGetsNoGainClippingLowersTheLevelAndPeaksStayBelowTheLimit)
{
    const auto& speech = SpeechFixture();
    {
        AudioProcessingImpl apm(Only(true, false, true));
        Process(apm, speech, 200);
        EXPECT_LT(apm.digital_gain_db(), 2.0);  // espeak-ng speech sits at about -19.6 dBFS
        EXPECT_EQ(apm.recommended_stream_analog_level(), 200);
    }
    {
        AudioProcessingImpl apm(Only(true, false, true));
        // At +20 dB each sample above 3276 saturates in Scaled(), so the module receives input
        // that is already clipped and must ask for a lower microphone level, though not below the
        // minimum.
        const Outcome run = Process(apm, Scaled(speech, 20), 200);
        EXPECT_LT(apm.recommended_stream_analog_level(), 200);
        EXPECT_GE(apm.recommended_stream_analog_level(), zuv::audio::GainControl::kMinRecommendedLevel);
        // Finds the sample with the largest magnitude, keeping its sign. abs() works on int here,
        // so -32768 gives 32768 and would fail the check below.
        const auto peak = *std::max_element(run.out.begin(), run.out.end(),
                                            [](auto a, auto b) { return std::abs(a) < std::abs(b); });
        EXPECT_LE(std::abs(peak), 32767);
    }
    {
        // The limiter holds peaks of lifted speech below -1 dBFS.
        zuv::audio::GainControl gc;
        zuv::audio::AudioBuffer buffer(16000, 1);
        for (int f = 0; f < 300; ++f) {
            // A 400 Hz square wave of amplitude 2000, which stays well below the limiter while 300
            // frames, or 3 s, bring the gain up.
            for (size_t i = 0; i < 160; ++i) buffer.channel(0)[i] = (i % 40 < 20 ? 1 : -1) * 2000.f;
            gc.Analyze(true, 26.f, buffer);  // speech claimed at -64 dBFS: the full digital gain
            // The loud samples are put in after Analyze(), so the gain chosen for quiet speech
            // meets them unprepared. With the 9 dB seen in the quiet-speech test, 30000 would grow
            // to about 84600, so the limiter has to act within this very frame.
            if (f == 299)
                for (size_t i = 0; i < 160; ++i) buffer.channel(0)[i] = (i % 2 ? 1 : -1) * 30000.f;
            gc.Process(buffer);
        }
        float peak = 0;
        // The buffer still holds frame 299, the one with the peaks. The check allows one sample
        // step above the limit for rounding.
        for (size_t i = 0; i < 160; ++i) peak = std::max(peak, std::abs(buffer.channel(0)[i]));
        EXPECT_LE(peak, zuv::audio::GainControl::kLimiterPeak + 1);
    }
}

TEST(AudioProcessingGainTest, AnalogSwitchOffOrMutedKeepsTheLevel)
{
    const auto quiet = Scaled(SpeechFixture(), -30);
    {
        AudioProcessingConfig config = Only(true, false, true);
        // With the analog part off at construction, the recommendation must simply repeat the
        // level passed in, even for speech so quiet that it would otherwise be raised.
        config.gain_controller1.enable_analog_gain_controller = false;
        AudioProcessingImpl apm(config);
        EXPECT_FALSE(apm.analog_gain_controller_enabled());
        Process(apm, quiet, 90);
        EXPECT_EQ(apm.recommended_stream_analog_level(), 90);
    }
    {
        AudioProcessingImpl apm(Only(true, false, true));
        // The hint is given before the first frame. A muted microphone may move neither the
        // recommended level nor the digital gain, or the gain would be too high on unmuting.
        apm.SetMicMutedHint(true);
        Process(apm, quiet, 90);
        EXPECT_EQ(apm.recommended_stream_analog_level(), 90);
        EXPECT_EQ(apm.digital_gain_db(), 0.f);
    }
    AudioProcessingImpl apm(Only(true, false, true));
    EXPECT_TRUE(apm.analog_gain_controller_enabled());
    // The switch can also be changed on a running module, without ApplyConfig().
    apm.set_analog_gain_controller_enabled(false);
    EXPECT_FALSE(apm.analog_gain_controller_enabled());
}

TEST(AudioProcessingModuleTest, SlotsFollowTheConfiguration)
{
    AudioProcessingImpl apm;  // defaults: every stage on, howling type 1
    EXPECT_TRUE(apm.howling_detector_present());
    AudioFrame frame = Frame(SpeechFixture(), 20);
    EXPECT_EQ(apm.ProcessStream(frame), 0);
    EXPECT_TRUE(apm.echo_canceller_present());

    // Starts from the configuration in force, so that ApplyConfig() sees a change in these two
    // stages and nothing else. Their slots must be empty right after the call, with no frame in
    // between.
    AudioProcessingConfig config = apm.GetConfig();
    config.howling_detection.enabled = false;
    config.echo_canceller = false;
    apm.ApplyConfig(config);
    EXPECT_FALSE(apm.howling_detector_present());
    EXPECT_FALSE(apm.echo_canceller_present());
    // Howling detection comes back with type 2 instead of the default 1, so the slot must be
    // filled for that type too.
    config.howling_detection = {true, 2};
    apm.ApplyConfig(config);
    EXPECT_TRUE(apm.howling_detector_present());

    // Modes outside 0-3 are ignored.
    apm.SetAINRMode(1);
    apm.SetAINRMode(4);
    apm.SetAINRMode(-1);
    // Clamping would show here: the last call, with -1, would have left mode 0.
    EXPECT_EQ(apm.ainr_mode(), 1);
}

TEST(AudioProcessingModuleTest, BadFramesAreRefusedUntouched)
{
    AudioProcessingImpl apm;
    struct Case {
        int rate, channels, per_channel, samples, error;
    };
    // Each row breaks one rule. 7000 and 96000 Hz come with the right length for their rate, 9
    // channels with the matching 9 * 480 = 4320 samples; 479 is one sample short, and 960 per
    // channel at 48 kHz is 20 ms instead of 10.
    const Case cases[] = {{7000, 1, 70, 70, AudioProcessingImpl::kBadSampleRateError},
                          {96000, 1, 960, 960, AudioProcessingImpl::kBadSampleRateError},
                          {48000, 0, 480, 0, AudioProcessingImpl::kBadNumberChannelsError},
                          {48000, 9, 480, 4320, AudioProcessingImpl::kBadNumberChannelsError},
                          {48000, 1, 480, 479, AudioProcessingImpl::kBadDataLengthError},
                          {48000, 1, 960, 960, AudioProcessingImpl::kBadDataLengthError}};
    for (const Case& c : cases) {
        AudioFrame f;
        f.sampleRate = c.rate;
        f.channels = c.channels;
        f.samplesPerChannel = c.per_channel;
        // The fill value 123 makes any write into a refused frame visible. The row with no
        // channels has no samples, so it tests the error code alone.
        f.samples.assign(static_cast<size_t>(c.samples), 123);
        EXPECT_EQ(apm.ProcessStream(f), c.error) << c.rate << "/" << c.channels << "/" << c.samples;
        // The playout path must refuse the same frames with the same codes. It gets the frame the
        // capture path has just refused, so the check below covers both calls.
        EXPECT_EQ(apm.ProcessReverseStream(f), c.error);
        EXPECT_TRUE(std::all_of(f.samples.begin(), f.samples.end(), [](auto s) { return s == 123; }));
    }
}

// Every rate the transport may send is processed; rates between the band rates are converted
// there and back, so a tone comes out at its level.
TEST(AudioProcessingModuleTest, EveryRateAndChannelCountComesOutAtItsLevel)
{
    struct Case {
        int rate, channels;
    };
    const Case cases[] = {{8000, 1}, {16000, 1}, {32000, 2}, {44100, 1}, {48000, 2}};
    for (const Case& c : cases) {
        AudioProcessingImpl apm(Only(true, false, false));
        std::vector<std::int16_t> tone;
        const size_t per = static_cast<size_t>(c.rate / 100);
        // One second of a 1 kHz tone, interleaved with the same sample in each channel, so the RMS
        // over all channels equals that of one.
        for (size_t i = 0; i < per * 100; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                tone.push_back(static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 1000 * i / c.rate)));
        std::vector<std::int16_t> out;
        for (size_t f = 0; f < 100; ++f) {
            AudioFrame frame = Frame(tone, f, c.rate, c.channels);
            ASSERT_EQ(apm.ProcessStream(frame), 0) << c.rate;
            ASSERT_EQ(frame.samples.size(), per * size_t(c.channels));
            out.insert(out.end(), frame.samples.begin(), frame.samples.end());
        }
        // Uses the second half, after the filters and rate converters have settled. 0.5 dB allows
        // about 6 % of deviation in amplitude.
        const size_t half = out.size() / 2;
        EXPECT_NEAR(Db(Rms(out.data() + half, half) / (8000 / std::sqrt(2.0))), 0.0, 0.5) << c.rate;
    }
}

// The echo-control slot: what is rendered and comes back delayed and weaker into the
// microphone is removed.
TEST(AudioProcessingModuleTest, RenderedSpeechReturningToTheMicrophoneIsCancelled)
{
    const auto& speech = SpeechFixture();
    std::vector<std::int16_t> render;
    for (int i = 0; i < 3; ++i) render.insert(render.end(), speech.begin(), speech.end());
    const size_t delay = 48 * 40;  // 40 ms acoustic path
    std::vector<std::int16_t> mic(render.size(), 0);
    // The echo is a quarter of the playout, about 12 dB weaker, and 1920 samples or four frames
    // late. The microphone carries nothing else, so whatever remains in the output is uncancelled
    // echo.
    for (size_t i = delay; i < mic.size(); ++i) mic[i] = static_cast<std::int16_t>(render[i - delay] / 4);
    AudioProcessingImpl apm(Only(true, false, false));
    AudioProcessingConfig config = apm.GetConfig();
    config.echo_canceller = true;
    apm.ApplyConfig(config);
    std::vector<std::int16_t> out;
    for (size_t f = 0; f < mic.size() / kFrame; ++f) {
        AudioFrame r = Frame(render, f);
        AudioFrame m = Frame(mic, f);
        // Playout goes in before the microphone frame of the same 10 ms, so the canceller knows
        // the sound before its echo arrives. The delay is given anew ahead of each capture frame.
        ASSERT_EQ(apm.ProcessReverseStream(r), 0);
        apm.set_stream_delay_ms(40);
        ASSERT_EQ(apm.ProcessStream(m), 0);
        out.insert(out.end(), m.samples.begin(), m.samples.end());
    }
    EXPECT_TRUE(apm.echo_canceller_present());
    const size_t tail = speech.size();
    // Echo reduction over the last of the three passes, after the filter has had two passes to
    // adapt. 15 dB means the amplitude fell by a factor of at least 5.6.
    const double erle = Db(Rms(mic.data() + mic.size() - tail, tail) / Rms(out.data() + out.size() - tail, tail));
    RecordProperty("erle_db", std::to_string(erle));
    EXPECT_GT(erle, 15.0);
    // The canceller's own figures are kept as the module's echo statistics.
    const EchoStatistics stats = apm.echo_statistics();
    RecordProperty("stats", std::to_string(stats.echo_return_loss) + " " +
                                std::to_string(stats.echo_return_loss_enhancement) + " " +
                                std::to_string(stats.delay_ms));
    // The canceller's own estimate is held to a much looser bound than the reduction measured on
    // the samples. The delay may be reported anywhere from 20 to 60 ms.
    EXPECT_GT(stats.echo_return_loss_enhancement, 3.0);
    EXPECT_NEAR(stats.delay_ms, 40, 20);
}

// A device change mid-call (a stereo microphone, a stereo playout, a microphone stopped while
// playout goes on) gives the module a new format or a gap; the echo is cancelled again after it.
TEST(AudioProcessingModuleTest, EchoIsCancelledAgainAfterADeviceChangeMidCall)
{
    const auto& speech = SpeechFixture();
    std::vector<std::int16_t> render;
    for (int i = 0; i < 3; ++i) render.insert(render.end(), speech.begin(), speech.end());
    const size_t delay = 48 * 40;
    std::vector<std::int16_t> mic(render.size(), 0);
    for (size_t i = delay; i < mic.size(); ++i) mic[i] = static_cast<std::int16_t>(render[i - delay] / 4);
    // The change comes after one of the three passes. The second pass is left for adapting again,
    // and the reduction is measured over the third.
    const size_t frames = mic.size() / kFrame, switch_at = frames / 3;
    struct Case {
        const char* name;
        int capture_channels, render_channels;  // after the switch
        size_t capture_gap;                     // frames of playout with the microphone stopped
    };
    for (const Case c : {Case{"stereo microphone", 2, 1, 0}, Case{"stereo playout", 1, 2, 0},
                         Case{"microphone restarted", 1, 1, 150}}) {
        SCOPED_TRACE(c.name);
        AudioProcessingImpl apm(Only(true, false, false));
        AudioProcessingConfig config = apm.GetConfig();
        config.echo_canceller = true;
        apm.ApplyConfig(config);
        // Cuts a mono frame and, for more channels, copies each sample into all of them. The empty
        // signal passed to Frame() yields a silent frame of the right shape to fill.
        const auto spread = [](const std::vector<std::int16_t>& x, size_t f, int channels) {
            AudioFrame frame = Frame(x, f);
            if (channels == 1) return frame;
            AudioFrame wide = Frame({}, 0, kRate, channels);
            for (size_t i = 0; i < kFrame; ++i)
                for (int ch = 0; ch < channels; ++ch) wide.samples[i * channels + ch] = frame.samples[i];
            return wide;
        };
        std::vector<std::int16_t> out;
        for (size_t f = 0; f < frames; ++f) {
            const bool after = f >= switch_at;
            // The capture state is set once, on the first frame of the gap, before that frame's
            // playout goes in. Playout carries on through the gap, so the module receives render
            // frames with no capture frames between them.
            if (f == switch_at && c.capture_gap) apm.SetCaptureAudioState(1);
            // A gap of 150 frames is 1.5 s. With a gap of 0 the condition is false for each frame,
            // so the other two cases never stop the microphone.
            const bool stopped = after && f < switch_at + c.capture_gap;
            ASSERT_EQ(apm.ProcessReverseStream(spread(render, f, after ? c.render_channels : 1)), 0);
            AudioFrame m = spread(mic, f, after ? c.capture_channels : 1);
            if (!stopped) {
                apm.set_stream_delay_ms(40);
                ASSERT_EQ(apm.ProcessStream(m), 0);
            }
            // Keeps `out` mono and as long as `mic`, so both tails cover the same time. Frames in
            // the gap are filled with the raw microphone signal; otherwise the first channel is
            // taken.
            for (size_t i = 0; i < kFrame; ++i)
                out.push_back(stopped ? mic[f * kFrame + i] : m.samples[i * m.channels]);
        }
        const size_t tail = speech.size();
        const double erle =
            Db(Rms(mic.data() + mic.size() - tail, tail) / Rms(out.data() + out.size() - tail, tail));
        RecordProperty(std::string("erle_db ") + c.name, std::to_string(erle));
        EXPECT_GT(erle, 15.0);
    }
}

// The canceller takes its plain defaults whatever the playout's channel count; its set-up
// specific (multi-channel) tuning only when the module is asked for it, and a change of that
// switch makes a new canceller.
TEST(AudioProcessingModuleTest, EchoCancellerConfigurationFollowsTheModuleSwitch)
{
    const auto& speech = SpeechFixture();
    const zuv::aec3::EchoCanceller3Config plain;
    const auto tuned = zuv::aec3::EchoCanceller3::CreateDefaultConfig(2, 1);
    // The checks below can tell the two configurations apart only if they differ, so this is made
    // sure of first.
    ASSERT_NE(plain.filter.coarse.length_blocks, tuned.filter.coarse.length_blocks);
    struct Case {
        int render_channels;
        bool setup_specific;
        const zuv::aec3::EchoCanceller3Config& expected;
    };
    // The tuned values are expected only when both conditions hold: the switch is on and the
    // playout has two channels. A mono playout keeps the plain values even with the switch on.
    const Case cases[] = {{1, false, plain}, {2, false, plain}, {1, true, plain}, {2, true, tuned}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.render_channels << " render channels, set-up specific " << c.setup_specific);
        std::vector<std::int16_t> render;
        for (const auto v : speech)
            for (int ch = 0; ch < c.render_channels; ++ch) render.push_back(v);
        AudioProcessingImpl apm(Only(true, false, false));
        AudioProcessingConfig config = apm.GetConfig();
        config.echo_canceller = true;
        apm.ApplyConfig(config);
        // An ASSERT in this lambda leaves the lambda alone, not the test, so the steps after run()
        // still execute when a frame is refused.
        const auto run = [&](size_t from, size_t frames) {
            for (size_t f = from; f < from + frames; ++f) {
                ASSERT_EQ(apm.ProcessReverseStream(Frame(render, f, kRate, c.render_channels)), 0);
                AudioFrame m = Frame(speech, f);
                ASSERT_EQ(apm.ProcessStream(m), 0);
            }
        };
        // Ten frames with the switch off put a canceller to work first, so the later switch has to
        // replace a running one. Ten more frames follow before its configuration is read.
        run(0, 10);
        config.echo_canceller_setup_specific_config = c.setup_specific;
        apm.ApplyConfig(config);
        run(10, 10);
        const auto used = apm.EchoCancellerConfigForTest();
        ASSERT_TRUE(used.has_value());
        EXPECT_EQ(used->filter.coarse.length_blocks, c.expected.filter.coarse.length_blocks);
        EXPECT_EQ(used->filter.coarse_initial.rate, c.expected.filter.coarse_initial.rate);
        EXPECT_EQ(used->suppressor.normal_tuning.max_inc_factor,
                  c.expected.suppressor.normal_tuning.max_inc_factor);
        EXPECT_EQ(used->suppressor.normal_tuning.max_dec_factor_lf,
                  c.expected.suppressor.normal_tuning.max_dec_factor_lf);
    }
}

TEST(AudioProcessingModuleTest, TypingIsAKeyDownInAVoicedFrame)
{
    const auto& speech = SpeechFixture();
    AudioProcessingImpl probe(Only(true, false, false));
    const Outcome outcome = Process(probe, speech);
    size_t voiced = 0, unvoiced = 0;
    // The search starts at frame 150, past the settling of the detector, which also leaves index 0
    // free to mean that nothing was found.
    for (size_t f = 150; f < outcome.voice.size() && (!voiced || !unvoiced); ++f) {
        if (!voiced && outcome.voice[f]) voiced = f;
        if (!unvoiced && !outcome.voice[f]) unvoiced = f;
    }
    ASSERT_GT(voiced, 0u);
    ASSERT_GT(unvoiced, 0u);
    // The same frames again, a key down in one voiced and one unvoiced frame.
    AudioProcessingImpl apm(Only(true, false, false));
    // The same frames from the start through an equally configured module give the same verdicts,
    // so the two indices found by the probe still hold.
    for (size_t f = 0; f <= std::max(voiced, unvoiced); ++f) {
        AudioFrame frame = Frame(speech, f);
        // Set for each frame, also to false, so one key press does not reach into the next frame.
        apm.set_stream_key_pressed(f == voiced || f == unvoiced);
        ASSERT_EQ(apm.ProcessStream(frame), 0);
        // The key press in the unvoiced frame must not count as typing, and frames without a key
        // must not either, whatever their voice verdict.
        EXPECT_EQ(apm.typing_detected(), f == voiced) << f;
    }
}

// The howling slot reports a sustained feedback tone to CommonConfig while its switch is on.
TEST(AudioProcessingModuleTest, HowlingSlotReportsASustainedTone)
{
    // CommonConfig is shared by the whole process. Destroying it before and after keeps switches
    // and howling state from passing between tests.
    zuv::rtc::CommonConfig::DestroyInstance();
    auto* common = zuv::rtc::CommonConfig::GetInstance();
    common->SetHowlingDetector(true);
    // All four stages named here are off, while howling detection stays on by default; its report
    // also needs the CommonConfig switch set above.
    AudioProcessingImpl apm(Only(false, false, false, false));
    const auto tone = zuv::test::Tones("sine 2000", 3, 1, -10);
    ASSERT_GE(tone.size(), size_t(kRate * 3));
    bool howling = false;
    for (size_t f = 0; f < tone.size() / kFrame; ++f) {
        AudioFrame frame = Frame(tone, f);
        apm.ProcessStream(frame);
        // Holds on to the first report, since the state could fall back before the tone ends.
        howling = howling || common->last_howling_state();
    }
    EXPECT_TRUE(howling);
    zuv::rtc::CommonConfig::DestroyInstance();
}

}  // namespace
