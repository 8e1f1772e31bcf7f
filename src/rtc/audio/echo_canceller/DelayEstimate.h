#pragma once

#include <cstddef>

namespace zuv::aec3 {

// An echo-path delay, in samples or blocks as its producer says.
struct DelayEstimate {
    enum class Quality { kCoarse = 0, kRefined = 1 };

    DelayEstimate(Quality quality, size_t delay) : quality(quality), delay(delay) {}

    Quality quality;
    size_t delay;
    size_t blocks_since_last_change = 0;
    size_t blocks_since_last_update = 0;
};

}  // namespace zuv::aec3
