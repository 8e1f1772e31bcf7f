#include <gtest/gtest.h>

#include "../../VideoTestSupport.h"
#include "NodePeer.h"
#include "PeerHarness.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/video/codecs/h264/LinuxH264HardwareBackend.h"
#include "rtc/video/codecs/h264/ZRTCVideoCodecFactory.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

// Our H.264 into headless Chromium: it decodes more than 30 moving pictures without asking for
// a key frame more than once (it asks whenever a picture does not decode). Gives the encoder's name.
void sendToChromium(PeerConnectionFactory& factory, std::string& implementation)
{
    NodePeer chromium({}, "chromium-peer.js");
    EXPECT_TRUE(chromium.started());
    auto ready = chromium.waitFor("ready", 30s);
    EXPECT_TRUE(ready) << "the Chromium peer script did not answer";
    if (!ready) return;
    if (ready->isMember("installed") && !(*ready)["installed"].asBool()) {
        GTEST_SKIP() << (*ready)["reason"].asString();
    }
    EXPECT_TRUE((*ready)["chromium"].asBool()) << (*ready)["reason"].asString();
    if (!(*ready)["chromium"].asBool()) return;

    RecordingObserver observer;
    observer.expectedQueue = &factory.signalingQueue();
    auto pc = factory.CreatePeerConnection(LocalPair::defaultConfig(), &observer);
    EXPECT_TRUE(pc);
    if (!pc) return;
    auto relay = std::make_unique<CandidateRelay>(chromium, observer, pc, nullptr, [](const std::string& c) {
        return c.find(" udp ") != std::string::npos;
    });
    auto video = VideoSource::create();
    EXPECT_TRUE(pc->AddTransceiver(factory.CreateVideoTrack("v", video), {TransceiverDirection::SendOnly, {"ours"}, {}}));
    auto offer = createOffer(*pc);
    EXPECT_TRUE(offer);
    if (!offer) return;
    EXPECT_LT(offer->sdp.find(" H264/90000"), offer->sdp.find(" VP8/90000"));
    EXPECT_TRUE(setLocal(*pc, *offer).ok());
    Json::Value cmd;
    cmd["cmd"] = "answer";
    cmd["sdp"] = offer->sdp;
    chromium.send(cmd);
    auto answer = chromium.waitFor("answer", 10s);
    EXPECT_TRUE(answer);
    if (!answer) return;
    EXPECT_TRUE(setRemote(*pc, {SdpType::Answer, (*answer)["sdp"].asString()}).ok());
    relay->flush();

    auto pump = std::make_unique<MediaPump>(nullptr, video);
    Json::Value report;
    EXPECT_TRUE(waitFor(
        [&] {
            report = chromium.report();
            return report["stats"]["inbound"]["video"]["framesDecoded"].asInt() > 30;
        },
        20s))
        << report.toStyledString();
    EXPECT_GT(report["distinctBars"].asInt(), 5) << "the picture we send must move";
    const Json::Value& in = report["stats"]["inbound"]["video"];
    EXPECT_NE(in["codec"].asString().find("264"), std::string::npos) << report.toStyledString();
    // One request can be the receiver's start (a first key frame lost before its connection was
    // ready, once under load); a picture that does not decode asks again and again.
    EXPECT_LE(in["pliSent"].asInt(), 1) << report.toStyledString();

    std::int64_t encoded = 0;
    if (auto stats = standardStats(*pc))
        for (const auto* s : stats->ofType("outbound-rtp")) {
            implementation = s->stringMember("encoderImplementation");
            encoded = s->intMember("framesEncoded");
        }
    EXPECT_GT(encoded, 30);
    pump.reset();
    pc->Close();
    relay.reset();
}

}  // namespace

// The SDK's own engine (the platform H.264 first, none on this machine) against headless
// Chromium: the software encoder carries the call from its first picture.
TEST(ChromiumSoftwareH264, OpenH264FromTheFirstFrame)
{
    zuv::rtc::test::LogCapture log;
    auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance()->GetPeerConnectionFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->options().videoCodecs.front(), "H264") << "H.264 is offered first";
    std::string implementation;
    sendToChromium(*factory, implementation);
    if (::testing::Test::IsSkipped()) return;
    EXPECT_EQ(implementation, "OpenH264");
    // The platform side was refused its session at set-up and never asked to code a picture.
    EXPECT_TRUE(log.has("Encoder falling back to software encoding."));
    EXPECT_FALSE(log.has("input error code:")) << "no picture went to the hardware encoder";
}

// x264, where a machine takes it, as the platform codec: Chromium decodes its stream.
TEST(ChromiumSoftwareH264, X264StreamDecodes)
{
    zuv::rtc::test::LogCapture log;
    zuv::rtc::LinuxH264Settings x264;
    x264.renderNodes.clear();
    x264.x264 = true;
    auto backend = std::make_shared<zuv::rtc::LinuxH264HardwareBackend>(x264);
    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"H264", "VP8"};
    options.videoEncoderFactory = zuv::rtc::makeCombinedVideoEncoderFactory(
        std::make_unique<zuv::rtc::ZRTCDefaultVideoEncoderFactory>(backend), createBuiltinVideoEncoderFactory());
    options.videoDecoderFactory = zuv::rtc::makeZuvVideoDecoderFactory();
    auto factory = PeerConnectionFactory::Create(options);
    ASSERT_TRUE(factory);
    std::string implementation;
    sendToChromium(*factory, implementation);
    if (::testing::Test::IsSkipped()) return;
    EXPECT_EQ(implementation, "x264");
    EXPECT_FALSE(log.has("Encoder falling back to software encoding."));
    EXPECT_FALSE(log.has("input error code:")) << "no picture failed";
}
