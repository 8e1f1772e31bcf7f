#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zuv::rtc::api {

// The speaker table's observer: who speaks, and the loud-speaker alerts.
class SpeechExcitationInfoObserver {
public:
    virtual ~SpeechExcitationInfoObserver() = default;
    virtual void OnSpeecherChanged(const std::string& participantId) = 0;
    virtual void EnableSpeecher(const std::string& participantId, std::uint16_t volume) = 0;
    virtual void UpdateVolume(const std::string& participantId, std::uint16_t volume) = 0;
    virtual void DisableSpeecher(const std::string& participantId) = 0;
};

class HowlingObserver {
public:
    virtual ~HowlingObserver() = default;
    virtual void OnHowling() = 0;
};

// What the interface uses of the process-wide audio configuration, the speech-excitation
// detector and its speaker table: the audio layer's when it is built into the tree, else a
// stand-in that keeps the flags and does nothing else. Tests may install their own.
class NativeAudioServices {
public:
    virtual ~NativeAudioServices() = default;

    virtual void SetSinkChecked(bool checked) = 0;
    virtual bool SinkChecked() const = 0;
    virtual void SetAnalogGainController(bool enabled) = 0;
    virtual void SetHowlingDetector(bool enabled) = 0;
    virtual void EnableHowlingNotify(bool enabled) = 0;
    virtual void StartAudioDump(const std::string& directory) = 0;
    virtual void StopAudioDump() = 0;
    virtual void RegisterHowlingObserver(HowlingObserver* observer) = 0;

    // Closes a dump file already open, then appends to `path`; false when it cannot be opened.
    virtual bool OpenLocalVoiceDumpFile(const std::string& path) = 0;
    virtual void SetLocalMicrophoneMute(bool muted) = 0;
    // The speaker table's single observer entry; null clears it.
    virtual void SetSpeakerObserver(SpeechExcitationInfoObserver* observer) = 0;

    static NativeAudioServices& Get();
    // Replaces the process-wide implementation; null puts the stand-in back.
    static void Install(std::shared_ptr<NativeAudioServices> services);
};

}  // namespace zuv::rtc::api
