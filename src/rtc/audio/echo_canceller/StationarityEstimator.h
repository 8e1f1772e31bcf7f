#pragma once

// Per bin and block: is the render stationary noise rather than speech? Compares the render power
// over a 13-block window (plus its reverberation) with a slowly adapting noise floor.

#include <array>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "RingBuffers.h"

namespace zuv::aec3 {

class StationarityEstimator {
public:
    StationarityEstimator() { Reset(); }

    void Reset();
    void UpdateNoiseSpectrum(std::span<const std::array<float, kFftLengthBy2Plus1>> spectrum);
    void UpdateBandFlags(const SpectrumBuffer& spectrum_buffer, std::span<const float> render_reverb,
                         int idx_current, int num_lookahead);
    bool IsBandStationary(size_t band) const { return stationarity_flags_[band] && hangovers_[band] == 0; }
    bool IsBlockStationary() const;
    std::span<const float> NoiseSpectrumForTest() const { return noise_; }

private:
    std::array<float, kFftLengthBy2Plus1> noise_;
    size_t block_counter_ = 0;
    std::array<int, kFftLengthBy2Plus1> hangovers_;
    std::array<bool, kFftLengthBy2Plus1> stationarity_flags_;
};

}  // namespace zuv::aec3
