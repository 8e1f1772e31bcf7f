/*
 * Declares a stored reverb power per bin and the estimators for its decay and spectral shape.
 * ReverbModel keeps only the power; scaling and decay come with each update, and
 * ReverbModelEstimator offers a decay through ReverbDecay and a tail spectrum through
 * GetReverbFrequencyResponse. The latter owns one pair of estimators per capture channel. Returned
 * spans view member arrays, so they show later updates and must not outlive their object.
 */
#pragma once

// The reverberation tail beyond the linear filter: a decaying copy of the render power
// (ReverbModel), and what it is learnt from, the decay from the shape of the filter's impulse
// response and the tail colour from its frequency responses (ReverbModelEstimator).

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"

namespace zuv::aec3 {

class ReverbModel {
public:
    void Reset() { reverb_.fill(0.f); }
    std::span<const float> reverb() const { return reverb_; }
    void UpdateReverbNoFreqShaping(std::span<const float> power_spectrum, float power_spectrum_scaling,
                                   float reverb_decay)
    {
        UpdateReverbScalar(power_spectrum, power_spectrum_scaling, reverb_decay);
    }
    void UpdateReverbScalar(std::span<const float> power_spectrum, float scaling, float reverb_decay);
    void UpdateReverbPerBin(std::span<const float> power_spectrum, std::span<const float> scaling,
                            float reverb_decay);

private:
    std::array<float, kFftLengthBy2Plus1> reverb_{};
};

class ReverbDecayEstimator {
public:
    explicit ReverbDecayEstimator(const EchoCanceller3Config& config);

    void Update(std::span<const float> filter, const std::optional<float>& filter_quality,
                int filter_delay_blocks, bool usable_linear_filter, bool stationary_signal);
    // In adaptive mode a single decay is learnt and mild has no effect; mild_decay_ counts only
    // when the decay is fixed.
    float Decay(bool mild) const
    {
        if (use_adaptive_echo_decay_) return decay_;
        return mild ? mild_decay_ : decay_;
    }

    // Estimates how many blocks after the peak the early reverberation lasts.
    class EarlyReverbLengthEstimator {
    public:
        explicit EarlyReverbLengthEstimator(int max_blocks);
        void Reset();
        // Expects log2 energies in filter order, one call per coefficient, as the position is
        // inferred from the number of calls.
        void Accumulate(float value, float smoothing);
        int Estimate();
        int NumSectionsForTest() const { return n_sections_; }

    private:
        // Average over passes, read by Estimate and kept by Reset, whereas numerators_ holds the
        // pass in progress.
        std::vector<float> numerators_smooth_;
        std::vector<float> numerators_;
        int coefficients_counter_ = 0;
        int block_counter_ = 0;
        int n_sections_ = 0;
    };

private:
    void EstimateDecay(std::span<const float> filter, int peak_block);
    void AnalyzeFilter(std::span<const float> filter);
    void ResetDecayEstimation();

    // Least-squares slope through values at centred positions. Reset announces the number of
    // points, then Accumulate takes them one by one in order.
    class LateReverbLinearRegressor {
    public:
        void Reset(int num_data_points);
        void Accumulate(float z)
        {
            nz_ += count_ * z;
            ++count_;
            ++n_;
        }
        // Requires exactly the announced number of points, so a partly covered region or an
        // announcement of zero gives no estimate.
        bool EstimateAvailable() const { return n_ == N_ && N_ != 0; }
        float Estimate() const { return nn_ == 0.f ? 0.f : nz_ / nn_; }

    private:
        float nz_ = 0.f;
        float nn_ = 0.f;
        float count_ = 0.f;
        int N_ = 0;
        int n_ = 0;
    };

    int filter_length_blocks_;
    int filter_length_coefficients_;
    bool use_adaptive_echo_decay_;
    LateReverbLinearRegressor late_reverb_decay_estimator_;
    EarlyReverbLengthEstimator early_reverb_estimator_;
    int late_reverb_start_ = 3;
    int late_reverb_end_ = 3;
    int block_to_analyze_ = 0;
    int estimation_region_candidate_size_ = 0;
    // True means that the run counted in estimation_region_candidate_size_ is over, or was never
    // opened, in this pass.
    bool estimation_region_identified_ = false;
    // Gain of each block at its last visit, kept across passes to reveal blocks that still change.
    std::vector<float> previous_gains_;
    float decay_;
    float mild_decay_;
    // Energy of the filter's last block when the previous pass closed, used as the floor in the
    // current one.
    float tail_gain_ = 0.f;
    float smoothing_constant_ = 0.f;
};

class ReverbFrequencyResponse {
public:
    explicit ReverbFrequencyResponse(bool use_conservative_tail_frequency_response)
        : use_conservative_tail_frequency_response_(use_conservative_tail_frequency_response)
    {
    }
    void Update(const std::vector<std::array<float, kFftLengthBy2Plus1>>& frequency_response,
                int filter_delay_blocks, const std::optional<float>& linear_filter_quality,
                bool stationary_block);
    std::span<const float> FrequencyResponse() const { return tail_response_; }

private:
    bool use_conservative_tail_frequency_response_;
    // Smoothed ratio of tail to direct energy. It starts at zero, so the tail response builds up
    // gradually.
    float average_decay_ = 0.f;
    std::array<float, kFftLengthBy2Plus1> tail_response_{};
};

class ReverbModelEstimator {
public:
    ReverbModelEstimator(const EchoCanceller3Config& config, size_t num_capture_channels);

    void Update(std::span<const std::vector<float>> impulse_responses,
                std::span<const std::vector<std::array<float, kFftLengthBy2Plus1>>> frequency_responses,
                std::span<const std::optional<float>> linear_filter_qualities,
                std::span<const int> filter_delays_blocks, const std::vector<bool>& usable_linear_estimates,
                bool stationary_block);
    // Both getters report channel 0, although all channels are updated, so at least one capture
    // channel is required.
    float ReverbDecay(bool mild) const { return reverb_decay_estimators_[0].Decay(mild); }
    std::span<const float> GetReverbFrequencyResponse() const
    {
        return reverb_frequency_responses_[0].FrequencyResponse();
    }

private:
    std::vector<ReverbDecayEstimator> reverb_decay_estimators_;
    std::vector<ReverbFrequencyResponse> reverb_frequency_responses_;
};

}  // namespace zuv::aec3
