#pragma once

// Stabilises the matched filters' best lag with a histogram of the last 250 best lags.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "DelayEstimate.h"
#include "EchoCanceller3Config.h"
#include "MatchedFilter.h"

namespace zuv::aec3 {

class MatchedFilterLagAggregator {
public:
    MatchedFilterLagAggregator(size_t max_filter_lag,
                               const EchoCanceller3Config::Delay::DelaySelectionThresholds& thresholds);

    // Hard reset also forgets that a significant candidate was ever found.
    void Reset(bool hard_reset);
    // Delay in down-sampled samples.
    std::optional<DelayEstimate> Aggregate(std::span<const MatchedFilter::LagEstimate> lag_estimates);
    bool ReliableDelayFound() const { return significant_candidate_found_; }

    std::span<const int> HistogramForTest() const { return histogram_; }

private:
    std::vector<int> histogram_;
    std::array<int, 250> histogram_data_{};
    int histogram_data_index_ = 0;
    bool significant_candidate_found_ = false;
    EchoCanceller3Config::Delay::DelaySelectionThresholds thresholds_;
};

}  // namespace zuv::aec3
