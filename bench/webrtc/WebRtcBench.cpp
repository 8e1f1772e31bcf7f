// Figures of the WebRTC layer for later comparison: CPU per second of one 1280x720
// 30 fps H.264 send and receive stream, memory per idle peer connection, and loopback
// glass-to-glass latency (capture time stamp to decoded frame).
// Usage: zuv_webrtc_bench [--seconds N] [--smoke]
#include "platform/media/TestPattern.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "platform/webrtc/VideoCodec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace zuv::webrtc;
using namespace zuv::media;
using namespace std::chrono;

namespace {

// A moving bar over a panning noise texture: real coding work, still findable.
VideoFrame texturedPicture(int width, int height, int index)
{
    static std::vector<std::uint8_t> noise = [] {
        std::vector<std::uint8_t> n(2048 * 1024);
        std::uint32_t x = 12345;
        for (auto& v : n) {
            x = x * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(20 + ((x >> 24) % 40));
        }
        return n;
    }();
    VideoFrame frame = TestPattern::movingBar(width, height, index, 0);
    auto buffer = I420Buffer::create(width, height);
    std::memcpy(buffer->mutableDataY(), frame.buffer->dataY(), frame.buffer->sizeBytes());
    const int pan = (index * 4) % 512;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->mutableDataY() + y * width;
        const std::uint8_t* n = noise.data() + (y % 1024) * 2048 + pan;
        for (int x = 0; x < width; ++x)
            if (row[x] < 100) row[x] = n[x];
    }
    frame.buffer = buffer;
    return frame;
}

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}


long rssKb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::int64_t nowUs() { return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count(); }

struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const VideoFrame&, int) override { ++decoded; }
    std::vector<EncodedImage> encoded;
    int decoded = 0;
};

// Codec cost alone, on this thread: what one stream costs our encoder and decoder.
void codecCost(int seconds)
{
    const int frames = 30 * seconds;
    std::vector<VideoFrame> input;
    for (int i = 0; i < 30; ++i) input.push_back(texturedPicture(1280, 720, i));
    auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({"H264", {}});
    auto decoder = createBuiltinVideoDecoderFactory()->createVideoDecoder({"H264", {}});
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
        VideoFrame f = input[i % 30];
        f.timestampUs = i * 33333;
        encoder->encode(f, false);
    }
    const double encodeMs = processCpuMs() - t0;
    t0 = processCpuMs();
    for (const auto& e : c.encoded) decoder->decode(e, false);
    const double decodeMs = processCpuMs() - t0;
    std::size_t bytes = 0;
    for (const auto& e : c.encoded) bytes += e.data.size();
    std::printf("h264_720p30_encode_cpu_ms_per_s %.1f\n", encodeMs / seconds);
    std::printf("h264_720p30_decode_cpu_ms_per_s %.1f\n", decodeMs / seconds);
    std::printf("h264_720p30_bitrate_kbps %.0f\n", bytes * 8.0 / 1000.0 / seconds);
}

class Observer : public PeerConnectionObserver {
public:
    std::function<void(const IceCandidate&)> onCandidate;
    void OnIceCandidate(const IceCandidate& c) override
    {
        if (onCandidate) onCandidate(c);
    }
};

struct CreateWaiter : CreateSessionDescriptionObserver {
    std::promise<std::optional<SessionDescription>> created;
    void OnSuccess(const SessionDescription& d) override { created.set_value(d); }
    void OnFailure(const RtcError&) override { created.set_value(std::nullopt); }
};

struct SetWaiter : SetSessionDescriptionObserver, SetRemoteDescriptionObserver {
    std::promise<bool> set;
    void OnSuccess() override { set.set_value(true); }
    void OnFailure(const RtcError&) override { set.set_value(false); }
    void OnSetRemoteDescriptionComplete(const RtcError& e) override { set.set_value(e.ok()); }
};

std::optional<SessionDescription> create(PeerConnection& pc, bool offer)
{
    auto w = std::make_shared<CreateWaiter>();
    auto f = w->created.get_future();
    offer ? pc.CreateOffer(w, {}) : pc.CreateAnswer(w, {});
    if (f.wait_for(10s) != std::future_status::ready) return std::nullopt;
    return f.get();
}

bool apply(PeerConnection& pc, const SessionDescription& d, bool local)
{
    auto w = std::make_shared<SetWaiter>();
    auto f = w->set.get_future();
    if (local)
        pc.SetLocalDescription(w, d);
    else
        pc.SetRemoteDescription(w, d);
    return f.wait_for(10s) == std::future_status::ready && f.get();
}

struct Pair {
    Observer oa, ob;
    std::shared_ptr<PeerConnection> a, b;
    std::mutex m;
    std::vector<IceCandidate> toA, toB;
    explicit Pair(PeerConnectionFactory& f)
    {
        RtcConfiguration config;
        config.localIpAddresses = {"127.0.0.1"};
        config.jitterBufferMs = 50;
        a = f.CreatePeerConnection(config, &oa);
        b = f.CreatePeerConnection(config, &ob);
        oa.onCandidate = [this](const IceCandidate& c) { route(c, true); };
        ob.onCandidate = [this](const IceCandidate& c) { route(c, false); };
    }
    void route(const IceCandidate& c, bool fromA)
    {
        if (c.candidate.find(" 127.0.0.1 ") == std::string::npos) return;
        std::lock_guard lock(m);
        (fromA ? toB : toA).push_back(c);
        flush();
    }
    void flush()
    {
        if (b->remote_description()) {
            for (auto& c : toB) b->AddIceCandidate(c);
            toB.clear();
        }
        if (a->remote_description()) {
            for (auto& c : toA) a->AddIceCandidate(c);
            toA.clear();
        }
    }
    bool negotiate()
    {
        auto offer = create(*a, true);
        if (!offer || !apply(*a, *offer, true) || !apply(*b, *offer, false)) return false;
        auto answer = create(*b, false);
        if (!answer || !apply(*b, *answer, true) || !apply(*a, *answer, false)) return false;
        std::lock_guard lock(m);
        flush();
        return true;
    }
};

// Frame index of a received picture, from the bar position (8 pixels per frame).
struct LatencySink : VideoSinkInterface {
    std::mutex m;
    std::vector<std::int64_t> captureUs;  // by frame index
    std::vector<double> latenciesMs;
    std::atomic<int> frames{0};
    int span = 1280 - 16;
    void onFrame(const VideoFrame& frame) override
    {
        ++frames;
        const int bar = TestPattern::findBar(*frame.buffer);
        if (bar < 0) return;
        const std::int64_t arrived = nowUs();
        std::lock_guard lock(m);
        // The newest sent frame with this bar position.
        for (int i = static_cast<int>(captureUs.size()) - 1; i >= 0 && i >= static_cast<int>(captureUs.size()) - 60; --i) {
            if (std::abs((i * 8) % span - bar) <= 2) {
                latenciesMs.push_back((arrived - captureUs[i]) / 1000.0);
                break;
            }
        }
    }
};

// False when the stream did not run: the figures would be empty, and a smoke run fails.
bool streamCostAndLatency(int seconds)
{
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"H264"};
    options.videoStartBitrateBps = 1500000;
    auto factory = PeerConnectionFactory::Create(options);
    if (!factory) {
        std::printf("the media engine does not start\n");
        return false;
    }
    Pair pair(*factory);
    auto source = factory->CreateVideoSource();
    pair.a->AddTransceiver(factory->CreateVideoTrack("v", source), {TransceiverDirection::SendOnly, {"s"}, {}});
    if (!pair.negotiate()) {
        std::printf("negotiation failed\n");
        return false;
    }
    LatencySink sink;
    std::shared_ptr<VideoTrack> remote;
    for (auto& r : pair.b->GetReceivers()) remote = std::dynamic_pointer_cast<VideoTrack>(r->track());
    if (!remote) {
        std::printf("no remote video track\n");
        return false;
    }
    remote->addOrUpdateSink(&sink, {});
    std::vector<VideoFrame> pictures;
    for (int i = 0; i < 159; ++i) pictures.push_back(texturedPicture(1280, 720, i));
    auto run = [&](int frames, bool measure) {
        const auto start = steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + microseconds(33333 * i));
            VideoFrame f = pictures[i % pictures.size()];
            f.timestampUs = nowUs();
            if (measure) {
                std::lock_guard lock(sink.m);
                sink.captureUs.push_back(f.timestampUs);
            }
            source->pushFrame(f);
        }
    };
    run(45, false);  // warm up: first key frame, ICE, DTLS
    {
        std::lock_guard lock(sink.m);
        sink.latenciesMs.clear();
    }
    const int framesBefore = sink.frames;
    const double cpu0 = processCpuMs();
    const auto wall0 = steady_clock::now();
    run(30 * seconds, true);
    std::this_thread::sleep_for(300ms);
    const double wallS = duration<double>(steady_clock::now() - wall0).count();
    const double cpuMs = processCpuMs() - cpu0;
    remote->removeSink(&sink);
    struct StatsOut : RtcStatsCollectorCallback {
        std::promise<std::shared_ptr<const RtcStatsReport>> p;
        void OnStatsDelivered(const std::shared_ptr<const RtcStatsReport>& r) override { p.set_value(r); }
    };
    auto statsOut = std::make_shared<StatsOut>();
    auto statsFuture = statsOut->p.get_future();
    pair.b->GetStats(statsOut);
    if (statsFuture.wait_for(5s) == std::future_status::ready)
        for (const auto* s : statsFuture.get()->ofType("inbound-rtp"))
            if (s->members.count("framesReceived"))
                std::printf("receiver: frames received %lld, decoded %lld, errors %lld, packets lost %lld\n",
                        static_cast<long long>(s->intMember("framesReceived")),
                        static_cast<long long>(s->intMember("framesDecoded")),
                        static_cast<long long>(s->intMember("decodeErrors")),
                        static_cast<long long>(s->intMember("packetsLost")));
    std::vector<double> lat;
    {
        std::lock_guard lock(sink.m);
        lat = sink.latenciesMs;
    }
    std::sort(lat.begin(), lat.end());
    std::printf("h264_720p30_loopback_send_and_receive_cpu_ms_per_s %.1f\n", cpuMs / wallS);
    std::printf("h264_720p30_loopback_frames_received %d of %d\n", sink.frames - framesBefore, 30 * seconds);
    if (!lat.empty()) {
        std::printf("glass_to_glass_latency_ms_median %.1f\n", lat[lat.size() / 2]);
        std::printf("glass_to_glass_latency_ms_p95 %.1f\n", lat[lat.size() * 95 / 100]);
    }
    pair.a->Close();
    pair.b->Close();
    return sink.frames > framesBefore;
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

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--smoke")) seconds = 1;
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::max(1, std::atoi(argv[++i]));
    }
    // The figures only compare on a quiet machine: say how busy this one was.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        double load = 0;
        if (std::fscanf(f, "%lf", &load) == 1) std::printf("load_average_1min %.1f on %ld cpus\n", load, sysconf(_SC_NPROCESSORS_ONLN));
        std::fclose(f);
    }
    codecCost(seconds);
    const bool streamed = streamCostAndLatency(seconds);
    idleMemory(seconds > 1 ? 20 : 4);
    return streamed ? 0 : 1;
}
