/*
 * Estimates how far the linear filter lowers the echo, as capture power Y2 over the power E2 of
 * the subtractor output. ErleEstimator::Update() waits out a startup phase, then runs the per-bin
 * estimator, hands its result to the optional section estimator, which corrects it by where in the
 * filter the echo energy lies, and last updates the full-band figure. New ratios are learned just
 * for channels whose filter has converged, while holds and decays run on other blocks too. Bin and
 * section estimates are linear ratios; the full-band one is in log2 units.
 */
#include "ErleEstimator.h"

#include <algorithm>
#include <numeric>

#include "FieldTrial.h"

namespace zuv::aec3 {
namespace {
// Applied at three scales: to single bins in BinErleEstimator, to the sum of a whole band in
// SectionErleEstimator, and multiplied by the 65 bins in FullBandErleEstimator.
constexpr float kX2BandEnergyThreshold = 44015068.f;
constexpr int kBlocksToHoldErle = 100;
constexpr int kBlocksForOnsetDetection = 250;  // hold after an onset; decay starts at 150
// Ratios come from sums over six blocks, which steadies them against single-block swings. The bin
// and full-band estimators each keep their own batch.
constexpr int kPointsToAccumulate = 6;
constexpr float kMaxUnboundedErle = 100000.f;

float Sum(const Spectrum65& x)
{
    return std::accumulate(x.begin(), x.end(), 0.f);
}
}  // namespace

BinErleEstimator::BinErleEstimator(const EchoCanceller3Config& config, size_t num_capture_channels)
    : use_onset_detection_(config.erle.onset_detection),
      min_erle_(config.erle.min),
      use_min_erle_during_onsets_(!rtc::field_trial::IsEnabled("WebRTC-Aec3MinErleDuringOnsetsKillSwitch")),
      erle_(num_capture_channels),
      erle_onset_compensated_(num_capture_channels),
      erle_unbounded_(num_capture_channels),
      erle_during_onsets_(num_capture_channels),
      coming_onset_(num_capture_channels),
      hold_counters_(num_capture_channels),
      accum_spectra_(num_capture_channels)
{
    // Bins 0 to 31 are capped by max_l and the rest by max_h. SectionErleEstimator splits its
    // bands at the same bin, so the two caps must move together.
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        max_erle_[k] = k < kFftLengthBy2 / 2 ? config.erle.max_l : config.erle.max_h;
    Reset();
}

// Each bin starts with an onset pending and its hold run out, so the first batch with strong
// render counts as an onset.
void BinErleEstimator::Reset()
{
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        erle_[ch].fill(min_erle_);
        erle_onset_compensated_[ch].fill(min_erle_);
        erle_unbounded_[ch].fill(min_erle_);
        erle_during_onsets_[ch].fill(min_erle_);
        coming_onset_[ch].fill(true);
        hold_counters_[ch].fill(0);
        accum_spectra_.Y2[ch].fill(0.f);
        accum_spectra_.E2[ch].fill(0.f);
        accum_spectra_.low_render_energy[ch].fill(false);
        accum_spectra_.num_points[ch] = 0;
    }
}

// The order matters: the batch must be complete before UpdateBands() reads it, and the decay must
// follow so that it sees refreshed hold counters. The edge bins are copied last because the steps
// before fill only bins 1 to 63.
void BinErleEstimator::Update(const Spectrum65& X2, std::span<const Spectrum65> Y2,
                              std::span<const Spectrum65> E2, const std::vector<bool>& converged_filters)
{
    UpdateAccumulatedSpectra(X2, Y2, E2, converged_filters);
    UpdateBands(converged_filters);
    if (use_onset_detection_) DecreaseErlePerBandForLowRenderSignals();
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        for (auto* erle : {&erle_[ch], &erle_onset_compensated_[ch], &erle_unbounded_[ch]}) {
            (*erle)[0] = (*erle)[1];
            (*erle)[kFftLengthBy2] = (*erle)[kFftLengthBy2 - 1];
        }
    }
}

void BinErleEstimator::UpdateAccumulatedSpectra(const Spectrum65& X2, std::span<const Spectrum65> Y2,
                                                std::span<const Spectrum65> E2,
                                                const std::vector<bool>& converged_filters)
{
    auto& st = accum_spectra_;
    for (size_t ch = 0; ch < Y2.size(); ++ch) {
        if (!converged_filters[ch]) continue;
        // A full batch is cleared here, on the next converged block, and not when it is used.
        // UpdateBands() reads it in the same call that completes it, so each batch is used once.
        // Blocks without convergence are left out, and a batch may therefore span a gap.
        if (st.num_points[ch] == kPointsToAccumulate) {
            st.num_points[ch] = 0;
            st.Y2[ch].fill(0.f);
            st.E2[ch].fill(0.f);
            st.low_render_energy[ch].fill(false);
        }
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            st.Y2[ch][k] += Y2[ch][k];
            st.E2[ch][k] += E2[ch][k];
            // One weak block marks the bin for the whole batch; UpdateBands() then neither lowers
            // its estimates nor refreshes its hold.
            st.low_render_energy[ch][k] = st.low_render_energy[ch][k] || X2[k] < kX2BandEnergyThreshold;
        }
        ++st.num_points[ch];
    }
}

void BinErleEstimator::UpdateBands(const std::vector<bool>& converged_filters)
{
    auto& st = accum_spectra_;
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        if (!converged_filters[ch] || st.num_points[ch] != kPointsToAccumulate) continue;
        std::array<float, kFftLengthBy2Plus1> new_erle{};
        std::array<bool, kFftLengthBy2Plus1> is_updated{};
        for (size_t k = 1; k < kFftLengthBy2; ++k) {
            // With no residual power the ratio is undefined, so the bin sits out this batch and
            // keeps its estimates.
            if (st.E2[ch][k] > 0.f) {
                new_erle[k] = st.Y2[ch][k] / st.E2[ch][k];
                is_updated[k] = true;
            }
        }
        if (use_onset_detection_) {
            for (size_t k = 1; k < kFftLengthBy2; ++k) {
                if (!is_updated[k] || st.low_render_energy[ch][k]) continue;
                if (coming_onset_[ch][k]) {
                    coming_onset_[ch][k] = false;
                    // When the minimum is used during onsets, erle_during_onsets_ keeps the
                    // min_erle_ from Reset() and the later decay runs down to that. Otherwise the
                    // level is learned from the first strong batch of each onset, faster downward
                    // (0.3) than upward (0.15).
                    if (!use_min_erle_during_onsets_) {
                        const float alpha = new_erle[k] < erle_during_onsets_[ch][k] ? 0.3f : 0.15f;
                        erle_during_onsets_[ch][k] = std::clamp(
                            erle_during_onsets_[ch][k] + alpha * (new_erle[k] - erle_during_onsets_[ch][k]),
                            min_erle_, max_erle_[k]);
                    }
                }
                // Refreshed by each strong batch, so the countdown only makes progress while
                // render is weak or the filter is not converged.
                hold_counters_[ch][k] = kBlocksForOnsetDetection;
            }
        }
        // Moves the estimate up by 5 % of the gap and down by 10 %: from 1 towards 4 gives 1.15,
        // from 4 towards 1 gives 3.7. A batch with weak render cannot lower it, since a small
        // ratio then says little about the filter.
        const auto update = [&](Spectrum65& erle, size_t k, float max_value) {
            float alpha = 0.05f;
            if (new_erle[k] < erle[k]) alpha = st.low_render_energy[ch][k] ? 0.f : 0.1f;
            erle[k] = std::clamp(erle[k] + alpha * (new_erle[k] - erle[k]), min_erle_, max_value);
        };
        for (size_t k = 1; k < kFftLengthBy2; ++k) {
            if (!is_updated[k]) continue;
            update(erle_[ch], k, max_erle_[k]);
            if (use_onset_detection_) update(erle_onset_compensated_[ch], k, max_erle_[k]);
            // Same smoothing, but the ceiling is 100000 (50 dB) instead of the configured maximum.
            update(erle_unbounded_[ch], k, kMaxUnboundedErle);
        }
    }
}

// Runs on each processed block, converged or not, and touches just the onset-compensated estimate.
// After 100 blocks without a strong batch the counter is down to 150 and the decay begins; at
// zero, after 250, the next strong batch counts as an onset again.
void BinErleEstimator::DecreaseErlePerBandForLowRenderSignals()
{
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        for (size_t k = 1; k < kFftLengthBy2; ++k) {
            --hold_counters_[ch][k];
            if (hold_counters_[ch][k] <= kBlocksForOnsetDetection - kBlocksToHoldErle) {
                if (erle_onset_compensated_[ch][k] > erle_during_onsets_[ch][k]) {
                    // Loses 3 % per block but stops at the onset level; a fall from 4 to 1 takes
                    // 46 blocks.
                    erle_onset_compensated_[ch][k] =
                        std::max(erle_during_onsets_[ch][k], 0.97f * erle_onset_compensated_[ch][k]);
                }
                if (hold_counters_[ch][k] <= 0) {
                    coming_onset_[ch][k] = true;
                    // Held at zero so that a long silence does not drive the counter ever lower.
                    hold_counters_[ch][k] = 0;
                }
            }
        }
    }
}

FullBandErleEstimator::ErleInstantaneous::ErleInstantaneous(const EchoCanceller3Config::Erle& config)
    : clamp_inst_quality_to_zero_(config.clamp_quality_estimate_to_zero),
      clamp_inst_quality_to_one_(config.clamp_quality_estimate_to_one)
{
    Reset();
}

// Returns true just when a sixth block completes a batch with residual power, the moment at which
// erle_log2_ holds a new value. A batch whose E2 sum is zero is dropped and the previous value
// stays.
bool FullBandErleEstimator::ErleInstantaneous::Update(float Y2_sum, float E2_sum)
{
    bool update_estimates = false;
    E2_acum_ += E2_sum;
    Y2_acum_ += Y2_sum;
    ++num_points_;
    if (num_points_ == kPointsToAccumulate) {
        if (E2_acum_ > 0.f) {
            update_estimates = true;
            // The 0.001 keeps the logarithm finite when the capture power is zero; the result is
            // then about -10.
            erle_log2_ = FastApproxLog2f(Y2_acum_ / E2_acum_ + 0.001f);
        }
        num_points_ = 0;
        E2_acum_ = 0.f;
        Y2_acum_ = 0.f;
    }
    if (update_estimates) {
        UpdateMaxMin();
        UpdateQualityEstimate();
    }
    return update_estimates;
}

void FullBandErleEstimator::ErleInstantaneous::Reset()
{
    ResetAccumulators();
    // The maximum starts below the minimum on purpose: the first ratio within this range replaces
    // both, and the quality stays 0 until the two move apart.
    max_erle_log2_ = -10.f;  // -30 dB
    min_erle_log2_ = 33.f;   // 100 dB
    inst_quality_estimate_ = 0.f;
}

// Drops the current ratio, its quality and the partial batch, but leaves the tracked maximum and
// minimum, so a later ratio is still judged against the earlier range.
void FullBandErleEstimator::ErleInstantaneous::ResetAccumulators()
{
    erle_log2_.reset();
    inst_quality_estimate_ = 0.f;
    num_points_ = 0;
    E2_acum_ = 0.f;
    Y2_acum_ = 0.f;
}

// Runs once per completed batch and needs erle_log2_ to be set. The small drift lets old extremes
// fade, while capping by the new value keeps it within minimum and maximum.
void FullBandErleEstimator::ErleInstantaneous::UpdateMaxMin()
{
    // About 1 dB in 3 s each way.
    max_erle_log2_ = std::max(*erle_log2_, max_erle_log2_ - 0.0004f);
    min_erle_log2_ = std::min(*erle_log2_, min_erle_log2_ + 0.0004f);
}

// Places the current ratio within the tracked range: with a minimum of 1, a maximum of 5 and a
// value of 4 the quality is 0.75. A rise is taken over at once, a fall closes 7 % of the gap, so a
// drop from 0.75 to 0.25 first gives 0.715. Must follow UpdateMaxMin(), whose limits it divides
// by.
void FullBandErleEstimator::ErleInstantaneous::UpdateQualityEstimate()
{
    const float quality = max_erle_log2_ > min_erle_log2_
                              ? (*erle_log2_ - min_erle_log2_) / (max_erle_log2_ - min_erle_log2_)
                              : 0.f;
    if (quality > inst_quality_estimate_) {
        inst_quality_estimate_ = quality;
    } else {
        inst_quality_estimate_ += 0.07f * (quality - inst_quality_estimate_);
    }
}

// Empty until a first ratio exists after a reset, which lets callers tell an unknown quality from
// a poor one.
std::optional<float> FullBandErleEstimator::ErleInstantaneous::GetQualityEstimate() const
{
    if (!erle_log2_) return std::nullopt;
    float value = inst_quality_estimate_;
    if (clamp_inst_quality_to_zero_) value = std::max(0.f, value);
    if (clamp_inst_quality_to_one_) value = std::min(1.f, value);
    return value;
}

// Members are initialised in the order of their declaration, so min_erle_log2_ must be declared
// before erle_time_domain_log2_, which is filled from it.
FullBandErleEstimator::FullBandErleEstimator(const EchoCanceller3Config::Erle& config,
                                             size_t num_capture_channels)
    : min_erle_log2_(FastApproxLog2f(config.min + 0.001f)),
      max_erle_lf_log2_(FastApproxLog2f(config.max_l + 0.001f)),
      hold_counters_instantaneous_erle_(num_capture_channels, 0),
      erle_time_domain_log2_(num_capture_channels, min_erle_log2_),
      instantaneous_erle_(num_capture_channels, ErleInstantaneous(config)),
      linear_filters_qualities_(num_capture_channels)
{
    Reset();
}

void FullBandErleEstimator::Reset()
{
    for (auto& instantaneous : instantaneous_erle_) instantaneous.Reset();
    // Has to follow the resets above, as it copies their now empty qualities into
    // linear_filters_qualities_.
    UpdateQualityEstimates();
    std::fill(erle_time_domain_log2_.begin(), erle_time_domain_log2_.end(), min_erle_log2_);
    std::fill(hold_counters_instantaneous_erle_.begin(), hold_counters_instantaneous_erle_.end(), 0);
}

void FullBandErleEstimator::Update(const Spectrum65& X2, std::span<const Spectrum65> Y2,
                                   std::span<const Spectrum65> E2, const std::vector<bool>& converged_filters)
{
    for (size_t ch = 0; ch < Y2.size(); ++ch) {
        if (converged_filters[ch]) {
            const float X2_sum = Sum(X2);
            // The threshold is per bin, so it is scaled by the number of bins. Blocks with weaker
            // render do not enter the batch at all.
            if (X2_sum > kX2BandEnergyThreshold * X2.size()) {
                if (instantaneous_erle_[ch].Update(Sum(Y2[ch]), Sum(E2[ch]))) {
                    hold_counters_instantaneous_erle_[ch] = kBlocksToHoldErle;
                    erle_time_domain_log2_[ch] +=
                        0.05f * (*instantaneous_erle_[ch].GetInstErleLog2() - erle_time_domain_log2_[ch]);
                    erle_time_domain_log2_[ch] = std::max(erle_time_domain_log2_[ch], min_erle_log2_);
                }
            }
        }
        // A new ratio sets the counter to 100 and this line takes the first count in the same
        // call, so the ratio is dropped after 99 further blocks without another. The test is for
        // exactly zero: the reset happens once, and counters that start at 0 pass below it without
        // one.
        if (--hold_counters_instantaneous_erle_[ch] == 0) instantaneous_erle_[ch].ResetAccumulators();
    }
    UpdateQualityEstimates();
}

// Reports the weakest channel, or the configured minimum when there are no channels.
float FullBandErleEstimator::FullbandErleLog2() const
{
    float min_erle = erle_time_domain_log2_.empty() ? min_erle_log2_ : erle_time_domain_log2_[0];
    for (const float erle : erle_time_domain_log2_) min_erle = std::min(min_erle, erle);
    return min_erle;
}

void FullBandErleEstimator::UpdateQualityEstimates()
{
    for (size_t ch = 0; ch < instantaneous_erle_.size(); ++ch) {
        linear_filters_qualities_[ch] = instantaneous_erle_[ch].GetQualityEstimate();
    }
}

namespace {
// First bin of each band, followed by the end of the last one. Bin 0 belongs to no band when the
// power is summed, although kBinToSubband assigns it to band 0.
constexpr std::array<size_t, SectionErleEstimator::kSubbands + 1> kBandBoundaries = {
    1, 8, 16, 24, 32, 48, kFftLengthBy2Plus1};

// Built at compile time by moving on one band at each boundary: bin 20 lies past 8 and 16 but
// before 24, so it maps to band 2.
constexpr std::array<size_t, kFftLengthBy2Plus1> kBinToSubband = [] {
    std::array<size_t, kFftLengthBy2Plus1> map{};
    size_t band = 0;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        while (band + 1 < SectionErleEstimator::kSubbands && k >= kBandBoundaries[band + 1]) ++band;
        map[k] = band;
    }
    return map;
}();
}  // namespace

// Returns num_sections + 1 block indices; section i covers the blocks from entry i up to, but not
// including, entry i + 1. Early sections are short and double in size, which gives the start of
// the filter finer resolution. For 13 blocks, a headroom of 2 and 3 sections the sizes are 2, 4
// and 5, and the result is 2, 4, 8, 13.
std::vector<size_t> SectionErleEstimator::SectionBoundaries(size_t num_blocks, size_t delay_headroom_blocks,
                                                            size_t num_sections)
{
    // A single section covers the whole filter and ignores the headroom.
    if (num_sections <= 1) return {0, num_blocks};
    const size_t headroom = std::min(delay_headroom_blocks, num_blocks);
    std::vector<size_t> sizes;
    size_t remaining_blocks = num_blocks - headroom;
    size_t remaining_sections = num_sections;
    size_t size = 2;
    // Doubling goes on only while the blocks left exceed the current size times the sections left.
    // At least one section remains afterwards, so the division below has a nonzero divisor.
    while (remaining_sections > 1 && remaining_blocks > size * remaining_sections) {
        sizes.push_back(size);
        remaining_blocks -= size;
        --remaining_sections;
        size *= 2;
    }
    const size_t share = remaining_blocks / remaining_sections;
    for (size_t i = 0; i < remaining_sections; ++i) sizes.push_back(share);
    // The last section takes the remainder of the division: 6 blocks in 4 sections with no
    // headroom give the sizes 1, 1, 1 and 3.
    sizes.back() += remaining_blocks - share * remaining_sections;
    std::vector<size_t> boundaries{headroom};
    for (const size_t s : sizes) boundaries.push_back(boundaries.back() + s);
    boundaries.back() = num_blocks;
    return boundaries;
}

// num_sections_ is raised to at least 1 and sizes several other members, so it must be declared
// before them. The boundaries have to match it, as the section loops read entry section + 1.
SectionErleEstimator::SectionErleEstimator(const EchoCanceller3Config& config, size_t num_capture_channels)
    : min_erle_(config.erle.min),
      num_sections_(std::max<size_t>(1, config.erle.num_sections)),
      section_boundaries_(SectionBoundaries(config.filter.refined.length_blocks,
                                            config.delay.delay_headroom_samples / kBlockSize, num_sections_)),
      use_onset_detection_(config.erle.onset_detection),
      erle_(num_capture_channels),
      erle_onset_compensated_(num_capture_channels),
      S2_section_accum_(num_capture_channels, std::vector<Spectrum65>(num_sections_)),
      erle_estimators_(num_capture_channels, std::vector<SubbandValues>(num_sections_)),
      erle_ref_(num_capture_channels),
      correction_factors_(num_capture_channels, std::vector<SubbandValues>(num_sections_)),
      num_updates_(num_capture_channels),
      n_active_sections_(num_capture_channels)
{
    // Bands 0 to 3 end just before bin 32, the point where BinErleEstimator also changes from
    // max_l to max_h.
    for (size_t b = 0; b < kSubbands; ++b) max_erle_[b] = b < 4 ? config.erle.max_l : config.erle.max_h;
    Reset();
}

// Correction factors of 1 make the output follow the per-bin average until enough updates have
// been seen.
void SectionErleEstimator::Reset()
{
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        erle_[ch].fill(min_erle_);
        erle_onset_compensated_[ch].fill(min_erle_);
        for (auto& section : erle_estimators_[ch]) section.fill(min_erle_);
        erle_ref_[ch].fill(min_erle_);
        for (auto& section : correction_factors_[ch]) section.fill(1.f);
        num_updates_[ch].fill(0);
        n_active_sections_[ch].fill(0);
        for (auto& section : S2_section_accum_[ch]) section.fill(0.f);
    }
}

// The echo estimates come first because they set n_active_sections_, which picks the correction
// factor both when learning and in the lookup below. Channels without convergence still get fresh
// output, scaled by the factors learned so far.
void SectionErleEstimator::Update(const RenderBuffer& render_buffer,
                                  std::span<const std::vector<Spectrum65>> filter_frequency_responses,
                                  const Spectrum65& X2, std::span<const Spectrum65> Y2,
                                  std::span<const Spectrum65> E2, std::span<const Spectrum65> average_erle,
                                  std::span<const Spectrum65> average_erle_onset_compensated,
                                  const std::vector<bool>& converged_filters)
{
    for (size_t ch = 0; ch < erle_.size(); ++ch) {
        UpdateSectionEchoEstimates(render_buffer, filter_frequency_responses[ch], ch);
        if (converged_filters[ch]) UpdateCorrectionFactors(X2, Y2[ch], E2[ch], ch);
        for (size_t k = 0; k < kFftLengthBy2; ++k) {
            const size_t band = kBinToSubband[k];
            const float correction = correction_factors_[ch][n_active_sections_[ch][k]][band];
            // Clamped again after the correction, since a factor above 1 could lift an average
            // already at its cap beyond the limit.
            erle_[ch][k] = std::clamp(average_erle[ch][k] * correction, min_erle_, max_erle_[band]);
            if (use_onset_detection_) {
                erle_onset_compensated_[ch][k] = std::clamp(
                    average_erle_onset_compensated[ch][k] * correction, min_erle_, max_erle_[band]);
            }
        }
    }
}

// Approximates the echo power of each section as its summed render power times its summed filter
// response, then finds for each bin how many sections are needed to hold most of the echo.
void SectionErleEstimator::UpdateSectionEchoEstimates(const RenderBuffer& render_buffer,
                                                      const std::vector<Spectrum65>& H2, size_t ch)
{
    auto& S2 = S2_section_accum_[ch];
    for (size_t section = 0; section < num_sections_; ++section) {
        Spectrum65 X2_section{}, H2_section{};
        for (size_t block = section_boundaries_[section]; block < section_boundaries_[section + 1]; ++block) {
            // The filter can currently be shorter than the configured length; the sections beyond
            // its end then add nothing.
            if (block >= H2.size()) break;
            const auto& spectra = render_buffer.Spectrum(static_cast<int>(block));
            // Averages over the render channels, so the sum does not grow with their number.
            const float weight = 1.f / static_cast<float>(spectra.size());
            for (const auto& X2_channel : spectra)
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) X2_section[k] += X2_channel[k] * weight;
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) H2_section[k] += H2[block][k];
        }
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) S2[section][k] = X2_section[k] * H2_section[k];
    }
    // Turns the section powers into running totals, so the last entry holds the estimate over all
    // sections.
    for (size_t section = 1; section < num_sections_; ++section)
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) S2[section][k] += S2[section - 1][k];

    // The lowest section of the run from the top that holds 90 % of the whole echo estimate.
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // With running totals of 5, 9.5 and 10 the target is 9: section 1 still reaches it,
        // section 0 does not, and n becomes 1. With no echo at all the target is 0 and n ends at
        // 0.
        const float target = 0.9f * S2[num_sections_ - 1][k];
        size_t n = num_sections_ - 1;
        while (n > 0 && S2[n - 1][k] >= target) --n;
        n_active_sections_[ch][k] = n;
    }
}

// Learns, for each band, how the ratio seen with a given active section differs from the ratio
// over all updates. Each accepted block moves one section estimator and the shared reference by
// the same rule, so their quotient shows the effect of the section alone.
void SectionErleEstimator::UpdateCorrectionFactors(const Spectrum65& X2, const Spectrum65& Y2,
                                                   const Spectrum65& E2, size_t ch)
{
    for (size_t band = 0; band < kSubbands; ++band) {
        float X2_sum = 0.f, Y2_sum = 0.f, E2_sum = 0.f;
        // Starts one past the last valid index; each band has bins, so the minimum below replaces
        // it. The band is then filed under the lowest active section among its bins.
        size_t section = num_sections_;
        for (size_t k = kBandBoundaries[band]; k < kBandBoundaries[band + 1]; ++k) {
            X2_sum += X2[k];
            Y2_sum += Y2[k];
            E2_sum += E2[k];
            section = std::min(section, n_active_sections_[ch][k]);
        }
        const bool update = X2_sum > kX2BandEnergyThreshold && E2_sum > 0.f;
        if (!update) continue;
        const float new_erle = Y2_sum / E2_sum;
        ++num_updates_[ch][band];
        // Rises by 5 % of the gap and falls by 10 %, so a too high estimate is given up faster
        // than a too low one.
        const auto approach = [&](float& value) {
            const float alpha = new_erle > value ? 0.05f : 0.1f;
            value = std::clamp(value + alpha * (new_erle - value), min_erle_, max_erle_[band]);
        };
        approach(erle_estimators_[ch][section][band]);
        approach(erle_ref_[ch][band]);
        // The first 50 accepted updates of a band train only the estimators, because a quotient of
        // two barely trained values would distort the output.
        if (num_updates_[ch][band] > 50) {
            float& factor = correction_factors_[ch][section][band];
            // Closes a tenth of the gap: with a section estimate of 4 and a reference of 2 the
            // quotient is 2, and a factor of 1 moves to 1.1.
            factor += 0.1f * (erle_estimators_[ch][section][band] / erle_ref_[ch][band] - factor);
        }
    }
}

ErleEstimator::ErleEstimator(size_t startup_phase_length_blocks, const EchoCanceller3Config& config,
                             size_t num_capture_channels)
    : startup_phase_length_blocks_(startup_phase_length_blocks),
      fullband_erle_estimator_(config.erle, num_capture_channels),
      subband_erle_estimator_(config, num_capture_channels)
{
    // One section would cover the whole filter and leave nothing to correct, so the estimator
    // exists only for two or more.
    if (config.erle.num_sections > 1) section_erle_estimator_.emplace(config, num_capture_channels);
    Reset(true);
}

// Clears all estimates in any case, but repeats the startup wait just when the delay has changed;
// otherwise learning resumes with the next block.
void ErleEstimator::Reset(bool delay_change)
{
    fullband_erle_estimator_.Reset();
    subband_erle_estimator_.Reset();
    if (section_erle_estimator_) section_erle_estimator_->Reset();
    if (delay_change) blocks_since_reset_ = 0;
}

void ErleEstimator::Update(const RenderBuffer& render_buffer,
                           std::span<const std::vector<Spectrum65>> filter_frequency_responses,
                           const Spectrum65& avg_render_spectrum_with_reverb,
                           std::span<const Spectrum65> capture_spectra,
                           std::span<const Spectrum65> subtractor_spectra,
                           const std::vector<bool>& converged_filters)
{
    // The count rises before the test, so a startup length of 500 skips 499 calls and works from
    // the 500th on. Hold counters and decays also stand still during the wait.
    if (++blocks_since_reset_ < startup_phase_length_blocks_) return;
    // Must run before the section estimator, which scales the averages that this call refreshes.
    subband_erle_estimator_.Update(avg_render_spectrum_with_reverb, capture_spectra, subtractor_spectra,
                                   converged_filters);
    if (section_erle_estimator_) {
        section_erle_estimator_->Update(render_buffer, filter_frequency_responses,
                                        avg_render_spectrum_with_reverb, capture_spectra, subtractor_spectra,
                                        subband_erle_estimator_.Erle(false),
                                        subband_erle_estimator_.Erle(true), converged_filters);
    }
    fullband_erle_estimator_.Update(avg_render_spectrum_with_reverb, capture_spectra, subtractor_spectra,
                                    converged_filters);
}

}  // namespace zuv::aec3
