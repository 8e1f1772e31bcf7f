#pragma once

namespace zuv::aec3 {

// What changed in the echo path since the last block, as the block processor saw it.
struct EchoPathVariability {
    enum class DelayAdjustment { kNone, kBufferFlush, kNewDetectedDelay };

    EchoPathVariability(bool gain_change, DelayAdjustment delay_change, bool clock_drift)
        : gain_change(gain_change), delay_change(delay_change), clock_drift(clock_drift)
    {
    }

    bool AudioPathChanged() const { return gain_change || delay_change != DelayAdjustment::kNone; }

    bool gain_change;
    DelayAdjustment delay_change;
    bool clock_drift;
};

}  // namespace zuv::aec3
