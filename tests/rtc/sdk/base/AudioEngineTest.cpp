// The media engine's audio road: the published microphone reaches its source through the
// processing module; remote audio tracks are mixed for playout under their ssrcs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "rtc/audio/audio_device/AudioDevicePulse.h"
#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/sdk/base/AudioEngine.h"
#include "rtc/sdk/base/ZuvAdmManager.h"

using namespace zuv::rtc;
using zuv::media::AudioFrame;
using zuv::webrtc::MediaKind;

namespace {

// Keeps a copy of each delivered frame in order, so a test can check both how many came and what
// the last one held.
class Collect : public zuv::media::AudioSinkInterface {
public:
    void onAudioFrame(const AudioFrame& f) override { frames.push_back(f); }
    std::vector<AudioFrame> frames;
};

// A remote track that exposes its sink. The test can see whether the engine attached itself, and
// can then play the network's part by pushing frames into that sink. It holds one sink at a time:
// a second addSink replaces the first.
class RemoteTrack : public zuv::webrtc::AudioTrack {
public:
    std::string id() const override { return "remote-audio"; }
    bool enabled() const override { return true; }
    bool setEnabled(bool) override { return true; }
    zuv::webrtc::TrackState state() const override { return zuv::webrtc::TrackState::Live; }
    bool remote() const override { return true; }
    void addSink(zuv::media::AudioSinkInterface* s) override { sink = s; }
    void removeSink(zuv::media::AudioSinkInterface* s) override
    {
        // Only the sink that is currently attached can clear the slot; removing another one
        // changes nothing.
        if (sink == s) sink = nullptr;
    }
    std::shared_ptr<zuv::webrtc::AudioSource> source() const override { return nullptr; }
    zuv::media::AudioSinkInterface* sink = nullptr;
};

// A receiver with a chosen id, ssrc and media kind. An empty ssrc imitates a track whose ssrc has
// not been signalled. track() hands out the audio track whatever the kind, so a video receiver
// differs only in what mediaType() says.
class Receiver : public zuv::webrtc::RtpReceiver {
public:
    Receiver(std::string id, std::optional<std::uint32_t> ssrc, MediaKind kind = MediaKind::Audio)
        : m_id(std::move(id)), m_ssrc(ssrc), m_kind(kind)
    {
    }
    std::shared_ptr<zuv::webrtc::MediaStreamTrack> track() const override { return audio; }
    MediaKind mediaType() const override { return m_kind; }
    std::string id() const override { return m_id; }
    std::vector<std::string> streamIds() const override { return {}; }
    std::vector<std::shared_ptr<zuv::webrtc::MediaStream>> streams() const override { return {}; }
    std::optional<std::uint32_t> ssrc() const override { return m_ssrc; }
    std::shared_ptr<RemoteTrack> audio = std::make_shared<RemoteTrack>();

private:
    std::string m_id;
    std::optional<std::uint32_t> m_ssrc;
    MediaKind m_kind;
};

// 10 ms at 48 kHz mono: a 1 kHz tone of amplitude `a` over a DC offset.
std::vector<std::int16_t> Tone(size_t frame, double a, double dc)
{
    std::vector<std::int16_t> x(480);
    // The phase counts from the first frame, so consecutive frames join without a click: frame 1
    // starts at sample 480. A 1 kHz period is 48 samples at this rate, which gives ten whole
    // periods per frame.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(dc + a * std::sin(2 * std::numbers::pi * 1000 * double(frame * 480 + i) / 48000));
    return x;
}

// Over whole periods the tone cancels out, so the mean of a Tone frame is close to its DC offset.
// The frame must hold at least one sample.
double Mean(const AudioFrame& f)
{
    double s = 0;
    for (auto v : f.samples) s += v;
    return s / double(f.samples.size());
}

TEST(AudioEngineTest, MicrophoneReachesItsSourceThroughProcessing)
{
    base::AudioEngine engine(nullptr);
    auto source = zuv::webrtc::AudioSource::create();
    Collect sink;
    source->addSink(&sink);
    engine.SetMicrophone(source, "mic-stream");
    // 44.1 kHz stereo from the device comes out at the send format; the DC offset that the
    // processing module's high-pass filter removes shows it ran.
    std::vector<std::int16_t> stereo(441 * 2);
    // 200 blocks of 10 ms make two seconds, which gives the filter time to settle; only the last
    // frame's offset is judged.
    for (size_t f = 0; f < 200; ++f) {
        const auto mono = Tone(f, 3000, 4000);
        // Turns 480 samples into 441 by taking the nearest earlier one, and writes it to both
        // channels. The last index, 440, reads sample 440 * 480 / 441 = 478, still inside the
        // block.
        for (size_t i = 0; i < 441; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i * 480 / 441];
        std::uint32_t level = 0;
        // One 10 ms block as a device would deliver it: 441 stereo frames of 4 bytes each at 44100
        // Hz.
        engine.transport()->RecordedDataIsAvailable(stereo.data(), 441, 4, 2, 44100, 20, 0, 0, false, level, false);
    }
    // Each recorded block must give exactly one frame, with none held back by the resampling.
    ASSERT_EQ(sink.frames.size(), 200u);
    EXPECT_EQ(sink.frames.back().sampleRate, 48000);
    EXPECT_EQ(sink.frames.back().channels, 1);
    EXPECT_LT(std::abs(Mean(sink.frames.back())), 200.0);  // 4000 before processing

    // Without a microphone the transport still takes blocks from the device, but the old source
    // must get none of them, so the count stays at 200.
    engine.SetMicrophone(nullptr, {});
    std::uint32_t level = 0;
    engine.transport()->RecordedDataIsAvailable(stereo.data(), 441, 4, 2, 44100, 20, 0, 0, false, level, false);
    EXPECT_EQ(sink.frames.size(), 200u);
    source->removeSink(&sink);
}

TEST(AudioEngineTest, RemoteTracksAreMixedUnderTheirSsrcs)
{
    base::AudioEngine engine(nullptr);
    auto a = std::make_shared<Receiver>("a", 1111);
    auto b = std::make_shared<Receiver>("b", std::nullopt);  // no a=ssrc yet
    auto video = std::make_shared<Receiver>("v", 3333, MediaKind::Video);
    // Of these five calls only two add a track: the repeated receiver, the video one and the null
    // one are ignored.
    engine.AddRemoteTrack(a);
    engine.AddRemoteTrack(a);  // once only
    engine.AddRemoteTrack(b);
    engine.AddRemoteTrack(video);
    engine.AddRemoteTrack(nullptr);
    EXPECT_EQ(engine.RemoteTrackCount(), 2u);
    EXPECT_EQ(engine.RemoteSsrc(*a), 1111u);
    // A receiver without an ssrc still gets a nonzero one from the engine, because 0 is the answer
    // for a receiver it does not know, as the end of this test shows.
    EXPECT_NE(engine.RemoteSsrc(*b), 0u);
    ASSERT_NE(a->audio->sink, nullptr);
    ASSERT_NE(b->audio->sink, nullptr);

    // A 20 ms frame from a's track is played as two 10 ms pulls; b stays silent.
    AudioFrame twenty = AudioFrame::silence(48000, 1, 960);
    for (size_t i = 0; i < 960; ++i)
        twenty.samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 500 * double(i) / 48000));
    a->audio->sink->onAudioFrame(twenty);
    std::vector<std::int16_t> out(480 * 2);
    // The 960 samples cover two pulls of 480. The third finds the track's queue empty and must
    // still fill the buffer, with silence, since the buffer is reused and would otherwise keep the
    // second pull's tone.
    for (int pull = 0; pull < 3; ++pull) {
        size_t written = 0;
        std::int64_t elapsed = 0, ntp = 0;
        ASSERT_EQ(engine.transport()->NeedMorePlayData(480, 4, 2, 48000, out.data(), written, &elapsed, &ntp), 0);
        EXPECT_EQ(written, 480u);
        // The tone peaks at 8000, so half of that separates it clearly from silence.
        const bool loud = std::any_of(out.begin(), out.end(), [](auto v) { return std::abs(v) > 4000; });
        EXPECT_EQ(loud, pull < 2) << pull;
    }

    // Removal detaches the engine's sink from the track as well as forgetting the ssrc, so later
    // frames have nowhere to go.
    engine.RemoveRemoteTrack(a);
    EXPECT_EQ(a->audio->sink, nullptr);
    EXPECT_EQ(engine.RemoteTrackCount(), 1u);
    EXPECT_EQ(engine.RemoteSsrc(*a), 0u);
}

// Computer audio disconnected: the speaker plays silence in place of the meeting until it is
// connected again; the mix goes on (speech detection and the recorder still have it).
TEST(AudioEngineTest, ADisconnectedSpeakerHearsNothingOfTheMeeting)
{
    // The factory returns no device module; the manager is here only for its silent-speaker
    // switch. It is declared before the engine because the engine is given a pointer to it.
    base::ZuvAdmManager manager([] { return std::shared_ptr<audio::AudioDeviceModule>(); });
    base::AudioEngine engine(&manager);
    auto a = std::make_shared<Receiver>("a", 1111);
    engine.AddRemoteTrack(a);
    ASSERT_NE(a->audio->sink, nullptr);
    AudioFrame tone = AudioFrame::silence(48000, 1, 480);
    for (size_t i = 0; i < 480; ++i)
        tone.samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 500 * double(i) / 48000));
    // Pushes a fresh 10 ms of tone before each pull, so a silent result cannot come from an empty
    // queue. The pull must succeed and report 480 frames even while the speaker is silenced.
    const auto loudPull = [&] {
        a->audio->sink->onAudioFrame(tone);
        std::vector<std::int16_t> out(480 * 2);
        size_t written = 0;
        std::int64_t elapsed = 0, ntp = 0;
        EXPECT_EQ(engine.transport()->NeedMorePlayData(480, 4, 2, 48000, out.data(), written, &elapsed, &ntp), 0);
        EXPECT_EQ(written, 480u);
        return std::any_of(out.begin(), out.end(), [](auto v) { return std::abs(v) > 4000; });
    };
    EXPECT_TRUE(loudPull());
    EXPECT_EQ(manager.SetSpeakerUseSilentData(true), 0);
    EXPECT_FALSE(loudPull());
    EXPECT_FALSE(loudPull());
    manager.SetSpeakerUseSilentData(false);
    EXPECT_TRUE(loudPull());
    engine.RemoveRemoteTrack(a);
}

// Follows a capture state from the device's buffer through the engine to the processing module.
// Each change must be visible as soon as the setter returns.
TEST(AudioEngineTest, DeviceCaptureStatesReachTheProcessingModule)
{
    base::AudioEngine engine(nullptr);
    audio::AudioDevicePulse device;
    engine.AttachDevice(&device);
    EXPECT_EQ(engine.processing().capture_audio_state(), 0);
    device.buffer().SetCaptureAudioState(1);  // capture stopped: the echo controller's entry
    EXPECT_EQ(engine.processing().capture_audio_state(), 1);
    device.buffer().SetCaptureAudioState(2);  // silenced: the transport's mute hint only
    EXPECT_EQ(engine.processing().capture_audio_state(), 1);
    // Takes the engine's transport off the device before either of them is destroyed.
    device.RegisterAudioCallback(nullptr);
}

TEST(AudioEngineTest, OptionStepTakesTheAiSwitches)
{
    // The switches live in one instance for the process. Destroying it here starts them from their
    // defaults, and doing so again at the end keeps them from reaching later tests.
    CommonConfig::DestroyInstance();
    base::AudioEngine engine(nullptr);
    engine.ApplyOptions();
    EXPECT_FALSE(engine.processing().GetConfig().ai_noise_reduction);
    EXPECT_FALSE(engine.processing().GetConfig().ai_voice_activity);
    CommonConfig::GetInstance()->EnableAINR(L"");
    CommonConfig::GetInstance()->EnableAIVAD(L"");
    // Turning a switch on changes nothing by itself; the processing module sees it only when the
    // options are applied again.
    engine.ApplyOptions();
    EXPECT_TRUE(engine.processing().GetConfig().ai_noise_reduction);
    EXPECT_TRUE(engine.processing().GetConfig().ai_voice_activity);
    // A switch turned off later leaves the flag as it is.
    CommonConfig::GetInstance()->DisableAINR();
    engine.ApplyOptions();
    EXPECT_TRUE(engine.processing().GetConfig().ai_noise_reduction);
    CommonConfig::DestroyInstance();
}

}  // namespace
