#pragma once

// Echo return loss per bin and over the full band: how much weaker the echo is than the render.

#include <array>
#include <span>
#include <vector>

#include "Aec3Common.h"

namespace zuv::aec3 {

class ErlEstimator {
public:
    explicit ErlEstimator(size_t startup_phase_length_blocks);

    void Reset() { blocks_since_reset_ = 0; }
    void Update(const std::vector<bool>& converged_filters,
                std::span<const std::array<float, kFftLengthBy2Plus1>> render_spectra,
                std::span<const std::array<float, kFftLengthBy2Plus1>> capture_spectra);
    const std::array<float, kFftLengthBy2Plus1>& Erl() const { return erl_; }
    float ErlTimeDomain() const { return erl_time_domain_; }

private:
    size_t startup_phase_length_blocks_;
    std::array<float, kFftLengthBy2Plus1> erl_;
    std::array<int, kFftLengthBy2 - 1> hold_counters_{};
    float erl_time_domain_ = 1000.f;
    int hold_counter_time_domain_ = 0;
    size_t blocks_since_reset_ = 0;
};

}  // namespace zuv::aec3
