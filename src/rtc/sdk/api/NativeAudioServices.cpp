#include "NativeAudioServices.h"

#include <atomic>
#include <fstream>
#include <mutex>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::api {

#ifdef ZUV_RTC_API_AUDIO_LAYER
std::shared_ptr<NativeAudioServices> MakeAudioLayerServices();
#endif

namespace {

std::shared_ptr<NativeAudioServices> makeDefaultServices();

// Without the audio layer in the tree: the flags are kept, the dump file is opened, nothing
// detects howling or speakers.
class StandInAudioServices : public NativeAudioServices {
public:
    void SetSinkChecked(bool checked) override { sink_checked_ = checked; }
    bool SinkChecked() const override { return sink_checked_; }
    void SetAnalogGainController(bool) override {}
    void SetHowlingDetector(bool) override {}
    void EnableHowlingNotify(bool) override {}
    void StartAudioDump(const std::string&) override {}
    void StopAudioDump() override {}
    void RegisterHowlingObserver(HowlingObserver*) override {}
    bool OpenLocalVoiceDumpFile(const std::string& path) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dump_.close();
        dump_.clear();
        dump_.open(path, std::ios::binary | std::ios::app);
        return dump_.is_open();
    }
    void SetLocalMicrophoneMute(bool) override {}
    void SetSpeakerObserver(SpeechExcitationInfoObserver*) override {}

private:
    std::atomic<bool> sink_checked_{false};
    std::mutex mutex_;
    std::ofstream dump_;
};

// What every caller reaches: remembers the two observers so an implementation installed later
// hears them too.
class Forwarder : public NativeAudioServices {
public:
    Forwarder() : impl_(makeDefaultServices()) {}

    void Install(std::shared_ptr<NativeAudioServices> services)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        impl_ = services ? std::move(services) : makeDefaultServices();
        impl_->RegisterHowlingObserver(howling_);
        impl_->SetSpeakerObserver(speaker_);
    }

    void SetSinkChecked(bool checked) override { impl()->SetSinkChecked(checked); }
    bool SinkChecked() const override { return impl()->SinkChecked(); }
    void SetAnalogGainController(bool enabled) override { impl()->SetAnalogGainController(enabled); }
    void SetHowlingDetector(bool enabled) override { impl()->SetHowlingDetector(enabled); }
    void EnableHowlingNotify(bool enabled) override { impl()->EnableHowlingNotify(enabled); }
    void StartAudioDump(const std::string& directory) override { impl()->StartAudioDump(directory); }
    void StopAudioDump() override { impl()->StopAudioDump(); }
    void RegisterHowlingObserver(HowlingObserver* observer) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        howling_ = observer;
        impl_->RegisterHowlingObserver(observer);
    }
    bool OpenLocalVoiceDumpFile(const std::string& path) override
    {
        return impl()->OpenLocalVoiceDumpFile(path);
    }
    void SetLocalMicrophoneMute(bool muted) override { impl()->SetLocalMicrophoneMute(muted); }
    void SetSpeakerObserver(SpeechExcitationInfoObserver* observer) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        speaker_ = observer;
        impl_->SetSpeakerObserver(observer);
    }

private:
    std::shared_ptr<NativeAudioServices> impl() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return impl_;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<NativeAudioServices> impl_;
    HowlingObserver* howling_ = nullptr;
    SpeechExcitationInfoObserver* speaker_ = nullptr;
};

std::shared_ptr<NativeAudioServices> makeDefaultServices()
{
#ifdef ZUV_RTC_API_AUDIO_LAYER
    return MakeAudioLayerServices();
#else
    return std::make_shared<StandInAudioServices>();
#endif
}

Forwarder& forwarder()
{
    static Forwarder* instance = new Forwarder();  // lives until the process ends
    return *instance;
}

}  // namespace

NativeAudioServices& NativeAudioServices::Get()
{
    return forwarder();
}

void NativeAudioServices::Install(std::shared_ptr<NativeAudioServices> services)
{
    forwarder().Install(std::move(services));
}

}  // namespace zuv::rtc::api
