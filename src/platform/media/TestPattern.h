#pragma once

#include "AudioFrame.h"
#include "VideoFrame.h"

#include <cstdint>

namespace zuv::media {

// Synthetic media for tests and benchmarks: a moving bar picture and a sine tone.
class TestPattern {
public:
    // A frame whose bright vertical bar sits at a column that moves with frameIndex.
    static VideoFrame movingBar(int width, int height, int frameIndex, std::int64_t timestampUs);
    // Column of the brightest bar of a luma plane (the inverse of movingBar), -1 when flat.
    static int findBar(const I420Buffer& buffer);
    // 10 ms of a sine tone; phase continues from sampleOffset.
    static AudioFrame tone(int sampleRate, int channels, double hz, double amplitude,
                           std::int64_t sampleOffset, std::int64_t timestampUs);
};

}  // namespace zuv::media
