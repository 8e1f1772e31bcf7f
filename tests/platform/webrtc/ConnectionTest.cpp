#include "PeerHarness.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <cstdlib>
#include <future>
#include <thread>

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

// Bad input to a connection is refused with an error; nothing crashes.
TEST(Connection, RefusesBadDescriptionsCandidatesAndConfigurations)
{
    auto factory = PeerConnectionFactory::Create();
    ASSERT_TRUE(factory);
    RecordingObserver observer;
    auto pc = factory->CreatePeerConnection(LocalPair::defaultConfig(), &observer);
    ASSERT_TRUE(pc);
    EXPECT_FALSE(setRemote(*pc, {SdpType::Offer, "not sdp"}).ok());
    EXPECT_FALSE(setRemote(*pc, {SdpType::Rollback, ""}).ok());
    EXPECT_FALSE(pc->AddIceCandidate({"0", 0, "candidate:1 1 UDP 1 127.0.0.1 4000 typ host"}))
        << "no remote description yet";
    EXPECT_FALSE(pc->AddIceCandidate({"0", 0, "garbage"}));
    EXPECT_FALSE(pc->AddTransceiver(MediaKind::Data, {}));
    EXPECT_FALSE(pc->AddTrack(nullptr, {}));

    RtcConfiguration planB = LocalPair::defaultConfig();
    planB.sdpSemantics = SdpSemantics::PlanB;
    EXPECT_FALSE(factory->CreatePeerConnection(planB, &observer));
    RtcConfiguration noDtls = LocalPair::defaultConfig();
    noDtls.enableDtlsSrtp = false;
    EXPECT_FALSE(factory->CreatePeerConnection(noDtls, &observer));

    pc->Close();
    pc->Close();
    EXPECT_EQ(pc->signaling_state(), SignalingState::Closed);
    EXPECT_FALSE(pc->AddTransceiver(MediaKind::Audio, {}));
    EXPECT_FALSE(pc->CreateDataChannel("late", {}));
}

// Callbacks come on the signaling queue in WebRTC's order: the signaling change
// before the completion, remote tracks and streams announced before it too.
TEST(Connection, ObserverOrderAndMidsAndStreams)
{
    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    auto audio = factory->CreateAudioTrack("a1", AudioSource::create());
    auto video = factory->CreateVideoTrack("v1", VideoSource::create());
    auto t0 = pair.a->AddTransceiver(audio, {TransceiverDirection::SendOnly, {"s1"}, {}});
    auto t1 = pair.a->AddTransceiver(video, {TransceiverDirection::SendOnly, {"s1"}, {}});
    ASSERT_TRUE(t0 && t1);
    EXPECT_FALSE(t0->mid()) << "no mid before the first offer";

    // Record the completion on the same queue as the observer events.
    auto offer = createOffer(*pair.a);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(setLocal(*pair.a, *offer).ok());
    struct Done : SetRemoteDescriptionObserver {
        explicit Done(RecordingObserver& o) : observer(o) {}
        void OnSetRemoteDescriptionComplete(const RtcError& e) override
        {
            ok = e.ok();
            eventsAtCompletion = observer.events();
            done = true;
        }
        RecordingObserver& observer;
        std::atomic<bool> done{false}, ok{false};
        std::vector<std::string> eventsAtCompletion;
    };
    auto done = std::make_shared<Done>(pair.observerB);
    pair.b->SetRemoteDescription(done, *offer);
    ASSERT_TRUE(waitFor([&] { return done->done.load(); }, 60s));
    EXPECT_TRUE(done->ok);
    const auto& ev = done->eventsAtCompletion;
    auto pos = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
    ASSERT_LT(pos("signaling:3"), static_cast<long>(ev.size())) << "have-remote-offer before completion";
    ASSERT_LT(pos("addstream:s1@0"), static_cast<long>(ev.size())) << "stream from a=msid before completion";
    EXPECT_LT(pos("addtrack:audio"), pos("addstream:s1@0"));
    // Announced with both its tracks in it, not just the first one.
    EXPECT_LT(pos("addtrack:video"), pos("addstream:s1@0"));
    EXPECT_FALSE(pair.observerB.wrongThread());

    auto answer = createAnswer(*pair.b);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(setLocal(*pair.b, *answer).ok());
    ASSERT_TRUE(setRemote(*pair.a, *answer).ok());
    EXPECT_EQ(t0->mid().value_or(""), "0");
    EXPECT_EQ(t1->mid().value_or(""), "1");
    EXPECT_EQ(t1->mlineIndex().value_or(-1), 1);
    EXPECT_EQ(t0->currentDirection(), TransceiverDirection::SendOnly);
    const auto receivers = pair.observerB.receivers();
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_EQ(receivers[0]->streamIds(), std::vector<std::string>{"s1"});
    // The receiver names the ssrc that the offer's first m-line announces.
    const auto mline = offer->sdp.find("m=audio");
    const auto ssrcLine = offer->sdp.find("a=ssrc:", mline);
    ASSERT_NE(ssrcLine, std::string::npos);
    const auto announced = static_cast<std::uint32_t>(std::stoul(offer->sdp.substr(ssrcLine + 7)));
    EXPECT_EQ(receivers[0]->ssrc().value_or(0), announced);
    // Caps reach our encoder settings; two encodings are refused.
    RtpParameters p = t1->sender()->getParameters();
    ASSERT_EQ(p.encodings.size(), 1u);
    p.encodings[0].maxBitrateBps = 300000;
    EXPECT_TRUE(t1->sender()->setParameters(p).ok());
    EXPECT_EQ(t1->sender()->getParameters().encodings[0].maxBitrateBps.value_or(0), 300000);
    p.encodings.push_back({});
    EXPECT_FALSE(t1->sender()->setParameters(p).ok());
}

// The conference channel's single-connection subscribe: an inactive audio placeholder
// first, then receive-only transceivers per remote stream. The answering side's tracks
// go to the m-lines that can take them, never to the placeholder.
TEST(Connection, InactivePlaceholderAndReceiveOnlyTransceivers)
{
    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    auto placeholder = pair.a->AddTransceiver(MediaKind::Audio, {TransceiverDirection::Inactive, {"0 kInactive-transport"}, {}});
    auto audioIn = pair.a->AddTransceiver(MediaKind::Audio, {TransceiverDirection::RecvOnly, {"stream1-audio"}, {}});
    auto videoIn = pair.a->AddTransceiver(MediaKind::Video, {TransceiverDirection::RecvOnly, {"stream1-video"}, {}});
    ASSERT_TRUE(placeholder && audioIn && videoIn);
    auto audio = AudioSource::create();
    auto video = VideoSource::create();
    std::shared_ptr<RtpSender> audioSender, videoSender;
    ASSERT_TRUE(pair.negotiate(true, [&] {
        audioSender = pair.b->AddTrack(factory->CreateAudioTrack("ra", audio), {"remote"});
        videoSender = pair.b->AddTrack(factory->CreateVideoTrack("rv", video), {"remote"});
    }));
    ASSERT_TRUE(audioSender && videoSender);
    EXPECT_EQ(placeholder->mid().value_or(""), "0");
    EXPECT_EQ(audioIn->mid().value_or(""), "1");
    EXPECT_EQ(videoIn->mid().value_or(""), "2");
    EXPECT_EQ(placeholder->currentDirection(), TransceiverDirection::Inactive);
    EXPECT_EQ(audioIn->currentDirection(), TransceiverDirection::RecvOnly);
    // B's audio went to mid 1, not to the placeholder.
    for (const auto& t : pair.b->GetTransceivers()) {
        if (t->sender() == audioSender) {
            EXPECT_EQ(t->mid().value_or(""), "1");
        }
    }
    const auto streams = pair.observerA.addedStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].first, "remote");
    EXPECT_EQ(streams[0].second, "1") << "the stream arrives on its first media section";

    MediaPump pump(audio, video);
    CountingVideoSink sink;
    auto track = std::dynamic_pointer_cast<VideoTrack>(videoIn->receiver()->track());
    track->addOrUpdateSink(&sink, {});
    EXPECT_TRUE(waitFor([&] { return sink.frames() > 10; }, 60s));
    // Taking the stream's transceivers out by its stream ids.
    EXPECT_TRUE(pair.a->RemoveTransceiver("stream1-video"));
    EXPECT_FALSE(pair.a->RemoveTransceiver("stream1-video")) << "already out";
    EXPECT_FALSE(pair.a->RemoveTransceiver("no-such-id"));
    EXPECT_EQ(track->state(), TrackState::Ended);
    pump.stop();
    track->removeSink(&sink);
}

// A connection may be let go from inside its own callback (teardown on a state change).
TEST(Connection, ReleasedFromItsOwnCallback)
{
    auto factory = PeerConnectionFactory::Create();
    struct Dropping : RecordingObserver {
        std::shared_ptr<PeerConnection> self;
        std::atomic<bool> dropped{false};
        void OnSignalingChange(SignalingState state) override
        {
            RecordingObserver::OnSignalingChange(state);
            if (state == SignalingState::HaveLocalOffer && self) {
                self->Close();
                self.reset();
                dropped = true;
            }
        }
    };
    auto observer = std::make_unique<Dropping>();
    observer->self = factory->CreatePeerConnection(LocalPair::defaultConfig(), observer.get());
    ASSERT_TRUE(observer->self);
    std::weak_ptr<PeerConnection> weak = observer->self;
    observer->self->AddTransceiver(MediaKind::Audio, {TransceiverDirection::RecvOnly, {}, {}});
    auto offer = createOffer(*observer->self);
    ASSERT_TRUE(offer);
    observer->self->SetLocalDescription(nullptr, *offer);
    EXPECT_TRUE(waitFor([&] { return observer->dropped.load(); }, 60s));
    EXPECT_TRUE(waitFor([&] { return weak.expired(); }, 60s));
}

// Audio frames whose sample count does not match their header, or whose layout the
// encoder does not take, are dropped; the good frames around them still arrive.
TEST(Connection, MalformedAudioFramesAreDropped)
{
    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    auto audio = AudioSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateAudioTrack("a", audio), sinks));

    auto shortStereo = zuv::media::AudioFrame::silence(48000, 2, 480);
    shortStereo.samples.resize(10);
    auto longMono = zuv::media::AudioFrame::silence(48000, 1, 480);
    longMono.samplesPerChannel = 48000;
    auto negative = zuv::media::AudioFrame::silence(48000, 1, 480);
    negative.samplesPerChannel = -480;
    auto noChannels = zuv::media::AudioFrame::silence(48000, 1, 480);
    noChannels.channels = 0;
    const zuv::media::AudioFrame bad[] = {shortStereo, longMono, negative, noChannels};
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; sinks.audio.frames() < 50 && std::chrono::steady_clock::now() < end; ++i) {
        for (const auto& frame : bad) audio->pushFrame(frame);
        audio->pushFrame(zuv::media::TestPattern::tone(48000, 1, 440.0, 0.3, i * 480, 0));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(sinks.audio.frames(), 50);
    EXPECT_GT(sinks.audio.maxRms(), 1000.0);
}

// A picture size the encoder refuses is reported once and skipped; the next size that
// the encoder takes flows again.
TEST(Connection, RefusedPictureSizeIsSkippedUntilTheSizeChanges)
{
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"H264"};
    auto factory = PeerConnectionFactory::Create(options);
    LocalPair pair(factory);
    auto video = VideoSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateVideoTrack("v", video), sinks));
    std::atomic<int> refusals{0};
    setLogSink([&](LogSeverity, const std::string& line) {
        if (line.find("init failed for 8x8") != std::string::npos) ++refusals;
    });
    for (int i = 0; i < 10; ++i) {
        video->pushFrame(zuv::media::TestPattern::movingBar(8, 8, i, 0));
        std::this_thread::sleep_for(40ms);
    }
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; sinks.video.frames() < 10 && std::chrono::steady_clock::now() < end; ++i) {
        video->pushFrame(zuv::media::TestPattern::movingBar(320, 240, i, 0));
        std::this_thread::sleep_for(33ms);
    }
    setLogSink(nullptr);
    EXPECT_EQ(refusals.load(), 1);
    EXPECT_GE(sinks.video.frames(), 10);
    EXPECT_EQ(sinks.video.width(), 320);
}

// Format parameters of a remote offer reach our codec preferences as values, whatever
// they hold: H.264 parameter sets carry commas and '=' (base64), a hostile value may
// carry the caps syntax itself. The m-line is answered with H.264 all the same.
TEST(Connection, OfferedFormatParametersAreTakenAsValues)
{
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"H264"};
    auto factory = PeerConnectionFactory::Create(options);
    LocalPair pair(factory);
    ASSERT_TRUE(pair.a->AddTransceiver(MediaKind::Video, {TransceiverDirection::SendRecv, {"s"}, {}}));
    auto offer = createOffer(*pair.a);
    ASSERT_TRUE(offer);
    const std::string marker = "packetization-mode=1";
    const auto at = offer->sdp.find(marker);
    ASSERT_NE(at, std::string::npos) << offer->sdp;
    const char* values[] = {
        ";sprop-parameter-sets=Z0IAH5WoFAFuQA==,aM48gA==",
        ";x-evil=a\\\";b;y=(int)1,z=\"q\"",
    };
    for (const char* extra : values) {
        SCOPED_TRACE(extra);
        LocalPair answering(factory);
        SessionDescription munged = *offer;
        munged.sdp.insert(at + marker.size(), extra);
        ASSERT_TRUE(setRemote(*answering.b, munged).ok());
        auto answer = createAnswer(*answering.b);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->sdp.find(" H264/90000"), std::string::npos) << answer->sdp;
        // Our preferences applied: they carry the MID header extension the offer named.
        EXPECT_NE(answer->sdp.find("urn:ietf:params:rtp-hdrext:sdes:mid"), std::string::npos) << answer->sdp;
    }
}

// Replacing a sender's track while its source delivers frames: the sender takes its
// sink off the source outside its own lock, which the delivery also takes.
namespace {

// The built-in encoders, except that each stream's first key frame is lost on its way: the
// receiver's first packet lies inside a picture. Notes whether the first delta frame went out and
// whether a key frame was asked for after it.
struct KeyFrameLostFirst final : VideoEncoderFactory {
    struct Encoder final : VideoEncoder, EncodedImageCallback {
        Encoder(std::unique_ptr<VideoEncoder> inner, KeyFrameLostFirst& owner) : inner(std::move(inner)), owner(owner) {}
        int initEncode(const VideoEncoderSettings& s) override { return inner->initEncode(s); }
        int registerEncodeCompleteCallback(EncodedImageCallback* c) override
        {
            out = c;
            return inner->registerEncodeCompleteCallback(this);
        }
        int encode(const zuv::media::VideoFrame& frame, bool key) override
        {
            {
                std::lock_guard lock(owner.mutex);
                if (key && owner.deltaSent) owner.keyAsked = true;
            }
            return inner->encode(frame, key);  // its pictures come back through onEncodedImage
        }
        void onEncodedImage(const EncodedImage& image) override
        {
            {
                std::lock_guard lock(owner.mutex);
                if (!owner.deltaSent) {
                    if (image.frameType == VideoFrameType::Key) return;
                    owner.deltaSent = true;
                }
            }
            if (out) out->onEncodedImage(image);
        }
        void setRates(int bps, double fps) override { inner->setRates(bps, fps); }
        int release() override { return inner->release(); }
        std::string implementationName() const override { return inner->implementationName(); }
        std::unique_ptr<VideoEncoder> inner;
        KeyFrameLostFirst& owner;
        EncodedImageCallback* out = nullptr;
    };
    std::vector<SdpVideoFormat> supportedFormats() const override { return builtin->supportedFormats(); }
    std::unique_ptr<VideoEncoder> createVideoEncoder(const SdpVideoFormat& format) override
    {
        return std::make_unique<Encoder>(builtin->createVideoEncoder(format), *this);
    }
    std::unique_ptr<VideoEncoderFactory> builtin = createBuiltinVideoEncoderFactory();
    std::mutex mutex;
    bool deltaSent = false, keyAsked = false;
};

}  // namespace

// A stream whose first packet lies inside a picture asks for a key frame on that packet, not
// only when the half-second watch for the first key frame comes round.
TEST(Connection, AStreamStartingInsideAPictureAsksForAKeyFrameAtOnce)
{
    auto encoders = std::make_shared<KeyFrameLostFirst>();
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"VP8"};
    options.videoEncoderFactory = encoders;
    auto factory = PeerConnectionFactory::Create(options);
    LocalPair pair(factory);
    auto video = VideoSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateVideoTrack("v", video), sinks));
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; sinks.video.frames() == 0 && std::chrono::steady_clock::now() < end; ++i) {
        video->pushFrame(zuv::media::TestPattern::movingBar(320, 240, i, 0));
        std::this_thread::sleep_for(33ms);
    }
    ASSERT_GT(sinks.video.frames(), 0) << statsJson(*pair.b);
    std::lock_guard lock(encoders->mutex);
    ASSERT_TRUE(encoders->deltaSent && encoders->keyAsked);
    // The first packet's request is the stream's own, counted; the watch's is not.
    std::int64_t plis = 0;
    for (const auto& r : legacyStats(*pair.b))
        if (r.type == StatsReport::Type::Ssrc && r.has("googPlisSent")) plis += r.intValue("googPlisSent");
    EXPECT_GE(plis, 1);
}

TEST(Connection, TrackReplacedWhileFramesFlow)
{
    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    auto audio = AudioSource::create();
    auto video = VideoSource::create();
    auto audioTrack = factory->CreateAudioTrack("a", audio);
    auto videoTrack = factory->CreateVideoTrack("v", video);
    auto audioSender = pair.a->AddTrack(audioTrack, {"s"});
    auto videoSender = pair.a->AddTrack(videoTrack, {"s"});
    ASSERT_TRUE(audioSender && videoSender);
    ASSERT_TRUE(pair.negotiate());
    auto otherAudio = factory->CreateAudioTrack("a2", audio);
    auto otherVideo = factory->CreateVideoTrack("v2", video);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const auto picture = zuv::media::TestPattern::movingBar(64, 48, 0, 0);
        const auto tone = zuv::media::TestPattern::tone(48000, 1, 440.0, 0.3, 0, 0);
        while (!stop) {
            video->pushFrame(picture);
            audio->pushFrame(tone);
        }
    });
    // Replacements for a few seconds at most: the feeder holds the sources' locks so often that on
    // a loaded machine each replacement waits milliseconds for them, which is slow, not stuck.
    auto finished = std::async(std::launch::async, [&] {
        const auto end = std::chrono::steady_clock::now() + 3s;
        for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < end; ++i) {
            videoSender->setTrack(i % 2 ? videoTrack : otherVideo);
            audioSender->setTrack(i % 2 ? audioTrack : otherAudio);
        }
    });
    if (finished.wait_for(20s) != std::future_status::ready) {
        // Both threads are stuck: nothing can be joined.
        std::fprintf(stderr, "replacing the track deadlocked against the frame delivery\n");
        std::abort();
    }
    stop = true;
    feeder.join();
}

namespace {

// This process's threads that stay, but GLib's shared worker pools: the fewest over half a
// second (a task starting or a pool's worker comes and goes on its own).
int lastingThreads()
{
    int fewest = std::numeric_limits<int>::max();
    for (int sample = 0; sample < 10; ++sample) {
        int n = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("pool-", 0) != 0) ++n;
        }
        fewest = std::min(fewest, n);
        std::this_thread::sleep_for(50ms);
    }
    return fewest;
}

}  // namespace

// A connection carrying one sound brings its transport's and its stream's threads and no more:
// a sender 7, a receiver 8 (the jitter buffer's output and its timer), and the test's pump 1.
// Counted over pairs after the first, which also starts what every connection shares.
TEST(Connection, ThreadsAConnectionBrings)
{
    constexpr int kPairs = 3, kThreadsAPair = 7 + 8 + 1;
    auto factory = PeerConnectionFactory::Create();
    std::vector<std::unique_ptr<LocalPair>> pairs;
    std::vector<std::unique_ptr<ReceiverSinks>> sinks;
    std::vector<std::unique_ptr<MediaPump>> pumps;
    int afterFirst = 0;
    for (int i = 0; i < kPairs; ++i) {
        pairs.push_back(std::make_unique<LocalPair>(factory));
        auto audio = AudioSource::create();
        sinks.push_back(std::make_unique<ReceiverSinks>());
        ASSERT_TRUE(pairs.back()->sendOneWay(factory->CreateAudioTrack(std::to_string(i), audio), *sinks.back()));
        pumps.push_back(std::make_unique<MediaPump>(audio, nullptr));
        ASSERT_TRUE(waitFor([&] { return sinks.back()->audio.frames() > 50; }, 60s)) << "pair " << i;
        if (i == 0) afterFirst = lastingThreads();
    }
    EXPECT_LE(lastingThreads() - afterFirst, (kPairs - 1) * kThreadsAPair);
    pumps.clear();
    sinks.clear();
    pairs.clear();
}

namespace {

int entriesOf(const char* folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

// A connection made and let go, closed or not, gives back every file and thread it held: the
// ones a failed publish or subscribe attempt makes and drops, again and again on a bad network.
TEST(Connection, AConnectionLetGoGivesBackItsFilesAndThreads)
{
    auto factory = PeerConnectionFactory::Create();
    RecordingObserver observer;
    auto makeAndDrop = [&](bool close) {
        auto pc = factory->CreatePeerConnection(LocalPair::defaultConfig(), &observer);
        ASSERT_TRUE(pc);
        if (close) pc->Close();
    };
    makeAndDrop(true);  // starts what every connection shares
    const int files = entriesOf("/proc/self/fd"), threads = lastingThreads();
    for (int i = 0; i < 6; ++i) makeAndDrop(i % 2 == 0);
    EXPECT_LE(entriesOf("/proc/self/fd"), files + 2);
    EXPECT_LE(lastingThreads(), threads + 2);
}
