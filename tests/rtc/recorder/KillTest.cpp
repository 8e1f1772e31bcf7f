// A recording whose program is killed while it records: the recorder's own files, as the kill
// leaves them, convert to everything up to the kill. The test runs itself as the recording
// program ("--record <folder>"), kills it and converts what it left.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AudioTranscoder.h"
#include "Recorder.h"
#include "RecorderUtils.h"
#include "RecordingFixture.h"
#include "Transcoder.h"
#include "VideoTmpFiles.h"
#include "platform/media/TestPattern.h"

extern char** environ;

using namespace zuv::recorder;
namespace fs = std::filesystem;

namespace {

constexpr int kToneHz = 440;

// Records a tone and the test camera at real-time pace until it is killed.
int RecordUntilKilled(const std::string& tmp)
{
    test::H264Source camera(320, 240);
    Recorder* recorder = Recorder::GetInstance();
    if (recorder->Start(true, "cam", tmp, "") != 0) return 1;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t samples = 0;
    for (int tick = 0;; ++tick) {
        auto tone = zuv::media::TestPattern::tone(48000, 1, kToneHz, 0.3, samples, 0);
        samples += 480;
        recorder->RecordCapureAudioData({tone.samples.data(), 480, 1, 48000});
        if (tick % 3 == 0) {
            bool key = false;
            const std::vector<std::uint8_t> unit = camera.next(tick % 90 == 0, &key);
            recorder->AddEncodedFrame({unit.data(), unit.size(), key, 320, 240}, "cam");
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
    }
}

// The loudest frequency of the file's sound between 100 and 2000 Hz (10 Hz steps), as
// "ffmpeg" decodes it to 48 kHz mono.
int LoudestHz(const std::string& media)
{
    const std::string command = "ffmpeg -v error -i '" + media + "' -f s16le -ac 1 -ar 48000 - 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::vector<std::int16_t> pcm;
    std::int16_t buffer[4800];
    for (std::size_t n; (n = std::fread(buffer, 2, 4800, pipe)) > 0;) pcm.insert(pcm.end(), buffer, buffer + n);
    ::pclose(pipe);
    if (pcm.size() < 48000) return -1;
    // One second from the middle, past the encoder's priming.
    const std::size_t from = pcm.size() / 2 - 24000;
    int best = -1;
    double bestPower = 0;
    for (int hz = 100; hz <= 2000; hz += 10) {
        const double w = 2 * M_PI * hz / 48000.0, c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (std::size_t i = from; i < from + 48000; ++i) {
            const double s = pcm[i] + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > bestPower) bestPower = power, best = hz;
    }
    return best;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

TEST(RecordingKilled, ConvertsEverythingUpToTheKill)
{
    const fs::path root = fs::temp_directory_path() / ("zuv_kill_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    const std::string out = root.string() + "/", tmp = out + "tmp/";

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--record"), const_cast<char*>(tmp.c_str()),
                    nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    // Killed once its files hold four seconds of sound (96 bytes a millisecond).
    const std::string pcm = tmp + AudioStreamName(0);
    const bool recorded = WaitFor([&] { return fs::exists(pcm) && fs::file_size(pcm) >= 4 * 96000; },
                                  std::chrono::seconds(60));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(recorded) << "the recording program wrote no sound";
    const double heldS = fs::file_size(pcm) / 96000.0;
    std::int64_t maxIndex = 0, lastTs = 0;
    FILE *info = nullptr, *stream = nullptr;
    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, tmp, 0, false), 0);
    const int pictures = ReadRecordedInfo(info, &maxIndex, &lastTs, FileBytes(stream));
    CloseFile(&info);
    CloseFile(&stream);
    ASSERT_GT(pictures, 60);

    Transcoder t;
    int final = 0;
    std::string said;
    EXPECT_EQ(t.Transcode(tmp, out, "killed",
                          [&](int code, const std::string& text) {
                              if (code) final = code, said = text;
                          }),
              0);
    EXPECT_EQ(final, 1);
    EXPECT_EQ(said.rfind("kept ", 0), 0u) << said;
    const test::MediaFacts mp4 = test::Probe(out + "killed_0.mp4");
    ASSERT_TRUE(mp4.opened && mp4.video() && mp4.audio());
    EXPECT_NEAR(mp4.duration_s, heldS, 0.5);
    EXPECT_NEAR(mp4.audio()->duration_s, heldS, 0.5);
    EXPECT_GE(mp4.video()->packets, pictures);
    EXPECT_EQ(LoudestHz(out + "killed_0.mp4"), kToneHz);
    int w = 0, h = 0;
    EXPECT_FALSE(test::DecodeLumaAt(out + "killed_0.mp4", 1000 * (heldS - 1), &w, &h).empty());
    EXPECT_EQ(w, 320);
    fs::remove_all(root);
}

namespace {

// Converts the recording in folder/tmp/ as the transcoder program does, until it is killed; each
// progress step is announced with a line "<percent>" on the standard output.
int ConvertUntilKilled(const std::string& folder)
{
    Transcoder t;
    t.SetVideoLanes(1);
    return t.Transcode(folder + "tmp/", folder, "talk", [](int code, const std::string& text) {
        if (code == 0) std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    });
}

}  // namespace

// The transcoder killed half-way (a crash, a logout, a power cut): it leaves no file under the
// recording's name, only its passing files, and a new conversion of the same folder gets all of
// the recording.
TEST(RecordingKilled, ATranscoderKilledHalfWayLeavesNoRecordingAndTheNextConvertsItAll)
{
    const fs::path root = fs::temp_directory_path() / ("zuv_kill_tc_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    const std::string out = root.string() + "/", tmp = out + "tmp/";
    constexpr std::int64_t T = 1700000000000;
    test::RecordingFixture fx(tmp);
    std::vector<std::int64_t> times;
    for (std::int64_t t = T; t <= T + 20000; t += 40) times.push_back(t);
    fx.frames(0, -1, "cam", times, 640, 360);
    VideoSummary s;
    s.single = 1;
    s.frames = times.size();
    s.max_w = 640;
    s.max_h = 360;
    s.time_start = T;
    s.time_stop = T + 20000;
    fx.segment(s);
    fx.audio(0, T, 20000);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--convert"), const_cast<char*>(out.c_str()),
                    nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Killed once it says it has done 30 %.
    FILE* said = ::fdopen(pipeFds[0], "r");
    int percent = 0;
    char line[32];
    while (percent < 30 && std::fgets(line, sizeof line, said)) percent = std::atoi(line);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(said);
    ASSERT_GE(percent, 30) << "the conversion ended before it was killed";
    EXPECT_FALSE(fs::exists(out + "talk_0.mp4"));
    EXPECT_FALSE(fs::exists(out + "talk_0.mp3"));
    EXPECT_TRUE(fs::exists(out + "talk_0.mp4.part"));

    Transcoder again;
    int final = 0;
    EXPECT_EQ(again.Transcode(tmp, out, "talk", [&](int code, const std::string&) { if (code) final = code; }), 0);
    EXPECT_EQ(final, 1);
    const test::MediaFacts mp4 = test::Probe(out + "talk_0.mp4");
    ASSERT_TRUE(mp4.opened && mp4.video() && mp4.audio());
    EXPECT_NEAR(mp4.duration_s, 20.0, 0.2);
    EXPECT_NEAR(test::Probe(out + "talk_0.mp3").duration_s, 20.0, 0.2);
    EXPECT_FALSE(fs::exists(out + "talk_0.mp4.part"));
    EXPECT_EQ(test::DecodeErrors(out + "talk_0.mp4"), "");
    fs::remove_all(root);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--record") return RecordUntilKilled(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--convert") return ConvertUntilKilled(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
