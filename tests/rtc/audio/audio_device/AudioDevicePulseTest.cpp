// The PulseAudio audio device against a daemon of this test alone: null sinks as speakers,
// pipe sources fed with tones as microphones, and the computer-sound sink loaded by the test.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/PulseAudio.h"
#include "rtc/audio/audio_device/AudioDevicePulse.h"
#include "rtc/audio/support/PipeSource.h"
#include "rtc/audio/support/PrivatePulse.h"

using namespace zuv::rtc::audio;
using zuv::test::PrivatePulse;
using zuv::test::Shell;

namespace {

// Tries the predicate every 10 ms, 6000 times with the default limit, and once more after the last
// sleep, so a condition that turned true during that sleep still counts. The limit counts sleeps
// only: a predicate that runs a command or lists devices stretches it.
template <typename Pred>
bool waitFor(Pred pred, int ms = 60000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

// Counts the threads of this process by the name the kernel keeps for each in /proc. The tests use
// it to see whether the device's workers exist, which the device's own Recording() and Playing()
// need not tell.
int threadsNamed(const std::string& name)
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            // Skips "." and "..", the entries that are no thread ids.
            if (e->d_name[0] == '.') continue;
            // A thread may end between the listing and this open; the read then leaves the line
            // empty and the thread is not counted.
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string line;
            std::getline(comm, line);
            // "CaptureWorkerThread" is compared as "CaptureWorkerTh" and "RenderWorkerThread" as
            // "RenderWorkerThr", so the two stay distinct after the cut.
            if (line == name.substr(0, 15)) ++n;  // the kernel keeps 15 characters
        }
        closedir(d);
    }
    return n;
}

using zuv::test::meanAbs;

// Counts what the device hands over; plays a 1 kHz tone.
class Transport : public AudioTransport {
public:
    // Takes n frames of ch interleaved samples. The block count goes up last, so a test that sees
    // it move finds the other values of that block already stored.
    std::int32_t RecordedDataIsAvailable(const void* s, std::size_t n, std::size_t, std::size_t ch,
                                         std::uint32_t rate, std::uint32_t, std::int32_t, std::uint32_t,
                                         bool key, std::uint32_t&, bool desktopOnly) override
    {
        // A block counts as silent only when its mean level is exactly 0; a single nonzero sample
        // makes it loud. The mute test relies on this strictness.
        const double level = meanAbs(static_cast<const std::int16_t*>(s), n * ch);
        lastLevel = level;
        (level == 0 ? silent : loud)++;
        frames = n;
        channels = ch;
        // The parameter hides the member of the same name, hence the explicit this.
        this->rate = rate;
        if (key) ++typed;
        if (desktopOnly) ++desktop;
        ++blocks;
        return 0;
    }
    // Fills the whole block with one tone, the same value in each channel. The phase runs on from
    // block to block, so there is no jump at the seams. The requested rate is ignored: the tone is
    // 1 kHz only when played at 48000.
    std::int32_t NeedMorePlayData(std::size_t n, std::size_t, std::size_t ch, std::uint32_t, void* out,
                                  std::size_t& written, std::int64_t*, std::int64_t*) override
    {
        auto* o = static_cast<std::int16_t*>(out);
        for (std::size_t i = 0; i < n; ++i, ++phase)
            for (std::size_t c = 0; c < ch; ++c)
                o[i * ch + c] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 1000 * phase / 48000.0));
        written = n;
        // Stored before the played count goes up: a test that waits for the count to move then
        // reads the channels of a block at least that recent.
        playChannels = ch;
        ++played;
        return 0;
    }
    void PullRenderData(int, int, std::size_t, std::size_t, void*, std::int64_t*, std::int64_t*) override {}
    // Records the computer sound handed over beside the microphone. Blocks with the mix flag are
    // counted apart from the total, and the level is the latest block's, not an average over the
    // run.
    std::int32_t LoopbackDataIsAvailable(const void* s, std::size_t n, std::size_t, std::size_t ch,
                                         std::uint32_t rate, std::uint32_t, bool mix) override
    {
        loopbackLevel = meanAbs(static_cast<const std::int16_t*>(s), n * ch);
        loopbackFrames = n;
        loopbackRate = rate;
        if (mix) ++loopbackMixed;
        ++loopbacks;
        return 0;
    }
    void SetLoopbackCaptureEnabled(bool on) override
    {
        // The list is no atomic and the call may come from a device thread, so both this and the
        // test's comparison take the mutex.
        std::lock_guard lock(mutex);
        loopbackModes.push_back(on);
    }
    void SetMicDataMuted(bool muted) override
    {
        std::lock_guard lock(mutex);
        mutes.push_back(muted);
    }
    std::int32_t SetAINRMode(int) override { return 0; }
    void SetAnalogGainController(bool) override {}
    void SetStreamAnalogLevel(int) override {}
    int RecommendedStreamAnalogLevel() const override { return 0; }

    // Written on the device's threads and polled by the test, hence atomic. The counters are never
    // reset, not even when a test makes a new device, so later checks compare with a count taken
    // just before.
    std::atomic<int> blocks{0}, silent{0}, loud{0}, played{0}, typed{0}, desktop{0};
    std::atomic<int> loopbacks{0}, loopbackMixed{0};
    std::atomic<double> lastLevel{0}, loopbackLevel{0};
    std::atomic<std::size_t> frames{0}, channels{0}, playChannels{0}, loopbackFrames{0};
    std::atomic<std::uint32_t> rate{0}, loopbackRate{0};
    std::mutex mutex;
    // The calls in the order they came; tests compare the whole list, so a repeated or missing
    // notification shows as well.
    std::vector<bool> loopbackModes, mutes;
    // Frames played so far. It is neither atomic nor locked, because NeedMorePlayData alone uses
    // it and its calls are expected not to overlap.
    std::int64_t phase = 0;
};

// A pipe source fed in real time with a tone of the given rate and channels.
class ToneSource : public zuv::test::PipeSource {
public:
    // The sample callback copies rate and amplitude, so it does not depend on the constructor's
    // arguments living on. It ignores its second argument and computes from n / rate, so the tone
    // is 440 Hz with the same mean level, about 5093 for amplitude 8000, at 44100 as at 48000.
    ToneSource(const std::string& name, const std::string& dir, int rate, int channels, int amplitude = 8000)
        : PipeSource(name, dir, rate, channels, [=](std::int64_t n, int) {
              return static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(n) / rate));
          })
    {
    }
};

// Finds a device's place in the list by its guid, or answers -1. Entry 0 is passed over, as the
// list normally leads with the default there; a caller thus gets the device's own entry, 1 or
// higher. The place holds only until devices come or go, so look it up again after a load or
// unload.
int indexOfGuid(AudioDevicePulse& dev, bool input, const std::string& guid)
{
    const int n = input ? dev.RecordingDevices() : dev.PlayoutDevices();
    for (int i = 0; i < n; ++i) {
        char name[kAdmMaxDeviceNameSize], g[kAdmMaxGuidSize];
        const int rc = input ? dev.RecordingDeviceName(static_cast<std::uint16_t>(i), name, g)
                             : dev.PlayoutDeviceName(static_cast<std::uint16_t>(i), name, g);
        // The return code is checked first, so the buffer is not compared after a call that
        // failed.
        if (rc == 0 && guid == g && i > 0) return i;
    }
    return -1;
}

using zuv::test::monitorLevel;

// One daemon serves the whole suite, while each test gets its own speaker, microphone, transport
// and device. Tests reach the device through device() and pick sinks and sources by name through
// startRecording() and startPlayout().
class AudioDevicePulseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The default action of SIGPIPE would end the whole test process; ignored, the write
        // merely fails with EPIPE.
        signal(SIGPIPE, SIG_IGN);  // a pipe source unloaded under its feeder
        s_pulse = new PrivatePulse;
        s_up = s_pulse->start();
    }
    static void TearDownTestSuite()
    {
        s_pulse->stop();
        delete s_pulse;
    }
    // Loads a stereo speaker and a mono microphone and makes them the server's defaults, so each
    // test knows what the default entries must say. Without a daemon the tests are skipped, not
    // failed.
    void SetUp() override
    {
        if (!s_up) GTEST_SKIP() << "no PulseAudio daemon could be started";
        m_speaker = PrivatePulse::load("module-null-sink sink_name=s13_speaker rate=48000 channels=2");
        m_mic = std::make_unique<ToneSource>("s13_mic", s_pulse->dir(), 48000, 1);
        Shell("pactl set-default-sink s13_speaker; pactl set-default-source s13_mic");
    }
    // The device goes first, so its streams are closed before the sinks and sources under them.
    // The extra modules go in reverse order of loading, since a later one may build on an earlier
    // one, as s13_cam_mic does on the monitor of s13_cam.
    void TearDown() override
    {
        m_device.reset();
        m_mic.reset();
        for (auto it = m_extra.rbegin(); it != m_extra.rend(); ++it) PrivatePulse::unload(*it);
        PrivatePulse::unload(m_speaker);
    }
    // Makes a fresh initialised device that reports to the fixture's transport. The new one is
    // built before the old one is destroyed, and a reference from an earlier call is dead
    // afterwards; loops therefore take a new reference in each round.
    AudioDevicePulse& device(InternalSpeakerProbe probe = {})
    {
        m_device = std::make_unique<AudioDevicePulse>(std::move(probe));
        EXPECT_EQ(m_device->Init(), 0);
        m_device->RegisterAudioCallback(&m_transport);
        return *m_device;
    }
    // Selects, initialises and starts, in the order the device requires. A failing ASSERT here
    // leaves only this helper: the calling test runs on, and its next wait or check meets a device
    // that does not record.
    void startRecording(AudioDevicePulse& d, const std::string& guid)
    {
        const int index = indexOfGuid(d, true, guid);
        // At least 1, so that recording runs on the named source and not on whatever the default
        // entry stands for.
        ASSERT_GE(index, 1) << guid;
        ASSERT_EQ(d.SetRecordingDevice(static_cast<std::uint16_t>(index)), 0);
        ASSERT_EQ(d.InitRecording(), 0);
        ASSERT_EQ(d.StartRecording(), 0);
    }
    // The same three steps for output; StopPlayout() undoes the initialisation, so a later start
    // goes through here again.
    void startPlayout(AudioDevicePulse& d, const std::string& guid)
    {
        const int index = indexOfGuid(d, false, guid);
        ASSERT_GE(index, 1) << guid;
        ASSERT_EQ(d.SetPlayoutDevice(static_cast<std::uint16_t>(index)), 0);
        ASSERT_EQ(d.InitPlayout(), 0);
        ASSERT_EQ(d.StartPlayout(), 0);
    }

    // Shared by all tests of the suite; set up once before the first and deleted after the last.
    static PrivatePulse* s_pulse;
    static bool s_up;
    std::string m_speaker;
    // Modules a test loaded beyond the speaker, in loading order. A test that unloads one midway
    // overwrites its slot with the reloaded module or removes the entry, so TearDown does not
    // unload a stale id.
    std::vector<std::string> m_extra;
    std::unique_ptr<ToneSource> m_mic;
    // Declared before the device, hence destroyed after it: the device holds this object's address
    // as its callback.
    Transport m_transport;
    std::unique_ptr<AudioDevicePulse> m_device;
};
PrivatePulse* AudioDevicePulseTest::s_pulse = nullptr;
bool AudioDevicePulseTest::s_up = false;

// The default leads the list under a guid with the prefix "[default]" and is listed again under
// its plain name. Code that stores a guid therefore can tell "follow the default" from "this very
// device".
TEST_F(AudioDevicePulseTest, ListsLeadWithTheDefaultAndRefuseIndexesOutOfRange)
{
    auto& d = device();
    char name[kAdmMaxDeviceNameSize], guid[kAdmMaxGuidSize];
    ASSERT_EQ(d.PlayoutDeviceName(0, name, guid), 0);
    EXPECT_STREQ(guid, "[default]s13_speaker");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(std::string(name).rfind("default (", 0), 0u);
    EXPECT_GE(indexOfGuid(d, false, "s13_speaker"), 1);  // the default again at its own index
    ASSERT_EQ(d.RecordingDeviceName(0, name, guid), 0);
    EXPECT_STREQ(guid, "[default]s13_mic");
    EXPECT_GE(indexOfGuid(d, true, "s13_mic"), 1);
    EXPECT_EQ(indexOfGuid(d, true, "s13_speaker.monitor"), -1);  // monitors are no microphones

    const int sinks = d.PlayoutDevices();
    // The count itself is the first index out of range: with 3 sinks the indexes run from 0 to 2
    // and 3 must be refused.
    EXPECT_EQ(d.PlayoutDeviceName(static_cast<std::uint16_t>(sinks), name, guid), -1);
    EXPECT_EQ(d.SetPlayoutDevice(static_cast<std::uint16_t>(sinks)), -1);
    EXPECT_EQ(d.SetRecordingDevice(static_cast<std::uint16_t>(d.RecordingDevices())), -1);
    // The module's constant for the default device is no index into the list and gets the same
    // refusal.
    EXPECT_EQ(d.SetPlayoutDevice(AudioDeviceModule::kDefaultDevice), -1);

    // The computer-sound source is selectable once its sink exists.
    m_extra.push_back(
        PrivatePulse::load(std::string("module-null-sink sink_name=") + zuv::audio::kLoopbackSinkName));
    EXPECT_GE(waitFor([&] { return indexOfGuid(d, true, zuv::audio::kLoopbackSourceName); }), 1);
}

// A sink's monitor hears the computer's own output: as the server's default (the user's, or the
// server's fallback once the last microphone went) it must not be listed as the microphone.
TEST_F(AudioDevicePulseTest, AMonitorAsTheDefaultSourceIsNoMicrophone)
{
    auto& d = device();
    // Asks for the count and the names anew at each call, so it shows the list as it is after the
    // latest change.
    const auto recordingGuids = [&] {
        std::vector<std::string> out;
        char name[kAdmMaxDeviceNameSize], guid[kAdmMaxGuidSize];
        for (int i = 0; i < d.RecordingDevices(); ++i)
            if (d.RecordingDeviceName(static_cast<std::uint16_t>(i), name, guid) == 0) out.push_back(guid);
        return out;
    };
    // A connection of the test's own tells when the server has really changed its default;
    // checking the device's list earlier could pass on the old state.
    zuv::audio::PulseAudio server("default source probe");
    ASSERT_TRUE(server.connect());
    Shell("pactl set-default-source s13_speaker.monitor");
    ASSERT_TRUE(waitFor([&] { return server.defaultSourceName() == "s13_speaker.monitor"; }));
    // With the usual default the list would be "[default]s13_mic", "s13_mic". A monitor as default
    // gives no leading entry at all, so the real microphone moves up to index 0.
    EXPECT_EQ(recordingGuids(), std::vector<std::string>{"s13_mic"});

    // The default microphone goes: the server falls back to the monitor, the only source left.
    Shell("pactl set-default-source s13_mic");
    ASSERT_TRUE(waitFor([&] { return server.defaultSourceName() == "s13_mic"; }));
    // Destroying the tone source takes the source off the server, which then has to choose another
    // default.
    m_mic.reset();
    ASSERT_TRUE(waitFor([&] { return server.defaultSourceName() == "s13_speaker.monitor"; }))
        << server.defaultSourceName();
    EXPECT_EQ(recordingGuids(), std::vector<std::string>{});
    EXPECT_EQ(d.RecordingDevices(), 0);
    // With an empty list even index 0 is out of range.
    EXPECT_EQ(d.SetRecordingDevice(0), -1);
}

// Uses a device built by hand, because device() would initialise it. Before Init() these calls
// must fail with -1, while Terminate() has nothing to undo and succeeds.
TEST_F(AudioDevicePulseTest, AdditionsAnswerMinusOneUntilInitialised)
{
    AudioDevicePulse d{InternalSpeakerProbe{}};
    char name[kAdmMaxDeviceNameSize], guid[kAdmMaxGuidSize];
    std::int32_t index = 0;
    EXPECT_EQ(d.StartLoopbackCapture(), -1);
    EXPECT_EQ(d.StopLoopbackCapture(), -1);
    EXPECT_EQ(d.GetSelectedRecordingDeviceInfo(&index, name, guid), -1);
    EXPECT_EQ(d.SetDeviceFlag(true), -1);
    EXPECT_EQ(d.Terminate(), 0);  // never initialised
    EXPECT_EQ(d.InitRecording(), -1);
    EXPECT_EQ(d.StartRecording(), -1);
}

// Walks both directions through a full life: a start without initialisation fails, a repeated
// start succeeds without a second worker, and Terminate() refuses as long as either direction
// runs.
TEST_F(AudioDevicePulseTest, BothDirectionsStartOnceAndTerminateWaitsForTheirStop)
{
    auto& d = device();
    EXPECT_EQ(d.StartRecording(), -1);  // not initialised
    startRecording(d, "s13_mic");
    startPlayout(d, "s13_speaker");
    // A second start answers 0 as if it had started; the thread counts below prove that it made no
    // second worker.
    EXPECT_EQ(d.StartRecording(), 0);
    EXPECT_EQ(d.StartPlayout(), 0);
    EXPECT_EQ(threadsNamed("CaptureWorkerThread"), 1);
    EXPECT_EQ(threadsNamed("RenderWorkerThread"), 1);
    // Refused with both directions running. The caller has to stop them first; Terminate() does
    // not do it for him.
    EXPECT_EQ(d.Terminate(), -1);
    ASSERT_EQ(d.StopRecording(), 0);
    EXPECT_EQ(d.Terminate(), -1);  // still playing
    ASSERT_EQ(d.StopPlayout(), 0);
    // Both workers were joined; a joined thread may still be listed in /proc for a moment.
    EXPECT_TRUE(waitFor([] { return threadsNamed("CaptureWorkerThread") == 0; }));
    EXPECT_TRUE(waitFor([] { return threadsNamed("RenderWorkerThread") == 0; }));
    EXPECT_FALSE(d.Recording());
    // Stopping also drops the initialisation, so the next start needs InitPlayout() again.
    EXPECT_FALSE(d.PlayoutIsInitialized());
    EXPECT_EQ(d.Terminate(), 0);
}

// The application's leave and the engine's teardown may stop the device from two threads at
// once: each stop must find its worker joined once, and both must return.
TEST_F(AudioDevicePulseTest, TwoStopsAtOnceBothReturn)
{
    auto& d = device();
    // Many rounds, since two threads meet inside the same stop only now and then.
    for (int round = 0; round < 60; ++round) {
        startRecording(d, "s13_mic");
        startPlayout(d, "s13_speaker");
        std::thread other([&] {
            d.StopRecording();
            d.StopPlayout();
        });
        // The same calls in the same order as the other thread, so both are likely to be stopping
        // the same direction at the same time.
        d.StopRecording();
        d.StopPlayout();
        // Joined before the checks: an ASSERT that left the test with the thread still joinable
        // would end the process through std::terminate.
        other.join();
        ASSERT_FALSE(d.Recording()) << round;
        ASSERT_FALSE(d.Playing()) << round;
    }
    EXPECT_TRUE(waitFor([] { return threadsNamed("CaptureWorkerThread") == 0; }));
    EXPECT_TRUE(waitFor([] { return threadsNamed("RenderWorkerThread") == 0; }));
}

// Checks the plain path both ways: the tone from the pipe source reaches the transport in blocks,
// and the transport's tone reaches the sink, measured at the sink's monitor.
TEST_F(AudioDevicePulseTest, MicrophoneToneArrivesInBlocksAndEnginePlayoutReachesTheSink)
{
    auto& d = device();
    startRecording(d, "s13_mic");
    ASSERT_TRUE(waitFor([&] { return m_transport.loud > 30; }));
    // 480 frames at 48000 are 10 ms, the block length the counts in these tests build on: more
    // than 30 loud blocks are about 300 ms of sound.
    EXPECT_EQ(m_transport.frames, 480u);
    EXPECT_EQ(m_transport.rate, 48000u);
    EXPECT_EQ(m_transport.channels, 1u);
    EXPECT_EQ(m_transport.desktop, 0);
    // The mean is about 5093. A 10 ms block holds 4.4 periods of 440 Hz, not a whole number, so
    // single blocks stray from it by about two percent, well within 800.
    EXPECT_NEAR(m_transport.lastLevel, 8000 * 2 / M_PI, 800);  // mean |sin| of the tone

    startPlayout(d, "s13_speaker");
    ASSERT_TRUE(waitFor([&] { return m_transport.played > 20; }));
    EXPECT_EQ(m_transport.playChannels, 2u);
    // The tone sent has a mean of about 5093; the bar is far lower because the check is that the
    // tone arrives, not how exactly its level is kept.
    EXPECT_GT(monitorLevel("s13_speaker", 400), 2000);
    d.StopPlayout();
    d.StopRecording();
}

// 10 ms of this source are 441 frames, yet the transport must still get 480 at 48000, in two
// channels and at an unchanged level.
TEST_F(AudioDevicePulseTest, StereoSourceAt44100IsResampled)
{
    // A local of the test, so it goes before TearDown drops the device; recording is stopped at
    // the end while the source still exists.
    ToneSource cd("s13_cd", s_pulse->dir(), 44100, 2);
    auto& d = device();
    // Set before startRecording(), which initialises the stream, as the channel count must be
    // known by then.
    ASSERT_EQ(d.SetStereoRecording(true), 0);
    startRecording(d, "s13_cd");
    ASSERT_TRUE(waitFor([&] { return m_transport.loud > 30; }));
    EXPECT_EQ(m_transport.rate, 48000u);
    EXPECT_EQ(m_transport.frames, 480u);
    EXPECT_EQ(m_transport.channels, 2u);
    EXPECT_NEAR(m_transport.lastLevel, 8000 * 2 / M_PI, 800);
    d.StopRecording();
}

// An interface with many inputs or outputs (9 channels or more have no known speaker layout) is
// still a microphone and a speaker: channel by channel, not refused.
TEST_F(AudioDevicePulseTest, DevicesWithManyChannelsAreTakenChannelByChannel)
{
    // A frame of 32 channels of 16 bits is 64 bytes, so a 4096-byte read holds exactly 64 frames.
    // With 10 channels, 20 bytes a frame, 16 bytes would be left over.
    const struct {
        int channels;
        bool stereo;
    } sources[] = {{32, false}, {32, true}};  // the pipe source takes whole frames of its 4096-byte reads
    for (const auto& row : sources) {
        SCOPED_TRACE(std::to_string(row.channels) + " channels");
        const std::string name = std::string("s13_multi") + (row.stereo ? "_stereo" : "_mono");
        ToneSource multi(name, s_pulse->dir(), 48000, row.channels);
        auto& d = device();
        ASSERT_EQ(d.SetStereoRecording(row.stereo), 0);
        // The transport is shared by the rounds and its counts run on, so only growth shows that
        // this round's source delivers.
        const int before = m_transport.loud;
        startRecording(d, name);
        ASSERT_TRUE(waitFor([&] { return m_transport.loud > before + 30; }));
        EXPECT_EQ(m_transport.channels, row.stereo ? 2u : 1u);
        // All 32 channels carry the same tone, so taking one of them or averaging them gives the
        // same level; adding them up would not.
        EXPECT_NEAR(m_transport.lastLevel, 8000 * 2 / M_PI, 800);
        EXPECT_EQ(d.StopRecording(), 0);
    }

    // One count on each side of the limit: 8 channels still have a known layout, 10 do not.
    for (const int channels : {8, 10}) {  // a 7.1 output, a multi-output interface
        SCOPED_TRACE(std::to_string(channels) + " output channels");
        const std::string name = "s13_multiout" + std::to_string(channels);
        m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=" + name +
                                             " rate=48000 channels=" + std::to_string(channels)));
        auto& d = device();
        ASSERT_TRUE(waitFor([&] { return indexOfGuid(d, false, name) >= 1; }));
        const int before = m_transport.played;
        startPlayout(d, name);
        ASSERT_TRUE(waitFor([&] { return m_transport.played > before + 20; }));
        // The transport is asked for two channels however many the sink has; spreading them is the
        // device's work.
        EXPECT_EQ(m_transport.playChannels, 2u);
        // Lower than the 2000 asked of a stereo sink: averaged over ten channels, a tone in just
        // two of them comes to about 1019.
        EXPECT_GT(monitorLevel(name, 400), 300);
        EXPECT_EQ(d.StopPlayout(), 0);
    }
}

// A source so slow that 10 ms of it hold no frame would leave the capture worker spinning at
// real-time priority without ever seeing its stop: such a source is refused at initialisation.
TEST_F(AudioDevicePulseTest, AMicrophoneWhoseTenMillisecondsHoldNoFrameIsRefused)
{
    // 10 ms are rate / 100 whole frames: 0 at 50 and at 99 Hz, 1 at 100 Hz, 80 at 8000 Hz. The
    // stereo row at 99 Hz holds 1.98 samples but no whole frame, so the decision has to count
    // frames, not samples.
    const struct {
        int rate, channels;
        bool taken;
    } rows[] = {{50, 1, false}, {99, 2, false}, {100, 1, true}, {8000, 2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.channels) + " channels");
        const std::string name = "s13_slow" + std::to_string(row.rate);
        m_extra.push_back(PrivatePulse::load("module-null-source source_name=" + name +
                                             " rate=" + std::to_string(row.rate) +
                                             " channels=" + std::to_string(row.channels)));
        auto& d = device();
        const int index = indexOfGuid(d, true, name);
        ASSERT_GE(index, 1);
        ASSERT_EQ(d.SetRecordingDevice(static_cast<std::uint16_t>(index)), 0);
        EXPECT_EQ(d.InitRecording() == 0, row.taken);
        if (!row.taken) continue;
        // Counts all blocks, not the loud ones: a null source delivers silence, so the loud count
        // would never move.
        const int before = m_transport.blocks;
        ASSERT_EQ(d.StartRecording(), 0);
        EXPECT_TRUE(waitFor([&] { return m_transport.blocks > before + 3; }));
        EXPECT_EQ(d.StopRecording(), 0);
    }
}

// When the source vanishes, the worker ends on its own, but Recording() stays true until
// StopRecording() is called. The caller's picture of what it started thus changes only through its
// own calls.
TEST_F(AudioDevicePulseTest, RemovedSourceEndsTheWorkerButRecordingStaysMarked)
{
    auto& d = device();
    startRecording(d, "s13_mic");
    ASSERT_TRUE(waitFor([&] { return m_transport.blocks > 10; }));
    m_mic->unload();
    // Waits for the worker to be gone before timing the stop, so that the time below measures a
    // stop with nothing left to wait for.
    EXPECT_TRUE(waitFor([] { return threadsNamed("CaptureWorkerThread") == 0; }));
    EXPECT_TRUE(d.Recording());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(d.StopRecording(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));  // no stop wait
    EXPECT_FALSE(d.Recording());
}

// A device gone between its initialisation and its start refuses the stream: the direction
// must not count as running, or the engine (which starts only what is not running) would
// never open it again once the device is back.
TEST_F(AudioDevicePulseTest, RefusedStreamLeavesTheDirectionStoppedForTheNextStart)
{
    auto& d = device();
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_late"));
    ASSERT_TRUE(waitFor([&] { return indexOfGuid(d, false, "s13_late") >= 1; }));
    const int sink = indexOfGuid(d, false, "s13_late");
    ASSERT_EQ(d.SetPlayoutDevice(static_cast<std::uint16_t>(sink)), 0);
    ASSERT_EQ(d.InitPlayout(), 0);
    // Held by pointer so that it can be replaced by a new source of the same name further down.
    auto late = std::make_unique<ToneSource>("s13_late_mic", s_pulse->dir(), 48000, 1);
    ASSERT_TRUE(waitFor([&] { return indexOfGuid(d, true, "s13_late_mic") >= 1; }));
    const int source = indexOfGuid(d, true, "s13_late_mic");
    ASSERT_EQ(d.SetRecordingDevice(static_cast<std::uint16_t>(source)), 0);
    ASSERT_EQ(d.InitRecording(), 0);

    // Both devices go after a successful initialisation, so only the start itself can notice it.
    PrivatePulse::unload(m_extra.back());
    late->unload();
    EXPECT_EQ(d.StartPlayout(), -1);
    EXPECT_EQ(d.StartRecording(), -1);
    EXPECT_FALSE(d.Playing());
    EXPECT_FALSE(d.Recording());
    // A refused start must leave no worker behind, neither running nor waiting.
    EXPECT_TRUE(waitFor([] { return threadsNamed("RenderWorkerThread") == 0; }));
    EXPECT_TRUE(waitFor([] { return threadsNamed("CaptureWorkerThread") == 0; }));

    m_extra.back() = PrivatePulse::load("module-null-sink sink_name=s13_late");
    late = std::make_unique<ToneSource>("s13_late_mic", s_pulse->dir(), 48000, 1);
    ASSERT_TRUE(waitFor([&] { return indexOfGuid(d, true, "s13_late_mic") >= 1; }));
    const int played = m_transport.played;
    // No device is selected or initialised again: a refused start keeps both, so the engine can
    // just retry once the devices are back under their names.
    ASSERT_EQ(d.StartPlayout(), 0);
    ASSERT_EQ(d.StartRecording(), 0);
    EXPECT_TRUE(d.Playing());
    EXPECT_TRUE(d.Recording());
    EXPECT_TRUE(waitFor([&] { return m_transport.loud > 30; }));
    EXPECT_TRUE(waitFor([&] { return m_transport.played > played + 20; }));
    EXPECT_GT(monitorLevel("s13_late", 400), 2000);
    d.StopRecording();
    d.StopPlayout();
}

// The sink in use disappears and comes back in mono. The test makes no call to the device in
// between, so the restart has to come from the device itself.
TEST_F(AudioDevicePulseTest, OutputReloadedWithOtherChannelsRestartsPlayout)
{
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_out channels=2"));
    auto& d = device();
    startPlayout(d, "s13_out");
    ASSERT_TRUE(waitFor([&] { return m_transport.played > 10; }));
    EXPECT_EQ(m_transport.playChannels, 2u);
    PrivatePulse::unload(m_extra.back());
    m_extra.back() = PrivatePulse::load("module-null-sink sink_name=s13_out channels=1");
    // The transport being asked for one channel is the sign that playout was opened anew; on the
    // old stream it would stay at two.
    ASSERT_TRUE(waitFor([&] { return m_transport.playChannels == 1u; }));
    // Counted from after the restart: playout has to go on, not just ask for a single block.
    const int seen = m_transport.played;
    EXPECT_TRUE(waitFor([&] { return m_transport.played > seen + 20; }));
    EXPECT_TRUE(d.Playing());
    EXPECT_GT(monitorLevel("s13_out", 400), 2000);
    d.StopPlayout();
}

// Reloaded, the sink comes back listed after another one: playout stays on it, not on the sink
// now standing at its old position.
TEST_F(AudioDevicePulseTest, OutputReloadedBeforeAnotherSinkKeepsPlayingOnIt)
{
    // Order matters: if s13_out is at position 2 and s13_after at 3, the reload leaves s13_after
    // at 2 and s13_out at 3. Finding the sink by its remembered position would then play on the
    // wrong one.
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_out channels=2"));
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_after channels=2"));
    auto& d = device();
    startPlayout(d, "s13_out");
    ASSERT_TRUE(waitFor([&] { return m_transport.played > 10; }));
    PrivatePulse::unload(m_extra.front());
    m_extra.front() = PrivatePulse::load("module-null-sink sink_name=s13_out channels=1");
    EXPECT_TRUE(waitFor([&] { return m_transport.playChannels == 1u; }, 20000));
    const int seen = m_transport.played;
    EXPECT_TRUE(waitFor([&] { return m_transport.played > seen + 20; }));
    EXPECT_GT(monitorLevel("s13_out", 400), 2000);
    // The other half of the check: the sink that moved up must stay practically silent.
    EXPECT_LT(monitorLevel("s13_after", 400), 50);
    d.StopPlayout();
}

// The speaker mute is the user's: the sink that plays after the muted one is unplugged, and the
// muted one reloaded, play muted too; unmuting gives every one of them back.
TEST_F(AudioDevicePulseTest, SpeakerMuteFollowsPlaybackToTheNextSink)
{
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_muted channels=2"));
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_next channels=2"));
    // Asks the server itself, so the checks see the sink's real state and not what the device
    // believes.
    const auto muted = [](const std::string& sink) { return Shell("pactl get-sink-mute " + sink); };
    auto& d = device();
    startPlayout(d, "s13_muted");
    ASSERT_EQ(d.SetSpeakerMute(true), 0);
    ASSERT_EQ(muted("s13_muted"), "Mute: yes");

    // Unplugged: playback moves on as the engine moves it.
    PrivatePulse::unload(m_extra.front());
    ASSERT_EQ(d.StopPlayout(), 0);
    startPlayout(d, "s13_next");
    EXPECT_EQ(muted("s13_next"), "Mute: yes");
    bool answer = false;
    // The device answers for the user's mute, which still holds although it was set on a sink that
    // is gone.
    EXPECT_EQ(d.SpeakerMute(&answer), 0);
    EXPECT_TRUE(answer);

    // Plugged in again (a new sink starts unmuted) and chosen again: it is muted again; unmuting
    // there also gives the other one back.
    m_extra.front() = PrivatePulse::load("module-null-sink sink_name=s13_muted channels=2");
    // Makes sure the reloaded sink really starts unmuted; only then does the mute seen after the
    // next start come from the device.
    ASSERT_EQ(muted("s13_muted"), "Mute: no");
    ASSERT_EQ(d.StopPlayout(), 0);
    startPlayout(d, "s13_muted");
    EXPECT_EQ(muted("s13_muted"), "Mute: yes");
    // Reloaded while it plays: the restart on it mutes it again.
    PrivatePulse::unload(m_extra.front());
    m_extra.front() = PrivatePulse::load("module-null-sink sink_name=s13_muted channels=2");
    // Both are polled together: the restart happens on the device's own time, and the new sink
    // exists unmuted before playout gets to it.
    EXPECT_TRUE(waitFor([&] { return m_device->Playing() && muted("s13_muted") == "Mute: yes"; }));
    ASSERT_EQ(d.SetSpeakerMute(false), 0);
    EXPECT_EQ(muted("s13_muted"), "Mute: no");
    // s13_next is not playing at this point; unmuting must also reach the sinks that were muted
    // earlier on the way.
    EXPECT_EQ(muted("s13_next"), "Mute: no");
    d.StopPlayout();
}

// The mute ends when the user unmutes the sink outside the meeting (the desktop's volume control):
// neither the next sink nor the same one started again (the next meeting) is muted again, and a
// sink muted for it elsewhere is given back.
TEST_F(AudioDevicePulseTest, SpeakerUnmutedElsewhereIsNotMutedAgain)
{
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_first channels=2"));
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_other channels=2"));
    const auto muted = [](const std::string& sink) { return Shell("pactl get-sink-mute " + sink); };
    auto& d = device();
    // Muting on s13_other and then moving leaves two sinks muted by the device, one idle and one
    // playing. Unmuting the playing one from outside must release both.
    startPlayout(d, "s13_other");
    ASSERT_EQ(d.SetSpeakerMute(true), 0);
    ASSERT_EQ(d.StopPlayout(), 0);
    startPlayout(d, "s13_first");
    ASSERT_EQ(muted("s13_first"), "Mute: yes");
    // Goes past the device, as the desktop's volume control would.
    Shell("pactl set-sink-mute s13_first 0");
    ASSERT_EQ(d.StopPlayout(), 0);
    // Checked before the next start: the idle sink is given back by the time the stop returns.
    EXPECT_EQ(muted("s13_other"), "Mute: no");
    startPlayout(d, "s13_first");
    EXPECT_EQ(muted("s13_first"), "Mute: no");
    ASSERT_EQ(d.StopPlayout(), 0);
    startPlayout(d, "s13_other");
    EXPECT_EQ(muted("s13_other"), "Mute: no");
    d.StopPlayout();
}

// A mute pressed while playout moves between sinks (a device change) holds on the sink that
// ends up playing.
TEST_F(AudioDevicePulseTest, AMuteDuringAPlayoutMoveHoldsWherePlayoutLands)
{
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_left channels=2"));
    m_extra.push_back(PrivatePulse::load("module-null-sink sink_name=s13_right channels=2"));
    const auto muted = [](const std::string& sink) { return Shell("pactl get-sink-mute " + sink); };
    auto& d = device();
    // Looked up once for all rounds, as no sink is loaded or removed from here on.
    const int left = indexOfGuid(d, false, "s13_left"), right = indexOfGuid(d, false, "s13_right");
    ASSERT_GE(left, 1);
    ASSERT_GE(right, 1);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> moving{true};
        // A plain string, written by the mover alone and read only after the join.
        std::string last;
        std::thread mover([&] {
            // Runs at least twice even if the mute returns before the thread gets going, so each
            // round passes through both sinks.
            for (int i = 0; moving || i < 2; ++i) {
                d.StopPlayout();
                d.SetPlayoutDevice(static_cast<std::uint16_t>(i % 2 ? right : left));
                d.InitPlayout();
                d.StartPlayout();
                last = i % 2 ? "s13_right" : "s13_left";
            }
        });
        // Deliberately not synchronised with the mover: over the rounds it may fall before,
        // between or inside the stop, select, initialise and start steps.
        d.SetSpeakerMute(true);
        moving = false;
        mover.join();
        EXPECT_EQ(muted(last), "Mute: yes") << "playing on " << last;
        d.StopPlayout();
        // Brings playout to a known sink and lifts the mute for the next round.
        ASSERT_EQ(d.SetPlayoutDevice(static_cast<std::uint16_t>(left)), 0);
        ASSERT_EQ(d.InitPlayout(), 0);
        ASSERT_EQ(d.StartPlayout(), 0);
        ASSERT_EQ(d.SetSpeakerMute(false), 0);
        // Both sinks must start the next round unmuted; one left muted would let the check above
        // pass without the new mute having worked.
        ASSERT_EQ(muted("s13_right"), "Mute: no");
        d.StopPlayout();
    }
}

// The mute works on the samples handed to the transport: blocks keep coming at their normal pace
// but hold only zeros, and the source on the server stays unmuted.
TEST_F(AudioDevicePulseTest, MutedMicrophoneDeliversSilenceAndLeavesTheSourceLive)
{
    m_extra.push_back(
        PrivatePulse::load(std::string("module-null-sink sink_name=") + zuv::audio::kLoopbackSinkName));
    auto& d = device();
    startRecording(d, "s13_mic");
    struct Case {
        bool loopback;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.loopback ? "with loopback" : "without loopback");
        if (c.loopback) {
            ASSERT_EQ(d.StartLoopbackCapture(), 0);
        }
        ASSERT_TRUE(waitFor([&] { return m_transport.loud > 10; }));
        ASSERT_EQ(d.SetMicrophoneMute(true), 0);
        int seen = m_transport.silent;
        // Lets 20 silent blocks pass first, so that loud blocks already under way when the mute
        // came do not count against it.
        ASSERT_TRUE(waitFor([&] { return m_transport.silent > seen + 20; }));
        seen = m_transport.loud;
        // About 20 further blocks; none of them may raise the loud count.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(m_transport.loud, seen);  // every delivered block silent
        bool muted = false;
        ASSERT_EQ(d.MicrophoneMute(&muted), 0);
        EXPECT_TRUE(muted);
        // Other programs that use the same microphone must still hear it.
        EXPECT_EQ(Shell("pactl get-source-mute s13_mic"), "Mute: no");
        ASSERT_EQ(d.SetMicrophoneMute(false), 0);
        seen = m_transport.loud;
        ASSERT_TRUE(waitFor([&] { return m_transport.loud > seen + 10; }));
        if (c.loopback) d.StopLoopbackCapture();
    }
    std::lock_guard lock(m_transport.mutex);
    // The transport is told of each change once: on and off in each of the two cases.
    EXPECT_EQ(m_transport.mutes, (std::vector<bool>{true, false, true, false}));
    d.StopRecording();
}

// A conference camera's source is switched to muted and back on the server, seen here only as a
// change event since it ends unmuted; an ordinary microphone must cause no change.
TEST_F(AudioDevicePulseTest, ConferenceCamGetsTheMuteToggleOthersDoNot)
{
    zuv::audio::PulseAudio watcher("watcher");
    std::atomic<int> changes{0};
    // Holds no real index until a source is looked up, so changes to other devices are not
    // counted.
    std::atomic<std::uint32_t> watched{UINT32_MAX};
    // Set before connecting, so that no event can come while there is no callback.
    watcher.setDeviceEventCallback([&](zuv::audio::DeviceEvent e, std::uint32_t index) {
        if (e == zuv::audio::DeviceEvent::SourceChanged && index == watched) ++changes;
    });
    ASSERT_TRUE(watcher.connect());
    m_extra.push_back(PrivatePulse::load(
        "module-null-sink sink_name=s13_cam sink_properties=device.description=Logi_ConferenceCam"));
    // The camera's microphone is a remapped source fed by the sink's monitor: the monitor itself
    // would not be listed as a microphone. The description carries the camera's name.
    m_extra.push_back(
        PrivatePulse::load("module-remap-source source_name=s13_cam_mic master=s13_cam.monitor "
                           "source_properties=device.description=Logi_ConferenceCam_Mic"));
    struct Case {
        const char* source;
        bool toggled;
    };
    for (const Case c : {Case{"s13_cam_mic", true}, Case{"s13_mic", false}}) {
        SCOPED_TRACE(c.source);
        auto& d = device();
        const int index = indexOfGuid(d, true, c.source);
        ASSERT_GE(index, 1);
        ASSERT_EQ(d.SetRecordingDevice(static_cast<std::uint16_t>(index)), 0);
        // The index is set first and the count cleared after it, so changes from before the mute
        // do not count.
        watched = watcher.sourceInfo(c.source)->index;
        changes = 0;
        ASSERT_EQ(d.SetMicrophoneMute(true), 0);
        // A toggle's change is waited for; with none, 300 ms bring no change.
        if (c.toggled)
            waitFor([&] { return changes > 0; });
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(changes > 0, c.toggled);
        EXPECT_EQ(Shell(std::string("pactl get-source-mute ") + c.source), "Mute: no");
    }
}

// Computer sound is captured into a queue, and the transport gets it beside the microphone's
// blocks. When the sink it comes from goes away, loopback ends while the microphone continues.
TEST_F(AudioDevicePulseTest, ComputerSoundIsQueuedAndHandedOnBesideTheMicrophone)
{
    m_extra.push_back(
        PrivatePulse::load(std::string("module-null-sink sink_name=") + zuv::audio::kLoopbackSinkName));
    auto& d = device();
    // The computer plays a tone into the loopback sink.
    zuv::audio::PulseAudio player("computer sound");
    ASSERT_TRUE(player.connect());
    std::int64_t phase = 0;
    player.startPlayout(zuv::audio::kLoopbackSinkName, 48000, 2, [&](zuv::media::AudioFrame& f) {
        for (int i = 0; i < f.samplesPerChannel; ++i, ++phase)
            f.samples[static_cast<std::size_t>(2 * i)] = f.samples[static_cast<std::size_t>(2 * i + 1)] =
                static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 300 * phase / 48000.0));
    });
    ASSERT_EQ(d.StartLoopbackCapture(), 0);
    EXPECT_EQ(d.StartLoopbackCapture(), -1);  // already capturing
    startRecording(d, "s13_mic");
    // The tone's mean is about 3820. The level is waited for as well as the count, since blocks
    // captured before the tone arrives can be silent.
    ASSERT_TRUE(waitFor([&] { return m_transport.loopbackMixed > 30 && m_transport.loopbackLevel > 1000; }));
    EXPECT_EQ(m_transport.loopbackFrames, 480u);
    EXPECT_EQ(m_transport.loopbackRate, 48000u);
    EXPECT_LE(d.LoopbackQueueSize(), 5u);  // one block taken per microphone block

    // The loopback sink goes away mid-capture: loopback mode ends on its own.
    player.stopPlayout();
    PrivatePulse::unload(m_extra.back());
    m_extra.pop_back();
    EXPECT_TRUE(waitFor([&] { return !d.LoopbackRunning(); }));
    const int seen = m_transport.loopbacks;
    // About ten microphone blocks, each of which would have brought computer sound along had any
    // been left to hand over.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_transport.loopbacks, seen);
    {
        std::lock_guard lock(m_transport.mutex);
        // The false was sent when the sink vanished: StopLoopbackCapture() is called only further
        // down.
        EXPECT_EQ(m_transport.loopbackModes, (std::vector<bool>{true, false}));
    }
    EXPECT_GT(m_transport.loud, 0);  // the microphone goes on
    d.StopLoopbackCapture();
    d.StopRecording();
}

// Shows what limits the queue when nobody empties it: a cap on the number of blocks, and a refusal
// of blocks that are too large.
TEST_F(AudioDevicePulseTest, LoopbackQueueIsBoundedAndTheLoopbackAsMicrophoneTakesNone)
{
    m_extra.push_back(
        PrivatePulse::load(std::string("module-null-sink sink_name=") + zuv::audio::kLoopbackSinkName));
    auto& d = device();
    std::vector<std::int16_t> block(480, 100);
    // Crossing 100 drops everything stored, not just the oldest block, so 102 calls leave one
    // block. The size is given in bytes: 480 samples are 960.
    for (int i = 0; i < 102; ++i) d.OnLoopbackData(block.data(), 960, 1, 48000);
    EXPECT_EQ(d.LoopbackQueueSize(), 1u);            // not recording: emptied once past 100
    // The buffer holds only 960 bytes, so the size has to be refused before anything is copied;
    // otherwise the call would read far past its end.
    d.OnLoopbackData(block.data(), 7682, 1, 48000);  // larger than a block may be
    EXPECT_EQ(d.LoopbackQueueSize(), 1u);

    ASSERT_EQ(d.StartLoopbackCapture(), 0);
    // The computer sound is now itself the microphone. Handing over the captured blocks as well
    // would bring it twice, so none are taken and the queue grows instead.
    startRecording(d, zuv::audio::kLoopbackSourceName);
    ASSERT_TRUE(waitFor([&] { return m_transport.blocks > 30; }));
    EXPECT_EQ(m_transport.loopbacks, 0);
    EXPECT_GT(d.LoopbackQueueSize(), 10u);
    d.StopRecording();
    d.StopLoopbackCapture();
}

// Blocks need not be 10 ms long: one of 100 samples is handed on with its own length, and unusable
// input never enters the queue.
TEST_F(AudioDevicePulseTest, ComputerSoundBlocksAreHandedOnAsLongAsTheyAre)
{
    auto& d = device();
    d.OnLoopbackData(nullptr, 960, 1, 48000);
    std::vector<std::int16_t> block(100, 3000);  // less than a 10 ms frame
    for (const auto& [channels, rate] : {std::pair<std::size_t, std::uint32_t>{0, 48000}, {1, 0}})
        d.OnLoopbackData(block.data(), 200, channels, rate);
    EXPECT_EQ(d.LoopbackQueueSize(), 0u);  // no data, no channels, no rate: refused

    // Needed for the hand-over, as queued blocks leave together with the microphone's.
    startRecording(d, "s13_mic");
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        while (feeding) {
            d.OnLoopbackData(block.data(), block.size() * sizeof(std::int16_t), 1, 48000);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The result is kept and asserted later, so the feeder is stopped and joined before any ASSERT
    // can leave the test.
    const bool handed = waitFor([&] { return m_transport.loopbacks > 5; });
    feeding = false;
    feeder.join();
    d.StopRecording();
    ASSERT_TRUE(handed);
    EXPECT_EQ(m_transport.loopbackFrames, 100u);  // not a whole frame read past the block
    // Exact equality is meant: with the 100 samples all at 3000, a single foreign sample read past
    // the block would shift the mean.
    EXPECT_EQ(m_transport.loopbackLevel, 3000.0);
}

// The probe says whether a sink is the laptop's own speakers; for such a sink the device plays on
// the right channel only. Both channels are measured at the sink's monitor.
TEST_F(AudioDevicePulseTest, LaptopSpeakersPanRight)
{
    auto& d = device([](const std::string& sink, const std::string&) { return sink == "s13_speaker"; });
    startPlayout(d, "s13_speaker");
    ASSERT_TRUE(waitFor([&] { return m_transport.played > 20; }));
    zuv::audio::PulseAudio probe("pan probe");
    ASSERT_TRUE(probe.connect());
    std::mutex m;
    double left = 0, right = 0;
    probe.startRecording("s13_speaker.monitor", 48000, 2, [&](const zuv::media::AudioFrame& f) {
        std::lock_guard lock(m);
        for (std::size_t i = 0; i + 1 < f.samples.size(); i += 2) {
            left += std::abs(f.samples[i]);
            right += std::abs(f.samples[i + 1]);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Stopped before the sums are read, as the reads below take no lock.
    probe.stopRecording();
    // Less than one percent of the sound may be on the left. Pure silence fails as well, since 0
    // is not less than 0.
    EXPECT_LT(left, right / 100);
    EXPECT_GT(right, 0);
    d.StopPlayout();
}

// The output changing while playing (here a real change of the sink in use, as a port switch
// sends it) is probed again: the sound pans right from then on, and back when the speakers go.
TEST_F(AudioDevicePulseTest, OutputTurningToTheInternalSpeakersWhilePlayingPansFromThen)
{
    std::atomic<bool> internal{false};
    std::atomic<int> probes{0};
    // Answers from a flag the test flips, and counts its calls so that the test can prove a new
    // probe took place.
    auto& d = device([&](const std::string& sink, const std::string&) {
        ++probes;
        return internal && sink == "s13_speaker";
    });
    startPlayout(d, "s13_speaker");
    ASSERT_TRUE(waitFor([&] { return m_transport.played > 20; }));
    zuv::audio::PulseAudio monitor("pan monitor");
    ASSERT_TRUE(monitor.connect());
    std::atomic<double> left{0}, right{0};
    monitor.startRecording("s13_speaker.monitor", 48000, 2, [&](const zuv::media::AudioFrame& f) {
        // Sums over one delivered piece only. Running totals, as in the test before, would be
        // dominated by the sound from before the switch and hardly follow it.
        double l = 0, r = 0;
        for (std::size_t i = 0; i + 1 < f.samples.size(); i += 2) {
            l += std::abs(f.samples[i]);
            r += std::abs(f.samples[i + 1]);
        }
        left = l;
        right = r;
    });
    // Both conditions require sound on the right, so a silent piece counts as neither panned nor
    // balanced.
    const auto panned = [&] { return right > 0 && left < right / 100; };
    const auto balanced = [&] { return right > 0 && left > right / 2; };
    ASSERT_TRUE(waitFor(balanced));

    internal = true;
    const int before = probes;
    // Flipping the flag alone changes nothing; the volume change makes the server report the sink
    // as changed, and that makes the device probe again.
    Shell("pactl set-sink-volume s13_speaker 90%");
    EXPECT_TRUE(waitFor(panned, 10000));
    EXPECT_GT(probes, before);

    internal = false;
    Shell("pactl set-sink-volume s13_speaker 100%");
    EXPECT_TRUE(waitFor(balanced, 10000));
    EXPECT_TRUE(d.Playing());
    monitor.stopRecording();
    d.StopPlayout();
}

}  // namespace

#ifdef ZUV_TEST_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Typing on the X server the capture worker reads: a key going down marks exactly the one
// block in which it went down; held, it marks no more, and letting go marks nothing. The key
// is one the keyboard map leaves without a symbol, so no window of the shared display reacts.
TEST_F(AudioDevicePulseTest, AKeyGoingDownMarksExactlyOneBlock)
{
    Display* x = XOpenDisplay(nullptr);
    if (!x) GTEST_SKIP() << "no X display: typing detection is off";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
        XCloseDisplay(x);
        GTEST_SKIP() << "no X test extension";
    }
    // Looks for a key code without any symbol, from the highest code down. 0 serves as "none
    // found", as X key codes start at 8.
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(x, &low, &high);
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(low), high - low + 1, &perCode);
    KeyCode key = 0;
    for (int code = high; code >= low && !key; --code) {
        bool bare = true;
        // The map holds perCode symbols for each code in a row: with low 8 and perCode 7, code 10
        // has entries 14 to 20. All of them must be empty for the key to be usable.
        for (int i = 0; i < perCode; ++i) bare = bare && map[(code - low) * perCode + i] == NoSymbol;
        if (bare) key = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (!key) {
        XCloseDisplay(x);
        GTEST_SKIP() << "every key code has a symbol";
    }
    auto& d = device();
    startRecording(d, "s13_mic");
    // Waits until the worker is well under way, so the press below falls into a running capture.
    ASSERT_TRUE(waitFor([&] { return m_transport.blocks > 20; }));
    const int before = m_transport.typed;
    // Measures time in delivered blocks rather than by the clock, so on a slow machine the worker
    // has still had its chances to look at the keyboard.
    auto blocksPass = [&](int n) {
        const int from = m_transport.blocks;
        return waitFor([&] { return m_transport.blocks >= from + n; });
    };
    XTestFakeKeyEvent(x, key, True, CurrentTime);
    // Waits until the server has processed the press; without it the event could still sit in the
    // client's buffer while the blocks are counted.
    XSync(x, False);
    ASSERT_TRUE(blocksPass(30));  // held for 300 ms
    EXPECT_EQ(m_transport.typed, before + 1);
    XTestFakeKeyEvent(x, key, False, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(blocksPass(10));
    EXPECT_EQ(m_transport.typed, before + 1) << "letting go is no typing";
    // A second press after the release must count again: the device has to notice the release
    // although it marks no block for it.
    XTestFakeKeyEvent(x, key, True, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(blocksPass(10));
    // The key must not stay down on a display shared with other programs.
    XTestFakeKeyEvent(x, key, False, CurrentTime);
    XSync(x, False);
    EXPECT_EQ(m_transport.typed, before + 2);
    d.StopRecording();
    XCloseDisplay(x);
}
#endif
