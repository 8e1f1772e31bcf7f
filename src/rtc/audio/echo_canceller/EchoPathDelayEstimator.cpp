/*
 * Turns each capture block into one decimated signal, matches it against the render history and
 * merges the lags of the matched filters into a single delay. The filters and the histogram carry
 * state from call to call, so EstimateDelay has to see the capture blocks in order. A long run of
 * equal results restarts the filters but not the histogram.
 */
#include "EchoPathDelayEstimator.h"

#include <array>
#include <cassert>

namespace zuv::aec3 {
namespace {
size_t SubBlockSize(size_t down_sampling_factor)
{
    // A factor of zero yields the whole block instead of dividing by zero. Otherwise the division
    // truncates: a block of 64 at factor 4 gives 16.
    return down_sampling_factor > 0 ? kBlockSize / down_sampling_factor : kBlockSize;
}
}  // namespace

// Members initialise in the header's declaration order, and this list depends on it: the factor
// sizes the sub-block, both feed the matched filter, and the aggregator asks the finished filter
// for its largest lag.
EchoPathDelayEstimator::EchoPathDelayEstimator(const EchoCanceller3Config& config,
                                               size_t num_capture_channels, Aec3Optimization optimization)
    : down_sampling_factor_(config.delay.down_sampling_factor),
      sub_block_size_(SubBlockSize(down_sampling_factor_)),
      capture_mixer_(num_capture_channels, config.delay.capture_alignment_mixing),
      capture_decimator_(down_sampling_factor_),
      matched_filter_(optimization, sub_block_size_, kMatchedFilterWindowSizeSubBlocks,
                      static_cast<int>(config.delay.num_filters), kMatchedFilterAlignmentShiftSizeSubBlocks,
                      down_sampling_factor_ == 8 ? config.render_levels.poor_excitation_render_limit_ds8
                                                 : config.render_levels.poor_excitation_render_limit,
                      config.delay.delay_estimate_smoothing,
                      config.delay.delay_estimate_smoothing_delay_found,
                      config.delay.delay_candidate_detection_threshold),
      matched_filter_lag_aggregator_(matched_filter_.GetMaxFilterLag(),
                                     config.delay.delay_selection_thresholds)
{
    // Picks the one-argument overload, so this is Reset(true, true).
    Reset(true);
}

// The clock drift detector is left alone and keeps its history through every reset.
void EchoPathDelayEstimator::Reset(bool reset_lag_aggregator, bool reset_delay_confidence)
{
    if (reset_lag_aggregator) matched_filter_lag_aggregator_.Reset(reset_delay_confidence);
    matched_filter_.Reset();
    old_aggregated_lag_.reset();
    consistent_estimate_counter_ = 0;
}

std::optional<DelayEstimate> EchoPathDelayEstimator::EstimateDelay(
    const DownsampledRenderBuffer& render_buffer, const Block& capture)
{
    std::array<float, kBlockSize> mixed;
    std::array<float, kBlockSize> decimated;
    capture_mixer_.ProduceOutput(capture, mixed);
    const std::span<float> downsampled(decimated.data(), sub_block_size_);
    capture_decimator_.Decimate(mixed, downsampled);

    // The reliability flag still describes the previous block, because Aggregate runs after this
    // call.
    matched_filter_.Update(render_buffer, downsampled, matched_filter_lag_aggregator_.ReliableDelayFound());
    std::optional<DelayEstimate> aggregated =
        matched_filter_lag_aggregator_.Aggregate(matched_filter_.GetLagEstimates());

    // Runs before the scaling below, so the detector sees lags in decimated samples.
    if (aggregated && aggregated->quality == DelayEstimate::Quality::kRefined) {
        clockdrift_detector_.Update(static_cast<int>(aggregated->delay));
    }
    if (aggregated) aggregated->delay *= down_sampling_factor_;

    // Two empty results in a row do not count as agreement; they set the counter back to zero.
    if (old_aggregated_lag_ && aggregated && old_aggregated_lag_->delay == aggregated->delay) {
        ++consistent_estimate_counter_;
    } else {
        consistent_estimate_counter_ = 0;
    }
    old_aggregated_lag_ = aggregated;
    // Half a second of one estimate: restart the filters so a changed path is found afresh; the
    // histogram keeps the estimate meanwhile.
    constexpr size_t kNumBlocksPerSecondBy2 = kNumBlocksPerSecond / 2;
    // The reset also clears the counter and the old lag, so another restart needs a whole new run.
    // The estimate returned below is unaffected.
    if (consistent_estimate_counter_ > kNumBlocksPerSecondBy2) {
        Reset(false, false);
    }
    return aggregated;
}

}  // namespace zuv::aec3
