/*
 * Checks the arithmetic that the rest of the canceller builds on: the transform and its windows,
 * the logarithm helpers, the vector kernels, the moving average and the spectral sums over the
 * render ring. Expected values are either worked out by hand or taken from scalar code run on the
 * same seeded random input. AVX2 kernels are called only when DetectOptimization reports them,
 * since a processor without them cannot execute the instructions; the SSE2 forms run
 * unconditionally.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Aec3Common.h"
#include "Aec3Fft.h"
#include "MovingAverage.h"
#include "RenderBuffer.h"
#include "VectorKernels.h"

namespace zuv::aec3 {
namespace {

// Fills a block with values on the 16-bit sample scale; a fixed seed gives the same block on each
// run.
std::array<float, kFftLength> RandomBlock(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-32768.f, 32767.f);
    std::array<float, kFftLength> x;
    for (float& v : x) v = dist(rng);
    return x;
}

TEST(Aec3FftTest, InverseOfForwardIsSixtyFourTimesTheInput)
{
    const Aec3Fft fft;
    const auto x = RandomBlock(1);
    // The forward transform takes a mutable pointer, so it gets a copy and x stays intact for the
    // comparison.
    auto scratch = x;
    FftData X;
    fft.Fft(&scratch, &X);
    EXPECT_EQ(X.im[0], 0.f);
    EXPECT_EQ(X.im[64], 0.f);
    std::array<float, kFftLength> y;
    fft.Ifft(X, &y);
    // Neither direction normalises fully: a round trip scales by 64, half the transform length,
    // and callers must divide it out. The tolerance is about 21 on values of up to 2.1 million.
    for (size_t n = 0; n < kFftLength; ++n) EXPECT_NEAR(y[n], 64.f * x[n], 64.f * 32768.f * 1e-5f) << n;
}

TEST(Aec3FftTest, SignConventionAndPadding)
{
    const Aec3Fft fft;
    // A sine of one cycle over 128 samples: im[1] = +64 in this convention.
    std::array<float, kFftLength> x;
    // The usual transform with a negative exponent would give -64 here, so these spectra are the
    // conjugate of that convention; code that mixes in another transform must flip the imaginary
    // part.
    for (size_t n = 0; n < kFftLength; ++n) x[n] = std::sin(2 * 3.14159265358979 * n / 128.0);
    FftData X;
    fft.Fft(&x, &X);
    EXPECT_NEAR(X.im[1], 64.f, 1e-3f);
    EXPECT_NEAR(X.re[1], 0.f, 1e-3f);

    std::array<float, 64> ones;
    ones.fill(1.f);
    // Bin 0 sums the 64 ones. Bin 64 adds them with alternating signs, 32 against 32, and gives 0.
    fft.ZeroPaddedFft(ones, Aec3Fft::Window::kRectangular, &X);
    EXPECT_NEAR(X.re[0], 64.f, 1e-4f);
    EXPECT_NEAR(X.re[64], 0.f, 1e-4f);

    // The square-root Hanning window is 0 at the first old sample, so it is ignored.
    std::array<float, 64> old_a{}, old_b{};
    old_b[0] = 1000.f;
    FftData A, B;
    fft.PaddedFft(ones, old_a, Aec3Fft::Window::kSqrtHanning, &A);
    fft.PaddedFft(ones, old_b, Aec3Fft::Window::kSqrtHanning, &B);
    EXPECT_EQ(A.re, B.re);
    EXPECT_EQ(A.im, B.im);
}

TEST(Aec3FftTest, Windows)
{
    // The 64-point window is symmetric, zero at both ends. The 128-point one reaches exactly 1 at
    // index 64, as the periodic form does, and the squares of that form at n and n + 64 add up to
    // 1.
    const auto& hanning = Aec3Fft::HanningWindow64();
    EXPECT_FLOAT_EQ(hanning[0], 0.f);
    EXPECT_NEAR(hanning[63], 0.f, 1e-6f);
    const auto& sqrt_hanning = Aec3Fft::SqrtHanningWindow128();
    EXPECT_FLOAT_EQ(sqrt_hanning[0], 0.f);
    EXPECT_FLOAT_EQ(sqrt_hanning[64], 1.f);
}

TEST(Aec3CommonTest, NumericHelpersAndBands)
{
    // The approximation reads 0.0573 too high at powers of two, about 0.17 dB, so exact logarithms
    // must not be expected from it.
    EXPECT_NEAR(FastApproxLog2f(1.f), 0.0573f, 1e-4f);
    EXPECT_NEAR(FastApproxLog2f(2.f), 1.0573f, 1e-4f);
    EXPECT_NEAR(Log2TodB(1.f), 3.0103f, 1e-4f);
    EXPECT_EQ(NumBandsForRate(16000), 1u);
    EXPECT_EQ(NumBandsForRate(32000), 2u);
    EXPECT_EQ(NumBandsForRate(48000), 3u);
}

TEST(VectorKernelsTest, PowerSpectrumFormsAgree)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1e4f, 1e4f);
    std::array<float, 65> re, im, plain, sse2, avx2;
    for (int round = 0; round < 20; ++round) {
        for (size_t k = 0; k < 65; ++k) {
            re[k] = dist(rng);
            im[k] = dist(rng);
        }
        kernels::PowerSpectrumPlain(re.data(), im.data(), plain.data());
        kernels::PowerSpectrumSse2(re.data(), im.data(), sse2.data());
        if (DetectOptimization() == Aec3Optimization::kAvx2) {
            kernels::PowerSpectrumAvx2(re.data(), im.data(), avx2.data());
        } else {
            // Without AVX2 the plain result stands in, so the comparison below holds trivially.
            avx2 = plain;
        }
        for (size_t k = 0; k < 65; ++k) {
            EXPECT_FLOAT_EQ(sse2[k], plain[k]);
            // AVX2 gets a looser bound than SSE2 because fused multiply-add rounds differently: at
            // a power of 1e8 a difference of about 1000 passes.
            EXPECT_NEAR(avx2[k], plain[k], 1e-5f * plain[k] + 1e-3f);
        }
    }
}

// The square root of the suppressor and the loss sum of the refined filter, over lengths whose
// tails the vector forms finish in scalar code (65 bins: 8 groups of 8 and bin 64).
TEST(VectorKernelsTest, SquareRootAndAccumulateFormsAgreeIncludingTheTail)
{
    std::vector<Aec3Optimization> forms = {Aec3Optimization::kSse2};
    if (DetectOptimization() == Aec3Optimization::kAvx2) forms.push_back(Aec3Optimization::kAvx2);
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> dist(0.f, 1e6f);
    // Three values are all tail, eight fill whole groups with no tail, and 65 leave one value
    // over.
    for (const size_t n : {size_t{3}, size_t{8}, size_t{65}}) {
        std::vector<float> x(n), z(n);
        for (size_t i = 0; i < n; ++i) {
            x[i] = dist(rng);
            z[i] = dist(rng);
        }
        for (const auto form : forms) {
            // Both operations overwrite their target, so each form works on fresh copies and x and
            // z remain as the reference.
            std::vector<float> root = x;
            SqrtInPlace(form, root);
            std::vector<float> sum = z;
            if (form == Aec3Optimization::kAvx2) {
                kernels::AccumulateAvx2(x.data(), sum.data(), n);
            } else {
                kernels::AccumulateSse2(x.data(), sum.data(), n);
            }
            for (size_t i = 0; i < n; ++i) {
                EXPECT_FLOAT_EQ(root[i], std::sqrt(x[i])) << n << " values, " << i;
                EXPECT_FLOAT_EQ(sum[i], z[i] + x[i]) << n << " values, " << i;
            }
        }
    }
}

TEST(MovingAverageTest, AveragesOverTheLastCalls)
{
    struct Case {
        size_t mem_len;
        std::vector<float> inputs;
        std::vector<float> expected;
    };
    // The sum is divided by the full length from the first call on, with missing history counted
    // as zero. For length 3 the inputs 3, 3, 3, 6 give 3/3, 6/3, 9/3 and then (3 + 3 + 6)/3 = 4,
    // the oldest 3 having dropped out.
    const Case cases[] = {
        {1, {1, 5, 9}, {1, 5, 9}},  // length 1 passes the input
        {2, {2, 4, 8}, {1, 3, 6}},  // first call averages against a zero
        {3, {3, 3, 3, 6}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        MovingAverage average(2, c.mem_len);
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            // The negated second element shows that each position is averaged on its own.
            const std::array<float, 2> in = {c.inputs[i], -c.inputs[i]};
            std::array<float, 2> out;
            average.Average(in, out);
            EXPECT_FLOAT_EQ(out[0], c.expected[i]) << c.mem_len << " call " << i;
            EXPECT_FLOAT_EQ(out[1], -c.expected[i]);
        }
    }
}

TEST(RenderBufferTest, SpectralSumsOverChannelsAndWrap)
{
    BlockBuffer blocks(4, 1, 2);
    SpectrumBuffer spectra(4, 2);
    FftBuffer ffts(4, 2);
    for (int slot = 0; slot < 4; ++slot) {
        // Slot s holds s + 1 in one channel and ten times that in the other, so the channel sum is
        // 11 * (s + 1) and a skipped channel or slot changes the result.
        spectra.buffer[slot][0].fill(float(slot + 1));
        spectra.buffer[slot][1].fill(10.f * float(slot + 1));
    }
    spectra.read = 2;
    RenderBuffer view(&blocks, &spectra, &ffts);
    std::array<float, 65> a, b;
    // Reading starts at slot 2 and wraps after slot 3: 33 + 44 + 11 = 88. Channels are added, not
    // averaged.
    view.SpectralSum(3, &a);  // slots 2, 3, 0
    EXPECT_FLOAT_EQ(a[7], (3 + 4 + 1) * 11.f);
    view.SpectralSums(2, 2, &a, &b);
    EXPECT_EQ(a, b);
    // The shorter sum covers slot 2 alone, 3 * 11 = 33, while the longer one goes on through the
    // wrap to 88.
    view.SpectralSums(1, 3, &a, &b);
    EXPECT_FLOAT_EQ(a[0], 33.f);
    EXPECT_FLOAT_EQ(b[0], (3 + 4 + 1) * 11.f);
}

}  // namespace
}  // namespace zuv::aec3
