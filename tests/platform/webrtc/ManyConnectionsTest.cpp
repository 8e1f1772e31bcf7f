/*
 * Runs real connections inside one process to check media under load and the control paths from
 * receiver and application to the encoder. The first test sets up all its pairs before it waits,
 * so their media flows at the same time. The second sends one video stream and watches the
 * sender's statistics for the effect of a key-frame request and then of a bitrate cap. Effects
 * arrive asynchronously, so both tests poll with a time limit.
 */
#include "PeerHarness.h"

#include <gtest/gtest.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

// Twenty connections (ten pairs) in one process, each carrying audio both ways and
// video one way, all at once.
TEST(ManyConnections, TwentyConnectionsCarryMedia)
{
    constexpr int kPairs = 10;
    auto factory = PeerConnectionFactory::Create();
    ASSERT_TRUE(factory);
    std::vector<std::unique_ptr<LocalPair>> pairs;
    std::vector<std::unique_ptr<MediaPump>> pumps;
    std::vector<std::unique_ptr<ReceiverSinks>> atA, atB;
    for (int i = 0; i < kPairs; ++i) {
        auto pair = std::make_unique<LocalPair>(factory);
        ASSERT_TRUE(pair->a && pair->b) << "pair " << i;
        auto audioA = AudioSource::create(), audioB = AudioSource::create();
        auto video = VideoSource::create();
        const std::string n = std::to_string(i);
        ASSERT_TRUE(pair->a->AddTransceiver(factory->CreateAudioTrack("a" + n, audioA), {TransceiverDirection::SendRecv, {"A" + n}, {}}));
        // Video is send-only from A, which is why the checks below look for pictures at B but only
        // for audio at A.
        ASSERT_TRUE(pair->a->AddTransceiver(factory->CreateVideoTrack("v" + n, video), {TransceiverDirection::SendOnly, {"A" + n}, {}}));
        auto trackB = factory->CreateAudioTrack("b" + n, audioB);
        // B's track is added during the negotiation, so its audio can go back on the transceiver
        // that A's offer made.
        ASSERT_TRUE(pair->negotiate(true, [&] { pair->b->AddTrack(trackB, {"B" + n}); })) << "pair " << i;
        atA.push_back(std::make_unique<ReceiverSinks>());
        atB.push_back(std::make_unique<ReceiverSinks>());
        atA.back()->attach(pair->a->GetReceivers());
        atB.back()->attach(pair->b->GetReceivers());
        pumps.push_back(std::make_unique<MediaPump>(audioA, video, 160, 120));
        // B's pump has no video source and pushes audio only.
        pumps.push_back(std::make_unique<MediaPump>(audioB, nullptr));
        pairs.push_back(std::move(pair));
    }
    // One time limit covers all pairs together; the first pair still short of its frames makes the
    // whole poll fail and try again.
    const bool flowing = waitFor([&] {
        for (int i = 0; i < kPairs; ++i)
            if (atB[i]->video.frames() < 20 || atB[i]->audio.frames() < 50 || atA[i]->audio.frames() < 50) return false;
        return true;
    }, 30s);
    // Checked again pair by pair, so that a timeout names the pair and the kind of media that fell
    // short.
    for (int i = 0; i < kPairs; ++i) {
        EXPECT_GE(atB[i]->video.frames(), 20) << "pair " << i;
        EXPECT_GE(atB[i]->audio.frames(), 50) << "pair " << i;
        EXPECT_GE(atA[i]->audio.frames(), 50) << "pair " << i;
    }
    EXPECT_TRUE(flowing);
    // The order matters: the pumps go first so that no new frames are pushed while the sinks and
    // then the connections are taken down. Plain scope exit would destroy the sinks before the
    // pumps.
    pumps.clear();
    atA.clear();
    atB.clear();
    pairs.clear();
}

// A key-frame request of the receiver reaches the sender's encoder (PLI).
TEST(KeyFrames, ReceiverRequestReachesTheEncoder)
{
    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    auto video = VideoSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateVideoTrack("v", video), sinks));
    MediaPump pump(nullptr, video);
    ASSERT_TRUE(waitFor([&] { return sinks.video.frames() > 10; }, 60s));
    // Returns -1 while there is no report or no outbound stream in it, which keeps "not known yet"
    // apart from a real count of zero.
    auto keyFrames = [&] {
        auto report = standardStats(*pair.a);
        if (!report) return std::int64_t{-1};
        for (const auto* s : report->ofType("outbound-rtp")) return s->intMember("keyFramesEncoded");
        return std::int64_t{-1};
    };
    // The sender's counters join webrtcbin's report once it has learnt the stream's SSRC,
    // which under load may come after the first pictures arrived.
    std::int64_t before = -1;
    ASSERT_TRUE(waitFor([&] { return (before = keyFrames()) >= 1; }, 60s))
        << "key frames " << before << "\n" << statsJson(*pair.a);
    // RTCP feedback may be held back a little; ask again until the sender reacts.
    auto asked = std::chrono::steady_clock::now() - 1s;
    EXPECT_TRUE(waitFor([&] {
        // The start time lies one second in the past, so the first poll asks at once and later
        // polls ask at most once a second.
        if (std::chrono::steady_clock::now() - asked >= 1s) {
            pair.b->RequestKeyFrame();
            asked = std::chrono::steady_clock::now();
        }
        // Only growth beyond the count taken before the first request passes.
        return keyFrames() > before;
    }, 60s)) << "key frames stay at " << before;

    // A sender's bitrate cap reaches our encoder.
    auto sender = pair.a->GetSenders().front();
    // Change a copy of the current parameters and hand it back, so the other settings stay as they
    // were.
    RtpParameters parameters = sender->getParameters();
    parameters.encodings[0].maxBitrateBps = 200000;
    ASSERT_TRUE(sender->setParameters(parameters).ok());
    // Gives 0.0 until the report carries a target bitrate, so the poll below simply goes on.
    auto target = [&] {
        auto report = standardStats(*pair.a);
        for (const auto* s : report ? report->ofType("outbound-rtp") : std::vector<const RtcStats*>{})
            if (auto it = s->members.find("targetBitrate"); it != s->members.end()) return std::get<double>(it->second);
        return 0.0;
    };
    EXPECT_TRUE(waitFor([&] { return target() == 200000.0; }, 60s)) << "encoder target " << target();
    pump.stop();
    sinks.detach();
}
