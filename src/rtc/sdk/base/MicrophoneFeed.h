#pragma once

#include <memory>
#include <mutex>

#include "platform/webrtc/MediaSource.h"
#include "rtc/audio/audio_device/AudioTransport.h"

namespace zuv::rtc::base {

// Carries the audio device module's captured blocks into the one microphone source that
// local audio tracks read. Playout asks it for audio; it gives silence (remote audio is
// played by the audio engine). Capture thread, render thread and the factory's queue.
class MicrophoneFeed : public audio::AudioTransport {
public:
    void setSource(const std::shared_ptr<zuv::webrtc::AudioSource>& source);
    std::shared_ptr<zuv::webrtc::AudioSource> source() const;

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
    mutable std::mutex m_mutex;
    std::weak_ptr<zuv::webrtc::AudioSource> m_source;
};

}  // namespace zuv::rtc::base
