// The local recorder takes what the media engine records: the processed microphone through
// the audio transport, and every video sender's and receiver's tap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

#include "Recorder.h"
#include "RecorderVideoTaps.h"
#include "platform/webrtc/VideoRecordingTap.h"
#include "rtc/sdk/base/AudioEngine.h"
#include "rtc/sdk/base/RecorderFeeds.h"

namespace fs = std::filesystem;
using namespace zuv::rtc;

namespace {

struct RecordingFolder {
    RecordingFolder()
    {
        root = fs::temp_directory_path() / ("zuv_recorder_feeds_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        tmp = (root / "tmp").string() + "/";
    }
    ~RecordingFolder() { fs::remove_all(root); }
    fs::path root;
    std::string tmp;
};

// Ten milliseconds of a loud 1 kHz tone at 48 kHz mono.
std::vector<std::int16_t> Tone(std::size_t frame)
{
    std::vector<std::int16_t> x(480);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 1000 * double(frame * 480 + i) / 48000));
    return x;
}

}  // namespace

TEST(RecorderFeeds, TheRecorderTakesTheMicrophoneAndTheVideoTaps)
{
    InstallRecorderFeeds();
    InstallRecorderFeeds();  // once per process
    EXPECT_NE(dynamic_cast<zuv::recorder::RecorderVideoTaps*>(zuv::webrtc::videoTapObserver().get()), nullptr);

    RecordingFolder folder;
    auto* recorder = zuv::recorder::Recorder::GetInstance();
    base::AudioEngine engine(nullptr);
    auto source = zuv::webrtc::AudioSource::create();
    engine.SetMicrophone(source, "mic-stream");
    ASSERT_EQ(recorder->Start(true, "00", folder.tmp, ""), 0);
    // At the microphone's pace: the recorder drops sound that runs ahead of its clock.
    auto next = std::chrono::steady_clock::now();
    for (std::size_t f = 0; f < 60; ++f) {
        std::this_thread::sleep_until(next += std::chrono::milliseconds(10));
        const auto tone = Tone(f);
        std::uint32_t level = 0;
        engine.transport()->RecordedDataIsAvailable(tone.data(), 480, 2, 1, 48000, 20, 0, 0, false, level, false);
    }
    ASSERT_EQ(recorder->Stop(), 0);
    engine.SetMicrophone(nullptr, {});

    // The samples file holds the microphone, not silence.
    const fs::path pcm = folder.tmp + "audio_stream_0.pcm";
    ASSERT_TRUE(fs::exists(pcm));
    std::FILE* file = std::fopen(pcm.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::int16_t> samples(fs::file_size(pcm) / 2);
    const std::size_t read = std::fread(samples.data(), 2, samples.size(), file);
    std::fclose(file);
    EXPECT_GE(read, 50u * 480);
    int loud = 0;
    for (std::int16_t s : samples) loud += std::abs(s) > 2000;
    EXPECT_GT(loud, 1000);
}
