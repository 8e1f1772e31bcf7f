#pragma once

// The last step per block: the gained band-0 spectrum plus comfort noise, synthesised by windowed
// overlap-add. The bands above 8 kHz are written as silence while the canceller runs.

#include <array>
#include <span>
#include <vector>

#include "Aec3Fft.h"
#include "Block.h"

namespace zuv::aec3 {

class SuppressionFilter {
public:
    SuppressionFilter(Aec3Optimization optimization, int sample_rate_hz, size_t num_capture_channels);

    void ApplySuppression(std::span<const FftData> comfort_noise,
                          std::span<const FftData> comfort_noise_high_bands,
                          const std::array<float, kFftLengthBy2Plus1>& suppression_gain,
                          float high_bands_gain, std::span<const FftData> E_lowest_band, Block* e);

private:
    Aec3Optimization optimization_;
    size_t num_capture_channels_;
    Aec3Fft fft_;
    std::vector<std::vector<std::array<float, kFftLengthBy2>>> e_output_old_;  // band -> channel
};

}  // namespace zuv::aec3
