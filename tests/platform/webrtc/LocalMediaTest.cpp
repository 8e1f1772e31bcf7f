#include "PeerHarness.h"

#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

struct Call {
    std::shared_ptr<AudioSource> audio = AudioSource::create();
    std::shared_ptr<VideoSource> video = VideoSource::create();
    std::shared_ptr<AudioTrack> audioTrack;
    std::shared_ptr<VideoTrack> videoTrack;
};

std::shared_ptr<PeerConnectionFactory> factoryWith(std::vector<std::string> codecs)
{
    PeerConnectionFactoryOptions options;
    options.videoCodecs = std::move(codecs);
    return PeerConnectionFactory::Create(options);
}

void expectMediaBothWays(const std::string& codec)
{
    auto factory = factoryWith({codec});
    ASSERT_TRUE(factory);
    LocalPair pair(factory);
    ASSERT_TRUE(pair.a && pair.b);
    Call callA, callB;
    for (Call* call : {&callA, &callB}) {
        call->audioTrack = factory->CreateAudioTrack("audio-" + std::to_string(reinterpret_cast<std::uintptr_t>(call)), call->audio);
        call->videoTrack = factory->CreateVideoTrack("video-" + std::to_string(reinterpret_cast<std::uintptr_t>(call)), call->video);
    }
    ASSERT_TRUE(pair.a->AddTransceiver(callA.audioTrack, {TransceiverDirection::SendRecv, {"streamA"}, {}}));
    ASSERT_TRUE(pair.a->AddTransceiver(callA.videoTrack, {TransceiverDirection::SendRecv, {"streamA"}, {}}));
    // The answerer sends back on the transceivers the offer made.
    ASSERT_TRUE(pair.negotiate(true, [&] {
        EXPECT_TRUE(pair.b->AddTrack(callB.audioTrack, {"streamB"}));
        EXPECT_TRUE(pair.b->AddTrack(callB.videoTrack, {"streamB"}));
    }));

    auto transceivers = pair.a->GetTransceivers();
    ASSERT_EQ(transceivers.size(), 2u);
    EXPECT_EQ(transceivers[0]->mid().value_or(""), "0");
    EXPECT_EQ(transceivers[1]->mid().value_or(""), "1");

    MediaPump pumpA(callA.audio, callA.video), pumpB(callB.audio, callB.video);
    ASSERT_TRUE(waitFor([&] { return pair.observerB.receivers().size() >= 2; }, 60s));
    ReceiverSinks atA, atB;
    atB.attach(pair.observerB.receivers());
    atA.attach(pair.a->GetReceivers());
    EXPECT_TRUE(waitFor([&] { return atB.video.frames() > 20 && atA.video.frames() > 20 && atA.audio.frames() > 50 &&
                                     atB.audio.frames() > 50; },
                        60s))
        << "video at A " << atA.video.frames() << ", at B " << atB.video.frames() << "; audio at A "
        << atA.audio.frames() << ", at B " << atB.audio.frames() << "\nA: " << statsJson(*pair.a) << "\nB: " << statsJson(*pair.b);
    EXPECT_EQ(atB.video.width(), 320);
    EXPECT_EQ(atB.video.height(), 240);
    EXPECT_GT(atB.video.distinctBarPositions(), 5) << "the picture must move";
    EXPECT_GT(atB.audio.maxRms(), 1000.0) << "the tone must arrive";
    EXPECT_GT(atA.audio.maxRms(), 1000.0);
    EXPECT_FALSE(pair.observerA.wrongThread());
    EXPECT_FALSE(pair.observerB.wrongThread());
}

}  // namespace

TEST(LocalMedia, OpusAndVp8BothWays) { expectMediaBothWays("VP8"); }

TEST(LocalMedia, OpusAndH264BothWays) { expectMediaBothWays("H264"); }

// A sound device hands its blocks over in bursts (several 10 ms blocks at once, then nothing
// for as long). Every sample sent arrives and nothing is made up for packets thought lost:
// the stream's times follow its samples, not the moments its blocks came.
TEST(LocalMedia, AudioPushedInBurstsArrivesWholeWithoutConcealment)
{
    auto factory = PeerConnectionFactory::Create({});
    ASSERT_TRUE(factory);
    LocalPair pair(factory);
    ASSERT_TRUE(pair.a && pair.b);
    auto source = AudioSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateAudioTrack("audio-bursts", source), sinks));
    // Audio from before the path is up cannot arrive, and a burst held back until then may
    // reach the other end before its keys do; so the bursts start once both ends are connected.
    ASSERT_TRUE(waitFor([&] { return pair.a->peer_connection_state() == PeerConnectionState::Connected &&
                                     pair.b->peer_connection_state() == PeerConnectionState::Connected; },
                        60s));
    constexpr int kBurst = 6, kBursts = 40;
    std::int64_t sent = 0;
    for (int b = 0; b < kBursts; ++b) {
        for (int i = 0; i < kBurst; ++i, sent += 480)
            source->pushFrame(zuv::media::TestPattern::tone(48000, 1, 440.0, 0.3, sent, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * kBurst));
    }
    std::int64_t received = 0, concealed = 0;
    auto inbound = [&] {
        auto report = standardStats(*pair.b);
        if (!report) return false;
        for (const auto* s : report->ofType("inbound-rtp"))
            if (s->stringMember("kind") == "audio") {
                received = s->intMember("totalSamplesReceived");
                concealed = s->intMember("concealedSamples");
            }
        return received >= sent;
    };
    EXPECT_TRUE(waitFor(inbound, 60s)) << "received " << received << " of " << sent << "\n" << statsJson(*pair.b);
    EXPECT_EQ(concealed, 0) << "received " << received << " of " << sent;
    EXPECT_LE(received, sent);
}

// A jitter buffer waits its whole length for a late packet, but a new stream does not wait that
// long for its first packets: with a twenty-second buffer the first pictures arrive all the same.
TEST(LocalMedia, TheFirstPicturesDoNotWaitForTheJitterBuffersLength)
{
    auto factory = PeerConnectionFactory::Create({});
    ASSERT_TRUE(factory);
    RtcConfiguration config = LocalPair::defaultConfig();
    config.jitterBufferMs = 20000;
    LocalPair pair(factory, config);
    ASSERT_TRUE(pair.a && pair.b);
    auto video = VideoSource::create();
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateVideoTrack("first-pictures", video), sinks));
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; sinks.video.frames() < 5 && std::chrono::steady_clock::now() < end; ++i) {
        video->pushFrame(zuv::media::TestPattern::movingBar(320, 240, i, 0));
        std::this_thread::sleep_for(33ms);
    }
    EXPECT_GE(sinks.video.frames(), 5) << statsJson(*pair.b);
}
