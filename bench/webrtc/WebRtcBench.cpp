// Figures of the WebRTC layer. One stream (1280x720 30 fps video, or 48 kHz Opus audio alone)
// sent and received over loopback, through our layer and through libwebrtc (headless Chromium
// for H.264, the Node libwebrtc binding for VP8 and Opus) in turn, over several rounds, a video
// stream of ours held to the bitrate the reference delivered in the round: frames delivered per
// second, payload bitrate, CPU per delivered frame as ours, theirs and the ratio (min/median/max
// over rounds); our capture-to-decoded latency, how soon the wire follows a
// halved target, and the frames our sender dropped, by reason. Also the cost of our H.264
// coding alone and the memory of idle connections.
// Usage: zuv_webrtc_bench [--codec H264|VP8|OPUS] [--audio] [--rounds N] [--seconds N]
//                         [--bitrate BPS] [--no-reference] [--threads] [--codec-cost] [--smoke]
// --threads adds our CPU per thread; --codec-cost prints only the codec pair's own cost and the
// decoded pictures' PSNR and SSIM against those pushed (quality per bit of a coding setting),
// for VP8 on the bench picture and on camera-like content;
// for H.264 as a table of x264's presets and thread counts against OpenH264 on the bench
// picture and on camera-like content, the setting chosen, and how soon each follows a halved
// target.
#include "BenchPicture.h"
#include "LoopbackPair.h"
#include "OurStream.h"
#include "Reference.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/VideoCodec.h"
#include "rtc/video/codecs/h264/LinuxH264HardwareBackend.h"
#include "rtc/video/codecs/h264/RTCVideoEncoderH264.h"

#include <libyuv/compare.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

struct CodecRun {
    double encodeMsPerFrame = 0, decodeMsPerFrame = 0;
    double kbps = 0;  // after the first second
    double psnr = 0, ssim = 0;
    int measured = 0;
    bool complete = false;  // every picture coded
};

using EncoderMaker = std::function<std::unique_ptr<VideoEncoder>()>;

// One encoder over the pictures at 30 fps, on this thread, then the decoder over what it
// made; decoded pictures measured in a third pass (the measuring would count as decoding).
CodecRun runCodec(const EncoderMaker& makeEncoder, const std::string& codec, const std::vector<VideoFrame>& input,
                  int bitrateKbps, int frames)
{
    CodecRun run;
    auto encoder = makeEncoder();
    auto decoder = createBuiltinVideoDecoderFactory()->createVideoDecoder({codec, {}});
    if (!encoder || !decoder) return run;
    Collect c;
    VideoEncoderSettings settings;
    settings.width = input[0].width();
    settings.height = input[0].height();
    settings.startBitrateKbps = bitrateKbps;
    encoder->registerEncodeCompleteCallback(&c);
    if (encoder->initEncode(settings) != codec_result::kOk) return run;
    decoder->configure(2);
    decoder->registerDecodeCompleteCallback(&c);
    // Process time: encoders may code on worker threads of their own.
    double t0 = processCpuMs();
    for (int i = 0; i < frames; ++i) {
        VideoFrame f = input[i % input.size()];
        f.timestampUs = i * 33333;
        f.rtpTimestamp = static_cast<std::uint32_t>(i * 3000);
        encoder->encode(f, false);
    }
    run.encodeMsPerFrame = (processCpuMs() - t0) / frames;
    c.input = nullptr;
    t0 = processCpuMs();
    for (const auto& e : c.encoded) decoder->decode(e, false);
    run.decodeMsPerFrame = (processCpuMs() - t0) / frames;
    auto again = createBuiltinVideoDecoderFactory()->createVideoDecoder({codec, {}});
    again->configure(2);
    again->registerDecodeCompleteCallback(&c);
    c.decoded = 0;
    c.input = &input;
    run.complete = c.encoded.size() == static_cast<std::size_t>(frames);
    if (run.complete)
        for (const auto& e : c.encoded) again->decode(e, false);
    std::size_t bytes = 0;
    for (std::size_t i = 30; i < c.encoded.size(); ++i) bytes += c.encoded[i].data.size();
    if (frames > 30) run.kbps = bytes * 8.0 / 1000.0 / ((frames - 30) / 30.0);
    run.measured = c.measured;
    if (c.measured > 0) {
        run.psnr = c.psnr / c.measured;
        run.ssim = c.ssim / c.measured;
    }
    return run;
}

EncoderMaker openH264()
{
    return [] { return createBuiltinVideoEncoderFactory()->createVideoEncoder({"H264", {{"packetization-mode", "1"}}}); };
}

EncoderMaker x264(const std::string& preset, int threads)
{
    return [preset, threads] {
        zuv::rtc::LinuxH264Settings s;
        s.renderNodes.clear();
        s.x264 = true;
        s.x264Preset = preset;
        s.x264Threads = threads;
        return std::make_unique<zuv::rtc::RTCVideoEncoderH264>(
            SdpVideoFormat{"H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}},
            std::make_shared<zuv::rtc::LinuxH264HardwareBackend>(s));
    };
}

// Codec cost alone, on this thread: what one stream costs our encoder and decoder, on the
// bench picture and on camera-like content (a setting tuned to the one must hold on the other).
void codecCost(const std::string& codec, int seconds, int bitrateKbps)
{
    const int frames = 30 * seconds;
    std::string name = codec;
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    for (const bool natural : {false, true}) {
        std::vector<VideoFrame> input;
        for (int i = 0; i < kPictureCount; ++i)
            input.push_back(natural ? naturalPicture(1280, 720, i) : benchPicture(1280, 720, i));
        const CodecRun run = runCodec(
            [&] { return createBuiltinVideoEncoderFactory()->createVideoEncoder({codec, {}}); }, codec, input,
            bitrateKbps, frames);
        const std::string key = name + (natural ? "_natural" : "") + "_720p30";
        std::printf("%s_encode_cpu_ms_per_s %.1f\n", key.c_str(), run.encodeMsPerFrame * 30);
        std::printf("%s_decode_cpu_ms_per_s %.1f\n", key.c_str(), run.decodeMsPerFrame * 30);
        std::printf("%s_bitrate_kbps %.0f (target %d)\n", key.c_str(), run.kbps, bitrateKbps);
        if (run.measured > 0)
            std::printf("%s_psnr_db %.2f ssim %.4f (%d pictures)\n", key.c_str(), run.psnr, run.ssim, run.measured);
    }
}

// How soon the coded rate follows a halved target: 0.5 s windows after the change.
void rateFollow(const char* name, const EncoderMaker& make, const std::vector<VideoFrame>& input, int kbps)
{
    auto encoder = make();
    Collect c;
    VideoEncoderSettings settings;
    settings.width = input[0].width();
    settings.height = input[0].height();
    settings.startBitrateKbps = kbps;
    encoder->registerEncodeCompleteCallback(&c);
    if (encoder->initEncode(settings) != codec_result::kOk) return;
    const int before = 120, after = 120;
    for (int i = 0; i < before + after; ++i) {
        if (i == before) encoder->setRates(kbps * 500, 30);
        VideoFrame f = input[i % input.size()];
        f.timestampUs = i * 33333;
        encoder->encode(f, false);
    }
    if (c.encoded.size() != static_cast<std::size_t>(before + after)) {
        std::printf("follow %-20s pictures missing\n", name);
        return;
    }
    auto windowKbps = [&](int from, int count) {
        std::size_t bytes = 0;
        for (int i = from; i < from + count; ++i) bytes += c.encoded[static_cast<std::size_t>(i)].data.size();
        return bytes * 8.0 / 1000.0 / (count / 30.0);
    };
    std::printf("follow %-20s %d kbit/s then %d: last second before %.0f; 0.5 s windows after:", name, kbps, kbps / 2,
                windowKbps(before - 30, 30));
    double followed = -1;
    for (int w = 0; w + 15 <= after; w += 15) {
        const double k = windowKbps(before + w, 15);
        std::printf(" %.0f", k);
        // Followed: the second from here on is within 5 % of the new target.
        if (followed < 0 && w + 30 <= after && std::abs(windowKbps(before + w, 30) / (kbps / 2.0) - 1) <= 0.05)
            followed = w / 30.0;
    }
    std::printf("; within 5 %% from %.1f s\n", followed);
}

// x264's presets and thread counts against OpenH264, on both contents at both rates; the
// chosen setting is the cheapest that matches OpenH264's quality everywhere at the rate.
void codecCostTable(int seconds)
{
    const int frames = 30 * seconds;
    struct Content {
        const char* name;
        std::vector<VideoFrame> pictures;
    };
    std::vector<Content> contents(2);
    contents[0].name = "bench";
    contents[1].name = "natural";
    for (int i = 0; i < kPictureCount; ++i) {
        contents[0].pictures.push_back(benchPicture(1280, 720, i));
        contents[1].pictures.push_back(naturalPicture(1280, 720, i));
    }
    struct Setting {
        std::string name;
        EncoderMaker make;
        std::vector<CodecRun> runs;  // content by rate
    };
    std::vector<Setting> settings;
    settings.push_back({"openh264", openH264(), {}});
    for (const char* preset : {"ultrafast", "superfast", "veryfast"})
        for (int threads = 1; threads <= 4; ++threads)
            settings.push_back({std::string("x264 ") + preset + " t" + std::to_string(threads), x264(preset, threads), {}});
    const int rates[] = {1500, 800};
    std::printf("== H.264 codec cost, 1280x720 at 30 fps, %d s per run\n", seconds);
    std::printf("%-8s %5s  %-20s %8s %8s %7s %9s %7s %7s\n", "content", "kbps", "encoder", "enc_ms", "dec_ms", "kbps",
                "bits/frm", "psnr", "ssim");
    for (const auto& content : contents)
        for (int rate : rates)
            for (auto& s : settings) {
                // The CPU figures of a busy machine: the lesser of two runs (the coding is the same).
                CodecRun r = runCodec(s.make, "H264", content.pictures, rate, frames);
                const CodecRun again = runCodec(s.make, "H264", content.pictures, rate, frames);
                r.encodeMsPerFrame = std::min(r.encodeMsPerFrame, again.encodeMsPerFrame);
                r.decodeMsPerFrame = std::min(r.decodeMsPerFrame, again.decodeMsPerFrame);
                s.runs.push_back(r);
                std::printf("%-8s %5d  %-20s %8.2f %8.2f %7.0f %9.0f %7.2f %7.4f%s\n", content.name, rate, s.name.c_str(),
                            r.encodeMsPerFrame, r.decodeMsPerFrame, r.kbps, r.kbps * 1000 / 30, r.psnr, r.ssim,
                            r.complete ? "" : "  (pictures missing)");
            }
    const Setting& reference = settings[0];
    const Setting* chosen = nullptr;
    double chosenCost = 0;
    for (std::size_t k = 1; k < settings.size(); ++k) {
        const Setting& s = settings[k];
        bool matches = true;
        double cost = 0, referenceCost = 0;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const CodecRun &r = s.runs[i], &o = reference.runs[i];
            const int rate = rates[i % 2];
            // Quality per bit: at least OpenH264's PSNR and SSIM, at its rate or the target's
            // (7 %: the rate control's spread over a run).
            matches = matches && r.complete && r.psnr >= o.psnr && r.ssim >= o.ssim &&
                      r.kbps <= std::max(o.kbps, double(rate)) * 1.07;
            cost += r.encodeMsPerFrame + r.decodeMsPerFrame;
            referenceCost += o.encodeMsPerFrame + o.decodeMsPerFrame;
        }
        if (matches && cost < referenceCost && (!chosen || cost < chosenCost)) {
            chosen = &s;
            chosenCost = cost;
        }
    }
    if (chosen)
        std::printf("chosen: %s (encode+decode %.2f ms per frame on average, OpenH264 %.2f)\n", chosen->name.c_str(),
                    chosenCost / chosen->runs.size(), [&] {
                        double c = 0;
                        for (const auto& r : reference.runs) c += r.encodeMsPerFrame + r.decodeMsPerFrame;
                        return c / reference.runs.size();
                    }());
    else
        std::printf("chosen: openh264 (no x264 setting matches its quality per bit at less CPU)\n");
    for (const auto& content : contents) {
        rateFollow((std::string("openh264 ") + content.name).c_str(), openH264(), content.pictures, 1500);
        if (chosen) rateFollow((chosen->name + " " + content.name).c_str(), chosen->make, content.pictures, 1500);
    }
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
    // Measured once every pair is up, however long a loaded machine takes.
    auto up = [&] {
        for (std::size_t i = 1; i < pairs.size(); ++i)
            for (auto* pc : {pairs[i]->a.get(), pairs[i]->b.get()})
                if (pc->peer_connection_state() != PeerConnectionState::Connected) return false;
        return true;
    };
    for (const auto end = std::chrono::steady_clock::now() + 60s; !up() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    if (!up()) std::printf("note: not every pair connected within 60 s\n");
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

void printOurs(int round, const StreamSettings& settings, const RoundFigures& o, bool threads)
{
    if (!o.ran) {
        std::printf("round %d ours: did not run: %s\n", round, o.why.c_str());
        return;
    }
    std::printf("round %d ours:   %.2f fps, %.0f kbit/s, %.2f ms CPU/frame (%.0f ms/s), %s", round, o.fps, o.kbps,
                o.cpuMsPerFrame, o.cpuMsPerS, o.coded.c_str());
    if (!settings.audio()) {
        std::printf(", target %d kbit/s, latency median %.1f p95 %.1f ms, halved target followed in %.1f s",
                    settings.bitrateBps / 1000, o.latencyMedianMs, o.latencyP95Ms, o.followLoweredS);
        std::printf(", %lld key frame(s)", o.keyFrames);
    }
    for (const auto& [reason, n] : o.drops) std::printf(", dropped %lld (%s)", n, reason.c_str());
    std::printf("\n");
    if (threads) {
        std::printf("  threads (ms/s):");
        for (const auto& [name, ms] : o.threadsMsPerS)
            if (ms >= 1) std::printf(" %s %.0f", name.c_str(), ms);
        std::printf("\n");
    }
}

// Rounds of theirs then ours. A video reference puts less on the wire than the target it is
// given (libwebrtc's VP8 about 78 % of it, at every target), and a picture's cost follows
// the bits coded, so ours is held to the rate the reference delivered in the same round:
// both then code the same bits of the same pictures. Each measured window starts after a
// warm-up and, for ours, after the first frame: what a call of minutes costs a frame once
// ICE, DTLS, the first key frame and the rate control are behind it.
bool compare(const StreamSettings& settings, int rounds, bool reference, bool threads)
{
    std::printf("== %s %s, target %d kbit/s, %d round(s) of %d s\n", settings.codec.c_str(),
                settings.audio() ? "48 kHz mono, 10 ms frames"
                                 : (std::to_string(settings.width) + "x" + std::to_string(settings.height) + " at " +
                                    std::to_string(settings.fps) + " fps").c_str(),
                (settings.audio() ? 32000 : settings.bitrateBps) / 1000, rounds, settings.seconds);
    std::vector<RoundFigures> ours, theirs;
    for (int round = 1; round <= rounds; ++round) {
        StreamSettings held = settings;
        if (reference) {
            theirs.push_back(runReference(settings));
            const RoundFigures& t = theirs.back();
            if (!t.ran)
                std::printf("round %d theirs: did not run: %s\n", round, t.why.c_str());
            else
                std::printf("round %d theirs: %.2f fps, %.0f kbit/s, %.2f ms CPU/frame (%.0f ms/s), %s\n", round,
                            t.fps, t.kbps, t.cpuMsPerFrame, t.cpuMsPerS, t.coded.c_str());
            if (t.ran && !settings.audio() && t.kbps > 0) held.bitrateBps = static_cast<int>(t.kbps * 1000);
        }
        ours.push_back(runOurs(held));
        printOurs(round, held, ours.back(), threads);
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
    // As the application does at start-up: the process's DTLS certificate (a key pair) is made
    // before any connection, not on a connection's thread while a round is measured.
    PeerConnectionFactory::prepare();
    PeerConnectionFactory::finishPreparing();
    if (smoke) {
        // The latency is matched by the bar each frame's picture shows, the pictures cycling:
        // a frame past the first cycle must be expected where its picture has the bar.
        for (const int frame : {3, kPictureCount + 3, 4 * kPictureCount + 40}) {
            const VideoFrame picture = benchPicture(settings.width, settings.height, frame % kPictureCount);
            const int shown = TestPattern::findBar(*picture.buffer), expected = benchPictureBar(settings.width, frame);
            if (std::abs(shown - expected) > 2) {
                std::printf("frame %d shows its bar at column %d, the latency match expects %d\n", frame, shown, expected);
                return 1;
            }
        }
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
        if (settings.codec == "H264") codecCostTable(settings.seconds);
        else codecCost(settings.codec, settings.seconds, settings.bitrateBps / 1000);
        return 0;
    }
    if (settings.codec == "H264" && reference) codecCost(settings.codec, settings.seconds, settings.bitrateBps / 1000);
    const bool streamed = compare(settings, rounds, reference, threads);
    idleMemory(20);
    return streamed ? 0 : 1;
}
