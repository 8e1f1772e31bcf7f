#pragma once

// What the audio transport asks of the processing module: the capture stream processed in
// place, the render stream as the echo reference, and the switches the device side forwards.

#include "platform/media/AudioFrame.h"

namespace zuv::rtc::audio {

class AudioProcessing {
public:
    virtual ~AudioProcessing() = default;
    // 0 on success; the frame is changed in place (10 ms, interleaved).
    virtual int ProcessStream(zuv::media::AudioFrame& frame) = 0;
    virtual int ProcessReverseStream(const zuv::media::AudioFrame& frame) = 0;
    virtual void set_stream_delay_ms(int delay) = 0;
    virtual void set_stream_key_pressed(bool pressed) = 0;
    // Whether the last processed capture frame held voice.
    virtual bool voice_detected() const = 0;
    virtual bool voice_detection_enabled() const = 0;
    // Accepts 0 to 3.
    virtual void SetAINRMode(int mode) = 0;
    virtual void SetMicMutedHint(bool muted) = 0;
    virtual bool analog_gain_controller_enabled() const = 0;
    virtual void set_analog_gain_controller_enabled(bool enabled) = 0;
    virtual void set_stream_analog_level(int level) = 0;
    virtual int recommended_stream_analog_level() const = 0;
    // 1 capture stopped, 2 microphone silenced, 3 microphone live.
    virtual void SetCaptureAudioState(int code) = 0;
};

}  // namespace zuv::rtc::audio
