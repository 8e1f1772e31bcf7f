#include "ResidualEchoEstimator.h"

#include <algorithm>

#include "FieldTrial.h"

namespace zuv::aec3 {
namespace {

// Render power of one ring slot: the spectrum of one channel or the sum over channels.
void RenderPower(const std::vector<std::array<float, kFftLengthBy2Plus1>>& spectra, Spectrum65* X2)
{
    *X2 = spectra[0];
    for (size_t ch = 1; ch < spectra.size(); ++ch) {
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) (*X2)[k] += spectra[ch][k];
    }
}

}  // namespace

ResidualEchoEstimator::ResidualEchoEstimator(const EchoCanceller3Config& config, size_t num_render_channels)
    : config_(config),
      num_render_channels_(num_render_channels),
      early_reflections_general_gain_(
          rtc::field_trial::IsEnabled("WebRTC-Aec3UseLowEarlyReflectionsDefaultGain")
              ? 0.1f
              : config.ep_strength.default_gain),
      late_reflections_general_gain_(
          rtc::field_trial::IsEnabled("WebRTC-Aec3UseLowLateReflectionsDefaultGain")
              ? 0.1f
              : config.ep_strength.default_gain),
      erle_onset_compensation_in_dominant_nearend_(
          config.ep_strength.erle_onset_compensation_in_dominant_nearend ||
          rtc::field_trial::IsEnabled("WebRTC-Aec3UseErleOnsetCompensationInDominantNearend"))
{
    Reset();
}

void ResidualEchoEstimator::Reset()
{
    echo_reverb_.Reset();
    X2_noise_floor_counter_.fill(static_cast<int>(config_.echo_model.noise_floor_hold));
    X2_noise_floor_.fill(config_.echo_model.min_noise_floor_power);
}

float ResidualEchoEstimator::GetEchoPathGain(const AecState& aec_state, bool gain_for_early_reflections) const
{
    float gain_amplitude;
    if (aec_state.TransparentModeActive()) {
        gain_amplitude = gain_for_early_reflections ? early_reflections_transparent_mode_gain_
                                                    : late_reflections_transparent_mode_gain_;
    } else {
        gain_amplitude =
            gain_for_early_reflections ? early_reflections_general_gain_ : late_reflections_general_gain_;
    }
    return gain_amplitude * gain_amplitude;
}

void ResidualEchoEstimator::UpdateRenderNoisePower(const RenderBuffer& render_buffer)
{
    Spectrum65 X2;
    RenderPower(render_buffer.Spectrum(0), &X2);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        if (X2[k] < X2_noise_floor_[k]) {
            X2_noise_floor_[k] = X2[k];
            X2_noise_floor_counter_[k] = 0;
        } else if (X2_noise_floor_counter_[k] < static_cast<int>(config_.echo_model.noise_floor_hold)) {
            ++X2_noise_floor_counter_[k];
        } else {
            X2_noise_floor_[k] =
                std::max(X2_noise_floor_[k] * 1.1f, config_.echo_model.min_noise_floor_power);
        }
    }
}

void ResidualEchoEstimator::UpdateReverb(ReverbType reverb_type, const AecState& aec_state,
                                         const RenderBuffer& render_buffer, bool dominant_nearend)
{
    const int offset = reverb_type == ReverbType::kLinear ? aec_state.FilterLengthBlocks() + 1
                                                          : aec_state.MinDirectPathFilterDelay() + 1;
    Spectrum65 X2;
    RenderPower(render_buffer.Spectrum(offset), &X2);
    const float reverb_decay = aec_state.ReverbDecay(dominant_nearend);
    if (reverb_type == ReverbType::kLinear) {
        echo_reverb_.UpdateReverbPerBin(X2, aec_state.GetReverbFrequencyResponse(), reverb_decay);
    } else {
        echo_reverb_.UpdateReverbScalar(X2, GetEchoPathGain(aec_state, false), reverb_decay);
    }
}

void ResidualEchoEstimator::Estimate(const AecState& aec_state, const RenderBuffer& render_buffer,
                                     std::span<const Spectrum65> S2_linear, std::span<const Spectrum65> Y2,
                                     bool dominant_nearend, std::span<Spectrum65> R2,
                                     std::span<Spectrum65> R2_unbounded)
{
    UpdateRenderNoisePower(render_buffer);
    const size_t num_capture_channels = R2.size();
    const auto add_reverb = [&]() {
        const auto reverb = echo_reverb_.reverb();
        for (size_t ch = 0; ch < num_capture_channels; ++ch) {
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                R2[ch][k] += reverb[k];
                R2_unbounded[ch][k] += reverb[k];
            }
        }
    };

    if (aec_state.UsableLinearEstimate()) {
        if (aec_state.SaturatedEcho()) {
            for (size_t ch = 0; ch < num_capture_channels; ++ch) R2[ch] = R2_unbounded[ch] = Y2[ch];
        } else {
            const bool onset_compensated = erle_onset_compensation_in_dominant_nearend_ || !dominant_nearend;
            const auto erle = aec_state.Erle(onset_compensated);
            const auto erle_unbounded = aec_state.ErleUnbounded();
            for (size_t ch = 0; ch < num_capture_channels; ++ch) {
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                    R2[ch][k] =
                        S2_linear[ch][k] / erle[ch][k];  // the ERLE never falls below its positive minimum
                    R2_unbounded[ch][k] = S2_linear[ch][k] / erle_unbounded[ch][k];
                }
            }
        }
        UpdateReverb(ReverbType::kLinear, aec_state, render_buffer, dominant_nearend);
        add_reverb();
    } else {
        if (aec_state.SaturatedEcho()) {
            for (size_t ch = 0; ch < num_capture_channels; ++ch) R2[ch] = R2_unbounded[ch] = Y2[ch];
        } else {
            const int delay = aec_state.MinDirectPathFilterDelay();
            const int first =
                std::max(0, delay - static_cast<int>(config_.echo_model.render_pre_window_size));
            const int last = delay + static_cast<int>(config_.echo_model.render_post_window_size);
            Spectrum65 X2{};
            for (int offset = first; offset <= last; ++offset) {
                Spectrum65 slot;
                RenderPower(render_buffer.Spectrum(offset), &slot);
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) X2[k] = std::max(X2[k], slot[k]);
            }
            if (!aec_state.UseStationarityProperties()) {
                const float gate_power = config_.echo_model.noise_gate_power;
                const float gate_slope = config_.echo_model.noise_gate_slope;
                for (float& x : X2) {
                    if (gate_power > x) x = std::max(0.f, x - gate_slope * (gate_power - x));
                }
            }
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                X2[k] = std::max(0.f, X2[k] - config_.echo_model.stationary_gate_slope * X2_noise_floor_[k]);
            }
            const float echo_path_gain = GetEchoPathGain(aec_state, true);
            for (size_t ch = 0; ch < num_capture_channels; ++ch) {
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
                    R2[ch][k] = R2_unbounded[ch][k] = X2[k] * echo_path_gain;
            }
        }
        if (config_.echo_model.model_reverb_in_nonlinear_mode && !aec_state.TransparentModeActive()) {
            UpdateReverb(ReverbType::kNonLinear, aec_state, render_buffer, dominant_nearend);
            add_reverb();
        }
    }

    if (aec_state.UseStationarityProperties()) {
        std::array<float, kFftLengthBy2Plus1> scaling;
        aec_state.GetResidualEchoScaling(scaling);
        for (size_t ch = 0; ch < num_capture_channels; ++ch) {
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                R2[ch][k] *= scaling[k];
                R2_unbounded[ch][k] *= scaling[k];
            }
        }
    }
}

}  // namespace zuv::aec3
