/*
 * Computes per-bin adaptation gains by scaling the filter error spectrum with a step size mu. Both
 * classes advance their configuration glide and counters on each Compute, then either hold the
 * gain at zero or form mu, mask narrow bands and multiply. The coarse step depends on render power
 * alone, while the refined one also carries H_error_, a per-bin estimate of remaining filter
 * error, from call to call.
 */
#include "FilterUpdateGains.h"

#include <algorithm>

#include "SubtractorOutput.h"

namespace zuv::aec3 {
namespace {
constexpr float kHErrorInitial = 10000.f;
// Well above usual partition counts, so the refined filter starts as if excitation had long been
// good and only the call counter holds it back.
constexpr size_t kPoorExcitationCounterInitial = 1000;

// f is the weight of the old value: from 1 to 0 with f = 0.25 gives 0.25.
float Mix(float old_value, float new_value, float f)
{
    return old_value * f + new_value * (1.f - f);
}
}  // namespace

CoarseFilterUpdateGain::CoarseFilterUpdateGain(
    const EchoCanceller3Config::Filter::CoarseConfiguration& config, size_t config_change_duration_blocks)
    : config_(config, config_change_duration_blocks)
{
}

// Clearing both counters makes Compute return zero gain again until a filter length of blocks has
// gone by.
void CoarseFilterUpdateGain::HandleEchoPathChange()
{
    poor_excitation_counter_ = 0;
    call_counter_ = 0;
}

void CoarseFilterUpdateGain::SetConfig(const EchoCanceller3Config::Filter::CoarseConfiguration& config,
                                       bool immediate_effect)
{
    config_.Set(config, immediate_effect);
}

void CoarseFilterUpdateGain::UpdateCurrentConfig()
{
    config_.Step([this](float f) {
        config_.current.rate = Mix(config_.old_target.rate, config_.target.rate, f);
        config_.current.noise_gate = Mix(config_.old_target.noise_gate, config_.target.noise_gate, f);
    });
}

void CoarseFilterUpdateGain::Compute(const std::array<float, kFftLengthBy2Plus1>& render_power,
                                     const RenderNarrowBandAnalyzer& render_signal_analyzer,
                                     const FftData& E_coarse, size_t size_partitions,
                                     bool saturated_capture_signal, FftData* G)
{
    ++call_counter_;
    // Done before the early return, so a configuration change keeps gliding while the gain is
    // held.
    UpdateCurrentConfig();
    // With 12 partitions one poor block holds the gain for 11 blocks, itself included, as the
    // counter then runs from 1 to 11. The increment sits in the first operand below and so happens
    // on every call.
    if (render_signal_analyzer.PoorSignalExcitation()) poor_excitation_counter_ = 0;
    // Hold the gain at zero until the filter's whole length has seen good render.
    if (++poor_excitation_counter_ < size_partitions || saturated_capture_signal ||
        call_counter_ <= size_partitions) {
        G->Clear();
        return;
    }
    std::array<float, kFftLengthBy2Plus1> mu;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // Dividing by render power makes the step independent of loudness; the gate keeps weak
        // bins from getting huge steps.
        mu[k] = render_power[k] > config_.current.noise_gate ? config_.current.rate / render_power[k] : 0.f;
    }
    render_signal_analyzer.MaskNarrowBands(mu);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        G->re[k] = mu[k] * E_coarse.re[k];
        G->im[k] = mu[k] * E_coarse.im[k];
    }
}

RefinedFilterUpdateGain::RefinedFilterUpdateGain(
    const EchoCanceller3Config::Filter::RefinedConfiguration& config, size_t config_change_duration_blocks)
    : config_(config, config_change_duration_blocks)
{
    H_error_.fill(kHErrorInitial);
}

// A delay change makes the old error estimate meaningless, so it goes back to the high initial
// value. A gain change leaves the counters alone and adaptation carries on without a new hold;
// otherwise the call counter restarts it.
void RefinedFilterUpdateGain::HandleEchoPathChange(const EchoPathVariability& echo_path_variability)
{
    if (echo_path_variability.delay_change != EchoPathVariability::DelayAdjustment::kNone)
        H_error_.fill(kHErrorInitial);
    if (!echo_path_variability.gain_change) {
        poor_excitation_counter_ = kPoorExcitationCounterInitial;
        call_counter_ = 0;
    }
}

void RefinedFilterUpdateGain::SetConfig(const EchoCanceller3Config::Filter::RefinedConfiguration& config,
                                        bool immediate_effect)
{
    config_.Set(config, immediate_effect);
}

void RefinedFilterUpdateGain::UpdateCurrentConfig()
{
    config_.Step([this](float f) {
        auto& c = config_.current;
        const auto& old_target = config_.old_target;
        const auto& target = config_.target;
        c.leakage_converged = Mix(old_target.leakage_converged, target.leakage_converged, f);
        c.leakage_diverged = Mix(old_target.leakage_diverged, target.leakage_diverged, f);
        c.error_floor = Mix(old_target.error_floor, target.error_floor, f);
        c.error_ceil = Mix(old_target.error_ceil, target.error_ceil, f);
        c.noise_gate = Mix(old_target.noise_gate, target.noise_gate, f);
    });
}

void RefinedFilterUpdateGain::Compute(const std::array<float, kFftLengthBy2Plus1>& render_power,
                                      const RenderNarrowBandAnalyzer& render_signal_analyzer,
                                      const SubtractorOutput& subtractor_output, std::span<const float> erl,
                                      size_t size_partitions, bool saturated_capture_signal,
                                      bool disallow_leakage_diverged, FftData* gain_fft)
{
    const auto& E2_refined = subtractor_output.E2_refined;
    const auto& E2_coarse = subtractor_output.E2_coarse;
    const FftData& E_refined = subtractor_output.E_refined;
    ++call_counter_;
    UpdateCurrentConfig();
    if (render_signal_analyzer.PoorSignalExcitation()) poor_excitation_counter_ = 0;

    if (++poor_excitation_counter_ < size_partitions || saturated_capture_signal ||
        call_counter_ <= size_partitions) {
        gain_fft->Clear();
    } else {
        std::array<float, kFftLengthBy2Plus1> mu;
        // The step shrinks as the error power grows in relation to the expected filter error. With
        // H_error 1, render power 100, 10 partitions and E2 5, the denominator is 50 + 50 and mu
        // is 0.01.
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            if (render_power[k] >= config_.current.noise_gate) {
                // Guarded: H_error stays at or above error_floor > 0 and X2 is above the gate.
                const float denominator =
                    0.5f * H_error_[k] * render_power[k] + size_partitions * E2_refined[k];
                mu[k] = denominator > 0.f ? H_error_[k] / denominator : 0.f;
            } else {
                mu[k] = 0.f;
            }
        }
        // Must precede both loops below, so that a bin changed by the mask affects the error
        // estimate and the gain alike.
        render_signal_analyzer.MaskNarrowBands(mu);
        // Lowers the expected error by what this step should remove: in the example 0.5 * 0.01 *
        // 100 takes it from 1 to 0.5. As mu is at most 2 / render_power, the factor cannot push it
        // below zero, rounding aside.
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
            H_error_[k] -= 0.5f * mu[k] * render_power[k] * H_error_[k];
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            gain_fft->re[k] = mu[k] * E_refined.re[k];
            gain_fft->im[k] = mu[k] * E_refined.im[k];
        }
    }

    // Runs even when the gain was held, so uncertainty grows during a pause and adaptation resumes
    // with a larger step. Each bin picks its leakage by whether the refined filter does at least
    // as well as the coarse one.
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        const bool converged = E2_refined[k] <= E2_coarse[k] || disallow_leakage_diverged;
        H_error_[k] +=
            (converged ? config_.current.leakage_converged : config_.current.leakage_diverged) * erl[k];
        // The floor keeps the estimate from reaching zero, where mu would stay zero; the ceiling
        // also brings down a too large initial value.
        H_error_[k] = std::clamp(H_error_[k], config_.current.error_floor, config_.current.error_ceil);
    }
}

}  // namespace zuv::aec3
