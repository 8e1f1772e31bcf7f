#pragma once

// Voice activity of the capture stream, per 10 ms on the lowest 16 kHz band: the frame energy
// against a floor that follows its minimum and rises slowly. Speech stands well above that
// floor in syllable bursts; stationary noise sits on it. A voiced frame keeps the verdict for
// a short hangover so word endings stay voiced. Levels measured on espeak-ng speech against
// sox-made noise (docs/audio-processing.md).

#include <cstddef>

namespace zuv::audio {

class VoiceDetection {
public:
    static constexpr float kMarginDb = 9.0f;       // above the floor: voiced
    static constexpr float kStrictMarginDb = 12.0f;  // with the AI voice-activity flag
    static constexpr float kSilenceDb = 30.0f;     // frame RMS below -60 dBFS is never voice
    static constexpr int kHangoverFrames = 8;

    // One verdict per frame of `length` samples.
    bool Process(const float* band0, size_t length);
    void SetStrict(bool strict) { strict_ = strict; }
    bool voice() const { return voice_; }
    // Voiced by its own level, not only by the hangover.
    bool active() const { return active_; }
    // 0..1, how far the frame stands above the floor.
    float probability() const { return probability_; }
    float level_db() const { return level_db_; }  // frame RMS, dB on the 16-bit scale
    float floor_db() const { return floor_db_; }
    void Reset() { *this = VoiceDetection{}; }

private:
    float floor_db_ = 0.f;
    float level_db_ = 0.f;
    float probability_ = 0.f;
    bool started_ = false;
    bool strict_ = false;
    bool voice_ = false;
    bool active_ = false;
    int hangover_ = 0;
};

}  // namespace zuv::audio
