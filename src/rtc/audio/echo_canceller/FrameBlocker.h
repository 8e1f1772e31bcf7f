#pragma once

// Frame <-> block conversion: FrameBlocker cuts 80-sample sub-frames into 64-sample blocks,
// BlockFramer joins processed blocks back into sub-frames (it starts holding 64 zeros, the
// canceller's 64-sample lag). Neither allocates after construction.

#include <array>
#include <vector>

#include "Block.h"

namespace zuv::aec3 {

class FrameBlocker {
public:
    FrameBlocker(size_t num_bands, size_t num_channels);

    // sub_frame: [band][channel] views of 80 samples.
    void InsertSubFrameAndExtractBlock(const SubFrameView& sub_frame, Block* block);
    // After four sub-frames the blocker holds a whole block.
    bool IsBlockAvailable() const;
    void ExtractBlock(Block* block);

private:
    struct Held {
        std::array<float, kBlockSize> samples{};
        size_t count = 0;
    };
    size_t num_bands_;
    size_t num_channels_;
    std::vector<Held> held_;  // band * channels + channel
};

class BlockFramer {
public:
    BlockFramer(size_t num_bands, size_t num_channels);

    // Writes 80 samples per band and channel into sub_frame: the held ones, then the block's.
    void InsertBlockAndExtractSubFrame(const Block& block, SubFrameView* sub_frame);
    // Only when nothing is held (after the sub-frame that left the framer empty).
    void InsertBlock(const Block& block);

private:
    struct Held {
        std::array<float, kBlockSize> samples{};
        size_t count = 0;
    };
    size_t num_bands_;
    size_t num_channels_;
    std::vector<Held> held_;
};

}  // namespace zuv::aec3
