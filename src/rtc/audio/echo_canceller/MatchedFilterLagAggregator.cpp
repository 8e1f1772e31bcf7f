/*
 * Turns the per-filter lag estimates into one delay by voting. Each Aggregate call picks the most
 * accurate usable estimate, lets it replace the oldest vote in a ring, and reports the histogram's
 * peak once it has enough votes. The ring and the histogram must change together, since each vote
 * is later withdrawn through the ring.
 */
#include "MatchedFilterLagAggregator.h"

#include <algorithm>

namespace zuv::aec3 {

// One bin per lag from 0 to max_filter_lag; a larger lag would index past the end.
MatchedFilterLagAggregator::MatchedFilterLagAggregator(
    size_t max_filter_lag, const EchoCanceller3Config::Delay::DelaySelectionThresholds& thresholds)
    : histogram_(max_filter_lag + 1, 0), thresholds_(thresholds)
{
}

void MatchedFilterLagAggregator::Reset(bool hard_reset)
{
    std::fill(histogram_.begin(), histogram_.end(), 0);
    histogram_data_.fill(0);
    histogram_data_index_ = 0;
    if (hard_reset) significant_candidate_found_ = false;
}

std::optional<DelayEstimate> MatchedFilterLagAggregator::Aggregate(
    std::span<const MatchedFilter::LagEstimate> lag_estimates)
{
    float best_accuracy = 0.f;
    int best_index = -1;
    for (size_t k = 0; k < lag_estimates.size(); ++k) {
        const auto& e = lag_estimates[k];
        // Starting from zero with a strict comparison, a filter whose error is at least the
        // capture energy cannot win.
        if (e.updated && e.reliable && e.accuracy > best_accuracy) {
            best_accuracy = e.accuracy;
            best_index = static_cast<int>(k);
        }
    }
    // Without a usable estimate no vote is cast and none expires.
    if (best_index == -1) return std::nullopt;

    // The ring starts full of zeros, so bin 0 goes negative until the ring has been filled once.
    --histogram_[histogram_data_[histogram_data_index_]];
    histogram_data_[histogram_data_index_] = static_cast<int>(lag_estimates[best_index].lag);
    ++histogram_[histogram_data_[histogram_data_index_]];
    histogram_data_index_ = (histogram_data_index_ + 1) % static_cast<int>(histogram_data_.size());

    // The first maximum wins, so equal bins resolve to the shorter lag.
    const int candidate =
        static_cast<int>(std::max_element(histogram_.begin(), histogram_.end()) - histogram_.begin());
    // This flag is updated before the test below, so passing converged reports kRefined at once.
    // Afterwards the lower initial threshold no longer suffices, even following a soft reset.
    significant_candidate_found_ =
        significant_candidate_found_ || histogram_[candidate] > thresholds_.converged;
    if (histogram_[candidate] > thresholds_.converged ||
        (histogram_[candidate] > thresholds_.initial && !significant_candidate_found_)) {
        const auto quality =
            significant_candidate_found_ ? DelayEstimate::Quality::kRefined : DelayEstimate::Quality::kCoarse;
        return DelayEstimate(quality, static_cast<size_t>(candidate));
    }
    return std::nullopt;
}

}  // namespace zuv::aec3
