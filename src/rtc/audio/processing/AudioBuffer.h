#pragma once

// One 10 ms frame of the processing module: the full-band signal of every channel and, after
// SplitIntoFrequencyBands, its split bands of 160 samples each (one band at 16 kHz, two at
// 32 kHz, three at 48 kHz). Samples are floats on the 16-bit scale. At 16 kHz the single band
// is the full-band signal itself. All memory is taken at construction.

#include <cstddef>
#include <memory>
#include <vector>

#include "BandFilterBank.h"

namespace zuv::audio {

class AudioBuffer {
public:
    static constexpr size_t kSplitBandLength = 160;

    // sample_rate_hz: 16000, 32000 or 48000.
    AudioBuffer(int sample_rate_hz, size_t num_channels);
    ~AudioBuffer();

    int sample_rate_hz() const { return sample_rate_hz_; }
    size_t num_channels() const { return num_channels_; }
    size_t num_bands() const { return num_bands_; }
    size_t num_frames() const { return num_frames_; }  // full-band samples per channel

    float* channel(size_t channel) { return full_band_[channel].data(); }
    const float* channel(size_t channel) const { return full_band_[channel].data(); }
    // Band `band` of `channel`, kSplitBandLength samples.
    float* split_band(size_t channel, size_t band);
    const float* split_band(size_t channel, size_t band) const;

    void SplitIntoFrequencyBands();
    void MergeFrequencyBands();

private:
    int sample_rate_hz_;
    size_t num_channels_;
    size_t num_bands_;
    size_t num_frames_;
    std::vector<std::vector<float>> full_band_;                  // channel -> samples
    std::vector<std::vector<std::vector<float>>> split_;         // channel -> band -> samples (2 or 3 bands)
    std::vector<std::unique_ptr<BandFilterBank>> filter_banks_;  // one per channel
    std::vector<float*> band_pointers_;
};

}  // namespace zuv::audio
