/*
 * Decides, block by block, whether the echo canceller may treat the call as having no echo path.
 * Create picks one of two classifiers, or none, so the caller has to handle a null result. Update
 * is then fed the filter and render state and refreshes the flag that Active() returns. The
 * probabilistic classifier carries one probability from call to call, while the counter-based one
 * keeps run lengths measured in blocks, so both depend on Update running once per capture block.
 */
#include "TransparentMode.h"

#include "Aec3Common.h"
#include "FieldTrial.h"
#include "RtcLog.h"

namespace zuv::aec3 {

std::unique_ptr<TransparentMode> TransparentMode::Create(const EchoCanceller3Config& config)
{
    // Tested before the HMM trial, so a bounded ERL or the kill switch wins even when that trial
    // is on.
    if (config.ep_strength.bounded_erl ||
        rtc::field_trial::IsEnabled("WebRTC-Aec3TransparentModeKillSwitch")) {
        ZUV_ENGINE_LOG(Info) << "AEC3 Transparent Mode: Disabled";
        return nullptr;
    }
    if (rtc::field_trial::IsEnabled("WebRTC-Aec3TransparentModeHmm")) {
        ZUV_ENGINE_LOG(Info) << "AEC3 Transparent Mode: HMM";
        return std::make_unique<TransparentModeHmm>();
    }
    ZUV_ENGINE_LOG(Info) << "AEC3 Transparent Mode: Legacy";
    return std::make_unique<LegacyTransparentMode>(config);
}

void TransparentModeHmm::Update(int, bool, bool, bool any_coarse_filter_converged, bool, bool active_render,
                                bool)
{
    if (!active_render) return;
    // The tiny switching chance also keeps the probability from sticking at 0 after Reset, since
    // multiplying a prior of exactly 0 could never raise it.
    constexpr float kSwitch = 0.000001f;
    constexpr float kConvergedNormal = 0.01f;
    constexpr float kConvergedTransparent = 0.001f;
    const float p = prob_transparent_state_;
    const float prob_transition_transparent = (1.f - kSwitch) * p + kSwitch * (1.f - p);
    const float prob_transition_normal = 1.f - prob_transition_transparent;
    // Both states rarely see convergence, but it is ten times likelier in the normal one. A
    // converged block therefore cuts the odds of transparency tenfold, while a block without
    // convergence raises them by only about 0.9% (0.999 / 0.99).
    const float prob_normal = any_coarse_filter_converged ? kConvergedNormal : 1.f - kConvergedNormal;
    const float prob_transparent =
        any_coarse_filter_converged ? kConvergedTransparent : 1.f - kConvergedTransparent;
    const float joint_normal = prob_transition_normal * prob_normal;
    const float joint_transparent = prob_transition_transparent * prob_transparent;
    prob_transparent_state_ =
        joint_transparent / (joint_normal + joint_transparent);  // both factors are positive
    // Between 0.5 and 0.95 the previous decision stands. From 0.95, one converged block gives
    // about 0.66 and keeps the flag; a second gives about 0.16 and clears it.
    if (prob_transparent_state_ > 0.95f) transparency_activated_ = true;
    if (prob_transparent_state_ < 0.5f) transparency_activated_ = false;
}

// The flag, the finite-ERL finding and the converged-block count survive, so Active() keeps its
// last answer until the next Update.
void LegacyTransparentMode::Reset()
{
    non_converged_sequence_size_ = 10000;
    diverged_sequence_size_ = 0;
    strong_not_saturated_render_blocks_ = 0;
    if (linear_and_stable_echo_path_) recent_convergence_during_activity_ = false;
}

void LegacyTransparentMode::Update(int filter_delay_blocks, bool any_filter_consistent,
                                   bool any_filter_converged, bool, bool all_filters_diverged,
                                   bool active_render, bool saturated_capture)
{
    ++capture_block_counter_;
    strong_not_saturated_render_blocks_ += active_render && !saturated_capture ? 1 : 0;
    if (any_filter_consistent && filter_delay_blocks < 5) {
        sane_filter_observed_ = true;
        active_blocks_since_sane_filter_ = 0;
    } else if (active_render) {
        ++active_blocks_since_sane_filter_;
    }
    // Until a consistent short-delay filter has been seen, the first 5 s count as if one had;
    // afterwards the sighting lasts for 30 s of active render.
    const bool sane_filter_recently_seen = sane_filter_observed_
                                               ? active_blocks_since_sane_filter_ <= 30 * kNumBlocksPerSecond
                                               : capture_block_counter_ <= 5 * kNumBlocksPerSecond;
    if (any_filter_converged) {
        recent_convergence_during_activity_ = true;
        active_non_converged_sequence_size_ = 0;
        non_converged_sequence_size_ = 0;
        ++num_converged_blocks_;
    } else {
        if (++non_converged_sequence_size_ > 20 * kNumBlocksPerSecond) num_converged_blocks_ = 0;
        // Short-circuiting means silent blocks neither extend nor restart this run; only
        // convergence zeroes it.
        if (active_render && ++active_non_converged_sequence_size_ > 60 * kNumBlocksPerSecond) {
            recent_convergence_during_activity_ = false;
        }
    }
    if (!all_filters_diverged) {
        diverged_sequence_size_ = 0;
    } else if (++diverged_sequence_size_ >= 60) {
        non_converged_sequence_size_ = 10000;
    }
    if (active_non_converged_sequence_size_ > 60 * kNumBlocksPerSecond) finite_erl_recently_detected_ = false;
    if (num_converged_blocks_ > 50) finite_erl_recently_detected_ = true;

    // Evidence of an echo path overrides the render count, which is a running total since Reset
    // and need not be consecutive.
    if (finite_erl_recently_detected_) {
        transparency_activated_ = false;
    } else if (sane_filter_recently_seen && recent_convergence_during_activity_) {
        transparency_activated_ = false;
    } else {
        transparency_activated_ = strong_not_saturated_render_blocks_ > 6 * kNumBlocksPerSecond;
    }
}

}  // namespace zuv::aec3
