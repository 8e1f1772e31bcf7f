#pragma once

// First-generation gain control of the capture stream: an analog part that recommends the
// next microphone level (0-255) from the speech level over the last second of speech and from
// clipping, and a digital part that lifts the speech level towards the target by at most the
// compression gain, followed by a limiter that keeps peaks below -1 dBFS. Capture thread only.
// Targets measured on espeak-ng speech (docs/audio-processing.md).

#include <cstddef>

namespace zuv::audio {

class AudioBuffer;

struct GainControlConfig {
    float target_level_dbfs = -18.f;  // speech RMS the digital gain aims at
    float compression_gain_db = 9.f;  // most the digital gain adds
    bool enable_limiter = true;
    bool analog_gain_controller = true;
};

class GainControl {
public:
    static constexpr int kMaxLevel = 255;
    static constexpr int kMinRecommendedLevel = 12;
    static constexpr float kClippedSample = 32000.f;
    static constexpr float kLimiterPeak = 29204.f;  // -1 dBFS
    static constexpr int kFramesPerDecision = 100;  // voiced frames: one second of speech

    using Config = GainControlConfig;

    explicit GainControl(const Config& config = {});
    void SetConfig(const Config& config) { config_ = config; }
    const Config& config() const { return config_; }

    void set_stream_analog_level(int level);
    int stream_analog_level() const { return level_; }
    // The level set last when the analog part is off or no level was set yet.
    int recommended_stream_analog_level() const;
    // While muted nothing adapts.
    void SetMicMuted(bool muted) { muted_ = muted; }

    // Once per frame: whether the frame is speech by its own level (hangover frames left out)
    // and its level (dB on the 16-bit scale), before any digital gain.
    void Analyze(bool voice, float level_db, const AudioBuffer& capture);
    // Applies the digital gain and the limiter to the full band of `capture`.
    void Process(AudioBuffer& capture);

    float speech_level_dbfs() const { return speech_level_dbfs_; }
    float digital_gain_db() const { return gain_db_; }

private:
    Config config_;
    int level_ = 0;
    bool level_set_ = false;
    int recommended_ = 0;
    bool muted_ = false;
    float speech_level_dbfs_;
    float speech_power_ = 0.f;
    bool speech_seen_ = false;
    int voiced_frames_ = 0;
    float gain_db_ = 0.f;      // applied
    float last_gain_ = 1.f;    // linear gain at the end of the last frame, limiter included
};

}  // namespace zuv::audio
