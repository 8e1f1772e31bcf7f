/*
 * Buffers 16-bit audio between a device and the registered transport, with set-then-deliver calls
 * for capture and request-then-get calls for playout. A set call copies the samples and the
 * matching deliver call passes that copy on, so the device's memory need not outlive the set call.
 * The stored channel counts are read again at each step, so they have to stay the same from the
 * first call of a pair to the second. The transport can be swapped only while playout and
 * recording are both stopped; without one, captured blocks are dropped and playout blocks are
 * silent.
 */
#include "AudioDeviceBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

namespace {
std::atomic<DeviceStopListener*> g_stopListener{nullptr};

std::int64_t nowMs()
{
    // The steady clock keeps the logged durations right when the wall clock is adjusted during a
    // call.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Grows to the larger of 1.5 times the capacity and the need.
void reserveFor(std::vector<std::int16_t>& v, std::size_t need)
{
    // With capacity 960 and a need of 1000 this reserves max(1000, 1440) = 1440, so slowly rising
    // block sizes don't reallocate each time.
    if (need > v.capacity()) v.reserve(std::max(need, v.capacity() + v.capacity() / 2));
}
}  // namespace

void SetDeviceStopListener(DeviceStopListener* listener)
{
    g_stopListener = listener;
}

AudioDeviceBuffer::AudioDeviceBuffer() = default;

std::int32_t AudioDeviceBuffer::RegisterAudioCallback(AudioTransport* transport)
{
    if (playing_ || recording_) {
        ZUV_RTC_LOG(Error, "RegisterAudioCallback: Failed to set audio transport since media was active");
        return -1;
    }
    transport_ = transport;
    // Stores the mode over itself; the point is the push to the new transport. With a null
    // transport it logs an error, yet registration still returns 0.
    SetAINRMode(ainr_mode_);
    return 0;
}

void AudioDeviceBuffer::StartPlayout()
{
    playout_started_ms_ = nowMs();
    playing_ = true;
}

void AudioDeviceBuffer::StopPlayout()
{
    // The exchange lets one caller through per start, so a repeated stop neither logs nor tells
    // the listener again.
    if (!playing_.exchange(false)) return;
    ZUV_RTC_LOG(Info, "StopPlayout: total playout time: " << nowMs() - playout_started_ms_);
    if (auto* listener = g_stopListener.load()) listener->OnPlayoutStopped();
}

void AudioDeviceBuffer::StartRecording()
{
    recording_started_ms_ = nowMs();
    recording_ = true;
}

void AudioDeviceBuffer::StopRecording()
{
    if (!recording_.exchange(false)) return;
    ZUV_RTC_LOG(Info, "StopRecording: total recording time: " << nowMs() - recording_started_ms_);
    if (auto* listener = g_stopListener.load()) listener->OnRecordingStopped();
}

std::int32_t AudioDeviceBuffer::SetLoopbackBuffer(const std::int16_t* samples, std::size_t samplesPerChannel,
                                                  std::size_t channels)
{
    const std::size_t size = samplesPerChannel * channels;
    // Compared before the assign replaces the old size, so the log line appears on a format change
    // and not for every block.
    const bool changed = size != loopback_.size();
    reserveFor(loopback_, size);
    loopback_.assign(samples, samples + size);
    if (changed) ZUV_RTC_LOG(Info, "SetLoopbackBuffer: Size of loopback buffer: " << size);
    return 0;
}

std::int32_t AudioDeviceBuffer::DeliverLoopbackData(std::uint32_t sampleRate, std::size_t channels,
                                                    bool mixIntoMicrophone)
{
    AudioTransport* transport = transport_;
    if (!transport) {
        ZUV_RTC_LOG(Warning, "DeliverLoopbackData: Invalid audio transport");
        return 0;
    }
    // Guards the division below, which turns the stored sample count back into frames: 960 samples
    // in 2 channels are 480 frames.
    if (channels == 0) return 0;
    if (transport->LoopbackDataIsAvailable(loopback_.data(), loopback_.size() / channels, 2, channels,
                                           sampleRate, recording_rate_, mixIntoMicrophone) == -1)
        ZUV_RTC_LOG(Error, "DeliverLoopbackData: LoopbackDataIsAvailable() failed");
    return 0;
}

std::int32_t AudioDeviceBuffer::SetRecordedBuffer(const std::int16_t* samples, std::size_t samplesPerChannel)
{
    const std::size_t size = samplesPerChannel * recording_channels_;
    reserveFor(recorded_, size);
    recorded_.assign(samples, samples + size);
    // Frames are kept beside the samples because delivery passes samples per channel, not the
    // vector's size.
    recorded_frames_ = samplesPerChannel;
    return 0;
}

void AudioDeviceBuffer::SetCaptureAudioState(int code)
{
    // The transport knows muting (2/3); a stopped capture concerns the echo controller.
    if (code == 1) {
        std::function<void()> handler;
        {
            // The handler is copied under the lock and called after its release, so it may itself
            // call SetCaptureStoppedHandler without deadlocking.
            std::lock_guard lock(handler_mutex_);
            handler = capture_stopped_;
        }
        if (handler) handler();
        return;
    }
    AudioTransport* transport = transport_;
    // Code 2 passes true and code 3 false; other codes are ignored here.
    if (transport && (code == 2 || code == 3)) transport->SetMicDataMuted(code == 2);
}

void AudioDeviceBuffer::SetVQEData(int playDelayMs, int recordDelayMs)
{
    play_delay_ms_ = playDelayMs;
    record_delay_ms_ = recordDelayMs;
}

std::int32_t AudioDeviceBuffer::DeliverRecordedData(bool desktopAudioOnly)
{
    AudioTransport* transport = transport_;
    if (!transport) return 0;
    // The sum is clamped before the unsigned cast: delays of 40 and -60 give 0 instead of wrapping
    // to a huge value.
    const std::uint32_t totalDelay =
        static_cast<std::uint32_t>(std::max(0, play_delay_ms_ + record_delay_ms_));
    std::uint32_t newLevel = 0;
    transport->RecordedDataIsAvailable(recorded_.data(), recorded_frames_, 2, recording_channels_,
                                       recording_rate_, totalDelay, 0, new_mic_level_, typing_, newLevel,
                                       desktopAudioOnly);
    // Zero means the transport proposes no new level, so the previous one stays and goes out again
    // with the next block.
    if (newLevel) new_mic_level_ = newLevel;
    return 0;
}

std::int32_t AudioDeviceBuffer::RequestPlayoutData(std::size_t samplesPerChannel)
{
    const std::size_t channels = playout_channels_;
    const std::size_t size = samplesPerChannel * channels;
    if (playout_.size() < size) playout_.resize(size);
    // Clearing first makes the block silent when there is no transport or it writes nothing. The
    // vector doesn't shrink, so just the requested part is cleared.
    std::fill(playout_.begin(), playout_.begin() + static_cast<std::ptrdiff_t>(size), 0);
    playout_frames_ = samplesPerChannel;
    AudioTransport* transport = transport_;
    if (!transport) return static_cast<std::int32_t>(samplesPerChannel);
    std::size_t out = 0;
    std::int64_t elapsed = 0, ntp = 0;
    if (transport->NeedMorePlayData(samplesPerChannel, 2 * channels, channels, playout_rate_, playout_.data(),
                                    out, &elapsed, &ntp) != 0)
        ZUV_RTC_LOG(Error, "RequestPlayoutData: NeedMorePlayData() failed");
    // The minimum keeps GetPlayoutData inside the requested block: an answer of 500 for 480
    // requested frames counts as 480. If the transport leaves the count untouched, the result is 0
    // frames.
    playout_frames_ = std::min(out, samplesPerChannel);
    return static_cast<std::int32_t>(playout_frames_);
}

// Copies the block left by the last RequestPlayoutData. The destination must hold frames *
// channels * 2 bytes, for example 1920 for 480 stereo frames.
std::int32_t AudioDeviceBuffer::GetPlayoutData(void* audioBuffer)
{
    std::memcpy(audioBuffer, playout_.data(), playout_frames_ * playout_channels_ * sizeof(std::int16_t));
    return static_cast<std::int32_t>(playout_frames_);
}

void AudioDeviceBuffer::SetLoopbackCapturing(bool on)
{
    if (AudioTransport* transport = transport_) transport->SetLoopbackCaptureEnabled(on);
}

void AudioDeviceBuffer::SetAINRMode(int mode)
{
    ZUV_RTC_LOG(Info, "SetAINRMode: " << this << " mode: " << mode);
    // Stored before the transport check, so a mode set without a transport still reaches the next
    // one registered.
    ainr_mode_ = mode;
    if (AudioTransport* transport = transport_)
        transport->SetAINRMode(mode);
    else
        ZUV_RTC_LOG(Error, "SetAINRMode: SetAINRMode fail, audio_transport_cb_ is null");
}

// Unlike the noise-reduction mode, this switch isn't stored: without a transport it is lost, and
// the caller has to repeat it after registration.
void AudioDeviceBuffer::SetAnalogGainController(bool disable)
{
    if (AudioTransport* transport = transport_)
        transport->SetAnalogGainController(disable);
    else
        ZUV_RTC_LOG(Error,
                    "SetAnalogGainController: SetAnalogGainController fail, audio_transport_cb_ is null");
}

void AudioDeviceBuffer::SetStreamAnalogLevel(int level)
{
    if (AudioTransport* transport = transport_)
        transport->SetStreamAnalogLevel(level);
    else
        ZUV_RTC_LOG(Error, "SetStreamAnalogLevel: SetStreamAnalogLevel fail, audio_transport_cb_ is null");
}

int AudioDeviceBuffer::RecommendedStreamAnalogLevel() const
{
    if (AudioTransport* transport = transport_) return transport->RecommendedStreamAnalogLevel();
    ZUV_RTC_LOG(
        Error,
        "RecommendedStreamAnalogLevel: RecommendedStreamAnalogLevel fail, audio_transport_cb_ is null");
    return -1;
}

void AudioDeviceBuffer::SetCaptureStoppedHandler(std::function<void()> handler)
{
    // An empty handler detaches. A call that has already copied the old handler may still run it
    // after this returns.
    std::lock_guard lock(handler_mutex_);
    capture_stopped_ = std::move(handler);
}

}  // namespace zuv::rtc::audio
