/*
 * Declares an audio device module that plays and records through PulseAudio and holds one
 * registered transport. A device is chosen by its position in a list, and the choice is kept both
 * as that position and as a server name, with position 0 standing for the current default.
 * Captured frames come in through one private callback and frames to play pass through another,
 * beside the control calls. Selection, init and stereo state share one mutex, while the transport
 * pointer has a mutex of its own.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "AudioDeviceModule.h"
#include "platform/audio/PulseAudio.h"

namespace zuv::rtc::audio {

// The basic device module of this platform: PulseAudio devices in 10 ms blocks of 16-bit
// PCM at 48000 Hz. No audio processing and no system-audio capture here. Thread-safe.
class PulseAudioDeviceModule : public AudioDeviceModule {
public:
    // A 10 ms block is 48000 / 100 = 480 frames: 480 samples in mono, 960 in stereo, which is 1920
    // bytes at 16 bits.
    static constexpr int kSampleRate = 48000;

    PulseAudioDeviceModule();
    ~PulseAudioDeviceModule() override;

    std::int32_t ActiveAudioLayer(AudioLayer* layer) const override;
    std::int32_t Init() override;
    std::int32_t Terminate() override;
    bool Initialized() const override;
    std::int16_t PlayoutDevices() override;
    std::int16_t RecordingDevices() override;
    // The bracketed sizes are a contract the compiler does not check: array parameters decay to
    // pointers, so the caller must pass buffers of at least these sizes.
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
    // The extra hardwareId buffer selects this overload; it has the guid's size, not the name's.
    std::int32_t RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                     char guid[kAdmMaxGuidSize], char hardwareId[kAdmMaxGuidSize]) override;
    // The index is signed here, unlike the std::uint16_t that selection takes, so it has room for
    // a negative value.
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

private:
    // One row of a device list. The caller's index counts these rows with the default entry
    // included, so with the default at 0 the first real device is at 1.
    struct Entry {
        std::string name;  // server device name; empty for the default entry
        std::string description;
    };
    std::vector<Entry> playoutEntries();
    std::vector<Entry> recordingEntries();
    // The server name of the selected device (the current default for index 0); empty when gone.
    std::string selectedSink() const;
    // Being const, it leaves the stored selection as it is, even when the device is gone.
    std::string selectedSource() const;
    // The const shows the direction of the data: a captured frame is read, while onRender gets a
    // frame it may write in place.
    void onCaptured(const zuv::media::AudioFrame& frame);
    void onRender(zuv::media::AudioFrame& frame);

    // Mutable so that const queries can use the connection. Members are destroyed in reverse
    // order, so this one goes last, after the mutexes and names; callbacks must have ended by
    // then.
    mutable zuv::audio::PulseAudio m_pulse;
    mutable std::mutex m_mutex;  // the state below
    bool m_initialized = false;
    // Starts at the default entry. A position alone goes stale when devices come and go, so the
    // name is kept beside it.
    std::uint16_t m_playoutIndex = 0;
    std::uint16_t m_recordingIndex = 0;
    std::string m_playoutName;  // resolved at selection; empty: the default device
    std::string m_recordingName;
    bool m_playoutInitialized = false;
    bool m_recordingInitialized = false;
    bool m_speakerInitialized = false;
    bool m_microphoneInitialized = false;
    // With these defaults a 10 ms block is 960 samples for playout and 480 for recording.
    bool m_stereoPlayout = true;
    bool m_stereoRecording = false;
    // Atomic, so it can be read without taking m_mutex.
    std::atomic<bool> m_microphoneMuted{false};

    // Kept apart from m_mutex, so guarding the transport does not hold up device state.
    std::mutex m_transportMutex;
    AudioTransport* m_transport = nullptr;
};

}  // namespace zuv::rtc::audio
