#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SpeechActivity.h"
#include "platform/audio/SampleConverter.h"
#include "platform/media/AudioFrame.h"
#include "platform/webrtc/MediaSource.h"
#include "rtc/audio/audio_device/AudioTransport.h"
#include "rtc/audio/mixer/AudioMixer.h"
#include "rtc/audio/processing/AudioProcessing.h"

namespace zuv::rtc::audio {

// The local recorder's audio feeds (capture at 48000 Hz, playout after the gate).
class RecorderAudioFeed {
public:
    virtual bool IsRecording() = 0;
    virtual void RecordCapureAudioData(const zuv::media::AudioFrame& frame) = 0;
    virtual void RecordPlayoutAudioData(const zuv::media::AudioFrame& frame) = 0;
    virtual ~RecorderAudioFeed() = default;
};
// Process-wide; null detaches. The feed must outlive its registration.
void SetRecorderAudioFeed(RecorderAudioFeed* feed);

// The speech-excitation service's entries: every processed capture frame, and the ssrcs with
// their frames of every playout mix.
class SpeechFeed {
public:
    virtual void ProcessCaptureFrame(const zuv::media::AudioFrame& frame) = 0;
    virtual void ProcessRenderFrames(const AudioMixer::MixedFrames& frames) = 0;
    virtual ~SpeechFeed() = default;
};

// The feed into the process's speaker detection (SpeechExcitation::GetInstance()).
class SpeechExcitationFeed : public SpeechFeed {
public:
    void ProcessCaptureFrame(const zuv::media::AudioFrame& frame) override;
    void ProcessRenderFrames(const AudioMixer::MixedFrames& frames) override;
};

// Remixes and resamples 16-bit interleaved 10 ms blocks, keeping the filter state while the
// formats stay; equal formats are copied.
class FrameResampler {
public:
    bool Resample(const std::int16_t* in, std::size_t frames, int inChannels, int inRate, int outChannels,
                  int outRate, zuv::media::AudioFrame& out);

private:
    zuv::audio::SampleConverter m_converter;
    int m_inRate = 0, m_inChannels = 0, m_outRate = 0, m_outChannels = 0;
};

// One published local audio track: its source and the stream id of its publication.
struct AudioSender {
    std::shared_ptr<zuv::webrtc::AudioSource> source;
    std::string streamId;
};

// The media engine's audio transport: captured audio through processing to the senders
// (with the computer's sound mixed in or sent alone), the remote mix to the device, and the
// playout gate that silences remote audio without speech while computer sound is captured.
class MeetingAudioTransport : public AudioTransport {
public:
    static constexpr std::int64_t kLoopbackHoldFrames = 200;
    static constexpr std::size_t kLoopbackBufferSamples = 15360;
    static constexpr const char* kDesktopStreamPrefix = "screen-cast-audio";

    MeetingAudioTransport(std::shared_ptr<AudioMixer> mixer, AudioProcessing* processing);

    void UpdateAudioSenders(std::vector<AudioSender> senders, int sendSampleRate, std::size_t sendChannels);
    void SetStereoChannelSwapping(bool enable);
    // This transport's speech-excitation feed; null detaches. The feed must outlive its
    // registration. Each engine's transport has its own, so one engine going leaves the
    // others' feeds in place.
    void SetSpeechFeed(SpeechFeed* feed) { m_speech = feed; }
    bool typing_noise_detected() const { return m_typing; }
    // While the flag is set the device is fed silence (and the echo canceller hears none); the
    // mix still reaches the speech detector and the recorder. The flag must outlive the
    // transport; null: always heard.
    void SetPlayoutSilence(const std::atomic<bool>* silence) { m_playoutSilence = silence; }

    std::int32_t RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples,
                                         std::size_t nBytesPerSample, std::size_t nChannels,
                                         std::uint32_t samplesPerSec, std::uint32_t totalDelayMs,
                                         std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                         bool keyPressed, std::uint32_t& newMicLevel,
                                         bool desktopAudioOnly) override;
    std::int32_t NeedMorePlayData(std::size_t nSamples, std::size_t nBytesPerSample, std::size_t nChannels,
                                  std::uint32_t samplesPerSec, void* audioSamples, std::size_t& nSamplesOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;
    void PullRenderData(int bitsPerSample, int sampleRate, std::size_t nChannels, std::size_t nFrames,
                        void* audioData, std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;
    std::int32_t LoopbackDataIsAvailable(const void* audioSamples, std::size_t nFrames,
                                         std::size_t nBytesPerSample, std::size_t nChannels,
                                         std::uint32_t loopbackSamplesPerSec,
                                         std::uint32_t recordingSamplesPerSec,
                                         bool mixIntoMicrophone) override;
    void SetLoopbackCaptureEnabled(bool enabled) override;
    void SetMicDataMuted(bool muted) override;
    std::int32_t SetAINRMode(int mode) override;
    void SetAnalogGainController(bool disable) override;
    void SetStreamAnalogLevel(int level) override;
    int RecommendedStreamAnalogLevel() const override;

    // The send rate for a device rate: min of both, raised to 8, 16, 32 or 48 kHz.
    static int SendFormatRate(int sendRate, int deviceRate);
    std::int64_t hold_counter() const { return m_hold; }
    std::int64_t settle_counter() const { return m_settle; }

private:
    void SendToAudioSenders(zuv::media::AudioFrame& frame, bool desktopAudioOnly);
    void processCapture(zuv::media::AudioFrame& frame, int delayMs, bool keyPressed, bool swap);
    void gate(zuv::media::AudioFrame& mixed);

    std::shared_ptr<AudioMixer> m_mixer;
    AudioProcessing* m_processing;

    std::mutex m_captureMutex;  // senders, send format, swap flag
    std::vector<AudioSender> m_senders;
    int m_sendRate = 8000;
    std::size_t m_sendChannels = 1;
    bool m_swap = false;
    std::atomic<bool> m_typing{false};
    std::atomic<SpeechFeed*> m_speech{nullptr};
    std::atomic<const std::atomic<bool>*> m_playoutSilence{nullptr};

    FrameResampler m_captureResampler;   // capture thread
    FrameResampler m_recorderResampler;  // capture thread
    FrameResampler m_loopbackResampler;  // capture thread

    // Shared by the capture and render threads: the buffer under its lock, counters atomic.
    std::mutex m_loopbackMutex;
    std::vector<std::int16_t> m_loopback;
    std::size_t m_loopbackSize = 0;
    bool m_loopbackPending = false;
    std::atomic<std::int64_t> m_hold{0};
    std::atomic<std::int64_t> m_settle{0};
    std::atomic<bool> m_loopbackMode{false};

    // Render thread.
    VoiceActivityDetector m_vad;
    AgcLoudnessHistogram m_histogram{20};
    std::vector<std::int16_t> m_mono;
    zuv::media::AudioFrame m_mixed;
    AudioMixer::MixedFrames m_mixedSources;
};

}  // namespace zuv::rtc::audio
