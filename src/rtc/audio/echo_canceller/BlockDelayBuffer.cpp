/*
 * Delays each channel and band in place by swapping every sample with the one stored delay_
 * samples earlier, in rings that start as zeros.
 */
#include "BlockDelayBuffer.h"

#include <cassert>
#include <utility>

namespace zuv::aec3 {

BlockDelayBuffer::BlockDelayBuffer(size_t num_channels, size_t num_bands, size_t frame_length,
                                   size_t delay_samples)
    : frame_length_(frame_length),
      delay_(delay_samples),
      buf_(num_channels, std::vector<std::vector<float>>(num_bands, std::vector<float>(delay_samples, 0.f)))
{
}

void BlockDelayBuffer::DelaySignal(audio::AudioBuffer* frame)
{
    // With no delay the rings are empty and delay_ - 1 would wrap.
    if (delay_ == 0) return;
    assert(frame->num_channels() == buf_.size());
    const size_t num_bands = buf_.empty() ? 0 : buf_[0].size();
    assert(frame->num_bands() == num_bands);
    size_t position = last_insert_;
    for (size_t ch = 0; ch < buf_.size(); ++ch) {
        for (size_t band = 0; band < num_bands; ++band) {
            std::vector<float>& ring = buf_[ch][band];
            float* samples = frame->split_band(ch, band);
            // Every ring restarts from the same position; last_insert_ moves on only after the
            // last one.
            position = last_insert_;
            for (size_t i = 0; i < frame_length_; ++i) {
                // With a delay of 3, sample 3 picks up what sample 0 just stored, so frames may be
                // longer than the delay.
                std::swap(samples[i], ring[position]);
                position = position < delay_ - 1 ? position + 1 : 0;
            }
        }
    }
    last_insert_ = position;
}

}  // namespace zuv::aec3
