// The audio transport on synthetic frames: send format, routing, the loopback schedule and
// the playout gate (espeak-ng speech against sox-made chords).
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numeric>

#include "rtc/audio/support/Fixtures.h"
#include "rtc/audio/transport/MeetingAudioTransport.h"

using namespace zuv::rtc::audio;
using zuv::media::AudioFrame;

namespace {

// Processing that marks what it touched (+1 per sample) and notes the rates it saw.
class MarkingProcessing : public AudioProcessing {
public:
    // With mark on, a sample of 300 leaves as 301, so a test can tell from the sent value whether
    // a frame came through here. The rate is noted on each call, which also shows how often
    // processing ran.
    int ProcessStream(AudioFrame& f) override
    {
        rates.push_back(f.sampleRate);
        if (mark)
            for (auto& s : f.samples) s = static_cast<std::int16_t>(s + 1);
        return 0;
    }
    int ProcessReverseStream(const AudioFrame&) override { return 0; }
    void set_stream_delay_ms(int) override {}
    void set_stream_key_pressed(bool) override {}
    bool voice_detected() const override { return false; }
    bool voice_detection_enabled() const override { return false; }
    void SetAINRMode(int m) override { ainr = m; }
    void SetMicMutedHint(bool m) override { hints.push_back(m); }
    bool analog_gain_controller_enabled() const override { return agc; }
    void set_analog_gain_controller_enabled(bool e) override { agc = e; }
    void set_stream_analog_level(int) override {}
    int recommended_stream_analog_level() const override { return 128; }
    void SetCaptureAudioState(int) override {}
    std::vector<int> rates;
    std::vector<bool> hints;
    bool mark = false;
    // Starts on, so that switching it off can be seen.
    bool agc = true;
    int ainr = -1;
};

class Collect : public zuv::media::AudioSinkInterface {
public:
    // Stores a copy, so earlier frames stay readable after the call and tests can compare them in
    // order.
    void onAudioFrame(const AudioFrame& f) override { frames.push_back(f); }
    std::vector<AudioFrame> frames;
};

class Recorder : public RecorderAudioFeed {
public:
    bool IsRecording() override { return true; }
    void RecordCapureAudioData(const AudioFrame& f) override { capture.push_back(f.sampleRate); }
    void RecordPlayoutAudioData(const AudioFrame&) override { ++playout; }
    std::vector<int> capture;
    int playout = 0;
};

// A source with its own listener. The source is shared and may outlive this object inside a
// transport, so the destructor must take the sink's address out again. Do not copy a Sender: the
// copy's sink would not be registered.
struct Sender {
    std::shared_ptr<zuv::webrtc::AudioSource> source = zuv::webrtc::AudioSource::create();
    Collect sink;
    Sender() { source->addSink(&sink); }
    ~Sender() { source->removeSink(&sink); }
};

std::vector<std::int16_t> constant(std::size_t n, std::int16_t v)
{
    return std::vector<std::int16_t>(n, v);
}

// Delivers 10 ms of 16-bit mono, so s must hold at least rate / 100 samples: 441 at 44100 Hz, 220
// at 22050. The transport writes a level back, which is dropped here.
void capture(MeetingAudioTransport& t, const std::vector<std::int16_t>& s, int rate, bool desktop = false)
{
    std::uint32_t level = 0;
    t.RecordedDataIsAvailable(s.data(), static_cast<std::size_t>(rate / 100), 2, 1,
                              static_cast<std::uint32_t>(rate), 0, 0, 0, false, level, desktop);
}

TEST(MeetingAudioTransportTest, SendFormatFollowsTheSendRateAndTheRecorderAlwaysGets48k)
{
    struct Case {
        int sendRate;
        int deviceRate;
        int processed;
    };
    // The expected rate is the lowest of 8000, 16000, 32000 and 48000 that is not below the
    // smaller of the two inputs. For 48000 and 44100 the smaller is 44100, giving 48000; for 32000
    // and 22050 it gives 32000; a send rate of 12000 gives 16000.
    const Case cases[] = {{48000, 44100, 48000}, {16000, 44100, 16000}, {8000, 48000, 8000},
                          {32000, 22050, 32000}, {48000, 8000, 8000},   {12000, 48000, 16000}};
    Recorder recorder;
    SetRecorderAudioFeed(&recorder);
    for (const Case c : cases) {
        SCOPED_TRACE(c.sendRate);
        EXPECT_EQ(MeetingAudioTransport::SendFormatRate(c.sendRate, c.deviceRate), c.processed);
        MarkingProcessing apm;
        MeetingAudioTransport t(nullptr, &apm);
        Sender s;
        t.UpdateAudioSenders({{s.source, "mic"}}, c.sendRate, 1);
        recorder.capture.clear();
        capture(t, constant(static_cast<std::size_t>(c.deviceRate / 100), 500), c.deviceRate);
        ASSERT_EQ(apm.rates.size(), 1u);
        EXPECT_EQ(apm.rates[0], c.processed);
        ASSERT_EQ(s.sink.frames.size(), 1u);
        // One device block becomes one 10 ms frame at the processing rate, for example 480 samples
        // from 441.
        EXPECT_EQ(s.sink.frames[0].samplesPerChannel, c.processed / 100);
        EXPECT_EQ(recorder.capture, std::vector<int>{48000});
    }
    // The feed is registered globally while recorder is local to this test, so it must be taken
    // out before the test ends.
    SetRecorderAudioFeed(nullptr);
}

TEST(MeetingAudioTransportTest, DesktopAudioGoesOnlyToScreenCastSenders)
{
    struct Case {
        const char* id;
        bool desktopGetsAudio;
    };
    // The id counts by how it begins: a suffix such as "-7" is accepted, while the same words
    // after "my-" are not.
    const Case cases[] = {{"screen-cast-audio", true},
                          {"screen-cast-audio-7", true},
                          {"my-screen-cast-audio", false},
                          {"mic", false}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.id);
        MeetingAudioTransport t(nullptr, nullptr);
        Sender a, b;
        t.UpdateAudioSenders({{a.source, c.id}, {b.source, "camera-audio"}}, 48000, 1);
        capture(t, constant(480, 900), 48000, true);
        capture(t, constant(480, 900), 48000, false);
        // Two frames each, also for senders that desktop sound does not reach: they get a frame of
        // zeros in its place, so their stream has no gap.
        ASSERT_EQ(a.sink.frames.size(), 2u);
        ASSERT_EQ(b.sink.frames.size(), 2u);
        EXPECT_EQ(a.sink.frames[0].samples[0], c.desktopGetsAudio ? 900 : 0);
        EXPECT_EQ(b.sink.frames[0].samples[0], 0);
        EXPECT_EQ(a.sink.frames[1].samples[0], 900);  // not desktop-only: everyone
        EXPECT_EQ(b.sink.frames[1].samples[0], 900);
    }
}

// Each transport feeds its own speaker detection: two engines in one process keep their
// feeds, and one detaching leaves the other's in place.
TEST(MeetingAudioTransportTest, EachTransportFeedsItsOwnSpeechFeed)
{
    struct Counting : SpeechFeed {
        void ProcessCaptureFrame(const AudioFrame&) override { ++capture; }
        void ProcessRenderFrames(const AudioMixer::MixedFrames&) override { ++render; }
        int capture = 0, render = 0;
    };
    Counting feedA, feedB;
    MeetingAudioTransport a(nullptr, nullptr), b(nullptr, nullptr);
    a.SetSpeechFeed(&feedA);
    b.SetSpeechFeed(&feedB);
    // One playout request of 10 ms: 480 mono samples of two bytes at 48000 Hz.
    auto pull = [](MeetingAudioTransport& t) {
        std::vector<std::int16_t> out(480);
        std::size_t n = 0;
        t.NeedMorePlayData(480, 2, 1, 48000, out.data(), n, nullptr, nullptr);
    };
    capture(a, constant(480, 100), 48000);
    pull(a);
    EXPECT_EQ(feedA.capture, 1);
    EXPECT_EQ(feedA.render, 1);
    EXPECT_EQ(feedB.capture + feedB.render, 0);
    // Only b is detached. The next capture on a must still raise its count to 2, while b has
    // nowhere to deliver.
    b.SetSpeechFeed(nullptr);
    capture(a, constant(480, 100), 48000);
    capture(b, constant(480, 100), 48000);
    pull(b);
    EXPECT_EQ(feedA.capture, 2);
    EXPECT_EQ(feedB.capture + feedB.render, 0);
}

// Microphone 1000, computer sound 400: a quarter (100) before processing while the counters
// run, then half and half (200 + 1100 / 2) once per loopback frame.
TEST(MeetingAudioTransportTest, LoopbackIsMixedAtAQuarterFirstThenHalfAndHalfOncePerFrame)
{
    MeetingAudioTransport t(nullptr, nullptr);
    Sender s;
    t.UpdateAudioSenders({{s.source, "mic"}}, 48000, 1);
    const auto mic = constant(480, 1000);
    const auto loop = constant(480, 400);
    t.LoopbackDataIsAvailable(loop.data(), 480, 2, 1, 48000, 48000, true);
    capture(t, mic, 48000);
    EXPECT_EQ(s.sink.frames.back().samples[0], 1000);  // loopback mode off: stored, never mixed

    t.SetLoopbackCaptureEnabled(true);
    // Switching the mode on sets both counters to 200. By the hundredth capture settle has reached
    // 0 and hold is at 100, so settle falls twice as fast.
    EXPECT_EQ(t.hold_counter(), 200);
    EXPECT_EQ(t.settle_counter(), 200);
    std::vector<int> out;
    // No new loopback arrives during these 201 captures. The quarter mix leaves the stored frame
    // in place, so 199 captures can reuse it; the half mix in the 200th uses it up.
    for (int k = 1; k <= 201; ++k) {
        capture(t, mic, 48000);
        out.push_back(s.sink.frames.back().samples[0]);
        if (k == 100) {
            EXPECT_EQ(t.settle_counter(), 0);
            EXPECT_EQ(t.hold_counter(), 100);
        }
    }
    // Each is 1000 + 400 / 4 = 1100.
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 199, [](int v) { return v == 1100; }));
    EXPECT_EQ(out[199], 750);   // frame 200: the counters have run out
    EXPECT_EQ(out[200], 1000);  // consumed: the same loopback frame is not added twice
    t.LoopbackDataIsAvailable(loop.data(), 480, 2, 1, 48000, 48000, true);
    capture(t, mic, 48000);
    EXPECT_EQ(s.sink.frames.back().samples[0], 750);
    capture(t, mic, 48000);
    EXPECT_EQ(s.sink.frames.back().samples[0], 1000);

    // Saturation of the quarter mix.
    t.SetLoopbackCaptureEnabled(true);
    // Enabling again restarts the counters, so this is a quarter mix: 30000 + 32000 / 4 = 38000,
    // held at 32767. Halving as well would give 16000 + 32767 / 2 = 32383.
    const auto loud = constant(480, 32000);
    t.LoopbackDataIsAvailable(loud.data(), 480, 2, 1, 48000, 48000, true);
    capture(t, constant(480, 30000), 48000);
    EXPECT_EQ(s.sink.frames.back().samples[0], 32767);
}

TEST(MeetingAudioTransportTest, UnmixedLoopbackIsSentProcessedWhileTheHoldRuns)
{
    MarkingProcessing apm;
    apm.mark = true;
    MeetingAudioTransport t(nullptr, &apm);
    Sender s;
    t.UpdateAudioSenders({{s.source, "screen-cast-audio"}}, 48000, 1);
    t.SetLoopbackCaptureEnabled(true);
    const auto loop = constant(480, 300);
    int processed = 0, plain = 0;
    // No microphone data is delivered here. With the last argument false the loopback call itself
    // sends a frame, so the sink can be read right after it. The hold falls by one per call: 200
    // frames arrive as 301, then 50 as the plain 300.
    for (int k = 0; k < 250; ++k) {
        t.LoopbackDataIsAvailable(loop.data(), 480, 2, 1, 48000, 48000, false);
        (s.sink.frames.back().samples[0] == 301 ? processed : plain)++;
        if (k < 200) {
            EXPECT_EQ(s.sink.frames.back().samples[0], 301) << k;
        }
    }
    EXPECT_EQ(processed, 200);
    EXPECT_EQ(plain, 50);

    // 40 channels of 10 ms exceed the loopback buffer: refused, nothing overwritten.
    MeetingAudioTransport wide(nullptr, nullptr);
    wide.UpdateAudioSenders({}, 48000, 40);
    // 480 * 40 is 19200 samples, too many; the 480 * 16 = 7680 below are accepted, so the limit
    // lies between the two.
    std::vector<std::int16_t> huge(480 * 40, 1);
    EXPECT_EQ(wide.LoopbackDataIsAvailable(huge.data(), 480, 2, 40, 48000, 48000, true), -1);
    std::vector<std::int16_t> fits(480 * 16, 1);
    EXPECT_EQ(wide.LoopbackDataIsAvailable(fits.data(), 480, 2, 16, 48000, 48000, true), 0);
}

TEST(MeetingAudioTransportTest, SwitchesReachTheProcessingOrSayItIsMissing)
{
    MarkingProcessing apm;
    MeetingAudioTransport t(nullptr, &apm);
    t.SetMicDataMuted(true);
    t.SetMicDataMuted(false);
    EXPECT_EQ(apm.hints, (std::vector<bool>{true, false}));
    EXPECT_EQ(t.SetAINRMode(2), 0);
    EXPECT_EQ(apm.ainr, 2);
    // The argument means "disable", the opposite of what the name suggests.
    t.SetAnalogGainController(true);  // disable: the controller was on
    EXPECT_FALSE(apm.agc);
    // Asking again must leave the controller off; a plain toggle would turn it back on.
    t.SetAnalogGainController(true);
    EXPECT_FALSE(apm.agc);
    EXPECT_EQ(t.RecommendedStreamAnalogLevel(), 128);
    // Without a processing object the answer is -1, which differs from the 0 and 128 seen above.
    MeetingAudioTransport bare(nullptr, nullptr);
    EXPECT_EQ(bare.SetAINRMode(2), -1);
    EXPECT_EQ(bare.RecommendedStreamAnalogLevel(), -1);
}

// Plays a remote signal through the gate in loopback mode; the capture side counts the hold
// down as it does while computer sound is mixed in.
class Gate {
public:
    // The transport shares this mixer, so mixer must stay declared before t: members are built in
    // the order they are declared, whatever the order in this list.
    Gate() : mixer(std::make_shared<AudioMixer>()), t(mixer, nullptr)
    {
        remote = mixer->AddSource(1);
        // Sets the hold to 200, so the gate starts open and needs about two seconds of steps
        // without speech to close.
        t.SetLoopbackCaptureEnabled(true);
    }
    // One 10 ms step: remote frame in, a capture frame with pending loopback, one playout pull.
    double step(const std::int16_t* remoteSamples)
    {
        AudioFrame f;
        f.sampleRate = 48000;
        f.samplesPerChannel = 480;
        // Copies exactly 480 samples, so the caller must have that many left from the pointer on.
        f.samples.assign(remoteSamples, remoteSamples + 480);
        remote->onAudioFrame(f);
        const auto loop = constant(480, 10);
        t.LoopbackDataIsAvailable(loop.data(), 480, 2, 1, 48000, 48000, true);
        // The microphone is silent. This call is needed because the hold counts down on capture,
        // and it comes before the pull, so the pull sees the new count.
        capture(t, constant(480, 0), 48000);
        std::vector<std::int16_t> out(480);
        std::size_t n = 0;
        t.NeedMorePlayData(480, 2, 1, 48000, out.data(), n, nullptr, nullptr);
        double sum = 0;
        for (auto v : out) sum += std::abs(v);
        // Mean absolute sample; exactly 0 means that the whole block was silenced.
        return sum / 480;
    }
    std::shared_ptr<AudioMixer> mixer;
    MeetingAudioTransport t;
    std::shared_ptr<AudioMixer::Source> remote;
};

TEST(MeetingAudioTransportTest, GateOpensForSpeechWithin200MsAndSilencesMusic)
{
    // The text is placed between single quotes in a shell command, so it must not contain an
    // apostrophe.
    const auto speech =
        zuv::test::Speech("Good morning everybody, can you hear me well? Let us begin the lesson.");
    // The last number must match the number of sine tones: each gets a channel of its own before
    // they are mixed down to mono.
    const auto chord = zuv::test::Tones("sine 261.63 sine 329.63 sine 392", 6, 3);
    const auto chord2 = zuv::test::Tones("sine 220 sine 277.18 sine 329.63 sine 440", 6, 4);
    ASSERT_GT(speech.size(), 48000u * 2) << "espeak-ng and sox are needed";
    // Six seconds are 600 chunks, more than the 500 steps below read.
    ASSERT_GE(chord.size(), 48000u * 6);
    ASSERT_GE(chord2.size(), 48000u * 6);

    for (const auto* music : {&chord, &chord2}) {
        // A new gate for each chord, so the hold starts at 200 again.
        Gate g;
        int audible = 0, lastAudible = -1;
        for (int k = 0; k < 500; ++k) {
            if (g.step(music->data() + k * 480) > 0) {
                ++audible;
                lastAudible = k;
            }
        }
        // The initial hold covers 200 steps; the bound of 205 leaves a few more before the chord
        // must be silent for good.
        EXPECT_LE(lastAudible, 205) << "music keeps the gate open";
        EXPECT_EQ(g.t.hold_counter(), 0);

        // Speech now: it opens within 20 frames (200 ms) of its first loud chunk.
        int firstLoud = -1, opened = -1;
        // k counts samples. An incomplete last chunk is left out, and at most 300 chunks, three
        // seconds, are played.
        for (int k = 0; k + 480 <= static_cast<int>(speech.size()) / 480 * 480 && k < 300 * 480; k += 480) {
            double level = 0;
            for (int i = 0; i < 480; ++i) level += std::abs(speech[static_cast<std::size_t>(k + i)]);
            const double out = g.step(speech.data() + k);
            // Speech may begin with quiet chunks, so the delay is measured from the first with a
            // mean level above 300.
            if (firstLoud < 0 && level / 480 > 300) firstLoud = k / 480;
            if (opened < 0 && out > 0) opened = k / 480;
        }
        ASSERT_GE(firstLoud, 0);
        ASSERT_GE(opened, 0);
        // Opening before the first loud chunk gives a negative difference and passes too.
        EXPECT_LE(opened - firstLoud, 20);
        // It was 0 after the music, so speech itself must have raised it again.
        EXPECT_GT(g.t.hold_counter(), 100);
    }
}

TEST(MeetingAudioTransportTest, OutsideLoopbackModeThePlayoutIsNeverGated)
{
    const auto chord = zuv::test::Tones("sine 261.63 sine 329.63 sine 392", 4, 3);
    ASSERT_GE(chord.size(), 48000u * 4);
    Gate g;
    g.t.SetLoopbackCaptureEnabled(false);
    int silent = 0;
    // 350 steps go well past the point where the same chord is silenced in loopback mode, so the
    // hold left by the constructor cannot explain the result.
    for (int k = 0; k < 350; ++k) silent += g.step(chord.data() + k * 480) == 0;
    EXPECT_EQ(silent, 0);
}

}  // namespace
