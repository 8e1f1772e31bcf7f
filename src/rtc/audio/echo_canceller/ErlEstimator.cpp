/*
 * Tracks echo return loss as capture power over render power, for bins 1 to 63 and for the whole
 * band. Update() follows lower ratios slowly, holds the result, then doubles it back towards
 * kMaxErl when no lower ratio turns up. Both estimates need a converged filter and enough render
 * power to learn. Reset() restarts only the startup count; the learned values stay.
 */
#include "ErlEstimator.h"

#include <algorithm>
#include <numeric>

namespace zuv::aec3 {
namespace {
constexpr float kMinErl = 0.01f;
constexpr float kMaxErl = 1000.f;
constexpr float kX2Min = 44015068.f;  // white noise at -46 dBFS
constexpr int kHoldBlocks = 1000;
}  // namespace

ErlEstimator::ErlEstimator(size_t startup_phase_length_blocks)
    : startup_phase_length_blocks_(startup_phase_length_blocks)
{
    erl_.fill(kMaxErl);
}

void ErlEstimator::Update(const std::vector<bool>& converged_filters,
                          std::span<const std::array<float, kFftLengthBy2Plus1>> render_spectra,
                          std::span<const std::array<float, kFftLengthBy2Plus1>> capture_spectra)
{
    const bool any_converged =
        std::find(converged_filters.begin(), converged_filters.end(), true) != converged_filters.end();
    // The startup count runs on without convergence, but the hold counters stand still on this
    // early return. Passing it also means that the multichannel branch below finds a converged
    // channel to fill Y2 from.
    if (++blocks_since_reset_ < startup_phase_length_blocks_ || !any_converged) return;

    std::array<float, kFftLengthBy2Plus1> Y2;
    if (capture_spectra.size() == 1) {
        Y2 = capture_spectra[0];
    } else {
        bool first = true;
        for (size_t ch = 0; ch < capture_spectra.size(); ++ch) {
            if (!converged_filters[ch]) continue;
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
                Y2[k] = first ? capture_spectra[ch][k] : std::max(Y2[k], capture_spectra[ch][k]);
            first = false;
        }
    }
    std::array<float, kFftLengthBy2Plus1> X2 = render_spectra[0];
    for (size_t ch = 1; ch < render_spectra.size(); ++ch) {
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) X2[k] = std::max(X2[k], render_spectra[ch][k]);
    }

    for (size_t k = 1; k < kFftLengthBy2; ++k) {
        if (X2[k] > kX2Min) {
            const float new_erl = Y2[k] / X2[k];
            if (new_erl < erl_[k]) {
                hold_counters_[k - 1] = kHoldBlocks;
                // A tenth of the gap per block: from 1000 towards 0.5 the first step gives 900.05.
                erl_[k] += 0.1f * (new_erl - erl_[k]);
                erl_[k] = std::max(erl_[k], kMinErl);
            }
        }
    }
    for (size_t k = 1; k < kFftLengthBy2; ++k) {
        // A lower ratio sets the counter to 1000 and this loop takes the first count in the same
        // call, so doubling starts 999 processed blocks later. From 0.01 the cap is reached in 17
        // doublings.
        if (--hold_counters_[k - 1] <= 0) erl_[k] = std::min(2.f * erl_[k], kMaxErl);
    }
    erl_[0] = erl_[1];
    erl_[kFftLengthBy2] = erl_[kFftLengthBy2 - 1];

    const float X2_sum = std::accumulate(X2.begin(), X2.end(), 0.f);
    if (X2_sum > kX2Min * X2.size()) {
        const float Y2_sum = std::accumulate(Y2.begin(), Y2.end(), 0.f);
        const float new_erl = Y2_sum / X2_sum;
        if (new_erl < erl_time_domain_) {
            hold_counter_time_domain_ = kHoldBlocks;
            erl_time_domain_ += 0.1f * (new_erl - erl_time_domain_);
            erl_time_domain_ = std::max(erl_time_domain_, kMinErl);
        }
    }
    if (--hold_counter_time_domain_ <= 0) erl_time_domain_ = std::min(2.f * erl_time_domain_, kMaxErl);
}

}  // namespace zuv::aec3
