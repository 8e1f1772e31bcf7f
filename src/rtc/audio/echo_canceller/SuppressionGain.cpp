/*
 * Turns per-bin near-end, residual-echo and comfort-noise power into the suppression gains of one
 * block. UpdateNearendState runs first: it refreshes the near-end decision and the low-noise
 * render flag, and ComputeGains reads both. Gains are worked out per capture channel in the power
 * domain, bounded by limits built on the previous block's gain, and merged by taking the smallest
 * per bin, so the channels share one curve. That power curve is stored for the next block before
 * its square root is taken, and the upper-band gain is then derived from the amplitude curve.
 */
#include "SuppressionGain.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "RtcLog.h"
#include "VectorKernels.h"

namespace zuv::aec3 {
namespace {

// Leaves only the audible part of echo close to the audibility floor.
void WeightEchoRange(std::span<const float> echo, std::span<float> weighted, size_t begin, size_t end,
                     float threshold_factor, float floor_power)
{
    const float threshold = floor_power * threshold_factor;
    // With a threshold equal to the floor there is no range to scale over; a zero normalizer
    // passes the echo unchanged instead of dividing by zero.
    const float normalizer = threshold != floor_power ? 1.f / (threshold - floor_power) : 0.f;
    for (size_t k = begin; k < end; ++k) {
        if (echo[k] < threshold) {
            // The weight falls quadratically from 1 at the threshold to 0 at the floor. With floor
            // 10 and factor 5 the threshold is 50: an echo of 30 gives tmp 0.5, weight 0.75 and a
            // result of 22.5, while an echo of 10 or less becomes 0.
            const float tmp = (threshold - echo[k]) * normalizer;
            weighted[k] = echo[k] * std::max(0.f, 1.f - tmp * tmp);
        } else {
            weighted[k] = echo[k];
        }
    }
}

}  // namespace

SuppressionGain::GainParameters::GainParameters(int last_lf_band, int first_hf_band,
                                                const EchoCanceller3Config::Suppressor::Tuning& tuning)
    : max_inc_factor(tuning.max_inc_factor), max_dec_factor_lf(tuning.max_dec_factor_lf)
{
    const auto& lf = tuning.mask_lf;
    const auto& hf = tuning.mask_hf;
    for (int k = 0; k < static_cast<int>(kFftLengthBy2Plus1); ++k) {
        float a = 0.f;
        if (k > last_lf_band && k < first_hf_band) {
            // Blends linearly between the two tunings. With last_lf_band 5 and first_hf_band 8,
            // bin 6 takes 1/3 and bin 7 takes 2/3 of the high-frequency values. The strict bounds
            // keep the divisor positive.
            a = static_cast<float>(k - last_lf_band) / static_cast<float>(first_hf_band - last_lf_band);
        } else if (k >= first_hf_band) {
            a = 1.f;
        }
        enr_transparent_[k] = (1.f - a) * lf.enr_transparent + a * hf.enr_transparent;
        enr_suppress_[k] = (1.f - a) * lf.enr_suppress + a * hf.enr_suppress;
        emr_transparent_[k] = (1.f - a) * lf.emr_transparent + a * hf.emr_transparent;
    }
}

SuppressionGain::SuppressionGain(const EchoCanceller3Config& config, Aec3Optimization optimization,
                                 int /*sample_rate_hz*/, size_t num_capture_channels)
    : optimization_(optimization),
      config_(config),
      num_capture_channels_(num_capture_channels),
      state_change_duration_blocks_(static_cast<int>(config.filter.config_change_duration_blocks)),
      last_nearend_(num_capture_channels, std::array<float, kFftLengthBy2Plus1>{}),
      last_echo_(num_capture_channels, std::array<float, kFftLengthBy2Plus1>{}),
      nearend_smoothers_(num_capture_channels,
                         MovingAverage(kFftLengthBy2Plus1, config.suppressor.nearend_average_blocks)),
      nearend_params_(config.suppressor.last_lf_band, config.suppressor.first_hf_band,
                      config.suppressor.nearend_tuning),
      normal_params_(config.suppressor.last_lf_band, config.suppressor.first_hf_band,
                     config.suppressor.normal_tuning),
      use_unbounded_echo_spectrum_(config.suppressor.dominant_nearend_detection.use_unbounded_echo_spectrum)
{
    // Full gain as the starting history, so the first block's limits act as if nothing had been
    // suppressed before.
    last_gain_.fill(1.f);
    if (config.suppressor.use_subband_nearend_detection) {
        dominant_nearend_detector_ = std::make_unique<SubbandNearendDetector>(
            config.suppressor.subband_nearend_detection, num_capture_channels);
    } else {
        dominant_nearend_detector_ = std::make_unique<DominantNearendDetector>(
            config.suppressor.dominant_nearend_detection, num_capture_channels);
    }
}

SuppressionGain::~SuppressionGain() = default;

// The flag goes to the near-end detector on each update and decides in GetMinGain whether the
// low-frequency drop limit applies.
void SuppressionGain::SetInitialPhase(bool state)
{
    initial_state_ = state;
    initial_state_change_counter_ = state ? state_change_duration_blocks_ : 0;
}

void SuppressionGain::UpdateNearendState(Spectra nearend_spectrum, Spectra residual_echo_spectrum,
                                         Spectra residual_echo_spectrum_unbounded,
                                         Spectra comfort_noise_spectrum, const Block& render)
{
    // Must run before the gains are formed, because the tuning set, the rise limit and the
    // upper-band bound all follow this decision.
    dominant_nearend_detector_->Update(
        nearend_spectrum,
        use_unbounded_echo_spectrum_ ? residual_echo_spectrum_unbounded : residual_echo_spectrum,
        comfort_noise_spectrum, initial_state_);
    // Low-noise render: quiet on average and without a strong single sample.
    float x2_sum = 0.f;
    float x2_max = 0.f;
    for (size_t ch = 0; ch < render.NumChannels(); ++ch) {
        for (const float v : render.View(0, ch)) {
            const float x2 = v * v;
            x2_sum += x2;
            x2_max = std::max(x2_max, x2);
        }
    }
    x2_sum /= static_cast<float>(render.NumChannels());
    constexpr float kThreshold = 50.f * 50.f * 64.f;
    // Judged against the average from before this block, so a sudden onset cannot hide by raising
    // its own reference. With an average of 1000, one sample of 60 squares to 3600, exceeds 3000
    // and ends the low-noise state.
    const bool low_noise_render = average_power_ < kThreshold && x2_max < 3.f * average_power_;
    // Smooths the block energy per channel, a sum over samples and not a mean. Nine tenths of the
    // old value is kept, so from its high starting value the average needs about 84 silent blocks
    // to fall below the threshold of 160000.
    average_power_ = average_power_ * 0.9f + x2_sum * 0.1f;
    not_low_noise_render_ = !low_noise_render;
}

void SuppressionGain::ComputeGains(Spectra nearend_spectrum, Spectra echo_spectrum,
                                   Spectra residual_echo_spectrum, Spectra comfort_noise_spectrum,
                                   const RenderNarrowBandAnalyzer& render_signal_analyzer,
                                   const AecState& aec_state, const Block& render, bool clock_drift, bool log,
                                   float* high_bands_gain,
                                   std::array<float, kFftLengthBy2Plus1>* low_band_gain)
{
    (void)echo_spectrum;
    // Has to come before HighBandsGain, which reads the finished low-band amplitude gains.
    LowBandGains(!not_low_noise_render_, aec_state, nearend_spectrum, residual_echo_spectrum,
                 comfort_noise_spectrum, clock_drift, log, low_band_gain);
    *high_bands_gain = HighBandsGain(echo_spectrum, comfort_noise_spectrum, render_signal_analyzer,
                                     aec_state.SaturatedEcho(), render, *low_band_gain);
}

// The three ranges meet without gap or overlap, so every output bin is written; LowBandGains
// passes in an uninitialised array and relies on that.
void SuppressionGain::WeightEchoForAudibility(std::span<const float> echo,
                                              std::span<float> weighted_echo) const
{
    const auto& a = config_.echo_audibility;
    WeightEchoRange(echo, weighted_echo, 0, 3, a.audibility_threshold_lf, a.floor_power);
    WeightEchoRange(echo, weighted_echo, 3, 7, a.audibility_threshold_mf, a.floor_power);
    WeightEchoRange(echo, weighted_echo, 7, kFftLengthBy2Plus1, a.audibility_threshold_hf, a.floor_power);
}

void SuppressionGain::GetMinGain(std::span<const float> weighted_residual_echo,
                                 std::span<const float> last_nearend, std::span<const float> last_echo,
                                 bool low_noise_render, bool saturated_echo, std::span<float> min_gain) const
{
    // Saturated echo removes the lower limit altogether, including the protection against fast
    // drops, so the gain may go straight to zero.
    if (saturated_echo) {
        std::fill(min_gain.begin(), min_gain.end(), 0.f);
        return;
    }
    const float min_echo_power = low_noise_render ? config_.echo_audibility.low_render_limit
                                                  : config_.echo_audibility.normal_render_limit;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // Echo already below the render limit needs no suppression. With a limit of 64, an echo
        // power of 256 gives a minimum power gain of 0.25, and one of 32 gives 1. Zero echo is
        // handled apart to avoid the division.
        min_gain[k] =
            weighted_residual_echo[k] > 0.f ? std::min(1.f, min_echo_power / weighted_residual_echo[k]) : 1.f;
    }
    if (!initial_state_ || config_.suppressor.lf_smoothing_during_initial_phase) {
        const auto& dec =
            NearendDominant() ? nearend_params_.max_dec_factor_lf : normal_params_.max_dec_factor_lf;
        for (int k = 0; k <= config_.suppressor.last_lf_smoothing_band; ++k) {
            // Keep the gain from dropping too fast in bins where the near end was above the echo.
            if (last_nearend[k] > last_echo[k] || k <= config_.suppressor.last_permanent_lf_smoothing_band) {
                // The gain may fall to no less than a fixed share of the previous one: a last gain
                // of 0.8 and a factor of 0.25 hold it at 0.2 or above. The cap that follows keeps
                // the limit a valid gain.
                min_gain[k] = std::max(min_gain[k], last_gain_[k] * dec);
                min_gain[k] = std::min(min_gain[k], 1.f);
            }
        }
    }
}

void SuppressionGain::GetMaxGain(std::span<float> max_gain) const
{
    const float inc = NearendDominant() ? nearend_params_.max_inc_factor : normal_params_.max_inc_factor;
    // Multiplying alone could never lift a gain off zero, so the floor gives recovery a starting
    // point. With a factor of 2, a last gain of 0.2 may rise to 0.4, and one of 0.7 is capped at
    // 1.
    const float floor = config_.suppressor.floor_first_increase;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        max_gain[k] = std::min(std::max(last_gain_[k] * inc, floor), 1.f);
}

void SuppressionGain::GainToNoAudibleEcho(const std::array<float, kFftLengthBy2Plus1>& nearend,
                                          const std::array<float, kFftLengthBy2Plus1>& echo,
                                          const std::array<float, kFftLengthBy2Plus1>& masker, bool log,
                                          std::array<float, kFftLengthBy2Plus1>* gain) const
{
    const GainParameters& p = NearendDominant() ? nearend_params_ : normal_params_;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // The added 1 keeps both ratios finite when the near end or the masker is zero.
        const float enr = echo[k] / (nearend[k] + 1.f);
        const float emr = echo[k] / (masker[k] + 1.f);
        float g = 1.f;
        // Echo is reduced only if it stands out against both the near end and the masker; when
        // either one hides it, the bin stays at full gain.
        if (enr > p.enr_transparent_[k] && emr > p.emr_transparent_[k]) {
            const float span = p.enr_suppress_[k] - p.enr_transparent_[k];
            const float by_enr = span != 0.f ? (p.enr_suppress_[k] - enr) / span : 0.f;
            // The first term falls linearly from 1 to 0 between the transparent and suppress
            // thresholds and is negative beyond them. The second stops suppression once the echo
            // is masked. With thresholds 0.3 and 0.4 and a masker threshold of 0.3, enr 0.35 and
            // emr 1 give max(0.5, 0.3) = 0.5; enr 2 and emr 3 give 0.1.
            g = std::max(by_enr, p.emr_transparent_[k] / emr);
        }
        (*gain)[k] = g;
        if (log && k % 16 == 0 && rtc::LogEnabled(rtc::LogSeverity::Info)) {
            ZUV_ENGINE_LOG(Info) << static_cast<const void*>(this) << ": "
                                 << "GainToNoAudibleEcho. k:" << k << ", enr:" << enr << ", emr:" << emr
                                 << ", p.enr_transparent_[k]:" << p.enr_transparent_[k]
                                 << ", p.emr_transparent_[k]:" << p.emr_transparent_[k] << ", gain[k]:" << g;
        }
    }
}

void SuppressionGain::LowBandGains(bool low_noise_render, const AecState& aec_state, Spectra suppressor_input,
                                   Spectra residual_echo, Spectra comfort_noise, bool clock_drift, bool log,
                                   std::array<float, kFftLengthBy2Plus1>* gain)
{
    gain->fill(1.f);
    const bool saturated_echo = aec_state.SaturatedEcho();
    std::array<float, kFftLengthBy2Plus1> max_gain;
    // Taken once before the channel loop: the rise limit depends only on the previous block's
    // merged gain, which all channels share.
    GetMaxGain(max_gain);
    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        std::array<float, kFftLengthBy2Plus1> G;
        std::array<float, kFftLengthBy2Plus1> nearend;
        nearend_smoothers_[ch].Average(suppressor_input[ch], nearend);
        std::array<float, kFftLengthBy2Plus1> weighted_residual_echo;
        WeightEchoForAudibility(residual_echo[ch], weighted_residual_echo);
        std::array<float, kFftLengthBy2Plus1> min_gain;
        GetMinGain(weighted_residual_echo, last_nearend_[ch], last_echo_[ch], low_noise_render,
                   saturated_echo, min_gain);
        GainToNoAudibleEcho(nearend, weighted_residual_echo, comfort_noise[0], log, &G);
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            // The lower limit is applied last and wins a conflict: a wish of 0.9 with limits 0.4
            // above and 0.5 below gives 0.5.
            G[k] = std::max(std::min(G[k], max_gain[k]), min_gain[k]);
            (*gain)[k] = std::min((*gain)[k], G[k]);
        }
        // Stored only after GetMinGain has read the previous block's values for this channel.
        last_nearend_[ch] = nearend;
        last_echo_[ch] = weighted_residual_echo;
    }
    (*gain)[0] = (*gain)[1] = std::min((*gain)[1], (*gain)[2]);
    if (!NearendDominant() || clock_drift || config_.suppressor.conservative_hf_suppression) {
        // Unless the near end dominates without clock drift, no bin above 16 may pass more than
        // bin 16 does.
        const float lf_bound = (*gain)[16];
        for (size_t k = 17; k < kFftLengthBy2Plus1; ++k) (*gain)[k] = std::min((*gain)[k], lf_bound);
        (*gain)[kFftLengthBy2] = (*gain)[kFftLengthBy2 - 1];
        if (config_.suppressor.conservative_hf_suppression) {
            // The mean of the nine bins 20 to 28, taken after the cap above, bounds everything
            // from bin 29 up.
            const float bound = std::accumulate(gain->begin() + 20, gain->begin() + 29, 0.f) / 9.f;
            for (size_t k = 29; k < kFftLengthBy2Plus1; ++k) (*gain)[k] = std::min((*gain)[k], bound);
        }
    }
    // Saved before the square root because the limits for the next block work on power gains;
    // saving it later would mix the two domains.
    last_gain_ = *gain;
    SqrtInPlace(optimization_, *gain);
}

float SuppressionGain::HighBandsGain(Spectra echo_spectrum, Spectra comfort_noise_spectrum,
                                     const RenderNarrowBandAnalyzer& render_signal_analyzer,
                                     bool saturated_echo, const Block& render,
                                     const std::array<float, kFftLengthBy2Plus1>& low_band_gain) const
{
    if (render.NumBands() == 1) return 1.f;
    const auto narrow_peak_band = render_signal_analyzer.StrongPeakBin();
    // A strong narrow peak within the last nine bins lies next to the upper bands, so these are
    // almost muted.
    if (narrow_peak_band && *narrow_peak_band > static_cast<int>(kFftLengthBy2Plus1 - 10)) return 0.001f;
    constexpr size_t kLowBandGainLimit = kFftLengthBy2 / 2;
    // The strictest gain in the upper half of band 0 carries over, so the upper bands are never
    // passed more freely than the bins beneath them.
    const float gain_below_8_khz =
        *std::min_element(low_band_gain.begin() + kLowBandGainLimit, low_band_gain.end());
    if (saturated_echo) return std::min(0.001f, gain_below_8_khz);

    float low_band_energy = 0.f;
    float high_band_energy = 0.f;
    for (size_t ch = 0; ch < render.NumChannels(); ++ch) {
        float low = 0.f;
        for (const float v : render.View(0, ch)) low += v * v;
        // The loudest channel counts, not the sum, so the result does not grow with the number of
        // channels.
        low_band_energy = std::max(low_band_energy, low);
        float high = 0.f;
        for (size_t band = 1; band < render.NumBands(); ++band) {
            for (const float v : render.View(band, ch)) high += v * v;
        }
        high_band_energy = std::max(high_band_energy, high);
    }
    const auto& hb = config_.suppressor.high_bands_suppression;
    float anti_howling_gain = 1.f;
    // Acts only when the upper bands hold at least as much energy as band 0 and also reach the
    // configured level. The root of the energy ratio is an amplitude: an upper energy four times
    // the lower one halves the configured gain.
    if (high_band_energy >= std::max(low_band_energy, kBlockSize * hb.anti_howling_activation_threshold)) {
        anti_howling_gain = hb.anti_howling_gain *
                            std::sqrt(low_band_energy / high_band_energy);  // high energy is positive here
    }
    float gain_bound = 1.f;
    if (!NearendDominant()) {
        // One channel with echo clearly above its comfort noise in bins 1 to 15 is enough to bound
        // the gain for all, so the search ends there.
        for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
            const float echo_sum =
                std::accumulate(echo_spectrum[ch].begin() + 1, echo_spectrum[ch].begin() + 16, 0.f);
            const float noise_sum = std::accumulate(comfort_noise_spectrum[ch].begin() + 1,
                                                    comfort_noise_spectrum[ch].begin() + 16, 0.f);
            if (echo_sum > hb.enr_threshold * noise_sum) {
                gain_bound = hb.max_gain_during_echo;
                break;
            }
        }
    }
    return std::min(std::min(gain_below_8_khz, anti_howling_gain), gain_bound);
}

}  // namespace zuv::aec3
