/*
 * Both detectors compare near-end power with noise on each capture channel and combine the
 * channels with a logical or, so one channel is enough to set the state. The dominant detector
 * also weighs the residual echo and uses counters to demand repeated evidence and then hold its
 * decision. The subband detector smooths the near-end spectrum over recent blocks instead and
 * decides afresh on every call.
 */
#include "NearendDetector.h"

#include <numeric>

namespace zuv::aec3 {

DominantNearendDetector::DominantNearendDetector(
    const EchoCanceller3Config::Suppressor::DominantNearendDetection& config, size_t num_capture_channels)
    : enr_threshold_(config.enr_threshold),
      enr_exit_threshold_(config.enr_exit_threshold),
      snr_threshold_(config.snr_threshold),
      hold_duration_(config.hold_duration),
      trigger_threshold_(config.trigger_threshold),
      use_during_initial_phase_(config.use_during_initial_phase),
      trigger_counters_(num_capture_channels, 0),
      hold_counters_(num_capture_channels, 0)
{
}

void DominantNearendDetector::Update(Spectra nearend_spectrum, Spectra residual_echo_spectrum,
                                     Spectra comfort_noise_spectrum, bool initial_state)
{
    nearend_state_ = false;
    // Sums bins 1 to 15, leaving out the DC bin.
    const auto low_frequency_energy = [](const std::array<float, kFftLengthBy2Plus1>& spectrum) {
        return std::accumulate(spectrum.begin() + 1, spectrum.begin() + 16, 0.f);
    };
    for (size_t ch = 0; ch < trigger_counters_.size(); ++ch) {
        const float ne = low_frequency_energy(nearend_spectrum[ch]);
        const float echo = low_frequency_energy(residual_echo_spectrum[ch]);
        const float noise = low_frequency_energy(comfort_noise_spectrum[ch]);
        if ((!initial_state || use_during_initial_phase_) && echo < enr_threshold_ * ne &&
            ne > snr_threshold_ * noise) {
            // Reaching the threshold arms the hold, and the counter is capped there. With a
            // threshold of 12, one miss lowers it to 11 and the next hit arms the hold again.
            if (++trigger_counters_[ch] >= trigger_threshold_) {
                hold_counters_[ch] = hold_duration_;
                trigger_counters_[ch] = trigger_threshold_;
            }
        } else {
            // A miss costs one step rather than all progress, so scattered misses only delay the
            // trigger.
            trigger_counters_[ch] = std::max(0, trigger_counters_[ch] - 1);
        }
        // Strong echo ends the near-end state early.
        if (echo > enr_exit_threshold_ * ne && echo > snr_threshold_ * noise) hold_counters_[ch] = 0;
        // The countdown runs in the same call that arms it: a hold_duration_ of 50 keeps the state
        // for 49 calls, the arming one included. The floor at zero matters after the early exit
        // above.
        hold_counters_[ch] = std::max(0, hold_counters_[ch] - 1);
        nearend_state_ = nearend_state_ || hold_counters_[ch] > 0;
    }
}

// Every channel gets its own copy of the smoother, so histories do not mix. Both ends of a subband
// are inclusive: low 1 and high 3 mean three bins, hence the + 1 here and in range_sum.
SubbandNearendDetector::SubbandNearendDetector(
    const EchoCanceller3Config::Suppressor::SubbandNearendDetection& config, size_t num_capture_channels)
    : config_(config),
      nearend_smoothers_(num_capture_channels,
                         MovingAverage(kFftLengthBy2Plus1, config.nearend_average_blocks)),
      one_over_subband_length1_(1.f / (config.subband1.high - config.subband1.low + 1)),
      one_over_subband_length2_(1.f / (config.subband2.high - config.subband2.low + 1))
{
}

// The unnamed arguments, residual echo and initial state, play no part in this decision.
void SubbandNearendDetector::Update(Spectra nearend_spectrum, Spectra, Spectra comfort_noise_spectrum, bool)
{
    nearend_state_ = false;
    for (size_t ch = 0; ch < nearend_smoothers_.size(); ++ch) {
        std::array<float, kFftLengthBy2Plus1> nearend;
        nearend_smoothers_[ch].Average(nearend_spectrum[ch], nearend);
        const auto range_sum = [](const std::array<float, kFftLengthBy2Plus1>& s, size_t low, size_t high) {
            return std::accumulate(s.begin() + low, s.begin() + high + 1, 0.f);
        };
        // Noise is averaged over the first subband alone, without smoothing, as only that subband
        // is compared with it.
        const float noise_power =
            range_sum(comfort_noise_spectrum[ch], config_.subband1.low, config_.subband1.high) *
            one_over_subband_length1_;
        const float nearend_power_subband1 =
            range_sum(nearend, config_.subband1.low, config_.subband1.high) * one_over_subband_length1_;
        const float nearend_power_subband2 =
            range_sum(nearend, config_.subband2.low, config_.subband2.high) * one_over_subband_length2_;
        // Near-end needs the first subband to be weak relative to the second yet still above the
        // noise. With nearend_threshold 2, snr_threshold 3 and noise 1, powers of 5 and 4 qualify
        // (5 < 8 and 5 > 3).
        nearend_state_ =
            nearend_state_ || (nearend_power_subband1 < config_.nearend_threshold * nearend_power_subband2 &&
                               nearend_power_subband1 > config_.snr_threshold * noise_power);
    }
}

}  // namespace zuv::aec3
