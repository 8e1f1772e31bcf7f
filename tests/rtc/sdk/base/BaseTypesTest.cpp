/*
 * Checks the small building blocks under the media engine: name tables, system information,
 * statistics conversion, camera and frame size choices, field trials, and the bitrate and observer
 * helpers of a peer connection. Most tests feed a function fixed input and compare its result,
 * often from a table of cases. The statistics tests build their reports by hand with two helpers,
 * and the bitrate test uses fake senders that count how often their parameters are read and
 * written. The dependency factory tests differ in that they use the real process-wide instance, so
 * its threads and installed trials are shared between them.
 */
#include <gtest/gtest.h>

#include "rtc/common/FieldTrial.h"
#include "rtc/sdk/base/ClientSystemInfo.h"
#include "rtc/sdk/base/CommonTypes.h"
#include "rtc/sdk/base/ConnectionStats.h"
#include "rtc/sdk/base/DeviceUtils.h"
#include "rtc/sdk/base/Exception.h"
#include "rtc/sdk/base/PeerConnectionChannel.h"
#include "rtc/audio/base/SocketServerWaiter.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/base/VcmCapturer.h"

using namespace zuv::rtc::base;
using zuv::webrtc::StatsReport;

// Pins the numeric codes as well as the texts: an exception built without arguments carries 1000,
// and kP2PClientInvalidState is 2403.
TEST(ExceptionTest, DefaultAndGiven)
{
    const Exception unknown;
    EXPECT_EQ(unknown.Type(), 1000);
    EXPECT_EQ(unknown.Message(), "Unknown exception.");
    const Exception given(kP2PClientInvalidState, "Cannot stop a session haven't started.");
    EXPECT_EQ(given.Type(), 2403);
    EXPECT_EQ(given.Message(), "Cannot stop a session haven't started.");
}

TEST(CommonTypesTest, NameTables)
{
    EXPECT_EQ(AudioCodecFromName("opus"), AudioCodec::kOpus);
    // Codec names are matched with their case, so an upper-case spelling is unknown.
    EXPECT_EQ(AudioCodecFromName("OPUS"), AudioCodec::kUnknown);
    EXPECT_EQ(VideoCodecFromName("av1"), VideoCodec::kUnknown);
    EXPECT_EQ(VideoCodecFromName("h264"), VideoCodec::kH264);
    EXPECT_EQ(AudioCodecName(AudioCodec::kUnknown), "unknown");
    EXPECT_EQ(AudioCodecName(AudioCodec::kG722), "g722");
    EXPECT_EQ(VideoCodecName(VideoCodec::kUnknown), "unknown");
    EXPECT_EQ(ResolutionName({640, 480}), "vga");
    EXPECT_EQ(ResolutionName({1920, 1080}), "hd1080p");
    // A size that is not in the table gives an empty name and not the nearest known one.
    EXPECT_EQ(ResolutionName({640, 360}), "");
    // Integers that match no kind fall back to kUnknown, below the range as well as above it.
    EXPECT_EQ(TrackKindFromInt(3), TrackKind::kAudioAndVideo);
    EXPECT_EQ(TrackKindFromInt(0), TrackKind::kUnknown);
    EXPECT_EQ(TrackKindFromInt(7), TrackKind::kUnknown);
}

TEST(CommonTypesTest, IsBase64)
{
    // Only the characters are checked, not the length or the padding: the second text has 11
    // characters, which is no multiple of four, and still passes. The empty text passes because it
    // holds no wrong character.
    const std::vector<std::pair<std::string, bool>> cases = {{"", true},         {"abcXYZ09+/=", true},
                                                             {"dG9rZW4=", true}, {"to-ken", false},
                                                             {"to ken", false},  {"é", false}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(IsBase64(text), expected) << text;
}

TEST(ClientSystemInfoTest, DescribesThisBuild)
{
    // The kernel release is cut at the first dash, and a version of two parts is filled up to
    // three, so 5.10 becomes 5.10.0.
    EXPECT_EQ(detail::FormatOsVersion("6.1.0-18-amd64"), "6.1.0");
    EXPECT_EQ(detail::FormatOsVersion("5.10"), "5.10.0");
    EXPECT_EQ(detail::DeviceModelOrUnknown(""), "Unknown");
    // White space is trimmed before the test for emptiness, so a file holding just blanks and a
    // newline counts as no model.
    EXPECT_EQ(detail::DeviceModelOrUnknown("  \n"), "Unknown");
    EXPECT_EQ(detail::DeviceModelOrUnknown("ThinkPad X1\n"), "ThinkPad X1");
    const ClientSystemInfo info = BuildClientSystemInfo();
    EXPECT_EQ(info.sdkType, "C++");
    EXPECT_EQ(info.osName, "Linux");
    EXPECT_FALSE(info.runtimeVersion.empty());
    EXPECT_TRUE(info.resolutions.empty());
}

namespace {
// Builds a report of the per-stream type. Whether it means audio or video, sent or received, is
// left to the keys in its values, which is what the conversion has to work out.
StatsReport ssrc(std::map<std::string, StatsReport::Value> values)
{
    StatsReport r;
    r.type = StatsReport::Type::Ssrc;
    r.values = std::move(values);
    return r;
}
// Builds a bandwidth report whose send estimate varies, so a test can tell which of several
// reports was used.
StatsReport bwe(std::int64_t send)
{
    StatsReport r;
    r.type = StatsReport::Type::Bwe;
    r.values = {{"googAvailableSendBandwidth", send}, {"googTransmitBitrate", std::int64_t{7}}};
    return r;
}
}  // namespace

TEST(ConnectionStatsTest, ClassifiesAndConverts)
{
    // A candidate pair carries bytesSent too, but it is not a stream report, so it must not show
    // up as a sender. The converter therefore has to look at the type before the keys.
    StatsReport pair;
    pair.type = StatsReport::Type::CandidatePair;
    pair.values = {{"bytesSent", std::int64_t{5}}};
    const auto onlyPair = ConvertConnectionStats({pair});
    EXPECT_TRUE(onlyPair->audioSenderReports.empty() && onlyPair->videoSenderReports.empty() &&
                onlyPair->audioReceiverReports.empty() && onlyPair->videoReceiverReports.empty());
    EXPECT_EQ(onlyPair->videoBandwidthStats.availableSendBandwidth, 0);

    // Direction follows from bytesSent or bytesReceived, and a frame width key makes the stream
    // video. The four stream reports thus fall into four different lists, one in each; the last
    // one, with neither a width nor bytesSent, is an audio receiver.
    const auto stats = ConvertConnectionStats({
        ssrc({{"bytesSent", std::int64_t{100}},
              {"packetsSent", std::int64_t{3}},
              {"googRtt", std::int64_t{25}},
              {"googCodecName", std::string("opus")}}),
        ssrc({{"bytesReceived", std::string("900")},
              {"googFrameWidthReceived", std::int64_t{320}},
              {"googFrameHeightReceived", std::int64_t{240}},
              {"googJitterBufferMs", std::int64_t{40}}}),
        ssrc({{"bytesSent", std::int64_t{1}},
              {"googFrameWidthSent", std::int64_t{640}},
              {"googCpuLimitedResolution", true},
              {"googBandwidthLimitedResolution", true}}),
        ssrc({{"bytesReceived", std::int64_t{2}}, {"packetsLost", std::int64_t{4}}}),
        bwe(1000),
        bwe(2000),
    });
    ASSERT_EQ(stats->audioSenderReports.size(), 1u);
    EXPECT_EQ(stats->audioSenderReports[0]->bytesSent, 100);
    EXPECT_EQ(stats->audioSenderReports[0]->roundTripTime, 25);
    EXPECT_EQ(stats->audioSenderReports[0]->codecName, "opus");
    ASSERT_EQ(stats->videoReceiverReports.size(), 1u);
    // This count was given as the string "900", so numbers have to be accepted in text form as
    // well.
    EXPECT_EQ(stats->videoReceiverReports[0]->bytesReceived, 900);
    EXPECT_EQ(stats->videoReceiverReports[0]->frameResolution, (Resolution{320, 240}));
    EXPECT_EQ(stats->videoReceiverReports[0]->jitter, 40);
    // A value missing from the report leaves the field empty and does not drop the report.
    EXPECT_EQ(stats->videoReceiverReports[0]->codecName, "");
    ASSERT_EQ(stats->videoSenderReports.size(), 1u);
    // Both limits were flagged in this report, and the CPU takes precedence over bandwidth.
    EXPECT_EQ(stats->videoSenderReports[0]->lastAdaptReason, AdaptationReason::kCpu);
    ASSERT_EQ(stats->audioReceiverReports.size(), 1u);
    EXPECT_EQ(stats->audioReceiverReports[0]->packetsLost, 4);
    EXPECT_EQ(stats->videoBandwidthStats.availableSendBandwidth, 2000);  // the later report wins
    EXPECT_TRUE(stats->localIceCandidateReports.empty());
}

TEST(ConnectionStatsTest, CandidateParser)
{
    struct Case {
        const char* transport;
        const char* type;
        TransportProtocol protocol;
        IceCandidateType candidateType;
    };
    // Each case changes the transport and the type together, but they are judged apart: tls is an
    // unknown protocol while its relayed type is still recognised, and prflx is an unknown type on
    // a known protocol.
    const std::vector<Case> cases = {
        {"udp", "host", TransportProtocol::kUdp, IceCandidateType::kHost},
        {"tcp", "serverreflexive", TransportProtocol::kTcp, IceCandidateType::kServerReflexive},
        {"tls", "relayed", TransportProtocol::kUnknown, IceCandidateType::kRelayed},
        {"udp", "prflx", TransportProtocol::kUdp, IceCandidateType::kUnknown},
    };
    for (const auto& c : cases) {
        StatsReport r;
        r.type = StatsReport::Type::IceLocalCandidate;
        r.id = "Cand-1";
        // The port arrives as text and the priority as an integer; both have to come out as
        // numbers.
        r.values = {{"ipAddress", std::string("10.0.0.1")},
                    {"portNumber", std::string("5004")},
                    {"transport", std::string(c.transport)},
                    {"candidateType", std::string(c.type)},
                    {"priority", std::int64_t{77}}};
        const auto parsed = ParseIceCandidateReport(r);
        EXPECT_EQ(parsed->id, "Cand-1");
        EXPECT_EQ(parsed->port, 5004);
        EXPECT_EQ(parsed->priority, 77);
        EXPECT_EQ(parsed->protocol, c.protocol) << c.transport;
        EXPECT_EQ(parsed->candidateType, c.candidateType) << c.type;
    }
}

TEST(DeviceUtilsTest, BestCameraFormat)
{
    struct Case {
        std::vector<Resolution> list;
        int tw, th;
        std::pair<int, int> expected;
    };
    // An exact match wins wherever it stands. If nothing reaches the target, the larger of the
    // formats on offer is taken, and an empty list gives 0x0. The last two cases hold the same
    // formats in opposite order: for a width of 1000, 960 is nearer, yet 1280 is chosen because it
    // covers the target, whatever the order.
    const std::vector<Case> cases = {
        {{{640, 480}, {1920, 1080}, {1280, 720}}, 1280, 720, {1280, 720}},
        {{{640, 480}, {320, 240}}, 1280, 720, {640, 480}},
        {{}, 1280, 720, {0, 0}},
        {{{1280, 720}, {960, 720}}, 1000, 720, {1280, 720}},
        {{{960, 720}, {1280, 720}}, 1000, 720, {1280, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceUtils::GetBestCameraFormat(c.list, c.tw, c.th), c.expected) << c.tw << "x" << c.th;
}

TEST(DeviceUtilsTest, SyntheticCameraByIdAndByName)
{
    // The test machine has no camera, so the synthetic one stands in.
    const auto ids = DeviceUtils::VideoCapturerIds();
    ASSERT_FALSE(ids.empty());
    const auto list = DeviceUtils::VideoCapturerList();
    ASSERT_EQ(list.size(), ids.size());
    // The index is the position in the list of ids, so the last id maps to the size minus one; an
    // unknown id gives -1.
    EXPECT_EQ(DeviceUtils::GetVideoCaptureDeviceIndex(ids.back()), static_cast<int>(ids.size()) - 1);
    EXPECT_EQ(DeviceUtils::GetVideoCaptureDeviceIndex("no-such-camera"), -1);
    // Resolutions can be asked for by unique id or by display name, with the same result. An
    // unknown camera gives an empty list and no error.
    const auto byId = DeviceUtils::VideoCapturerSupportedResolutions(list[0].uniqueId);
    EXPECT_FALSE(byId.empty());
    EXPECT_EQ(DeviceUtils::VideoCapturerSupportedResolutions(list[0].name), byId);
    EXPECT_TRUE(DeviceUtils::VideoCapturerSupportedResolutions("no-such-camera").empty());
}

TEST(VcmCapturerTest, FrameCapAndAdapt)
{
    EXPECT_EQ(CapFrameSize(3840, 2160, 1920, 1080), std::make_pair(1920, 1080));
    // The cap is not a strict limit: 2000x1125 is slightly larger than 1920x1080 and is still
    // passed through unchanged, while 3840x2160 is halved on each side.
    EXPECT_EQ(CapFrameSize(2000, 1125, 1920, 1080), std::make_pair(2000, 1125));
    // The third argument is a budget in pixels, and 0 means no limit. With 320 * 180 = 57600
    // pixels, a sixteenth of 1280x720, each side is divided by four and the aspect ratio is kept.
    EXPECT_EQ(AdaptFrameSize(1280, 720, 0), std::make_pair(1280, 720));
    EXPECT_EQ(AdaptFrameSize(1280, 720, 320 * 180), std::make_pair(320, 180));
}

TEST(PeerConnectionDependencyFactoryTest, FieldTrials)
{
    const std::string trials = BuildFieldTrials(true, true);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The trials are one string of name/value/ pairs, and their order is part of what is checked.
    EXPECT_EQ(trials.rfind("WebRTC-H264HighProfile/Enabled/ZRTC-EchoCanceller3/Enabled/", 0), 0u);
    // 37 is the length of the expected last pair, including its closing slash.
    EXPECT_EQ(trials.substr(trials.size() - 37), "WebRTC-Video-QualityScaling/Disabled/");
    // The second flag alone decides whether the echo canceller's trial is present.
    EXPECT_EQ(BuildFieldTrials(true, false).find("ZRTC-EchoCanceller3"), std::string::npos);
}

// The pc thread and the media layer's signaling queue each wait on a socket server of their
// own, and both still serve.
TEST(PeerConnectionDependencyFactoryTest, ItsQueuesRunOnSocketServersOfTheirOwn)
{
    auto factory = PeerConnectionDependencyFactory::GetInstance();
    // The count covers the whole process, so it is exact only as long as nothing else in this test
    // program keeps a socket server waiter alive.
    EXPECT_EQ(zuv::rtc::SocketServerWaiter::liveCount(), 2);
    // Counting the servers does not show that they work, so a stream is created and an empty task
    // is run to its end through the signaling queue.
    EXPECT_TRUE(factory->CreateLocalMediaStream("servers"));
    EXPECT_TRUE(factory->SignalingQueue().postSync([] {}));
}

// The engine installs its trials, and with them redundant audio in the media layer.
TEST(PeerConnectionDependencyFactoryTest, TrialsAreInstalledAndRedIsOffered)
{
    auto factory = PeerConnectionDependencyFactory::GetInstance()->GetPeerConnectionFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(zuv::rtc::field_trial::FindFullName("WebRTC-Audio-Red-For-Opus"), "Enabled");
    ASSERT_TRUE(factory->options().redEncoderFactory);
    // Wraps an Opus encoder of payload type 111 in a RED encoder of type 63. The two numbers are
    // kept apart so that the checks below can tell the outer packet type from the inner one.
    auto red = factory->options().redEncoderFactory(63, zuv::webrtc::OpusSpeechEncoder::create(111, 32000));
    ASSERT_TRUE(red);
    // Five copies ("Enabled" names no count); every packet wrapped on the RED type.
    std::vector<std::uint8_t> out;
    zuv::webrtc::EncodedInfo info;
    // Two blocks of 10 ms, 480 samples apart in their timestamps. The info checked afterwards is
    // that of the second call.
    for (int i = 0; i < 2; ++i)
        info = red->Encode(static_cast<std::uint32_t>(i * 480), zuv::media::AudioFrame::silence(48000, 1, 480), &out);
    EXPECT_EQ(info.payload_type, 63);
    ASSERT_FALSE(out.empty());
    // In RED the top bit of a header byte says that another block follows. With no earlier packet
    // to repeat, the primary's header comes first with that bit clear, so the byte is plainly 111;
    // with the bit set it would be 239.
    EXPECT_EQ(out[0], 111) << "a 1-byte header before the first primary";
}

// --- ApplyBitrateSettings against senders of our own ------------------------------------

namespace {

// A live local track whose only variable is its kind, which is what a sender reports as its media
// type.
class FakeTrack : public zuv::webrtc::MediaStreamTrack {
public:
    explicit FakeTrack(zuv::webrtc::MediaKind kind) : m_kind(kind) {}
    zuv::webrtc::MediaKind kind() const override { return m_kind; }
    std::string id() const override { return "t"; }
    bool enabled() const override { return true; }
    bool setEnabled(bool) override { return true; }
    zuv::webrtc::TrackState state() const override { return zuv::webrtc::TrackState::Live; }
    bool remote() const override { return false; }

private:
    zuv::webrtc::MediaKind m_kind;
};

// A sender that stores its parameters in memory and counts each read and write. The counters let
// the test see not only the final values but also whether a sender was touched at all. The
// encodings start without a bitrate.
class FakeSender : public zuv::webrtc::RtpSender {
public:
    FakeSender(std::shared_ptr<zuv::webrtc::MediaStreamTrack> track, int encodings)
        : m_track(std::move(track))
    {
        m_parameters.encodings.resize(encodings);
    }
    std::shared_ptr<zuv::webrtc::MediaStreamTrack> track() const override { return m_track; }
    bool setTrack(std::shared_ptr<zuv::webrtc::MediaStreamTrack>) override { return true; }
    zuv::webrtc::MediaKind mediaType() const override
    {
        // Without a track the sender claims to be audio, so code that looked only at the media
        // type would treat it as an audio sender.
        return m_track ? m_track->kind() : zuv::webrtc::MediaKind::Audio;
    }
    std::string id() const override { return "s"; }
    std::uint32_t ssrc() const override { return 1; }
    std::vector<std::string> streamIds() const override { return {}; }
    zuv::webrtc::RtpParameters getParameters() const override
    {
        ++reads;
        return m_parameters;
    }
    zuv::webrtc::RtcError setParameters(const zuv::webrtc::RtpParameters& p) override
    {
        ++writes;
        m_parameters = p;
        return {};
    }
    // Mutable because getParameters() is const and still has to count.
    mutable int reads = 0;
    int writes = 0;
    zuv::webrtc::RtpParameters m_parameters;

private:
    std::shared_ptr<zuv::webrtc::MediaStreamTrack> m_track;
};

}  // namespace

TEST(PeerConnectionChannelTest, ApplyBitrateSettings)
{
    // Four senders cover the separate paths: audio with two encodings, video with two, video with
    // one, and a sender without a track.
    auto audio = std::make_shared<FakeSender>(std::make_shared<FakeTrack>(zuv::webrtc::MediaKind::Audio), 2);
    auto simulcast =
        std::make_shared<FakeSender>(std::make_shared<FakeTrack>(zuv::webrtc::MediaKind::Video), 2);
    auto video = std::make_shared<FakeSender>(std::make_shared<FakeTrack>(zuv::webrtc::MediaKind::Video), 1);
    auto trackless = std::make_shared<FakeSender>(nullptr, 1);
    ChannelConfiguration configuration;
    // Bitrates are configured in units of 1024 bits per second, so 64 becomes 65536 and the
    // video's 800 becomes 819200.
    configuration.audio = {{AudioCodec::kOpus, 64}};
    configuration.video = {{VideoCodec::kVp8, 800}};
    configuration.degradationPreference = zuv::webrtc::DegradationPreference::MaintainFramerate;
    ApplyBitrateSettingsToSenders({audio, simulcast, video, trackless}, configuration);

    // One write for each of the two encodings. Unlike simulcast video, audio gets the bitrate on
    // both of them.
    EXPECT_EQ(audio->writes, 2);
    for (const auto& e : audio->m_parameters.encodings) EXPECT_EQ(e.maxBitrateBps, 65536);
    EXPECT_EQ(simulcast->writes, 2);  // written per encoding, bitrates left alone
    for (const auto& e : simulcast->m_parameters.encodings) EXPECT_FALSE(e.maxBitrateBps.has_value());
    // The degradation preference is still applied to the simulcast sender, whose bitrates are not
    // touched.
    EXPECT_EQ(simulcast->m_parameters.degradationPreference,
              zuv::webrtc::DegradationPreference::MaintainFramerate);
    EXPECT_EQ(video->m_parameters.encodings[0].maxBitrateBps, 800 * 1024);
    // The sender without a track is passed over before its parameters are even read, although the
    // configuration has an audio entry and its media type says audio.
    EXPECT_EQ(trackless->reads, 0);

    auto untouched =
        std::make_shared<FakeSender>(std::make_shared<FakeTrack>(zuv::webrtc::MediaKind::Audio), 1);
    // An empty configuration gives nothing to apply: the parameters are read once and not written
    // back.
    ApplyBitrateSettingsToSenders({untouched}, ChannelConfiguration{});
    EXPECT_EQ(untouched->reads, 1);
    EXPECT_EQ(untouched->writes, 0);
}

TEST(PeerConnectionChannelTest, AdaptersIgnoreEmptyCallables)
{
    // Calling an empty std::function throws, so the adapter has to check its callables before it
    // passes a failure on.
    auto create = MakeCreateSessionDescriptionObserver(nullptr, nullptr);
    create->OnFailure(zuv::webrtc::RtcError::make(zuv::webrtc::RtcError::Type::InternalError, "x"));
    int converted = 0;
    // Counts only results that are not null: even an empty set of reports has to reach the
    // callable as a real statistics object.
    auto stats = MakeStatsObserver([&](std::shared_ptr<ConnectionStats> s) { converted += s != nullptr; });
    stats->OnComplete({});
    EXPECT_EQ(converted, 1);
    MakeStatsObserver(nullptr)->OnComplete({});
}
