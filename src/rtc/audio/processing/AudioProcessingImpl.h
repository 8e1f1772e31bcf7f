#pragma once

// The audio processing module of the media engine. Capture frames run, in this order: echo
// analysis of the full band, band split, high-pass filter, echo cancellation, noise
// suppression, voice detection, howling detection, typing detection, gain analysis, band
// merge, digital gain and limiter. Render frames feed the echo canceller's reference. Rates
// other than 16, 32 and 48 kHz are converted to the next of those and back.
//
// ProcessStream and the capture setters run on the capture thread, ProcessReverseStream on the
// render thread; the switches may come from any thread. The capture and render locks guard
// their halves; replacing the echo canceller takes both.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "AudioProcessing.h"
#include "rtc/audio/echo_canceller/EchoCanceller3Config.h"

namespace zuv::audio {
class AudioBuffer;
class GainControl;
class HighPassFilter;
class NoiseSuppressor;
class SampleConverter;
class TypingDetection;
class VoiceDetection;
}  // namespace zuv::audio
namespace zuv::aec3 {
class EchoCanceller3;
}

namespace zuv::rtc::audio {

class HowlingDetector;

struct EchoStatistics {
    double echo_return_loss = 0.0;              // dB
    double echo_return_loss_enhancement = 0.0;  // dB
    int delay_ms = 0;
};

struct AudioProcessingConfig {
    bool high_pass_filter = true;
    bool echo_canceller = true;
    // The canceller's set-up specific tuning (multi-channel render) in place of its plain
    // defaults; off, as in the library's default module.
    bool echo_canceller_setup_specific_config = false;
    struct GainController1 {
        bool enabled = true;
        bool enable_analog_gain_controller = true;
        float target_level_dbfs = -18.f;
        float compression_gain_db = 9.f;
        bool enable_limiter = true;
    } gain_controller1;
    bool noise_suppression = true;
    bool voice_detection = true;
    struct HowlingDetection {
        bool enabled = true;
        int type = 1;  // 0, 1 or 2
    } howling_detection;
    // Set by the voice engine's option step from CommonConfig's switches.
    bool ai_noise_reduction = false;
    bool ai_voice_activity = false;
};

class AudioProcessingImpl : public AudioProcessing {
public:
    static constexpr int kNoError = 0;
    static constexpr int kBadSampleRateError = -7;
    static constexpr int kBadDataLengthError = -8;
    static constexpr int kBadNumberChannelsError = -9;
    static constexpr int kMaxChannels = 8;
    // Deepest attenuation of the noise suppressor, dB: the plain switch, and per AI
    // noise-reduction mode 0-3 while that flag is set.
    static constexpr float kNoiseSuppressionFloorDb = -12.f;
    static constexpr float kAinrFloorDb[4] = {-12.f, -18.f, -24.f, -30.f};

    explicit AudioProcessingImpl(const AudioProcessingConfig& config = {});
    ~AudioProcessingImpl() override;

    // Re-initialises the components whose switches changed; a howling type outside 0-2 stops
    // the process.
    void ApplyConfig(const AudioProcessingConfig& config);
    AudioProcessingConfig GetConfig() const;

    int ProcessStream(zuv::media::AudioFrame& frame) override;
    int ProcessReverseStream(const zuv::media::AudioFrame& frame) override;
    void set_stream_delay_ms(int delay) override;
    void set_stream_key_pressed(bool pressed) override;
    bool voice_detected() const override { return voice_.load(); }
    bool voice_detection_enabled() const override;
    void SetAINRMode(int mode) override;
    int ainr_mode() const { return ainr_mode_.load(); }
    void SetMicMutedHint(bool muted) override;
    bool analog_gain_controller_enabled() const override;
    void set_analog_gain_controller_enabled(bool enabled) override;
    void set_stream_analog_level(int level) override;
    int recommended_stream_analog_level() const override;
    void SetCaptureAudioState(int code) override;

    bool typing_detected() const { return typing_.load(); }
    // The last device capture state passed on (0 before any).
    int capture_audio_state() const { return capture_state_.load(); }
    bool howling_detector_present() const;
    bool echo_canceller_present() const;
    // The echo canceller's return loss, its enhancement (dB) and delay (ms) after the last
    // capture frame; zeros without a canceller.
    EchoStatistics echo_statistics() const;
    // The configuration the current canceller runs with; empty without one.
    std::optional<zuv::aec3::EchoCanceller3Config> EchoCancellerConfigForTest() const;
    // The suppressor's current floor (dB), or 0 when it is off.
    float noise_suppression_floor_db() const;
    float digital_gain_db() const;

private:
    void InitializeCapture(int rate, size_t channels);
    void InitializeEchoCanceller();
    void InitializeComponents();
    float NoiseFloorDb() const;

    mutable std::mutex capture_mutex_;
    mutable std::mutex render_mutex_;
    AudioProcessingConfig config_;

    // Capture side.
    int capture_rate_ = 0;       // of the frames
    int processing_rate_ = 0;    // 16, 32 or 48 kHz
    size_t capture_channels_ = 0;
    std::unique_ptr<zuv::audio::AudioBuffer> capture_;
    std::unique_ptr<zuv::audio::SampleConverter> capture_in_, capture_out_;
    std::vector<std::int16_t> converted_;
    std::vector<std::int16_t> interleaved_;
    std::unique_ptr<zuv::audio::HighPassFilter> high_pass_;
    std::unique_ptr<zuv::audio::NoiseSuppressor> noise_;
    std::unique_ptr<zuv::audio::VoiceDetection> vad_;
    std::unique_ptr<zuv::audio::GainControl> gain_;
    std::unique_ptr<zuv::audio::TypingDetection> typing_detection_;
    std::unique_ptr<HowlingDetector> howling_;
    int stream_delay_ms_ = 0;
    bool delay_set_ = false;
    bool key_pressed_ = false;
    int last_analog_level_ = -1;
    bool level_change_ = false;

    // Both halves (replaced under both locks).
    std::unique_ptr<zuv::aec3::EchoCanceller3> echo_;
    EchoStatistics echo_statistics_;
    size_t render_channels_ = 1;

    // Render side.
    int render_rate_ = 0;
    size_t render_frame_channels_ = 0;
    std::unique_ptr<zuv::audio::AudioBuffer> render_;
    std::unique_ptr<zuv::audio::SampleConverter> render_in_;
    std::vector<std::int16_t> render_converted_;

    std::atomic<bool> voice_{false};
    std::atomic<bool> typing_{false};
    std::atomic<int> ainr_mode_{3};
    std::atomic<bool> mic_muted_{false};
    std::atomic<int> capture_state_{0};
};

}  // namespace zuv::rtc::audio
