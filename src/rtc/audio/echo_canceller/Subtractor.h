#pragma once

// The linear stage: per capture channel a refined and a faster coarse adaptive filter predict the
// echo in band 0, the predictions are subtracted, both filters adapt, and a refined filter that
// has clearly gone wrong is rescaled. Capture thread only; nothing allocated per block.

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "AdaptiveFirFilter.h"
#include "Aec3Fft.h"
#include "Block.h"
#include "EchoCanceller3Config.h"
#include "EchoPathVariability.h"
#include "FilterUpdateGains.h"
#include "RenderBuffer.h"
#include "RenderNarrowBandAnalyzer.h"
#include "SubtractorOutput.h"

namespace zuv::aec3 {

class Subtractor {
public:
    Subtractor(const EchoCanceller3Config& config, size_t num_render_channels, size_t num_capture_channels,
               Aec3Optimization optimization);
    ~Subtractor();

    // capture: band 0 of every capture channel; outputs: one per capture channel.
    void Process(const RenderBuffer& render_buffer, const Block& capture,
                 const RenderNarrowBandAnalyzer& render_signal_analyzer, bool saturated_capture,
                 std::span<SubtractorOutput> outputs);
    void OnEchoPathChange(const EchoPathVariability& echo_path_variability);
    void LeaveInitialState();
    // Recomputes s_refined and e_refined from the refined filter as it now stands.
    void RefreshRefinedPrediction(const RenderBuffer& render_buffer, const Block& capture,
                                  std::span<SubtractorOutput> outputs);

    const std::vector<std::vector<std::array<float, kFftLengthBy2Plus1>>>& FilterFrequencyResponses() const
    {
        return refined_frequency_responses_;
    }
    const std::vector<std::vector<float>>& FilterImpulseResponses() const
    {
        return refined_impulse_responses_;
    }

    // Watches the refined filter's error against the capture over 4-block windows.
    class FilterMisadjustmentEstimator {
    public:
        void Update(const SubtractorOutput& output);
        bool IsAdjustmentNeeded() const { return inv_misadjustment_ > 10.f; }
        float GetMisadjustment() const { return 2.f / std::sqrt(inv_misadjustment_); }
        float InverseMisadjustment() const { return inv_misadjustment_; }
        void Reset();

    private:
        const int n_blocks_ = 4;
        int n_blocks_acum_ = 0;
        float e2_acum_ = 0.f;
        float y2_acum_ = 0.f;
        float inv_misadjustment_ = 0.f;
        int overhang_ = 0;
    };

    const FilterMisadjustmentEstimator& MisadjustmentForTest(size_t ch) const;
    const AdaptiveFirFilter& RefinedFilterForTest(size_t ch) const;
    const AdaptiveFirFilter& CoarseFilterForTest(size_t ch) const;
    int CoarseResetHangoverForTest(size_t ch) const;

private:
    struct Channel;
    void Predict(const RenderBuffer& render_buffer, const AdaptiveFirFilter& filter,
                 std::span<const float, kBlockSize> y, std::span<float, kBlockSize> s,
                 std::span<float, kBlockSize> e);

    Aec3Fft fft_;
    EchoCanceller3Config config_;
    size_t num_capture_channels_;
    Aec3Optimization optimization_;
    bool use_coarse_filter_reset_hangover_;
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<std::vector<std::array<float, kFftLengthBy2Plus1>>> refined_frequency_responses_;
    std::vector<std::vector<float>> refined_impulse_responses_;
    std::vector<std::vector<float>> coarse_impulse_responses_;
};

// Convergence judgement from the subtractor's energies, one flag per capture channel.
class SubtractorOutputAnalyzer {
public:
    explicit SubtractorOutputAnalyzer(size_t num_capture_channels)
        : filters_converged_(num_capture_channels, false)
    {
    }

    void Update(std::span<const SubtractorOutput> outputs, bool* any_filter_converged,
                bool* any_coarse_filter_converged, bool* all_filters_diverged);
    void HandleEchoPathChange() { std::fill(filters_converged_.begin(), filters_converged_.end(), false); }
    const std::vector<bool>& ConvergedFilters() const { return filters_converged_; }

private:
    std::vector<bool> filters_converged_;
};

}  // namespace zuv::aec3
