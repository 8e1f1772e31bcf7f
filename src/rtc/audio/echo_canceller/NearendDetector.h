/*
 * Callers feed spectra to Update once per block through a common interface and then read the
 * decision with IsNearendState. Implementations carry per-channel history from one Update to the
 * next, so skipped or repeated calls shift their timing. The decision itself is a single flag for
 * all channels.
 */
#pragma once

// The suppressor's judgement of whether the local talker dominates: the low-frequency energy
// rule (DominantNearendDetector) or the two-region rule (SubbandNearendDetector).

#include <array>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"
#include "MovingAverage.h"

namespace zuv::aec3 {

using Spectra = std::span<const std::array<float, kFftLengthBy2Plus1>>;

// IsNearendState only returns the result of the latest Update; both implementations report false
// before the first one.
class NearendDetector {
public:
    virtual ~NearendDetector() = default;
    virtual bool IsNearendState() const = 0;
    virtual void Update(Spectra nearend_spectrum, Spectra residual_echo_spectrum,
                        Spectra comfort_noise_spectrum, bool initial_state) = 0;
};

class DominantNearendDetector final : public NearendDetector {
public:
    DominantNearendDetector(const EchoCanceller3Config::Suppressor::DominantNearendDetection& config,
                            size_t num_capture_channels);
    bool IsNearendState() const override { return nearend_state_; }
    void Update(Spectra nearend_spectrum, Spectra residual_echo_spectrum, Spectra comfort_noise_spectrum,
                bool initial_state) override;

private:
    // Echo must stay below this multiple of the near-end energy to count as a trigger.
    float enr_threshold_;
    // Echo above this multiple, and above the noise limit, cancels the hold.
    float enr_exit_threshold_;
    float snr_threshold_;
    int hold_duration_;
    int trigger_threshold_;
    bool use_during_initial_phase_;
    bool nearend_state_ = false;
    // Net evidence per channel, kept between 0 and trigger_threshold_.
    std::vector<int> trigger_counters_;
    // Calls left in the near-end state per channel; its length must match trigger_counters_, whose
    // size drives the loop.
    std::vector<int> hold_counters_;
};

class SubbandNearendDetector final : public NearendDetector {
public:
    SubbandNearendDetector(const EchoCanceller3Config::Suppressor::SubbandNearendDetection& config,
                           size_t num_capture_channels);
    bool IsNearendState() const override { return nearend_state_; }
    void Update(Spectra nearend_spectrum, Spectra residual_echo_spectrum, Spectra comfort_noise_spectrum,
                bool initial_state) override;

private:
    EchoCanceller3Config::Suppressor::SubbandNearendDetection config_;
    // One per capture channel; their number sets how many channels Update reads.
    std::vector<MovingAverage> nearend_smoothers_;
    float one_over_subband_length1_;
    float one_over_subband_length2_;
    bool nearend_state_ = false;
};

}  // namespace zuv::aec3
