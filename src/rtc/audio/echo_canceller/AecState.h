/*
 * Joins small trackers, defined as private classes, with the larger estimators behind a single
 * object that other stages query. Callers store the capture saturation, report echo path changes,
 * then call Update once, after which the const getters describe that block. The trackers do not
 * call each other; AecState passes results between them as arguments. Nothing here locks, so
 * updates and queries must not overlap across threads.
 */
#pragma once

// The canceller's running judgement of the echo path, updated once per capture block after the
// linear filters: initial state, direct-path delay, render activity, whether the linear estimate
// can be trusted, echo saturation, ERL and ERLE, reverberation and transparency.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "DelayEstimate.h"
#include "EchoAudibility.h"
#include "EchoCanceller3Config.h"
#include "EchoPathVariability.h"
#include "ErlEstimator.h"
#include "ErleEstimator.h"
#include "FilterAnalyzer.h"
#include "RenderBuffer.h"
#include "ReverbModel.h"
#include "Subtractor.h"
#include "SubtractorOutput.h"
#include "TransparentMode.h"

namespace zuv::aec3 {

// Two counts of active, unsaturated render exist side by side: the one held here drives the delay
// and residual scaling decisions, and the tracker's own decides the initial state. Their resets
// differ, since a field trial can keep the tracker running through an echo path change.
class AecState {
public:
    AecState(const EchoCanceller3Config& config, size_t num_capture_channels);
    ~AecState();

    void HandleEchoPathChange(const EchoPathVariability& echo_path_variability);
    // The spans are indexed by capture channel, and the vectors of frequency responses inside them
    // hold one spectrum per filter partition. The render buffer must reach at least one block
    // beyond the smallest direct-path delay.
    void Update(const std::optional<DelayEstimate>& external_delay,
                std::span<const std::vector<std::array<float, kFftLengthBy2Plus1>>>
                    adaptive_filter_frequency_responses,
                std::span<const std::vector<float>> adaptive_filter_impulse_responses,
                const RenderBuffer& render_buffer, std::span<const Spectrum65> E2_refined,
                std::span<const Spectrum65> Y2, std::span<const SubtractorOutput> subtractor_output);
    void GetResidualEchoScaling(std::span<float> residual_scaling) const;

    bool UsableLinearEstimate() const
    {
        // The analyzer's overall flag ignores whether the linear filter is enabled, so that
        // setting has to be checked here as well.
        return filter_quality_state_.LinearFilterUsable() && config_.filter.use_linear_filter;
    }
    // Refers to the analyzer's own vector, so the contents change with the next update or full
    // reset; copy them to keep a block's values.
    const std::vector<bool>& UsableLinearFilterOutputs() const
    {
        return filter_quality_state_.UsableLinearFilterOutputs();
    }
    bool InitialState() const { return initial_state_.InitialStateActive(); }
    // Holds for one block only, so a caller that skips a block can miss the transition.
    bool TransitionTriggered() const { return initial_state_.TransitionTriggered(); }
    int MinDirectPathFilterDelay() const { return delay_state_.MinDirectPathFilterDelay(); }
    // A view of internal storage whose values are overwritten by the next Update; its size stays
    // fixed from construction.
    std::span<const int> DirectPathFilterDelays() const { return delay_state_.DirectPathFilterDelays(); }
    bool ExternalDelayReported() const { return delay_state_.ExternalDelayReported(); }
    bool TransparentModeActive() const { return transparent_state_ && transparent_state_->Active(); }
    // Only stores the flag. It takes effect in the next Update and stays until it is set again or
    // a full reset clears it.
    void UpdateCaptureSaturation(bool capture_signal_saturation)
    {
        capture_signal_saturation_ = capture_signal_saturation;
    }
    bool SaturatedCapture() const { return capture_signal_saturation_; }
    bool SaturatedEcho() const { return saturation_detector_.SaturatedEcho(); }
    const std::array<float, kFftLengthBy2Plus1>& Erl() const { return erl_estimator_.Erl(); }
    float ErlTimeDomain() const { return erl_estimator_.ErlTimeDomain(); }
    std::span<const Spectrum65> Erle(bool onset_compensated) const
    {
        return erle_estimator_.Erle(onset_compensated);
    }
    std::span<const Spectrum65> ErleUnbounded() const { return erle_estimator_.ErleUnbounded(); }
    float FullBandErleLog2() const { return erle_estimator_.FullbandErleLog2(); }
    float ReverbDecay(bool mild) const { return reverb_model_estimator_.ReverbDecay(mild); }
    std::span<const float> GetReverbFrequencyResponse() const
    {
        return reverb_model_estimator_.GetReverbFrequencyResponse();
    }
    int FilterLengthBlocks() const { return filter_analyzer_.FilterLengthBlocks(); }
    bool UseStationarityProperties() const { return config_.echo_audibility.use_stationarity_properties; }
    bool ActiveRenderForTest() const { return active_render_; }

private:
    // Tells whether the canceller is still in its starting phase, measured in usable render blocks
    // and not in elapsed time.
    class InitialStateTracker {
    public:
        explicit InitialStateTracker(const EchoCanceller3Config& config);
        void Reset();
        void Update(bool active_render, bool saturated_capture);
        bool InitialStateActive() const { return initial_state_; }
        bool TransitionTriggered() const { return transition_triggered_; }

    private:
        bool conservative_initial_phase_;
        float initial_state_seconds_;
        bool transition_triggered_ = false;
        bool initial_state_ = true;
        uint64_t strong_not_saturated_render_blocks_ = 0;
    };

    // Chooses between the configured headroom and the analyzer's delays, and keeps the minimum
    // over channels as the one delay used to align render data.
    class FilterDelay {
    public:
        FilterDelay(const EchoCanceller3Config& config, size_t num_capture_channels);
        void Update(std::span<const int> analyzer_filter_delay_estimates_blocks,
                    const std::optional<DelayEstimate>& external_delay,
                    uint64_t blocks_with_proper_filter_adaptation);
        bool ExternalDelayReported() const { return external_delay_reported_; }
        std::span<const int> DirectPathFilterDelays() const { return filter_delays_blocks_; }
        int MinDirectPathFilterDelay() const { return min_filter_delay_; }

    private:
        // Must stay declared ahead of the delays below, whose initialisers read it; members are
        // initialised in declaration order.
        int delay_headroom_blocks_;
        bool external_delay_reported_ = false;
        std::vector<int> filter_delays_blocks_;
        int min_filter_delay_;
        // The last external delay received, kept after the estimator goes silent.
        std::optional<DelayEstimate> external_delay_;
    };

    // Decides whether the linear estimate may be used, from the amount of adaptation, evidence of
    // a delay or convergence, and transparent mode. The verdict is shared: all channels get the
    // same flag.
    class FilteringQualityAnalyzer {
    public:
        FilteringQualityAnalyzer(const EchoCanceller3Config& config, size_t num_capture_channels);
        void Reset();
        void Update(bool active_render, bool transparent_mode, bool saturated_capture,
                    const std::optional<DelayEstimate>& external_delay, bool any_filter_converged);
        bool LinearFilterUsable() const { return overall_usable_linear_estimates_; }
        const std::vector<bool>& UsableLinearFilterOutputs() const { return usable_linear_filter_estimates_; }

    private:
        bool use_linear_filter_;
        bool overall_usable_linear_estimates_ = false;
        uint64_t filter_update_blocks_since_reset_ = 0;
        // Not cleared by Reset, unlike the count above, so the longer startup wait is served once
        // per object.
        uint64_t filter_update_blocks_since_start_ = 0;
        // Latches on the first converged filter and is never cleared.
        bool convergence_seen_ = false;
        std::vector<bool> usable_linear_filter_estimates_;
    };

    // Holds no history: the flag is worked out anew in each update, so assigning a default object
    // is a full reset.
    class SaturationDetector {
    public:
        void Update(const Block& x, bool saturated_capture, bool usable_linear_estimate,
                    std::span<const SubtractorOutput> subtractor_output, float echo_path_gain);
        bool SaturatedEcho() const { return saturated_echo_; }

    private:
        bool saturated_echo_ = false;
    };

    // A copy, so the caller's configuration may change or go away after construction.
    EchoCanceller3Config config_;
    size_t num_capture_channels_;
    bool deactivate_initial_state_reset_at_echo_path_change_;
    bool full_reset_at_echo_path_change_;
    bool subtractor_analyzer_reset_at_echo_path_change_;
    InitialStateTracker initial_state_;
    FilterDelay delay_state_;
    std::unique_ptr<TransparentMode> transparent_state_;
    FilteringQualityAnalyzer filter_quality_state_;
    SaturationDetector saturation_detector_;
    ErlEstimator erl_estimator_;
    ErleEstimator erle_estimator_;
    // Blocks with active render and unsaturated capture since construction or the last full reset.
    uint64_t strong_not_saturated_render_blocks_ = 0;
    uint64_t blocks_with_active_render_ = 0;
    bool capture_signal_saturation_ = false;
    FilterAnalyzer filter_analyzer_;
    EchoAudibility echo_audibility_;
    ReverbModelEstimator reverb_model_estimator_;
    // The tail of the channel-averaged render spectrum. It feeds the ERLE estimator, and the
    // audibility check when stationarity is in use.
    ReverbModel avg_render_reverb_;
    SubtractorOutputAnalyzer subtractor_output_analyzer_;
    // Recomputed from the aligned render block in each Update, so it describes the render at the
    // direct-path delay and not the newest block.
    bool active_render_ = false;
};

}  // namespace zuv::aec3
