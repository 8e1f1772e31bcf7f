/*
 * Turns each frame's RMS into a level, tracks a noise floor beneath it, and derives the verdict,
 * the probability and the hangover from the distance between the two.
 */
#include "VoiceDetection.h"

#include <algorithm>
#include <cmath>

namespace zuv::audio {

namespace {
constexpr float kFloorRiseDb = 0.03f;  // per frame: 3 dB/s
constexpr float kFloorFall = 0.5f;     // share of the distance closed when the level drops below
}  // namespace

bool VoiceDetection::Process(const float* band0, size_t length)
{
    double energy = 0;
    for (size_t i = 0; i < length; ++i) energy += static_cast<double>(band0[i]) * band0[i];
    const double rms = length ? std::sqrt(energy / static_cast<double>(length)) : 0.0;
    // Clamping the RMS to 1 keeps the logarithm finite, so a silent or empty frame reads 0 dB.
    level_db_ = static_cast<float>(20.0 * std::log10(std::max(rms, 1.0)));
    if (!started_) {
        floor_db_ = level_db_;
        started_ = true;
    } else if (level_db_ < floor_db_) {
        floor_db_ += kFloorFall * (level_db_ - floor_db_);
    } else {
        floor_db_ += kFloorRiseDb;
    }
    const float margin = strict_ ? kStrictMarginDb : kMarginDb;
    const float above = level_db_ - floor_db_;
    // With the 9 dB margin the ramp runs from 0 at 3 dB above the floor, through 0.5 at 9, to 1 at
    // 15.
    probability_ = level_db_ < kSilenceDb ? 0.f : std::clamp((above - margin + 6.f) / 12.f, 0.f, 1.f);
    active_ = level_db_ >= kSilenceDb && above >= margin;
    if (active_) {
        voice_ = true;
        hangover_ = kHangoverFrames;
    } else if (hangover_ > 0) {
        --hangover_;
        voice_ = true;
    } else {
        voice_ = false;
    }
    return voice_;
}

}  // namespace zuv::audio
