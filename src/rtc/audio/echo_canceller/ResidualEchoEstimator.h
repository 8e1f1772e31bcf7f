#pragma once

// The echo power left after the linear stage, per channel and bin: the linear estimate divided by
// the ERLE when the filter is usable, else the recent render power times a fixed echo-path gain;
// both plus a modelled reverberation tail.

#include <array>
#include <span>

#include "AecState.h"
#include "EchoCanceller3Config.h"
#include "RenderBuffer.h"
#include "ReverbModel.h"

namespace zuv::aec3 {

class ResidualEchoEstimator {
public:
    ResidualEchoEstimator(const EchoCanceller3Config& config, size_t num_render_channels);

    void Reset();
    void Estimate(const AecState& aec_state, const RenderBuffer& render_buffer,
                  std::span<const Spectrum65> S2_linear, std::span<const Spectrum65> Y2,
                  bool dominant_nearend, std::span<Spectrum65> R2, std::span<Spectrum65> R2_unbounded);

private:
    enum class ReverbType { kLinear, kNonLinear };
    void UpdateRenderNoisePower(const RenderBuffer& render_buffer);
    void UpdateReverb(ReverbType reverb_type, const AecState& aec_state, const RenderBuffer& render_buffer,
                      bool dominant_nearend);
    float GetEchoPathGain(const AecState& aec_state, bool gain_for_early_reflections) const;

    EchoCanceller3Config config_;
    size_t num_render_channels_;
    float early_reflections_transparent_mode_gain_ = 0.01f;
    float late_reflections_transparent_mode_gain_ = 0.01f;
    float early_reflections_general_gain_;
    float late_reflections_general_gain_;
    bool erle_onset_compensation_in_dominant_nearend_;
    std::array<float, kFftLengthBy2Plus1> X2_noise_floor_;
    std::array<int, kFftLengthBy2Plus1> X2_noise_floor_counter_;
    ReverbModel echo_reverb_;
};

}  // namespace zuv::aec3
