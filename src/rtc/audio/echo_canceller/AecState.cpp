/*
 * Runs the per-block update that turns filter outputs and render history into the echo path state.
 * Update first analyses the subtractor and the filters, then fixes the delay, and uses that delay
 * to pick the render data for activity, reverberation, ERL and ERLE. Saturation, initial state,
 * transparency and filter quality follow, and the reverb estimator comes last because it learns
 * from the others. Some steps deliberately read values that a later step refreshes, so they see
 * the previous block's result; moving a step changes which block it sees.
 */
#include "AecState.h"

#include <algorithm>
#include <cmath>

#include "FieldTrial.h"

namespace zuv::aec3 {
namespace {

// Mean over render channels (or the one channel as it is).
void ChannelMean(const std::vector<std::array<float, kFftLengthBy2Plus1>>& spectra,
                 std::array<float, kFftLengthBy2Plus1>* mean)
{
    *mean = spectra[0];
    // At least one channel is required, since element 0 has already been read.
    if (spectra.size() == 1) return;
    for (size_t ch = 1; ch < spectra.size(); ++ch) {
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) (*mean)[k] += spectra[ch][k];
    }
    const float scale = 1.f / static_cast<float>(spectra.size());
    for (float& v : *mean) v *= scale;
}

// 500 blocks, or 2 s, handed to both the ERL and the ERLE estimator.
constexpr size_t kStartupPhaseBlocks = 2 * kNumBlocksPerSecond;

}  // namespace

// The field trials are read once here, so later changes to them do not reach this object. All
// three are switches that turn a reset off; with none enabled, each of the resets takes place.
AecState::AecState(const EchoCanceller3Config& config, size_t num_capture_channels)
    : config_(config),
      num_capture_channels_(num_capture_channels),
      deactivate_initial_state_reset_at_echo_path_change_(
          rtc::field_trial::IsEnabled("WebRTC-Aec3DeactivateInitialStateResetKillSwitch")),
      full_reset_at_echo_path_change_(!rtc::field_trial::IsEnabled("WebRTC-Aec3AecStateFullResetKillSwitch")),
      subtractor_analyzer_reset_at_echo_path_change_(
          !rtc::field_trial::IsEnabled("WebRTC-Aec3AecStateSubtractorAnalyzerResetKillSwitch")),
      initial_state_(config),
      delay_state_(config, num_capture_channels),
      transparent_state_(TransparentMode::Create(config)),
      filter_quality_state_(config, num_capture_channels),
      erl_estimator_(kStartupPhaseBlocks),
      erle_estimator_(kStartupPhaseBlocks, config, num_capture_channels),
      filter_analyzer_(config, num_capture_channels),
      echo_audibility_(config.echo_audibility.use_stationarity_properties_at_init),
      reverb_model_estimator_(config, num_capture_channels),
      subtractor_output_analyzer_(num_capture_channels)
{
}

AecState::~AecState() = default;

// A delay change outranks a gain change: when both are reported, the full reset runs and the
// lighter ERLE reset is skipped. If the full reset is switched off by its trial, a delay change
// alone leaves the estimators as they are, while a gain change still resets ERLE. The delay state
// and the reverb models are not reset here.
void AecState::HandleEchoPathChange(const EchoPathVariability& echo_path_variability)
{
    const auto full_reset = [&]() {
        filter_analyzer_.Reset();
        capture_signal_saturation_ = false;
        // FilterDelay::Update and GetResidualEchoScaling both read this count, so clearing it also
        // makes them treat the filter as newly started.
        strong_not_saturated_render_blocks_ = 0;
        blocks_with_active_render_ = 0;
        if (!deactivate_initial_state_reset_at_echo_path_change_) initial_state_.Reset();
        if (transparent_state_) transparent_state_->Reset();
        erle_estimator_.Reset(true);
        erl_estimator_.Reset();
        filter_quality_state_.Reset();
    };
    if (full_reset_at_echo_path_change_ &&
        echo_path_variability.delay_change != EchoPathVariability::DelayAdjustment::kNone) {
        full_reset();
    } else if (echo_path_variability.gain_change) {
        erle_estimator_.Reset(false);
    }
    // Independent of the branches above: this runs on each call, even when neither delay nor gain
    // changed.
    if (subtractor_analyzer_reset_at_echo_path_change_) subtractor_output_analyzer_.HandleEchoPathChange();
}

// Call UpdateCaptureSaturation for the block first, because SaturatedCapture is read at several
// points below and returns whatever was last stored.
void AecState::Update(
    const std::optional<DelayEstimate>& external_delay,
    std::span<const std::vector<std::array<float, kFftLengthBy2Plus1>>> adaptive_filter_frequency_responses,
    std::span<const std::vector<float>> adaptive_filter_impulse_responses, const RenderBuffer& render_buffer,
    std::span<const Spectrum65> E2_refined, std::span<const Spectrum65> Y2,
    std::span<const SubtractorOutput> subtractor_output)
{
    bool any_filter_converged = false;
    bool any_coarse_filter_converged = false;
    bool all_filters_diverged = false;
    subtractor_output_analyzer_.Update(subtractor_output, &any_filter_converged, &any_coarse_filter_converged,
                                       &all_filters_diverged);

    bool any_filter_consistent = false;
    float max_echo_path_gain = 0.f;
    filter_analyzer_.Update(adaptive_filter_impulse_responses, render_buffer, &any_filter_consistent,
                            &max_echo_path_gain);

    // Without the linear filter the delays keep their constructed value, the configured headroom.
    // The count passed in covers earlier blocks only, as it is raised further down.
    if (config_.filter.use_linear_filter) {
        delay_state_.Update(filter_analyzer_.FilterDelaysBlocks(), external_delay,
                            strong_not_saturated_render_blocks_);
    }

    // GetBlock takes the delay negated, whereas Spectrum below takes it as it is; both are meant
    // to address the render data at the direct path.
    const Block& aligned_render_block = render_buffer.GetBlock(-delay_state_.MinDirectPathFilterDelay());
    active_render_ = false;
    for (size_t ch = 0; ch < aligned_render_block.NumChannels() && !active_render_; ++ch) {
        float energy = 0.f;
        for (const float v : aligned_render_block.View(0, ch)) energy += v * v;
        const float limit = config_.render_levels.active_render_limit;
        // Comparing the energy with limit squared times 64 tests the RMS level without a root: a
        // limit of 100 needs a sum above 640000. Only band 0 counts, and the loop ends at the
        // first active channel.
        active_render_ = energy > limit * limit * kBlockSize;
    }
    blocks_with_active_render_ += active_render_ ? 1 : 0;
    strong_not_saturated_render_blocks_ += active_render_ && !SaturatedCapture() ? 1 : 0;

    std::array<float, kFftLengthBy2Plus1> avg_render_spectrum_with_reverb;
    {
        const int delay = delay_state_.MinDirectPathFilterDelay();
        std::array<float, kFftLengthBy2Plus1> X2_reverb;
        // The reverb is fed from one block further back than the direct path, so the tail holds
        // only older render. The direct-path spectrum is added to it afterwards and is not counted
        // twice.
        ChannelMean(render_buffer.Spectrum(delay + 1), &X2_reverb);
        // The decay is the one learned up to the previous block, since the reverb estimator is
        // updated at the end of this method.
        avg_render_reverb_.UpdateReverbNoFreqShaping(X2_reverb, 1.f,
                                                     reverb_model_estimator_.ReverbDecay(false));
        ChannelMean(render_buffer.Spectrum(delay), &avg_render_spectrum_with_reverb);
        const auto reverb = avg_render_reverb_.reverb();
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) avg_render_spectrum_with_reverb[k] += reverb[k];
    }

    if (config_.echo_audibility.use_stationarity_properties) {
        echo_audibility_.Update(render_buffer, avg_render_reverb_.reverb(),
                                delay_state_.MinDirectPathFilterDelay(),
                                delay_state_.ExternalDelayReported());
    }

    // The tracker is updated further down, so this sees the flag raised by the previous block. The
    // reset has to precede the ERLE update, or this block's data would be thrown away with the
    // old.
    if (initial_state_.TransitionTriggered()) erle_estimator_.Reset(false);

    erle_estimator_.Update(render_buffer, adaptive_filter_frequency_responses, avg_render_spectrum_with_reverb, Y2,
                           E2_refined,
                           subtractor_output_analyzer_.ConvergedFilters());
    // Several render channels: the estimator takes their bin-wise maximum.
    erl_estimator_.Update(subtractor_output_analyzer_.ConvergedFilters(),
                          render_buffer.Spectrum(delay_state_.MinDirectPathFilterDelay()), Y2);

    // UsableLinearEstimate still gives the previous block's verdict here, because the filter
    // quality is updated later.
    if (config_.ep_strength.echo_can_saturate) {
        saturation_detector_.Update(aligned_render_block, SaturatedCapture(), UsableLinearEstimate(),
                                    subtractor_output, max_echo_path_gain);
    } else {
        // A fresh detector reports no saturated echo, so nothing lingers from before.
        saturation_detector_ = SaturationDetector();
    }

    initial_state_.Update(active_render_, SaturatedCapture());

    // The pointer may be null, in which case transparent mode counts as inactive.
    if (transparent_state_) {
        transparent_state_->Update(delay_state_.MinDirectPathFilterDelay(), any_filter_consistent,
                                   any_filter_converged, any_coarse_filter_converged, all_filters_diverged,
                                   active_render_, SaturatedCapture());
    }

    // Placed after the transparent mode update so that a switch to transparent withdraws the
    // linear estimate in the same block.
    filter_quality_state_.Update(active_render_, TransparentModeActive(), SaturatedCapture(), external_delay,
                                 any_filter_converged);

    const bool stationary_block =
        config_.echo_audibility.use_stationarity_properties && echo_audibility_.IsBlockStationary();
    // The reverb model learns from the analyzer's high-passed filters.
    reverb_model_estimator_.Update(filter_analyzer_.GetAdjustedFilters(), adaptive_filter_frequency_responses,
                                   erle_estimator_.GetInstLinearQualityEstimates(),
                                   delay_state_.DirectPathFilterDelays(),
                                   filter_quality_state_.UsableLinearFilterOutputs(), stationary_block);
}

// Writes 0 for a band judged stationary and 1 for the others. Stationarity is heeded only once
// enough active, unsaturated render has passed, 375 blocks (1.5 s) in the conservative case and
// 200 (0.8 s) otherwise, unless the audibility object allows it from the start.
void AecState::GetResidualEchoScaling(std::span<float> residual_scaling) const
{
    const bool filter_has_had_time_to_converge =
        config_.filter.conservative_initial_phase
            ? strong_not_saturated_render_blocks_ >= 1.5f * kNumBlocksPerSecond
            : strong_not_saturated_render_blocks_ >= 0.8f * kNumBlocksPerSecond;
    for (size_t band = 0; band < residual_scaling.size(); ++band) {
        const bool stationary =
            echo_audibility_.IsBandStationary(band) &&
            (filter_has_had_time_to_converge || echo_audibility_.UseRenderStationarityAtInit());
        residual_scaling[band] = stationary ? 0.f : 1.f;
    }
}

AecState::InitialStateTracker::InitialStateTracker(const EchoCanceller3Config& config)
    : conservative_initial_phase_(config.filter.conservative_initial_phase),
      initial_state_seconds_(config.filter.initial_state_seconds)
{
    Reset();
}

void AecState::InitialStateTracker::Reset()
{
    initial_state_ = true;
    strong_not_saturated_render_blocks_ = 0;
}

void AecState::InitialStateTracker::Update(bool active_render, bool saturated_capture)
{
    strong_not_saturated_render_blocks_ += active_render && !saturated_capture ? 1 : 0;
    const bool prev_initial_state = initial_state_;
    if (conservative_initial_phase_) {
        initial_state_ = strong_not_saturated_render_blocks_ < 5 * kNumBlocksPerSecond;
    } else {
        initial_state_ = static_cast<float>(strong_not_saturated_render_blocks_) <
                         initial_state_seconds_ * kNumBlocksPerSecond;
    }
    // True for just the one update in which the state ends; the next update finds the previous
    // state already false and clears it.
    transition_triggered_ = !initial_state_ && prev_initial_state;
}

// The remainder is dropped when samples become blocks: 32 samples give 0 blocks and 128 give 2.
AecState::FilterDelay::FilterDelay(const EchoCanceller3Config& config, size_t num_capture_channels)
    : delay_headroom_blocks_(static_cast<int>(config.delay.delay_headroom_samples / kBlockSize)),
      filter_delays_blocks_(num_capture_channels, delay_headroom_blocks_),
      min_filter_delay_(delay_headroom_blocks_)
{
}

void AecState::FilterDelay::Update(std::span<const int> analyzer_filter_delay_estimates_blocks,
                                   const std::optional<DelayEstimate>& external_delay,
                                   uint64_t blocks_with_proper_filter_adaptation)
{
    // Remembers the newest external delay. An empty argument does not erase an earlier one, and
    // the reported flag is never lowered again.
    if (external_delay && (!external_delay_ || external_delay_->delay != external_delay->delay)) {
        external_delay_ = external_delay;
        external_delay_reported_ = true;
    }
    const bool delay_estimator_may_not_have_converged =
        blocks_with_proper_filter_adaptation < 2 * kNumBlocksPerSecond;
    // For the first 500 usable blocks (2 s) the analyzer's delays are not relied on if an external
    // delay is known; each channel gets the headroom instead. Without an external delay the
    // analyzer's values are used from the start.
    if (delay_estimator_may_not_have_converged && external_delay_) {
        std::fill(filter_delays_blocks_.begin(), filter_delays_blocks_.end(), delay_headroom_blocks_);
    } else {
        // The analyzer must supply no more delays than there are capture channels, because the
        // destination is not resized.
        std::copy(analyzer_filter_delay_estimates_blocks.begin(),
                  analyzer_filter_delay_estimates_blocks.end(), filter_delays_blocks_.begin());
    }
    // Needs at least one capture channel, as the result is dereferenced directly.
    min_filter_delay_ = *std::min_element(filter_delays_blocks_.begin(), filter_delays_blocks_.end());
}

AecState::FilteringQualityAnalyzer::FilteringQualityAnalyzer(const EchoCanceller3Config& config,
                                                             size_t num_capture_channels)
    : use_linear_filter_(config.filter.use_linear_filter),
      usable_linear_filter_estimates_(num_capture_channels, false)
{
}

// The count since start and convergence_seen_ survive on purpose of the logic in Update: after a
// reset only the shorter wait has to be served again.
void AecState::FilteringQualityAnalyzer::Reset()
{
    std::fill(usable_linear_filter_estimates_.begin(), usable_linear_filter_estimates_.end(), false);
    overall_usable_linear_estimates_ = false;
    filter_update_blocks_since_reset_ = 0;
}

void AecState::FilteringQualityAnalyzer::Update(bool active_render, bool transparent_mode,
                                                bool saturated_capture,
                                                const std::optional<DelayEstimate>& external_delay,
                                                bool any_filter_converged)
{
    const bool filter_update = active_render && !saturated_capture;
    filter_update_blocks_since_reset_ += filter_update ? 1 : 0;
    filter_update_blocks_since_start_ += filter_update ? 1 : 0;
    convergence_seen_ = convergence_seen_ || any_filter_converged;
    // More than 100 update blocks since start and more than 50 since the last reset are needed.
    // From a cold start the 101st block is the first to pass; after a later reset the 51st is.
    const bool sufficient_data_to_converge_at_startup =
        filter_update_blocks_since_start_ > kNumBlocksPerSecond * 0.4f;
    const bool sufficient_data_to_converge_at_reset =
        filter_update_blocks_since_reset_ > kNumBlocksPerSecond * 0.2f;
    overall_usable_linear_estimates_ =
        sufficient_data_to_converge_at_startup && sufficient_data_to_converge_at_reset;
    // Either this block's external delay or convergence seen at any earlier time is enough.
    overall_usable_linear_estimates_ =
        overall_usable_linear_estimates_ && (external_delay || convergence_seen_);
    overall_usable_linear_estimates_ = overall_usable_linear_estimates_ && !transparent_mode;
    // With the linear filter off the per-channel flags stay false, even if the overall flag
    // becomes true.
    if (use_linear_filter_)
        std::fill(usable_linear_filter_estimates_.begin(), usable_linear_filter_estimates_.end(),
                  overall_usable_linear_estimates_);
}

// An echo is called saturated only when the capture itself is. With a usable linear estimate, one
// channel's refined or coarse echo peak above 20000 decides.
void AecState::SaturationDetector::Update(const Block& x, bool saturated_capture, bool usable_linear_estimate,
                                          std::span<const SubtractorOutput> subtractor_output,
                                          float echo_path_gain)
{
    saturated_echo_ = false;
    if (!saturated_capture) return;
    if (usable_linear_estimate) {
        constexpr float kSaturationThreshold = 20000.f;
        for (const SubtractorOutput& output : subtractor_output) {
            saturated_echo_ = saturated_echo_ || output.s_refined_max_abs > kSaturationThreshold ||
                              output.s_coarse_max_abs > kSaturationThreshold;
        }
    } else {
        float max_sample = 0.f;
        for (size_t ch = 0; ch < x.NumChannels(); ++ch) {
            for (const float v : x.View(0, ch)) max_sample = std::max(max_sample, std::fabs(v));
        }
        constexpr float kMargin = 10.f;
        // Without a usable estimate the echo peak is bounded from the render peak and path gain,
        // with a tenfold margin: a peak of 8000 and a gain of 0.5 give 40000 and count as
        // saturated, while a gain of 0.3 gives 24000 and does not.
        saturated_echo_ = max_sample * echo_path_gain * kMargin > 32000.f;
    }
}

}  // namespace zuv::aec3
