/*
 * Checks the adaptive FIR filter and the two gain calculators that drive it, using synthetic
 * spectra in place of audio. Gains are either made up from a seed and fed straight to Adapt, or
 * computed from chosen power and error spectra and compared with hand-worked values. Filter and
 * gain are thus tested apart, never in a closed loop. The gain objects keep state between calls,
 * so the order and number of Compute calls decide what each check sees.
 */
#include <gtest/gtest.h>

#include <random>

#include "AdaptiveFirFilter.h"
#include "FilterUpdateGains.h"
#include "RenderNarrowBandAnalyzer.h"
#include "SubtractorOutput.h"

namespace zuv::aec3 {
namespace {

// A render view over rings with random spectra.
struct RandomRender {
    explicit RandomRender(size_t channels = 1)
        : blocks(20, 1, channels), spectra(20, channels), ffts(20, channels), view(&blocks, &spectra, &ffts)
    {
        // The fixed seed gives each RandomRender with the same channel count the same spectra, so
        // results can be compared between runs.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> dist(-1000.f, 1000.f);
        for (auto& slot : ffts.buffer) {
            for (FftData& X : slot) {
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                    X.re[k] = dist(rng);
                    // Bins 0 and 64 of a 128-point transform of real samples have no imaginary
                    // part, so random values there would describe a signal that can't exist.
                    X.im[k] = k == 0 || k == 64 ? 0.f : dist(rng);
                }
            }
        }
        // With 20 slots, a walk of 8 partitions from 17 passes slot 19 and goes on at 0.
        ffts.read = 17;  // the filter walk wraps
    }
    BlockBuffer blocks;
    SpectrumBuffer spectra;
    FftBuffer ffts;
    // Must stay the last member: its initializer takes the addresses of the three rings, and
    // members are built in declaration order.
    RenderBuffer view;
};

// Gains stay within 1e-6 because render values reach 1000: each product of two components is then
// at most 0.001, which keeps the filter small. The seed makes a gain repeatable.
FftData RandomGain(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1e-6f, 1e-6f);
    FftData G;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        G.re[k] = dist(rng);
        G.im[k] = k == 0 || k == 64 ? 0.f : dist(rng);
    }
    return G;
}

TEST(AdaptiveFirFilterTest, KernelFamiliesAgree)
{
    RandomRender render(2);
    // The plain form comes first because the comparison below takes index 0 as its reference. AVX2
    // is added only where the processor has it, since running its kernels elsewhere would crash
    // the test.
    std::vector<Aec3Optimization> forms = {Aec3Optimization::kNone, Aec3Optimization::kSse2};
    if (DetectOptimization() == Aec3Optimization::kAvx2) forms.push_back(Aec3Optimization::kAvx2);
    std::vector<FftData> estimates;
    std::vector<std::array<float, 65>> erls;
    for (const auto form : forms) {
        // Each form starts from a new filter and gets the same ten gains, so a difference in the
        // results can come only from the kernels.
        AdaptiveFirFilter filter(8, 8, 250, 2, form);
        for (unsigned i = 0; i < 10; ++i) filter.Adapt(render.view, RandomGain(i));
        FftData S;
        filter.Filter(render.view, &S);
        estimates.push_back(S);
        std::vector<std::array<float, 65>> H2;
        H2.reserve(8);
        filter.ComputeFrequencyResponse(&H2);
        std::array<float, 65> erl;
        ComputeErl(form, H2, erl);
        erls.push_back(erl);
    }
    for (size_t f = 1; f < forms.size(); ++f) {
        for (size_t k = 0; k < 65; ++k) {
            // The tolerance is relative with a floor: a reference of 500 allows 0.501, and one
            // near 0 still allows 0.001, where a purely relative bound would demand equality.
            EXPECT_NEAR(estimates[f].re[k], estimates[0].re[k], 1e-3f * (1 + std::fabs(estimates[0].re[k])));
            EXPECT_NEAR(estimates[f].im[k], estimates[0].im[k], 1e-3f * (1 + std::fabs(estimates[0].im[k])));
            EXPECT_NEAR(erls[f][k], erls[0][k], 1e-3f * (1e-9f + erls[0][k]));
        }
    }
}

TEST(AdaptiveFirFilterTest, SizeChangesAndEchoPathChange)
{
    RandomRender render;
    AdaptiveFirFilter filter(6, 6, 4, 1, Aec3Optimization::kNone);
    for (unsigned i = 0; i < 12; ++i) filter.Adapt(render.view, RandomGain(i));
    // A copy, since the calls below change the filter and the checks need the values from before.
    const auto all = filter.GetFilter();

    // Shrinking keeps the partitions beyond the new size in memory.
    filter.SetSizePartitions(2, true);
    EXPECT_EQ(filter.SizePartitions(), 2u);
    EXPECT_EQ(filter.GetFilter()[4][0].re, all[4][0].re);
    // The echo-path change zeroes only those, not the ones in use.
    filter.HandleEchoPathChange();
    EXPECT_EQ(filter.GetFilter()[1][0].re, all[1][0].re);
    EXPECT_EQ(filter.GetFilter()[4][0].re, FftData().re);

    // A gradual change reaches its target after the duration in calls of Adapt.
    filter.SetSizePartitions(6, false);
    std::vector<size_t> sizes;
    for (int i = 0; i < 5; ++i) {
        // A zero gain leaves just the size change at work. Going from 2 to 6 over a duration of 4
        // adds one partition a call, giving 3, 4, 5, 6, and the fifth call stays at 6.
        filter.Adapt(render.view, FftData());
        sizes.push_back(filter.SizePartitions());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 4, 5, 6, 6}));

    // Scaling multiplies every partition up to the maximum.
    const auto before = filter.GetFilter();
    filter.ScaleFilter(0.5f);
    EXPECT_FLOAT_EQ(filter.GetFilter()[0][0].re[3], 0.5f * before[0][0].re[3]);
}

TEST(AdaptiveFirFilterTest, ConstraintKeepsEachPartitionTo64Taps)
{
    RandomRender render;
    AdaptiveFirFilter filter(1, 1, 1, 1, Aec3Optimization::kNone);
    std::vector<float> impulse_response(64, 0.f);
    filter.Adapt(render.view, RandomGain(1), &impulse_response);  // one partition: constrained every block
    Aec3Fft fft;
    std::array<float, 128> h;
    fft.Ifft(filter.GetFilter()[0][0], &h);
    // A partition holds 64 taps in a 128-point transform, so the second half must be zero once the
    // constraint has run.
    for (size_t i = 64; i < 128; ++i) EXPECT_NEAR(h[i], 0.f, 1e-9f) << i;
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(h[i] / 64.f, impulse_response[i], 1e-9f + 1e-4f * std::fabs(impulse_response[i]));
}

TEST(FilterUpdateGainTest, CoarseGainRules)
{
    const EchoCanceller3Config config;
    RenderNarrowBandAnalyzer analyzer(config);
    CoarseFilterUpdateGain gain({4, 0.5f, 100.f}, 10);
    std::array<float, 65> X2;
    X2.fill(1000.f);
    // The step needs power above the gate, not equal to it: 100 against a gate of 100 gives zero
    // gain.
    X2[7] = 100.f;  // at the gate: no step
    FftData E;
    for (size_t k = 0; k < 65; ++k) E.re[k] = E.im[k] = 2.f;
    FftData G;
    std::vector<bool> zero;
    for (int i = 0; i < 6; ++i) {
        gain.Compute(X2, analyzer, E, 4, false, &G);
        zero.push_back(G.re[3] == 0.f);
    }
    // Zero for the first (filter size) calls.
    EXPECT_EQ(zero, (std::vector<bool>{true, true, true, true, false, false}));
    // Rate over power times error: 0.5 / 1000 * 2 = 0.001.
    EXPECT_FLOAT_EQ(G.re[3], 0.5f / 1000.f * 2.f);
    EXPECT_EQ(G.re[7], 0.f);
    // Saturation gives zero without restarting the count.
    gain.Compute(X2, analyzer, E, 4, true, &G);
    EXPECT_EQ(G.re[3], 0.f);
    // A restarted count would give four more zero gains, so a non-zero gain right away shows that
    // it kept running.
    gain.Compute(X2, analyzer, E, 4, false, &G);
    EXPECT_NE(G.re[3], 0.f);
}

TEST(FilterUpdateGainTest, RefinedGainHErrorStaysInItsRange)
{
    const EchoCanceller3Config config;
    RenderNarrowBandAnalyzer analyzer(config);
    const EchoCanceller3Config::Filter::RefinedConfiguration refined{4, 0.001f, 0.1f, 0.01f, 2.f, 50.f};
    RefinedFilterUpdateGain gain(refined, 10);
    SubtractorOutput output;
    output.E2_refined.fill(10.f);
    output.E2_coarse.fill(20.f);
    // The imaginary parts are left alone and the real error is positive, which is why a working
    // bin can be checked with a simple greater-than.
    for (size_t k = 0; k < 65; ++k) output.E_refined.re[k] = 1.f;
    std::array<float, 65> X2, erl;
    X2.fill(1e4f);
    X2[9] = 10.f;  // below the gate
    erl.fill(1e5f);
    FftData G;
    for (int i = 0; i < 4; ++i) {
        gain.Compute(X2, analyzer, output, erl, 4, false, false, &G);
        EXPECT_EQ(G.re[0], 0.f) << "zero for the first (size) calls";
    }
    for (int i = 0; i < 50; ++i) {
        // The last flag is true for even i, so the range check meets both of its values in turn.
        gain.Compute(X2, analyzer, output, erl, 4, false, i % 2 == 0, &G);
        for (const float h : gain.HErrorForTest()) {
            EXPECT_GE(h, refined.error_floor);
            EXPECT_LE(h, refined.error_ceil);
        }
    }
    EXPECT_EQ(G.re[9], 0.f);
    // Bin 10 has power 1e4, well over the gate of 50, while its neighbour 9 has just 10.
    EXPECT_GT(G.re[10], 0.f);
    // A delay change restarts the error estimate and the zero-gain period.
    gain.HandleEchoPathChange(
        EchoPathVariability(false, EchoPathVariability::DelayAdjustment::kNewDetectedDelay, false));
    gain.Compute(X2, analyzer, output, erl, 4, false, false, &G);
    EXPECT_EQ(G.re[10], 0.f);
}

}  // namespace
}  // namespace zuv::aec3
