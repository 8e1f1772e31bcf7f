/*
 * Runs a second-order recursive filter over one channel at a time, in place, with coefficients
 * fixed at construction. Each channel keeps its last two inputs and outputs between calls, so
 * consecutive blocks must arrive in order to join without a jump.
 */
#include "HighPassFilter.h"

#include <cmath>
#include <numbers>

namespace zuv::audio {

HighPassFilter::HighPassFilter(size_t num_channels) : state_(num_channels)
{
    const double k = std::tan(std::numbers::pi * kCutoffHz / kSampleRateHz);
    const double q = std::numbers::sqrt2 / 2;  // Butterworth
    const double norm = 1.0 / (1.0 + k / q + k * k);
    // These three sum to zero, so a constant input settles to zero output.
    b_ = {norm, -2.0 * norm, norm};
    a_ = {2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm};
}

void HighPassFilter::Process(size_t channel, float* samples, size_t length)
{
    if (channel >= state_.size()) return;
    State& s = state_[channel];
    for (size_t i = 0; i < length; ++i) {
        const double x = samples[i];
        const double y = b_[0] * x + b_[1] * s.x1 + b_[2] * s.x2 - a_[0] * s.y1 - a_[1] * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        // Keeps denormals out of the recursion once the input falls silent.
        s.y1 = std::abs(y) < 1e-20 ? 0.0 : y;
        samples[i] = static_cast<float>(y);
    }
}

void HighPassFilter::Reset()
{
    for (State& s : state_) s = State{};
}

}  // namespace zuv::audio
