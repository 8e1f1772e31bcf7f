/*
 * Sends tones and noise through the band split and merge of AudioBuffer and measures what comes
 * out. Samples are written into a channel, the split turns them into bands of 160 samples per
 * frame, and the merge writes the channel back. The filters carry state from frame to frame, so
 * the tests run several frames through one buffer and judge the later ones. A 16 kHz buffer is the
 * plain case, with a single band equal to the signal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "AudioBuffer.h"

namespace zuv::audio {
namespace {

// `n` counts samples from the start of the signal, not of the frame, so that the phase runs on
// across frames.
float Tone(double frequency_hz, int rate, size_t n)
{
    return static_cast<float>(10000.0 * std::sin(2 * std::numbers::pi * frequency_hz * n / rate));
}

double Rms(const float* x, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / n);
}

// Feeds `frames` frames of a tone; returns the RMS of each band over the last frame.
std::vector<double> BandLevels(int rate, double frequency_hz, int frames)
{
    AudioBuffer buffer(rate, 1);
    size_t n = 0;
    for (int f = 0; f < frames; ++f) {
        // The counter is not reset between frames; a jump in phase would spread energy into the
        // other bands.
        for (size_t i = 0; i < buffer.num_frames(); ++i) buffer.channel(0)[i] = Tone(frequency_hz, rate, n++);
        buffer.SplitIntoFrequencyBands();
    }
    std::vector<double> levels;
    for (size_t b = 0; b < buffer.num_bands(); ++b) levels.push_back(Rms(buffer.split_band(0, b), 160));
    return levels;
}

TEST(BandFilterBankTest, ToneLandsInItsBand)
{
    struct Case {
        int rate;
        double frequency_hz;
        size_t band;
    };
    // Each band is 8 kHz wide, so 12000 Hz falls into band 1 (8 to 16 kHz) and 20000 Hz into band
    // 2 (16 to 24 kHz). A 32 kHz signal has two bands, a 16 kHz signal one.
    const Case cases[] = {{48000, 1000, 0}, {48000, 6000, 0},  {48000, 12000, 1}, {48000, 20000, 2},
                          {32000, 1000, 0}, {32000, 12000, 1}, {16000, 3000, 0}};
    for (const Case& c : cases) {
        const auto levels = BandLevels(c.rate, c.frequency_hz, 5);
        const double tone_rms = 10000 / std::sqrt(2.0);
        for (size_t b = 0; b < levels.size(); ++b) {
            if (b == c.band) {
                // The tone must keep its RMS of about 7071 within 2 %, or 141. The other bands
                // must stay under 1 %, which is 40 dB down.
                EXPECT_NEAR(levels[b], tone_rms, 0.02 * tone_rms)
                    << c.rate << " " << c.frequency_hz << " band " << b;
            } else {
                EXPECT_LT(levels[b], 0.01 * tone_rms) << c.rate << " " << c.frequency_hz << " band " << b;
            }
        }
    }
}

TEST(BandFilterBankTest, SplitThenMergeGivesTheInputDelayed)
{
    for (const int rate : {32000, 48000}) {
        AudioBuffer buffer(rate, 2);
        // A separate bank with 2 or 3 bands, made just to ask for the delay of split and merge.
        const size_t delay = BandFilterBank(static_cast<size_t>(rate / 16000)).delay_samples();
        std::mt19937 rng(3);
        std::normal_distribution<float> noise(0.f, 1000.f);
        std::vector<float> input, output;
        for (int f = 0; f < 20; ++f) {
            for (size_t i = 0; i < buffer.num_frames(); ++i) {
                // Content in every band but away from the band edges, where the bank aliases a little.
                const size_t n = input.size() + i;
                buffer.channel(0)[i] =
                    Tone(440, rate, n) + 0.5f * Tone(3100, rate, n) + 0.3f * Tone(11000, rate, n);
                // Channel 1 carries unrelated noise, so filter state mixed up between the channels
                // would show as an error in channel 0, the one compared.
                buffer.channel(1)[i] = noise(rng);
            }
            input.insert(input.end(), buffer.channel(0), buffer.channel(0) + buffer.num_frames());
            buffer.SplitIntoFrequencyBands();
            buffer.MergeFrequencyBands();
            output.insert(output.end(), buffer.channel(0), buffer.channel(0) + buffer.num_frames());
        }
        double error = 0, energy = 0;
        // Skips the first five frames, while the filters fill; it also keeps n - delay from
        // falling below zero for a delay of up to five frames.
        for (size_t n = 5 * buffer.num_frames(); n < output.size(); ++n) {
            error += std::pow(output[n] - input[n - delay], 2);
            energy += double(input[n - delay]) * input[n - delay];
        }
        // These are energies, hence the factor 10: -40 dB is one ten-thousandth of the input's
        // energy.
        EXPECT_LT(10 * std::log10(error / energy), -40.0) << rate;
    }
}

TEST(BandFilterBankTest, SixteenKilohertzHasOneBandThatIsTheSignal)
{
    AudioBuffer buffer(16000, 1);
    ASSERT_EQ(buffer.num_bands(), 1u);
    buffer.channel(0)[5] = 123.f;
    buffer.SplitIntoFrequencyBands();
    // Exact equality at the same index means the sample was neither filtered nor delayed.
    EXPECT_EQ(buffer.split_band(0, 0)[5], 123.f);
}

}  // namespace
}  // namespace zuv::audio
