#pragma once

// A bank of NLMS matched filters over the down-sampled render history; filter n covers lags
// n * 24 .. n * 24 + 32 sub-blocks. Each reports its strongest tap as a lag estimate.

#include <span>
#include <vector>

#include "Aec3Common.h"
#include "RingBuffers.h"

namespace zuv::aec3 {

class MatchedFilter {
public:
    struct LagEstimate {
        float accuracy = 0.f;
        bool reliable = false;
        size_t lag = 0;  // down-sampled samples
        bool updated = false;
    };

    MatchedFilter(Aec3Optimization optimization, size_t sub_block_size, size_t window_size_sub_blocks,
                  int num_matched_filters, size_t alignment_shift_sub_blocks, float excitation_limit,
                  float smoothing_fast, float smoothing_slow, float matching_filter_threshold);

    void Update(const DownsampledRenderBuffer& render_buffer, std::span<const float> capture,
                bool use_slow_smoothing);
    void Reset();
    std::span<const LagEstimate> GetLagEstimates() const { return lag_estimates_; }
    size_t GetMaxFilterLag() const { return filters_.size() * filter_intra_lag_shift_ + filters_[0].size(); }
    void LogFilterProperties(int sample_rate_hz, size_t shift, size_t down_sampling_factor) const;

    std::span<const float> FilterForTest(size_t n) const { return filters_[n]; }

private:
    Aec3Optimization optimization_;
    size_t sub_block_size_;
    size_t filter_intra_lag_shift_;
    std::vector<std::vector<float>> filters_;
    std::vector<LagEstimate> lag_estimates_;
    float excitation_limit_;
    float smoothing_fast_;
    float smoothing_slow_;
    float matching_filter_threshold_;
};

}  // namespace zuv::aec3
