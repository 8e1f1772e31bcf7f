/*
 * Captures loopback sound through PulseAudio and hands it to a LoopbackCaptureSink in fixed-size
 * blocks. The stream callback pushes float samples into m_capture, and a worker thread in run()
 * pulls 16-bit blocks out and calls the sink. Control calls go in the order Init, InitRecording,
 * StartRecording, StopRecording, Terminate and take m_mutex; the callbacks and the worker share
 * state with them through atomics and m_stopEvent instead.
 */
#include "LoopbackAudioCapturerPulse.h"

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

namespace {
constexpr int kStopWaitMs = 2000;
}

LoopbackAudioCapturerPulse::LoopbackAudioCapturerPulse() : m_pulse("ZUVMeeting loopback")
{
    // While no stream is open m_deviceIndex is UINT32_MAX, so removals of ordinary sources do not
    // match. m_removed is set before m_alive drops, so a worker that ends because of m_alive
    // already sees the removal when it leaves its loop.
    m_pulse.setDeviceEventCallback([this](zuv::audio::DeviceEvent event, std::uint32_t index) {
        if (event == zuv::audio::DeviceEvent::SourceRemoved && index == m_deviceIndex.load()) {
            ZUV_RTC_LOG(Warning, "LoopbackAudioCapturerPulse: loopback device removed");
            m_removed = true;
            m_alive = 0;
            m_capture.wake();
        }
    });
}

LoopbackAudioCapturerPulse::~LoopbackAudioCapturerPulse()
{
    // Terminate refuses to disconnect while m_recording is set, so recording stops first.
    StopRecording();
    Terminate();
}

std::int32_t LoopbackAudioCapturerPulse::Init(int channels)
{
    ZUV_RTC_LOG(Info, "Init: init status:" << m_initialized << ", channels:" << channels);
    std::lock_guard lock(m_mutex);
    m_requestedChannels = channels;
    if (m_initialized) return 0;
    if (!m_pulse.connect()) {
        ZUV_RTC_LOG(Error, "Init: cannot reach the sound server: " << m_pulse.lastError());
        return -1;
    }
    m_initialized = true;
    return 0;
}

std::int32_t LoopbackAudioCapturerPulse::Terminate()
{
    if (!m_initialized) return 0;
    if (m_recording) {
        ZUV_RTC_LOG(Error, "Terminate: Recording must be stopped");
        return -1;
    }
    std::lock_guard lock(m_mutex);
    m_pulse.disconnect();
    m_initialized = false;
    return 0;
}

std::int32_t LoopbackAudioCapturerPulse::InitRecording(const std::string& source)
{
    ZUV_RTC_LOG(Info, "InitRecording: " << source);
    std::lock_guard lock(m_mutex);
    m_source = source;
    // After a removal the worker stays joinable until StopRecording joins it; a new session is
    // refused until then.
    if (m_recording || (m_worker.joinable() && m_removed)) return -1;
    if (m_recordingInitialized) return 0;
    if (!m_initialized) return -1;
    const bool unmuted = m_pulse.setSourceMute(source, false);
    ZUV_RTC_LOG(Info, "InitRecording: unmute result: " << (unmuted ? 0 : -1));
    const auto info = m_pulse.sourceInfo(source);
    if (!info) return -1;
    if (info->channels > 64) {
        ZUV_RTC_LOG(Error, "InitRecording: Too many channels on input device (mChannelsPerFrame = "
                               << info->channels << ")");
        return -1;
    }
    // Two channels need both a request for two and a source with more than one: a 6-channel source
    // gives 2, a mono source gives 1. The lowered request below lasts until the next Init.
    m_channels = info->channels > 1 && m_requestedChannels == 2 ? 2 : 1;
    if (m_channels == 1 && m_requestedChannels == 2) {
        m_requestedChannels = 1;
        ZUV_RTC_LOG(Verbose, "InitRecording: Stereo recording unavailable on this device");
    }
    if (!m_capture.configure(info->sampleRate, info->channels, m_channels)) {
        ZUV_RTC_LOG(Error, "InitRecording: Input IO block size ("
                               << info->channels * info->sampleRate / 100 * 2
                               << ") is larger than ring buffer (" << CapturePath::kRingSamples << ")");
        return -1;
    }
    // Twenty milliseconds of 4-byte float samples: 2 channels at 48000 Hz give 2 * 960 * 4 = 7680
    // bytes. The rate is divided first, so 44100 Hz counts as 44 frames per millisecond, 880 in
    // all.
    m_fragmentBytes = static_cast<std::uint32_t>(info->channels * (info->sampleRate / 1000 * 20) * 4);
    m_capture.flush();
    m_alive = 1;
    m_removed = false;
    m_stopRequested = false;
    m_recordingInitialized = true;
    return 0;
}

bool LoopbackAudioCapturerPulse::RecordingIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_recordingInitialized;
}

std::int32_t LoopbackAudioCapturerPulse::StartRecording(LoopbackCaptureSink* sink)
{
    ZUV_RTC_LOG(Info, "StartRecording");
    std::lock_guard lock(m_mutex);
    m_sink = sink;
    if (!m_recordingInitialized) return -1;
    if (m_recording) return 0;
    if (!m_initialized) {
        ZUV_RTC_LOG(Error, "StartRecording: Recording worker thread has not been started");
        return -1;
    }
    m_worker = StartWorker("CaptureWorkerThread", [this] { run(); });
    const auto format =
        m_pulse.openCaptureStream(m_source, m_capture.deviceRate(), m_capture.deviceChannels(),
                                  m_fragmentBytes, [this](const float* samples, std::size_t frames) {
                                      // Stop handshake: the first callback after the request
                                      // clears the flag and posts once, which releases
                                      // StopRecording. Blocks that arrive before m_recording is
                                      // set below are dropped.
                                      if (m_stopRequested.exchange(false)) {
                                          m_stopEvent.post();
                                          return;
                                      }
                                      if (m_recording) m_capture.push(samples, frames);
                                  });
    if (!format) {
        ZUV_RTC_LOG(Error,
                    "StartRecording: Error in AudioDeviceStart(" << m_source << "): " << m_pulse.lastError());
        return -1;
    }
    m_deviceIndex = format->deviceIndex;
    m_recording = true;
    return 0;
}

std::int32_t LoopbackAudioCapturerPulse::StopRecording()
{
    ZUV_RTC_LOG(Info, "StopRecording");
    std::unique_lock lock(m_mutex);
    if (!m_recordingInitialized) return 0;
    if (m_recording && m_alive) {
        // Discards a late post left by an earlier stop that timed out, which would otherwise end
        // this wait at once.
        m_stopEvent.drain();
        m_recording = false;
        m_stopRequested = true;
        lock.unlock();
        if (!m_stopEvent.wait(kStopWaitMs))
            ZUV_RTC_LOG(Warning,
                        "StopRecording: Timed out stopping the capture IOProc.We may have failed to detect "
                        "a device removal.");
        lock.lock();
        // After a timeout the flag is still set and would swallow the next session's first block.
        m_stopRequested = false;
        ZUV_RTC_LOG(Info, "StopRecording: Recording stopped (input device)");
    } else {
        ZUV_RTC_LOG(Info, "StopRecording: Recording uninitialized (input device)");
    }
    m_pulse.closeCaptureStream();
    m_deviceIndex = UINT32_MAX;
    m_alive = 0;
    m_capture.wake();
    // The worker may be inside the sink, and a sink that asks RecordingIsInitialized needs
    // m_mutex, so joining with the lock held could hang.
    lock.unlock();
    if (m_worker.joinable()) m_worker.join();
    lock.lock();
    m_recordingInitialized = false;
    m_recording = false;
    return 0;
}

void LoopbackAudioCapturerPulse::run()
{
    std::int16_t block[CapturePath::kBlockFrames * 2];
    for (;;) {
        const auto result = m_capture.pull(block, m_alive);
        if (result == CapturePath::Pull::End) break;
        if (result == CapturePath::Pull::Short) continue;
        if (auto* sink = m_sink.load())
            sink->OnLoopbackData(block,
                                 static_cast<std::size_t>(m_capture.outChannels()) *
                                     CapturePath::kBlockFrames * sizeof(std::int16_t),
                                 static_cast<std::size_t>(m_capture.outChannels()), CapturePath::kRate);
    }
    // Sent after the loop, so no data call from this worker follows the removal notice.
    if (m_removed)
        if (auto* sink = m_sink.load()) sink->OnLoopbackDeviceRemoved();
}

}  // namespace zuv::rtc::audio
