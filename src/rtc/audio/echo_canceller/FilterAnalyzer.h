/*
 * Declares the analyser that turns impulse responses into delays and gains, with per-channel state
 * kept across calls. Update does all the work and the getters only read what it left behind.
 * Because one region is refreshed per call, results mix taps examined in different blocks until a
 * sweep completes.
 */
#pragma once

// Reads the refined filters' impulse responses: the direct-path delay (the peak), the echo-path
// gain and whether the peak has stayed put long enough to trust. One 64-tap region per block.

#include <span>
#include <vector>

#include "Block.h"
#include "EchoCanceller3Config.h"
#include "RenderBuffer.h"

namespace zuv::aec3 {

class FilterAnalyzer {
public:
    FilterAnalyzer(const EchoCanceller3Config& config, size_t num_capture_channels);

    void Reset();
    void Update(std::span<const std::vector<float>> filters_time_domain, const RenderBuffer& render_buffer,
                bool* any_filter_consistent, float* max_echo_path_gain);

    int MinFilterDelayBlocks() const { return min_filter_delay_blocks_; }
    std::span<const int> FilterDelaysBlocks() const { return filter_delays_blocks_; }
    // Channel 0 speaks for all channels. Until the first Update this is the configured initial
    // refined length, and it is 0 without channels.
    int FilterLengthBlocks() const
    {
        return filter_analysis_states_.empty() ? 0 : filter_analysis_states_[0].filter_length_blocks;
    }
    // These are the high-passed copies, not the filters passed to Update, and regions not yet
    // revisited hold values from earlier calls.
    std::span<const std::vector<float>> GetAdjustedFilters() const { return h_highpass_; }

    // An inclusive range of taps, so a region of 64 taps starting at 0 ends at 63.
    struct FilterRegion {
        size_t start_sample_ = 0;
        size_t end_sample_ = 0;
    };

    // Keeps floor sums for one channel over a sweep, so it must be given the regions in order,
    // with the sweep's first region starting at tap 0 to clear them.
    class ConsistentFilterDetector {
    public:
        explicit ConsistentFilterDetector(const EchoCanceller3Config& config);
        void Reset();
        bool Detect(std::span<const float> filter_to_analyze, const FilterRegion& region,
                    const Block& x_block, size_t peak_index, int delay_blocks);

    private:
        bool significant_peak_ = false;
        float filter_floor_accum_ = 0.f;
        float filter_secondary_peak_ = 0.f;
        size_t filter_floor_low_limit_ = 0;
        size_t filter_floor_high_limit_ = 0;
        float active_render_threshold_;
        size_t consistent_estimate_counter_ = 0;
        int consistent_delay_reference_ = -10;
    };

private:
    struct FilterAnalysisState {
        explicit FilterAnalysisState(const EchoCanceller3Config& config)
            : gain(config.ep_strength.default_gain),
              filter_length_blocks(static_cast<int>(config.filter.refined_initial.length_blocks)),
              consistent_filter_detector(config)
        {
        }
        float gain;
        // Index into the high-passed response. It persists between calls, which lets a region be
        // compared with a peak found elsewhere in the filter.
        size_t peak_index = 0;
        int filter_length_blocks;
        bool consistent_estimate = false;
        ConsistentFilterDetector consistent_filter_detector;
    };

    void SetRegionToAnalyze(size_t filter_size);
    void PreProcessFilters(std::span<const std::vector<float>> filters_time_domain);
    void AnalyzeRegion(std::span<const std::vector<float>> filters_time_domain,
                       const RenderBuffer& render_buffer);

    bool bounded_erl_;
    float default_gain_;
    std::vector<std::vector<float>> h_highpass_;
    size_t blocks_since_reset_ = 0;
    FilterRegion region_;
    std::vector<FilterAnalysisState> filter_analysis_states_;
    // Held apart from the analysis states so that FilterDelaysBlocks can return it as one
    // contiguous span.
    std::vector<int> filter_delays_blocks_;
    int min_filter_delay_blocks_ = 0;
};

}  // namespace zuv::aec3
