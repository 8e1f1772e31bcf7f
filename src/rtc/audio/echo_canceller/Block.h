#pragma once

// A block of 64 samples for each band and channel, in one allocation made at construction.

#include <algorithm>
#include <span>
#include <vector>

#include "Aec3Common.h"

namespace zuv::aec3 {

class Block {
public:
    Block(size_t num_bands, size_t num_channels, float value = 0.f)
        : num_bands_(num_bands),
          num_channels_(num_channels),
          data_(num_bands * num_channels * kBlockSize, value)
    {
    }

    size_t NumBands() const { return num_bands_; }
    size_t NumChannels() const { return num_channels_; }

    std::span<float, kBlockSize> View(size_t band, size_t channel)
    {
        return std::span<float, kBlockSize>(data_.data() + Index(band, channel), kBlockSize);
    }
    std::span<const float, kBlockSize> View(size_t band, size_t channel) const
    {
        return std::span<const float, kBlockSize>(data_.data() + Index(band, channel), kBlockSize);
    }
    float* begin(size_t band, size_t channel) { return data_.data() + Index(band, channel); }
    float* end(size_t band, size_t channel) { return begin(band, channel) + kBlockSize; }
    const float* begin(size_t band, size_t channel) const { return data_.data() + Index(band, channel); }
    const float* end(size_t band, size_t channel) const { return begin(band, channel) + kBlockSize; }

    void Fill(float value) { std::fill(data_.begin(), data_.end(), value); }
    // Both blocks must have the same shape; copies without allocating.
    void CopyFrom(const Block& other) { std::copy(other.data_.begin(), other.data_.end(), data_.begin()); }
    void Swap(Block& other)
    {
        data_.swap(other.data_);
        std::swap(num_bands_, other.num_bands_);
        std::swap(num_channels_, other.num_channels_);
    }

private:
    size_t Index(size_t band, size_t channel) const { return (band * num_channels_ + channel) * kBlockSize; }

    size_t num_bands_;
    size_t num_channels_;
    std::vector<float> data_;
};

// 80-sample views into a frame, one per band and channel; re-pointed per frame, never resized.
using SubFrameView = std::vector<std::vector<std::span<float>>>;

inline SubFrameView MakeSubFrameView(size_t num_bands, size_t num_channels)
{
    return SubFrameView(num_bands, std::vector<std::span<float>>(num_channels));
}

}  // namespace zuv::aec3
