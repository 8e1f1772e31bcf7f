#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "AecState.h"
#include "EchoAudibility.h"
#include "FieldTrial.h"
#include "RenderDelayBuffer.h"
#include "RenderNarrowBandAnalyzer.h"
#include "ReverbModel.h"
#include "StationarityEstimator.h"
#include "Subtractor.h"
#include "SyntheticEcho.h"
#include "TransparentMode.h"

namespace zuv::aec3 {
namespace {

// Far end through a room into the linear stage and the state, as the echo remover drives them.
struct StateRun {
    std::vector<bool> initial_state;
    std::vector<bool> usable_linear;
    std::vector<float> erle_log2;
    int min_delay = -1;
    float erl_time_domain = 0.f;
};

// `at_block` runs where the echo remover reports an echo-path change: after the capture saturation.
StateRun RunState(const EchoCanceller3Config& config, size_t echo_delay, int seconds,
                  float render_level = 6000.f,
                  const std::function<void(AecState&, size_t block)>& at_block = {})
{
    const size_t n = static_cast<size_t>(seconds) * kNumBlocksPerSecond * kBlockSize;
    const auto render = test::SpeechLikeNoise(n, 21, render_level, true);  // every block active
    auto capture = test::Convolve(render, test::RoomResponse(echo_delay, 0.5f, 400, 22));
    test::AddNoise(&capture, 5.f, 23);
    auto buffer = RenderDelayBuffer::Create(config, 16000, 1);
    Subtractor subtractor(config, 1, 1, DetectOptimization());
    RenderNarrowBandAnalyzer analyzer(config);
    AecState state(config, 1);
    std::array<SubtractorOutput, 1> outputs;
    Block render_block(1, 1), capture_block(1, 1);
    Aec3Fft fft;
    buffer->AlignFromDelay(0);
    StateRun run;
    bool left_initial = false;
    for (size_t b = 0; b < n / kBlockSize; ++b) {
        std::copy_n(render.begin() + b * kBlockSize, kBlockSize, render_block.begin(0, 0));
        std::copy_n(capture.begin() + b * kBlockSize, kBlockSize, capture_block.begin(0, 0));
        buffer->Insert(render_block);
        buffer->PrepareCaptureProcessing();
        state.UpdateCaptureSaturation(false);
        if (at_block) at_block(state, b);
        if (!state.InitialState() && !left_initial) {
            subtractor.LeaveInitialState();
            left_initial = true;
        }
        analyzer.Update(*buffer->GetRenderBuffer(), size_t(state.MinDirectPathFilterDelay()));
        subtractor.Process(*buffer->GetRenderBuffer(), capture_block, analyzer, false, outputs);
        FftData Y;
        std::array<Spectrum65, 1> Y2, E2;
        fft.ZeroPaddedFft(capture_block.View(0, 0), Aec3Fft::Window::kHanning, &Y);
        Y.Spectrum(Aec3Optimization::kNone, Y2[0]);
        E2[0] = outputs[0].E2_refined;
        state.Update(std::nullopt, subtractor.FilterFrequencyResponses(), subtractor.FilterImpulseResponses(),
                     *buffer->GetRenderBuffer(), E2, Y2, outputs);
        run.initial_state.push_back(state.InitialState());
        run.usable_linear.push_back(state.UsableLinearEstimate());
        run.erle_log2.push_back(state.FullBandErleLog2());
    }
    run.min_delay = state.MinDirectPathFilterDelay();
    run.erl_time_domain = state.ErlTimeDomain();
    return run;
}

TEST(AecStateTest, JudgesAConvergedEchoPath)
{
    EchoCanceller3Config config;
    const auto run = RunState(config, 200, 8);
    const size_t blocks = run.initial_state.size();
    // The initial state ends after the configured seconds of strong render.
    size_t end_of_initial = 0;
    while (end_of_initial < blocks && run.initial_state[end_of_initial]) ++end_of_initial;
    EXPECT_NEAR(double(end_of_initial), config.filter.initial_state_seconds * kNumBlocksPerSecond, 5.0);
    // The linear estimate becomes usable and stays so.
    EXPECT_TRUE(run.usable_linear.back());
    size_t first_usable = 0;
    while (first_usable < blocks && !run.usable_linear[first_usable]) ++first_usable;
    EXPECT_GT(first_usable, 100u);  // never before 101 filter update blocks
    // Direct path at 200 samples behind the one block of buffer latency: filter block 2.
    EXPECT_EQ(run.min_delay, 2);
    // Full-band ERLE of at least 10 dB after convergence.
    EXPECT_GT(Log2TodB(run.erle_log2.back()), 10.f);
    EXPECT_LT(run.erl_time_domain, 1.f);  // the echo is weaker than the render
}

TEST(AecStateTest, ConservativeInitialPhaseLastsFiveSeconds)
{
    EchoCanceller3Config config;
    config.filter.conservative_initial_phase = true;
    config.filter.initial_state_seconds = 0.5f;  // ignored by the conservative phase
    const auto run = RunState(config, 200, 6);
    size_t end_of_initial = 0;
    while (end_of_initial < run.initial_state.size() && run.initial_state[end_of_initial]) ++end_of_initial;
    EXPECT_GE(end_of_initial, 1249u);
    EXPECT_LE(end_of_initial, 1260u);
}

TEST(AecStateTest, SaturatedCaptureBlocksDoNotShortenTheInitialState)
{
    EchoCanceller3Config config;
    constexpr size_t kSaturatedBlocks = kNumBlocksPerSecond;
    const auto run = RunState(config, 200, 4, 6000.f, [](AecState& state, size_t b) {
        if (b < kSaturatedBlocks) state.UpdateCaptureSaturation(true);
    });
    size_t end_of_initial = 0;
    while (end_of_initial < run.initial_state.size() && run.initial_state[end_of_initial]) ++end_of_initial;
    EXPECT_NEAR(double(end_of_initial),
                kSaturatedBlocks + config.filter.initial_state_seconds * kNumBlocksPerSecond, 5.0);
}

TEST(AecStateTest, SilentRenderKeepsTheInitialState)
{
    EchoCanceller3Config config;
    const auto run = RunState(config, 200, 3, 0.f);
    EXPECT_TRUE(run.initial_state.back());
    EXPECT_FALSE(run.usable_linear.back());
}

TEST(AecStateTest, EchoPathChangeResetsWhatItsKindAndKillSwitchesSay)
{
    using Delay = EchoPathVariability::DelayAdjustment;
    struct Case {
        const char* trials;
        bool gain_change;
        Delay delay_change;
        bool initial_again;    // back in the initial state
        bool usable_dropped;   // usable again only at the 51st update block after the change
        bool erle_restarted;   // ERLE at its minimum and held there for the start-up phase
    };
    const Case cases[] = {
        {"", false, Delay::kNewDetectedDelay, true, true, true},
        {"", false, Delay::kBufferFlush, true, true, true},
        {"", true, Delay::kNone, false, false, false},
        {"WebRTC-Aec3DeactivateInitialStateResetKillSwitch/Enabled/", false, Delay::kNewDetectedDelay, false,
         true, true},
        {"WebRTC-Aec3AecStateFullResetKillSwitch/Enabled/", false, Delay::kNewDetectedDelay, false, false,
         false},
        {"WebRTC-Aec3AecStateFullResetKillSwitch/Enabled/", true, Delay::kNewDetectedDelay, false, false,
         false},
    };
    constexpr size_t kChange = 4 * kNumBlocksPerSecond;  // well after convergence
    for (const Case& c : cases) {
        ASSERT_TRUE(rtc::field_trial::InitFieldTrialsFromString(c.trials));
        EchoCanceller3Config config;
        const float min_erle_log2 = FastApproxLog2f(config.erle.min + 0.001f);
        const auto run = RunState(config, 200, 7, 6000.f, [&](AecState& state, size_t b) {
            if (b == kChange) state.HandleEchoPathChange(EchoPathVariability(c.gain_change, c.delay_change, false));
        });
        const std::string label = std::string(c.trials) + (c.gain_change ? " gain" : "") + " delay " +
                                  std::to_string(static_cast<int>(c.delay_change));
        ASSERT_FALSE(run.initial_state[kChange - 1]) << label;
        ASSERT_TRUE(run.usable_linear[kChange - 1]) << label;
        EXPECT_EQ(run.initial_state[kChange], c.initial_again) << label;
        EXPECT_EQ(run.usable_linear[kChange + 49], !c.usable_dropped) << label;
        EXPECT_TRUE(run.usable_linear[kChange + 50]) << label;
        // A gain change restarts the ERLE without the start-up hold; it climbs again within 0.4 s.
        EXPECT_EQ(run.erle_log2[kChange + 100] == min_erle_log2, c.erle_restarted) << label;
        EXPECT_GT(run.erle_log2[kChange - 1], min_erle_log2) << label;
    }
    rtc::field_trial::InitFieldTrialsFromString("");
}

TEST(TransparentModeTest, FactoryFollowsConfigurationAndTrials)
{
    struct Case {
        const char* trials;
        bool bounded_erl;
        const char* kind;  // "none", "hmm", "legacy"
    };
    const Case cases[] = {
        {"", false, "legacy"},
        {"WebRTC-Aec3TransparentModeHmm/Enabled/", false, "hmm"},
        {"WebRTC-Aec3TransparentModeKillSwitch/Enabled/WebRTC-Aec3TransparentModeHmm/Enabled/", false,
         "none"},
        {"WebRTC-Aec3TransparentModeHmm/Enabled/", true, "none"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(rtc::field_trial::InitFieldTrialsFromString(c.trials));
        EchoCanceller3Config config;
        config.ep_strength.bounded_erl = c.bounded_erl;
        const auto mode = TransparentMode::Create(config);
        const std::string kind = !mode                                           ? "none"
                                 : dynamic_cast<TransparentModeHmm*>(mode.get()) ? "hmm"
                                                                                 : "legacy";
        EXPECT_EQ(kind, c.kind) << c.trials << " bounded " << c.bounded_erl;
    }
    rtc::field_trial::InitFieldTrialsFromString("");
}

TEST(TransparentModeTest, HmmActivatesOnlyWithoutCoarseConvergence)
{
    TransparentModeHmm hmm;
    for (int i = 0; i < 100000; ++i) hmm.Update(0, false, false, false, false, false, false);
    EXPECT_EQ(hmm.ProbabilityForTest(), 0.f) << "no active render: nothing moves";
    for (int i = 0; i < 100000; ++i) hmm.Update(0, false, true, true, false, true, false);
    EXPECT_FALSE(hmm.Active());
    int blocks = 0;
    while (!hmm.Active() && blocks < 1000000) {
        hmm.Update(0, false, false, false, false, true, false);
        ++blocks;
    }
    EXPECT_TRUE(hmm.Active());
    EXPECT_GT(hmm.ProbabilityForTest(), 0.95f);
    hmm.Reset();
    EXPECT_FALSE(hmm.Active());
}

TEST(TransparentModeTest, LegacyRules)
{
    EchoCanceller3Config config;
    LegacyTransparentMode legacy(config);
    // Converged blocks, then 60 diverged blocks push the non-converged run to 10000, so the next
    // non-converged block clears the converged count.
    for (int i = 0; i < 30; ++i) legacy.Update(10, false, true, true, false, true, false);
    EXPECT_EQ(legacy.NumConvergedBlocksForTest(), 30u);
    for (int i = 0; i < 60; ++i) legacy.Update(10, false, false, false, true, true, false);
    EXPECT_EQ(legacy.NonConvergedSequenceSizeForTest(), 10000u);
    legacy.Update(10, false, false, false, false, true, false);
    EXPECT_EQ(legacy.NumConvergedBlocksForTest(), 0u);

    // Strong render with no sane filter and no convergence: transparent after 6 s.
    LegacyTransparentMode fresh(config);
    int blocks = 0;
    while (!fresh.Active() && blocks < 5000) {
        fresh.Update(10, false, false, false, false, true, false);
        ++blocks;
    }
    EXPECT_EQ(blocks, 1501);
}

TEST(StationarityEstimatorTest, ConstantRenderTurnsStationaryAndHangoversCountDown)
{
    StationarityEstimator estimator;
    SpectrumBuffer spectra(30, 1);
    for (auto& slot : spectra.buffer) slot[0].fill(1000.f);
    const std::array<float, 65> no_reverb{};
    // The noise only accumulates for the first 20 blocks, from 10.
    for (int i = 0; i < 20; ++i) estimator.UpdateNoiseSpectrum(spectra.buffer[0]);
    EXPECT_FLOAT_EQ(estimator.NoiseSpectrumForTest()[3], 10.f + 1000.f);
    for (int i = 0; i < 600; ++i) estimator.UpdateNoiseSpectrum(spectra.buffer[0]);
    estimator.UpdateBandFlags(spectra, no_reverb, 5, 3);
    EXPECT_TRUE(estimator.IsBandStationary(3));
    EXPECT_TRUE(estimator.IsBlockStationary());

    // A loud bin makes its neighbours non-stationary, sets its own hangover and freezes the others.
    for (auto& slot : spectra.buffer) slot[0][20] = 1e9f;
    estimator.UpdateBandFlags(spectra, no_reverb, 5, 3);
    EXPECT_FALSE(estimator.IsBandStationary(19));
    EXPECT_FALSE(estimator.IsBandStationary(20));
    EXPECT_FALSE(estimator.IsBandStationary(21));
    EXPECT_TRUE(estimator.IsBandStationary(40));
    for (auto& slot : spectra.buffer) slot[0][20] = 1000.f;
    std::vector<bool> stationary_20;
    for (int i = 0; i < 13; ++i) {
        estimator.UpdateBandFlags(spectra, no_reverb, 5, 3);
        stationary_20.push_back(estimator.IsBandStationary(20));
    }
    // Twelve all-stationary blocks bring its hangover from 12 to 0.
    EXPECT_FALSE(stationary_20[10]);
    EXPECT_TRUE(stationary_20[11]);
}

// The echo audibility learns the render noise only from real render, and judges bands only once
// it may: after an external delay, or from the start when told to.
TEST(EchoAudibilityTest, StationarityNeedsRealRenderAndItsPermission)
{
    struct Case {
        const char* what;
        float amplitude;       // of uniform render noise
        bool at_init;          // judge bands from the start
        int delay_from_block;  // an external delay is reported from this block on (-1: never)
        bool stationary;       // the block after 1200 blocks
    } cases[] = {
        {"steady render, judged from the start", 1000.f, true, -1, true},
        {"judged only once a delay came, learnt before", 1000.f, false, 600, true},
        {"never judged", 1000.f, false, -1, false},
        {"delay reported before any render was seen: nothing learnt", 1000.f, false, 0, false},
        {"render below the level of real render: nothing learnt", 5.f, true, -1, false},
    };
    for (const Case& c : cases) {
        EchoCanceller3Config config;
        auto buffer = RenderDelayBuffer::Create(config, 16000, 1);
        buffer->AlignFromDelay(0);
        EchoAudibility audibility(c.at_init);
        const std::array<float, kFftLengthBy2Plus1> no_reverb{};
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-c.amplitude, c.amplitude);
        Block block(1, 1);
        for (int b = 0; b < 1200; ++b) {
            for (float& v : block.View(0, 0)) v = noise(random);
            buffer->Insert(block);
            buffer->PrepareCaptureProcessing();
            audibility.Update(*buffer->GetRenderBuffer(), no_reverb, 0, c.delay_from_block >= 0 && b >= c.delay_from_block);
        }
        EXPECT_EQ(audibility.IsBlockStationary(), c.stationary) << c.what;
        int bands = 0;
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) bands += audibility.IsBandStationary(k);
        EXPECT_EQ(bands == int(kFftLengthBy2Plus1), c.stationary) << c.what << ": " << bands << " bands";
    }
}

// The adaptive decay follows the energy decay of the filter's tail: r per tap is r^128 per block
// of power, approached from the configured start from above or below, falling at most 3 % per
// estimate.
TEST(ReverbDecayEstimatorTest, LearnsTheTailDecayOfTheFilter)
{
    auto learn = [](float start, float per_tap, std::vector<float>* trace) {
        EchoCanceller3Config config;
        config.ep_strength.default_len = -start;
        config.filter.refined.length_blocks = 24;
        ReverbDecayEstimator estimator(config);
        std::vector<float> h(24 * 64, 0.f);
        for (size_t i = 64; i < h.size(); ++i)
            h[i] = 0.5f * std::pow(per_tap, float(i - 64)) * (i % 2 ? 1.f : -1.f);
        for (int i = 0; i < 20000; ++i) {
            estimator.Update(h, 1.f, 1, true, false);
            if (trace) trace->push_back(estimator.Decay(false));
        }
        return estimator.Decay(false);
    };
    std::vector<float> trace;
    const std::pair<float, float> cases[] = {{0.9f, 0.995f}, {0.9f, 0.998f}, {0.9f, 0.999f}, {0.3f, 0.998f}};
    for (auto [start, per_tap] : cases) {
        const float expected = std::pow(per_tap, 128.f);
        EXPECT_NEAR(learn(start, per_tap, per_tap == 0.995f ? &trace : nullptr), expected, 0.01f)
            << "from " << start << ", " << per_tap << " per tap";
    }
    ASSERT_FALSE(trace.empty());
    for (size_t i = 1; i < trace.size(); ++i)
        ASSERT_GE(trace[i], 0.97f * trace[i - 1] - 1e-6f) << "fell more than 3 % at update " << i;
    EXPECT_LT(trace.back(), 0.9f) << "never moved from its start";

    // A stationary block teaches nothing.
    EchoCanceller3Config config;
    config.ep_strength.default_len = -0.9f;
    config.filter.refined.length_blocks = 24;
    ReverbDecayEstimator stationary(config);
    std::vector<float> h(24 * 64, 0.f);
    for (size_t i = 64; i < h.size(); ++i) h[i] = 0.5f * std::pow(0.995f, float(i - 64));
    for (int i = 0; i < 5000; ++i) stationary.Update(h, 1.f, 1, true, true);
    EXPECT_FLOAT_EQ(stationary.Decay(false), 0.9f);
}

TEST(ReverbModelTest, DecayAndModel)
{
    ReverbModel model;
    std::array<float, 65> power;
    power.fill(100.f);
    model.UpdateReverbNoFreqShaping(power, 1.f, 0.f);
    EXPECT_EQ(model.reverb()[0], 0.f) << "decay 0 leaves the model unchanged";
    model.UpdateReverbNoFreqShaping(power, 1.f, -0.5f);
    EXPECT_EQ(model.reverb()[0], 0.f);
    model.UpdateReverbNoFreqShaping(power, 2.f, 0.5f);
    EXPECT_FLOAT_EQ(model.reverb()[0], 100.f);

    // A fixed (non-negative) default length never adapts.
    EchoCanceller3Config config;
    ReverbDecayEstimator fixed(config);
    EXPECT_FLOAT_EQ(fixed.Decay(false), std::fabs(config.ep_strength.default_len));
    EXPECT_FLOAT_EQ(fixed.Decay(true), std::fabs(config.ep_strength.nearend_len));

    // An adaptive decay estimated from exponentially decaying filters stays in [0.02, 0.95].
    config.ep_strength.default_len = -0.9f;
    config.filter.refined.length_blocks = 24;
    ReverbDecayEstimator adaptive(config);
    std::vector<float> h(24 * 64, 0.f);
    for (size_t i = 64; i < h.size(); ++i)
        h[i] = 0.5f * std::pow(0.995f, float(i - 64)) * (i % 2 ? 1.f : -1.f);
    for (int i = 0; i < 5000; ++i) {
        adaptive.Update(h, 1.f, 1, true, false);
        ASSERT_GE(adaptive.Decay(false), 0.02f);
        ASSERT_LE(adaptive.Decay(false), 0.95f);
    }
    // Infeasible cases reset instead of updating: delay 0, a delay above L - 4, unusable, wrong length.
    const float before = adaptive.Decay(false);
    adaptive.Update(h, 1.f, 0, true, false);
    adaptive.Update(h, 1.f, 21, true, false);
    adaptive.Update(h, 1.f, 1, false, false);
    adaptive.Update(std::vector<float>(64, 0.f), 1.f, 1, true, false);
    EXPECT_EQ(adaptive.Decay(false), before);
}

TEST(EarlyReverbLengthEstimatorTest, NineSectionsReadNoFurtherThanFormed)
{
    // Nine formed sections: the tail range is empty and the last formed one stands in.
    ReverbDecayEstimator::EarlyReverbLengthEstimator estimator(15);  // 9 sections at most
    for (int block = 0; block < 14; ++block) {
        for (int i = 0; i < 64; ++i) estimator.Accumulate(-float(block), 1.f);
    }
    EXPECT_EQ(estimator.NumSectionsForTest(), 9);
    const int estimate = estimator.Estimate();
    EXPECT_GE(estimate, 0);
    EXPECT_LE(estimate, 9);
    // Fewer than nine: no estimate.
    ReverbDecayEstimator::EarlyReverbLengthEstimator short_estimator(12);
    for (int block = 0; block < 14; ++block) {
        for (int i = 0; i < 64; ++i) short_estimator.Accumulate(1.f, 1.f);
    }
    EXPECT_EQ(short_estimator.Estimate(), 0);
}

}  // namespace
}  // namespace zuv::aec3
