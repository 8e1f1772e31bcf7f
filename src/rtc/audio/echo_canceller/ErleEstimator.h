/*
 * Declares ERLE estimators that are fed block by block with render, capture and subtractor spectra
 * plus a convergence flag per capture channel. Per-channel state sits in vectors whose first index
 * is the channel, with a bin, subband or section index inside. The getters do no computation: they
 * hand out spans over that state, so what a caller sees changes with the next Update or Reset. The
 * section estimator takes per-bin averages as input, so those have to be current before its own
 * Update runs. ErleEstimator sits in front and picks which estimator answers a query.
 */
#pragma once

// Echo return loss enhancement: how much the linear filter removes, full band and per bin
// (plain, onset-compensated and virtually unbounded).

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"
#include "RenderBuffer.h"

namespace zuv::aec3 {

using Spectrum65 = std::array<float, kFftLengthBy2Plus1>;

class BinErleEstimator {
public:
    BinErleEstimator(const EchoCanceller3Config& config, size_t num_capture_channels);

    void Reset();
    // The flags come as a vector<bool> rather than a span because vector<bool> packs its elements
    // into bits, which a span cannot view. Y2, E2 and the flags are indexed by capture channel,
    // while the single X2 is shared by all of them.
    void Update(const Spectrum65& X2, std::span<const Spectrum65> Y2, std::span<const Spectrum65> E2,
                const std::vector<bool>& converged_filters);
    // The compensated set is returned only if the caller asks for it and onset detection is on.
    // With detection off, a request for compensation quietly gets the plain estimate, so callers
    // need not know the configuration.
    std::span<const Spectrum65> Erle(bool onset_compensated) const
    {
        return onset_compensated && use_onset_detection_ ? erle_onset_compensated_ : erle_;
    }
    std::span<const Spectrum65> UnboundedErle() const { return erle_unbounded_; }
    std::span<const Spectrum65> ErleDuringOnsets() const { return erle_during_onsets_; }

private:
    void UpdateAccumulatedSpectra(const Spectrum65& X2, std::span<const Spectrum65> Y2,
                                  std::span<const Spectrum65> E2, const std::vector<bool>& converged_filters);
    void UpdateBands(const std::vector<bool>& converged_filters);
    void DecreaseErlePerBandForLowRenderSignals();

    bool use_onset_detection_;
    float min_erle_;
    // The upper bound is held per bin, whereas the lower bound is one value for the whole
    // spectrum.
    Spectrum65 max_erle_;
    bool use_min_erle_during_onsets_;
    std::vector<Spectrum65> erle_;
    std::vector<Spectrum65> erle_onset_compensated_;
    std::vector<Spectrum65> erle_unbounded_;
    std::vector<Spectrum65> erle_during_onsets_;
    // Onset flags and hold counters are kept per channel and per bin, so one bin can be in its
    // hold period while its neighbour is not.
    std::vector<std::array<bool, kFftLengthBy2Plus1>> coming_onset_;
    std::vector<std::array<int, kFftLengthBy2Plus1>> hold_counters_;

    // Spectra summed over several blocks, with a separate point count per channel. The sums start
    // at zero and the flags at false, since the vectors value-initialise their arrays. There is no
    // default constructor, so the enclosing constructor must initialise this member with the
    // channel count.
    struct AccumulatedSpectra {
        explicit AccumulatedSpectra(size_t num_capture_channels)
            : Y2(num_capture_channels),
              E2(num_capture_channels),
              low_render_energy(num_capture_channels),
              num_points(num_capture_channels, 0)
        {
        }
        std::vector<Spectrum65> Y2;
        std::vector<Spectrum65> E2;
        std::vector<std::array<bool, kFftLengthBy2Plus1>> low_render_energy;
        std::vector<int> num_points;
    } accum_spectra_;
};

class FullBandErleEstimator {
public:
    FullBandErleEstimator(const EchoCanceller3Config::Erle& config, size_t num_capture_channels);

    void Reset();
    void Update(const Spectrum65& X2, std::span<const Spectrum65> Y2, std::span<const Spectrum65> E2,
                const std::vector<bool>& converged_filters);
    // The result is a base-2 logarithm of a power ratio: one unit is a doubling, about 3 dB, so 3
    // stands for a factor of 8, or about 9 dB.
    float FullbandErleLog2() const;
    // One entry per capture channel. An entry may be empty, so test it before reading the value.
    std::span<const std::optional<float>> GetInstLinearQualityEstimates() const
    {
        return linear_filters_qualities_;
    }

    // Short-term ERLE of one channel, gathered from summed capture and error energies. It also
    // follows the largest and smallest log2 values, against which a quality figure can be placed.
    class ErleInstantaneous {
    public:
        explicit ErleInstantaneous(const EchoCanceller3Config::Erle& config);
        bool Update(float Y2_sum, float E2_sum);
        void Reset();
        void ResetAccumulators();
        // Empty as long as no estimate exists, which is different from an estimate of 0, meaning
        // equal energies.
        std::optional<float> GetInstErleLog2() const { return erle_log2_; }
        std::optional<float> GetQualityEstimate() const;

    private:
        void UpdateMaxMin();
        void UpdateQualityEstimate();

        bool clamp_inst_quality_to_zero_;
        bool clamp_inst_quality_to_one_;
        std::optional<float> erle_log2_;
        float inst_quality_estimate_ = 0.f;
        // The maximum starts at -10, below the minimum's 33, so the range begins inverted and has
        // no meaningful width until estimates have moved both ends.
        float max_erle_log2_ = -10.f;
        float min_erle_log2_ = 33.f;
        float Y2_acum_ = 0.f;
        float E2_acum_ = 0.f;
        int num_points_ = 0;
    };

private:
    void UpdateQualityEstimates();

    float min_erle_log2_;
    float max_erle_lf_log2_;
    std::vector<int> hold_counters_instantaneous_erle_;
    std::vector<float> erle_time_domain_log2_;
    // One tracker for each capture channel, each with its own accumulators and range.
    std::vector<ErleInstantaneous> instantaneous_erle_;
    std::vector<std::optional<float>> linear_filters_qualities_;
};

// ERLE per filter section and subband, for echo whose tail the filter covers in sections
// (several ERLE filter sections): corrects the per-bin estimate by how much of the echo the
// early sections explain.
class SectionErleEstimator {
public:
    SectionErleEstimator(const EchoCanceller3Config& config, size_t num_capture_channels);

    void Reset();
    // filter_frequency_responses is indexed by channel and then by filter partition. The two
    // average_erle spans have the same shape as the spans BinErleEstimator returns.
    void Update(const RenderBuffer& render_buffer,
                std::span<const std::vector<Spectrum65>> filter_frequency_responses, const Spectrum65& X2,
                std::span<const Spectrum65> Y2, std::span<const Spectrum65> E2,
                std::span<const Spectrum65> average_erle,
                std::span<const Spectrum65> average_erle_onset_compensated,
                const std::vector<bool>& converged_filters);
    // Follows the same rule as the per-bin estimator: compensation needs both the request and
    // onset detection.
    std::span<const Spectrum65> Erle(bool onset_compensated) const
    {
        return onset_compensated && use_onset_detection_ ? erle_onset_compensated_ : erle_;
    }

    // Block indices where the sections start, then the filter length: small early sections,
    // doubling, the rest shared equally.
    static std::vector<size_t> SectionBoundaries(size_t num_blocks, size_t delay_headroom_blocks,
                                                 size_t num_sections);

    static constexpr size_t kSubbands = 6;

private:
    using SubbandValues = std::array<float, kSubbands>;
    void UpdateSectionEchoEstimates(const RenderBuffer& render_buffer, const std::vector<Spectrum65>& H2,
                                    size_t ch);
    void UpdateCorrectionFactors(const Spectrum65& X2, const Spectrum65& Y2, const Spectrum65& E2, size_t ch);

    float min_erle_;
    size_t num_sections_;
    // Members are initialised in declaration order, so num_sections_ already has its value when
    // this vector and the per-section ones below are built. Keep that order when moving fields.
    std::vector<size_t> section_boundaries_;
    SubbandValues max_erle_;
    bool use_onset_detection_;
    std::vector<Spectrum65> erle_;
    std::vector<Spectrum65> erle_onset_compensated_;
    std::vector<std::vector<Spectrum65>> S2_section_accum_;                  // channel -> section
    std::vector<std::vector<SubbandValues>> erle_estimators_;                // channel -> section
    std::vector<SubbandValues> erle_ref_;                                    // channel
    std::vector<std::vector<SubbandValues>> correction_factors_;             // channel -> section
    // Counted per channel and subband, without a section index, unlike the correction factors
    // above.
    std::vector<std::array<int, kSubbands>> num_updates_;                    // channel
    std::vector<std::array<size_t, kFftLengthBy2Plus1>> n_active_sections_;  // channel
};

// The ERLE front the echo canceller state keeps: the per-bin estimator always, the section
// estimator only with more than one ERLE filter section.
class ErleEstimator {
public:
    ErleEstimator(size_t startup_phase_length_blocks, const EchoCanceller3Config& config,
                  size_t num_capture_channels);

    void Reset(bool delay_change);
    void Update(const RenderBuffer& render_buffer,
                std::span<const std::vector<Spectrum65>> filter_frequency_responses,
                const Spectrum65& avg_render_spectrum_with_reverb,
                std::span<const Spectrum65> capture_spectra, std::span<const Spectrum65> subtractor_spectra,
                const std::vector<bool>& converged_filters);

    // The section estimator takes precedence whenever it exists; the per-bin one still matters
    // then, as its result is what gets corrected.
    std::span<const Spectrum65> Erle(bool onset_compensated) const
    {
        return section_erle_estimator_ ? section_erle_estimator_->Erle(onset_compensated)
                                       : subband_erle_estimator_.Erle(onset_compensated);
    }
    // With a section estimator present this is its plain estimate, not the unbounded per-bin one,
    // so the two configurations return differently limited values from the same call.
    std::span<const Spectrum65> ErleUnbounded() const
    {
        return section_erle_estimator_ ? section_erle_estimator_->Erle(false)
                                       : subband_erle_estimator_.UnboundedErle();
    }
    float FullbandErleLog2() const { return fullband_erle_estimator_.FullbandErleLog2(); }
    std::span<const std::optional<float>> GetInstLinearQualityEstimates() const
    {
        return fullband_erle_estimator_.GetInstLinearQualityEstimates();
    }

private:
    size_t startup_phase_length_blocks_;
    FullBandErleEstimator fullband_erle_estimator_;
    BinErleEstimator subband_erle_estimator_;
    // Whether this holds a value decides the branch in Erle and ErleUnbounded, so the choice
    // between estimators is made in one place.
    std::optional<SectionErleEstimator> section_erle_estimator_;
    size_t blocks_since_reset_ = 0;
};

}  // namespace zuv::aec3
