#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "rtc/audio/audio_device/AudioTransport.h"

namespace zuv::rtc::base {

// Remixes and resamples interleaved 16-bit PCM (linear interpolation); the output has
// outRate / 100 samples per channel for a 10 ms input block.
std::vector<std::int16_t> RemixAndResample(const std::int16_t* in, std::size_t inFrames, int inChannels,
                                           int inRate, int outChannels, int outRate);

// The audio callback of the device test: each captured 10 ms block is played back at most
// once, resampled to the playout format; gaps are silent. Capture and render threads.
class DeviceTestAudioTransport : public audio::AudioTransport {
public:
    std::int32_t RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples,
                                         std::size_t nBytesPerSample, std::size_t nChannels,
                                         std::uint32_t samplesPerSec, std::uint32_t totalDelayMs,
                                         std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                         bool keyPressed, std::uint32_t& newMicLevel,
                                         bool desktopAudioOnly) override;
    std::int32_t NeedMorePlayData(std::size_t nSamples, std::size_t nBytesPerSample, std::size_t nChannels,
                                  std::uint32_t samplesPerSec, void* audioSamples, std::size_t& nSamplesOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;
    void PullRenderData(int, int, std::size_t, std::size_t, void*, std::int64_t*, std::int64_t*) override {}
    std::int32_t LoopbackDataIsAvailable(const void*, std::size_t, std::size_t, std::size_t, std::uint32_t,
                                         std::uint32_t, bool) override
    {
        return 0;
    }
    void SetLoopbackCaptureEnabled(bool) override {}
    void SetMicDataMuted(bool) override {}
    std::int32_t SetAINRMode(int) override { return 0; }
    void SetAnalogGainController(bool) override {}
    void SetStreamAnalogLevel(int) override {}
    int RecommendedStreamAnalogLevel() const override { return -1; }

private:
    std::mutex m_mutex;  // the captured frame and its pending mark
    std::vector<std::int16_t> m_captured;
    int m_capturedRate = 0;
    int m_capturedChannels = 0;
    std::size_t m_capturedFrames = 0;
    bool m_pending = false;
};

}  // namespace zuv::rtc::base
