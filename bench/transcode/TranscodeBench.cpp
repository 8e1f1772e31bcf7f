// The transcoder against the ffmpeg command line doing the same conversion with the same
// settings on the same recording, side by side in one run:
//  - a single-stream 720p30 recording (ffmpeg reads the recorded H.264 as an Annex B stream
//    and the PCM as raw 48 kHz mono);
//  - a four-stream composite on a 1280 x 720 canvas (ffmpeg with the equivalent scale,
//    overlay and drawtext graph, one picture per 60 ms).
// Both with the same x264, AAC and MP3 settings. Prints min / median / max seconds of each
// over several runs and the speed ratio. The recordings hold what a call sends, encoded by
// the layer's OpenH264 encoder and recorded by the product's recorder at real-time pace with
// the microphone's sound: the single stream a camera (1.5 Mbit/s), the composite a screen
// share and three cameras (400 kbit/s each); with --picture bar, the test camera's flat
// moving bar at 500 kbit/s instead.
// usage: zuv_transcode_bench [--seconds N] [--runs N] [--smoke] [--only single|composite]
//        [--no-ffmpeg] [--keep DIR] [--lanes N[,N...]] [--source FILE.h264] [--picture camera|bar]
// --keep leaves the last outputs of both in DIR/<case>/; --lanes sets the encoders a long
// video may be split over (0: as the processors allow, the default; 1: one); with
// several values each run times the transcoder once per value, then ffmpeg, back to back.
// --source takes the single stream's pictures from an Annex B file (no B-frames, as a call
// sends them; a kept recording's video_stream_0.bin), one every 33 ms, written straight into
// the recording's files instead of recorded.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "BenchPicture.h"
#include "FFmpegDrawText.h"
#include "Recorder.h"
#include "RecorderUtils.h"
#include "RecordingFixture.h"
#include "Transcoder.h"
#include "VideoCompositor.h"
#include "VideoTmpFiles.h"
#include "platform/media/TestPattern.h"

using namespace zuv::recorder;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t T = 1700000000000;

double CpuSeconds(int who)
{
    rusage u{};
    ::getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall seconds of f; its processor seconds (this process's threads or its children's) go to *cpu.
double Seconds(const std::function<void()>& f, int who, double* cpu)
{
    const double cpuStart = CpuSeconds(who);
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cpu = CpuSeconds(who) - cpuStart;
    return wall;
}

void Print(const char* what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("  %-22s min %.3f s  median %.3f s  max %.3f s\n", what, t.front(), t[t.size() / 2],
                t.back());
}

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

VideoSummary Summary(int single, int seconds, int w, int h, std::uint64_t frames)
{
    VideoSummary s;
    s.single = single;
    s.encode_device = 0;
    s.frames = frames;
    s.max_w = w;
    s.max_h = h;
    s.time_start = T;
    s.time_stop = T + seconds * 1000;
    return s;
}

const std::string kX264 =
    "-c:v libx264 -preset " + std::string(kSoftwareH264Preset) +
    " -b:v 1500k -maxrate 2400k -bufsize 2400k -g 384 -bf 2 -refs 1 -slices 1 -threads 4 "
    "-pix_fmt yuv420p";

std::string Mp3Command(const std::string& tmp, const std::string& out)
{
    return "ffmpeg -loglevel error -y -f s16le -ar 48000 -ac 1 -i " + tmp +
           "audio_stream_0.pcm -c:a libmp3lame -b:a 64k -ac 2 " + out + "ff.mp3";
}

std::string g_source;  // --source
bool g_bar = false;    // --picture bar

// The pictures of a stream and the rate they are sent at: a camera, or stream 0 of the
// composite a screen share.
test::PictureSource Picture(bool screen)
{
    if (g_bar) return {};
    return screen ? test::PictureSource(zuv::bench::screenPicture) : test::PictureSource(zuv::bench::naturalPicture);
}
int Kbps(int width) { return g_bar ? 500 : width >= 1280 ? 1500 : 400; }

// One stream as its sender's encoder gave it, 30 pictures a second.
struct Sent {
    std::string id;
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> units;
    std::vector<bool> keys;
};

Sent Encode(const std::string& id, int width, int height, bool screen, int seconds)
{
    Sent sent{id, width, height, {}, {}};
    test::H264Source source(width, height, false, Picture(screen), Kbps(width));
    for (int k = 0; k < seconds * 30; ++k) {
        bool key = false;
        sent.units.push_back(source.next(k == 0, &key));
        sent.keys.push_back(key);
    }
    return sent;
}

// A recording as a meeting makes it: the streams and the microphone's tone handed to the
// recorder at real-time pace, the pictures as they arrive, the sound in 10 ms frames.
void Record(const std::string& tmp, bool single, const std::vector<Sent>& streams, const std::string& layout,
            int seconds)
{
    Recorder* recorder = Recorder::GetInstance();
    recorder->Reset();
    if (recorder->Start(single, single ? streams.front().id : "", tmp, layout) != 0) {
        std::fprintf(stderr, "the recorder did not start\n");
        std::exit(2);
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t pictures = 0;
    for (int tick = 0; tick < seconds * 100; ++tick) {
        const auto tone = zuv::media::TestPattern::tone(48000, 1, 440, 0.3, tick * 480, 0);
        recorder->RecordCapureAudioData({tone.samples.data(), 480, 1, 48000});
        if (tick * 30 / 100 != (tick + 1) * 30 / 100) {
            for (const Sent& s : streams) {
                const auto& unit = s.units[pictures % s.units.size()];
                recorder->AddEncodedFrame({unit.data(), unit.size(), s.keys[pictures % s.units.size()],
                                           static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height)},
                                          s.id);
            }
            ++pictures;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
    }
    recorder->Stop();
}

// Records of the access units of an Annex B file, one every 33 ms, at most `seconds` long.
std::uint64_t FramesFromFile(const std::string& tmp, const std::string& file, int seconds, int* w, int* h)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, file.c_str(), av_find_input_format("h264"), nullptr) < 0 ||
        avformat_find_stream_info(in, nullptr) < 0) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(2);
    }
    *w = in->streams[0]->codecpar->width;
    *h = in->streams[0]->codecpar->height;
    FILE *info = nullptr, *stream = nullptr;
    OpenSegmentTmpFiles(&info, &stream, tmp, 0, true);
    AVPacket* p = av_packet_alloc();
    std::uint64_t n = 0;
    while (static_cast<std::int64_t>(n) * 33 < seconds * 1000 && av_read_frame(in, p) >= 0) {
        VideoRecordFrame f;
        f.data.assign(p->data, p->data + p->size);
        f.length = static_cast<std::uint32_t>(p->size);
        f.frame_index = static_cast<std::int64_t>(n);
        f.stream_id = "cam";
        f.is_key_frame = (p->flags & AV_PKT_FLAG_KEY) != 0;
        f.width = *w;
        f.height = *h;
        f.timestamp = T + static_cast<std::int64_t>(n) * 33;
        f.duration = n ? 33 : 1;
        WriteRecordedFrame(info, stream, f);
        av_packet_unref(p);
        ++n;
    }
    av_packet_free(&p);
    avformat_close_input(&in);
    CloseFile(&info);
    CloseFile(&stream);
    return n;
}

// The video track's bit rate, overall and per run of 384 pictures in decoding order, and the
// packets replayed through the rate-control buffer of the shared settings (2.4 Mbit filled at
// 2.4 Mbit/s, starting 90 % full): its lowest fill and the pictures that found it short.
std::string RateFacts(const std::string& file)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, file.c_str(), nullptr, nullptr) < 0) return "unreadable";
    avformat_find_stream_info(in, nullptr);
    const int v = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::vector<std::pair<double, double>> packets;  // dts s, bits
    AVPacket* p = av_packet_alloc();
    while (v >= 0 && av_read_frame(in, p) >= 0) {
        if (p->stream_index == v) packets.emplace_back(p->dts * av_q2d(in->streams[v]->time_base), p->size * 8.0);
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&in);
    if (packets.size() < 2) return "no pictures";
    const double frame = 1.0 / 30, size = 2.4e6, rate = 2.4e6;
    double bits = 0, fill = 0.9 * size, lowest = fill, runMin = 1e18, runMax = 0;
    int short_ = 0;
    for (std::size_t k = 0; k < packets.size(); ++k) {
        bits += packets[k].second;
        fill -= packets[k].second;
        lowest = std::min(lowest, fill);
        if (fill < 0) ++short_;
        fill = std::min(size, fill + rate * (k + 1 < packets.size() ? packets[k + 1].first - packets[k].first : frame));
    }
    for (std::size_t a = 0; a < packets.size(); a += kVideoGopPictures) {
        const std::size_t b = std::min(packets.size(), a + kVideoGopPictures);
        double runBits = 0;
        for (std::size_t k = a; k < b; ++k) runBits += packets[k].second;
        const double mbps = runBits / (packets[b - 1].first - packets[a].first + frame) / 1e6;
        runMin = std::min(runMin, mbps);
        runMax = std::max(runMax, mbps);
    }
    char text[200];
    std::snprintf(text, sizeof text, "%.3f Mbit/s, each 384 pictures %.2f-%.2f, buffer lowest %.2f Mbit, %d short",
                  bits / (packets.back().first - packets.front().first + frame) / 1e6, runMin, runMax, lowest / 1e6,
                  short_);
    return text;
}

// The single-stream recording and ffmpeg's MP4 command for it.
std::string SingleStream(const std::string& tmp, const std::string& out, int seconds)
{
    if (!g_source.empty()) {
        test::RecordingFixture fx(tmp);
        int w = 0, h = 0;
        const std::uint64_t n = FramesFromFile(tmp, g_source, seconds, &w, &h);
        fx.segment(Summary(1, seconds, w, h, n));
        fx.audio(0, T, seconds * 1000);
    } else {
        Record(tmp, true, {Encode("cam", 1280, 720, false, seconds)}, "", seconds);
    }
    return "ffmpeg -loglevel error -y -f h264 -framerate 30 -i " + tmp + SegmentStreamName(0) +
           " -f s16le -ar 48000 -ac 1 -i " + tmp + "audio_stream_0.pcm " + kX264 +
           " -c:a aac -b:a 64k -ac 2 " + out + "ff.mp4";
}

// Four 480 x 270 streams in a 2 x 2 grid of a 1280 x 720 canvas, each with a label, and
// ffmpeg's MP4 command with the same scaling, placing and labels.
std::string Composite(const std::string& tmp, const std::string& out, int seconds)
{
    const char* names[] = {"Ann", "Bob", "Carl", "Dora"};
    std::vector<Sent> streams;
    std::string layout = R"({"resolution_x":1280,"resolution_y":720,"layout":[)";
    for (int i = 0; i < 4; ++i) {
        const std::string id = std::string("s").append(1, static_cast<char>('0' + i));
        streams.push_back(Encode(id, 480, 270, i == 0, seconds));
        layout += std::string(i ? "," : "") + R"({"stream_id":")" + id + R"(","nickname":")" + names[i] +
                  R"(","left":)" + std::to_string((i % 2) * 0.5) + R"(,"top":)" + std::to_string((i / 2) * 0.5) +
                  R"(,"width":0.5,"height":0.5})";
    }
    layout += "]}";
    Record(tmp, false, streams, layout, seconds);

    std::ostringstream cmd;
    cmd << "ffmpeg -loglevel error -y";
    for (int i = 0; i < 4; ++i) cmd << " -f h264 -framerate 30 -i " << tmp << StreamStreamName(0, i);
    cmd << " -f s16le -ar 48000 -ac 1 -i " << tmp << "audio_stream_0.pcm -filter_complex '";
    cmd << "color=c=black:s=1280x720:r=50/3[bg]";
    for (int i = 0; i < 4; ++i) cmd << ";[" << i << ":v]scale=640:360[v" << i << "]";
    for (int i = 0; i < 4; ++i) {
        cmd << ";[";
        if (i)
            cmd << "o" << i - 1;
        else
            cmd << "bg";
        cmd << "][v" << i << "]overlay=" << (i % 2) * 640 << ":" << (i / 2) * 360
            << (i == 0 ? ":shortest=1" : "") << "[o" << i << "]";
    }
    cmd << ";[o3]";
    for (int i = 0; i < 4; ++i)
        cmd << (i ? "," : "") << "drawtext=fontfile=" << FFmpegDrawText::fontFile()
            << ":fontcolor=white:fontsize=20:box=1:boxcolor=black@0.3:text=" << names[i]
            << ":x=" << (i % 2) * 640 + 12 << ":y=" << (i / 2) * 360 + 360 - 24;
    cmd << ",fps=50/3[out]' -map '[out]' -map 4:a -t " << seconds << " " << kX264
        << " -c:a aac -b:a 64k -ac 2 " << out << "ff.mp4";
    return cmd.str();
}

void Compare(const char* title,
             const std::function<std::string(const std::string&, const std::string&, int)>& make, int seconds,
             int runs, bool haveFfmpeg, const std::string& keep, const char* tag, const std::vector<int>& lanes)
{
    const fs::path root = keep.empty() ? fs::temp_directory_path() / ("zuv_tbench_" + std::to_string(::getpid()))
                                       : fs::path(keep) / tag;
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    const std::string out = root.string() + "/", tmp = out + "tmp/";
    const std::string mp4 = make(tmp, out, seconds), mp3 = Mp3Command(tmp, out);
    // What the recorder received: the recorded pictures' bit rate over all streams.
    std::uintmax_t recorded = 0;
    std::error_code sizeError;
    for (int k = -1; k < 4; ++k) {
        const fs::path f = tmp + (k < 0 ? SegmentStreamName(0) : StreamStreamName(0, k));
        if (fs::exists(f)) recorded += fs::file_size(f, sizeError);
    }
    std::vector<std::vector<double>> ours(lanes.size()), oursCpu(lanes.size());
    std::vector<double> theirs, theirsCpu;
    std::vector<int> used(lanes.size(), 1);
    std::vector<std::string> rates(lanes.size());
    std::string theirRate;
    double cpu = 0;
    for (int r = 0; r < runs; ++r) {
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            Transcoder t;
            t.SetVideoLanes(lanes[l]);
            int final = 0;
            ours[l].push_back(Seconds(
                [&] {
                    t.Transcode(tmp, out, "bench", [&](int code, const std::string&) {
                        if (code != 0) final = code;
                    });
                },
                RUSAGE_SELF, &cpu));
            oursCpu[l].push_back(cpu);
            if (final != 1) std::fprintf(stderr, "%s: the transcoder failed\n", title);
            used[l] = t.LastVideoLanes();
            if (r == 0) rates[l] = RateFacts((root / "bench_0.mp4").string());
            if (lanes.size() > 1 && !keep.empty()) {
                std::error_code ec;
                fs::rename(root / "bench_0.mp4", root / ("bench_0_lanes" + std::to_string(used[l]) + ".mp4"), ec);
            }
        }
        if (haveFfmpeg) {
            theirs.push_back(Seconds(
                [&] {
                    if (std::system(mp4.c_str()) != 0 || std::system(mp3.c_str()) != 0)
                        std::fprintf(stderr, "%s: ffmpeg failed\n", title);
                },
                RUSAGE_CHILDREN, &cpu));
            theirsCpu.push_back(cpu);
            if (r == 0) theirRate = RateFacts(out + "ff.mp4");
        }
    }
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("%s, %d s, %d runs (load average at the end %.1f / %.1f / %.1f, %ld processors)\n", title, seconds,
                runs, load[0], load[1], load[2], ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("  recorded pictures %.3f Mbit/s (%s)\n", recorded * 8.0 / seconds / 1e6,
                g_bar ? "the test camera's moving bar" : "camera-like");
    if (!theirs.empty()) {
        Print("ffmpeg command line", theirs);
        Print("  processor time", theirsCpu);
        std::printf("    video %s\n", theirRate.c_str());
    }
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        if (lanes.size() > 1 || used[l] > 1)
            std::printf("  transcoder, %d encoder%s for the video:\n", used[l], used[l] > 1 ? "s" : "");
        Print("transcoder", ours[l]);
        Print("  processor time", oursCpu[l]);
        std::printf("    video %s\n", rates[l].c_str());
        if (theirs.empty()) continue;
        std::printf("  speed vs ffmpeg (median): %.2fx (goal 2.5x)\n", Median(theirs) / Median(ours[l]));
        // Each run's pair ran back to back, so its ratio saw nearly the same load on both sides.
        std::vector<double> ratios;
        for (std::size_t r = 0; r < ours[l].size() && r < theirs.size(); ++r)
            ratios.push_back(theirs[r] / ours[l][r]);
        std::sort(ratios.begin(), ratios.end());
        std::printf("  speed vs ffmpeg run by run: min %.2fx  median %.2fx  max %.2fx\n", ratios.front(),
                    ratios[ratios.size() / 2], ratios.back());
    }
    if (keep.empty()) fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 30, runs = 5;
    std::vector<int> lanes{0};
    std::string only, keep;
    bool useFfmpeg = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") seconds = 3, runs = 1;
        if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        if (a == "--no-ffmpeg") useFfmpeg = false;
        if (a == "--source" && i + 1 < argc) g_source = argv[++i];
        if (a == "--picture" && i + 1 < argc) g_bar = std::string(argv[++i]) == "bar";
        if (a == "--lanes" && i + 1 < argc) {
            lanes.clear();
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) lanes.push_back(std::atoi(n.c_str()));
            if (lanes.empty()) lanes.push_back(0);
        }
    }
    const bool haveFfmpeg = useFfmpeg && std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    if (only.empty() || only == "single")
        Compare("single stream 720p30 + 48 kHz audio", SingleStream, seconds, runs, haveFfmpeg, keep, "single", lanes);
    if (only.empty() || only == "composite")
        Compare("four-stream composite 1280x720", Composite, seconds, runs, haveFfmpeg, keep, "composite", lanes);
    return 0;
}
