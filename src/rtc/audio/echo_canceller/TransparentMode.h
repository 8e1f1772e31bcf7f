#pragma once

// Whether the call runs with no audible echo path, so the capture can pass almost untouched.

#include <memory>

#include "EchoCanceller3Config.h"

namespace zuv::aec3 {

class TransparentMode {
public:
    // None when disabled by the configuration or a field trial; else the HMM or legacy classifier.
    static std::unique_ptr<TransparentMode> Create(const EchoCanceller3Config& config);

    virtual ~TransparentMode() = default;
    virtual bool Active() const = 0;
    virtual void Reset() = 0;
    virtual void Update(int filter_delay_blocks, bool any_filter_consistent, bool any_filter_converged,
                        bool any_coarse_filter_converged, bool all_filters_diverged, bool active_render,
                        bool saturated_capture) = 0;
};

// A two-state hidden Markov model on whether the coarse filter converges during active render.
class TransparentModeHmm final : public TransparentMode {
public:
    bool Active() const override { return transparency_activated_; }
    void Reset() override
    {
        transparency_activated_ = false;
        prob_transparent_state_ = 0.f;
    }
    void Update(int filter_delay_blocks, bool any_filter_consistent, bool any_filter_converged,
                bool any_coarse_filter_converged, bool all_filters_diverged, bool active_render,
                bool saturated_capture) override;
    float ProbabilityForTest() const { return prob_transparent_state_; }

private:
    bool transparency_activated_ = false;
    float prob_transparent_state_ = 0.f;
};

// The older counter rule: transparent after 6 s of strong render without a sane, converging filter.
class LegacyTransparentMode final : public TransparentMode {
public:
    explicit LegacyTransparentMode(const EchoCanceller3Config& config)
        : linear_and_stable_echo_path_(config.echo_removal_control.linear_and_stable_echo_path)
    {
    }
    bool Active() const override { return transparency_activated_; }
    void Reset() override;
    void Update(int filter_delay_blocks, bool any_filter_consistent, bool any_filter_converged,
                bool any_coarse_filter_converged, bool all_filters_diverged, bool active_render,
                bool saturated_capture) override;
    size_t NonConvergedSequenceSizeForTest() const { return non_converged_sequence_size_; }
    size_t NumConvergedBlocksForTest() const { return num_converged_blocks_; }

private:
    bool linear_and_stable_echo_path_;
    size_t capture_block_counter_ = 0;
    bool transparency_activated_ = false;
    size_t active_blocks_since_sane_filter_ = 10000;
    bool sane_filter_observed_ = false;
    bool finite_erl_recently_detected_ = false;
    size_t non_converged_sequence_size_ = 10000;
    size_t diverged_sequence_size_ = 0;
    size_t active_non_converged_sequence_size_ = 0;
    size_t num_converged_blocks_ = 0;
    bool recent_convergence_during_activity_ = false;
    size_t strong_not_saturated_render_blocks_ = 0;
};

}  // namespace zuv::aec3
