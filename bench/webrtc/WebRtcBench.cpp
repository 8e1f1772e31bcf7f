// Figures of the WebRTC layer. One stream (1280x720 30 fps video, or 48 kHz Opus audio alone)
// sent and received over loopback, through our layer and through libwebrtc (headless Chromium
// for H.264, the Node libwebrtc binding for VP8 and Opus) in turn, over several rounds: frames
// delivered per second, payload bitrate, CPU per delivered frame as ours, theirs and the ratio
// (min/median/max over rounds); our capture-to-decoded latency, how soon the wire follows a
// halved target, and the frames our sender dropped, by reason. Also the cost of our H.264
// coding alone and the memory of idle connections.
// Usage: zuv_webrtc_bench [--codec H264|VP8|OPUS] [--audio] [--rounds N] [--seconds N]
//                         [--bitrate BPS] [--no-reference] [--threads] [--codec-cost] [--smoke]
// --threads adds our CPU per thread; --codec-cost prints only the codec pair's own cost and the
// decoded pictures' PSNR and SSIM against those pushed (quality per bit of a coding setting).
#include "BenchPicture.h"
#include "LoopbackPair.h"
#include "OurStream.h"
#include "Reference.h"
#include "platform/webrtc/VideoCodec.h"

#include <libyuv/compare.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zuv::webrtc;
using namespace zuv::media;
using namespace zuv::bench;
using namespace std::chrono;

namespace {

long rssKb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Keeps what was coded; each decoded picture is measured against the one pushed (no
// reordering: pictures come out in the order they went in), after the first second.
struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const VideoFrame& frame, int) override
    {
        const int index = decoded++;
        if (!input || index < 30 || !frame.buffer) return;
        const I420Buffer& a = *(*input)[static_cast<std::size_t>(index) % input->size()].buffer;
        const I420Buffer& b = *frame.buffer;
        if (a.width() != b.width() || a.height() != b.height()) return;
        psnr += libyuv::I420Psnr(a.dataY(), a.strideY(), a.dataU(), a.strideU(), a.dataV(), a.strideV(), b.dataY(),
                                 b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), a.width(), a.height());
        ssim += libyuv::I420Ssim(a.dataY(), a.strideY(), a.dataU(), a.strideU(), a.dataV(), a.strideV(), b.dataY(),
                                 b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), a.width(), a.height());
        ++measured;
    }
    const std::vector<VideoFrame>* input = nullptr;
    std::vector<EncodedImage> encoded;
    int decoded = 0, measured = 0;
    double psnr = 0, ssim = 0;
};

// Codec cost alone, on this thread: what one stream costs our encoder and decoder.
void codecCost(const std::string& codec, int seconds)
{
    const int frames = 30 * seconds;
    std::vector<VideoFrame> input;
    for (int i = 0; i < kPictureCount; ++i) input.push_back(benchPicture(1280, 720, i));
    auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({codec, {}});
    auto decoder = createBuiltinVideoDecoderFactory()->createVideoDecoder({codec, {}});
    Collect c;
    VideoEncoderSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.startBitrateKbps = 1500;
    encoder->initEncode(settings);
    encoder->registerEncodeCompleteCallback(&c);
    decoder->configure(2);
    decoder->registerDecodeCompleteCallback(&c);
    // Process time: OpenH264 encodes on worker threads of its own.
    double t0 = processCpuMs();
    for (int i = 0; i < frames; ++i) {
        VideoFrame f = input[i % input.size()];
        f.timestampUs = i * 33333;
        encoder->encode(f, false);
    }
    const double encodeMs = processCpuMs() - t0;
    // Decoded and measured apart: the measuring would count as decoding.
    c.input = nullptr;
    t0 = processCpuMs();
    for (const auto& e : c.encoded) decoder->decode(e, false);
    const double decodeMs = processCpuMs() - t0;
    auto again = createBuiltinVideoDecoderFactory()->createVideoDecoder({codec, {}});
    again->configure(2);
    again->registerDecodeCompleteCallback(&c);
    c.decoded = 0;
    c.input = &input;
    if (c.encoded.size() == static_cast<std::size_t>(frames))
        for (const auto& e : c.encoded) again->decode(e, false);
    std::size_t bytes = 0;
    for (const auto& e : c.encoded) bytes += e.data.size();
    std::string name = codec;
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::printf("%s_720p30_encode_cpu_ms_per_s %.1f\n", name.c_str(), encodeMs / seconds);
    std::printf("%s_720p30_decode_cpu_ms_per_s %.1f\n", name.c_str(), decodeMs / seconds);
    std::printf("%s_720p30_bitrate_kbps %.0f\n", name.c_str(), bytes * 8.0 / 1000.0 / seconds);
    if (c.measured > 0)
        std::printf("%s_720p30_psnr_db %.2f ssim %.4f (%d pictures)\n", name.c_str(), c.psnr / c.measured,
                    c.ssim / c.measured, c.measured);
}

void idleMemory(int count)
{
    auto factory = PeerConnectionFactory::Create();
    std::vector<std::unique_ptr<Pair>> pairs;
    // One pair first so the libraries are loaded before we measure.
    pairs.push_back(std::make_unique<Pair>(*factory));
    std::this_thread::sleep_for(200ms);
    const long before = rssKb();
    for (int i = 0; i < count / 2; ++i) pairs.push_back(std::make_unique<Pair>(*factory));
    std::this_thread::sleep_for(300ms);
    const long after = rssKb();
    std::printf("idle_peer_connection_rss_kb %.0f (created, not negotiated)\n",
                (after - before) / static_cast<double>(count / 2 * 2));
    for (std::size_t i = 1; i < pairs.size(); ++i) pairs[i]->negotiate();
    std::this_thread::sleep_for(1500ms);
    const long connected = rssKb();
    std::printf("connected_idle_peer_connection_rss_kb %.0f (ICE and DTLS up, no media)\n",
                (connected - before) / static_cast<double>(count / 2 * 2));
    for (auto& p : pairs) {
        p->a->Close();
        p->b->Close();
    }
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values)
{
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void printRow(const char* name, const std::vector<RoundFigures>& ours, const std::vector<RoundFigures>& theirs,
              const std::function<double(const RoundFigures&)>& figure)
{
    std::vector<double> o, t, r;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!ours[i].ran) continue;
        o.push_back(figure(ours[i]));
        if (i < theirs.size() && theirs[i].ran) {
            t.push_back(figure(theirs[i]));
            if (figure(theirs[i]) != 0) r.push_back(figure(ours[i]) / figure(theirs[i]));
        }
    }
    const Spread so = spread(o), st = spread(t), sr = spread(r);
    std::printf("%-22s ours %8.2f %8.2f %8.2f", name, so.min, so.median, so.max);
    if (!t.empty())
        std::printf("   theirs %8.2f %8.2f %8.2f   ratio %5.2f %5.2f %5.2f", st.min, st.median, st.max, sr.min,
                    sr.median, sr.max);
    std::printf("\n");
}

// Rounds of ours then theirs, each on a quiet machine as far as the other allows.
bool compare(const StreamSettings& settings, int rounds, bool reference, bool threads)
{
    std::printf("== %s %s, target %d kbit/s, %d round(s) of %d s\n", settings.codec.c_str(),
                settings.audio() ? "48 kHz mono, 10 ms frames"
                                 : (std::to_string(settings.width) + "x" + std::to_string(settings.height) + " at " +
                                    std::to_string(settings.fps) + " fps").c_str(),
                (settings.audio() ? 32000 : settings.bitrateBps) / 1000, rounds, settings.seconds);
    std::vector<RoundFigures> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(runOurs(settings));
        const RoundFigures& o = ours.back();
        if (!o.ran) {
            std::printf("round %d ours: did not run: %s\n", round + 1, o.why.c_str());
        } else {
            std::printf("round %d ours:   %.2f fps, %.0f kbit/s, %.2f ms CPU/frame (%.0f ms/s), %s", round + 1, o.fps,
                        o.kbps, o.cpuMsPerFrame, o.cpuMsPerS, o.coded.c_str());
            if (!settings.audio())
                std::printf(", latency median %.1f p95 %.1f ms, halved target followed in %.1f s", o.latencyMedianMs,
                            o.latencyP95Ms, o.followLoweredS);
            if (!settings.audio()) std::printf(", %lld key frame(s)", o.keyFrames);
            for (const auto& [reason, n] : o.drops) std::printf(", dropped %lld (%s)", n, reason.c_str());
            std::printf("\n");
            if (threads) {
                std::printf("  threads (ms/s):");
                for (const auto& [name, ms] : o.threadsMsPerS)
                    if (ms >= 1) std::printf(" %s %.0f", name.c_str(), ms);
                std::printf("\n");
            }
        }
        if (!reference) continue;
        theirs.push_back(runReference(settings));
        const RoundFigures& t = theirs.back();
        if (!t.ran)
            std::printf("round %d theirs: did not run: %s\n", round + 1, t.why.c_str());
        else
            std::printf("round %d theirs: %.2f fps, %.0f kbit/s, %.2f ms CPU/frame (%.0f ms/s), %s\n", round + 1, t.fps,
                        t.kbps, t.cpuMsPerFrame, t.cpuMsPerS, t.coded.c_str());
    }
    std::printf("-- min / median / max over rounds\n");
    printRow(settings.audio() ? "frames_per_s_delivered" : "fps_delivered", ours, theirs,
             [](const RoundFigures& f) { return f.fps; });
    printRow("payload_kbps", ours, theirs, [](const RoundFigures& f) { return f.kbps; });
    printRow("cpu_ms_per_frame", ours, theirs, [](const RoundFigures& f) { return f.cpuMsPerFrame; });
    if (!settings.audio()) {
        printRow("latency_median_ms", ours, {}, [](const RoundFigures& f) { return f.latencyMedianMs; });
        printRow("latency_p95_ms", ours, {}, [](const RoundFigures& f) { return f.latencyP95Ms; });
        printRow("p95_over_median", ours, {}, [](const RoundFigures& f) {
            return f.latencyMedianMs > 0 ? f.latencyP95Ms / f.latencyMedianMs : 0;
        });
        printRow("follow_halved_target_s", ours, {}, [](const RoundFigures& f) { return f.followLoweredS; });
    }
    return std::any_of(ours.begin(), ours.end(), [](const RoundFigures& f) { return f.ran; });
}

}  // namespace

int main(int argc, char** argv)
{
    // Line by line: a long run shows each round as it ends, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StreamSettings settings;
    int rounds = 5;
    bool smoke = false, reference = true, threads = false, codecOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--smoke") smoke = true;
        else if (a == "--no-reference") reference = false;
        else if (a == "--threads") threads = true;
        else if (a == "--codec-cost") codecOnly = true;
        else if (a == "--audio") settings.codec = "OPUS";
        else if (a == "--codec" && hasValue) settings.codec = argv[++i];
        else if (a == "--rounds" && hasValue) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && hasValue) settings.seconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--bitrate" && hasValue) settings.bitrateBps = std::max(100000, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--codec H264|VP8|OPUS] [--audio] [--rounds N] [--seconds N] "
                                 "[--bitrate BPS] [--no-reference] [--threads] [--codec-cost] [--smoke]\n", argv[0]);
            return 2;
        }
    }
    std::transform(settings.codec.begin(), settings.codec.end(), settings.codec.begin(), ::toupper);
    if (settings.codec != "H264" && settings.codec != "VP8" && settings.codec != "OPUS") {
        std::fprintf(stderr, "unknown codec %s (H264, VP8, OPUS)\n", settings.codec.c_str());
        return 2;
    }
    // The figures only compare on a quiet machine: say how busy this one was.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        double load = 0;
        if (std::fscanf(f, "%lf", &load) == 1) std::printf("load_average_1min %.1f on %ld cpus\n", load, sysconf(_SC_NPROCESSORS_ONLN));
        std::fclose(f);
    }
    if (smoke) {
        // One short round of video and of audio, ours only: fails when no stream runs.
        settings.seconds = 1;
        settings.warmupSeconds = 2;
        StreamSettings audio = settings;
        audio.codec = "OPUS";
        const bool video = compare(settings, 1, false, false);
        const bool sound = compare(audio, 1, false, false);
        return video && sound ? 0 : 1;
    }
    if (codecOnly) {
        if (settings.codec == "OPUS") return 2;
        codecCost(settings.codec, settings.seconds);
        return 0;
    }
    if (settings.codec == "H264" && reference) codecCost(settings.codec, settings.seconds);
    const bool streamed = compare(settings, rounds, reference, threads);
    idleMemory(20);
    return streamed ? 0 : 1;
}
