/*
 * Runs one measured stream between two connections of this process and turns counters and clocks
 * into a RoundFigures. A pusher thread feeds the source on a fixed grid while the calling thread
 * negotiates, waits and takes readings; decoded frames arrive at a CountingSink, which shares the
 * capture times with the pusher under its mutex. The order is fixed: the source's cost alone, then
 * connection, warm-up, measured window and, for video, a halved target. Most figures are
 * differences between a reading before the window and one after it.
 */
#include "OurStream.h"

#include "BenchPicture.h"
#include "LoopbackPair.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "rtc/video/codecs/h264/ZRTCVideoCodecFactory.h"
#include "platform/webrtc/RtpTransceiver.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

using namespace zuv::webrtc;
using namespace zuv::media;
using namespace std::chrono;

namespace zuv::bench {

// The process CPU clock sums user and system time over all threads, so only differences between
// two calls are of use. A reading of 2 s and 500000000 ns gives 2500 ms.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

namespace {

// Takes the first outbound entry that counts encoded frames or is audio, since audio has no
// framesEncoded to go by. Null for a null report or no match, which memberNumber then reads as 0.
const RtcStats* outbound(const RtcStatsReport* report)
{
    if (!report) return nullptr;
    for (const auto* s : report->ofType("outbound-rtp"))
        if (s->members.count("framesEncoded") || s->stringMember("kind") == "audio") return s;
    return nullptr;
}

const RtcStats* inbound(const RtcStatsReport* report)
{
    if (!report) return nullptr;
    for (const auto* s : report->ofType("inbound-rtp"))
        if (s->members.count("bytesReceived")) return s;
    return nullptr;
}

// A null entry, a missing member and a text member all read as 0, so callers can subtract two
// reports without checking that a counter was present in both.
double memberNumber(const RtcStats* s, const std::string& name)
{
    if (!s) return 0;
    auto it = s->members.find(name);
    if (it == s->members.end()) return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
            return 0;
        },
        it->second);
}

// The bar spans the picture's height: eight rows find it at a fraction of the cost of a
// full scan, so the measurement weighs little on the figures (the references do none).
int findBarCheaply(const I420Buffer& picture)
{
    // The rows sampled are the middles of eight equal bands: for a height of 720 they are 45, 135
    // and so on to 675. A column's sum is at most 8 * 255 = 2040.
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return -1;
    std::vector<int> columns(static_cast<std::size_t>(w), 0);
    for (int r = 0; r < 8; ++r) {
        const std::uint8_t* row = picture.dataY() + static_cast<std::size_t>(h * (2 * r + 1) / 16) * picture.strideY();
        for (int x = 0; x < w; ++x) columns[x] += row[x];
    }
    const auto best = std::max_element(columns.begin(), columns.end());
    long total = 0;
    for (int c : columns) total += c;
    // The brightest column counts as the bar only if it clearly stands out: with an average column
    // sum of 800 it must exceed 1200. A flat or black picture gives -1, and the sink then takes no
    // latency from it.
    return *best > 1.5 * (total / w) ? static_cast<int>(best - columns.begin()) : -1;
}

// Counts delivered frames; for video, the latency from capture to decoded picture, found
// by the bar's column among the frames sent last.
struct CountingSink : VideoSinkInterface, AudioSinkInterface {
    // Guards captureUs, written by the pusher, and latenciesMs, written on frame delivery and
    // copied by runOurs. The frame counter is atomic and needs no lock.
    std::mutex m;
    std::vector<std::int64_t> captureUs;  // by frame index, while measuring
    std::vector<double> latenciesMs;
    std::atomic<int> frames{0};
    // Must equal the width of the stream, because benchPictureBar computes the expected column
    // from it; runOurs sets it before the sink is attached.
    int width = 1280;
    void onAudioFrame(const AudioFrame&) override { ++frames; }
    void onFrame(const VideoFrame& frame) override
    {
        ++frames;
        const int bar = findBarCheaply(*frame.buffer);
        if (bar < 0) return;
        const std::int64_t arrived = nowUs();
        std::lock_guard lock(m);
        const int newest = static_cast<int>(captureUs.size()) - 1;
        // Goes from the newest capture backwards, because the pictures repeat and an older frame
        // can show the bar at the same column. With newest at 100 it tries 100 down to 40; two
        // columns of tolerance absorb what coding does to the bar's edge. A frame without a match
        // still counts as delivered.
        for (int i = newest; i >= 0 && i >= newest - 60; --i) {
            if (std::abs(benchPictureBar(width, i) - bar) <= 2) {
                latenciesMs.push_back((arrived - captureUs[i]) / 1000.0);
                break;
            }
        }
    }
};

// CPU time per thread name of this process (threads of one name summed).
std::map<std::string, double> threadCpuMs()
{
    std::map<std::string, double> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return out;
    const double tickMs = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The thread name stands in parentheses and may itself contain spaces or parentheses, so
        // it runs from the first opening one to the last closing one.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        // Numbered element threads ("queue1:src") count under one name.
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }), name.end());
        // What follows the name starts at field 3 of the stat line, hence the count from 3; fields
        // 14 and 15 are user and system time in clock ticks. At 100 ticks per second, 25 ticks are
        // 250 ms.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; fields >> field && i <= 15; ++i)
            if (i == 14 || i == 15) ticks += std::atof(field.c_str());
        out[name] += ticks * tickMs;
    }
    closedir(dir);
    return out;
}

RoundFigures failed(std::string why)
{
    RoundFigures f;
    f.why = std::move(why);
    return f;
}

// Endings of the sender's drop counters: each is appended to "framesDropped", as in
// framesDroppedEncoderBusy, and is also the key in the round's drops. A counter the report lacks
// reads as 0 and is not listed.
const char* const kDropReasons[] = {"EncoderBusy", "RateControl", "FramerateLimit", "EncodeError", "SizeRefused", "PipelineRefused"};

}  // namespace

RoundFigures runOurs(const StreamSettings& s)
{
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {s.audio() ? std::string("VP8") : s.codec};
    options.videoStartBitrateBps = s.bitrateBps;
    if (s.codec == "H264") {
        // The application's codecs: the platform's H.264 first, the software ones behind it.
        options.videoEncoderFactory = zuv::rtc::makeZuvVideoEncoderFactory();
        options.videoDecoderFactory = zuv::rtc::makeZuvVideoDecoderFactory();
    }
    auto factory = PeerConnectionFactory::Create(options);
    if (!factory) return failed("the media engine does not start");
    Pair pair(*factory);
    auto videoSource = factory->CreateVideoSource();
    auto audioSource = factory->CreateAudioSource();
    std::shared_ptr<MediaStreamTrack> track;
    if (s.audio())
        track = factory->CreateAudioTrack("a", audioSource);
    else
        track = factory->CreateVideoTrack("v", videoSource);
    std::vector<VideoFrame> pictures;
    // All pictures are drawn before the pusher starts, so drawing them costs nothing in either the
    // idle or the measured reading.
    if (!s.audio())
        for (int i = 0; i < kPictureCount; ++i) pictures.push_back(benchPicture(s.width, s.height, i));

    CountingSink sink;
    sink.width = s.width;
    // One pusher thread for the whole run, on one clock grid: the measuring thread's
    // pauses (statistics, negotiation) never bunch frames up. A late wake-up sends what is due.
    std::atomic<bool> measuring{false}, restartIndex{false}, stop{false};
    std::thread pusher([&] {
        // Each slot is computed from the one start time, so delays do not add up. At 30 frames per
        // second the interval is 33333 microseconds and slot 30 is due 999.99 ms after the start.
        const auto interval = microseconds(1000000 / s.frameRate());
        const auto start = steady_clock::now();
        std::int64_t sampleOffset = 0;
        int index = 0;
        for (long slot = 0; !stop; ++slot) {
            std::this_thread::sleep_until(start + interval * slot);
            const std::int64_t now = nowUs();
            if (s.audio()) {
                audioSource->pushFrame(TestPattern::tone(48000, 1, 440, 0.3, sampleOffset, now));
                // 480 samples are 10 ms at 48 kHz; the running offset lets each tone frame
                // continue where the last one ended.
                sampleOffset += 480;
                continue;
            }
            // Video frames carry their index from the measured window on, for the latency match.
            if (restartIndex.exchange(false)) index = 0;
            VideoFrame f = pictures[index % pictures.size()];
            f.timestampUs = now;
            if (measuring) {
                // The capture time is stored before the frame is pushed, so it is already there
                // when the decoded picture reaches the sink. The slot in captureUs is the frame's
                // index, which is what the sink searches by.
                std::lock_guard lock(sink.m);
                if (sink.captureUs.size() < static_cast<std::size_t>(index + 1)) sink.captureUs.resize(index + 1);
                sink.captureUs[index] = now;
            }
            videoSource->pushFrame(f);
            ++index;
        }
    });
    auto pushFor = [](double seconds) { std::this_thread::sleep_for(duration<double>(seconds)); };
    // Stops and joins the pusher on every return, early failures included; destroying a thread
    // that is still joinable would end the process. It is declared after everything the pusher
    // uses, so it is destroyed first and the thread never outlives its data.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Join()
        {
            stop = true;
            t.join();
        }
    } join{stop, pusher};

    // What the source alone costs (no connection carries it), as the references measure it.
    double cpu0 = processCpuMs();
    auto wall0 = steady_clock::now();
    pushFor(1.0);
    // Milliseconds of CPU per second of wall time, with the pusher running but the track not yet
    // added to a connection. It is subtracted from the per-frame figure later.
    const double idlePerS = (processCpuMs() - cpu0) / duration<double>(steady_clock::now() - wall0).count();

    auto transceiver = pair.a->AddTransceiver(track, {TransceiverDirection::SendOnly, {"s"}, {}});
    if (!transceiver) return failed("no transceiver");
    if (!pair.negotiate()) return failed("negotiation failed");
    std::shared_ptr<MediaStreamTrack> remote;
    for (auto& r : pair.b->GetReceivers()) remote = r->track();
    auto remoteVideo = std::dynamic_pointer_cast<VideoTrack>(remote);
    auto remoteAudio = std::dynamic_pointer_cast<AudioTrack>(remote);
    if (remoteVideo)
        remoteVideo->addOrUpdateSink(&sink, {});
    else if (remoteAudio)
        remoteAudio->addSink(&sink);
    else
        return failed("no remote track");
    // Has to run before any return once the sink is attached: the sink is a local declared after
    // the pair, so it is destroyed while the connections still exist.
    auto detach = [&] {
        if (remoteVideo) remoteVideo->removeSink(&sink);
        if (remoteAudio) remoteAudio->removeSink(&sink);
        pair.a->Close();
        pair.b->Close();
    };

    pushFor(s.warmupSeconds);  // first key frame, ICE, DTLS, rate control settled
    // A busy machine may take longer to the first frame: the measured window starts after it.
    for (const auto until = steady_clock::now() + seconds(20); sink.frames == 0 && steady_clock::now() < until;)
        pushFor(0.1);
    restartIndex = true;
    measuring = true;
    // The report is fetched before the clocks are read, and its counterpart after they are read
    // again, so gathering statistics does not count as the stream's CPU time.
    const auto before = stats(*pair.a);
    const int framesBefore = sink.frames;
    RoundFigures f;
    const auto threads0 = threadCpuMs();
    cpu0 = processCpuMs();
    wall0 = steady_clock::now();
    pushFor(s.seconds);
    const double wallS = duration<double>(steady_clock::now() - wall0).count();
    const double cpuMs = processCpuMs() - cpu0;
    const int frames = sink.frames - framesBefore;
    for (const auto& [name, ms] : threadCpuMs()) {
        // A thread that started inside the window has no earlier reading and counts from 0; one
        // that ended before the second reading does not appear.
        const double spent = ms - (threads0.count(name) ? threads0.at(name) : 0.0);
        if (spent > 0) f.threadsMsPerS[name] = spent / wallS;
    }
    const auto after = stats(*pair.a);
    measuring = false;

    // Nothing delivered ends the round here, which also keeps the division by frames below from a
    // zero.
    f.ran = frames > 0;
    if (!f.ran) {
        detach();
        return failed("no frame delivered");
    }
    f.fps = frames / wallS;
    // Bytes to kilobits per second: 1875000 bytes more over 10 s are 1500 kbit/s.
    f.kbps = (memberNumber(outbound(after.get()), "bytesSent") - memberNumber(outbound(before.get()), "bytesSent")) *
             8 / 1000 / wallS;
    f.cpuMsPerS = cpuMs / wallS;
    // Only the cost above the idle source is shared among the frames. With 3000 ms of CPU over 10
    // s, an idle cost of 50 ms/s and 300 frames, it is (3000 - 500) / 300 = 8.33 ms.
    f.cpuMsPerFrame = (cpuMs - idlePerS * wallS) / frames;
    if (const RtcStats* out = outbound(after.get())) {
        f.keyFrames = static_cast<long long>(memberNumber(out, "keyFramesEncoded") -
                                             memberNumber(outbound(before.get()), "keyFramesEncoded"));
        for (const char* reason : kDropReasons) {
            const double n = memberNumber(out, std::string("framesDropped") + reason) -
                             memberNumber(outbound(before.get()), std::string("framesDropped") + reason);
            if (n > 0) f.drops[reason] = static_cast<long long>(n);
        }
        f.coded = s.audio() ? out->stringMember("codecName") + " 48 kHz"
                            : out->stringMember("codecName") + " " + std::to_string(out->intMember("frameWidth")) + "x" +
                                  std::to_string(out->intMember("frameHeight")) + " " +
                                  out->stringMember("encoderImplementation");
    }
    {
        std::lock_guard lock(sink.m);
        std::vector<double> lat = sink.latenciesMs;
        std::sort(lat.begin(), lat.end());
        if (!lat.empty()) {
            // With 100 sorted values these are entries 50 and 95; with a single value both are
            // entry 0, so the indices stay in range for any non-empty list.
            f.latencyMedianMs = lat[lat.size() / 2];
            f.latencyP95Ms = lat[lat.size() * 95 / 100];
        }
    }

    // A halved target: how soon the wire follows, as the time until the rate over the last
    // second is within 5 % of it (sampled every 250 ms). Counted where the packets arrive:
    // the sender's byte count moves only with its RTCP reports.
    if (!s.audio() && s.seconds > 1) {
        auto parameters = transceiver->sender()->getParameters();
        if (!parameters.encodings.empty()) {
            const int lowered = s.bitrateBps / 2;
            // The temporary report lives until the end of the full expression, so the counter is
            // read out before the report goes.
            auto received = [&] { return memberNumber(inbound(stats(*pair.b).get()), "bytesReceived"); };
            std::vector<std::pair<double, double>> samples;  // seconds since lowered, bytes
            const auto loweredAt = steady_clock::now();
            samples.emplace_back(0.0, received());
            parameters.encodings[0].maxBitrateBps = lowered;
            transceiver->sender()->setParameters(parameters);
            // Up to 16 samples 250 ms apart, so the watch lasts about 4 s. It runs only while
            // followLoweredS is negative; if the rate does not come down in time, the field keeps
            // that negative value.
            for (int i = 1; i <= 16 && f.followLoweredS < 0; ++i) {
                std::this_thread::sleep_until(loweredAt + 250ms * i);
                const double bytes = received();
                const double at = duration<double>(steady_clock::now() - loweredAt).count();
                samples.emplace_back(at, bytes);
                // Five samples span four steps, about one second, so the first rate is judged at i
                // = 4 against the sample taken at 0.
                if (samples.size() < 5) continue;
                const auto& from = samples[samples.size() - 5];
                // Divides by the measured time, not a nominal second, since fetching a report can
                // delay a sample. For a target lowered to 750000 bit/s the limit is 787.5 kbit/s:
                // 98000 bytes in one second are 784 and pass.
                const double kbps = (bytes - from.second) * 8 / 1000 / (at - from.first);
                if (kbps <= lowered / 1000.0 * 1.05) f.followLoweredS = at;
            }
        }
    }
    detach();
    return f;
}

}  // namespace zuv::bench
