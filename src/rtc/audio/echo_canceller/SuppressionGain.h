/*
 * Declares a stateful, per-block gain computation. Each block, UpdateNearendState must come before
 * ComputeGains, which reuses the detector's decision and the render flag it leaves behind. The
 * history in last_gain_, last_nearend_ and last_echo_ links consecutive blocks, so skipping or
 * repeating a block shifts the limits on gain movement. The gain history is shared by all capture
 * channels, while the spectra and smoothers are kept per channel.
 */
#pragma once

// The non-linear suppression: one amplitude gain per band-0 bin and one for the upper bands, which
// keep the residual echo below the near end and the comfort noise, limit how fast the gains move
// and clamp the upper bands against howling. The per-block work is split in two calls so the echo
// remover can act on the near-end decision before the gains are formed.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "AecState.h"
#include "Block.h"
#include "EchoCanceller3Config.h"
#include "MovingAverage.h"
#include "NearendDetector.h"
#include "RenderNarrowBandAnalyzer.h"

namespace zuv::aec3 {

class SuppressionGain {
public:
    SuppressionGain(const EchoCanceller3Config& config, Aec3Optimization optimization, int sample_rate_hz,
                    size_t num_capture_channels);
    ~SuppressionGain();

    void SetInitialPhase(bool state);
    // Holds the decision of the latest UpdateNearendState call, so its value is stable while the
    // gains of a block are formed.
    bool NearendDominant() const { return dominant_nearend_detector_->IsNearendState(); }
    void UpdateNearendState(Spectra nearend_spectrum, Spectra residual_echo_spectrum,
                            Spectra residual_echo_spectrum_unbounded, Spectra comfort_noise_spectrum,
                            const Block& render);
    void ComputeGains(Spectra nearend_spectrum, Spectra echo_spectrum, Spectra residual_echo_spectrum,
                      Spectra comfort_noise_spectrum, const RenderNarrowBandAnalyzer& render_signal_analyzer,
                      const AecState& aec_state, const Block& render, bool clock_drift, bool log,
                      float* high_bands_gain, std::array<float, kFftLengthBy2Plus1>* low_band_gain);

    // Per-bin thresholds for one tuning, blended once at construction from the low- and
    // high-frequency masks; the two movement factors apply to power gains.
    struct GainParameters {
        GainParameters(int last_lf_band, int first_hf_band,
                       const EchoCanceller3Config::Suppressor::Tuning& tuning);
        float max_inc_factor;
        float max_dec_factor_lf;
        std::array<float, kFftLengthBy2Plus1> enr_transparent_;
        // Echo-to-near-end ratio at which the linear slope reaches zero; it is meant to lie above
        // enr_transparent_, where the slope starts.
        std::array<float, kFftLengthBy2Plus1> enr_suppress_;
        std::array<float, kFftLengthBy2Plus1> emr_transparent_;
    };

private:
    void LowBandGains(bool low_noise_render, const AecState& aec_state, Spectra suppressor_input,
                      Spectra residual_echo, Spectra comfort_noise, bool clock_drift, bool log,
                      std::array<float, kFftLengthBy2Plus1>* gain);
    float HighBandsGain(Spectra echo_spectrum, Spectra comfort_noise_spectrum,
                        const RenderNarrowBandAnalyzer& render_signal_analyzer, bool saturated_echo,
                        const Block& render,
                        const std::array<float, kFftLengthBy2Plus1>& low_band_gain) const;
    void GainToNoAudibleEcho(const std::array<float, kFftLengthBy2Plus1>& nearend,
                             const std::array<float, kFftLengthBy2Plus1>& echo,
                             const std::array<float, kFftLengthBy2Plus1>& masker, bool log,
                             std::array<float, kFftLengthBy2Plus1>* gain) const;
    void GetMinGain(std::span<const float> weighted_residual_echo, std::span<const float> last_nearend,
                    std::span<const float> last_echo, bool low_noise_render, bool saturated_echo,
                    std::span<float> min_gain) const;
    // Reads last_gain_, so it must run before LowBandGains replaces that with the new curve.
    void GetMaxGain(std::span<float> max_gain) const;
    void WeightEchoForAudibility(std::span<const float> echo, std::span<float> weighted_echo) const;

    Aec3Optimization optimization_;
    EchoCanceller3Config config_;
    size_t num_capture_channels_;
    int state_change_duration_blocks_;
    // Power gains after all limits, not the amplitude gains handed to the caller.
    std::array<float, kFftLengthBy2Plus1> last_gain_;
    // Smoothed near-end power of the previous block, compared with last_echo_ to decide which low
    // bins are protected from a fast drop.
    std::vector<std::array<float, kFftLengthBy2Plus1>> last_nearend_;
    // Echo after audibility weighting, so echo weighted down to zero does not count against the
    // near end.
    std::vector<std::array<float, kFftLengthBy2Plus1>> last_echo_;
    // Starts at full-scale power so that render is not taken for low noise until enough quiet
    // blocks have been seen.
    float average_power_ = 32768.f * 32768.f;
    bool initial_state_ = true;
    int initial_state_change_counter_ = 0;
    std::vector<MovingAverage> nearend_smoothers_;
    // Used while the near end dominates; normal_params_ applies otherwise, and the choice can
    // change from block to block.
    GainParameters nearend_params_;
    GainParameters normal_params_;
    bool use_unbounded_echo_spectrum_;
    // One of two detector kinds, picked from the configuration in the constructor and kept for the
    // object's lifetime.
    std::unique_ptr<NearendDetector> dominant_nearend_detector_;
    bool not_low_noise_render_ = true;
};

}  // namespace zuv::aec3
