#pragma once

#include "AudioFrame.h"
#include "VideoFrame.h"

#include <cstdint>

namespace zuv::media {

// The colour of a whole test picture (its chroma): grey by default.
struct TestPatternTint {
    std::uint8_t u = 128, v = 128;
};

// Synthetic media for tests and benchmarks: a moving bar picture and a sine tone.
class TestPattern {
public:
    using Tint = TestPatternTint;
    static constexpr Tint kGrey{};
    // A frame whose bright vertical bar sits at a column that moves with frameIndex.
    static VideoFrame movingBar(int width, int height, int frameIndex, std::int64_t timestampUs,
                                Tint tint = kGrey);
    // The first column of movingBar's bar in that frame.
    static int barColumn(int width, int frameIndex);
    // Column of the brightest bar of a luma plane (the inverse of movingBar), -1 when flat.
    static int findBar(const I420Buffer& buffer);
    // 10 ms of a sine tone; phase continues from sampleOffset.
    static AudioFrame tone(int sampleRate, int channels, double hz, double amplitude,
                           std::int64_t sampleOffset, std::int64_t timestampUs);
};

}  // namespace zuv::media
