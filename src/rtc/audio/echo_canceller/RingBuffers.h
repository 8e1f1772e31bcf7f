#pragma once

// The render rings: blocks (written forwards), power spectra and FFTs (written backwards, so a
// positive offset from the read index reaches back in time) and the down-sampled samples of the
// delay search. Every slot is allocated at construction.

#include <array>
#include <vector>

#include "Aec3Common.h"
#include "Block.h"
#include "FftData.h"

namespace zuv::aec3 {

// Index arithmetic shared by the rings.
struct RingIndex {
    int size = 0;
    int write = 0;
    int read = 0;

    int IncIndex(int index) const { return index < size - 1 ? index + 1 : 0; }
    int DecIndex(int index) const { return index > 0 ? index - 1 : size - 1; }
    int OffsetIndex(int index, int offset) const { return (size + index + offset) % size; }
    void UpdateWriteIndex(int offset) { write = OffsetIndex(write, offset); }
    void IncWriteIndex() { write = IncIndex(write); }
    void DecWriteIndex() { write = DecIndex(write); }
    void UpdateReadIndex(int offset) { read = OffsetIndex(read, offset); }
    void IncReadIndex() { read = IncIndex(read); }
    void DecReadIndex() { read = DecIndex(read); }
};

struct BlockBuffer : RingIndex {
    BlockBuffer(size_t size, size_t num_bands, size_t num_channels)
        : buffer(size, Block(num_bands, num_channels))
    {
        this->size = static_cast<int>(size);
    }
    std::vector<Block> buffer;
};

struct SpectrumBuffer : RingIndex {
    SpectrumBuffer(size_t size, size_t num_channels)
        : buffer(size, std::vector<std::array<float, kFftLengthBy2Plus1>>(
                           num_channels, std::array<float, kFftLengthBy2Plus1>{}))
    {
        this->size = static_cast<int>(size);
    }
    std::vector<std::vector<std::array<float, kFftLengthBy2Plus1>>> buffer;  // slot -> channel -> bins
};

struct FftBuffer : RingIndex {
    FftBuffer(size_t size, size_t num_channels) : buffer(size, std::vector<FftData>(num_channels))
    {
        this->size = static_cast<int>(size);
    }
    std::vector<std::vector<FftData>> buffer;  // slot -> channel
};

struct DownsampledRenderBuffer : RingIndex {
    explicit DownsampledRenderBuffer(size_t size) : buffer(size, 0.f) { this->size = static_cast<int>(size); }
    std::vector<float> buffer;
};

}  // namespace zuv::aec3
