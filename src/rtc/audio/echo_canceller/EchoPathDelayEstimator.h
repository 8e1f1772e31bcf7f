#pragma once

// Finds how many samples the echo in the capture signal lags the render signal: a decimated
// capture block against the decimated render history, through matched filters and a histogram.

#include <optional>

#include "AlignmentMixer.h"
#include "Block.h"
#include "ClockdriftDetector.h"
#include "Decimator.h"
#include "DelayEstimate.h"
#include "EchoCanceller3Config.h"
#include "MatchedFilter.h"
#include "MatchedFilterLagAggregator.h"
#include "RingBuffers.h"

namespace zuv::aec3 {

class EchoPathDelayEstimator {
public:
    EchoPathDelayEstimator(const EchoCanceller3Config& config, size_t num_capture_channels,
                           Aec3Optimization optimization = DetectOptimization());

    void Reset(bool reset_delay_confidence) { Reset(true, reset_delay_confidence); }
    // Delay in samples of the 16 kHz band.
    std::optional<DelayEstimate> EstimateDelay(const DownsampledRenderBuffer& render_buffer,
                                               const Block& capture);
    ClockdriftDetector::Level Clockdrift() const { return clockdrift_detector_.ClockdriftLevel(); }
    void LogDelayEstimationProperties(int sample_rate_hz, size_t shift) const
    {
        matched_filter_.LogFilterProperties(sample_rate_hz, shift, down_sampling_factor_);
    }

private:
    void Reset(bool reset_lag_aggregator, bool reset_delay_confidence);

    size_t down_sampling_factor_;
    size_t sub_block_size_;
    AlignmentMixer capture_mixer_;
    Decimator capture_decimator_;
    MatchedFilter matched_filter_;
    MatchedFilterLagAggregator matched_filter_lag_aggregator_;
    std::optional<DelayEstimate> old_aggregated_lag_;
    size_t consistent_estimate_counter_ = 0;
    ClockdriftDetector clockdrift_detector_;
};

}  // namespace zuv::aec3
