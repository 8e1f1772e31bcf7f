#pragma once

#include <cstddef>
#include <cstdint>

namespace zuv::rtc::audio {

// The media engine's side of an audio device: captured blocks go in, playout blocks come
// out. Called by the audio device buffer on the device's capture and render threads. Slot
// order is fixed.
class AudioTransport {
public:
    // desktopAudioOnly: the block goes only to the desktop-audio senders (false for microphones).
    virtual std::int32_t RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples,
                                                 std::size_t nBytesPerSample, std::size_t nChannels,
                                                 std::uint32_t samplesPerSec, std::uint32_t totalDelayMs,
                                                 std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                                 bool keyPressed, std::uint32_t& newMicLevel,
                                                 bool desktopAudioOnly) = 0;
    // Fills audioSamples (nSamples per channel, interleaved); answers 0 on success.
    virtual std::int32_t NeedMorePlayData(std::size_t nSamples, std::size_t nBytesPerSample,
                                          std::size_t nChannels, std::uint32_t samplesPerSec,
                                          void* audioSamples, std::size_t& nSamplesOut,
                                          std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) = 0;
    virtual void PullRenderData(int bitsPerSample, int sampleRate, std::size_t nChannels, std::size_t nFrames,
                                void* audioData, std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) = 0;
    // System-audio (loopback) block; with mix set it is merged into the next microphone block,
    // otherwise it is sent on its own.
    virtual std::int32_t LoopbackDataIsAvailable(const void* audioSamples, std::size_t nFrames,
                                                 std::size_t nBytesPerSample, std::size_t nChannels,
                                                 std::uint32_t loopbackSamplesPerSec,
                                                 std::uint32_t recordingSamplesPerSec,
                                                 bool mixIntoMicrophone) = 0;
    virtual void SetLoopbackCaptureEnabled(bool enabled) = 0;
    // True while the device delivers silenced microphone samples.
    virtual void SetMicDataMuted(bool muted) = 0;
    virtual std::int32_t SetAINRMode(int mode) = 0;
    virtual void SetAnalogGainController(bool disable) = 0;
    virtual void SetStreamAnalogLevel(int level) = 0;
    virtual int RecommendedStreamAnalogLevel() const = 0;
    virtual ~AudioTransport() = default;
};

}  // namespace zuv::rtc::audio
