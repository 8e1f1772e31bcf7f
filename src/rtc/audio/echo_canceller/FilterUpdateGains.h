#pragma once

// The step sizes of the two linear filters: a normalised LMS step for the coarse filter and a
// filter-error-tracking gain for the refined one. Configuration changes glide over a number of blocks.

#include <array>
#include <cstdint>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"
#include "EchoPathVariability.h"
#include "FftData.h"
#include "RenderNarrowBandAnalyzer.h"

namespace zuv::aec3 {

struct SubtractorOutput;

// A configuration that moves from its old target to a new one over a number of blocks.
template <typename Config>
struct GlidingConfig {
    GlidingConfig(const Config& config, size_t duration_blocks)
        : current(config),
          target(config),
          old_target(config),
          duration(static_cast<int>(duration_blocks)),
          one_by_duration(duration_blocks > 0 ? 1.f / duration_blocks : 0.f)
    {
    }

    void Set(const Config& config, bool immediate_effect)
    {
        if (immediate_effect) {
            old_target = current = target = config;
            counter = 0;
        } else {
            old_target = current;
            target = config;
            counter = duration;
        }
    }
    // One block on: mix(f) blends the floats with weight f on the old target while gliding.
    template <typename Mix>
    void Step(Mix mix)
    {
        if (counter > 0) {
            if (--counter > 0) {
                mix(counter * one_by_duration);
            } else {
                current = old_target = target;
            }
        }
    }

    Config current;
    Config target;
    Config old_target;
    int duration;
    float one_by_duration;
    int counter = 0;
};

class CoarseFilterUpdateGain {
public:
    CoarseFilterUpdateGain(const EchoCanceller3Config::Filter::CoarseConfiguration& config,
                           size_t config_change_duration_blocks);

    void HandleEchoPathChange();
    void Compute(const std::array<float, kFftLengthBy2Plus1>& render_power,
                 const RenderNarrowBandAnalyzer& render_signal_analyzer, const FftData& E_coarse,
                 size_t size_partitions, bool saturated_capture_signal, FftData* G);
    void SetConfig(const EchoCanceller3Config::Filter::CoarseConfiguration& config, bool immediate_effect);

private:
    void UpdateCurrentConfig();

    GlidingConfig<EchoCanceller3Config::Filter::CoarseConfiguration> config_;
    uint64_t poor_excitation_counter_ = 0;
    uint64_t call_counter_ = 0;
};

class RefinedFilterUpdateGain {
public:
    RefinedFilterUpdateGain(const EchoCanceller3Config::Filter::RefinedConfiguration& config,
                            size_t config_change_duration_blocks);

    void HandleEchoPathChange(const EchoPathVariability& echo_path_variability);
    void Compute(const std::array<float, kFftLengthBy2Plus1>& render_power,
                 const RenderNarrowBandAnalyzer& render_signal_analyzer,
                 const SubtractorOutput& subtractor_output, std::span<const float> erl,
                 size_t size_partitions, bool saturated_capture_signal, bool disallow_leakage_diverged,
                 FftData* gain_fft);
    void SetConfig(const EchoCanceller3Config::Filter::RefinedConfiguration& config, bool immediate_effect);

    std::span<const float> HErrorForTest() const { return H_error_; }

private:
    void UpdateCurrentConfig();

    GlidingConfig<EchoCanceller3Config::Filter::RefinedConfiguration> config_;
    std::array<float, kFftLengthBy2Plus1> H_error_;
    size_t poor_excitation_counter_ = 1000;
    size_t call_counter_ = 0;
};

}  // namespace zuv::aec3
