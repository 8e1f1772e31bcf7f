/*
 * Takes the echo out of one capture block at a time: a linear filter stage first, then a spectral
 * gain for what remains. ProcessCapture runs the stages in a fixed order, since each reads what
 * earlier ones left behind: subtractor, echo path state, post filter, comfort noise, residual
 * echo, gains, suppression. Some inputs deliberately come from the previous block, so blocks must
 * arrive in sequence with none left out. The post filter works on capture channel 0, while one
 * gain vector serves all capture channels.
 */
#include "EchoRemover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "AecState.h"
#include "CoherencePostFilter.h"
#include "ComfortNoiseGenerator.h"
#include "EchoRemoverMetrics.h"
#include "RenderNarrowBandAnalyzer.h"
#include "ResidualEchoEstimator.h"
#include "RtcLog.h"
#include "Subtractor.h"
#include "SuppressionFilter.h"
#include "SuppressionGain.h"

namespace zuv::aec3 {
namespace {

// Cross-fades the first 30 samples when the linear output switches between the two filters.
void SignalTransition(std::span<const float> from, std::span<const float> to, std::span<float> out)
{
    constexpr size_t kTransitionSize = 30;
    // Dividing by 31 rather than 30 keeps the ramp off both pure signals: the weight of the new
    // one goes from 1/31 at the first sample to 30/31 at the thirtieth, and the copy below carries
    // on at full weight. Both inputs and the output must hold at least 30 samples.
    constexpr float kOneByTransitionSizePlusOne = 1.f / (kTransitionSize + 1);
    for (size_t i = 0; i < kTransitionSize; ++i) {
        const float a = (i + 1) * kOneByTransitionSizePlusOne;
        out[i] = a * to[i] + (1.f - a) * from[i];
    }
    std::copy(to.begin() + kTransitionSize, to.end(), out.begin() + kTransitionSize);
}

// Holds the state of one capture stream between blocks. It has no locking of its own, so calls to
// one instance must not overlap.
class EchoRemoverImpl final : public EchoRemover {
public:
    EchoRemoverImpl(const EchoCanceller3Config& config, int sample_rate_hz, size_t num_render_channels,
                    size_t num_capture_channels)
        : config_(config),
          optimization_(DetectOptimization()),
          sample_rate_hz_(sample_rate_hz),
          num_render_channels_(num_render_channels),
          num_capture_channels_(num_capture_channels),
          use_coarse_filter_output_(config.filter.enable_coarse_filter_output_usage),
          subtractor_(config, num_render_channels, num_capture_channels, optimization_),
          suppression_gain_(config, optimization_, sample_rate_hz, num_capture_channels),
          cng_(config, optimization_, num_capture_channels),
          suppression_filter_(optimization_, sample_rate_hz, num_capture_channels),
          render_signal_analyzer_(config),
          residual_echo_estimator_(config, num_render_channels),
          aec_state_(config, num_capture_channels),
          e_old_(num_capture_channels, std::array<float, kBlockSize>{}),
          y_old_(num_capture_channels, std::array<float, kBlockSize>{}),
          e_(num_capture_channels),
          Y2_(num_capture_channels),
          E2_(num_capture_channels),
          R2_(num_capture_channels),
          R2_unbounded_(num_capture_channels),
          S2_linear_(num_capture_channels),
          Y_(num_capture_channels),
          E_(num_capture_channels),
          comfort_noise_(num_capture_channels),
          high_band_comfort_noise_(num_capture_channels),
          subtractor_output_(num_capture_channels)
    {
    }

    void GetMetrics(EchoControlMetrics* metrics) const override
    {
        // The floor of 1e-10 keeps the logarithm finite and caps the result at 100 dB. A ratio of
        // 0.01 gives 20 dB.
        metrics->echo_return_loss = -10.0 * std::log10(std::max(aec_state_.ErlTimeDomain(), 1e-10f));
        metrics->echo_return_loss_enhancement = Log2TodB(aec_state_.FullBandErleLog2());
    }

    void ProcessCapture(EchoPathVariability echo_path_variability, bool capture_signal_saturation,
                        const std::optional<DelayEstimate>& external_delay, RenderBuffer* render_buffer,
                        Block* linear_output, Block* capture) override;

    void UpdateEchoLeakageStatus(bool leakage_detected) override
    {
        echo_leakage_detected_ = leakage_detected;
    }
    void SetCaptureOutputUsage(bool capture_output_used) override
    {
        capture_output_used_ = capture_output_used;
    }
    // The route value is only logged: every call switches the post filter to loudspeaker mode. The
    // caller must therefore forward the loudspeaker route alone.
    void SetDeviceRoute(int route) override
    {
        ZUV_ENGINE_LOG(Info) << "SetDeviceRoute:" << route;
        post_filter_.SetLoudspeakerMode();
    }
    void SetLowFrequencyMuteHold(bool hold) override { post_filter_.SetLowFrequencyMuteHold(hold); }

private:
    void FormLinearFilterOutput(const SubtractorOutput& output, std::span<float, kBlockSize> e);

    EchoCanceller3Config config_;
    Aec3Fft fft_;
    // Declared ahead of the subtractor, gain, noise and filter members because their initialisers
    // read it. Moving it below them would pass on an unset value.
    Aec3Optimization optimization_;
    int sample_rate_hz_;
    size_t num_render_channels_;
    size_t num_capture_channels_;
    bool use_coarse_filter_output_;
    Subtractor subtractor_;
    SuppressionGain suppression_gain_;
    ComfortNoiseGenerator cng_;
    SuppressionFilter suppression_filter_;
    RenderNarrowBandAnalyzer render_signal_analyzer_;
    ResidualEchoEstimator residual_echo_estimator_;
    bool echo_leakage_detected_ = false;
    bool capture_output_used_ = true;
    AecState aec_state_;
    EchoRemoverMetrics metrics_;
    // These two keep the previous block of filter error and microphone signal as the older part of
    // the next transform. They start as zeros, so the first block is preceded by silence.
    std::vector<std::array<float, kBlockSize>> e_old_;
    std::vector<std::array<float, kBlockSize>> y_old_;
    size_t block_counter_ = 0;
    // Blocks left during which further gain changes are ignored; zero means that the next one is
    // accepted.
    int gain_change_hangover_ = 0;
    bool refined_filter_output_last_selected_ = true;
    CoherencePostFilter post_filter_;

    // Work arrays, one per capture channel, allocated here so the block path allocates nothing.
    std::vector<std::array<float, kBlockSize>> e_;
    std::vector<Spectrum65> Y2_, E2_, R2_, R2_unbounded_, S2_linear_;
    std::vector<FftData> Y_, E_, comfort_noise_, high_band_comfort_noise_;
    std::vector<SubtractorOutput> subtractor_output_;
};

// Picks the refined or the coarse filter error for one channel and writes it to e, with a
// cross-fade when the choice differs from the last one. With coarse usage switched off in the
// configuration, the choice stays with the refined output.
void EchoRemoverImpl::FormLinearFilterOutput(const SubtractorOutput& output, std::span<float, kBlockSize> e)
{
    bool use_refined_output = true;
    // The limits are block energies: 30 * 30 * kBlockSize is the energy of a signal with an RMS
    // level of 30. With e2_refined at 100000, a coarse error of 80000 is below the 90000 limit and
    // passes the first comparison; 95000 does not. The level conditions keep quiet blocks from
    // switching on small differences.
    if (use_coarse_filter_output_) {
        // The coarse output only when it is clearly better, or the refined one is worse than the capture.
        if (output.e2_coarse < 0.9f * output.e2_refined && output.y2 > 30.f * 30.f * kBlockSize &&
            (output.s2_refined > 60.f * 60.f * kBlockSize || output.s2_coarse > 60.f * 60.f * kBlockSize)) {
            use_refined_output = false;
        } else if (output.e2_refined > output.e2_coarse && output.e2_refined > output.y2) {
            // No level condition applies here: a refined error with more energy than the capture
            // itself means that the filter is adding signal instead of removing echo.
            use_refined_output = false;
        }
    }
    // The fade starts from the output used before, so the change of filter causes no jump in the
    // waveform.
    if (use_refined_output != refined_filter_output_last_selected_) {
        if (use_refined_output) {
            SignalTransition(output.e_coarse, output.e_refined, e);
        } else {
            SignalTransition(output.e_refined, output.e_coarse, e);
        }
    } else {
        const auto& chosen = use_refined_output ? output.e_refined : output.e_coarse;
        std::copy(chosen.begin(), chosen.end(), e.begin());
    }
    refined_filter_output_last_selected_ = use_refined_output;
}

void EchoRemoverImpl::ProcessCapture(EchoPathVariability echo_path_variability,
                                     bool capture_signal_saturation,
                                     const std::optional<DelayEstimate>& external_delay,
                                     RenderBuffer* render_buffer, Block* linear_output, Block* capture)
{
    ++block_counter_;
    // Has to come before the subtractor, the post filter and the comfort noise, which all read
    // SaturatedCapture() for this block.
    aec_state_.UpdateCaptureSaturation(capture_signal_saturation);

    if (echo_path_variability.AudioPathChanged()) {
        if (echo_path_variability.gain_change) {
            // A burst of gain reports counts once. If one is accepted at block 10, the counter is
            // set to 3 and drops to 2 at the end of the same step; reports at blocks 11 and 12 are
            // dropped, and block 13 can be accepted again.
            if (gain_change_hangover_ == 0) {
                gain_change_hangover_ = 3;
                if (config_.delay.log_warning_on_delay_changes) {
                    ZUV_ENGINE_LOG(Warning) << "Gain change detected at block " << block_counter_;
                } else {
                    ZUV_ENGINE_LOG(Verbose) << "Gain change detected at block " << block_counter_;
                }
            } else {
                // Changes only this call's copy of the argument. The notifications below still go
                // out, carrying any delay change that came with the dropped gain change.
                echo_path_variability.gain_change = false;
            }
        }
        subtractor_.OnEchoPathChange(echo_path_variability);
        aec_state_.HandleEchoPathChange(echo_path_variability);
        // Only a delay change puts the gains back into their initial phase; a gain change alone
        // does not.
        if (echo_path_variability.delay_change != EchoPathVariability::DelayAdjustment::kNone)
            suppression_gain_.SetInitialPhase(true);
    }
    // Counts down on every block, whether or not the path changed; inside the branch above, the
    // hold would last until further changes arrived.
    if (gain_change_hangover_ > 0) --gain_change_hangover_;

    // The filter delay is the one found in the previous block, since the state is updated further
    // down.
    render_signal_analyzer_.Update(*render_buffer,
                                   static_cast<size_t>(aec_state_.MinDirectPathFilterDelay()));
    // Handled before the subtractor runs, so the block that sees the transition is already
    // filtered with the initial state left behind.
    if (aec_state_.TransitionTriggered()) {
        subtractor_.LeaveInitialState();
        suppression_gain_.SetInitialPhase(false);
    }

    subtractor_.Process(*render_buffer, *capture, render_signal_analyzer_, aec_state_.SaturatedCapture(),
                        subtractor_output_);

    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        FormLinearFilterOutput(subtractor_output_[ch], e_[ch]);
    }
    // The refined filter as adapted in this block gives the linear output: e = y - s (the
    // subtractor's own rule; subtracting the estimate from the chosen output again would remove
    // the echo twice).
    subtractor_.RefreshRefinedPrediction(*render_buffer, *capture, subtractor_output_);
    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        // From here on e_ is the refreshed refined error. The transforms below and the optional
        // linear output both use it.
        e_[ch] = subtractor_output_[ch].e_refined;
        const auto y = capture->View(0, ch);
        // The transform joins the previous block with this one, so the history is overwritten only
        // afterwards. Copying first would put the same block in both halves.
        fft_.PaddedFft(y, y_old_[ch], Aec3Fft::Window::kSqrtHanning, &Y_[ch]);
        std::copy(y.begin(), y.end(), y_old_[ch].begin());
        fft_.PaddedFft(e_[ch], e_old_[ch], Aec3Fft::Window::kSqrtHanning, &E_[ch]);
        e_old_[ch] = e_[ch];
        Y_[ch].Spectrum(optimization_, Y2_[ch]);
        E_[ch].Spectrum(optimization_, E2_[ch]);
        // Because e = y - s and the transform is linear, Y - E is the spectrum of the echo
        // estimate, and its squared magnitude is the estimate's power. With Y = 3 + 4i and E = 1 +
        // 1i the difference is 2 + 3i, giving 13.
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            const float re = Y_[ch].re[k] - E_[ch].re[k];
            const float im = Y_[ch].im[k] - E_[ch].im[k];
            S2_linear_[ch][k] = re * re + im * im;
        }
        if (ch == 0) post_filter_.ObserveCapture(Y2_[0]);
    }

    // Placed ahead of the post filter and the limiting of E2_, both of which can change the
    // spectra, so the state is judged on the plain filter result.
    aec_state_.Update(external_delay, subtractor_.FilterFrequencyResponses(),
                      subtractor_.FilterImpulseResponses(), *render_buffer, E2_, Y2_, subtractor_output_);

    // Null when the caller does not want the linear signal. Only band 0 is written, from the
    // time-domain error.
    if (linear_output) {
        for (size_t ch = 0; ch < num_capture_channels_; ++ch)
            std::copy(e_[ch].begin(), e_[ch].end(), linear_output->begin(0, ch));
    }

    {
        const FftData& X = render_buffer->GetFftBuffer()[render_buffer->Position()][0];
        // A copy, not a reference: it keeps the noise estimate as it stood before Compute updates
        // it for this block.
        const Spectrum65 N2_before = cng_.NoiseSpectrum()[0];
        // R2_[0] still holds an earlier block's residual echo here, as Estimate fills it further
        // down. The spectra go in by pointer, so later stages read whatever this call leaves in
        // them.
        post_filter_.Process({X, Y_[0], N2_before, Y2_[0], block_counter_, aec_state_.SaturatedCapture()},
                             &E_[0], &E2_[0], &S2_linear_[0], &R2_[0]);
    }

    // Subtracting echo should not leave more power than the microphone had, so each bin is limited
    // to Y2_. A bin with E2_ at 50 and Y2_ at 40 becomes 40.
    if (aec_state_.UsableLinearEstimate()) {
        for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) E2_[ch][k] = std::min(E2_[ch][k], Y2_[ch][k]);
        }
    }

    // Runs even when the output is unused, so the noise estimate is current once suppression
    // resumes.
    cng_.Compute(aec_state_.SaturatedCapture(), Y2_, comfort_noise_, high_band_comfort_noise_);

    std::array<float, kFftLengthBy2Plus1> G;
    // With the output unused, gain estimation and suppression are skipped, although the filters
    // and the state above have been updated. G is still filled because the metrics at the end read
    // it.
    if (!capture_output_used_) {
        G.fill(0.f);
    } else {
        // NearendDominant() reports the decision of the last block that computed gains, because
        // UpdateNearendState comes after this call.
        residual_echo_estimator_.Estimate(aec_state_, *render_buffer, S2_linear_, Y2_,
                                          suppression_gain_.NearendDominant(), R2_, R2_unbounded_);
        if (aec_state_.UsableLinearEstimate()) {
            for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) E2_[ch][k] = std::min(E2_[ch][k], Y2_[ch][k]);
            }
        }
        // The same test picks both spectra: with a usable linear estimate the gains weigh the
        // filter error against the linear echo, otherwise the microphone spectrum against the
        // residual estimate R2_.
        const auto& nearend_spectrum = aec_state_.UsableLinearEstimate() ? E2_ : Y2_;
        const auto noise = cng_.NoiseSpectrum();
        suppression_gain_.UpdateNearendState(nearend_spectrum, R2_, R2_unbounded_, noise,
                                             render_buffer->GetBlock(0));

        // Must stay between Estimate, which writes R2_, and ComputeGains, which reads both R2_ and
        // the flag returned here.
        const bool periodic_flag = post_filter_.Bookkeeping(&R2_[0]);

        const auto& echo_spectrum = aec_state_.UsableLinearEstimate() ? S2_linear_ : R2_;
        const bool clock_drift =
            config_.echo_removal_control.has_clock_drift || echo_path_variability.clock_drift;
        float high_bands_gain = 1.f;
        suppression_gain_.ComputeGains(nearend_spectrum, echo_spectrum, R2_, noise, render_signal_analyzer_,
                                       aec_state_, render_buffer->GetBlock(0), clock_drift, periodic_flag,
                                       &high_bands_gain, &G);
        // Adjusts G after it is computed and before it is applied, so the suppression and the
        // metrics see the same final gains.
        post_filter_.CombineGains(&G);
        suppression_filter_.ApplySuppression(comfort_noise_, high_band_comfort_noise_, G, high_bands_gain, Y_,
                                             capture);
    }

    metrics_.Update(aec_state_, cng_.NoiseSpectrum()[0], G);
}

}  // namespace

// The implementation class is local to this translation unit, so this is how other code obtains
// one. The caller owns the result.
std::unique_ptr<EchoRemover> EchoRemover::Create(const EchoCanceller3Config& config, int sample_rate_hz,
                                                 size_t num_render_channels, size_t num_capture_channels)
{
    return std::make_unique<EchoRemoverImpl>(config, sample_rate_hz, num_render_channels,
                                             num_capture_channels);
}

}  // namespace zuv::aec3
