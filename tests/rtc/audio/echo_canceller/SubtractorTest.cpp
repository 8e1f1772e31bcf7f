/*
 * Runs the linear echo subtractor on synthetic rooms and judges it by how much energy it removes,
 * then checks its convergence analyser and misadjustment estimator with hand-set energies.
 * RunSubtractor drives the render buffer, the narrow-band analyser and the filter block by block
 * and records energies and the error signal. ErleDb turns a range of those blocks into decibels.
 * The tests leave the filter time to adapt before they measure, so the block ranges are tied to
 * when a signal starts or changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderDelayBuffer.h"
#include "RenderNarrowBandAnalyzer.h"
#include "Subtractor.h"
#include "SyntheticEcho.h"

namespace zuv::aec3 {
namespace {

// Far end into the render delay buffer (aligned to no extra delay), capture = echo + near end,
// through the subtractor block by block. Records the capture and refined-error energy per block.
struct LinearRun {
    // y2[b] and e2[b] belong to the same block b, while e_refined is indexed by sample and lines
    // up with the capture signal.
    std::vector<float> y2;
    std::vector<float> e2;
    std::vector<float> e_refined;  // the whole refined error signal
};

// Only whole blocks of the render signal are processed and a shorter tail is dropped. The capture
// signal must cover the same blocks, as its length is not checked.
LinearRun RunSubtractor(const std::vector<float>& render, const std::vector<float>& capture,
                        Aec3Optimization optimization = DetectOptimization(),
                        bool leave_initial_state_at_1s = true)
{
    const EchoCanceller3Config config;
    auto buffer = RenderDelayBuffer::Create(config, 16000, 1);
    Subtractor subtractor(config, 1, 1, optimization);
    RenderNarrowBandAnalyzer analyzer(config);
    std::array<SubtractorOutput, 1> outputs;
    Block render_block(1, 1), capture_block(1, 1);
    LinearRun run;
    buffer->AlignFromDelay(0);
    const size_t num_blocks = render.size() / kBlockSize;
    for (size_t b = 0; b < num_blocks; ++b) {
        std::copy_n(render.begin() + b * kBlockSize, kBlockSize, render_block.begin(0, 0));
        std::copy_n(capture.begin() + b * kBlockSize, kBlockSize, capture_block.begin(0, 0));
        // The order matters: the render block has to be in the ring before the capture step moves
        // the read position, and the analyser has to see that position before the filter uses its
        // result.
        buffer->Insert(render_block);
        buffer->PrepareCaptureProcessing();
        // The equality makes this happen once, at the start of the second second. Shorter signals
        // never leave the initial state.
        if (leave_initial_state_at_1s && b == kNumBlocksPerSecond) subtractor.LeaveInitialState();
        analyzer.Update(*buffer->GetRenderBuffer(), size_t{0});
        subtractor.Process(*buffer->GetRenderBuffer(), capture_block, analyzer, false, outputs);
        run.y2.push_back(outputs[0].y2);
        run.e2.push_back(outputs[0].e2_refined);
        run.e_refined.insert(run.e_refined.end(), outputs[0].e_refined.begin(), outputs[0].e_refined.end());
    }
    return run;
}

// Gives the echo reduction over blocks from_block up to but not including to_block. Energies are
// summed before the division, so loud blocks weigh more than quiet ones. Sums of 1e8 and 1e6 give
// about 20 dB.
double ErleDb(const LinearRun& run, size_t from_block, size_t to_block)
{
    double y2 = 0, e2 = 0;
    for (size_t b = from_block; b < to_block; ++b) {
        y2 += run.y2[b];
        e2 += run.e2[b];
    }
    // The added 1 keeps the division and the logarithm defined for silence, where the result is 0
    // dB.
    return 10 * std::log10((y2 + 1) / (e2 + 1));
}

TEST(SubtractorTest, LinearFilterConvergesOnARoomResponse)
{
    const size_t n = 8 * kNumBlocksPerSecond * kBlockSize;
    const auto render = test::SpeechLikeNoise(n, 1);
    auto capture = test::Convolve(render, test::RoomResponse(150, 0.6f, 500, 2));
    test::AddNoise(&capture, 5.f, 3);  // a quiet room
    const auto run = RunSubtractor(render, capture);
    // Only the last three of eight seconds count, after five seconds of adaptation. More than 20
    // dB means that less than a hundredth of the capture energy remains.
    const double erle = ErleDb(run, 5 * kNumBlocksPerSecond, 8 * kNumBlocksPerSecond);
    EXPECT_GT(erle, 20.0);
    // The linear stage never adds energy on average once it has had a second.
    EXPECT_GT(ErleDb(run, kNumBlocksPerSecond, 2 * kNumBlocksPerSecond), 0.0);
}

TEST(SubtractorTest, DoubleTalkKeepsTheNearEnd)
{
    const size_t n = 10 * kNumBlocksPerSecond * kBlockSize;
    const auto render = test::SpeechLikeNoise(n, 4);
    const auto echo = test::Convolve(render, test::RoomResponse(130, 0.5f, 400, 5));
    // Near-end talk from second 5 on, as loud as the echo.
    auto near_end = test::SpeechLikeNoise(n, 6, 3000.f);
    // Five seconds of echo alone let the filter converge before the near end disturbs it.
    for (size_t i = 0; i < 5 * kNumBlocksPerSecond * kBlockSize; ++i) near_end[i] = 0.f;
    std::vector<float> capture(n);
    for (size_t i = 0; i < n; ++i) capture[i] = echo[i] + near_end[i];
    const auto run = RunSubtractor(render, capture);
    // Over the double talk the refined error is the near end: correlation and level.
    double ee = 0, nn = 0, en = 0;
    // Measuring starts one second into the double talk. The sums are kept in double because they
    // run over 64000 products of large samples.
    for (size_t i = 6 * kNumBlocksPerSecond * kBlockSize; i < n; ++i) {
        ee += double(run.e_refined[i]) * run.e_refined[i];
        nn += double(near_end[i]) * near_end[i];
        en += double(run.e_refined[i]) * near_end[i];
    }
    // The normalised correlation ignores scale, so it shows only that the waveform survives. The
    // level check after it catches a near end that was weakened or covered by echo; 3 dB is about
    // a factor of two in energy.
    EXPECT_GT(en / std::sqrt(ee * nn), 0.8);
    EXPECT_NEAR(10 * std::log10(ee / nn), 0.0, 3.0);
}

TEST(SubtractorTest, EchoPathChangeReconverges)
{
    const size_t n = 12 * kNumBlocksPerSecond * kBlockSize;
    const auto render = test::SpeechLikeNoise(n, 7);
    const auto first = test::Convolve(render, test::RoomResponse(120, 0.5f, 400, 8));
    const auto second = test::Convolve(render, test::RoomResponse(400, -0.7f, 300, 9));
    std::vector<float> capture(n);
    const size_t change = 6 * kNumBlocksPerSecond * kBlockSize;
    // Both echoes are computed over the whole render signal, so the switch is abrupt and the
    // second path has its full history from its first sample.
    for (size_t i = 0; i < n; ++i) capture[i] = i < change ? first[i] : second[i];
    const auto run = RunSubtractor(render, capture);
    // This range ends exactly at the change and proves that the filter had settled on the first
    // path; otherwise the later check would say nothing about finding a new one.
    EXPECT_GT(ErleDb(run, 4 * kNumBlocksPerSecond, 6 * kNumBlocksPerSecond), 20.0);
    // Within 2 s of the change the filter has found the new path again.
    EXPECT_GT(ErleDb(run, 8 * kNumBlocksPerSecond, 12 * kNumBlocksPerSecond), 15.0);
}

// Compares the reduction in the last second rather than the samples, since vector code may round
// and order its sums differently and the adaptive filter feeds such differences back.
TEST(SubtractorTest, KernelFamiliesAgree)
{
    const size_t n = 3 * kNumBlocksPerSecond * kBlockSize;
    const auto render = test::SpeechLikeNoise(n, 10);
    const auto capture = test::Convolve(render, test::RoomResponse(110, 0.5f, 300, 11));
    const auto plain = RunSubtractor(render, capture, Aec3Optimization::kNone);
    std::vector<Aec3Optimization> others = {Aec3Optimization::kSse2};
    // AVX2 code would stop with an illegal instruction on a processor without it, so it is added
    // only when detected. The SSE2 run has no such condition.
    if (DetectOptimization() == Aec3Optimization::kAvx2) others.push_back(Aec3Optimization::kAvx2);
    for (const auto optimization : others) {
        const auto run = RunSubtractor(render, capture, optimization);
        EXPECT_NEAR(ErleDb(run, 2 * kNumBlocksPerSecond, 3 * kNumBlocksPerSecond),
                    ErleDb(plain, 2 * kNumBlocksPerSecond, 3 * kNumBlocksPerSecond), 0.5);
    }
}

TEST(SubtractorTest, SilentAndFullScaleInputsStayFinite)
{
    const size_t n = 2 * kNumBlocksPerSecond * kBlockSize;
    struct Case {
        const char* name;
        std::vector<float> render;
        std::vector<float> capture;
    };
    std::vector<float> square(n), dc(n, 32767.f), silence(n, 0.f);
    // The sign flips every 20 samples, a 400 Hz square wave at 16 kHz that uses both ends of the
    // 16-bit range.
    for (size_t i = 0; i < n; ++i) square[i] = (i / 20) % 2 ? 32767.f : -32768.f;
    const Case cases[] = {{"silence", silence, silence},
                          {"square", square, square},
                          {"dc", dc, dc},
                          {"clipped capture, silent render", silence, square}};
    for (const Case& c : cases) {
        const auto run = RunSubtractor(c.render, c.capture);
        for (const float v : run.e_refined) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            // The limit is inclusive because -32768 is a valid sample and occurs in the square
            // wave.
            ASSERT_LE(std::fabs(v), 32768.f) << c.name;  // e_refined is clamped to the 16-bit range
        }
    }
}

TEST(SubtractorOutputAnalyzerTest, ConvergenceRules)
{
    struct Case {
        float y2, e2_refined, e2_coarse;
        bool converged, coarse_converged, diverged;
    };
    // An error of 1e9 keeps that filter from counting as converged, so the other one decides.
    // Either a good refined or a strictly good coarse filter sets converged, while the relaxed
    // rule sets only the coarse flag. Divergence needs both errors to be high: 1.5 * 60000 = 90000
    // is below 100000, but in the second row the refined error is low and nothing diverges.
    const Case cases[] = {
        {0, 0, 0, false, false, false},                // silence: nothing either way
        {200000, 90000, 1e9f, true, false, false},     // refined below half the capture
        {200000, 1e9f, 9000, true, true, false},       // strict coarse
        {30000, 1e9f, 5000, false, true, false},       // relaxed coarse only (low level)
        {160000, 70000, 1e9f, false, false, false},    // 160000 itself is not above the limit
        {60000, 100000, 100000, false, false, true},   // both above 1.5 times the capture
        {50000, 100000, 100000, false, false, false},  // diverged needs y2 > 57600
    };
    for (const Case& c : cases) {
        SubtractorOutputAnalyzer analyzer(1);
        std::array<SubtractorOutput, 1> outputs;
        outputs[0].y2 = c.y2;
        outputs[0].e2_refined = c.e2_refined;
        outputs[0].e2_coarse = c.e2_coarse;
        bool converged, coarse_converged, diverged;
        analyzer.Update(outputs, &converged, &coarse_converged, &diverged);
        EXPECT_EQ(converged, c.converged) << c.y2 << " " << c.e2_refined << " " << c.e2_coarse;
        EXPECT_EQ(coarse_converged, c.coarse_converged) << c.y2 << " " << c.e2_refined << " " << c.e2_coarse;
        EXPECT_EQ(diverged, c.diverged) << c.y2 << " " << c.e2_refined << " " << c.e2_coarse;
        EXPECT_EQ(analyzer.ConvergedFilters()[0], c.converged);
        // A path change makes the earlier convergence worthless, so the per-channel flag must fall
        // at once, without waiting for another update.
        analyzer.HandleEchoPathChange();
        EXPECT_FALSE(analyzer.ConvergedFilters()[0]);
    }
    SubtractorOutputAnalyzer none(0);
    bool converged, coarse_converged, diverged;
    none.Update({}, &converged, &coarse_converged, &diverged);
    EXPECT_TRUE(diverged);  // vacuously all diverged
}

TEST(FilterMisadjustmentEstimatorTest, RisesOnlyWithOverhang)
{
    Subtractor::FilterMisadjustmentEstimator estimator;
    SubtractorOutput output;
    // Error twice the capture but below the overhang level: the estimate never rises.
    output.y2 = 1e7f;
    // The overhang level 7500^2 * 64 is 3.6e9, and 2e7 stays well below it.
    output.e2_refined = 2e7f;
    for (int i = 0; i < 400; ++i) estimator.Update(output);
    EXPECT_FLOAT_EQ(estimator.InverseMisadjustment(), 0.f);
    // A loud error (above 7500^2 * 64 per block on average) lets it climb towards the ratio.
    output.y2 = 1e9f;
    // The error is now above that level and 20 times the capture energy, so the estimate has room
    // to climb until an adjustment is called for.
    output.e2_refined = 2e10f;
    int blocks = 0;
    // The block limit ends the loop if the estimate never gets there, and the check after it then
    // fails.
    while (!estimator.IsAdjustmentNeeded() && blocks < 10000) {
        estimator.Update(output);
        ++blocks;
    }
    EXPECT_TRUE(estimator.IsAdjustmentNeeded());
    // The correction factor falls as the estimate rises: an inverse misadjustment of 16 would give
    // 2 / 4 = 0.5.
    EXPECT_NEAR(estimator.GetMisadjustment(), 2.f / std::sqrt(estimator.InverseMisadjustment()), 1e-6f);
    // Silent capture never changes it.
    estimator.Reset();
    // The error energy stays at 2e10, so it is the missing capture energy alone that must hold the
    // estimate at 0.
    output.y2 = 0.f;
    for (int i = 0; i < 40; ++i) estimator.Update(output);
    EXPECT_FLOAT_EQ(estimator.InverseMisadjustment(), 0.f);
}

}  // namespace
}  // namespace zuv::aec3
