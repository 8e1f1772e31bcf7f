#pragma once

// What the linear subtractor hands on for one capture channel and block.

#include <array>
#include <span>

#include "Aec3Common.h"
#include "FftData.h"

namespace zuv::aec3 {

struct SubtractorOutput {
    std::array<float, kBlockSize> s_refined{};
    std::array<float, kBlockSize> s_coarse{};
    std::array<float, kBlockSize> e_refined{};
    std::array<float, kBlockSize> e_coarse{};
    FftData E_refined;
    std::array<float, kFftLengthBy2Plus1> E2_refined{};
    std::array<float, kFftLengthBy2Plus1> E2_coarse{};
    float s2_refined = 0.f;
    float s2_coarse = 0.f;
    float e2_refined = 0.f;
    float e2_coarse = 0.f;
    float y2 = 0.f;
    float s_refined_max_abs = 0.f;
    float s_coarse_max_abs = 0.f;

    // Zeroes the scalar values; the arrays stay.
    void Reset();
    void ComputeBlockMetrics(std::span<const float, kBlockSize> y);
};

}  // namespace zuv::aec3
