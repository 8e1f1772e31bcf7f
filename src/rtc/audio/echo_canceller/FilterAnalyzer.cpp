/*
 * Finds the strongest tap of each high-passed filter and derives delay, gain and a consistency
 * verdict from it. To spread the cost, each Update handles one region of at most a block of taps,
 * and the regions sweep the filter over successive calls. Within a call the region is chosen
 * first, then high-passed, then searched for the peak, and the detector runs last on the same
 * region. The detector judges the peak only when a sweep reaches the last tap, so its state spans
 * many calls.
 */
#include "FilterAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace zuv::aec3 {

FilterAnalyzer::FilterAnalyzer(const EchoCanceller3Config& config, size_t num_capture_channels)
    : bounded_erl_(config.ep_strength.bounded_erl),
      default_gain_(config.ep_strength.default_gain),
      h_highpass_(num_capture_channels,
                  std::vector<float>(GetTimeDomainLength(config.filter.refined.length_blocks), 0.f)),
      filter_analysis_states_(num_capture_channels, FilterAnalysisState(config)),
      filter_delays_blocks_(num_capture_channels, 0)
{
    Reset();
}

// Returns to the default gain and forgets peaks, delays and detector history. The high-passed taps
// stay in place and are replaced region by region as the next sweep passes.
void FilterAnalyzer::Reset()
{
    blocks_since_reset_ = 0;
    region_ = FilterRegion{};
    for (auto& state : filter_analysis_states_) {
        state.peak_index = 0;
        state.gain = default_gain_;
        state.consistent_estimate = false;
        state.consistent_filter_detector.Reset();
    }
    std::fill(filter_delays_blocks_.begin(), filter_delays_blocks_.end(), 0);
}

// Needs at least one filter, since the first one's length sets the region for all channels; the
// filters are expected to be equally long and no more numerous than the channels given at
// construction.
void FilterAnalyzer::Update(std::span<const std::vector<float>> filters_time_domain,
                            const RenderBuffer& render_buffer, bool* any_filter_consistent,
                            float* max_echo_path_gain)
{
    ++blocks_since_reset_;
    SetRegionToAnalyze(filters_time_domain[0].size());
    AnalyzeRegion(filters_time_domain, render_buffer);

    *any_filter_consistent = false;
    *max_echo_path_gain = filter_analysis_states_.empty() ? 0.f : filter_analysis_states_[0].gain;
    // Seeding from channel 0 makes the minimum a real delay; starting from 0 would pin it there.
    min_filter_delay_blocks_ = filter_delays_blocks_.empty() ? 0 : filter_delays_blocks_[0];
    for (size_t ch = 0; ch < filter_analysis_states_.size(); ++ch) {
        *any_filter_consistent = *any_filter_consistent || filter_analysis_states_[ch].consistent_estimate;
        *max_echo_path_gain = std::max(*max_echo_path_gain, filter_analysis_states_[ch].gain);
        min_filter_delay_blocks_ = std::min(min_filter_delay_blocks_, filter_delays_blocks_[ch]);
    }
}

// Both ends are inclusive. With 128 taps the regions after a Reset are 1..64 and 65..127, because
// end_sample_ starts at 0, and from then on 0..63 and 64..127. If the filter has shrunk below the
// old end, the sweep wraps to 0; filter_size must not be 0, or the subtraction wraps around.
void FilterAnalyzer::SetRegionToAnalyze(size_t filter_size)
{
    constexpr size_t kNumberBlocksToUpdate = 1;
    auto& r = region_;
    r.start_sample_ = r.end_sample_ >= filter_size - 1 ? 0 : r.end_sample_ + 1;
    r.end_sample_ = std::min(r.start_sample_ + kNumberBlocksToUpdate * kBlockSize - 1, filter_size - 1);
}

void FilterAnalyzer::PreProcessFilters(std::span<const std::vector<float>> filters_time_domain)
{
    // A minimum-phase high-pass of about 600 Hz keeps low-frequency build-up from hiding the peak.
    constexpr std::array<float, 3> h = {0.7929742f, -0.3607213f, -0.47047767f};
    for (size_t ch = 0; ch < filters_time_domain.size(); ++ch) {
        const auto& filter = filters_time_domain[ch];
        auto& out = h_highpass_[ch];
        out.resize(filter.size());  // within the capacity reserved at construction
        std::fill(out.begin() + region_.start_sample_, out.begin() + region_.end_sample_ + 1, 0.f);
        // The three-tap filter reads filter[k - 2], so k starts at 2 at the earliest and taps 0
        // and 1 stay zero. Reading the raw filter across the region's start means no state has to
        // be carried between regions. The coefficients sum to about -0.038, so a constant response
        // nearly vanishes.
        for (size_t k = std::max<size_t>(h.size() - 1, region_.start_sample_); k <= region_.end_sample_;
             ++k) {
            float tmp = 0.f;
            for (size_t j = 0; j < h.size(); ++j) tmp += filter[k - j] * h[j];
            out[k] += tmp;
        }
    }
}

void FilterAnalyzer::AnalyzeRegion(std::span<const std::vector<float>> filters_time_domain,
                                   const RenderBuffer& render_buffer)
{
    PreProcessFilters(filters_time_domain);
    constexpr float kOneByBlockSize = 1.f / kBlockSize;
    for (size_t ch = 0; ch < filters_time_domain.size(); ++ch) {
        FilterAnalysisState& st = filter_analysis_states_[ch];
        const auto& g = h_highpass_[ch];
        // The filter may have become shorter since the peak was found, so the index is clamped
        // before use.
        st.peak_index = std::min(st.peak_index, g.size() - 1);
        // The old peak's present energy is the value to beat. Strict comparison below keeps the
        // old position on a tie, so the delay does not flicker between equal taps.
        float peak_value = g[st.peak_index] * g[st.peak_index];
        for (size_t k = region_.start_sample_; k <= region_.end_sample_; ++k) {
            const float v = g[k] * g[k];
            if (v > peak_value) {
                peak_value = v;
                st.peak_index = k;
            }
        }
        // Whole blocks, rounded down: a peak at tap 200 gives 200 / 64 = 3.
        filter_delays_blocks_[ch] = static_cast<int>(st.peak_index * kOneByBlockSize);

        const float peak_abs = std::fabs(g[st.peak_index]);
        // consistent_estimate is still the previous block's verdict here, as Detect runs further
        // down. After five seconds with a consistent filter the gain follows the peak both ways;
        // before that it can only rise from the default. A gain of 0 is left at 0 until the first
        // branch applies.
        if (blocks_since_reset_ > 5 * static_cast<size_t>(kNumBlocksPerSecond) && st.consistent_estimate) {
            st.gain = peak_abs;
        } else if (st.gain != 0.f) {
            st.gain = std::max(st.gain, peak_abs);
        }
        if (bounded_erl_ && st.gain != 0.f) st.gain = std::max(st.gain, 0.01f);

        st.filter_length_blocks = static_cast<int>(filters_time_domain[ch].size() * kOneByBlockSize);
        st.consistent_estimate = st.consistent_filter_detector.Detect(
            g, region_, render_buffer.GetBlock(-filter_delays_blocks_[ch]), st.peak_index,
            filter_delays_blocks_[ch]);
    }
}

// The limit is an amplitude, so it is squared and multiplied by the block size to compare with a
// summed block energy: a limit of 100 gives 100 * 100 * 64 = 640000.
FilterAnalyzer::ConsistentFilterDetector::ConsistentFilterDetector(const EchoCanceller3Config& config)
    : active_render_threshold_(config.render_levels.active_render_limit *
                               config.render_levels.active_render_limit * kBlockSize)
{
    Reset();
}

void FilterAnalyzer::ConsistentFilterDetector::Reset()
{
    significant_peak_ = false;
    filter_floor_accum_ = 0.f;
    filter_secondary_peak_ = 0.f;
    filter_floor_low_limit_ = 0;
    filter_floor_high_limit_ = 0;
    consistent_estimate_counter_ = 0;
    // Delays are never negative, so -10 matches none and the first significant peak always sets a
    // new reference.
    consistent_delay_reference_ = -10;
}

bool FilterAnalyzer::ConsistentFilterDetector::Detect(std::span<const float> filter_to_analyze,
                                                      const FilterRegion& region, const Block& x_block,
                                                      size_t peak_index, int delay_blocks)
{
    const size_t length = filter_to_analyze.size();
    // A new sweep fixes the window left out of the floor: a peak at 200 in a long filter excludes
    // taps 136..327. If the peak lies in the last 128 taps the upper limit becomes 0, the second
    // loop then covers the peak itself, and the test against the secondary peak cannot pass.
    if (region.start_sample_ == 0) {
        filter_floor_accum_ = 0.f;
        filter_secondary_peak_ = 0.f;
        filter_floor_low_limit_ = peak_index < 64 ? 0 : peak_index - 64;
        filter_floor_high_limit_ = peak_index + 129 > length ? 0 : peak_index + 128;
    }
    for (size_t k = region.start_sample_; k < std::min(region.end_sample_ + 1, filter_floor_low_limit_);
         ++k) {
        const float abs_h = std::fabs(filter_to_analyze[k]);
        filter_floor_accum_ += abs_h;
        filter_secondary_peak_ = std::max(filter_secondary_peak_, abs_h);
    }
    for (size_t k = std::max(filter_floor_high_limit_, region.start_sample_); k <= region.end_sample_; ++k) {
        const float abs_h = std::fabs(filter_to_analyze[k]);
        filter_floor_accum_ += abs_h;
        filter_secondary_peak_ = std::max(filter_secondary_peak_, abs_h);
    }
    // The verdict is renewed only at the end of a sweep and holds until the next one ends. A peak
    // of 1.0 needs a mean floor below 0.1 and no other tap outside the window reaching 0.5.
    if (region.end_sample_ == length - 1) {
        const size_t floor_taps = filter_floor_low_limit_ + length - filter_floor_high_limit_;
        const float filter_floor = floor_taps > 0 ? filter_floor_accum_ / floor_taps : 0.f;
        const float abs_peak = std::fabs(filter_to_analyze[peak_index]);
        significant_peak_ = abs_peak > 10.f * filter_floor && abs_peak > 2.f * filter_secondary_peak_;
    }
    // Without a significant peak the counter is frozen, not cleared, so an earlier verdict
    // survives. Quiet render also leaves it alone, as silence says nothing about the echo path;
    // only a changed delay sets it back to zero.
    if (significant_peak_) {
        bool active_render = false;
        for (size_t ch = 0; ch < x_block.NumChannels() && !active_render; ++ch) {
            float energy = 0.f;
            for (const float v : x_block.View(0, ch)) energy += v * v;
            active_render = energy > active_render_threshold_;
        }
        if (consistent_delay_reference_ == delay_blocks) {
            if (active_render) ++consistent_estimate_counter_;
        } else {
            consistent_estimate_counter_ = 0;
            consistent_delay_reference_ = delay_blocks;
        }
    }
    // Requires more than one and a half seconds' worth of active blocks at an unchanged delay.
    return consistent_estimate_counter_ > 1.5f * kNumBlocksPerSecond;
}

}  // namespace zuv::aec3
