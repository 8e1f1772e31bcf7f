/*
 * Pushes numbered samples through the sub-frame, block and frame buffers and compares each
 * expected output sample exactly. In the round trip a FrameBlocker cuts sub-frames of 80 samples
 * into blocks of 64 and a BlockFramer joins them again, both holding their remainders between
 * calls, so the order of calls matters. The delay test writes frames into the split bands and
 * reads them back in place, shifted by a fixed number of samples. Because a sample's value encodes
 * its position, a swapped band, a swapped channel or a shift by one shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioBuffer.h"
#include "BlockDelayBuffer.h"
#include "FrameBlocker.h"

namespace zuv::aec3 {
namespace {

// Sample value that names band, channel and the running sample index.
float Value(size_t band, size_t channel, size_t index)
{
    // The added 1 keeps real samples apart from the zeros of a start-up delay. Value(2, 1, 0) is
    // 210001. Indices here stay below 1280, so channels cannot run into each other, and such
    // integers are exact in a float, which allows ASSERT_EQ.
    return float(band * 100000 + channel * 10000 + index + 1);
}

// Cuts `num_sub_frames` sub-frames into blocks and joins them again, checking that the blocks
// carry the samples in order and that the framed output lags the input by exactly one block.
void CheckRoundTrip(size_t num_bands, size_t num_channels, size_t num_sub_frames)
{
    FrameBlocker blocker(num_bands, num_channels);
    BlockFramer framer(num_bands, num_channels);
    Block block(num_bands, num_channels);
    std::vector<std::vector<std::vector<float>>> storage(
        num_bands, std::vector<std::vector<float>>(num_channels, std::vector<float>(kSubFrameLength)));
    SubFrameView view = MakeSubFrameView(num_bands, num_channels);
    size_t blocks_seen = 0;
    std::vector<size_t> blocks_per_frame;
    size_t frame_start = 0;
    for (size_t sf = 0; sf < num_sub_frames; ++sf) {
        for (size_t b = 0; b < num_bands; ++b) {
            for (size_t ch = 0; ch < num_channels; ++ch) {
                for (size_t i = 0; i < kSubFrameLength; ++i)
                    storage[b][ch][i] = Value(b, ch, sf * kSubFrameLength + i);
                view[b][ch] = storage[b][ch];
            }
        }
        // Each pass takes in 80 samples and gives out 64, so 16 more stay behind each time.
        blocker.InsertSubFrameAndExtractBlock(view, &block);
        for (size_t b = 0; b < num_bands; ++b) {
            for (size_t ch = 0; ch < num_channels; ++ch) {
                for (size_t i = 0; i < kBlockSize; ++i)
                    ASSERT_EQ(block.View(b, ch)[i], Value(b, ch, blocks_seen * kBlockSize + i));
            }
        }
        ++blocks_seen;
        // The first output is 64 zeros followed by the first 16 input samples. The view now holds
        // output, which is why the input loop fills it anew on each pass.
        framer.InsertBlockAndExtractSubFrame(block, &view);
        for (size_t b = 0; b < num_bands; ++b) {
            for (size_t ch = 0; ch < num_channels; ++ch) {
                for (size_t i = 0; i < kSubFrameLength; ++i) {
                    const size_t n = sf * kSubFrameLength + i;
                    const float expected = n < kBlockSize ? 0.f : Value(b, ch, n - kBlockSize);
                    ASSERT_EQ(view[b][ch][i], expected) << "sub-frame " << sf << " sample " << i;
                }
            }
        }
        // After four sub-frames the remainder is 4 * 16 = 64 samples, a whole extra block. It has
        // to be taken out before the next insertion, and the framer needs it too, since four
        // extractions of 80 use up 64 samples more than four blocks supply.
        if (blocker.IsBlockAvailable()) {
            blocker.ExtractBlock(&block);
            for (size_t i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(block.View(0, 0)[i], Value(0, 0, blocks_seen * kBlockSize + i));
            ++blocks_seen;
            framer.InsertBlock(block);
        }
        // Two sub-frames make one frame. Sub-frames 0 and 1 give one block each, while 2 and 3
        // give one each plus the extra block, hence 2 and then 3.
        if (sf % 2 == 1) {
            blocks_per_frame.push_back(blocks_seen - frame_start);
            frame_start = blocks_seen;
        }
    }
    // A 10 ms frame holds 2.5 blocks: frames alternate between two and three blocks.
    for (size_t f = 0; f < blocks_per_frame.size(); ++f)
        EXPECT_EQ(blocks_per_frame[f], f % 2 == 0 ? 2u : 3u) << f;
}

TEST(FrameBlockerTest, RoundTripKeepsEveryBandAndChannel)
{
    struct Case {
        size_t bands;
        size_t channels;
    };
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{2, 2}, Case{3, 2}}) {
        // A failed ASSERT leaves only CheckRoundTrip, so the remaining cases still run and the
        // trace tells which one failed.
        SCOPED_TRACE(testing::Message() << c.bands << " bands, " << c.channels << " channels");
        CheckRoundTrip(c.bands, c.channels, 16);
    }
}

// The remainder grows as 16, 32, 48, 64, so only the fourth insertion leaves a full block to
// extract.
TEST(FrameBlockerTest, BlockBecomesAvailableAfterFourSubFrames)
{
    FrameBlocker blocker(1, 1);
    Block block(1, 1);
    std::vector<float> samples(kSubFrameLength, 1.f);
    SubFrameView view = MakeSubFrameView(1, 1);
    view[0][0] = samples;
    std::vector<bool> available;
    for (int i = 0; i < 4; ++i) {
        blocker.InsertSubFrameAndExtractBlock(view, &block);
        available.push_back(blocker.IsBlockAvailable());
    }
    EXPECT_EQ(available, (std::vector<bool>{false, false, false, true}));
}

TEST(BlockDelayBufferTest, DelaysEveryBandAcrossFrames)
{
    // A delay of 200 is longer than a frame of 160: frame 0 comes out all zero, and so do the
    // first 40 samples of frame 1, before sample 0 appears.
    for (const size_t delay : {size_t{0}, size_t{10}, size_t{200}}) {
        audio::AudioBuffer frame(48000, 2);
        BlockDelayBuffer delay_buffer(2, 3, kFrameLength, delay);
        size_t n = 0;
        for (int f = 0; f < 4; ++f) {
            for (size_t ch = 0; ch < 2; ++ch) {
                for (size_t b = 0; b < 3; ++b) {
                    for (size_t i = 0; i < kFrameLength; ++i)
                        frame.split_band(ch, b)[i] = Value(b, ch, n + i);
                }
            }
            delay_buffer.DelaySignal(&frame);
            for (size_t ch = 0; ch < 2; ++ch) {
                for (size_t b = 0; b < 3; ++b) {
                    for (size_t i = 0; i < kFrameLength; ++i) {
                        const size_t m = n + i;
                        const float expected = m < delay ? 0.f : Value(b, ch, m - delay);
                        ASSERT_EQ(frame.split_band(ch, b)[i], expected)
                            << "delay " << delay << " frame " << f;
                    }
                }
            }
            // The index runs on across frames, so a delay line that lost its state between calls
            // would fail from the second frame on.
            n += kFrameLength;
        }
    }
}

}  // namespace
}  // namespace zuv::aec3
