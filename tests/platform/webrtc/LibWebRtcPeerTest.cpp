/*
 * Runs our peer connection against a libwebrtc peer in a separate node peer, over loopback. The
 * fixture builds both ends and a relay for candidates; JSON commands tell the node peer to offer,
 * answer or send, and its named replies and reports show what it received. Each test negotiates
 * first, then starts the media pump, and then waits until frame counts on one side or both pass a
 * threshold. A derived fixture adds a redundant audio encoder to the factory, and its tests cover
 * RED in both directions and across a renegotiation.
 */
#include "NodePeer.h"
#include "PeerHarness.h"
#include "platform/webrtc/RedPayload.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gtest/gtest.h>

#include <strings.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

// Our connection against the libwebrtc peer; candidates flow both ways as they come.
class LibWebRtcPeer : public ::testing::Test {
protected:
    // A derived fixture changes the factory here. SetUp makes the call, not a constructor, so the
    // override takes effect.
    virtual PeerConnectionFactoryOptions factoryOptions()
    {
        PeerConnectionFactoryOptions options;
        options.videoCodecs = {"VP8"};
        return options;
    }

    // A failed ASSERT in here makes GoogleTest skip the test body, so the tests can use factory,
    // pc and node without checking them.
    void SetUp() override
    {
        const PeerConnectionFactoryOptions options = factoryOptions();
        factory = PeerConnectionFactory::Create(options);
        ASSERT_TRUE(factory);
        // Set before the connection exists, so that its first callback can already be checked
        // against the signaling queue; wrongThread() reports the outcome at the end of a test.
        observer.expectedQueue = &factory->signalingQueue();
        pc = factory->CreatePeerConnection(LocalPair::defaultConfig(), &observer);
        ASSERT_TRUE(pc);
        node = std::make_unique<NodePeer>();
        ASSERT_TRUE(node->started());
        ASSERT_TRUE(node->waitFor("ready", 60s)) << "the node peer did not start";
        // Our side offers loopback only, so the pair runs over 127.0.0.1.
        relay = std::make_unique<CandidateRelay>(*node, observer, pc, [](const std::string& c) {
            return c.find(" 127.0.0.1 ") != std::string::npos;
        });
        // The tracks are bound to the sources that the media pump feeds, but they belong to no
        // transceiver until a test adds them.
        audioTrack = factory->CreateAudioTrack("local-audio", audio);
        videoTrack = factory->CreateVideoTrack("local-video", video);
    }

    // Goes from the media inwards: the pump stops before the connection closes, and the relay goes
    // before the node peer it refers to. GoogleTest calls this after a failed SetUp too, hence the
    // check of pc; resetting an empty pointer does nothing.
    void TearDown() override
    {
        pump.reset();
        if (pc) pc->Close();
        relay.reset();
        node.reset();
    }

    // We offer, the node peer answers.
    bool offerToNode()
    {
        // Any step that fails ends the exchange with false, so callers wrap the call in an
        // assertion. It can be called again on the same connection to renegotiate.
        auto offer = createOffer(*pc);
        if (!offer || !setLocal(*pc, *offer).ok()) return false;
        // Kept so that tests can look into the SDP we offered.
        lastOffer = offer->sdp;
        Json::Value cmd;
        cmd["cmd"] = "answer";
        cmd["sdp"] = offer->sdp;
        node->send(cmd);
        auto answer = node->waitFor("answer", 60s);
        if (!answer) return false;
        if (!setRemote(*pc, {SdpType::Answer, (*answer)["sdp"].asString()}).ok()) return false;
        // Comes after the remote description, because a WebRTC connection cannot take the other
        // side's candidates before it has one.
        relay->flush();
        // Stable means that offer and answer are both applied and a further offer may follow.
        return pc->signaling_state() == SignalingState::Stable;
    }

    void startMedia() { pump = std::make_unique<MediaPump>(audio, video); }

    // Our audio goes out alone until the node peer hears it.
    void sendAudioUntilHeard()
    {
        // A fatal assertion in a helper leaves only the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(pc->AddTransceiver(audioTrack, {TransceiverDirection::SendOnly, {"ours"}, {}}));
        ASSERT_TRUE(offerToNode());
        startMedia();
        // Lives outside the lambda so that the failure message can print the last report seen.
        Json::Value report;
        ASSERT_TRUE(waitFor([&] {
            report = node->report();
            return report["audioFrames"].asInt() > 50;
        }, 60s)) << report.toStyledString();
    }

    // Members are destroyed in reverse order, so the factory, declared first, outlasts the
    // observer, which points to its queue, and the connection it made.
    std::shared_ptr<PeerConnectionFactory> factory;
    RecordingObserver observer;
    std::shared_ptr<PeerConnection> pc;
    std::unique_ptr<NodePeer> node;
    std::unique_ptr<CandidateRelay> relay;
    std::shared_ptr<AudioSource> audio = AudioSource::create();
    std::shared_ptr<VideoSource> video = VideoSource::create();
    std::shared_ptr<AudioTrack> audioTrack;
    std::shared_ptr<VideoTrack> videoTrack;
    std::unique_ptr<MediaPump> pump;
    std::string lastOffer;
};

// Adds one figure over all reports, so a test need not know which stream's report carries it.
std::int64_t sumOf(const StatsReports& reports, const std::string& name)
{
    std::int64_t sum = 0;
    for (const auto& r : reports) sum += r.intValue(name);
    return sum;
}

}  // namespace

TEST_F(LibWebRtcPeer, OpusAndVp8BothWaysOverLoopbackWithDtlsSrtpAndDataChannel)
{
    ASSERT_TRUE(pc->AddTransceiver(audioTrack, {TransceiverDirection::SendRecv, {"ours"}, {}}));
    ASSERT_TRUE(pc->AddTransceiver(videoTrack, {TransceiverDirection::SendRecv, {"ours"}, {}}));
    // Created before the offer, so the data section is part of the first negotiation and no second
    // one is needed.
    auto channel = pc->CreateDataChannel("chat", {});
    ASSERT_TRUE(channel);
    ASSERT_TRUE(offerToNode());
    // DTLS-SRTP is the only transport offered, with our certificate's fingerprint.
    EXPECT_NE(lastOffer.find("UDP/TLS/RTP/SAVPF"), std::string::npos);
    EXPECT_NE(lastOffer.find("a=fingerprint:sha-256"), std::string::npos);
    ReceiverSinks sinks;
    // The receivers exist once the answer is applied, so the sinks are attached only now.
    sinks.attach(pc->GetReceivers());
    startMedia();

    // Either state will do, since the connection may have moved on from Connected to Completed
    // between two looks.
    ASSERT_TRUE(waitFor([&] { return observer.iceState() == IceConnectionState::Connected ||
                                     observer.iceState() == IceConnectionState::Completed; },
                        60s));
    EXPECT_TRUE(waitFor([&] { return sinks.video.frames() > 30 && sinks.audio.frames() > 100; }, 60s))
        << "from libwebrtc: video " << sinks.video.frames() << ", audio " << sinks.audio.frames();
    EXPECT_EQ(sinks.video.width(), 320);
    // Counting frames alone would accept a frozen or silent stream. Different bar positions prove
    // that the picture moves, and the loudness proves that a tone arrives.
    EXPECT_GT(sinks.video.distinctBarPositions(), 5);
    EXPECT_GT(sinks.audio.maxRms(), 1000.0);

    Json::Value report;
    EXPECT_TRUE(waitFor([&] {
        report = node->report();
        return report["videoFrames"].asInt() > 30 && report["audioFrames"].asInt() > 100;
    }, 60s)) << report.toStyledString();
    EXPECT_EQ(report["width"].asInt(), 320);
    EXPECT_EQ(report["height"].asInt(), 240);
    EXPECT_GT(report["distinctBars"].asInt(), 5) << "the picture we send must move";
    EXPECT_GT(report["audioRms"].asInt(), 1000) << "our tone must arrive";
    EXPECT_EQ(report["codecs"]["video"].asString(), "video/VP8");
    // MIME type names are case-insensitive, so the comparison is too.
    EXPECT_TRUE(strcasecmp(report["codecs"]["audio"].asString().c_str(), "audio/opus") == 0)
        << report["codecs"]["audio"].asString();
    // The libwebrtc side sees our stream id on both tracks.
    for (const auto& t : report["tracks"]) EXPECT_EQ(t["streams"][0].asString(), "ours");

    // The data channel opens and carries a message each way.
    ASSERT_TRUE(waitFor([&] { return channel->state() == DataChannel::State::Open; }, 60s));
    ASSERT_TRUE(node->waitFor("channel-open", 60s));
    EXPECT_TRUE(channel->Send(DataBuffer::text("hello from gstreamer")));
    ASSERT_TRUE(node->waitFor("message", 60s));
    Json::Value send;
    send["cmd"] = "send";
    send["text"] = "hello from libwebrtc";
    struct Messages : DataChannelObserver {
        void OnStateChange() override {}
        void OnMessage(const DataBuffer& b) override
        {
            // Messages may arrive while the test thread is reading the list, so both sides take
            // the lock.
            std::lock_guard lock(m);
            texts.push_back(b.asString());
        }
        std::mutex m;
        std::vector<std::string> texts;
    } messages;
    // Registered before the command goes out, or the message could arrive with nobody listening.
    channel->RegisterObserver(&messages);
    node->send(send);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(messages.m);
        return !messages.texts.empty() && messages.texts[0] == "hello from libwebrtc";
    }, 60s));
    // The observer lives on this test's stack and must be detached before it goes out of scope.
    channel->UnregisterObserver();

    // Statistics move between two requests and name what we negotiated.
    const auto first = legacyStats(*pc);
    // Starts equal to the first snapshot, so nothing counts as moved until new figures have been
    // fetched.
    auto second = first;
    auto moved = [&](const char* name) { return sumOf(second, name) > sumOf(first, name); };
    // The result is not checked here: after a timeout the four comparisons below name the figure
    // that stood still.
    waitFor([&] {
        second = legacyStats(*pc);
        return moved("bytesSent") && moved("bytesReceived") && moved("framesDecoded") && moved("framesEncoded");
    }, 60s);
    EXPECT_GT(sumOf(second, "bytesSent"), sumOf(first, "bytesSent"));
    EXPECT_GT(sumOf(second, "bytesReceived"), sumOf(first, "bytesReceived"));
    EXPECT_GT(sumOf(second, "framesDecoded"), sumOf(first, "framesDecoded"));
    EXPECT_GT(sumOf(second, "framesEncoded"), sumOf(first, "framesEncoded"));
    bool sawVp8Sender = false, sawVideoReceiver = false, sawBwe = false, sawLoopbackCandidate = false;
    for (const auto& r : second) {
        // Audio and video streams share the Ssrc type. The frame width figure picks out the video
        // sender here, and its received counterpart picks out the video receiver below.
        if (r.type == StatsReport::Type::Ssrc && r.has("googFrameWidthSent")) {
            sawVp8Sender = r.stringValue("googCodecName") == "VP8" && r.intValue("googFrameWidthSent") == 320;
        }
        if (r.type == StatsReport::Type::Ssrc && r.has("googFrameWidthReceived")) {
            sawVideoReceiver = true;
            EXPECT_TRUE(r.has("googPlisSent"));
            EXPECT_FALSE(r.has("googFirsSent")) << "a figure nothing counts";
        }
        if (r.type == StatsReport::Type::Bwe) sawBwe = r.intValue("googTransmitBitrate") > 10000;
        if (r.type == StatsReport::Type::IceLocalCandidate && r.stringValue("ipAddress") == "127.0.0.1")
            sawLoopbackCandidate = true;
    }
    EXPECT_TRUE(sawVp8Sender);
    EXPECT_TRUE(sawVideoReceiver);
    EXPECT_TRUE(sawBwe);
    EXPECT_TRUE(sawLoopbackCandidate);
    EXPECT_FALSE(observer.wrongThread());
}

TEST_F(LibWebRtcPeer, AnswersTheirOfferAndSendsBack)
{
    Json::Value cmd;
    cmd["cmd"] = "offer";
    // The label for the data channel that the node peer opens; it must come back unchanged on our
    // side.
    cmd["channel"] = "from-libwebrtc";
    node->send(cmd);
    auto offer = node->waitFor("offer", 60s);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(setRemote(*pc, {SdpType::Offer, (*offer)["sdp"].asString()}).ok());
    // Streams and tracks are announced before the completion, from the offer's msid.
    ASSERT_EQ(observer.addedStreams().size(), 1u);
    // One receiver for audio and one for video.
    EXPECT_EQ(observer.receivers().size(), 2u);
    // Added after the remote offer, so the tracks take up the transceivers that the offer created,
    // and the answer can send on the same two media sections.
    ASSERT_TRUE(pc->AddTrack(audioTrack, {"ours"}));
    ASSERT_TRUE(pc->AddTrack(videoTrack, {"ours"}));
    auto answer = createAnswer(*pc);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(setLocal(*pc, *answer).ok());
    // Both descriptions are in place on our side by now, as in offerToNode, with the roles
    // swapped.
    relay->flush();
    Json::Value remote;
    remote["cmd"] = "remote";
    remote["sdpType"] = "answer";
    remote["sdp"] = answer->sdp;
    node->send(remote);
    // Our media starts only after the node peer has confirmed that it applied the answer.
    ASSERT_TRUE(node->waitFor("remote-set", 60s));
    ReceiverSinks sinks;
    sinks.attach(pc->GetReceivers());
    startMedia();
    EXPECT_TRUE(waitFor([&] { return sinks.video.frames() > 30 && sinks.audio.frames() > 100; }, 60s))
        << "from libwebrtc: video " << sinks.video.frames() << ", audio " << sinks.audio.frames();
    Json::Value report;
    EXPECT_TRUE(waitFor([&] {
        report = node->report();
        return report["videoFrames"].asInt() > 30 && report["audioFrames"].asInt() > 100;
    }, 60s)) << report.toStyledString();
    // Their data channel reaches our observer and opens.
    ASSERT_TRUE(waitFor([&] { return observer.remoteChannel() != nullptr; }, 60s));
    EXPECT_EQ(observer.remoteChannel()->label(), "from-libwebrtc");
    EXPECT_TRUE(waitFor([&] { return observer.remoteChannel()->state() == DataChannel::State::Open; }, 60s));
    EXPECT_FALSE(observer.wrongThread());
}

TEST_F(LibWebRtcPeer, AddsAndThenRemovesVideoByRenegotiation)
{
    ASSERT_NO_FATAL_FAILURE(sendAudioUntilHeard());
    Json::Value report = node->report();
    // No picture has arrived yet, so those counted later must come from the video added below.
    EXPECT_EQ(report["videoFrames"].asInt(), 0);

    // Read before the transceiver is added; read afterwards, the count might already include the
    // event and the wait would never end well.
    const int before = observer.renegotiationNeeded();
    auto video = pc->AddTransceiver(videoTrack, {TransceiverDirection::SendOnly, {"ours"}, {}});
    ASSERT_TRUE(video);
    EXPECT_TRUE(waitFor([&] { return observer.renegotiationNeeded() > before; }, 60s));
    ASSERT_TRUE(offerToNode());
    // The audio took mid 0 in the first negotiation, so the added section is the second one.
    EXPECT_EQ(video->mid().value_or(""), "1");
    ASSERT_TRUE(waitFor([&] {
        report = node->report();
        return report["videoFrames"].asInt() > 30;
    }, 60s)) << report.toStyledString();

    // Removing the video: its m-line turns inactive and no more pictures arrive.
    ASSERT_TRUE(pc->RemoveTransceiver("local-video"));
    // The direction changes at once with the removal, but the current direction follows only when
    // the next offer and answer are through.
    EXPECT_EQ(video->direction(), TransceiverDirection::Stopped);
    ASSERT_TRUE(offerToNode());
    EXPECT_EQ(video->currentDirection(), TransceiverDirection::Inactive);
    // Pictures already on the way may still be decoded, later on a loaded machine: wait
    // until the count rests for half a second, then it must stay.
    int framesAfterRemoval = node->report()["videoFrames"].asInt();
    auto restedSince = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] {
        const int now = node->report()["videoFrames"].asInt();
        // Each new picture restarts the half second. If the count last changes 300 ms after the
        // wait began, the wait ends at about 800 ms.
        if (now != framesAfterRemoval) {
            framesAfterRemoval = now;
            restedSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - restedSince >= 500ms;
    }, 60s)) << "pictures keep coming after the removal";
    std::this_thread::sleep_for(1500ms);
    report = node->report();
    // Two late pictures are tolerated; a stream still running for the 1.5 seconds would bring
    // more.
    EXPECT_LE(report["videoFrames"].asInt(), framesAfterRemoval + 2) << "video must stop";
    EXPECT_TRUE(waitFor([&] { return node->report()["audioFrames"].asInt() > 100; }, 60s)) << "audio goes on";
}

namespace {

// A redundant encoder of the least kind: each packet carries the previous frame as well.
class OneCopyRed : public AudioEncoder {
public:
    OneCopyRed(int pt, std::unique_ptr<AudioEncoder> speech) : m_pt(pt), m_speech(std::move(speech)) {}
    int SampleRateHz() const override { return m_speech->SampleRateHz(); }
    std::size_t NumChannels() const override { return m_speech->NumChannels(); }
    void Reset() override { m_speech->Reset(); }
    // Wraps one encoded frame: the speech encoder writes into a buffer of its own, then that frame
    // and the one before it are appended to out as a single RED payload.
    EncodedInfo Encode(std::uint32_t ts, const zuv::media::AudioFrame& audio, std::vector<std::uint8_t>* out) override
    {
        std::vector<std::uint8_t> primary;
        EncodedInfo info = m_speech->Encode(ts, audio, &primary);
        // The speech encoder has produced nothing for this call, so no packet is written and the
        // remembered frame stays as it is.
        if (info.encoded_bytes == 0) return info;
        // Points into m_last without copying. For the first packet that is an empty block with
        // timestamp 0.
        const RedSourceBlock previous{info.payload_type, m_lastTimestamp, m_last.data(), m_last.size()};
        const std::size_t start = out->size();
        WriteRedPayload({info.payload_type, info.encoded_timestamp, primary.data(), primary.size()}, &previous, 1, 1,
                        1200 - primary.size(), ts, *out);
        // Only after the payload is written: done earlier, the block above would point at replaced
        // data and the packet would repeat the current frame instead of the previous one.
        m_last = primary;
        m_lastTimestamp = info.encoded_timestamp;
        // The blocks above needed the speech payload type; the packet as a whole is announced
        // under RED's.
        info.payload_type = m_pt;
        // Counts only what this call appended. If out held 12 bytes before and holds 180 now, the
        // result is 168.
        info.encoded_bytes = out->size() - start;
        return info;
    }

private:
    int m_pt;
    std::unique_ptr<AudioEncoder> m_speech;
    std::vector<std::uint8_t> m_last;
    std::uint32_t m_lastTimestamp = 0;
};

class LibWebRtcPeerRed : public LibWebRtcPeer {
protected:
    // Builds on the base options, so the video codec stays the same and only the audio encoding
    // differs.
    PeerConnectionFactoryOptions factoryOptions() override
    {
        auto options = LibWebRtcPeer::factoryOptions();
        // The factory passes in the RED payload type and the speech encoder, which the wrapper
        // then owns.
        options.redEncoderFactory = [](int pt, std::unique_ptr<AudioEncoder> speech) -> std::unique_ptr<AudioEncoder> {
            return std::make_unique<OneCopyRed>(pt, std::move(speech));
        };
        return options;
    }
};

}  // namespace

// libwebrtc takes our RED offer: it decodes what we send wrapped, and we play what it sends.
TEST_F(LibWebRtcPeerRed, RedAudioBothWays)
{
    ASSERT_TRUE(pc->AddTransceiver(audioTrack, {TransceiverDirection::SendRecv, {"ours"}, {}}));
    ASSERT_TRUE(offerToNode());
    // Payload type 63 carries two blocks of type 111, the current frame and one older copy.
    // Without this line in the offer the rest of the test would only show plain Opus.
    ASSERT_NE(lastOffer.find("a=fmtp:63 111/111"), std::string::npos) << lastOffer;
    auto answer = pc->remote_description();
    ASSERT_TRUE(answer);
    // libwebrtc keeps RED after Opus.
    EXPECT_NE(answer->sdp.find("a=fmtp:63 111/111"), std::string::npos) << answer->sdp;
    ReceiverSinks sinks;
    sinks.attach(pc->GetReceivers());
    startMedia();
    EXPECT_TRUE(waitFor([&] { return sinks.audio.frames() > 100; }, 60s)) << "from libwebrtc: " << sinks.audio.frames();
    // Frames could be counted for silence too; the loudness shows that what we play was really
    // decoded.
    EXPECT_GT(sinks.audio.maxRms(), 1000.0);
    Json::Value report;
    EXPECT_TRUE(waitFor([&] {
        report = node->report();
        return report["audioFrames"].asInt() > 100 && report["audioRms"].asInt() > 1000;
    }, 60s)) << "our wrapped tone must arrive: " << report.toStyledString();
}

// A renegotiation that changes an audio sender's format (the answer to the re-offer drops RED)
// rebuilds its branch on the same ssrc: the packets must go on where the old branch stopped, or
// the SRTP sender takes them for old replays and stops the transport. (A fresh payloader starts
// at a random sequence number: without the carry-over this fails about half the time.)
TEST_F(LibWebRtcPeerRed, AnAudioSenderRebuiltByARenegotiationGoesOnWithoutReplays)
{
    // Guards both lists, since log lines can come from other threads while the test runs. They are
    // declared before the sink that refers to them.
    std::mutex mutex;
    std::vector<std::string> errors, branches;
    setLogSink([&](LogSeverity, const std::string& line) {
        std::lock_guard lock(mutex);
        if (line.find("pipeline ") != std::string::npos) errors.push_back(line);
        if (line.find("send branch: mid 0 OPUS") != std::string::npos) branches.push_back(line);
    });
    // Detaches the sink even when an assertion leaves the test early. Being declared after the
    // mutex and the lists, it is destroyed before them, so no log line can reach a list that is
    // gone.
    struct SinkReset {
        ~SinkReset() { setLogSink(nullptr); }
    } sinkReset;
    // Set before the first negotiation, so that the first build of the audio branch is logged and
    // counted as well.
    setMinLogSeverity(LogSeverity::Info);
    ASSERT_NO_FATAL_FAILURE(sendAudioUntilHeard());
    // Adding video is what calls for the second offer; the audio transceiver itself is not
    // touched.
    ASSERT_TRUE(pc->AddTransceiver(videoTrack, {TransceiverDirection::SendOnly, {"ours"}, {}}));
    ASSERT_TRUE(offerToNode());
    // Pictures arriving after the second negotiation show that the transport is still running.
    EXPECT_TRUE(waitFor([&] { return node->report()["videoFrames"].asInt() > 30; }, 60s));
    setLogSink(nullptr);
    std::lock_guard lock(mutex);
    // One line from the first negotiation and one from the rebuild. A single line would mean that
    // the case this test is about did not occur.
    EXPECT_EQ(branches.size(), 2u) << "the audio sender is rebuilt once";
    // The message is evaluated only when the check fails, so front() is called only on a list that
    // has an entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
}
