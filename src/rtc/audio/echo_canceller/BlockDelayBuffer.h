#pragma once

// Delays the split bands of every capture frame by a fixed number of samples, across frames.

#include <vector>

#include "AudioBuffer.h"

namespace zuv::aec3 {

class BlockDelayBuffer {
public:
    BlockDelayBuffer(size_t num_channels, size_t num_bands, size_t frame_length, size_t delay_samples);
    void DelaySignal(audio::AudioBuffer* frame);

private:
    size_t frame_length_;
    size_t delay_;
    std::vector<std::vector<std::vector<float>>> buf_;  // channel -> band -> ring of delay_ samples
    size_t last_insert_ = 0;
};

}  // namespace zuv::aec3
