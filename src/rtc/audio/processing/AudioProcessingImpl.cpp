/*
 * Runs the voice processing chain on 10 ms frames. ProcessStream brings a capture frame to a
 * processing rate, removes echo and noise in split bands, detects voice, howling and typing,
 * applies gain and writes the result back into the frame; ProcessReverseStream feeds the played
 * audio to the echo canceller. Capture and render each work under their own mutex, and whatever
 * replaces the canceller or the processing rate takes both, so either lock is enough to use them.
 * The first capture frame creates the parts that depend on the format.
 */
#include "AudioProcessingImpl.h"

#include <algorithm>
#include <cstdlib>

#include "AudioBuffer.h"
#include "GainControl.h"
#include "HighPassFilter.h"
#include "NoiseSuppressor.h"
#include "TypingDetection.h"
#include "VoiceDetection.h"
#include "platform/audio/SampleConverter.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/echo_canceller/EchoCanceller3.h"
#include "rtc/audio/howling/HowlingDetector.h"

namespace zuv::rtc::audio {

using zuv::media::AudioFrame;
using SampleFormat = zuv::audio::SampleConverter::Format;

namespace {

// Rounds up to the next rate AudioBuffer supports: 8000 becomes 16000, 24000 becomes 32000 and
// 44100 becomes 48000.
int ProcessingRate(int rate)
{
    return rate <= 16000 ? 16000 : rate <= 32000 ? 32000 : 48000;
}

bool ValidFrame(const AudioFrame& frame, int& error)
{
    if (frame.sampleRate < 8000 || frame.sampleRate > 48000 || frame.sampleRate % 100 != 0) {
        error = AudioProcessingImpl::kBadSampleRateError;
        return false;
    }
    if (frame.channels < 1 || frame.channels > AudioProcessingImpl::kMaxChannels) {
        error = AudioProcessingImpl::kBadNumberChannelsError;
        return false;
    }
    // The later copies rely on this exact size: 44100 Hz stereo must bring 441 samples per channel
    // and 882 in all.
    if (frame.samplesPerChannel != frame.sampleRate / 100 ||
        frame.samples.size() != static_cast<size_t>(frame.samplesPerChannel * frame.channels)) {
        error = AudioProcessingImpl::kBadDataLengthError;
        return false;
    }
    return true;
}

// Interleaved 16-bit at the buffer's rate into the buffer's channels.
void Deinterleave(const std::int16_t* in, zuv::audio::AudioBuffer& buffer)
{
    const size_t channels = buffer.num_channels();
    for (size_t c = 0; c < channels; ++c) {
        float* out = buffer.channel(c);
        for (size_t i = 0; i < buffer.num_frames(); ++i) out[i] = in[i * channels + c];
    }
}

void Interleave(const zuv::audio::AudioBuffer& buffer, std::int16_t* out)
{
    const size_t channels = buffer.num_channels();
    for (size_t c = 0; c < channels; ++c) {
        const float* in = buffer.channel(c);
        for (size_t i = 0; i < buffer.num_frames(); ++i) {
            // Clamping comes first, so the half added next cannot leave the 16-bit range: 32767.5
            // is cut back to 32767. The cast cuts toward zero, hence the signed half: 2.5 becomes
            // 3 and -2.5 becomes -3.
            const float v = std::clamp(in[i], -32768.f, 32767.f);
            out[i * channels + c] = static_cast<std::int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
        }
    }
}

// Converts one frame; a converter still filling its delay line gives fewer frames, the rest is
// silence.
void Convert(zuv::audio::SampleConverter& converter, const std::int16_t* in, int in_frames,
             std::vector<std::int16_t>& out, int out_frames, size_t channels)
{
    out.assign(static_cast<size_t>(out_frames) * channels, 0);
    const int got = converter.convert(in, in_frames, out.data(), out_frames);
    if (got > 0 && got < out_frames) {
        // Keep the delivered samples at the end so the stream stays continuous.
        const size_t have = static_cast<size_t>(got) * channels;
        // With 300 of 480 mono samples delivered, they move to 180..479 and the first 180 become
        // silence. The ranges overlap, so the move has to run from the back.
        std::move_backward(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(have), out.end());
        std::fill(out.begin(), out.end() - static_cast<std::ptrdiff_t>(have), 0);
    }
}

std::unique_ptr<zuv::audio::SampleConverter> MakeConverter(int in_rate, int out_rate, size_t channels)
{
    auto converter = std::make_unique<zuv::audio::SampleConverter>();
    if (!converter->configure(in_rate, static_cast<int>(channels), SampleFormat::S16, out_rate,
                              static_cast<int>(channels), SampleFormat::S16))
        return nullptr;
    return converter;
}

}  // namespace

// Creates the gain control, voice detection and typing detection, which is why later methods use
// them without a null check. High-pass, noise suppression and echo cancellation wait for the first
// capture frame.
AudioProcessingImpl::AudioProcessingImpl(const AudioProcessingConfig& config) : config_(config)
{
    std::scoped_lock lock(capture_mutex_, render_mutex_);
    InitializeComponents();
}

AudioProcessingImpl::~AudioProcessingImpl() = default;

void AudioProcessingImpl::ApplyConfig(const AudioProcessingConfig& config)
{
    std::scoped_lock lock(capture_mutex_, render_mutex_);
    // Compared before config_ is overwritten. The canceller is rebuilt only if its own settings
    // changed, since a rebuild throws away what it has learned.
    const bool echo_changed =
        config.echo_canceller != config_.echo_canceller ||
        config.echo_canceller_setup_specific_config != config_.echo_canceller_setup_specific_config;
    config_ = config;
    InitializeComponents();
    if (echo_changed) InitializeEchoCanceller();
}

AudioProcessingConfig AudioProcessingImpl::GetConfig() const
{
    std::lock_guard lock(capture_mutex_);
    return config_;
}

float AudioProcessingImpl::NoiseFloorDb() const
{
    // The mode indexes the floor table, so it must stay within the 0 to 3 that SetAINRMode lets
    // through.
    const int mode = ainr_mode_.load();
    return config_.ai_noise_reduction ? kAinrFloorDb[mode] : kNoiseSuppressionFloorDb;
}

// Capture lock (and render lock) held.
void AudioProcessingImpl::InitializeComponents()
{
    const auto& h = config_.howling_detection;
    // Rebuilt on every configuration change, so the detector's history starts again even if its
    // own settings are the same. The gain, voice and typing parts below are kept and merely
    // updated.
    howling_.reset();
    if (h.enabled) {
        // An unknown type ends the process, but only while the detector is enabled.
        if (h.type < 0 || h.type > 2) {
            ZUV_RTC_LOG(Error, "Check failed: unreachable howling detector type " << h.type);
            std::abort();
        }
        howling_ = std::make_unique<HowlingDetector>(h.type, processing_rate_ ? processing_rate_ : 48000,
                                                     std::max<size_t>(capture_channels_, 1),
                                                     std::max<size_t>(capture_channels_, 1));
    }
    zuv::audio::GainControl::Config gc;
    gc.target_level_dbfs = config_.gain_controller1.target_level_dbfs;
    gc.compression_gain_db = config_.gain_controller1.compression_gain_db;
    gc.enable_limiter = config_.gain_controller1.enable_limiter;
    gc.analog_gain_controller = config_.gain_controller1.enable_analog_gain_controller;
    if (!gain_)
        gain_ = std::make_unique<zuv::audio::GainControl>(gc);
    else
        gain_->SetConfig(gc);
    // Passes on a mute hint that may have arrived before this configuration.
    gain_->SetMicMuted(mic_muted_.load());
    if (!vad_) vad_ = std::make_unique<zuv::audio::VoiceDetection>();
    vad_->SetStrict(config_.ai_voice_activity);
    if (!typing_detection_) typing_detection_ = std::make_unique<zuv::audio::TypingDetection>();
    // Without a capture buffer the channel and band counts these two need are not known yet.
    if (capture_) {
        if (!high_pass_) high_pass_ = std::make_unique<zuv::audio::HighPassFilter>(capture_channels_);
        if (!noise_)
            noise_ = std::make_unique<zuv::audio::NoiseSuppressor>(capture_channels_, capture_->num_bands(),
                                                                   NoiseFloorDb());
        else
            noise_->SetFloorDb(NoiseFloorDb());
    }
}

// Both locks held.
void AudioProcessingImpl::InitializeEchoCanceller()
{
    echo_.reset();
    echo_statistics_ = {};
    // Needs the capture format, so before the first capture frame a configured canceller stays
    // absent; InitializeCapture calls here again once the format is known.
    if (!config_.echo_canceller || !capture_) return;
    const zuv::aec3::EchoCanceller3Config echo_config =
        config_.echo_canceller_setup_specific_config
            ? zuv::aec3::EchoCanceller3::CreateDefaultConfig(render_channels_, capture_channels_)
            : zuv::aec3::EchoCanceller3Config{};
    echo_ = std::make_unique<zuv::aec3::EchoCanceller3>(echo_config, processing_rate_, render_channels_,
                                                        capture_channels_);
}

// Both locks held.
void AudioProcessingImpl::InitializeCapture(int rate, size_t channels)
{
    // The rates, channel count and buffer are set first because the filters, InitializeComponents
    // and InitializeEchoCanceller all read them.
    capture_rate_ = rate;
    processing_rate_ = ProcessingRate(rate);
    capture_channels_ = channels;
    capture_ = std::make_unique<zuv::audio::AudioBuffer>(processing_rate_, channels);
    capture_in_.reset();
    capture_out_.reset();
    if (processing_rate_ != rate) {
        capture_in_ = MakeConverter(rate, processing_rate_, channels);
        capture_out_ = MakeConverter(processing_rate_, rate, channels);
    }
    high_pass_ = std::make_unique<zuv::audio::HighPassFilter>(channels);
    noise_ = std::make_unique<zuv::audio::NoiseSuppressor>(channels, capture_->num_bands(), NoiseFloorDb());
    vad_->Reset();
    vad_->SetStrict(config_.ai_voice_activity);
    InitializeComponents();
    // The render side follows the new processing rate.
    render_.reset();
    // With the render buffer gone, the next ProcessReverseStream builds one at the new processing
    // rate.
    render_rate_ = 0;
    InitializeEchoCanceller();
}

int AudioProcessingImpl::ProcessStream(AudioFrame& frame)
{
    int error = kNoError;
    if (!ValidFrame(frame, error)) return error;
    const size_t channels = static_cast<size_t>(frame.channels);
    // The format is written only here, on the capture thread, so the look needs no lock.
    if (frame.sampleRate != capture_rate_ || channels != capture_channels_) {
        // Both locks, because the render thread may be using the canceller that this replaces.
        // They are released before the capture lock is taken alone for the frame itself.
        std::scoped_lock both(capture_mutex_, render_mutex_);
        InitializeCapture(frame.sampleRate, channels);
    }
    std::lock_guard lock(capture_mutex_);
    zuv::audio::AudioBuffer& buffer = *capture_;
    if (capture_in_) {
        Convert(*capture_in_, frame.samples.data(), frame.samplesPerChannel, converted_,
                static_cast<int>(buffer.num_frames()), channels);
        Deinterleave(converted_.data(), buffer);
    } else {
        Deinterleave(frame.samples.data(), buffer);
    }

    // Taken and cleared at once, so a level change is reported to the canceller for one frame
    // only.
    const bool level_change = level_change_;
    level_change_ = false;
    // Looks at the full-band signal, so it runs before the split and before any filter has touched
    // the bands.
    if (echo_) echo_->AnalyzeCapture(buffer);
    buffer.SplitIntoFrequencyBands();
    // Filters the lowest band only, the one that holds the low frequencies.
    if (config_.high_pass_filter)
        for (size_t c = 0; c < channels; ++c) high_pass_->Process(c, buffer.split_band(c, 0), 160);
    if (echo_) {
        // A delay is handed over once, with the first frame after set_stream_delay_ms. The flag is
        // cleared below even without a canceller, so an old delay is not kept for one created
        // later.
        if (delay_set_) echo_->SetAudioBufferDelay(stream_delay_ms_);
        echo_->SetLowFrequencyMuteHold(true);
        echo_->ProcessCapture(&buffer, level_change);
        const auto metrics = echo_->GetMetrics();
        echo_statistics_ = {metrics.echo_return_loss, metrics.echo_return_loss_enhancement, metrics.delay_ms};
    }
    delay_set_ = false;
    if (config_.noise_suppression) noise_->Process(buffer);
    // Without voice detection the howling detector is told there is voice, which keeps its
    // low-frequency test off, while voice_ and the typing detector get false.
    bool voice = true;
    if (config_.voice_detection) voice = vad_->Process(buffer.split_band(0, 0), 160);
    voice_ = config_.voice_detection && voice;
    if (howling_) howling_->ProcessCapture(buffer, voice);
    typing_ = typing_detection_->Process(key_pressed_, config_.voice_detection && voice);
    const bool agc = config_.gain_controller1.enabled;
    if (agc) {
        // Without the detector the level follows every frame above silence.
        const float level = config_.voice_detection ? vad_->level_db() : 0.f;
        // Measures on the split bands here; the gain itself is applied to the full band, so
        // Process waits until after the merge.
        gain_->Analyze(config_.voice_detection && vad_->active(), level, buffer);
    }
    buffer.MergeFrequencyBands();
    if (agc) gain_->Process(buffer);

    if (capture_out_) {
        interleaved_.resize(buffer.num_frames() * channels);
        Interleave(buffer, interleaved_.data());
        Convert(*capture_out_, interleaved_.data(), static_cast<int>(buffer.num_frames()), converted_,
                frame.samplesPerChannel, channels);
        // Convert sized converted_ to samplesPerChannel * channels, which ValidFrame has matched
        // to the frame, so the copy fits exactly.
        std::copy(converted_.begin(), converted_.end(), frame.samples.begin());
    } else {
        Interleave(buffer, frame.samples.data());
    }
    return kNoError;
}

int AudioProcessingImpl::ProcessReverseStream(const AudioFrame& frame)
{
    int error = kNoError;
    if (!ValidFrame(frame, error)) return error;
    const size_t channels = static_cast<size_t>(frame.channels);
    // Written only here, on the render thread. The canceller is rebuilt for a new reference
    // channel count.
    if (channels != render_frame_channels_) {
        // Rebuilding the canceller affects the capture thread as well, hence both locks. Dropping
        // render_ makes the code below create a buffer with the new channel count.
        std::scoped_lock both(capture_mutex_, render_mutex_);
        render_frame_channels_ = channels;
        render_channels_ = channels;
        render_.reset();
        InitializeEchoCanceller();
    }
    // The capture lock is not needed here, so feeding the reference does not wait for a capture
    // frame in progress.
    std::lock_guard lock(render_mutex_);
    // Nothing uses the reference without a canceller, so the frame is accepted and ignored.
    if (!echo_ || processing_rate_ == 0) return kNoError;
    // Built on first use and again when the render rate changes. A converter is made only if the
    // rates differ: 44100 Hz playout with 48000 Hz processing needs one, 48000 Hz does not.
    if (!render_ || frame.sampleRate != render_rate_) {
        render_rate_ = frame.sampleRate;
        render_ = std::make_unique<zuv::audio::AudioBuffer>(processing_rate_, channels);
        render_in_.reset();
        if (render_rate_ != processing_rate_) render_in_ = MakeConverter(render_rate_, processing_rate_, channels);
    }
    if (render_in_) {
        Convert(*render_in_, frame.samples.data(), frame.samplesPerChannel, render_converted_,
                static_cast<int>(render_->num_frames()), channels);
        Deinterleave(render_converted_.data(), *render_);
    } else {
        Deinterleave(frame.samples.data(), *render_);
    }
    render_->SplitIntoFrequencyBands();
    echo_->AnalyzeRender(*render_);
    return kNoError;
}

void AudioProcessingImpl::set_stream_delay_ms(int delay)
{
    std::lock_guard lock(capture_mutex_);
    // 750 is stored as 500 and -20 as 0.
    stream_delay_ms_ = std::clamp(delay, 0, 500);
    delay_set_ = true;
}

void AudioProcessingImpl::set_stream_key_pressed(bool pressed)
{
    std::lock_guard lock(capture_mutex_);
    key_pressed_ = pressed;
}

bool AudioProcessingImpl::voice_detection_enabled() const
{
    std::lock_guard lock(capture_mutex_);
    return config_.voice_detection;
}

void AudioProcessingImpl::SetAINRMode(int mode)
{
    ZUV_RTC_LOG(Info, "SetAINRMode: ainr mode: " << mode);
    // A mode out of range is logged but ignored, and the previous one stays in force.
    if (mode < 0 || mode > 3) return;
    ainr_mode_ = mode;
    std::lock_guard lock(capture_mutex_);
    // If no suppressor exists yet, the stored mode takes effect when the first capture frame
    // creates it.
    if (noise_) noise_->SetFloorDb(NoiseFloorDb());
}

void AudioProcessingImpl::SetMicMutedHint(bool muted)
{
    // Stored as well as forwarded, because InitializeComponents hands the value to the gain
    // control again on each configuration change.
    mic_muted_ = muted;
    std::lock_guard lock(capture_mutex_);
    gain_->SetMicMuted(muted);
}

bool AudioProcessingImpl::analog_gain_controller_enabled() const
{
    std::lock_guard lock(capture_mutex_);
    return config_.gain_controller1.enable_analog_gain_controller;
}

void AudioProcessingImpl::set_analog_gain_controller_enabled(bool enabled)
{
    // Takes no lock here, since GetConfig and ApplyConfig each take their own. As the echo
    // settings are unchanged the canceller survives, but an enabled howling detector is rebuilt.
    AudioProcessingConfig config = GetConfig();
    config.gain_controller1.enable_analog_gain_controller = enabled;
    ApplyConfig(config);
}

void AudioProcessingImpl::set_stream_analog_level(int level)
{
    std::lock_guard lock(capture_mutex_);
    // Counts as a change only against an earlier level of 0 or more: reports of 120, 120 and 130
    // set the flag at the third. It stays set until the next capture frame.
    if (last_analog_level_ >= 0 && level != last_analog_level_) level_change_ = true;
    last_analog_level_ = level;
    gain_->set_stream_analog_level(level);
}

int AudioProcessingImpl::recommended_stream_analog_level() const
{
    std::lock_guard lock(capture_mutex_);
    return gain_->recommended_stream_analog_level();
}

void AudioProcessingImpl::SetCaptureAudioState(int code)
{
    capture_state_ = code;
    std::lock_guard lock(capture_mutex_);
    if (echo_) echo_->SetCaptureAudioState(code);
}

bool AudioProcessingImpl::howling_detector_present() const
{
    std::lock_guard lock(capture_mutex_);
    return howling_ != nullptr;
}

bool AudioProcessingImpl::echo_canceller_present() const
{
    std::lock_guard lock(capture_mutex_);
    return echo_ != nullptr;
}

EchoStatistics AudioProcessingImpl::echo_statistics() const
{
    std::lock_guard lock(capture_mutex_);
    // Figures from the last frame the canceller processed; a rebuild or removal resets them.
    return echo_statistics_;
}

std::optional<zuv::aec3::EchoCanceller3Config> AudioProcessingImpl::EchoCancellerConfigForTest() const
{
    std::lock_guard lock(capture_mutex_);
    if (!echo_) return std::nullopt;
    return echo_->ConfigForTest();
}

float AudioProcessingImpl::noise_suppression_floor_db() const
{
    std::lock_guard lock(capture_mutex_);
    // 0 means that suppression is off; otherwise this is the floor that the current mode selects,
    // even before a suppressor exists.
    return config_.noise_suppression ? NoiseFloorDb() : 0.f;
}

float AudioProcessingImpl::digital_gain_db() const
{
    std::lock_guard lock(capture_mutex_);
    return gain_->digital_gain_db();
}

}  // namespace zuv::rtc::audio
