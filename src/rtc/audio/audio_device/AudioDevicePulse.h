#pragma once

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioDeviceModule.h"
#include "LoopbackAudioCapturerPulse.h"
#include "RealtimeSupport.h"
#include "platform/audio/KeyboardState.h"
#include "platform/audio/PulseAudio.h"
#include "platform/audio/SampleConverter.h"
#include "rtc/audio/device_buffer/AudioDeviceBuffer.h"

namespace zuv::rtc::audio {

// Answers whether the machine is a laptop playing through its internal speakers, so that
// stereo playout pans right (sink name, its active port).
using InternalSpeakerProbe = std::function<bool(const std::string& sink, const std::string& activePort)>;
// The default probe: DMI product name beginning with "MacBookPro" and an active port that
// is the internal speaker.
InternalSpeakerProbe DefaultInternalSpeakerProbe();

// The PulseAudio device of the media engine. Capture: the source's stream callback fills the
// capture ring (float, device format); "CaptureWorkerThread" converts it to 480-frame blocks
// of 16-bit PCM at 48000 Hz, merges loopback blocks and hands them to the device buffer.
// Render: "RenderWorkerThread" asks the buffer for 480 frames into the render ring (16-bit,
// 48000 Hz); the sink's stream callback converts them to the device format. Owns its audio
// device buffer; RegisterAudioCallback registers the transport there.
class AudioDevicePulse : public AudioDeviceModule, public LoopbackCaptureSink {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBlockFrames = 480;
    static constexpr std::size_t kRenderRingSamples = 4096;
    static constexpr std::size_t kMaxLoopbackBlocks = 100;
    static constexpr int kMaxDevices = 64;

    explicit AudioDevicePulse(InternalSpeakerProbe probe = DefaultInternalSpeakerProbe());
    ~AudioDevicePulse() override;

    AudioDeviceBuffer& buffer() { return m_buffer; }
    std::size_t LoopbackQueueSize() const;
    // Loopback capture started and its source still there.
    bool LoopbackRunning() const;
    // Times the sink asked for more than the render ring held while playing (it got silence
    // for the rest), since the device was made.
    std::uint64_t RenderUnderruns() const { return m_renderUnderruns.load(std::memory_order_relaxed); }

    std::int32_t ActiveAudioLayer(AudioLayer* layer) const override;
    std::int32_t Init() override;
    std::int32_t Terminate() override;
    bool Initialized() const override;
    std::int16_t PlayoutDevices() override;
    std::int16_t RecordingDevices() override;
    std::int32_t PlayoutDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                   char guid[kAdmMaxGuidSize]) override;
    std::int32_t RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                     char guid[kAdmMaxGuidSize]) override;
    std::int32_t SetPlayoutDevice(std::uint16_t index) override;
    std::int32_t SetPlayoutDevice(WindowsDeviceType device) override;
    std::int32_t SetRecordingDevice(std::uint16_t index) override;
    std::int32_t SetRecordingDevice(WindowsDeviceType device) override;
    std::int32_t PlayoutIsAvailable(bool* available) override;
    std::int32_t InitPlayout() override;
    bool PlayoutIsInitialized() const override;
    std::int32_t RecordingIsAvailable(bool* available) override;
    std::int32_t InitRecording() override;
    bool RecordingIsInitialized() const override;
    std::int32_t StartPlayout() override;
    std::int32_t StopPlayout() override;
    bool Playing() const override;
    std::int32_t StartRecording() override;
    std::int32_t StopRecording() override;
    bool Recording() const override;
    std::int32_t InitSpeaker() override;
    bool SpeakerIsInitialized() const override;
    std::int32_t InitMicrophone() override;
    bool MicrophoneIsInitialized() const override;
    std::int32_t SpeakerVolumeIsAvailable(bool* available) override;
    std::int32_t SetSpeakerVolume(std::uint32_t volume) override;
    std::int32_t SpeakerVolume(std::uint32_t* volume) const override;
    std::int32_t MaxSpeakerVolume(std::uint32_t* maxVolume) const override;
    std::int32_t MinSpeakerVolume(std::uint32_t* minVolume) const override;
    std::int32_t MicrophoneVolumeIsAvailable(bool* available) override;
    std::int32_t SetMicrophoneVolume(std::uint32_t volume) override;
    std::int32_t MicrophoneVolume(std::uint32_t* volume) const override;
    std::int32_t MaxMicrophoneVolume(std::uint32_t* maxVolume) const override;
    std::int32_t MinMicrophoneVolume(std::uint32_t* minVolume) const override;
    std::int32_t SpeakerMuteIsAvailable(bool* available) override;
    std::int32_t SetSpeakerMute(bool enable) override;
    std::int32_t SpeakerMute(bool* enabled) const override;
    std::int32_t MicrophoneMuteIsAvailable(bool* available) override;
    std::int32_t SetMicrophoneMute(bool enable) override;
    std::int32_t MicrophoneMute(bool* enabled) const override;
    std::int32_t StereoPlayoutIsAvailable(bool* available) const override;
    std::int32_t SetStereoPlayout(bool enable) override;
    std::int32_t StereoPlayout(bool* enabled) const override;
    std::int32_t StereoRecordingIsAvailable(bool* available) const override;
    std::int32_t SetStereoRecording(bool enable) override;
    std::int32_t StereoRecording(bool* enabled) const override;
    std::int32_t PlayoutDelay(std::uint16_t* delayMs) const override;
    std::int32_t StartLoopbackCapture() override;
    std::int32_t StopLoopbackCapture() override;
    std::int32_t RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                     char guid[kAdmMaxGuidSize], char hardwareId[kAdmMaxGuidSize]) override;
    std::int32_t GetSelectedPlayoutDeviceInfo(std::int32_t* index, char name[kAdmMaxDeviceNameSize],
                                              char guid[kAdmMaxGuidSize]) override;
    std::int32_t GetSelectedRecordingDeviceInfo(std::int32_t* index, char name[kAdmMaxDeviceNameSize],
                                                char guid[kAdmMaxGuidSize]) override;
    std::int32_t SetDeviceFlag(bool flag) override;
    std::int32_t ReservedAddition1() override;
    std::int32_t ReservedAddition2() override;
    bool BuiltInAECIsAvailable() const override;
    bool BuiltInAGCIsAvailable() const override;
    bool BuiltInNSIsAvailable() const override;
    std::int32_t EnableBuiltInAEC(bool enable) override;
    std::int32_t EnableBuiltInAGC(bool enable) override;
    std::int32_t EnableBuiltInNS(bool enable) override;
    std::int32_t GetPlayoutUnderrunCount() const override;
    bool IsUsingSameHardware() const override;
    std::int32_t RegisterAudioCallback(AudioTransport* transport) override;

    void OnLoopbackData(const std::int16_t* data, std::size_t bytes, std::size_t channels,
                        std::uint32_t sampleRate) override;
    void OnLoopbackDeviceRemoved() override;

private:
    struct Device {
        std::string name;  // server name
        std::string description;
    };
    struct LoopbackBlock {
        std::vector<std::int16_t> samples;
    };
    // Entry 0 is the server default (when known), then every device; empty on failure.
    bool listDevices(bool input, std::vector<Device>& out, std::string* defaultName);
    std::int32_t deviceName(bool input, std::uint16_t index, char* name, char* guid);
    bool resolve(bool input, std::uint16_t index, std::string& name);
    void reselectOutputLocked(const std::string& name);
    std::int32_t initPlayoutLocked();
    std::int32_t startPlayoutLocked(std::unique_lock<std::mutex>& lock);
    void followSpeakerMuteLocked();
    void forgetSpeakerMuteUndoneElsewhereLocked();
    void restartReloadedOutput(std::uint32_t sinkIndex);
    std::int32_t initSpeakerLocked();
    std::int32_t initMicrophoneLocked();
    bool speakerIsAvailableLocked();
    bool microphoneIsAvailableLocked();
    std::int32_t stopPlayoutLocked(std::unique_lock<std::mutex>& lock);
    std::int32_t stopRecordingLocked(std::unique_lock<std::mutex>& lock);
    void clearLoopbackQueue();
    void stopLoopback();

    void renderCallback(std::int16_t* out, std::size_t frames);
    void captureCallback(const float* samples, std::size_t frames);
    void renderWorker();
    void captureWorker();
    bool captureBlock(std::int16_t* block);
    void onDeviceEvent(zuv::audio::DeviceEvent event, std::uint32_t index);
    void eventWorker();
    void followActivePort(std::uint32_t index);

    InternalSpeakerProbe m_probe;
    mutable zuv::audio::PulseAudio m_pulse;
    AudioDeviceBuffer m_buffer;
    mutable std::mutex m_mutex;  // control state
    // Starting and stopping each direction, whole: only one caller ever joins its worker.
    std::mutex m_captureControlMutex;
    std::mutex m_renderControlMutex;

    bool m_initialized = false;
    bool m_shutDown = false;
    std::uint16_t m_inputIndex = 0;
    std::uint16_t m_outputIndex = 0;
    bool m_inputSpecified = false;
    bool m_outputSpecified = false;
    std::string m_inputName;   // resolved at InitMicrophone
    std::string m_outputName;  // resolved at InitSpeaker
    bool m_speakerMuted = false;            // the user's last speaker mute
    std::vector<std::string> m_mutedSinks;  // sinks muted for it, unmuted with it
    bool m_micOpen = false;
    bool m_speakerOpen = false;
    std::atomic<int> m_recordingChannels{1};
    std::atomic<int> m_playoutChannels{2};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_playing{false};
    bool m_recordingInitialized = false;
    bool m_playoutInitialized = false;
    std::atomic<int> m_captureAlive{1};
    std::atomic<int> m_renderAlive{1};
    std::atomic<bool> m_stopCaptureRequested{false};
    std::atomic<bool> m_stopRenderRequested{false};
    Semaphore m_captureStopEvent;
    Semaphore m_renderStopEvent;
    std::atomic<std::uint32_t> m_captureDeviceIndex{UINT32_MAX};
    std::atomic<std::uint32_t> m_renderDeviceIndex{UINT32_MAX};
    std::thread m_captureWorker;
    std::thread m_renderWorker;

    // Capture.
    CapturePath m_capture;
    std::uint32_t m_captureFragmentBytes = 0;
    std::atomic<bool> m_micMuteRequested{false};
    bool m_lastMicDataMuted = false;
    zuv::audio::KeyboardState m_keyboard;  // capture worker only
    std::bitset<zuv::audio::KeyboardState::kKeys> m_previousKeys;

    // Render.
    SpscRing<std::int16_t> m_renderRing{kRenderRingSamples};
    Semaphore m_renderSem;
    zuv::audio::SampleConverter m_renderConverter;
    std::vector<std::int16_t> m_renderScratch;
    std::uint32_t m_renderTargetBytes = 0;
    int m_outputRate = 0;
    int m_outputChannels = 0;
    std::atomic<int> m_renderDelayOffsetSamples{0};
    std::atomic<bool> m_panRight{false};
    std::atomic<std::uint64_t> m_renderUnderruns{0};

    // Loopback.
    LoopbackAudioCapturerPulse m_loopbackCapturer;
    mutable std::mutex m_loopbackMutex;
    std::deque<std::unique_ptr<LoopbackBlock>> m_loopbackQueue;
    std::uint32_t m_loopbackRate = 0;
    std::size_t m_loopbackChannels = 0;
    bool m_loopbackActive = false;  // capture started (under the loopback mutex)
    bool m_loopbackIsInput = false;

    // Device events, handled off the connection's thread.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
    std::deque<std::pair<zuv::audio::DeviceEvent, std::uint32_t>> m_events;
    bool m_eventsStop = false;
    std::thread m_eventThread;
};

}  // namespace zuv::rtc::audio
