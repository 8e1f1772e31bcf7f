#include "RecorderFeeds.h"

#include "Recorder.h"
#include "RecorderVideoTaps.h"
#include "platform/webrtc/VideoRecordingTap.h"
#include "rtc/audio/device_buffer/AudioDeviceBuffer.h"
#include "rtc/audio/transport/MeetingAudioTransport.h"

#include <memory>
#include <mutex>

namespace zuv::rtc {

namespace {

recorder::RecorderAudioFrame ToRecorderFrame(const media::AudioFrame& frame)
{
    recorder::RecorderAudioFrame out;
    out.data = frame.samples.data();
    out.samples_per_channel = frame.samplesPerChannel;
    out.channels = frame.channels;
    out.sample_rate = frame.sampleRate;
    return out;
}

// The recorder as the audio transport and the device buffer see it.
class RecorderAudioBridge final : public audio::RecorderAudioFeed, public audio::DeviceStopListener {
public:
    bool IsRecording() override { return recorder::Recorder::GetInstance()->IsRecording(); }
    void RecordCapureAudioData(const media::AudioFrame& frame) override
    {
        // A frame that does not hold what it says would be read past its end.
        if (!Whole(frame)) return;
        recorder::Recorder::GetInstance()->RecordCapureAudioData(ToRecorderFrame(frame));
    }
    void RecordPlayoutAudioData(const media::AudioFrame& frame) override
    {
        if (!Whole(frame)) return;
        recorder::Recorder::GetInstance()->RecordPlayoutAudioData(ToRecorderFrame(frame));
    }
    void OnPlayoutStopped() override { recorder::Recorder::GetInstance()->OnPlayoutStopped(); }
    void OnRecordingStopped() override { recorder::Recorder::GetInstance()->OnRecordingStopped(); }

private:
    static bool Whole(const media::AudioFrame& frame)
    {
        return frame.channels > 0 && frame.samplesPerChannel > 0 &&
               frame.samples.size() >= static_cast<std::size_t>(frame.channels) * frame.samplesPerChannel;
    }
};

}  // namespace

void InstallRecorderFeeds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Never destroyed: the transport and the device buffer may call it from their workers
        // until the very end of the process, after static objects are gone.
        auto* bridge = new RecorderAudioBridge;
        audio::SetRecorderAudioFeed(bridge);
        audio::SetDeviceStopListener(bridge);
        webrtc::setVideoTapObserver(std::make_shared<recorder::RecorderVideoTaps>());
    });
}

}  // namespace zuv::rtc
