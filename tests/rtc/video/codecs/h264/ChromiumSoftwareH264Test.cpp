#include <gtest/gtest.h>

#include "../../VideoTestSupport.h"
#include "NodePeer.h"
#include "PeerHarness.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

// The SDK's own engine against headless Chromium: the platform codec (x264 on a machine
// without a render node) carries the call from its first picture, Chromium decodes it.
TEST(ChromiumSoftwareH264, X264FromTheFirstFrame)
{
    zuv::rtc::test::LogCapture log;

    NodePeer chromium({}, "chromium-peer.js");
    ASSERT_TRUE(chromium.started());
    auto ready = chromium.waitFor("ready", 30s);
    ASSERT_TRUE(ready) << "the Chromium peer script did not answer";
    if (ready->isMember("installed") && !(*ready)["installed"].asBool())
        GTEST_SKIP() << (*ready)["reason"].asString();
    ASSERT_TRUE((*ready)["chromium"].asBool()) << (*ready)["reason"].asString();

    auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance()->GetPeerConnectionFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->options().videoCodecs.front(), "H264") << "H.264 is offered first";
    RecordingObserver observer;
    observer.expectedQueue = &factory->signalingQueue();
    auto pc = factory->CreatePeerConnection(LocalPair::defaultConfig(), &observer);
    ASSERT_TRUE(pc);
    auto relay = std::make_unique<CandidateRelay>(chromium, observer, pc, nullptr, [](const std::string& c) {
        return c.find(" udp ") != std::string::npos;
    });
    auto video = VideoSource::create();
    ASSERT_TRUE(pc->AddTransceiver(factory->CreateVideoTrack("v", video),
                                   {TransceiverDirection::SendOnly, {"ours"}, {}}));
    auto offer = createOffer(*pc);
    ASSERT_TRUE(offer);
    EXPECT_LT(offer->sdp.find(" H264/90000"), offer->sdp.find(" VP8/90000"));
    ASSERT_TRUE(setLocal(*pc, *offer).ok());
    Json::Value cmd;
    cmd["cmd"] = "answer";
    cmd["sdp"] = offer->sdp;
    chromium.send(cmd);
    auto answer = chromium.waitFor("answer", 10s);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(setRemote(*pc, {SdpType::Answer, (*answer)["sdp"].asString()}).ok());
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

    std::string implementation;
    std::int64_t encoded = 0;
    if (auto stats = standardStats(*pc))
        for (const auto* s : stats->ofType("outbound-rtp")) {
            implementation = s->stringMember("encoderImplementation");
            encoded = s->intMember("framesEncoded");
        }
    EXPECT_EQ(implementation, "x264");
    EXPECT_GT(encoded, 30);
    EXPECT_FALSE(log.has("Encoder falling back to software encoding."));
    EXPECT_FALSE(log.has("input error code:")) << "no picture failed";
    // Chromium asks for a key frame when a picture does not decode.
    EXPECT_EQ(in["pliSent"].asInt(), 0) << report.toStyledString();

    pump.reset();
    pc->Close();
    relay.reset();
}
