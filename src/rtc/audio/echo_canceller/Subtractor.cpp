/*
 * Subtracts the predicted echo from each capture channel with two adaptive filters run side by
 * side, a refined and a coarse one. Process predicts with both, measures the errors, rescales a
 * misadjusted refined filter and then adapts each filter with a gain based on an error spectrum. A
 * coarse filter that keeps losing is restarted from the refined one. Filters begin with the
 * initial settings, LeaveInitialState moves them to the full ones, and a delay change sends them
 * back. SubtractorOutputAnalyzer judges the measured powers as converged or diverged.
 */
#include "Subtractor.h"

#include <algorithm>
#include <cmath>

#include "FieldTrial.h"

namespace zuv::aec3 {

// Everything that adapts separately for one capture channel. The filters receive both their full
// and initial lengths, while the gains begin with the initial settings.
struct Subtractor::Channel {
    Channel(const EchoCanceller3Config& config, size_t num_render_channels, Aec3Optimization optimization)
        : refined_filter(config.filter.refined.length_blocks, config.filter.refined_initial.length_blocks,
                         config.filter.config_change_duration_blocks, num_render_channels, optimization),
          coarse_filter(config.filter.coarse.length_blocks, config.filter.coarse_initial.length_blocks,
                        config.filter.config_change_duration_blocks, num_render_channels, optimization),
          refined_gain(config.filter.refined_initial, config.filter.config_change_duration_blocks),
          coarse_gain(config.filter.coarse_initial, config.filter.config_change_duration_blocks)
    {
    }

    AdaptiveFirFilter refined_filter;
    AdaptiveFirFilter coarse_filter;
    RefinedFilterUpdateGain refined_gain;
    CoarseFilterUpdateGain coarse_gain;
    FilterMisadjustmentEstimator misadjustment;
    size_t poor_coarse_filter_counter = 0;
    int coarse_reset_hangover = 0;
};

Subtractor::Subtractor(const EchoCanceller3Config& config, size_t num_render_channels,
                       size_t num_capture_channels, Aec3Optimization optimization)
    : config_(config),
      num_capture_channels_(num_capture_channels),
      optimization_(optimization),
      use_coarse_filter_reset_hangover_(
          !rtc::field_trial::IsEnabled("WebRTC-Aec3CoarseFilterResetHangoverKillSwitch"))
{
    // The larger length is allocated first and then cut to the current filter size. Shrinking a
    // vector keeps its capacity, so growing to the full length later needs no new memory.
    const size_t refined_partitions =
        std::max(config.filter.refined_initial.length_blocks, config.filter.refined.length_blocks);
    const size_t coarse_partitions =
        std::max(config.filter.coarse_initial.length_blocks, config.filter.coarse.length_blocks);
    for (size_t ch = 0; ch < num_capture_channels; ++ch) {
        channels_.push_back(std::make_unique<Channel>(config, num_render_channels, optimization));
        refined_frequency_responses_.emplace_back(refined_partitions,
                                                  std::array<float, kFftLengthBy2Plus1>{});
        refined_frequency_responses_.back().resize(channels_.back()->refined_filter.SizePartitions());
        refined_impulse_responses_.emplace_back(GetTimeDomainLength(refined_partitions), 0.f);
        refined_impulse_responses_.back().resize(
            GetTimeDomainLength(channels_.back()->refined_filter.SizePartitions()));
        coarse_impulse_responses_.emplace_back(GetTimeDomainLength(coarse_partitions), 0.f);
        coarse_impulse_responses_.back().resize(
            GetTimeDomainLength(channels_.back()->coarse_filter.SizePartitions()));
    }
}

// Defined after Channel because destroying the unique_ptr elements needs the complete type.
Subtractor::~Subtractor() = default;

const Subtractor::FilterMisadjustmentEstimator& Subtractor::MisadjustmentForTest(size_t ch) const
{
    return channels_[ch]->misadjustment;
}
const AdaptiveFirFilter& Subtractor::RefinedFilterForTest(size_t ch) const
{
    return channels_[ch]->refined_filter;
}
const AdaptiveFirFilter& Subtractor::CoarseFilterForTest(size_t ch) const
{
    return channels_[ch]->coarse_filter;
}
int Subtractor::CoarseResetHangoverForTest(size_t ch) const
{
    return channels_[ch]->coarse_reset_hangover;
}

// The spectral product amounts to a circular convolution whose first half is wrapped around. Only
// the second half of the inverse transform predicts this block, hence the offset of kFftLengthBy2.
// The error is not clamped here, so the metrics and gains see its full size.
void Subtractor::Predict(const RenderBuffer& render_buffer, const AdaptiveFirFilter& filter,
                         std::span<const float, kBlockSize> y, std::span<float, kBlockSize> s,
                         std::span<float, kBlockSize> e)
{
    FftData S;
    filter.Filter(render_buffer, &S);
    std::array<float, kFftLength> time;
    fft_.Ifft(S, &time);
    constexpr float kScale = 1.f / kFftLengthBy2;
    for (size_t i = 0; i < kBlockSize; ++i) {
        s[i] = kScale * time[kFftLengthBy2 + i];
        e[i] = y[i] - s[i];
    }
}

void Subtractor::Process(const RenderBuffer& render_buffer, const Block& capture,
                         const RenderNarrowBandAnalyzer& render_signal_analyzer, bool saturated_capture,
                         std::span<SubtractorOutput> outputs)
{
    // One pass over the render spectra serves both filters.
    const size_t refined_size = channels_.empty() ? 0 : channels_[0]->refined_filter.SizePartitions();
    // Channel 0 can stand for all, since OnEchoPathChange and LeaveInitialState set the same
    // lengths on every channel.
    const size_t coarse_size = channels_.empty() ? 0 : channels_[0]->coarse_filter.SizePartitions();
    std::array<float, kFftLengthBy2Plus1> X2_refined;
    std::array<float, kFftLengthBy2Plus1> X2_coarse_data;
    std::array<float, kFftLengthBy2Plus1>* X2_coarse = &X2_coarse_data;
    if (refined_size == coarse_size) {
        render_buffer.SpectralSum(refined_size, &X2_refined);
        X2_coarse = &X2_refined;
    } else if (refined_size > coarse_size) {
        render_buffer.SpectralSums(coarse_size, refined_size, &X2_coarse_data, &X2_refined);
    } else {
        render_buffer.SpectralSums(refined_size, coarse_size, &X2_refined, &X2_coarse_data);
    }

    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        Channel& c = *channels_[ch];
        SubtractorOutput& output = outputs[ch];
        const std::span<const float, kBlockSize> y = capture.View(0, ch);

        Predict(render_buffer, c.refined_filter, y, output.s_refined, output.e_refined);
        Predict(render_buffer, c.coarse_filter, y, output.s_coarse, output.e_coarse);
        output.ComputeBlockMetrics(y);

        c.misadjustment.Update(output);
        bool refined_filter_adjusted = false;
        if (c.misadjustment.IsAdjustmentNeeded()) {
            const float scale = c.misadjustment.GetMisadjustment();
            // The impulse response and the prediction are linear in the coefficients, so one
            // factor keeps them consistent with the filter without filtering again. The error is
            // not proportional and is formed anew: with y = 40, s = 100 and a scale of 0.5, s
            // becomes 50 and e goes from -60 to -10.
            c.refined_filter.ScaleFilter(scale);
            for (float& h : refined_impulse_responses_[ch]) h *= scale;
            for (size_t i = 0; i < kBlockSize; ++i) {
                output.s_refined[i] *= scale;
                output.e_refined[i] = y[i] - output.s_refined[i];
            }
            // Powers gathered with the old scale must not trigger a second correction.
            c.misadjustment.Reset();
            refined_filter_adjusted = true;
        }

        FftData E_coarse;
        // Taken after the possible rescaling, so that the gains work on the corrected error.
        fft_.ZeroPaddedFft(output.e_refined, Aec3Fft::Window::kHanning, &output.E_refined);
        fft_.ZeroPaddedFft(output.e_coarse, Aec3Fft::Window::kHanning, &E_coarse);
        output.E_refined.Spectrum(optimization_, output.E2_refined);
        E_coarse.Spectrum(optimization_, output.E2_coarse);

        FftData G;
        if (refined_filter_adjusted) {
            // Adapt still runs below, but with a zero gain, so the block that rescales the filter
            // does not steer it by its error as well.
            G.Clear();
        } else {
            const bool disallow_leakage_diverged =
                c.coarse_reset_hangover > 0 && use_coarse_filter_reset_hangover_;
            std::array<float, kFftLengthBy2Plus1> erl;
            // Reads the response stored in the previous block, as it is refreshed only after
            // Adapt.
            ComputeErl(optimization_, refined_frequency_responses_[ch], erl);
            c.refined_gain.Compute(X2_refined, render_signal_analyzer, output, erl,
                                   c.refined_filter.SizePartitions(), saturated_capture,
                                   disallow_leakage_diverged, &G);
        }
        c.refined_filter.Adapt(render_buffer, G, &refined_impulse_responses_[ch]);
        c.refined_filter.ComputeFrequencyResponse(&refined_frequency_responses_[ch]);

        // Counts blocks in a row with a strictly smaller refined error; a tie or a better coarse
        // filter returns it to zero. Four such blocks change nothing, and the fifth takes the
        // restart branch.
        c.poor_coarse_filter_counter =
            output.e2_refined < output.e2_coarse ? c.poor_coarse_filter_counter + 1 : 0;
        if (c.poor_coarse_filter_counter < 5) {
            // G can be reused because the refined filter has already consumed its gain.
            c.coarse_gain.Compute(*X2_coarse, render_signal_analyzer, E_coarse,
                                  c.coarse_filter.SizePartitions(), saturated_capture, &G);
            c.coarse_reset_hangover = std::max(c.coarse_reset_hangover - 1, 0);
        } else {
            // The coarse filter has stayed worse than the refined one: restart it from the refined.
            c.poor_coarse_filter_counter = 0;
            c.coarse_filter.SetFilter(c.refined_filter.SizePartitions(), c.refined_filter.GetFilter());
            // The new coefficients come from the refined filter, so its error drives the gain;
            // E_coarse belongs to the coefficients just replaced.
            c.coarse_gain.Compute(*X2_coarse, render_signal_analyzer, output.E_refined,
                                  c.coarse_filter.SizePartitions(), saturated_capture, &G);
            // While this is positive, disallow_leakage_diverged can be true. It falls by one in
            // each block without a restart, so a value of 25 covers the next 25 such blocks.
            c.coarse_reset_hangover = config_.filter.coarse_reset_hangover_blocks;
        }
        c.coarse_filter.Adapt(render_buffer, G, &coarse_impulse_responses_[ch]);

        // Limits the samples to the 16-bit range last, once the spectra and both adaptations have
        // used the unlimited error.
        for (float& v : output.e_refined) v = std::clamp(v, -32768.f, 32767.f);
    }
}

// Predicts again with the coefficients as they stand now, for instance after Process has adapted
// them. Only s_refined and e_refined are rewritten; the powers and spectra in outputs stay as they
// were.
void Subtractor::RefreshRefinedPrediction(const RenderBuffer& render_buffer, const Block& capture,
                                          std::span<SubtractorOutput> outputs)
{
    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        Predict(render_buffer, channels_[ch]->refined_filter, capture.View(0, ch), outputs[ch].s_refined,
                outputs[ch].e_refined);
    }
}

// A delay change restarts both filters and gains with the initial lengths and settings. A gain
// change alone only notifies the refined gains and leaves the filters as they are.
void Subtractor::OnEchoPathChange(const EchoPathVariability& echo_path_variability)
{
    if (echo_path_variability.delay_change != EchoPathVariability::DelayAdjustment::kNone) {
        for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
            Channel& c = *channels_[ch];
            c.refined_filter.HandleEchoPathChange();
            c.coarse_filter.HandleEchoPathChange();
            c.refined_gain.HandleEchoPathChange(echo_path_variability);
            c.coarse_gain.HandleEchoPathChange();
            c.refined_gain.SetConfig(config_.filter.refined_initial, true);
            c.coarse_gain.SetConfig(config_.filter.coarse_initial, true);
            c.refined_filter.SetSizePartitions(config_.filter.refined_initial.length_blocks, true);
            c.coarse_filter.SetSizePartitions(config_.filter.coarse_initial.length_blocks, true);
        }
    }
    if (echo_path_variability.gain_change) {
        for (auto& c : channels_) c->refined_gain.HandleEchoPathChange(echo_path_variability);
    }
}

// Switches gains and filter lengths to the full configuration together. HandleEchoPathChange is
// not called, and the flag is false where the delay branch above passes true.
void Subtractor::LeaveInitialState()
{
    for (auto& c : channels_) {
        c->refined_gain.SetConfig(config_.filter.refined, false);
        c->coarse_gain.SetConfig(config_.filter.coarse, false);
        c->refined_filter.SetSizePartitions(config_.filter.refined.length_blocks, false);
        c->coarse_filter.SetSizePartitions(config_.filter.coarse.length_blocks, false);
    }
}

// Tracks error power over capture power in windows of n_blocks_ blocks. A lower ratio always pulls
// the estimate down, but a higher one raises it only while overhang_ is positive. From 0, a ratio
// of 20 during the overhang gives 2, and a second one 3.8.
void Subtractor::FilterMisadjustmentEstimator::Update(const SubtractorOutput& output)
{
    e2_acum_ += output.e2_refined;
    y2_acum_ += output.y2;
    if (++n_blocks_acum_ == n_blocks_) {
        // Needs a capture level above an RMS of 200, which also keeps the divisor positive.
        // Quieter windows leave the estimate and overhang_ untouched, though their sums are
        // cleared too.
        if (y2_acum_ > n_blocks_ * 200.f * 200.f * kBlockSize) {
            const float update = e2_acum_ / y2_acum_;
            if (e2_acum_ > n_blocks_ * 7500.f * 7500.f * kBlockSize) {
                overhang_ = 4;  // the error is large: let the estimate rise for a while
            } else {
                // After the last large window the count runs 3, 2, 1, 0, so the estimate may rise
                // in three more windows.
                overhang_ = std::max(overhang_ - 1, 0);
            }
            if (update < inv_misadjustment_ || overhang_ > 0)
                inv_misadjustment_ += 0.1f * (update - inv_misadjustment_);
        }
        e2_acum_ = 0.f;
        y2_acum_ = 0.f;
        n_blocks_acum_ = 0;
    }
}

// From zero no ratio can be lower, so the estimate stays there until a window with a large error
// opens the overhang.
void Subtractor::FilterMisadjustmentEstimator::Reset()
{
    e2_acum_ = 0.f;
    y2_acum_ = 0.f;
    n_blocks_acum_ = 0;
    inv_misadjustment_ = 0.f;
    overhang_ = 0;
}

// Combines the verdicts of all channels. With no outputs the starting values stand: nothing
// converged, everything diverged. filters_converged_ must have an entry for each output.
void SubtractorOutputAnalyzer::Update(std::span<const SubtractorOutput> outputs, bool* any_filter_converged,
                                      bool* any_coarse_filter_converged, bool* all_filters_diverged)
{
    *any_filter_converged = false;
    *any_coarse_filter_converged = false;
    *all_filters_diverged = true;
    for (size_t ch = 0; ch < outputs.size(); ++ch) {
        const float y2 = outputs[ch].y2;
        const float e2_refined = outputs[ch].e2_refined;
        const float e2_coarse = outputs[ch].e2_coarse;
        constexpr float kConvergenceThreshold = 50 * 50 * kBlockSize;
        constexpr float kConvergenceThresholdLowLevel = 20 * 20 * kBlockSize;
        constexpr float kDivergenceThreshold = 30 * 30 * kBlockSize;
        // Each verdict needs enough capture power, as ratios mean little near silence. The refined
        // filter must remove over half of it and the coarse one over 95 %: for a y2 of 1000000 the
        // error limits are 500000 and 50000.
        const bool refined_converged = e2_refined < 0.5f * y2 && y2 > kConvergenceThreshold;
        const bool coarse_converged_strict = e2_coarse < 0.05f * y2 && y2 > kConvergenceThreshold;
        // Accepts 80 % removal at a lower level, but feeds only any_coarse_filter_converged.
        const bool coarse_converged_relaxed = e2_coarse < 0.2f * y2 && y2 > kConvergenceThresholdLowLevel;
        // Takes the smaller of the two errors, so one working filter is enough to keep the channel
        // from counting as diverged.
        const bool diverged = std::min(e2_refined, e2_coarse) > 1.5f * y2 && y2 > kDivergenceThreshold;
        filters_converged_[ch] = refined_converged || coarse_converged_strict;
        *any_filter_converged = *any_filter_converged || filters_converged_[ch];
        *any_coarse_filter_converged = *any_coarse_filter_converged || coarse_converged_relaxed;
        *all_filters_diverged = *all_filters_diverged && diverged;
    }
}

}  // namespace zuv::aec3
