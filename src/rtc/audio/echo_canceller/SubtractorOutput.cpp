/*
 * Reduces one channel's subtractor signals to block energies and peak levels; the signal arrays
 * must already hold the current block when ComputeBlockMetrics runs.
 */
#include "SubtractorOutput.h"

#include <algorithm>

namespace zuv::aec3 {
namespace {
float SumOfSquares(std::span<const float> x)
{
    float sum = 0.f;
    for (const float v : x) sum += v * v;
    return sum;
}
float MaxAbs(std::span<const float> x)
{
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    // The larger of the highest value and the negated lowest one: samples from -5 to 3 give 5.
    return std::max(*hi, -*lo);
}
}  // namespace

void SubtractorOutput::Reset()
{
    s2_refined = s2_coarse = e2_refined = e2_coarse = y2 = 0.f;
    s_refined_max_abs = s_coarse_max_abs = 0.f;
}

void SubtractorOutput::ComputeBlockMetrics(std::span<const float, kBlockSize> y)
{
    y2 = SumOfSquares(y);
    e2_refined = SumOfSquares(e_refined);
    e2_coarse = SumOfSquares(e_coarse);
    s2_refined = SumOfSquares(s_refined);
    s2_coarse = SumOfSquares(s_coarse);
    s_refined_max_abs = MaxAbs(s_refined);
    s_coarse_max_abs = MaxAbs(s_coarse);
}

}  // namespace zuv::aec3
