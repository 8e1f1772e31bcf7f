/*
 * Moves audio between the device callbacks, the processing module, the mixer and the senders in 10
 * ms blocks. Microphone blocks are resampled to the send format, mixed with pending computer
 * sound, processed, and then handed to the recorder, the speech feed and the senders. Playout runs
 * the other way: the mixer's output goes to the speech feed and the processing module, then
 * through an optional gate to the device and the recorder. The two directions meet in m_hold,
 * which gate() refills when it hears enough speech and the capture side counts down.
 * m_captureMutex and m_loopbackMutex are not recursive and are held only for short sections.
 */
#include "MeetingAudioTransport.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"

namespace zuv::rtc::audio {

using zuv::media::AudioFrame;

namespace {
// Shared by all transports in the process. Users load it once per block into a local, so the null
// test and the calls use the same pointer.
std::atomic<RecorderAudioFeed*> g_recorder{nullptr};

// Clamps instead of wrapping: 33000 becomes 32767, where a plain cast would give a loud negative
// sample.
std::int16_t saturate(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

void swapStereo(AudioFrame& f)
{
    if (f.channels != 2) return;
    for (std::size_t i = 0; i + 1 < f.samples.size(); i += 2) std::swap(f.samples[i], f.samples[i + 1]);
}

// Also true for a frame with no samples.
bool allZero(const AudioFrame& f)
{
    return std::all_of(f.samples.begin(), f.samples.end(), [](std::int16_t v) { return v == 0; });
}
}  // namespace

void SetRecorderAudioFeed(RecorderAudioFeed* feed)
{
    g_recorder = feed;
}

void SpeechExcitationFeed::ProcessCaptureFrame(const AudioFrame& frame)
{
    SpeechExcitation::GetInstance()->ProcessCaptureFrame(frame);
}

// Splits the pairs into two parallel lists; the ssrc at an index belongs to the frame at the same
// index.
void SpeechExcitationFeed::ProcessRenderFrames(const AudioMixer::MixedFrames& frames)
{
    std::vector<std::uint32_t> ssrcs;
    std::vector<AudioFrame> audio;
    for (const auto& [ssrc, frame] : frames) {
        ssrcs.push_back(ssrc);
        audio.push_back(frame);
    }
    SpeechExcitation::GetInstance()->ProcessRenderFrames(ssrcs, audio);
}

// frames counts samples per channel. The output is one 10 ms block in the target format: 48000 Hz
// stereo gives 480 per channel, 960 in all. Returns false if the converter cannot be configured or
// fails. in must not point into out.samples, which is rewritten first.
bool FrameResampler::Resample(const std::int16_t* in, std::size_t frames, int inChannels, int inRate,
                              int outChannels, int outRate, AudioFrame& out)
{
    out.sampleRate = outRate;
    out.channels = outChannels;
    out.samplesPerChannel = outRate / 100;
    const std::size_t outSamples = static_cast<std::size_t>(out.samplesPerChannel * outChannels);
    if (inRate == outRate && inChannels == outChannels) {
        // A block that is too long is cut and a short one is padded with zeros, so the output size
        // depends on the format alone.
        out.samples.assign(in, in + std::min(outSamples, frames * static_cast<std::size_t>(inChannels)));
        out.samples.resize(outSamples, 0);
        return true;
    }
    out.samples.assign(outSamples, 0);
    // Reconfigures only when a format changes. The new formats are stored after configure
    // succeeds, so a failed attempt is repeated on the next call.
    if (inRate != m_inRate || inChannels != m_inChannels || outRate != m_outRate ||
        outChannels != m_outChannels) {
        using F = zuv::audio::SampleConverter::Format;
        if (!m_converter.configure(inRate, inChannels, F::S16, outRate, outChannels, F::S16)) return false;
        m_inRate = inRate;
        m_inChannels = inChannels;
        m_outRate = outRate;
        m_outChannels = outChannels;
    }
    return m_converter.convert(in, static_cast<int>(frames), out.samples.data(), out.samplesPerChannel) >= 0;
}

// processing may be null and is not owned, so it must outlive the transport. The loopback buffer
// gets its full size here; later blocks are copied into it without resizing.
MeetingAudioTransport::MeetingAudioTransport(std::shared_ptr<AudioMixer> mixer, AudioProcessing* processing)
    : m_mixer(std::move(mixer)), m_processing(processing), m_loopback(kLoopbackBufferSamples, 0)
{
}

// Rounds up to the next step: send 48000 with device 44100 gives 44100, then 48000; send 16000
// with device 48000 gives 16000.
int MeetingAudioTransport::SendFormatRate(int sendRate, int deviceRate)
{
    const int r = std::min(sendRate, deviceRate);
    return r <= 8000 ? 8000 : r <= 16000 ? 16000 : r <= 32000 ? 32000 : 48000;
}

// SendToAudioSenders pushes under the same mutex, so once this returns no push to the replaced
// senders is still running. A block already past its format snapshot keeps the old rate and
// channel count.
void MeetingAudioTransport::UpdateAudioSenders(std::vector<AudioSender> senders, int sendSampleRate,
                                               std::size_t sendChannels)
{
    std::lock_guard lock(m_captureMutex);
    m_senders = std::move(senders);
    m_sendRate = sendSampleRate;
    m_sendChannels = sendChannels;
}

void MeetingAudioTransport::SetStereoChannelSwapping(bool enable)
{
    std::lock_guard lock(m_captureMutex);
    m_swap = enable;
}

void MeetingAudioTransport::processCapture(AudioFrame& frame, int delayMs, bool keyPressed, bool swap)
{
    if (m_processing) {
        // Delay and key state describe the coming frame, so they are set before ProcessStream. An
        // error there is only logged, and the frame continues down the path.
        m_processing->set_stream_delay_ms(delayMs);
        m_processing->set_stream_key_pressed(keyPressed);
        if (const int rc = m_processing->ProcessStream(frame); rc != 0)
            ZUV_RTC_LOG(Error, "ProcessStream: ProcessStream() error: " << rc);
    }
    if (swap) swapStereo(frame);
}

std::int32_t MeetingAudioTransport::RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples,
                                                            std::size_t, std::size_t nChannels,
                                                            std::uint32_t samplesPerSec,
                                                            std::uint32_t totalDelayMs, std::int32_t,
                                                            std::uint32_t, bool keyPressed,
                                                            std::uint32_t& newMicLevel, bool desktopAudioOnly)
{
    int sendRate;
    std::size_t sendChannels;
    bool swap;
    {
        // Copies the settings and lets go of the mutex, because SendToAudioSenders locks it again
        // at the end of this call.
        std::lock_guard lock(m_captureMutex);
        sendRate = m_sendRate;
        sendChannels = m_sendChannels;
        swap = m_swap;
    }
    AudioFrame frame;
    const int rate = SendFormatRate(sendRate, static_cast<int>(samplesPerSec));
    const int channels = static_cast<int>(std::min(sendChannels, nChannels));
    if (!audioSamples || nChannels == 0 ||
        !m_captureResampler.Resample(static_cast<const std::int16_t*>(audioSamples), nSamples,
                                     static_cast<int>(nChannels), static_cast<int>(samplesPerSec), channels,
                                     rate, frame))
        return 0;

    // Read once, so both mixing stages below agree even if the mode is switched during the block.
    const bool mode = m_loopbackMode;
    {
        std::lock_guard lock(m_loopbackMutex);
        // First stage, before processing: a quarter of the computer sound is added. A sample of
        // 30000 with loopback 16000 gives 34000, clamped to 32767. The block stays pending here,
        // so it is used again until the second stage takes it or a newer one replaces it.
        if (m_loopbackPending && mode) {
            if (m_settle > 0) --m_settle;
            const std::size_t n = std::min(frame.samples.size(), m_loopbackSize);
            for (std::size_t i = 0; i < n; ++i)
                frame.samples[i] = saturate(frame.samples[i] + m_loopback[i] / 4);
            if (m_hold > 0) --m_hold;
        }
    }
    processCapture(frame, static_cast<int>(totalDelayMs), keyPressed, swap);
    {
        std::lock_guard lock(m_loopbackMutex);
        if (m_loopbackPending && mode) {
            if (m_settle > 0) --m_settle;
            // Second stage, after processing, once both counters have run out. Settle drops twice
            // per call and hold once, so from 200 each, with a block pending throughout and gate()
            // leaving hold alone, settle ends on the 100th call and this mix first runs on the
            // 200th.
            if (m_hold < 1 && m_settle < 1) {
                const std::size_t n = std::min(frame.samples.size(), m_loopbackSize);
                for (std::size_t i = 0; i < n; ++i)
                    frame.samples[i] = static_cast<std::int16_t>(m_loopback[i] / 2 + frame.samples[i] / 2);
                m_loopbackPending = false;
            }
        }
    }
    if (auto* recorder = g_recorder.load(); recorder && recorder->IsRecording()) {
        if (frame.sampleRate == 48000) {
            recorder->RecordCapureAudioData(frame);
        } else {
            // The recorder takes 48000 Hz, so it gets a converted copy while the frame itself
            // stays at the send rate for the steps below.
            AudioFrame copy;
            if (m_recorderResampler.Resample(frame.samples.data(),
                                             static_cast<std::size_t>(frame.samplesPerChannel),
                                             frame.channels, frame.sampleRate, frame.channels, 48000, copy))
                recorder->RecordCapureAudioData(copy);
        }
    }
    if (auto* speech = m_speech.load()) speech->ProcessCaptureFrame(frame);
    // Read after processCapture, so the voice result includes this frame. It takes both a pressed
    // key and detected voice.
    m_typing = keyPressed && m_processing && m_processing->voice_detection_enabled() &&
               m_processing->voice_detected();
    newMicLevel = 0;
    SendToAudioSenders(frame, desktopAudioOnly);
    return 0;
}

// With mixIntoMicrophone the block is only parked for the next RecordedDataIsAvailable call;
// otherwise it is sent from here directly. Returns -1 for null data, no channels, samples that are
// not 16-bit, failed conversion or an oversized block.
std::int32_t MeetingAudioTransport::LoopbackDataIsAvailable(
    const void* audioSamples, std::size_t nFrames, std::size_t nBytesPerSample, std::size_t nChannels,
    std::uint32_t loopbackSamplesPerSec, std::uint32_t recordingSamplesPerSec, bool mixIntoMicrophone)
{
    if (!audioSamples || nChannels == 0 || nBytesPerSample != 2) return -1;
    int sendRate;
    std::size_t sendChannels;
    bool swap;
    {
        std::lock_guard lock(m_captureMutex);
        sendRate = m_sendRate;
        sendChannels = m_sendChannels;
        swap = m_swap;
    }
    AudioFrame frame;
    // Uses the recording rate, not the loopback rate, so that a parked block matches the
    // microphone frame it will be added to.
    const int rate = SendFormatRate(sendRate, static_cast<int>(recordingSamplesPerSec));
    const int channels = static_cast<int>(std::min(sendChannels, nChannels));
    if (!m_loopbackResampler.Resample(static_cast<const std::int16_t*>(audioSamples), nFrames,
                                      static_cast<int>(nChannels), static_cast<int>(loopbackSamplesPerSec),
                                      channels, rate, frame))
        return -1;
    if (mixIntoMicrophone) {
        // The buffer is never grown, so this check protects the copy below. A 10 ms stereo block
        // at 48000 Hz has 960 samples and fits easily.
        if (frame.samples.size() > kLoopbackBufferSamples) {
            ZUV_RTC_LOG(Error, "LoopbackDataIsAvailable: frame of "
                                   << frame.samples.size() << " samples refused, larger than the buffer");
            return -1;
        }
        std::lock_guard lock(m_loopbackMutex);
        // A newer block overwrites one that has not been used yet; nothing is queued.
        std::copy(frame.samples.begin(), frame.samples.end(), m_loopback.begin());
        m_loopbackSize = frame.samples.size();
        m_loopbackPending = true;
        return 0;
    }
    // Kept because processCapture changes the frame in place. While hold is above 0 the processed
    // block is sent; at 0 this copy goes out, without processing or channel swap. Processing runs
    // in both cases.
    AudioFrame unprocessed = frame;
    processCapture(frame, 10, false, swap);
    if (m_hold > 0) {
        --m_hold;
        SendToAudioSenders(frame, false);
    } else {
        SendToAudioSenders(unprocessed, false);
    }
    return 0;
}

void MeetingAudioTransport::SendToAudioSenders(AudioFrame& frame, bool desktopAudioOnly)
{
    // Held during the pushes, so a source must not call back into UpdateAudioSenders or
    // SetStereoChannelSwapping from pushFrame.
    std::lock_guard lock(m_captureMutex);
    if (m_senders.empty()) return;
    if (!desktopAudioOnly) {
        // The first sender is served last, after all the others.
        for (std::size_t i = 1; i < m_senders.size(); ++i)
            if (m_senders[i].source) m_senders[i].source->pushFrame(frame);
        if (m_senders[0].source) m_senders[0].source->pushFrame(frame);
        return;
    }
    for (const auto& sender : m_senders) {
        if (!sender.source) continue;
        AudioFrame copy = frame;
        // rfind with position 0 can only match at the start, so this tests for the prefix. Other
        // senders get a silent frame of the same size instead of none. The copy per sender keeps
        // this zeroing away from the next one.
        if (sender.streamId.rfind(kDesktopStreamPrefix, 0) != 0)
            std::fill(copy.samples.begin(), copy.samples.end(), 0);
        sender.source->pushFrame(copy);
    }
}

// Decides whether the remote mix is heard while loopback mode is on. Hold is only set here; the
// capture side counts it down, so 200 frames last about two seconds at one step per 10 ms block.
// Audio is silenced in place once hold reaches 0.
void MeetingAudioTransport::gate(AudioFrame& mixed)
{
    const std::size_t frames = static_cast<std::size_t>(mixed.samplesPerChannel);
    const std::int16_t* mono = mixed.samples.data();
    if (mixed.channels > 1) {
        m_mono.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t at = i * static_cast<std::size_t>(mixed.channels);
            // Averages the first two channels. The sum is computed as int, so 32767 + 32767 does
            // not overflow before the division.
            m_mono[i] = static_cast<std::int16_t>((mixed.samples[at] + mixed.samples[at + 1]) / 2);
        }
        mono = m_mono.data();
    }
    for (const auto& chunk : m_vad.Process(mono, frames, mixed.sampleRate))
        m_histogram.Update(chunk.rms, chunk.probability);
    if (m_histogram.AudioContent() >= 2.0) m_hold = kLoopbackHoldFrames;
    // Comes after the refill and overrides it: a fully silent mix closes the gate at once, and the
    // next audible one stays muted until the histogram again reaches 2.0.
    if (allZero(mixed))
        m_hold = 0;
    else if (m_hold == 0)
        std::fill(mixed.samples.begin(), mixed.samples.end(), 0);
}

// nSamples counts samples per channel. At most one 10 ms block is delivered; nSamplesOut tells how
// much was written, and the rest of a larger buffer is left untouched.
std::int32_t MeetingAudioTransport::NeedMorePlayData(std::size_t nSamples, std::size_t, std::size_t nChannels,
                                                     std::uint32_t samplesPerSec, void* audioSamples,
                                                     std::size_t& nSamplesOut, std::int64_t* elapsedTimeMs,
                                                     std::int64_t* ntpTimeMs)
{
    const int rate = static_cast<int>(samplesPerSec);
    const int channels = static_cast<int>(nChannels);
    if (m_mixer)
        m_mixer->Mix(rate, channels, m_mixed, &m_mixedSources);
    else
        m_mixed = AudioFrame::silence(rate, channels, rate / 100);
    if (elapsedTimeMs) *elapsedTimeMs = -1;
    if (ntpTimeMs) *ntpTimeMs = -1;
    if (auto* speech = m_speech.load()) speech->ProcessRenderFrames(m_mixedSources);
    const std::atomic<bool>* silence = m_playoutSilence.load();
    // Read once, so the block given to the processing module and the one given to the device are
    // silenced together.
    const bool silent = silence && silence->load();
    if (m_processing)
        m_processing->ProcessReverseStream(
            silent ? AudioFrame::silence(m_mixed.sampleRate, m_mixed.channels, m_mixed.samplesPerChannel) : m_mixed);
    // gate() rewrites m_mixed, so the device and the recorder get gated audio, while the speech
    // feed and the processing module above have already had the ungated mix.
    if (m_loopbackMode) gate(m_mixed);
    // n is per channel, hence the factor nChannels in the byte counts: 480 stereo samples take
    // 1920 bytes.
    const std::size_t n = std::min(nSamples, static_cast<std::size_t>(m_mixed.samplesPerChannel));
    if (silent)
        std::memset(audioSamples, 0, n * nChannels * sizeof(std::int16_t));
    else
        std::memcpy(audioSamples, m_mixed.samples.data(), n * nChannels * sizeof(std::int16_t));
    nSamplesOut = n;
    if (auto* recorder = g_recorder.load(); recorder && recorder->IsRecording())
        recorder->RecordPlayoutAudioData(m_mixed);
    return 0;
}

// Mixes into a local frame and copies it out, leaving m_mixed, the gate, the speech feed, the
// processing module and the recorder alone. No count is returned, so a caller asking for more than
// 10 ms is not told that the tail was not written.
void MeetingAudioTransport::PullRenderData(int, int sampleRate, std::size_t nChannels, std::size_t nFrames,
                                           void* audioData, std::int64_t* elapsedTimeMs,
                                           std::int64_t* ntpTimeMs)
{
    AudioFrame mixed;
    if (m_mixer)
        m_mixer->Mix(sampleRate, static_cast<int>(nChannels), mixed);
    else
        mixed = AudioFrame::silence(sampleRate, static_cast<int>(nChannels), sampleRate / 100);
    const std::size_t n = std::min(nFrames, static_cast<std::size_t>(mixed.samplesPerChannel));
    std::memcpy(audioData, mixed.samples.data(), n * nChannels * sizeof(std::int16_t));
    if (elapsedTimeMs) *elapsedTimeMs = -1;
    if (ntpTimeMs) *ntpTimeMs = -1;
}

void MeetingAudioTransport::SetLoopbackCaptureEnabled(bool enabled)
{
    m_loopbackMode = enabled;
    if (enabled) {
        // Starting hold at the full count leaves the gate open at first, until it runs down or a
        // silent mix clears it.
        m_hold = kLoopbackHoldFrames;
        m_settle = kLoopbackHoldFrames;
    }
}

// Only passes a hint to the processing module; this class does not zero or stop the captured
// frames because of it.
void MeetingAudioTransport::SetMicDataMuted(bool muted)
{
    if (m_processing) m_processing->SetMicMutedHint(muted);
}

std::int32_t MeetingAudioTransport::SetAINRMode(int mode)
{
    if (!m_processing) {
        ZUV_RTC_LOG(Error, "SetAINRMode: SetAINRMode fail, audio_processing_ is null");
        return -1;
    }
    m_processing->SetAINRMode(mode);
    return 0;
}

void MeetingAudioTransport::SetAnalogGainController(bool disable)
{
    if (!m_processing) {
        ZUV_RTC_LOG(Error,
                    "SetAnalogGainController: SetAnalogGainController fail, audio_processing_ is null");
        return;
    }
    // The flag is inverted: enabled equal to disable means the state is the opposite of the
    // request. Enabled with disable true switches it off; already off with disable true does
    // nothing.
    if (m_processing->analog_gain_controller_enabled() == disable) {
        ZUV_RTC_LOG(
            Info, "SetAnalogGainController: change audio_processing analog_gain_controller to " << !disable);
        m_processing->set_analog_gain_controller_enabled(!disable);
    }
}

void MeetingAudioTransport::SetStreamAnalogLevel(int level)
{
    if (!m_processing) {
        ZUV_RTC_LOG(Error, "SetStreamAnalogLevel: SetStreamAnalogLevel fail, audio_processing_ is null");
        return;
    }
    m_processing->set_stream_analog_level(level);
}

// -1 means there is no processing module, so callers must not apply it as a level.
int MeetingAudioTransport::RecommendedStreamAnalogLevel() const
{
    if (!m_processing) {
        ZUV_RTC_LOG(
            Error,
            "RecommendedStreamAnalogLevel: RecommendedStreamAnalogLevel fail, audio_processing_ is null");
        return -1;
    }
    return m_processing->recommended_stream_analog_level();
}

}  // namespace zuv::rtc::audio
