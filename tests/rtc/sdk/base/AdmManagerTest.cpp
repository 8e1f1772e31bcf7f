// The audio device manager against the test environment's own PulseAudio daemon: null
// sinks and a pipe source of this test, loaded and unloaded around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "rtc/audio/common_config/ApmDataDumper.h"
#include "rtc/sdk/base/ZuvAdmManager.h"

using namespace zuv::rtc::base;
using zuv::rtc::audio::AudioDeviceModule;

namespace {

// Runs a shell command and returns its standard output with trailing newlines and spaces cut, so a
// printed "up\n" compares equal to "up". The exit status is dropped, and a failed popen gives the
// same empty string as a command that prints nothing; callers have to tell success from the text.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Receives the module's audio callbacks and keeps just enough to judge them. The fields are
// atomics because the test body polls them through waitFor while audio is still being delivered.
class Capture : public zuv::rtc::audio::AudioTransport {
public:
    std::int32_t RecordedDataIsAvailable(const void* s, std::size_t n, std::size_t, std::size_t ch,
                                         std::uint32_t rate, std::uint32_t, std::int32_t, std::uint32_t, bool,
                                         std::uint32_t&, bool) override
    {
        const auto* samples = static_cast<const std::int16_t*>(s);
        double sum = 0;
        // Samples are interleaved, so n frames hold n * ch values. The level is their mean
        // absolute value: the fixture's sine of amplitude 8000 averages about 8000 * 2 / pi,
        // roughly 5090, and digital silence gives exactly 0.
        for (std::size_t i = 0; i < n * ch; ++i) sum += std::abs(samples[i]);
        lastLevel = sum / static_cast<double>(n * ch);
        lastRate = rate;
        // Counted last, so a reader that sees the new count also sees the level and rate of that
        // block or a later one.
        ++blocks;
        return 0;
    }
    std::int32_t NeedMorePlayData(std::size_t n, std::size_t, std::size_t ch, std::uint32_t, void* out,
                                  std::size_t& written, std::int64_t*, std::int64_t*) override
    {
        // Plays silence: two bytes per sample, so 480 mono frames clear 960 bytes. The count
        // handed back in written is in frames, not bytes.
        std::memset(out, 0, n * ch * 2);
        written = n;
        ++playBlocks;
        return 0;
    }
    void PullRenderData(int, int, std::size_t, std::size_t, void*, std::int64_t*, std::int64_t*) override {}
    std::int32_t LoopbackDataIsAvailable(const void*, std::size_t, std::size_t, std::size_t, std::uint32_t,
                                         std::uint32_t, bool) override
    {
        return 0;
    }
    void SetLoopbackCaptureEnabled(bool) override {}
    void SetMicDataMuted(bool) override {}
    std::int32_t SetAINRMode(int) override { return 0; }
    void SetAnalogGainController(bool) override {}
    void SetStreamAnalogLevel(int) override {}
    int RecommendedStreamAnalogLevel() const override { return -1; }

    std::atomic<int> blocks{0}, playBlocks{0};
    std::atomic<double> lastLevel{0};
    std::atomic<std::uint32_t> lastRate{0};
};

// Polls every 20 ms and returns false on timeout instead of failing, so the caller has to assert
// the result. The last call after the deadline catches a condition that came true during the final
// sleep.
bool waitFor(const std::function<bool()>& pred, std::chrono::seconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

// Returns the index the manager gave the device, not its position in the list. An unknown guid
// gives -1, which the tests either assert against or pass on to a setter that must then fail.
int indexOf(const std::vector<AudioDeviceInfo>& list, const std::string& guid)
{
    for (const auto& d : list)
        if (guid == d.guid) return d.index;
    return -1;
}

// Gives each test two null sinks and a microphone fed with a 440 Hz tone. Devices are loaded
// before the feeder starts, and the feeder is joined before they are unloaded.
class AdmManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp here, but GoogleTest still calls TearDown, which therefore has
        // to cope with no modules and no running thread.
        if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
            GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
        m_fifo = std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
                 "/s12-mic.fifo";
        // A pipe left behind by an aborted run would otherwise still occupy the path when the
        // source is loaded.
        unlink(m_fifo.c_str());
        // pactl prints the index of the loaded module; it is kept because TearDown unloads by that
        // index.
        m_modules.push_back(run("pactl load-module module-null-sink sink_name=s12_speaker_a"));
        m_modules.push_back(run("pactl load-module module-null-sink sink_name=s12_speaker_b"));
        m_modules.push_back(run("pactl load-module module-pipe-source source_name=s12_mic file=" + m_fifo +
                                " format=s16le rate=48000 channels=1"));
        // A steady tone into the pipe source: the microphone hears something.
        m_feeding = true;
        m_feeder = std::thread([this] {
            // Opening a FIFO for writing blocks until some reader has it open, which is why this
            // happens on the feeder thread and not in SetUp.
            const int fd = open(m_fifo.c_str(), O_WRONLY);
            if (fd < 0) return;
            std::vector<std::int16_t> block(480);
            // n * 480 + i is a running sample number, so the sine continues across blocks without
            // a click: block 1 starts at sample 480, which is 4.4 periods in. Each block holds 10
            // ms at 48000 Hz, matching the sleep below.
            for (std::int64_t n = 0; m_feeding; ++n) {
                for (int i = 0; i < 480; ++i)
                    block[i] =
                        static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * (n * 480 + i) / 48000.0));
                if (write(fd, block.data(), block.size() * 2) < 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            close(fd);
        });
    }
    void TearDown() override
    {
        // Cleared before the join, or the feeder's loop would never end.
        m_feeding = false;
        if (m_feeder.joinable()) {
            // Unblock a writer that waits for the reader.
            const int fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
            // The non-blocking read end opened above stays open until the feeder is done; closing
            // it earlier could leave the last write without a reader, which raises SIGPIPE.
            m_feeder.join();
            if (fd >= 0) close(fd);
        }
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) run("pactl unload-module " + *it);
        unlink(m_fifo.c_str());
    }

    std::string m_fifo;
    std::vector<std::string> m_modules;
    // Written by the test's thread and read by the feeder, hence atomic.
    std::atomic<bool> m_feeding{false};
    std::thread m_feeder;
};

// Hands the manager a maker rather than a module, so the manager itself creates the modules it
// needs.
ZuvAdmManager::ModuleMaker pulse()
{
    return [] { return AudioDeviceModule::Create(AudioDeviceModule::kPlatformDefaultAudio); };
}

}  // namespace

TEST_F(AdmManagerTest, FreshManagerAndListing)
{
    ZuvAdmManager manager(pulse());
    EXPECT_TRUE(manager.IsAdmInitialized());
    // Before any selection the index reads -2, distinct from the -1 that failing calls return.
    EXPECT_EQ(manager.PlayoutIndex(), -2);
    EXPECT_EQ(manager.RecordingIndex(), -2);
    EXPECT_EQ(manager.StoredPlayoutDeviceCount(), 0);
    EXPECT_EQ(manager.SwitchSpeaker(0), -1);  // no listing yet: every index is out of range

    std::vector<AudioDeviceInfo> sinks;
    ASSERT_EQ(manager.GetPlayoutDevicesInfo(&sinks), 0);
    // Entry 0 stands for the default device and its guid starts with "[default]"; rfind with
    // position 0 tests only that prefix. Real devices therefore begin at index 1.
    EXPECT_EQ(std::string(sinks[0].guid).rfind("[default]", 0), 0u);
    EXPECT_GE(indexOf(sinks, "s12_speaker_a"), 1);
    EXPECT_GE(indexOf(sinks, "s12_speaker_b"), 1);
    const auto count = sinks.size();
    ASSERT_EQ(manager.GetPlayoutDevicesInfo(&sinks), 0);
    EXPECT_EQ(sinks.size(), count);  // listed again, not doubled
    EXPECT_EQ(manager.StoredPlayoutDeviceCount(), static_cast<int>(count));

    std::vector<AudioDeviceInfo> sources;
    ASSERT_EQ(manager.GetRecordingDevicesInfo(&sources), 0);
    EXPECT_GE(indexOf(sources, "s12_mic"), 1);
    EXPECT_EQ(indexOf(sources, "s12_speaker_a.monitor"), -1);  // monitors are no microphones

    // Still -1 after a successful listing; the number of listed devices comes from
    // StoredPlayoutDeviceCount.
    EXPECT_EQ(manager.PlayoutDevicesCount(), -1);
    EXPECT_EQ(manager.StartAudioDump(""), -1);
    EXPECT_EQ(manager.StartLoopbackCapture(), -1);
}

// The dump works with a maker that returns no module. ApmDataDumper's state is process-wide, so
// the test has to leave it deactivated.
TEST(AdmManagerWithoutModuleTest, AudioDumpSwitchesTheProcessingDumper)
{
    using zuv::rtc::audio::ApmDataDumper;
    ZuvAdmManager manager([] { return std::shared_ptr<AudioDeviceModule>(); });
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("adm-dump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A folder that does not exist is refused, and the refusal must not switch the dumper on.
    EXPECT_EQ(manager.StartAudioDump((folder / "missing").string()), -1);
    EXPECT_FALSE(ApmDataDumper::IsActivated());

    ASSERT_EQ(manager.StartAudioDump(folder.string()), 0);
    EXPECT_TRUE(ApmDataDumper::IsActivated()) << "the engine's dump reaches the processing's dumper";
    EXPECT_EQ(ApmDataDumper::OutputDirectory(), folder.string());
    EXPECT_EQ(manager.StopAudioDump(), 0);
    EXPECT_FALSE(ApmDataDumper::IsActivated());
    EXPECT_EQ(ApmDataDumper::OutputDirectory(), folder.string()) << "stopping keeps the folder";
    std::filesystem::remove_all(folder);
}

TEST_F(AdmManagerTest, SelectionFailureIsReported)
{
    ZuvAdmManager manager(pulse());
    EXPECT_EQ(manager.SetPlayoutDevice(999), -1);
    EXPECT_EQ(manager.SetMicrophoneDevice(-1), -1);  // device-type codes cannot be applied here
    // SetPlayoutDevice accepts index 0 without an earlier listing, whereas SwitchSpeaker(0) fails
    // on a fresh manager.
    EXPECT_EQ(manager.SetPlayoutDevice(0), 0);
    std::vector<AudioDeviceInfo> sinks;
    manager.GetPlayoutDevicesInfo(&sinks);
    EXPECT_EQ(manager.SwitchSpeaker(-1), -1);
}

TEST_F(AdmManagerTest, SwitchingRecordsFromTheChosenMicrophoneAndMutes)
{
    ZuvAdmManager manager(pulse());
    Capture capture;
    // Registered before the switch so that the first recorded blocks are counted.
    manager.GetAdm()->RegisterAudioCallback(&capture);
    std::vector<AudioDeviceInfo> sources, sinks;
    ASSERT_EQ(manager.GetRecordingDevicesInfo(&sources), 0);
    ASSERT_EQ(manager.GetPlayoutDevicesInfo(&sinks), 0);
    const int mic = indexOf(sources, "s12_mic");
    ASSERT_GE(mic, 1);
    // Switching also starts the recording; there is no separate start call here.
    ASSERT_EQ(manager.SwitchMicrophone(mic), 0);
    EXPECT_TRUE(manager.Recording());
    AudioDeviceInfo selected;
    ASSERT_EQ(manager.GetSelectedRecordingDeviceInfo(&selected), 0);
    EXPECT_STREQ(selected.guid, "s12_mic");
    // More than 20 blocks lets the stream settle, and 1000 lies well below the tone's mean of
    // about 5090 yet far above silence.
    ASSERT_TRUE(waitFor([&] { return capture.blocks > 20 && capture.lastLevel > 1000; }))
        << "blocks " << capture.blocks << " level " << capture.lastLevel;
    EXPECT_EQ(capture.lastRate, 48000u);

    ASSERT_EQ(manager.SetMicrophoneMute(true), 0);
    bool muted = false;
    ASSERT_EQ(manager.MicrophoneMute(&muted), 0);
    EXPECT_TRUE(muted);
    // Waiting for over 10 further blocks gets past audio captured before the mute. The level must
    // then be exactly 0, since muting delivers zeros, not a quieter tone.
    const int seen = capture.blocks;
    ASSERT_TRUE(waitFor([&] { return capture.blocks > seen + 10 && capture.lastLevel == 0; }));
    EXPECT_EQ(run("pactl get-source-mute s12_mic"), "Mute: no");  // the device itself stays live
    manager.SetMicrophoneMute(false);

    const int speaker = indexOf(sinks, "s12_speaker_b");
    ASSERT_EQ(manager.SwitchSpeaker(speaker), 0);
    EXPECT_TRUE(manager.Playing());
    ASSERT_TRUE(waitFor([&] { return capture.playBlocks > 10; }));
    ASSERT_EQ(manager.GetSelectedPlayoutDeviceInfo(&selected), 0);
    EXPECT_STREQ(selected.guid, "s12_speaker_b");

    manager.StopRecording();
    manager.StopPlayout();
    // capture is declared after manager and so is destroyed first; the module must not keep a
    // pointer to it.
    manager.GetAdm()->RegisterAudioCallback(nullptr);
}

TEST_F(AdmManagerTest, LevelsAndSpeakerMuteReachTheDevices)
{
    ZuvAdmManager manager(pulse());
    std::vector<AudioDeviceInfo> sinks, sources;
    manager.GetPlayoutDevicesInfo(&sinks);
    manager.GetRecordingDevicesInfo(&sources);
    ASSERT_EQ(manager.SetPlayoutDevice(indexOf(sinks, "s12_speaker_a")), 0);
    ASSERT_EQ(manager.SetMicrophoneDevice(indexOf(sources, "s12_mic")), 0);
    std::uint32_t max = 0;
    // The speaker's maximum also serves as the scale for the microphone below.
    ASSERT_EQ(manager.MaxSpeakerVolume(&max), 0);
    ASSERT_EQ(manager.SetSpeakerVolume(max / 2), 0);
    std::uint32_t volume = 0;
    ASSERT_EQ(manager.SpeakerVolume(&volume), 0);
    // A tolerance of 2 absorbs rounding between the manager's scale and the daemon's.
    EXPECT_NEAR(volume, max / 2, 2);
    EXPECT_NE(run("pactl get-sink-volume s12_speaker_a").find("50%"), std::string::npos);
    ASSERT_EQ(manager.SetMicrophoneVolume(max / 4), 0);
    ASSERT_EQ(manager.MicrophoneVolume(&volume), 0);
    EXPECT_NEAR(volume, max / 4, 2);
    EXPECT_NE(manager.SetSpeakerVolume(max + 1), 0);

    ASSERT_EQ(manager.SetSpeakerMute(true), 0);
    bool muted = false;
    ASSERT_EQ(manager.SpeakerMute(&muted), 0);
    EXPECT_TRUE(muted);
    // Unlike the microphone's mute, this one is set on the device itself, so pactl sees it.
    EXPECT_EQ(run("pactl get-sink-mute s12_speaker_a"), "Mute: yes");
    manager.SetSpeakerMute(false);
}

TEST_F(AdmManagerTest, MicrophoneTestPlaysBack)
{
    ZuvAdmManager manager(pulse());
    std::vector<AudioDeviceInfo> sources;
    manager.GetRecordingDevicesInfo(&sources);
    // Index 0 plays to the default sink, whose monitor is recorded below.
    manager.SetAudioDeviceParam({0, indexOf(sources, "s12_mic")});
    EXPECT_EQ(manager.startRecordingDeviceTest(true), 0);
    EXPECT_EQ(manager.startSpeakerDeviceTest(), 0);  // same test module
    EXPECT_FALSE(manager.Recording());               // the call's module is not touched
    // The microphone's tone comes out of the default sink: its monitor hears it.
    const std::string level =
        run("timeout 3 parec --raw --format=s16le --rate=48000 --channels=1 "
            "-d zuv_test_sink.monitor 2>/dev/null | od -An -td2 -w2 -v | "
            "awk '{s+=($1<0?-$1:$1); n++} END {if (n) print int(s/n); else print 0}'");
    // od prints one sample per line and awk averages the absolute values over up to three seconds.
    // Empty output becomes 0 through atoi, so a failed recording fails here as well.
    EXPECT_GT(std::atoi(level.c_str()), 500) << level;
    EXPECT_EQ(manager.stopSpeakerDeviceTest(), 0);
    EXPECT_EQ(manager.stopRecordingDeviceTest(), 0);
}

TEST(AdmManagerWithoutModuleTest, AnswersWithoutBlocking)
{
    ZuvAdmManager manager([] { return std::shared_ptr<AudioDeviceModule>(); });
    EXPECT_FALSE(manager.IsAdmInitialized());
    // Starts as true so that the false read below proves the call wrote its result: without a
    // module the mute query succeeds, while listing and volume calls return -1.
    bool muted = true;
    EXPECT_EQ(manager.SpeakerMute(&muted), 0);
    EXPECT_FALSE(muted);
    EXPECT_TRUE(manager.IsUsingSameHardware());
    std::vector<AudioDeviceInfo> list;
    EXPECT_EQ(manager.GetPlayoutDevicesInfo(&list), -1);
    EXPECT_EQ(manager.SetSpeakerVolume(1), -1);
    EXPECT_EQ(manager.startRecordingDeviceTest(false), -1);
}
