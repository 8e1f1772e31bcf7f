/*
 * Holds one frame of audio per channel and moves it between its full-band form and 160-sample
 * bands. Split fills the bands from the full band, callers change them in place through
 * split_band, and Merge overwrites the full band from them. With one band both calls do nothing,
 * as split_band then returns the full-band samples.
 */
#include "AudioBuffer.h"

#include <cassert>

namespace zuv::audio {

AudioBuffer::AudioBuffer(int sample_rate_hz, size_t num_channels)
    : sample_rate_hz_(sample_rate_hz),
      num_channels_(num_channels),
      num_bands_(static_cast<size_t>(sample_rate_hz / 16000)),
      num_frames_(static_cast<size_t>(sample_rate_hz / 100))
{
    assert(sample_rate_hz == 16000 || sample_rate_hz == 32000 || sample_rate_hz == 48000);
    full_band_.assign(num_channels_, std::vector<float>(num_frames_, 0.f));
    if (num_bands_ > 1) {
        split_.assign(num_channels_,
                      std::vector<std::vector<float>>(num_bands_, std::vector<float>(kSplitBandLength, 0.f)));
        // A bank per channel keeps each channel's filtering apart from the others.
        for (size_t ch = 0; ch < num_channels_; ++ch)
            filter_banks_.push_back(std::make_unique<BandFilterBank>(num_bands_));
    }
    band_pointers_.resize(num_bands_);
}

AudioBuffer::~AudioBuffer() = default;

float* AudioBuffer::split_band(size_t channel, size_t band)
{
    return num_bands_ == 1 ? full_band_[channel].data() : split_[channel][band].data();
}

const float* AudioBuffer::split_band(size_t channel, size_t band) const
{
    return num_bands_ == 1 ? full_band_[channel].data() : split_[channel][band].data();
}

void AudioBuffer::SplitIntoFrequencyBands()
{
    if (num_bands_ == 1) return;
    for (size_t ch = 0; ch < num_channels_; ++ch) {
        // band_pointers_ is scratch shared by both directions and refilled for each channel, so no
        // call allocates.
        for (size_t b = 0; b < num_bands_; ++b) band_pointers_[b] = split_[ch][b].data();
        filter_banks_[ch]->Analysis(full_band_[ch].data(), band_pointers_.data());
    }
}

void AudioBuffer::MergeFrequencyBands()
{
    if (num_bands_ == 1) return;
    for (size_t ch = 0; ch < num_channels_; ++ch) {
        for (size_t b = 0; b < num_bands_; ++b) band_pointers_[b] = split_[ch][b].data();
        filter_banks_[ch]->Synthesis(band_pointers_.data(), full_band_[ch].data());
    }
}

}  // namespace zuv::audio
