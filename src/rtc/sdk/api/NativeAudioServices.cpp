/*
 * Keeps one process-wide audio services object that callers reach through Get, while the
 * implementation behind it can be swapped. Ordinary calls copy the current implementation pointer
 * under the mutex and run with the mutex released. The two observer setters hold the mutex
 * throughout, so that recording an observer and passing it on cannot interleave with Install.
 */
#include "NativeAudioServices.h"

#include <mutex>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::api {

// Defined in NativeAudioServicesAudioLayer.cpp. It has to stay outside the unnamed namespace
// below, or it would declare a different function.
std::shared_ptr<NativeAudioServices> MakeAudioLayerServices();

namespace {

std::shared_ptr<NativeAudioServices> makeDefaultServices()
{
    return MakeAudioLayerServices();
}

// What every caller reaches: remembers the two observers so an implementation installed later
// hears them too.
class Forwarder : public NativeAudioServices {
public:
    Forwarder() : impl_(makeDefaultServices()) {}

    void Install(std::shared_ptr<NativeAudioServices> services)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Null builds a fresh default rather than bringing back an earlier object.
        impl_ = services ? std::move(services) : makeDefaultServices();
        // Replayed even when null, so the new implementation ends up with exactly the observers
        // last set here.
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
    // Returns a counted copy: a call still running on a replaced implementation keeps it alive
    // until it returns.
    std::shared_ptr<NativeAudioServices> impl() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return impl_;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<NativeAudioServices> impl_;
    // Borrowed pointers, never deleted here.
    HowlingObserver* howling_ = nullptr;
    SpeechExcitationInfoObserver* speaker_ = nullptr;
};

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
