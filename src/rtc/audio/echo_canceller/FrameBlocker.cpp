/*
 * Converts between sub-frames and shorter blocks by holding the leftover samples per band and
 * channel. With 80-sample sub-frames and 64-sample blocks, four sub-frames carry exactly five
 * blocks, so each cycle needs one extra block call after the fourth sub-frame. The hold counts
 * move in step across bands and channels.
 */
#include "FrameBlocker.h"

#include <algorithm>
#include <cassert>

namespace zuv::aec3 {

FrameBlocker::FrameBlocker(size_t num_bands, size_t num_channels)
    : num_bands_(num_bands), num_channels_(num_channels), held_(num_bands * num_channels)
{
}

// The held samples go out first to keep time order, and the tail of the sub-frame replaces them.
// The count runs 0, 16, 32, 48, 64 over four calls; at 64 ExtractBlock must be called before the
// next insert, as the assert demands.
void FrameBlocker::InsertSubFrameAndExtractBlock(const SubFrameView& sub_frame, Block* block)
{
    assert(sub_frame.size() == num_bands_ && block->NumBands() == num_bands_);
    for (size_t band = 0; band < num_bands_; ++band) {
        assert(sub_frame[band].size() == num_channels_);
        for (size_t ch = 0; ch < num_channels_; ++ch) {
            Held& held = held_[band * num_channels_ + ch];
            const std::span<float> in = sub_frame[band][ch];
            assert(in.size() == kSubFrameLength && held.count <= kBlockSize - 16);
            float* out = block->begin(band, ch);
            const size_t from_sub_frame = kBlockSize - held.count;
            std::copy(held.samples.begin(), held.samples.begin() + held.count, out);
            std::copy(in.begin(), in.begin() + from_sub_frame, out + held.count);
            held.count = kSubFrameLength - from_sub_frame;
            std::copy(in.begin() + from_sub_frame, in.end(), held.samples.begin());
        }
    }
}

bool FrameBlocker::IsBlockAvailable() const
{
    // The first entry stands for all, since each call changes every count alike.
    return held_[0].count == kBlockSize;
}

// Empties the hold without taking new input, which starts the cycle over at 0.
void FrameBlocker::ExtractBlock(Block* block)
{
    assert(IsBlockAvailable());
    for (size_t band = 0; band < num_bands_; ++band) {
        for (size_t ch = 0; ch < num_channels_; ++ch) {
            Held& held = held_[band * num_channels_ + ch];
            std::copy(held.samples.begin(), held.samples.end(), block->begin(band, ch));
            held.count = 0;
        }
    }
}

BlockFramer::BlockFramer(size_t num_bands, size_t num_channels)
    : num_bands_(num_bands), num_channels_(num_channels), held_(num_bands * num_channels)
{
    for (Held& held : held_) held.count = kBlockSize;  // 64 zeros: the output lags by one block
}

// Mirrors the blocker with a falling count: 64 held samples plus 16 from the block fill the first
// sub-frame and leave 48, then 32, 16 and 0. The held samples are copied out before the block's
// remainder overwrites them.
void BlockFramer::InsertBlockAndExtractSubFrame(const Block& block, SubFrameView* sub_frame)
{
    assert(sub_frame->size() == num_bands_);
    for (size_t band = 0; band < num_bands_; ++band) {
        for (size_t ch = 0; ch < num_channels_; ++ch) {
            Held& held = held_[band * num_channels_ + ch];
            const std::span<float> out = (*sub_frame)[band][ch];
            assert(out.size() == kSubFrameLength && held.count >= kSubFrameLength - kBlockSize);
            const float* in = block.begin(band, ch);
            const size_t from_block = kSubFrameLength - held.count;
            std::copy(held.samples.begin(), held.samples.begin() + held.count, out.begin());
            std::copy(in, in + from_block, out.begin() + held.count);
            held.count = kBlockSize - from_block;
            std::copy(in + from_block, in + kBlockSize, held.samples.begin());
        }
    }
}

// Takes the fifth block of a cycle, once the hold is empty, and brings the count back to 64 for
// the next sub-frame.
void BlockFramer::InsertBlock(const Block& block)
{
    for (size_t band = 0; band < num_bands_; ++band) {
        for (size_t ch = 0; ch < num_channels_; ++ch) {
            Held& held = held_[band * num_channels_ + ch];
            assert(held.count == 0);
            std::copy(block.begin(band, ch), block.end(band, ch), held.samples.begin());
            held.count = kBlockSize;
        }
    }
}

}  // namespace zuv::aec3
