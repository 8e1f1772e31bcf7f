// The transcoder against the ffmpeg command line doing the same conversion with the same
// settings on the same recording: a single-stream 720p30 recording (ffmpeg reads the
// recorded H.264 as an Annex B stream and the PCM as raw 48 kHz mono). Prints min / median /
// max seconds of each over several runs and the speed ratio.
// usage: zuv_transcode_bench [--seconds N] [--runs N] [--smoke]
#include "RecordingFixture.h"
#include "Transcoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zuv::recorder;
namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Print(const char* what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-22s min %.3f s  median %.3f s  max %.3f s\n", what, t.front(), t[t.size() / 2], t.back());
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 30, runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") seconds = 3, runs = 1;
        if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    }
    const fs::path root = fs::temp_directory_path() / ("zuv_tbench_" + std::to_string(::getpid()));
    fs::create_directories(root / "tmp");
    const std::string out = root.string() + "/", tmp = out + "tmp/";
    const std::int64_t T = 1700000000000;
    std::vector<std::int64_t> times;
    for (std::int64_t t = T; t < T + seconds * 1000; t += 33) times.push_back(t);
    {
        test::RecordingFixture fx(tmp);
        fx.frames(0, -1, "cam", times, 1280, 720);
        VideoSummary s;
        s.single = 1;
        s.encode_device = 0;
        s.frames = times.size();
        s.max_w = 1280;
        s.max_h = 720;
        s.time_start = T;
        s.time_stop = T + seconds * 1000;
        fx.segment(s);
        fx.audio(0, T, seconds * 1000);
    }
    const bool haveFfmpeg = std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    const std::string common = "-c:v libx264 -preset " + std::string(kSoftwareH264Preset) +
                               " -b:v 1500k -maxrate 2400k -bufsize 2400k -g 384 -bf 2 -refs 1 -threads 4 "
                               "-pix_fmt yuv420p";
    const std::string mp4 = "ffmpeg -loglevel error -y -f h264 -framerate 30 -i " + tmp + "video_stream_0.bin" +
                            " -f s16le -ar 48000 -ac 1 -i " + tmp + "audio_stream_0.pcm " + common +
                            " -c:a aac -b:a 64k -ac 2 " + out + "ff.mp4";
    const std::string mp3 = "ffmpeg -loglevel error -y -f s16le -ar 48000 -ac 1 -i " + tmp +
                            "audio_stream_0.pcm -c:a libmp3lame -b:a 64k -ac 2 " + out + "ff.mp3";
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        Transcoder t;
        ours.push_back(Seconds([&] { t.Transcode(tmp, out, "bench", [](int, const std::string&) {}); }));
        if (haveFfmpeg)
            theirs.push_back(Seconds([&] {
                if (std::system(mp4.c_str()) != 0 || std::system(mp3.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed\n");
            }));
    }
    std::printf("%d s of 720p30 H.264 + 48 kHz audio, %d runs\n", seconds, runs);
    Print("transcoder", ours);
    if (!theirs.empty()) {
        Print("ffmpeg command line", theirs);
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        std::printf("speed vs ffmpeg (median): %.2fx (goal 1.2x)\n", theirs[theirs.size() / 2] / ours[ours.size() / 2]);
    }
    fs::remove_all(root);
    return 0;
}
