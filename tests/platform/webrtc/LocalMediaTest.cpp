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
    ASSERT_TRUE(waitFor([&] { return pair.observerB.receivers().size() >= 2; }, 5s));
    ReceiverSinks atA, atB;
    atB.attach(pair.observerB.receivers());
    atA.attach(pair.a->GetReceivers());
    EXPECT_TRUE(waitFor([&] { return atB.video.frames() > 20 && atA.video.frames() > 20 && atA.audio.frames() > 50 &&
                                     atB.audio.frames() > 50; },
                        15s))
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
