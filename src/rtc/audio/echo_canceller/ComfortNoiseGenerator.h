#pragma once

// Estimates the capture background noise per channel and makes random-phase noise of that shape
// for band 0 (and flat noise at its upper-half level for the upper bands), to fill what the
// suppressor removes.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"
#include "FftData.h"

namespace zuv::aec3 {

class ComfortNoiseGenerator {
public:
    ComfortNoiseGenerator(const EchoCanceller3Config& config, Aec3Optimization optimization,
                          size_t num_capture_channels);

    void Compute(bool saturated_capture,
                 std::span<const std::array<float, kFftLengthBy2Plus1>> capture_spectrum,
                 std::span<FftData> lower_band_noise, std::span<FftData> upper_band_noise);
    std::span<const std::array<float, kFftLengthBy2Plus1>> NoiseSpectrum() const { return N2_; }
    uint32_t SeedForTest() const { return seed_; }

private:
    Aec3Optimization optimization_;
    uint32_t seed_ = 42;
    size_t num_capture_channels_;
    float noise_floor_;
    std::vector<std::array<float, kFftLengthBy2Plus1>> N2_initial_;
    bool has_N2_initial_ = true;
    std::vector<std::array<float, kFftLengthBy2Plus1>> Y2_smoothed_;
    std::vector<std::array<float, kFftLengthBy2Plus1>> N2_;
    int N2_counter_ = 0;
};

}  // namespace zuv::aec3
