#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "RealtimeSupport.h"
#include "platform/audio/PulseAudio.h"

namespace zuv::rtc::audio {

// Where loopback blocks go: 480 frames of 16-bit PCM at 48000 Hz per call.
class LoopbackCaptureSink {
public:
    virtual void OnLoopbackData(const std::int16_t* data, std::size_t bytes, std::size_t channels,
                                std::uint32_t sampleRate) = 0;
    virtual std::int32_t StartLoopbackCapture() = 0;
    virtual std::int32_t StopLoopbackCapture() = 0;
    // The loopback source went away; the capturer's worker has ended (its thread calls this).
    virtual void OnLoopbackDeviceRemoved() = 0;
    virtual ~LoopbackCaptureSink() = default;
};

// Reads the computer's own sound from the loopback source (a null sink's monitor) on a
// connection and a worker of its own. Control calls come from the device's caller.
class LoopbackAudioCapturerPulse {
public:
    LoopbackAudioCapturerPulse();
    ~LoopbackAudioCapturerPulse();

    std::int32_t Init(int channels);
    std::int32_t Terminate();
    std::int32_t InitRecording(const std::string& source);
    bool RecordingIsInitialized() const;
    std::int32_t StartRecording(LoopbackCaptureSink* sink);
    std::int32_t StopRecording();
    bool IsUsingSameHardware() const { return false; }
    bool Recording() const { return m_recording; }
    int channels() const { return m_channels; }

private:
    void run();

    zuv::audio::PulseAudio m_pulse;
    mutable std::mutex m_mutex;  // control operations
    std::thread m_worker;
    Semaphore m_stopEvent;
    CapturePath m_capture;
    std::string m_source;
    int m_requestedChannels = 1;
    int m_channels = 1;
    std::uint32_t m_fragmentBytes = 0;
    bool m_initialized = false;
    bool m_recordingInitialized = false;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_alive{1};
    std::atomic<bool> m_removed{false};
    std::atomic<std::uint32_t> m_deviceIndex{UINT32_MAX};
    std::atomic<LoopbackCaptureSink*> m_sink{nullptr};
};

}  // namespace zuv::rtc::audio
