#include "PeerHarness.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(waitFor([&] { return done->done.load(); }, 5s));
    EXPECT_TRUE(done->ok);
    const auto& ev = done->eventsAtCompletion;
    auto pos = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
    ASSERT_LT(pos("signaling:3"), static_cast<long>(ev.size())) << "have-remote-offer before completion";
    ASSERT_LT(pos("addstream:s1@0"), static_cast<long>(ev.size())) << "stream from a=msid before completion";
    EXPECT_LT(pos("addtrack:audio"), pos("addstream:s1@0"));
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
    // Caps reach our encoder settings; two encodings are refused.
    RtpParameters p = t1->sender()->getParameters();
    ASSERT_EQ(p.encodings.size(), 1u);
    p.encodings[0].maxBitrateBps = 300000;
    EXPECT_TRUE(t1->sender()->setParameters(p).ok());
    EXPECT_EQ(t1->sender()->getParameters().encodings[0].maxBitrateBps.value_or(0), 300000);
    p.encodings.push_back({});
    EXPECT_FALSE(t1->sender()->setParameters(p).ok());
}
