/*
 * Feeds synthetic input to three stages and checks the results: the decimator's frequency
 * response, the drift verdict drawn from a series of delay estimates, and the mixer that reduces
 * several channels to one block. Drift and adaptive-mixing results depend on earlier calls, so
 * those tests feed one instance repeatedly and the order and number of calls are part of what they
 * assert. The two helpers build the inputs: one measures a tone after decimation, the other fills
 * channels with constant levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AlignmentMixer.h"
#include "ClockdriftDetector.h"
#include "Decimator.h"

namespace zuv::aec3 {
namespace {

double DecimatedRms(size_t factor, double frequency_hz)
{
    Decimator decimator(factor);
    std::array<float, kBlockSize> in;
    std::vector<float> out(kBlockSize / factor);
    double sum = 0;
    size_t count = 0;
    for (int block = 0; block < 100; ++block) {
        // The sample index runs on across blocks, which keeps the sine's phase continuous;
        // restarting it per block would add energy at other frequencies.
        for (size_t i = 0; i < kBlockSize; ++i)
            in[i] = float(10000 * std::sin(2 * 3.14159265358979 * frequency_hz * (block * 64 + i) / 16000));
        decimator.Decimate(in, out);
        // The first 50 blocks only let the start-up transient pass. For factor 2 the remaining 50
        // blocks give 50 * 32 = 1600 samples to average.
        if (block < 50) continue;
        for (float v : out) sum += double(v) * v;
        count += out.size();
    }
    return std::sqrt(sum / count);
}

// Factors 2 and 4 low-pass; factor 8 keeps a band around 1.4 kHz, which folds into the 1 kHz of
// the down-sampled signal.
TEST(DecimatorTest, OutputLengthAndAntiAliasing)
{
    struct Case {
        size_t factor;
        double pass_hz;
        double stop_hz;
    };
    // Each stop tone lies above half the output rate and would alias if let through: factor 4
    // gives 4000 Hz, where 3500 Hz would fold to 500 Hz.
    for (const Case c : {Case{2, 1000, 6000}, Case{4, 600, 3500}, Case{8, 1400, 6000}}) {
        Decimator decimator(c.factor);
        std::array<float, kBlockSize> in{};
        std::vector<float> out(kBlockSize / c.factor);
        decimator.Decimate(in, out);  // asserts the lengths: 32, 16 and 8 samples
        const double pass = DecimatedRms(c.factor, c.pass_hz);
        const double stop = DecimatedRms(c.factor, c.stop_hz);
        // The input sine has an RMS of about 7071, so the pass tone may lose roughly 17 dB; the
        // stop tone must end at least 20 dB below it.
        EXPECT_GT(pass, 1000) << c.factor;
        EXPECT_LT(stop, 0.1 * pass) << c.factor;
    }
}

TEST(ClockdriftDetectorTest, StepwiseDrift)
{
    using Level = ClockdriftDetector::Level;
    struct Case {
        std::vector<int> delays;
        std::vector<Level> levels;
    };
    const Case cases[] = {
        {{10, 11, 12, 13}, {Level::kNone, Level::kNone, Level::kProbable, Level::kVerified}},
        {{11, 10, 12}, {Level::kNone, Level::kNone, Level::kProbable}},
        {{10, 11, 10}, {Level::kNone, Level::kNone, Level::kNone}},
        {{20, 19, 18, 17}, {Level::kNone, Level::kNone, Level::kProbable, Level::kVerified}},
    };
    for (const Case& c : cases) {
        // A fresh detector per case keeps one sequence's history out of the next.
        ClockdriftDetector detector;
        for (size_t i = 0; i < c.delays.size(); ++i) {
            detector.Update(c.delays[i]);
            EXPECT_EQ(detector.ClockdriftLevel(), c.levels[i]) << "step " << i;
        }
    }
    // A verdict stays until more than 7500 unchanged estimates.
    ClockdriftDetector detector;
    for (int d : {10, 11, 12, 13}) detector.Update(d);
    // The last 13 above was itself a change, so these are exactly 7500 unchanged estimates; the
    // single update after them crosses the limit.
    for (int i = 0; i < 7500; ++i) detector.Update(13);
    EXPECT_EQ(detector.ClockdriftLevel(), Level::kVerified);
    detector.Update(13);
    EXPECT_EQ(detector.ClockdriftLevel(), Level::kNone);
}

Block StereoBlock(float left, float right, size_t channels = 2)
{
    Block block(1, channels);
    std::fill(block.begin(0, 0), block.end(0, 0), left);
    // With one channel there is nothing to fill here and `right` is ignored.
    if (channels > 1) std::fill(block.begin(0, 1), block.end(0, 1), right);
    return block;
}

TEST(AlignmentMixerTest, Variants)
{
    std::array<float, kBlockSize> y;
    AlignmentMixer downmix(2, true, false, 0.f, false);
    downmix.ProduceOutput(StereoBlock(2.f, 4.f), y);
    EXPECT_FLOAT_EQ(y[0], 3.f);
    AlignmentMixer fixed(2, false, false, 0.f, false);
    fixed.ProduceOutput(StereoBlock(2.f, 4.f), y);
    EXPECT_FLOAT_EQ(y[0], 2.f);
    AlignmentMixer single(1, true, true, 0.f, false);  // one channel is always fixed
    single.ProduceOutput(StereoBlock(5.f, 0.f, 1), y);
    EXPECT_FLOAT_EQ(y[0], 5.f);

    // All energy in the right channel: selected once it exceeds twice the left's.
    AlignmentMixer adaptive(2, false, true, 100.f, true);
    adaptive.ProduceOutput(StereoBlock(0.f, 1000.f), y);
    EXPECT_FLOAT_EQ(y[0], 1000.f);
}

TEST(AlignmentMixerTest, GoodLeftRightSignalLimitsTheChoiceToTheFirstTwo)
{
    AlignmentMixer mixer(4, false, true, 100.f, true);
    std::array<float, kBlockSize> y;
    Block block(1, 4);
    // Channel 3 strongest first: it is chosen.
    for (size_t ch = 0; ch < 4; ++ch)
        std::fill(block.begin(0, ch), block.end(0, ch), ch == 3 ? 5000.f : (ch == 0 ? 200.f : 0.f));
    // Channel 1 stays silent, so once the choice narrows to the first two, channel 0 wins with 200
    // although channel 3 still plays at 5000.
    for (int i = 0; i < 10; ++i) mixer.ProduceOutput(block, y);
    EXPECT_FLOAT_EQ(y[0], 5000.f);
    // After 126 strong blocks in channel 0 only channels 0 and 1 count, and the choice moves back.
    for (int i = 0; i < 130; ++i) mixer.ProduceOutput(block, y);
    EXPECT_FLOAT_EQ(y[0], 200.f);
}

}  // namespace
}  // namespace zuv::aec3
