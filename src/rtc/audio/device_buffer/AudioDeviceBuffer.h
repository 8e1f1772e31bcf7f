#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "rtc/audio/audio_device/AudioTransport.h"

namespace zuv::rtc::audio {

// Told when the device stops playout or recording (the local recorder closes its tracks).
class DeviceStopListener {
public:
    virtual void OnPlayoutStopped() = 0;
    virtual void OnRecordingStopped() = 0;
    virtual ~DeviceStopListener() = default;
};
// Process-wide; null detaches. The listener must outlive its registration.
void SetDeviceStopListener(DeviceStopListener* listener);

// Sits between the audio device and the audio transport: keeps the recorded and playout
// blocks with their formats, delays and typing state, and forwards the loopback blocks, the
// capture state and the processing switches. The record calls come from the capture worker,
// the playout calls from the render worker, the rest from the device's caller.
class AudioDeviceBuffer {
public:
    AudioDeviceBuffer();

    // Refused (-1, old transport kept) while playing or recording. Forwards the stored
    // noise-reduction mode to the new transport.
    std::int32_t RegisterAudioCallback(AudioTransport* transport);

    void SetRecordingSampleRate(std::uint32_t hz) { recording_rate_ = hz; }
    void SetPlayoutSampleRate(std::uint32_t hz) { playout_rate_ = hz; }
    void SetRecordingChannels(std::size_t channels) { recording_channels_ = channels; }
    void SetPlayoutChannels(std::size_t channels) { playout_channels_ = channels; }
    std::uint32_t RecordingSampleRate() const { return recording_rate_; }
    std::uint32_t PlayoutSampleRate() const { return playout_rate_; }
    std::size_t RecordingChannels() const { return recording_channels_; }
    std::size_t PlayoutChannels() const { return playout_channels_; }

    void StartPlayout();
    void StopPlayout();
    void StartRecording();
    void StopRecording();

    // Capture worker, in this order per block.
    std::int32_t SetLoopbackBuffer(const std::int16_t* samples, std::size_t samplesPerChannel,
                                   std::size_t channels);
    std::int32_t DeliverLoopbackData(std::uint32_t sampleRate, std::size_t channels, bool mixIntoMicrophone);
    std::int32_t SetRecordedBuffer(const std::int16_t* samples, std::size_t samplesPerChannel);
    // 1 capture stopped, 2 microphone samples silenced, 3 microphone samples live.
    void SetCaptureAudioState(int code);
    void SetVQEData(int playDelayMs, int recordDelayMs);
    void SetTypingStatus(bool typing) { typing_ = typing; }
    std::int32_t DeliverRecordedData(bool desktopAudioOnly);

    // Render worker: asks the transport for a block, then copies it out; answers the frames.
    std::int32_t RequestPlayoutData(std::size_t samplesPerChannel);
    std::int32_t GetPlayoutData(void* audioBuffer);

    void SetLoopbackCapturing(bool on);
    void SetAINRMode(int mode);
    void SetAnalogGainController(bool disable);
    void SetStreamAnalogLevel(int level);
    int RecommendedStreamAnalogLevel() const;
    // Where code 1 goes besides nothing else: the echo controller's capture-stopped entry.
    void SetCaptureStoppedHandler(std::function<void()> handler);

    int ainr_mode() const { return ainr_mode_; }
    bool typing() const { return typing_; }
    std::size_t loopback_size() const { return loopback_.size(); }

private:
    std::atomic<AudioTransport*> transport_{nullptr};
    std::atomic<bool> playing_{false};
    std::atomic<bool> recording_{false};
    std::atomic<std::uint32_t> recording_rate_{0};
    std::atomic<std::uint32_t> playout_rate_{0};
    std::atomic<std::size_t> recording_channels_{0};
    std::atomic<std::size_t> playout_channels_{0};
    std::atomic<int> ainr_mode_{3};
    std::atomic<bool> typing_{false};
    std::atomic<int> play_delay_ms_{0};
    std::atomic<int> record_delay_ms_{0};
    std::uint32_t new_mic_level_ = 0;

    std::vector<std::int16_t> recorded_;  // capture worker only
    std::size_t recorded_frames_ = 0;
    std::vector<std::int16_t> loopback_;  // capture worker only
    std::vector<std::int16_t> playout_;   // render worker only
    std::size_t playout_frames_ = 0;

    std::int64_t playout_started_ms_ = 0;
    std::int64_t recording_started_ms_ = 0;
    std::mutex handler_mutex_;
    std::function<void()> capture_stopped_;
};

}  // namespace zuv::rtc::audio
