#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Aec3Fft.h"
#include "AecState.h"
#include "BlockProcessor.h"
#include "CoherencePostFilter.h"
#include "ComfortNoiseGenerator.h"
#include "FieldTrial.h"
#include "MetricsHistogram.h"
#include "NearendDetector.h"
#include "RenderDelayBuffer.h"
#include "RenderNarrowBandAnalyzer.h"
#include "ResidualEchoEstimator.h"
#include "RtcLog.h"
#include "SuppressionFilter.h"
#include "SuppressionGain.h"

// The suppression stages one by one: near-end detectors, comfort noise, the suppression filter,
// and the block processor's pass-through before any render.
namespace zuv::aec3 {
namespace {

using Spectrum = std::array<float, kFftLengthBy2Plus1>;

Spectrum Flat(float v)
{
    Spectrum s;
    s.fill(v);
    return s;
}

TEST(DominantNearendDetectorTest, TriggerAndHold)
{
    // Near end far above echo and noise in bins 1..15 makes a dominant block.
    const Spectrum nearend = Flat(1e6f), echo = Flat(1.f), noise = Flat(1.f), quiet = Flat(0.f);
    struct Case {
        int hold;
        std::vector<bool> expected;  // the dominant block, then two quiet ones
    };
    for (const Case& c : {Case{3, {true, true, false}}, Case{1, {false, false, false}}}) {
        EchoCanceller3Config::Suppressor::DominantNearendDetection config;
        config.trigger_threshold = 1;
        config.hold_duration = c.hold;
        DominantNearendDetector detector(config, 1);
        std::vector<bool> states;
        detector.Update({&nearend, 1}, {&echo, 1}, {&noise, 1}, false);
        states.push_back(detector.IsNearendState());
        for (int i = 0; i < 2; ++i) {
            detector.Update({&quiet, 1}, {&quiet, 1}, {&noise, 1}, false);
            states.push_back(detector.IsNearendState());
        }
        EXPECT_EQ(states, c.expected) << "hold " << c.hold;
    }
}

TEST(DominantNearendDetectorTest, InitialPhaseChannelsAndIgnoredBins)
{
    const Spectrum noise = Flat(1.f), echo = Flat(1.f);
    Spectrum nearend = Flat(1e6f);
    EchoCanceller3Config::Suppressor::DominantNearendDetection config;
    config.trigger_threshold = 2;
    config.hold_duration = 5;

    // In the initial state without use during the initial phase the trigger only falls.
    config.use_during_initial_phase = false;
    DominantNearendDetector initial(config, 1);
    for (int i = 0; i < 10; ++i) initial.Update({&nearend, 1}, {&echo, 1}, {&noise, 1}, true);
    EXPECT_FALSE(initial.IsNearendState());
    initial.Update({&nearend, 1}, {&echo, 1}, {&noise, 1}, false);
    EXPECT_FALSE(initial.IsNearendState());  // one block after it: the counter started from 0
    initial.Update({&nearend, 1}, {&echo, 1}, {&noise, 1}, false);
    EXPECT_TRUE(initial.IsNearendState());

    // Either of two channels in the near-end state is enough; bins 0 and 16..64 play no part.
    config.use_during_initial_phase = true;
    DominantNearendDetector two(config, 2);
    Spectrum loud_echo_outside = Flat(1.f);
    loud_echo_outside[0] = 1e12f;
    for (size_t k = 16; k < kFftLengthBy2Plus1; ++k) loud_echo_outside[k] = 1e12f;
    const Spectrum silent = Flat(0.f);
    const std::array<Spectrum, 2> nearends = {silent, nearend}, echoes = {echo, loud_echo_outside},
                                  noises = {noise, noise};
    for (int i = 0; i < 2; ++i) two.Update(nearends, echoes, noises, false);
    EXPECT_TRUE(two.IsNearendState());
}

TEST(SubbandNearendDetectorTest, RegionsAreInclusiveAtBothEnds)
{
    EchoCanceller3Config::Suppressor::SubbandNearendDetection config;
    config.subband1 = {1, 3};
    config.subband2 = {10, 12};
    config.nearend_threshold = 1.f;
    config.snr_threshold = 1.f;
    const Spectrum noise = Flat(0.5f);
    struct Case {
        size_t bin;
        float power;
        bool nearend;
    };
    // Region 1 holds 1 everywhere (above the noise); the case adds power at one bin.
    for (const Case c : {Case{12, 10.f, true}, Case{10, 10.f, true}, Case{13, 10.f, false},
                         Case{9, 10.f, false}, Case{1, 10.f, false}, Case{3, 10.f, false}}) {
        SubbandNearendDetector detector(config, 1);
        Spectrum nearend = Flat(0.f);
        for (size_t k = 1; k <= 3; ++k) nearend[k] = 1.f;
        nearend[c.bin] += c.power;
        detector.Update({&nearend, 1}, {&noise, 1}, {&noise, 1}, false);
        EXPECT_EQ(detector.IsNearendState(), c.nearend) << "bin " << c.bin;
    }
    // Comfort noise above region 1's power keeps the state false whatever region 2 holds.
    SubbandNearendDetector detector(config, 1);
    Spectrum nearend = Flat(0.f);
    for (size_t k = 1; k <= 3; ++k) nearend[k] = 1.f;
    nearend[11] = 1e6f;
    const Spectrum loud_noise = Flat(2.f);
    detector.Update({&nearend, 1}, {&loud_noise, 1}, {&loud_noise, 1}, false);
    EXPECT_FALSE(detector.IsNearendState());
}

TEST(ComfortNoiseGeneratorTest, DeterministicSaturationAndEdgeBins)
{
    const EchoCanceller3Config config;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> power(1e3f, 1e6f);
    std::vector<Spectrum> capture(200);
    for (auto& s : capture)
        for (float& v : s) v = power(rng);

    const auto run = [&](bool saturated, std::vector<FftData>* lower, std::vector<FftData>* upper) {
        ComfortNoiseGenerator cng(config, Aec3Optimization::kNone, 1);
        lower->assign(1, FftData{});
        upper->assign(1, FftData{});
        for (const auto& s : capture) cng.Compute(saturated, {&s, 1}, *lower, *upper);
        return cng.SeedForTest();
    };
    std::vector<FftData> l1, u1, l2, u2;
    EXPECT_EQ(run(false, &l1, &u1), run(false, &l2, &u2));
    EXPECT_EQ(l1[0].re, l2[0].re);
    EXPECT_EQ(u1[0].im, u2[0].im);
    for (const auto* noise : {&l1[0], &u1[0]}) {
        EXPECT_EQ(noise->re[0], 0.f);
        EXPECT_EQ(noise->re[kFftLengthBy2], 0.f);
    }
    // One block advances the generator once per bin 1..63.
    {
        ComfortNoiseGenerator cng(config, Aec3Optimization::kNone, 1);
        std::vector<FftData> lower(1), upper(1);
        cng.Compute(false, {&capture[0], 1}, lower, upper);
        uint32_t seed = 42;
        for (int i = 0; i < 63; ++i) seed = (seed * 69069u + 1u) & 0x7FFFFFFFu;
        EXPECT_EQ(cng.SeedForTest(), seed);
    }
    // Saturated capture from the start: no estimate, no noise.
    run(true, &l1, &u1);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        ASSERT_EQ(l1[0].re[k], 0.f) << k;
        ASSERT_EQ(l1[0].im[k], 0.f) << k;
    }
}

struct FilterRun {
    std::vector<float> input, band0;
    std::vector<std::vector<float>> upper;
};

// Feeds blocks of a tone through the suppression filter with one gain everywhere.
FilterRun RunSuppressionFilter(int rate, float gain, float noise_level)
{
    SuppressionFilter filter(Aec3Optimization::kNone, rate, 1);
    Aec3Fft fft;
    const size_t bands = NumBandsForRate(rate);
    Block block(bands, 1);
    std::array<float, kBlockSize> old{};
    std::vector<FftData> E(1), noise(1), noise_high(1);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        noise[0].re[k] = (k == 0 || k == kFftLengthBy2) ? 0.f : noise_level;
        noise[0].im[k] = 0.f;
    }
    noise_high[0].Clear();
    FilterRun run;
    run.upper.resize(bands);
    for (int b = 0; b < 20; ++b) {
        std::array<float, kBlockSize> x;
        for (size_t i = 0; i < kBlockSize; ++i) x[i] = 1000.f * std::sin(0.3f * float(b * kBlockSize + i));
        fft.PaddedFft(x, old, Aec3Fft::Window::kSqrtHanning, &E[0]);
        old = x;
        for (size_t band = 0; band < bands; ++band)
            for (size_t i = 0; i < kBlockSize; ++i) block.begin(band, 0)[i] = band == 0 ? x[i] : 500.f;
        filter.ApplySuppression(noise, noise_high, Flat(gain), 1.f, E, &block);
        run.input.insert(run.input.end(), x.begin(), x.end());
        run.band0.insert(run.band0.end(), block.begin(0, 0), block.end(0, 0));
        for (size_t band = 1; band < bands; ++band)
            run.upper[band].insert(run.upper[band].end(), block.begin(band, 0), block.end(band, 0));
    }
    return run;
}

TEST(SuppressionFilterTest, UnitGainDelaysZeroGainGivesNoiseUpperBandsSilent)
{
    // Gain 1 without comfort noise gives band 0 back one block later.
    const auto pass = RunSuppressionFilter(16000, 1.f, 0.f);
    for (size_t i = 2 * kBlockSize; i < pass.band0.size(); ++i)
        ASSERT_NEAR(pass.band0[i], pass.input[i - kBlockSize], 0.05f) << i;

    // Gain 0 leaves only the comfort noise: no trace of the tone, and the noise is there.
    const auto muted = RunSuppressionFilter(16000, 0.f, 200.f);
    const auto silent = RunSuppressionFilter(16000, 0.f, 0.f);
    double noise_energy = 0;
    for (size_t i = 2 * kBlockSize; i < muted.band0.size(); ++i) {
        ASSERT_EQ(silent.band0[i], 0.f) << i;
        noise_energy += double(muted.band0[i]) * muted.band0[i];
    }
    EXPECT_GT(noise_energy, 0.0);

    // At 48 kHz the bands above 8 kHz are silent whatever their gain.
    const auto wide = RunSuppressionFilter(48000, 1.f, 0.f);
    for (size_t band = 1; band < 3; ++band)
        for (const float v : wide.upper[band]) ASSERT_EQ(v, 0.f) << band;
}

TEST(SuppressionGainTest, GainsStayInRangeAndLogOnlyAtEverySixteenthBin)
{
    const EchoCanceller3Config config;
    const AecState aec_state(config, 1);
    const RenderNarrowBandAnalyzer analyzer(config);
    const Block render(1, 1);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> power(0.f, 1e7f);

    // No residual echo: the minimum gain is 1, so every bin passes.
    {
        SuppressionGain gain(config, Aec3Optimization::kNone, 16000, 1);
        const Spectrum nearend = Flat(1e6f), zero = Flat(0.f), noise = Flat(10.f);
        std::array<float, kFftLengthBy2Plus1> G;
        float high = 0.f;
        for (int b = 0; b < 5; ++b) {
            gain.UpdateNearendState({&nearend, 1}, {&zero, 1}, {&zero, 1}, {&noise, 1}, render);
            gain.ComputeGains({&nearend, 1}, {&zero, 1}, {&zero, 1}, {&noise, 1}, analyzer, aec_state, render,
                              false, false, &high, &G);
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) ASSERT_EQ(G[k], 1.f) << b << " bin " << k;
            EXPECT_EQ(high, 1.f);  // one band: the high-band gain is 1
        }
    }

    // Random spectra: gains in [0, 1], bins 0 and 1 equal; with logging asked for, only the bins
    // 0, 16, 32, 48 and 64 log.
    std::vector<std::string> lines;
    rtc::SetLogSink([&](rtc::LogSeverity, const std::string& line) { lines.push_back(line); });
    SuppressionGain gain(config, Aec3Optimization::kNone, 16000, 1);
    for (int b = 0; b < 200; ++b) {
        Spectrum nearend, echo, residual, noise;
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            nearend[k] = power(rng);
            echo[k] = power(rng);
            residual[k] = power(rng);
            noise[k] = power(rng) * 1e-3f;
        }
        std::array<float, kFftLengthBy2Plus1> G;
        float high = 0.f;
        gain.UpdateNearendState({&nearend, 1}, {&residual, 1}, {&residual, 1}, {&noise, 1}, render);
        gain.ComputeGains({&nearend, 1}, {&echo, 1}, {&residual, 1}, {&noise, 1}, analyzer, aec_state, render,
                          false, b == 199, &high, &G);
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            ASSERT_GE(G[k], 0.f) << b << " bin " << k;
            ASSERT_LE(G[k], 1.f) << b << " bin " << k;
        }
        ASSERT_EQ(G[0], G[1]) << b;
    }
    rtc::SetLogSink({});
    std::vector<std::string> bins;
    for (const auto& line : lines) {
        const size_t at = line.find("GainToNoAudibleEcho. k:");
        if (at != std::string::npos) bins.push_back(line.substr(at + 23, line.find(',', at) - at - 23));
    }
    EXPECT_EQ(bins, (std::vector<std::string>{"0", "16", "32", "48", "64"}));
}

// A tone that stands alone in the render spectrum closes the upper bands only when it lies
// above bin 55 (6875 Hz).
// Narrow-band render, on a one-slot render ring set by hand: a peak held for more than five
// blocks masks five bins around it and one block without it clears that; without a delay
// estimate nothing is masked; a strong peak needs a bin above 0 and an amplitude above 100,
// and is forgotten after the freeze duration plus one block.
TEST(RenderNarrowBandAnalyzerTest, CountersMaskAndStrongPeak)
{
    const EchoCanceller3Config config;
    struct Case {
        const char* name;
        int bin;
        float amplitude;
        bool with_delay;
        int blocks;
        bool masked;
        std::optional<int> peak;
    };
    const Case cases[] = {
        {"tone", 20, 10000.f, true, 6, true, 20},
        {"five blocks", 20, 10000.f, true, 5, false, 20},
        {"no delay estimate", 20, 10000.f, false, 8, false, 20},
        {"quiet tone", 20, 100.f, true, 6, true, std::nullopt},
        {"dc", 0, 10000.f, true, 6, false, std::nullopt},
    };
    for (const Case& c : cases) {
        BlockBuffer blocks(1, 1, 1);
        SpectrumBuffer spectra(1, 1);
        FftBuffer ffts(1, 1);
        const RenderBuffer render(&blocks, &spectra, &ffts);
        RenderNarrowBandAnalyzer analyzer(config);
        const std::optional<size_t> delay = c.with_delay ? std::optional<size_t>(0) : std::nullopt;
        auto feed = [&](bool tone) {
            spectra.buffer[0][0].fill(1.f);
            if (tone) spectra.buffer[0][0][c.bin] = 1000.f;
            for (float& v : blocks.buffer[0].View(0, 0)) v = tone ? c.amplitude : 0.f;
            analyzer.Update(render, delay);
        };
        auto maskedAround = [&] {
            Spectrum v = Flat(1.f);
            analyzer.MaskNarrowBands(v);
            Spectrum expected = Flat(1.f);
            if (c.bin >= 2)
                for (int k = c.bin - 2; k <= c.bin + 2; ++k) expected[k] = 0.f;
            return v == expected && v != Flat(1.f);
        };
        for (int b = 0; b < c.blocks; ++b) feed(true);
        EXPECT_EQ(maskedAround(), c.masked) << c.name;
        EXPECT_EQ(analyzer.StrongPeakBin(), c.peak) << c.name;

        feed(false);
        Spectrum v = Flat(1.f);
        analyzer.MaskNarrowBands(v);
        EXPECT_EQ(v, Flat(1.f)) << c.name << ": one block without the peak";
        if (!c.peak) continue;
        for (int b = 1; b < static_cast<int>(config.filter.refined.length_blocks); ++b) feed(false);
        EXPECT_EQ(analyzer.StrongPeakBin(), c.peak) << c.name << ": kept for the freeze duration";
        feed(false);
        EXPECT_EQ(analyzer.StrongPeakBin(), std::nullopt) << c.name << ": forgotten one block later";
    }
}

// The non-linear echo model (a new echo canceller state has no usable linear filter), without
// its reverberation term: R2 = (render power - stationary gate slope x noise floor) x gain^2.
// The floor follows a lower render at once, holds for the configured blocks, then rises by
// 10 % per block but never stays below its minimum; the low-gain trial makes the gain 0.1.
TEST(ResidualEchoEstimatorTest, NonLinearModelFollowsTheRenderNoiseFloor)
{
    EchoCanceller3Config config;
    config.echo_model.model_reverb_in_nonlinear_mode = false;
    const auto& m = config.echo_model;
    for (const auto& [trials, gain2] : {std::pair{"", 1.f},
                                        std::pair{"WebRTC-Aec3UseLowEarlyReflectionsDefaultGain/Enabled/", 0.01f}}) {
        ASSERT_TRUE(rtc::field_trial::InitFieldTrialsFromString(trials));
        const AecState aec_state(config, 1);
        ASSERT_FALSE(aec_state.UsableLinearEstimate());
        ResidualEchoEstimator estimator(config, 1);
        rtc::field_trial::InitFieldTrialsFromString("");
        BlockBuffer blocks(30, 1, 1);
        SpectrumBuffer spectra(30, 1);
        FftBuffer ffts(30, 1);
        const RenderBuffer render(&blocks, &spectra, &ffts);
        const Spectrum zero = Flat(0.f);
        auto estimate = [&](float power) {
            for (auto& slot : spectra.buffer) slot[0].fill(power);
            Spectrum R2, R2u;
            estimator.Estimate(aec_state, render, {&zero, 1}, {&zero, 1}, false, {&R2, 1}, {&R2u, 1});
            EXPECT_EQ(R2, R2u);
            return R2[10];
        };
        const float loud = 1e8f;
        auto expected = [&](float floor) { return std::max(0.f, loud - m.stationary_gate_slope * floor) * gain2; };
        // The hold starts run out: the first block already raises the floor from its minimum.
        EXPECT_FLOAT_EQ(estimate(loud), expected(1.1f * m.min_noise_floor_power)) << trials;
        EXPECT_FLOAT_EQ(estimate(1e6f), 0.f) << trials;  // below the floor: it takes that value
        for (size_t b = 0; b < m.noise_floor_hold; ++b)
            EXPECT_FLOAT_EQ(estimate(loud), expected(1e6f)) << trials << " held, block " << b;
        EXPECT_FLOAT_EQ(estimate(loud), expected(m.min_noise_floor_power)) << trials << ": not below the minimum";
        EXPECT_FLOAT_EQ(estimate(loud), expected(1.1f * m.min_noise_floor_power)) << trials << ": then 10 % up";
    }
}

TEST(SuppressionGainTest, OnlyANarrowRenderPeakAboveBin55ClosesTheUpperBands)
{
    const EchoCanceller3Config config;
    const AecState aec_state(config, 1);
    for (const auto& [bin, expected] : {std::pair{55, 1.f}, std::pair{56, 0.001f}}) {
        auto delay_buffer = RenderDelayBuffer::Create(config, 32000, 1);
        RenderNarrowBandAnalyzer analyzer(config);
        Block tone(2, 1);
        int n = 0;
        for (int b = 0; b < 20; ++b) {
            for (float& v : tone.View(0, 0))
                v = 10000.f * std::sin(2.f * static_cast<float>(M_PI) * bin * 125.f * n++ / 16000.f);
            delay_buffer->Insert(tone);
            delay_buffer->PrepareCaptureProcessing();
            analyzer.Update(*delay_buffer->GetRenderBuffer(), 0);
        }
        ASSERT_EQ(analyzer.StrongPeakBin(), std::optional<int>(bin));

        SuppressionGain gain(config, Aec3Optimization::kNone, 32000, 1);
        const Spectrum nearend = Flat(1e6f), zero = Flat(0.f), noise = Flat(10.f);
        const Block quiet(2, 1);
        std::array<float, kFftLengthBy2Plus1> G;
        float high = 0.f;
        gain.UpdateNearendState({&nearend, 1}, {&zero, 1}, {&zero, 1}, {&noise, 1}, quiet);
        gain.ComputeGains({&nearend, 1}, {&zero, 1}, {&zero, 1}, {&noise, 1}, analyzer, aec_state, quiet,
                          false, false, &high, &G);
        EXPECT_FLOAT_EQ(high, expected) << "bin " << bin;
    }
}

TEST(CoherencePostFilterTest, LoudRenderIntoASilentMicrophoneMeansAHeadset)
{
    std::vector<std::string> lines;
    rtc::SetLogSink([&](rtc::LogSeverity, const std::string& line) { lines.push_back(line); });
    CoherencePostFilter filter([] { return int64_t{0}; });
    FftData X, Y, E;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        X.re[k] = 1e4f;
        X.im[k] = 0.f;
    }
    Y.Clear();
    const Spectrum N2 = Flat(0.f), Y2 = Flat(0.f);
    Spectrum E2, S2, R2;
    size_t switched_at = 0;
    const auto block = [&](size_t n, bool saturated) {
        filter.ObserveCapture(Y2);
        E.Clear();
        filter.Process({X, Y, N2, Y2, n, saturated}, &E, &E2, &S2, &R2);
        filter.Bookkeeping(&R2);
    };
    for (size_t n = 1; n <= 400 && switched_at == 0; ++n) {
        block(n, false);
        if (filter.HeadsetMode()) switched_at = n;
    }
    // Six hits of 26 candidate blocks each, all within 10 s.
    EXPECT_GE(switched_at, 6u * 26u);
    EXPECT_LE(switched_at, 6u * 26u + 50u);
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.rfind("mic device judge to head set: 1", 0) == 0; }),
              1);
    // A saturated capture block returns to the loudspeaker at once, and says so.
    block(switched_at + 1, true);
    rtc::SetLogSink({});
    EXPECT_FALSE(filter.HeadsetMode());
    EXPECT_EQ(lines.back(), "SaturatedCapture, mic device set to speak mode.");
}

TEST(BlockProcessorTest, CaptureBeforeAnyRenderPassesUnchangedAndHistogramsStartAtZero)
{
    rtc::metrics::Reset();
    const EchoCanceller3Config config;
    auto processor = BlockProcessor::Create(config, 16000, 1, 1);
    Block capture(1, 1);
    for (int b = 0; b < 10; ++b) {
        for (size_t i = 0; i < kBlockSize; ++i) capture.begin(0, 0)[i] = float(b * 100 + int(i));
        const Block input = capture;
        processor->ProcessCapture(false, false, nullptr, &capture);
        ASSERT_TRUE(std::equal(capture.begin(0, 0), capture.end(0, 0), input.begin(0, 0))) << b;
    }
    // 2500 blocks of render and capture without overrun: both buffering histograms record 0.
    Block render(1, 1);
    for (int b = 0; b < 2500; ++b) {
        for (size_t i = 0; i < kBlockSize; ++i)
            render.begin(0, 0)[i] = 300.f * std::sin(0.2f * float(b * kBlockSize + i));
        processor->BufferRender(render);
        processor->ProcessCapture(false, false, nullptr, &capture);
    }
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.RenderOverruns", 0), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.RenderUnderruns", 0), 1);
}

TEST(BlockProcessorTest, OverrunCountsSkippedBlocksAndExternalDelayWaitsForItsReport)
{
    std::vector<std::string> lines;
    rtc::SetLogSink([&](rtc::LogSeverity, const std::string& line) { lines.push_back(line); });
    Block render(1, 1), capture(1, 1);
    const auto fill = [](Block* block, int seed) {
        for (size_t i = 0; i < kBlockSize; ++i)
            block->begin(0, 0)[i] = 3000.f * std::sin(0.37f * float(seed * int(kBlockSize) + int(i)));
    };
    {
        auto processor = BlockProcessor::Create(EchoCanceller3Config(), 16000, 1, 1);
        for (int b = 0; b < 3; ++b) processor->ProcessCapture(false, false, nullptr, &capture);
        processor->BufferRender(render);
        processor->ProcessCapture(false, false, nullptr, &capture);
        processor->ProcessCapture(false, false, nullptr, &capture);
        // Render with no capture until the buffer overruns.
        lines.clear();
        for (int b = 0;
             b < 1000 && std::count(lines.begin(), lines.end(), "Overrun event. Reset buffer delays.") == 0;
             ++b)
            processor->BufferRender(render);
        lines.clear();
        processor->ProcessCapture(false, false, nullptr, &capture);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reset due to render buffer overrun at block  6"),
                  1);
        lines.clear();
        processor->BufferRender(render);
        processor->ProcessCapture(false, false, nullptr, &capture);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("Reset due to", 0) == 0; }),
                  0);
    }
    rtc::SetLogSink({});
    // With the external delay, the echo remover waits for the first reported delay.
    EchoCanceller3Config config;
    config.delay.use_external_delay_estimator = true;
    auto processor = BlockProcessor::Create(config, 16000, 1, 1);
    bool changed = false;
    for (int b = 0; b < 400; ++b) {
        if (b == 200) processor->SetAudioBufferDelay(40);
        fill(&render, b);
        fill(&capture, b + 7);
        const Block input = capture;
        processor->BufferRender(render);
        processor->ProcessCapture(false, false, nullptr, &capture);
        const bool same = std::equal(capture.begin(0, 0), capture.end(0, 0), input.begin(0, 0));
        if (b < 200) {
            ASSERT_TRUE(same) << b;
        }
        changed = changed || !same;
    }
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace zuv::aec3
