// Redundant audio over the WebRTC layer: two of our connections negotiate "red/48000/2",
// the sender codes through our redundant encoder, and with a fifth of the packets lost on
// the way the receiver conceals far fewer frames than it does without RED.
#include <gtest/gtest.h>

#include <atomic>

#include "PeerHarness.h"
#include "rtc/audio/coding/red/AudioEncoderCopyRed.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

// Our redundant encoder, counting the receiver reports the layer hands it.
std::atomic<int> g_reports{0};
class CountingRed : public zuv::rtc::audio::AudioEncoderCopyRed {
public:
    using AudioEncoderCopyRed::AudioEncoderCopyRed;
    void OnReceivedRtt(int rtt) override
    {
        ++g_reports;
        AudioEncoderCopyRed::OnReceivedRtt(rtt);
    }
};

struct CallResult {
    std::string offer, answer;
    std::int64_t concealed = -1;
    std::int64_t decoded = 0;
    int frames = 0;
};

CallResult callUnderLoss(bool red)
{
    PeerConnectionFactoryOptions options;
    if (red)
        options.redEncoderFactory = [](int pt, std::unique_ptr<AudioEncoder> speech) -> std::unique_ptr<AudioEncoder> {
            return std::make_unique<CountingRed>(pt, std::move(speech));
        };
    // Every fifth packet lost on the receiving side.
    options.audioReceiveDrop = [](std::uint16_t seq) { return seq % 5 == 2; };
    auto factory = PeerConnectionFactory::Create(options);
    CallResult result;
    if (!factory) return result;
    LocalPair pair(factory);
    ReceiverSinks sinks;
    auto source = factory->CreateAudioSource();
    auto track = factory->CreateAudioTrack("mic", source);
    if (!pair.a->AddTransceiver(track, {TransceiverDirection::SendOnly, {"s"}, {}}) || !pair.negotiate())
        return result;
    sinks.attach(pair.b->GetReceivers());
    if (auto local = pair.a->local_description()) result.offer = local->sdp;
    if (auto remote = pair.a->remote_description()) result.answer = remote->sdp;
    MediaPump pump(source, nullptr);
    waitFor([&] { return sinks.audio.frames() >= 400; }, 15s);
    pump.stop();
    result.frames = sinks.audio.frames();
    if (auto stats = standardStats(*pair.b))
        for (const auto* s : stats->ofType("inbound-rtp")) {
            result.concealed = s->intMember("concealedSamples");
            result.decoded = s->intMember("framesDecoded");
        }
    sinks.detach();
    return result;
}

TEST(RedCallTest, RedIsNegotiatedAndRecoversLostPackets)
{
    const CallResult plain = callUnderLoss(false);
    const CallResult red = callUnderLoss(true);
    ASSERT_GE(plain.frames, 400);
    ASSERT_GE(red.frames, 400);
    // Without the wrapper nothing of RED is offered; with it, after Opus, naming Opus.
    EXPECT_EQ(plain.offer.find("RED/48000/2"), std::string::npos) << plain.offer;
    EXPECT_NE(red.offer.find("a=fmtp:63 111/111"), std::string::npos) << red.offer;
    EXPECT_LT(red.offer.find("111 63"), red.offer.find("a=rtpmap")) << red.offer;
    EXPECT_NE(red.answer.find("a=fmtp:63 111/111"), std::string::npos) << red.answer;
    // A fifth lost: without RED about every fifth 20 ms frame is concealed.
    EXPECT_GT(plain.concealed, 0);
    EXPECT_LT(red.concealed * 4, plain.concealed) << "RED " << red.concealed << ", plain " << plain.concealed;
    // The receiver's reports reach the encoder, so its level follows the path.
    EXPECT_GT(g_reports.load(), 0);
}

}  // namespace
