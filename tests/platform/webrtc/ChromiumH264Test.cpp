/*
 * Connects our peer connection to a headless Chromium, run by a Node script that trades JSON
 * commands and replies with the test, and checks that H.264 video and Opus audio pass in both
 * directions. The fixture starts the browser, skips or fails the case by what the browser reports,
 * and builds our connection, tracks and candidate relay. Each test then plays one signalling role,
 * flushes the relay once our side holds both descriptions, and ends in the same media check. That
 * check reads three sources: our sinks, Chromium's own report and our legacy statistics.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <strings.h>

#include <cstdio>

#include "NodePeer.h"
#include "PeerHarness.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

bool hasPacketizationModeOne(const Json::Value& formats)
{
    // An empty or null list runs no iteration and gives false, so a reply without the format list
    // counts as no H.264.
    for (const auto& f : formats)
        if (f.asString().find("packetization-mode=1") != std::string::npos) return true;
    return false;
}

// Our connection (H.264 only: OpenH264 out, FFmpeg in) against headless Chromium.
class ChromiumH264 : public ::testing::Test {
protected:
    // A failed ASSERT or a skip in here keeps the test body from running, but GoogleTest still
    // calls TearDown, which therefore has to cope with members that were not yet made.
    void SetUp() override
    {
        chromium = std::make_unique<NodePeer>(std::vector<std::string>{}, "chromium-peer.js");
        ASSERT_TRUE(chromium->started());
        auto ready = chromium->waitFor("ready", 30s);
        ASSERT_TRUE(ready) << "the Chromium peer script did not answer";
        // An explicit "installed": false skips the case. A reply without that member goes on to
        // the "chromium" check, where a browser that did not come up is a failure and not a skip.
        if (ready->isMember("installed") && !(*ready)["installed"].asBool())
            GTEST_SKIP() << (*ready)["reason"].asString();
        ASSERT_TRUE((*ready)["chromium"].asBool()) << (*ready)["reason"].asString();
        if (!hasPacketizationModeOne((*ready)["h264Send"]) ||
            !hasPacketizationModeOne((*ready)["h264Receive"]))
            GTEST_SKIP() << "this Chromium's WebRTC offers no H.264 (packetization mode 1) both ways";

        PeerConnectionFactoryOptions options;
        // With a single video codec on our side the video section cannot settle on VP8 and pass
        // the media checks by another route.
        options.videoCodecs = {"H264"};
        factory = PeerConnectionFactory::Create(options);
        ASSERT_TRUE(factory);
        // Set before the connection exists, so that even its first callback can be held against
        // the expected queue.
        observer.expectedQueue = &factory->signalingQueue();
        pc = factory->CreatePeerConnection(LocalPair::defaultConfig(), &observer);
        ASSERT_TRUE(pc);
        // Our agent runs UDP only.
        relay = std::make_unique<CandidateRelay>(*chromium, observer, pc, nullptr, [](const std::string& c) {
            // The transport is a field of its own in a candidate line: "candidate:1 1 udp ..."
            // matches and "candidate:1 1 tcp ..." does not.
            return c.find(" udp ") != std::string::npos;
        });
        // The tracks are made here but not yet added: the offering test adds them before its
        // offer, the answering test after Chromium's offer is set.
        audioTrack = factory->CreateAudioTrack("local-audio", audio);
        videoTrack = factory->CreateVideoTrack("local-video", video);
    }

    void TearDown() override
    {
        // Frames stop first, then the sinks come off while the receivers are still there, then the
        // connection closes. The relay was built on a reference to the Chromium peer, so it goes
        // before that peer. pc is null when SetUp ended early.
        pump.reset();
        sinks.detach();
        if (pc) pc->Close();
        relay.reset();
        chromium.reset();
    }

    // Both ways: our picture decoded by Chromium, Chromium's H.264 decoded by us.
    void expectH264BothWays()
    {
        sinks.attach(pc->GetReceivers());
        pump = std::make_unique<MediaPump>(audio, video);
        // EXPECT and not ASSERT: if this direction fails, Chromium's side is still asked, and the
        // log shows whether one way or both are broken.
        EXPECT_TRUE(waitFor([&] { return sinks.video.frames() > 30 && sinks.audio.frames() > 100; }, 60s))
            << "from Chromium: video " << sinks.video.frames() << ", audio " << sinks.audio.frames() << "\n"
            << statsJson(*pc);
        EXPECT_EQ(sinks.video.width(), 320);
        EXPECT_EQ(sinks.video.height(), 240);
        // Frame counts alone would pass on one picture repeated; more than five bar positions show
        // that the content changes too.
        EXPECT_GT(sinks.video.distinctBarPositions(), 5) << "Chromium's picture must move";
        EXPECT_GT(sinks.audio.maxRms(), 1000.0) << "Chromium's tone must arrive";

        Json::Value report;
        EXPECT_TRUE(waitFor(
            [&] {
                // Each poll replaces the whole report, so after the wait it holds the latest
                // reply, which the checks below read. Statistics that are not there yet read as
                // null, hence 0, and the poll goes on.
                report = chromium->report();
                const Json::Value& inbound = report["stats"]["inbound"];
                return report["videoFrames"].asInt() > 30 && inbound["video"]["framesDecoded"].asInt() > 30 &&
                       inbound["audio"]["audioEnergy"].asDouble() > 0.01;
            },
            60s))
            << report.toStyledString();
        // Seen from Chromium: inbound is what we encoded, outbound is what we decode.
        const Json::Value& in = report["stats"]["inbound"];
        const Json::Value& out = report["stats"]["outbound"];
        EXPECT_EQ(report["width"].asInt(), 320);
        EXPECT_EQ(report["height"].asInt(), 240);
        EXPECT_GT(report["distinctBars"].asInt(), 5) << "the picture we send must move";
        // Media type names ignore case, so "video/h264" passes as well.
        EXPECT_TRUE(strcasecmp(in["video"]["codec"].asString().c_str(), "video/H264") == 0)
            << report.toStyledString();
        EXPECT_TRUE(strcasecmp(out["video"]["codec"].asString().c_str(), "video/H264") == 0)
            << report.toStyledString();
        EXPECT_GT(in["video"]["framesDecoded"].asInt(), 30);
        EXPECT_EQ(in["video"]["frameWidth"].asInt(), 320);
        EXPECT_EQ(in["video"]["frameHeight"].asInt(), 240);
        EXPECT_EQ(out["video"]["frameWidth"].asInt(), 320);
        EXPECT_TRUE(strcasecmp(in["audio"]["codec"].asString().c_str(), "audio/opus") == 0)
            << report.toStyledString();

        // Our own book agrees: H.264 both ways.
        bool sawSender = false, sawReceiver = false;
        for (const auto& r : legacyStats(*pc)) {
            if (r.type != StatsReport::Type::Ssrc || r.stringValue("googCodecName") != "H264") continue;
            // A row with a sent width describes our sender, one with a received width our
            // receiver. Audio rows were passed over above by their codec name.
            if (r.has("googFrameWidthSent")) sawSender = r.intValue("framesEncoded") > 30;
            if (r.has("googFrameWidthReceived")) sawReceiver = r.intValue("framesDecoded") > 30;
        }
        EXPECT_TRUE(sawSender);
        EXPECT_TRUE(sawReceiver);
        // Read after both media waits, so it covers the callbacks of the signalling and of the
        // running call.
        EXPECT_FALSE(observer.wrongThread());
        std::printf(
            "Chromium decoded %d of our H.264 frames (%s) and encoded %d; we decoded %d of them; "
            "tone energy at Chromium %.3f\n",
            in["video"]["framesDecoded"].asInt(), in["video"]["fmtp"].asCString(),
            out["video"]["framesEncoded"].asInt(), sinks.video.frames(),
            in["audio"]["audioEnergy"].asDouble());
    }

    std::unique_ptr<NodePeer> chromium;
    std::shared_ptr<PeerConnectionFactory> factory;
    // Declared before pc, which is given its address. Members are destroyed in reverse order, so
    // the fixture lets go of the connection while the observer still exists.
    RecordingObserver observer;
    std::shared_ptr<PeerConnection> pc;
    std::unique_ptr<CandidateRelay> relay;
    std::shared_ptr<AudioSource> audio = AudioSource::create();
    std::shared_ptr<VideoSource> video = VideoSource::create();
    std::shared_ptr<AudioTrack> audioTrack;
    std::shared_ptr<VideoTrack> videoTrack;
    std::unique_ptr<MediaPump> pump;
    ReceiverSinks sinks;
};

// The profile-level-id of each H.264 payload type of a description ("" when the fmtp has none).
std::map<std::string, std::string> h264ProfileLevelIds(const std::string& sdp)
{
    std::map<std::string, std::string> out;
    std::istringstream lines(sdp);
    std::string line;
    std::vector<std::string> h264;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "a=rtpmap:102 H264/90000" has its first space at 12, so 12 - 9 gives the three
        // characters "102". emplace keeps the first entry when a later section repeats the number.
        if (line.rfind("a=rtpmap:", 0) == 0 && line.find(" H264/90000") != std::string::npos) {
            const std::string pt = line.substr(9, line.find(' ') - 9);
            out.emplace(pt, "");
        } else if (line.rfind("a=fmtp:", 0) == 0) {
            const std::string pt = line.substr(7, line.find(' ') - 7);
            const auto at = line.find("profile-level-id=");
            // The rtpmap line has to come before its fmtp line, as the id is stored for payload
            // types already in the map. That also leaves out other formats, such as "a=fmtp:103
            // apt=102". 17 is the length of "profile-level-id=", and the six hex digits follow it.
            if (out.count(pt) && at != std::string::npos) out[pt] = line.substr(at + 17, 6);
        }
    }
    return out;
}

}  // namespace

TEST_F(ChromiumH264, WeOfferChromiumAnswers)
{
    ASSERT_TRUE(pc->AddTransceiver(audioTrack, {TransceiverDirection::SendRecv, {"ours"}, {}}));
    ASSERT_TRUE(pc->AddTransceiver(videoTrack, {TransceiverDirection::SendRecv, {"ours"}, {}}));
    auto offer = createOffer(*pc);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(setLocal(*pc, *offer).ok());
    Json::Value cmd;
    cmd["cmd"] = "answer";
    cmd["sdp"] = offer->sdp;
    chromium->send(cmd);
    auto answer = chromium->waitFor("answer", 60s);
    ASSERT_TRUE(answer);
    const std::string sdp = (*answer)["sdp"].asString();
    EXPECT_NE(sdp.find(" H264/90000"), std::string::npos) << "Chromium must accept our H.264";
    // Each H.264 format is offered with its profile-level-id, and the answer keeps the profile
    // (the first four digits) of the payload type it took.
    const auto offered = h264ProfileLevelIds(offer->sdp);
    ASSERT_FALSE(offered.empty());
    // 42 is the Baseline profile, e0 its constraint flags and 1f level 3.1. A format without the
    // parameter has "" here and fails.
    for (const auto& [pt, id] : offered) EXPECT_EQ(id, "42e01f") << pt;
    const auto answered = h264ProfileLevelIds(sdp);
    ASSERT_FALSE(answered.empty());
    for (const auto& [pt, id] : answered) {
        ASSERT_TRUE(offered.count(pt)) << pt;
        // The last two digits, the level, may differ: an answer of 42e034 to 42e01f compares
        // "42e0" with "42e0" and passes.
        EXPECT_EQ(id.substr(0, 4), offered.at(pt).substr(0, 4)) << pt;
    }
    // Candidates are refused until a remote description is set, so the relay is flushed after this
    // step.
    ASSERT_TRUE(setRemote(*pc, {SdpType::Answer, sdp}).ok());
    relay->flush();
    ASSERT_EQ(pc->signaling_state(), SignalingState::Stable);
    expectH264BothWays();
}

TEST_F(ChromiumH264, ChromiumOffersWeAnswer)
{
    Json::Value cmd;
    cmd["cmd"] = "offer";
    chromium->send(cmd);
    auto offer = chromium->waitFor("offer", 60s);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(setRemote(*pc, {SdpType::Offer, (*offer)["sdp"].asString()}).ok());
    // Remote tracks are announced before setting the description completes, so they can be counted
    // without a wait. The two come from the offer alone, as our tracks are not added yet.
    ASSERT_EQ(observer.receivers().size(), 2u);
    // Added between setting the offer and creating the answer, so that the tracks take up the
    // offer's audio and video sections and the answer sends as well as receives.
    ASSERT_TRUE(pc->AddTrack(audioTrack, {"ours"}));
    ASSERT_TRUE(pc->AddTrack(videoTrack, {"ours"}));
    auto answer = createAnswer(*pc);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->sdp.find(" H264/90000"), std::string::npos);
    // Our answer names the profile-level-id Chromium offered on each payload type we took.
    const auto offered = h264ProfileLevelIds((*offer)["sdp"].asString());
    const auto answered = h264ProfileLevelIds(answer->sdp);
    ASSERT_FALSE(answered.empty());
    for (const auto& [pt, id] : answered) {
        ASSERT_TRUE(offered.count(pt)) << pt;
        // Checked apart from the comparison, because two missing ids would be equal as "" and "".
        EXPECT_FALSE(id.empty()) << pt;
        EXPECT_EQ(id, offered.at(pt)) << pt;
    }
    ASSERT_TRUE(setLocal(*pc, *answer).ok());
    relay->flush();
    Json::Value remote;
    remote["cmd"] = "remote";
    remote["sdpType"] = "answer";
    remote["sdp"] = answer->sdp;
    chromium->send(remote);
    // Waiting for this reply tells a refused answer from media that does not flow.
    ASSERT_TRUE(chromium->waitFor("remote-set", 60s)) << "Chromium refused our answer";
    expectH264BothWays();
}
