#pragma once

// Splits a 10 ms frame at 32 or 48 kHz into 2 or 3 bands of 8 kHz each, sampled at 16 kHz
// (160 samples per band), and joins them again. Band k holds k*8 .. (k+1)*8 kHz; odd bands come
// out spectrally mirrored, as integer-band decimation leaves them. Analysis and synthesis are
// linear-phase FIRs summing to a delayed unit impulse, so split then merge returns the input
// delayed by kDelaySamples full-band samples, with small aliasing only near the band edges.
// All memory is taken at construction; Analysis and Synthesis allocate nothing.

#include <array>
#include <cstddef>
#include <vector>

namespace zuv::audio {

class BandFilterBank {
public:
    static constexpr size_t kBandLength = 160;
    static constexpr size_t kTapsPerPhase = 40;

    // num_bands: 2 (32 kHz) or 3 (48 kHz).
    explicit BandFilterBank(size_t num_bands);

    size_t num_bands() const { return num_bands_; }
    size_t full_band_length() const { return num_bands_ * kBandLength; }
    // Full-band samples of delay of one analysis plus one synthesis.
    size_t delay_samples() const { return taps_ - 1; }

    // in: full_band_length() samples; bands[k]: kBandLength samples each.
    void Analysis(const float* in, float* const* bands);
    void Synthesis(const float* const* bands, float* out);

private:
    size_t num_bands_;
    size_t taps_;                                        // filter length, odd
    std::vector<std::vector<float>> filters_;            // per band, taps_ values
    std::vector<float> analysis_history_;                // taps_ - 1 old inputs followed by the new frame
    std::vector<float> analysis_phases_;                 // the history split into its N phases
    std::vector<std::vector<float>> synthesis_history_;  // per band, old band samples then the new ones
    std::vector<float> synthesis_sum_;                   // one phase of the output being summed
};

}  // namespace zuv::audio
