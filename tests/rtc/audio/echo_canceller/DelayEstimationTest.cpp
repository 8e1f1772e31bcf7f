#include <gtest/gtest.h>

#include <random>

#include "EchoPathDelayEstimator.h"
#include "MatchedFilter.h"
#include "MatchedFilterLagAggregator.h"
#include "RenderDelayBuffer.h"
#include "RenderDelayController.h"
#include "SyntheticEcho.h"
#include "VectorKernels.h"

namespace zuv::aec3 {
namespace {

struct PipelineResult {
    std::optional<DelayEstimate> sample_delay;     // the estimator's last estimate, in samples
    std::vector<std::optional<size_t>> per_block;  // the estimator's answer for every block
    std::optional<DelayEstimate> buffer_delay;     // the controller's, in blocks
    int first_block_with_estimate = -1;
};

// Far end through a room with the given delay into the capture side, block by block as the block
// processor drives the render delay buffer, the controller and the estimator.
PipelineResult RunDelayPipeline(size_t delay_samples, int num_blocks, float near_end_level = 0.f,
                                Aec3Optimization optimization = DetectOptimization())
{
    const EchoCanceller3Config config;
    const auto render = test::SpeechLikeNoise(num_blocks * kBlockSize, 11);
    auto capture = test::Convolve(render, test::RoomResponse(delay_samples, 0.5f, 300, 12));
    if (near_end_level > 0) test::AddNoise(&capture, near_end_level, 13);

    auto buffer = RenderDelayBuffer::Create(config, 16000, 1);
    auto controller = RenderDelayController::Create(config, 16000, 1);
    EchoPathDelayEstimator estimator(config, 1, optimization);
    Block render_block(1, 1), capture_block(1, 1);
    PipelineResult result;
    for (int b = 0; b < num_blocks; ++b) {
        std::copy_n(render.begin() + b * kBlockSize, kBlockSize, render_block.begin(0, 0));
        std::copy_n(capture.begin() + b * kBlockSize, kBlockSize, capture_block.begin(0, 0));
        buffer->Insert(render_block);
        buffer->PrepareCaptureProcessing();
        const auto estimate = estimator.EstimateDelay(buffer->GetDownsampledRenderBuffer(), capture_block);
        result.per_block.push_back(estimate ? std::optional<size_t>(estimate->delay) : std::nullopt);
        if (estimate) result.sample_delay = estimate;
        result.buffer_delay =
            controller->GetDelay(buffer->GetDownsampledRenderBuffer(), buffer->Delay(), capture_block);
        if (result.buffer_delay) {
            if (result.first_block_with_estimate < 0) result.first_block_with_estimate = b;
            buffer->AlignFromDelay(result.buffer_delay->delay);
        }
    }
    return result;
}

TEST(EchoPathDelayEstimationTest, FindsTheEchoPathDelay)
{
    const EchoCanceller3Config config;
    for (const size_t delay_ms : {30, 100, 250}) {
        const size_t delay = delay_ms * 16;
        const auto result = RunDelayPipeline(delay, 3 * kNumBlocksPerSecond);
        ASSERT_TRUE(result.buffer_delay) << delay_ms << " ms";
        // The buffer delay keeps the headroom in front of the direct path.
        const size_t expected_blocks = (delay - config.delay.delay_headroom_samples) / kBlockSize;
        EXPECT_NEAR(double(result.buffer_delay->delay), double(expected_blocks), 1.0) << delay_ms << " ms";
        EXPECT_EQ(result.buffer_delay->quality, DelayEstimate::Quality::kRefined) << delay_ms << " ms";
        // Found within a second of far-end speech.
        EXPECT_LT(result.first_block_with_estimate, kNumBlocksPerSecond) << delay_ms << " ms";
    }
}

TEST(EchoPathDelayEstimationTest, FindsTheDelayUnderNearEndNoise)
{
    // Echo about 12 dB above a steady near-end noise.
    const auto result = RunDelayPipeline(80 * 16, 4 * kNumBlocksPerSecond, 600.f);
    ASSERT_TRUE(result.buffer_delay);
    EXPECT_NEAR(double(result.buffer_delay->delay), double((80 * 16 - 32) / 64), 1.0);
}

TEST(EchoPathDelayEstimationTest, KernelFamiliesFindTheSameDelay)
{
    const size_t delay = 120 * 16;
    const auto plain = RunDelayPipeline(delay, 2 * kNumBlocksPerSecond, 0.f, Aec3Optimization::kNone);
    const auto sse2 = RunDelayPipeline(delay, 2 * kNumBlocksPerSecond, 0.f, Aec3Optimization::kSse2);
    ASSERT_TRUE(plain.sample_delay && sse2.sample_delay);
    EXPECT_EQ(plain.sample_delay->delay, sse2.sample_delay->delay);
    if (DetectOptimization() == Aec3Optimization::kAvx2) {
        const auto avx2 = RunDelayPipeline(delay, 2 * kNumBlocksPerSecond, 0.f, Aec3Optimization::kAvx2);
        ASSERT_TRUE(avx2.sample_delay);
        EXPECT_EQ(plain.sample_delay->delay, avx2.sample_delay->delay);
    }
}

TEST(MatchedFilterCoreTest, FormsAgreeAndSaturatedCaptureNeverAdapts)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> dist(-3000.f, 3000.f);
    std::vector<float> x(600);
    for (float& v : x) v = dist(rng);
    std::vector<float> y(16);
    for (float& v : y) v = dist(rng);
    std::vector<Aec3Optimization> forms = {Aec3Optimization::kNone, Aec3Optimization::kSse2};
    if (DetectOptimization() == Aec3Optimization::kAvx2) forms.push_back(Aec3Optimization::kAvx2);
    // Start indices near the end of the ring make the filter window wrap.
    for (const size_t start : {size_t{0}, size_t{100}, size_t{590}}) {
        std::vector<std::vector<float>> results;
        std::vector<float> errors;
        for (const auto form : forms) {
            std::vector<float> h(512, 0.f);
            for (size_t k = 0; k < h.size(); ++k) h[k] = 0.001f * float(k % 7);
            bool updated = false;
            float error_sum = 0.f;
            MatchedFilterCore(form, {start, 1.f, 0.7f, x, y, h}, &updated, &error_sum);
            EXPECT_TRUE(updated);
            results.push_back(h);
            errors.push_back(error_sum);
        }
        for (size_t f = 1; f < forms.size(); ++f) {
            EXPECT_NEAR(errors[f], errors[0], 1e-4f * errors[0]) << start;
            for (size_t k = 0; k < 512; ++k)
                ASSERT_NEAR(results[f][k], results[0][k], 1e-4f) << "form " << f << " tap " << k;
        }
    }
    for (const auto form : forms) {
        for (const float saturated : {32000.f, -32000.f, 32767.f}) {
            std::vector<float> h(512, 0.f);
            std::vector<float> y_saturated(16, saturated);
            bool updated = false;
            float error_sum = 0.f;
            MatchedFilterCore(form, {0, 1.f, 0.7f, x, y_saturated, h}, &updated, &error_sum);
            EXPECT_FALSE(updated) << saturated;
            EXPECT_EQ(h, std::vector<float>(512, 0.f));
            EXPECT_GT(error_sum, 0.f);  // the error still counts
        }
    }
}

MatchedFilter::LagEstimate Estimate(float accuracy, bool reliable, size_t lag, bool updated = true)
{
    return {accuracy, reliable, lag, updated};
}

TEST(MatchedFilterLagAggregatorTest, HistogramRules)
{
    const EchoCanceller3Config::Delay::DelaySelectionThresholds thresholds{5, 20};
    MatchedFilterLagAggregator aggregator(100, thresholds);
    // Nothing reliable and updated: no estimate and the histogram stays untouched.
    const std::vector<MatchedFilter::LagEstimate> none = {Estimate(10, false, 40),
                                                          Estimate(10, true, 41, false)};
    EXPECT_FALSE(aggregator.Aggregate(none));
    for (int v : aggregator.HistogramForTest()) EXPECT_EQ(v, 0);

    const std::vector<MatchedFilter::LagEstimate> lags = {Estimate(5, true, 30), Estimate(9, true, 40),
                                                          Estimate(9, true, 50)};
    std::vector<std::optional<DelayEstimate>> results;
    for (int i = 0; i < 22; ++i) results.push_back(aggregator.Aggregate(lags));
    // The ring starts full of zeros: bin 0 goes negative and is never the candidate.
    EXPECT_EQ(aggregator.HistogramForTest()[0], -22);
    EXPECT_EQ(aggregator.HistogramForTest()[40], 22);  // the first of equal accuracies wins
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(results[i]) << i;
    ASSERT_TRUE(results[5]);  // count 6 > initial 5
    EXPECT_EQ(results[5]->quality, DelayEstimate::Quality::kCoarse);
    EXPECT_EQ(results[5]->delay, 40u);
    ASSERT_TRUE(results[20]);  // count 21 > converged 20
    EXPECT_EQ(results[20]->quality, DelayEstimate::Quality::kRefined);
    EXPECT_TRUE(aggregator.ReliableDelayFound());

    aggregator.Reset(false);  // soft: keeps the significant candidate
    EXPECT_TRUE(aggregator.ReliableDelayFound());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(aggregator.Aggregate(lags)) << "after a significant candidate only converged counts";
    aggregator.Reset(true);
    EXPECT_FALSE(aggregator.ReliableDelayFound());
}

TEST(MatchedFilterTest, PeakNearTheEdgesIsNeverReliable)
{
    // A render ring holding one impulse; a capture that copies it with a given lag puts the
    // filter's peak at that tap.
    struct Case {
        size_t peak;
        bool reliable;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{500, true}, Case{502, false},
                         Case{511, false}}) {
        MatchedFilter filter(Aec3Optimization::kNone, 16, 32, 1, 24, 0.f, 0.7f, 0.7f, 0.99f);
        DownsampledRenderBuffer ring(1000);
        std::mt19937 rng(4);
        std::normal_distribution<float> noise(0.f, 1000.f);
        for (float& v : ring.buffer) v = noise(rng);
        ring.read = 0;
        // Capture sample i sees the render at ring index read + 15 - i + peak (the window start moves back
        // per sample).
        std::vector<float> y(16);
        for (int round = 0; round < 40; ++round) {
            for (size_t i = 0; i < 16; ++i) y[i] = ring.buffer[(15 - i + c.peak) % 1000];
            filter.Update(ring, y, false);
        }
        const auto estimate = filter.GetLagEstimates()[0];
        EXPECT_EQ(estimate.lag, c.peak);
        EXPECT_EQ(estimate.reliable, c.reliable) << c.peak;
    }
}

TEST(EchoPathDelayEstimatorTest, SteadyEstimateRestartsTheFiltersButKeepsTheHistogram)
{
    // After more than 125 identical estimates the matched filters restart (no reliable peak on the
    // next block); the kept histogram gives the same delay as soon as a peak is reliable again.
    const auto result = RunDelayPipeline(60 * 16, 3 * kNumBlocksPerSecond);
    const auto& blocks = result.per_block;
    size_t run = 0;
    size_t restart = 0;
    for (size_t b = 1; b < blocks.size() && restart == 0; ++b) {
        run = blocks[b] && blocks[b] == blocks[b - 1] ? run + 1 : 0;
        if (run == 126) restart = b + 1;
    }
    ASSERT_GT(restart, 0u) << "no steady run of estimates";
    ASSERT_LT(restart, blocks.size());
    EXPECT_FALSE(blocks[restart]) << "filters were not restarted";
    const auto steady = blocks[restart - 1];
    size_t back = restart;
    while (back < blocks.size() && !blocks[back]) ++back;
    ASSERT_LT(back, blocks.size());
    EXPECT_EQ(blocks[back], steady);
    EXPECT_LT(back - restart, 50u);
}

}  // namespace
}  // namespace zuv::aec3
