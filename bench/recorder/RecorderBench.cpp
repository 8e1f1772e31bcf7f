// The recorder fed at real-time pace: 720p30 H.264 frames (OpenH264 at 1.5 Mbit/s) and 10 ms
// frames of 48 kHz audio for ten minutes (run it while a build runs beside it). Reports how
// many frames were fed and written (goal: none dropped) and the write latency.
// usage: zuv_recorder_bench [--seconds N] [--smoke]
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

#include <unistd.h>

using namespace zuv::recorder;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    int seconds = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") seconds = 3;
        if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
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
    Recorder::DestroyInstance();
    fs::remove_all(root);
    return audioWritten == audioFed && maxIndex + 1 == videoFed ? 0 : 1;
}
