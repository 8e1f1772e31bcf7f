/*
 * Tracks echo delay by adapting a bank of filters, each set to a later stretch of the down-sampled
 * render ring, to one capture sub-block per call. Update runs MatchedFilterCore on every filter,
 * then turns its strongest tap into a lag and judges that lag by how much capture energy the
 * filter explained. The taps carry over between calls, whereas the lag estimates are rewritten by
 * each Update; Reset clears both.
 */
#include "MatchedFilter.h"

#include <algorithm>
#include <cassert>

#include "RtcLog.h"
#include "VectorKernels.h"

namespace zuv::aec3 {

MatchedFilter::MatchedFilter(Aec3Optimization optimization, size_t sub_block_size,
                             size_t window_size_sub_blocks, int num_matched_filters,
                             size_t alignment_shift_sub_blocks, float excitation_limit, float smoothing_fast,
                             float smoothing_slow, float matching_filter_threshold)
    : optimization_(optimization),
      sub_block_size_(sub_block_size),
      filter_intra_lag_shift_(alignment_shift_sub_blocks * sub_block_size),
      filters_(static_cast<size_t>(num_matched_filters),
               std::vector<float>(window_size_sub_blocks * sub_block_size, 0.f)),
      lag_estimates_(static_cast<size_t>(num_matched_filters)),
      excitation_limit_(excitation_limit),
      smoothing_fast_(smoothing_fast),
      smoothing_slow_(smoothing_slow),
      matching_filter_threshold_(matching_filter_threshold)
{
    assert(num_matched_filters > 0 && window_size_sub_blocks > 0);
}

void MatchedFilter::Reset()
{
    for (auto& filter : filters_) std::fill(filter.begin(), filter.end(), 0.f);
    for (auto& estimate : lag_estimates_) estimate = LagEstimate{};
}

void MatchedFilter::Update(const DownsampledRenderBuffer& render_buffer, std::span<const float> capture,
                           bool use_slow_smoothing)
{
    assert(capture.size() == sub_block_size_);
    const float smoothing = use_slow_smoothing ? smoothing_slow_ : smoothing_fast_;
    const size_t filter_length = filters_[0].size();
    // Energy of a render signal with amplitude excitation_limit_ at every tap: 512 taps and a
    // limit of 150 give 512 * 22500 = 11520000.
    const float x2_sum_threshold = static_cast<float>(filter_length) * excitation_limit_ * excitation_limit_;

    // Capture energy is the yardstick for the error: a filter that predicts nothing leaves an
    // error of about this size.
    float anchor = 0.f;
    for (const float y : capture) anchor += y * y;

    const size_t size = render_buffer.buffer.size();
    size_t alignment_shift = 0;
    for (size_t n = 0; n < filters_.size(); ++n) {
        float error_sum = 0.f;
        bool filters_updated = false;
        // The ring is newest-first, so the oldest sample of the sub-block at read lies
        // sub_block_size_ - 1 further up. With read 0, sub-blocks of 16 and a shift of 384, the
        // second filter starts at 399.
        const size_t x_start_index =
            (static_cast<size_t>(render_buffer.read) + alignment_shift + sub_block_size_ - 1) % size;
        MatchedFilterCore(
            optimization_,
            {x_start_index, x2_sum_threshold, smoothing, render_buffer.buffer, capture, filters_[n]},
            &filters_updated, &error_sum);

        const auto& h = filters_[n];
        // Squaring lets a negative tap win too. On a tie the smaller lag stays, and an all-zero
        // filter yields peak 0, which the test below rejects.
        size_t peak = 0;
        float peak_value = h[0] * h[0];
        for (size_t k = 1; k < h.size(); ++k) {
            const float v = h[k] * h[k];
            if (v > peak_value) {
                peak_value = v;
                peak = k;
            }
        }
        LagEstimate& estimate = lag_estimates_[n];
        estimate.accuracy = anchor - error_sum;
        // A peak near either edge may belong to a maximum outside the window: with 512 taps only
        // peaks 3 to 501 pass. Silent capture makes anchor 0, so the strict comparison fails.
        estimate.reliable =
            peak > 2 && peak < filter_length - 10 && error_sum < matching_filter_threshold_ * anchor;
        estimate.lag = peak + alignment_shift;
        estimate.updated = filters_updated;
        alignment_shift += filter_intra_lag_shift_;
    }
}

void MatchedFilter::LogFilterProperties(int sample_rate_hz, size_t shift, size_t down_sampling_factor) const
{
    (void)sample_rate_hz;
    size_t alignment_shift = 0;
    constexpr int kFsBy1000 = 16;
    for (size_t k = 0; k < filters_.size(); ++k) {
        // Signed arithmetic, because shift can exceed the filter's start and make the result
        // negative. With shift 0, factor 4 and a start of 384 the result is 384 * 4 / 16 = 96 ms.
        const long long start =
            (static_cast<long long>(alignment_shift * down_sampling_factor) - static_cast<long long>(shift)) /
            kFsBy1000;
        const long long end =
            (static_cast<long long>((alignment_shift + filters_[k].size()) * down_sampling_factor) -
             static_cast<long long>(shift)) /
            kFsBy1000;
        ZUV_ENGINE_LOG(Verbose) << "Filter " << k << ": start: " << start << " ms, end: " << end << " ms.";
        alignment_shift += filter_intra_lag_shift_;
    }
}

}  // namespace zuv::aec3
