// The audio layer's process-wide configuration, speech-excitation detector and speaker table
// behind the interface's audio port. Built only when the audio layer is part of the tree.

#include <atomic>

#include "NativeAudioServices.h"
#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"

namespace zuv::rtc::api {

namespace {

// Works in two directions: port calls go down to the audio layer, and the audio layer's callbacks
// come back up through the two observer bases. The observer types of the two sides differ, so this
// object registers itself below and translates each callback for the observer stored above.
class AudioLayerServices : public NativeAudioServices,
                           public zuv::rtc::HowlingObserver,
                           public zuv::rtc::SpeechExcitationObserver {
public:
    void SetSinkChecked(bool checked) override { config()->set_sink_checked(checked); }
    bool SinkChecked() const override { return config()->sink_checked(); }
    void SetAnalogGainController(bool enabled) override { config()->set_analog_gain_controller(enabled); }
    void SetHowlingDetector(bool enabled) override { config()->SetHowlingDetector(enabled); }
    void EnableHowlingNotify(bool enabled) override { config()->EnableHowlingNotify(enabled); }
    void StartAudioDump(const std::string& directory) override { config()->StartAudioDump(directory); }
    void StopAudioDump() override { config()->StopAudioDump(); }
    // The api:: qualifier is needed: inside this class the plain name finds the audio layer's
    // HowlingObserver, which is a base.
    void RegisterHowlingObserver(api::HowlingObserver* observer) override
    {
        // Stored before registering, so a callback that arrives at once already finds its
        // observer. With null the pointer is cleared first, and late callbacks stop at the check
        // in OnHowling.
        howling_ = observer;
        config()->RegisterHowlingObserver(observer ? this : nullptr);
    }
    bool OpenLocalVoiceDumpFile(const std::string& path) override
    {
        return zuv::rtc::SpeechExcitation::GetInstance()->OpenLocalVoiceDumpFile(path);
    }
    void SetLocalMicrophoneMute(bool muted) override
    {
        zuv::rtc::SpeechExcitation::SetLocalMicrophoneMute(muted);
    }
    void SetSpeakerObserver(SpeechExcitationInfoObserver* observer) override
    {
        speaker_ = observer;
        // The same order as for howling: the pointer first, then the registration.
        zuv::rtc::SpeechExcitationInfo::GetInstance()->set_observer(observer ? this : nullptr);
    }

    // The audio layer's callbacks.
    void OnHowling() override
    {
        // One load serves both the test and the call, so a change from another thread in between
        // cannot turn the tested pointer into null.
        if (auto* observer = howling_.load()) observer->OnHowling();
    }
    void OnSpeecherChanged(std::string participantId) override
    {
        // The id is this call's own copy, passed on by reference; an observer that needs it later
        // must copy it.
        if (auto* observer = speaker_.load()) observer->OnSpeecherChanged(participantId);
    }
    void OnEnableSpeecherAlert(std::string participantId, std::uint16_t volume) override
    {
        if (auto* observer = speaker_.load()) observer->EnableSpeecher(participantId, volume);
    }
    void OnUpdateSpeecher(std::string participantId, std::uint16_t volume) override
    {
        if (auto* observer = speaker_.load()) observer->UpdateVolume(participantId, volume);
    }
    void OnDisableSpeecherAlert(std::string participantId) override
    {
        if (auto* observer = speaker_.load()) observer->DisableSpeecher(participantId);
    }

private:
    static zuv::rtc::CommonConfig* config() { return zuv::rtc::CommonConfig::GetInstance(); }

    // Both observers live until the process ends (the howling bridge and the speaker relay).
    std::atomic<api::HowlingObserver*> howling_{nullptr};
    // Atomic because setters and callbacks may run on different threads without a shared lock.
    std::atomic<SpeechExcitationInfoObserver*> speaker_{nullptr};
};

}  // namespace

std::shared_ptr<NativeAudioServices> MakeAudioLayerServices()
{
    return std::make_shared<AudioLayerServices>();
}

}  // namespace zuv::rtc::api
