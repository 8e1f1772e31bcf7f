// The recorder fed at real-time pace: 720p30 H.264 frames (OpenH264 at 1.5 Mbit/s) and 10 ms
// frames of 48 kHz audio for ten minutes (run it while a build runs beside it). Reports how
// many frames were fed and written (goal: none dropped) and the write latency. Then the
// recording of a two-person meeting: both cameras (720p and 360p, 30 pictures a second) into
// the multi-stream files with the microphone and the speaker's sound, and the recorder's CPU
// time per recorded second (the process's, less what feeding it cost).
// usage: zuv_recorder_bench [--seconds N] [--meeting-seconds N] [--smoke]
#include "Recorder.h"
#include "RecordingFixture.h"
#include "VideoTmpFiles.h"
#include "platform/media/TestPattern.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace zuv::recorder;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Alice records her meeting with Bob: her camera as it leaves her encoder, his as it arrives,
// her microphone and what her speaker plays, at real-time pace.
bool TwoPersonMeeting(Recorder& recorder, const std::string& tmp, int seconds)
{
    std::vector<std::vector<std::uint8_t>> alice, bob;
    test::H264Source aliceCamera(1280, 720), bobCamera(640, 360);
    for (int i = 0; i < 300; ++i) {
        alice.push_back(aliceCamera.next(i % 150 == 0));
        bob.push_back(bobCamera.next(i % 150 == 0));
    }
    std::vector<std::vector<std::int16_t>> mic, speaker;  // one second of each, fed in turn
    for (int k = 0; k < 100; ++k) {
        mic.push_back(zuv::media::TestPattern::tone(48000, 1, 440, 0.3, k * 480, 0).samples);
        speaker.push_back(zuv::media::TestPattern::tone(48000, 2, 660, 0.3, k * 480, 0).samples);
    }
    const std::string layout =
        R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"alice","nickname":"Alice","left":0,)"
        R"("top":0,"width":0.5,"height":1},{"stream_id":"bob","nickname":"Bob","left":0.5,"top":0,"width":0.5,"height":1}]})";
    recorder.Reset();
    if (recorder.Start(false, "", tmp, layout) != 0) return false;
    const double processBefore = CpuSeconds(RUSAGE_SELF), feederBefore = CpuSeconds(RUSAGE_THREAD);
    const auto start = Clock::now();
    std::int64_t pictures = 0;
    for (int tick = 0; tick < seconds * 100; ++tick) {
        recorder.RecordCapureAudioData({mic[tick % 100].data(), 480, 1, 48000});
        recorder.RecordPlayoutAudioData({speaker[tick % 100].data(), 480, 2, 48000});
        if (tick * 30 / 100 != (tick + 1) * 30 / 100) {
            const bool key = pictures % 150 == 0;
            const auto& a = alice[pictures % alice.size()];
            const auto& b = bob[pictures % bob.size()];
            recorder.AddEncodedFrame({a.data(), a.size(), key, 1280, 720}, "alice");
            recorder.AddEncodedFrame({b.data(), b.size(), key, 640, 360}, "bob");
            ++pictures;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
    }
    recorder.Stop();
    const double recorder_s = (CpuSeconds(RUSAGE_SELF) - processBefore) - (CpuSeconds(RUSAGE_THREAD) - feederBefore);
    const double recorded = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("two-person meeting, %d s: recorder CPU %.2f ms per recorded second (%.2f %% of one core)\n",
                seconds, 1000 * recorder_s / recorded, 100 * recorder_s / recorded);
    return fs::exists(tmp + StreamInfoName(0, 0)) && fs::exists(tmp + StreamInfoName(0, 1));
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 600;
    int meetingSeconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") seconds = meetingSeconds = 3;
        if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (a == "--meeting-seconds" && i + 1 < argc) meetingSeconds = std::atoi(argv[++i]);
    }
    const fs::path root = fs::temp_directory_path() / ("zuv_rbench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string tmp = root.string() + "/";
    // Encode the pictures ahead: the bench measures the recorder, not the encoder.
    test::H264Source source(1280, 720);
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 300; ++i) frames.push_back(source.next(i % 150 == 0));

    Recorder* recorder = Recorder::GetInstance();
    std::mutex latencyMutex;
    std::vector<double> latencies;
    recorder->videoRecorder()->SetFrameWriter([&](FILE* info, FILE* stream, const VideoRecordFrame& f) {
        const auto start = Clock::now();
        const int r = WriteRecordedFrame(info, stream, f);
        std::lock_guard lock(latencyMutex);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return r;
    });
    recorder->Start(true, "cam", tmp, "");
    const auto start = Clock::now();
    std::int64_t audioFed = 0, videoFed = 0, samples = 0;
    for (int tick = 0; tick < seconds * 100; ++tick) {
        auto tone = zuv::media::TestPattern::tone(48000, 1, 440, 0.3, samples, 0);
        samples += 480;
        recorder->RecordCapureAudioData({tone.samples.data(), 480, 1, 48000});
        ++audioFed;
        if (tick * 30 / 100 != (tick + 1) * 30 / 100) {
            const auto& bytes = frames[videoFed % frames.size()];
            recorder->AddEncodedFrame({bytes.data(), bytes.size(), videoFed % 150 == 0, 1280, 720}, "cam");
            ++videoFed;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
    }
    recorder->Stop();
    const auto audioWritten = static_cast<std::int64_t>(fs::file_size(tmp + "audio_stream_0.pcm") / 960);
    FILE *info = nullptr, *stream = nullptr;
    std::int64_t maxIndex = 0, maxTs = 0;
    OpenSegmentTmpFiles(&info, &stream, tmp, 0, false);
    ReadRecordedInfo(info, &maxIndex, &maxTs);
    std::fclose(info);
    std::fclose(stream);
    std::sort(latencies.begin(), latencies.end());
    std::printf("%d s: audio frames fed %lld written %lld; video frames fed %lld written %lld\n", seconds,
                static_cast<long long>(audioFed), static_cast<long long>(audioWritten), static_cast<long long>(videoFed),
                static_cast<long long>(maxIndex + 1));
    if (!latencies.empty())
        std::printf("frame write latency: median %.3f ms, p99 %.3f ms, max %.3f ms\n", latencies[latencies.size() / 2],
                    latencies[latencies.size() * 99 / 100], latencies.back());
    const bool whole = audioWritten == audioFed && maxIndex + 1 == videoFed;
    fs::create_directories(root / "meeting");
    const bool meeting = TwoPersonMeeting(*recorder, tmp + "meeting/", meetingSeconds);
    Recorder::DestroyInstance();
    fs::remove_all(root);
    return whole && meeting ? 0 : 1;
}
