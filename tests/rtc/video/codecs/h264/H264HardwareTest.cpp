/*
 * Tests the H.264 codec adapters, the software fallback around them and the factories that join
 * the two, without any real hardware. A scripted backend takes the place of the platform codec: a
 * test queues the statuses its sessions return and calls the stored output callbacks itself, so
 * asynchronous results arrive exactly when the test wants them. The adapters count failures until
 * they answer with a request for software, and the factory tests check that this request moves the
 * call to the software encoder. Real pictures come from the built-in encoder, and log lines are
 * captured where a message is part of the expected behaviour.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "../../VideoTestSupport.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/video/codecs/h264/H264ProfileLevelId.h"
#include "rtc/video/codecs/h264/RTCVideoDecoderH264.h"
#include "rtc/video/codecs/h264/RTCVideoEncoderH264.h"
#include "rtc/video/codecs/h264/VideoCodecFallback.h"
#include "rtc/video/codecs/h264/ZRTCVideoCodecFactory.h"

using namespace zuv;
using namespace zuv::rtc;
namespace cr = zuv::webrtc::codec_result;

namespace {

// One sink serves both directions, so a test can encode, feed the result to a decoder and compare
// the two lists.
struct Collect : webrtc::EncodedImageCallback, webrtc::DecodedImageCallback {
    void onEncodedImage(const webrtc::EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const media::VideoFrame& frame, int) override { decoded.push_back(frame); }
    std::vector<webrtc::EncodedImage> encoded;
    std::vector<media::VideoFrame> decoded;
};

using LogLines = test::LogCapture;

// A hardware codec whose every answer the test chooses.
struct ScriptedBackend : H264HardwareBackend {
    // A session never produces output by itself. It takes one queued status for each encode call,
    // and once the queue is empty it answers 0, so a test queues only the failures it wants.
    struct Encoder : H264HardwareEncoderSession {
        explicit Encoder(ScriptedBackend& b) : backend(b) {}
        int encode(const media::VideoFrame&, bool) override
        {
            ++backend.encodeCalls;
            if (backend.encodeStatuses.empty()) return 0;
            int s = backend.encodeStatuses.front();
            backend.encodeStatuses.pop_front();
            return s;
        }
        void setRates(int, int) override {}
        ScriptedBackend& backend;
    };
    // Accepts whatever it is given. Decode failures are therefore reported through decoderOutput,
    // as an asynchronous codec would do.
    struct Decoder : H264HardwareDecoderSession {
        explicit Decoder(ScriptedBackend& b) : backend(b) {}
        int decode(const webrtc::EncodedImage&) override
        {
            ++backend.decodeCalls;
            return 0;
        }
        ScriptedBackend& backend;
    };
    std::string name() const override { return "Scripted"; }
    std::unique_ptr<H264HardwareEncoderSession> createEncoderSession(
        const H264HardwareEncoderConfig& c, H264HardwareEncoderSession::Output out) override
    {
        // Counted even when the session is refused, so the number tells how often the adapter
        // asked for one. The configuration and the callback always belong to the latest request.
        ++encoderSessions;
        config = c;
        encoderOutput = std::move(out);
        return refuseSessions ? nullptr : std::make_unique<Encoder>(*this);
    }
    std::unique_ptr<H264HardwareDecoderSession> createDecoderSession(
        const std::vector<std::uint8_t>&, H264HardwareDecoderSession::Output out) override
    {
        ++decoderSessions;
        // Kept so that the test can play the codec finishing a picture: a status first, then the
        // frame.
        decoderOutput = std::move(out);
        return refuseSessions ? nullptr : std::make_unique<Decoder>(*this);
    }
    bool refuseSessions = false;
    int encoderSessions = 0, decoderSessions = 0, encodeCalls = 0, decodeCalls = 0;
    // One entry is used up by each encode call, front first.
    std::deque<int> encodeStatuses;
    H264HardwareEncoderConfig config;
    // Takes a status, a dropped flag and the image. Below, (0, false) is a success, (0, true) a
    // dropped frame and (-1, false) a failure.
    H264HardwareEncoderSession::Output encoderOutput;
    H264HardwareDecoderSession::Output decoderOutput;
};

webrtc::VideoEncoderSettings settings(int w = 320, int h = 240)
{
    webrtc::VideoEncoderSettings s;
    s.width = w;
    s.height = h;
    return s;
}

const webrtc::SdpVideoFormat kConstrainedBaseline{
    "H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}, {"level-asymmetry-allowed", "1"}}};

// The same index gives the same picture, so a test can make the original again for a comparison.
// The timestamp advances by 33000 for each index.
media::VideoFrame bar(int i)
{
    return media::TestPattern::movingBar(320, 240, i, i * 33000);
}

// A key frame (SPS, PPS, IDR) and a delta frame made by the software encoder.
std::vector<webrtc::EncodedImage> softwareStream()
{
    auto encoder = webrtc::createBuiltinVideoEncoderFactory()->createVideoEncoder({"H264", {}});
    Collect out;
    encoder->registerEncodeCompleteCallback(&out);
    EXPECT_EQ(encoder->initEncode(settings()), cr::kOk);
    // Only picture 0 is requested as a key frame, which leaves the second without parameter sets.
    // The decoder test needs exactly that pair.
    for (int i = 0; i < 2; ++i) encoder->encode(bar(i), i == 0);
    return out.encoded;
}

}  // namespace

TEST(H264ProfileLevelId, ParsesAndPrints)
{
    using P = H264Profile;
    using L = H264Level;
    // An empty want means that the text must be refused.
    struct Case {
        const char* text;
        std::optional<H264ProfileLevelId> want;
    };
    // The last two digits are the level in hex: 1f is 31, level 3.1, and 34 is 52, level 5.2.
    // Level 1b has no number of its own here: 42f00b carries 11 together with the constraint bit
    // 0x10 in the middle byte, which is all that sets f0 apart from e0.
    const Case cases[] = {
        {"42e01f", H264ProfileLevelId{P::ConstrainedBaseline, L::Level3_1}},
        {"640c1f", H264ProfileLevelId{P::ConstrainedHigh, L::Level3_1}},
        {"42001f", H264ProfileLevelId{P::Baseline, L::Level3_1}},
        {"4d001f", H264ProfileLevelId{P::Main, L::Level3_1}},
        {"640034", H264ProfileLevelId{P::High, L::Level5_2}},
        {"42f00b", H264ProfileLevelId{P::ConstrainedBaseline, L::Level1b}},
        {"42e0", std::nullopt},
        {"42e0zz", std::nullopt},
        {"42e0ff", std::nullopt},  // no such level
        {"ff001f", std::nullopt},  // no such profile
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseH264ProfileLevelId(c.text), c.want) << c.text;
        // A valid text must also survive the way back, character for character. For a refused one
        // there is nothing to print.
        if (c.want) {
            EXPECT_EQ(h264ProfileLevelIdToString(*c.want), std::string(c.text));
        }
    }
    // Without a profile-level-id parameter the result is a default, not a failure.
    EXPECT_EQ(parseSdpH264ProfileLevelId({}), (H264ProfileLevelId{P::ConstrainedBaseline, L::Level3_1}));
}

TEST(RTCVideoEncoderH264, AlwaysLevelFiveTwoOfTheNegotiatedProfile)
{
    // The capture has to exist before the encoder does, since the profile message checked below is
    // written by its constructor.
    LogLines log;
    auto backend = std::make_shared<ScriptedBackend>();
    RTCVideoEncoderH264 encoder(kConstrainedBaseline, backend);
    EXPECT_EQ(encoder.profileLevelId(),
              (H264ProfileLevelId{H264Profile::ConstrainedBaseline, H264Level::Level5_2}));
    EXPECT_TRUE(log.has("Using profile H264_Baseline_5_2"));
    RTCVideoEncoderH264 high({"H264", {{"profile-level-id", "640c1f"}}}, backend);
    // The offered 640c1f says level 3.1. The level is replaced by 5.2, while the profile stays as
    // negotiated.
    EXPECT_EQ(high.profileLevelId().level, H264Level::Level5_2);
    EXPECT_EQ(high.profileLevelId().profile, H264Profile::ConstrainedHigh);

    // Level 5.2 allows 2073600 macroblocks a second. 1920x1080 has 120 x 68 = 8160 of them, as
    // 1080 rows round up to 68 blocks, and 2073600 / 8160 gives 254 whole frames. 1280x720 has 80
    // x 45 = 3600, which gives 576.
    EXPECT_EQ(h264Level52MaxFrameRate(1920, 1080), 254);
    EXPECT_EQ(h264Level52MaxFrameRate(1280, 720), 576);
    auto fast = settings(1920, 1080);
    // Above the limit of 254 on purpose: the set-up must still succeed, and the lowered rate must
    // reach the hardware configuration as well.
    fast.maxFramerate = 300;
    ASSERT_EQ(encoder.initEncode(fast), cr::kOk);
    EXPECT_EQ(encoder.encoderFrameRate(), 254);
    EXPECT_EQ(backend->config.expectedFramerate, 254);
    EXPECT_EQ(backend->config.profileLevel.level, H264Level::Level5_2);
    EXPECT_TRUE(log.has("is larger than the maximal allowed frame rate 254"));
}

TEST(RTCVideoEncoderH264, TenFailuresFallBackForGood)
{
    LogLines log;
    auto backend = std::make_shared<ScriptedBackend>();
    RTCVideoEncoderH264 encoder(kConstrainedBaseline, backend);
    ASSERT_EQ(encoder.initEncode(settings()), cr::kOk);
    // No callback yet: the adapter passes -7 through and counts it; the first line shows 0.
    EXPECT_EQ(encoder.encode(bar(0), false), cr::kUninitialized);
    EXPECT_TRUE(log.has("input error code:-7, failed times:0"));
    Collect out;
    encoder.registerEncodeCompleteCallback(&out);
    // A malfunction resets the session and still answers 1.
    backend->encodeStatuses = {h264_hw_status::kEncoderMalfunction, h264_hw_status::kInvalidSession};
    // Each of the two queued statuses costs a session. With the one from the set-up that makes 3,
    // and with the call made before a callback was registered the failure count is 3 too.
    EXPECT_EQ(encoder.encode(bar(1), false), cr::kNoOutput);
    EXPECT_EQ(encoder.encode(bar(2), false), cr::kNoOutput);
    EXPECT_EQ(backend->encoderSessions, 3);
    EXPECT_EQ(encoder.failedTimes(), 3u);
    // A frame encoded before the tenth failure puts the count back to 0.
    backend->encoderOutput(0, false, {});
    EXPECT_EQ(encoder.failedTimes(), 0u);
    // The successful output also travels on to the registered callback, although its image is
    // empty here.
    EXPECT_EQ(out.encoded.size(), 1u);
    // A dropped or failed asynchronous frame counts too.
    backend->encoderOutput(0, true, {});
    backend->encoderOutput(-1, false, {});
    // The dropped frame and the asynchronous error have brought the count to 2, so eight more
    // failures make exactly 10. The backend's -6 reaches the caller as the general error.
    for (int i = 0; i < 8; ++i) backend->encodeStatuses.push_back(-6);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(encoder.encode(bar(i), false), cr::kError);
    EXPECT_EQ(encoder.failedTimes(), 10u);
    // The message shows the count before the failure is added, so the tenth one prints 9.
    EXPECT_TRUE(log.has("input error code:-1, failed times:9"));
    const int calls = backend->encodeCalls;
    EXPECT_EQ(encoder.encode(bar(9), false), cr::kFallbackSoftware);
    EXPECT_EQ(backend->encodeCalls, calls) << "the hardware session is not touched once fallen back";
    // Neither a new session nor a release brings it back.
    encoder.release();
    // The set-up itself still succeeds. Only the next encode call tells the caller to go to
    // software, because the count outlives the session.
    ASSERT_EQ(encoder.initEncode(settings()), cr::kOk);
    EXPECT_EQ(encoder.encode(bar(10), false), cr::kFallbackSoftware);
}

TEST(RTCVideoDecoderH264, FiveReportedAsyncFailuresReachTheLimit)
{
    LogLines log;
    auto backend = std::make_shared<ScriptedBackend>();
    RTCVideoDecoderH264 decoder(backend);
    Collect out;
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&out);
    auto stream = softwareStream();
    ASSERT_EQ(stream.size(), 2u);
    // Without SPS and PPS there is no format to decode with.
    EXPECT_EQ(decoder.decode(stream[1], false), cr::kError);
    EXPECT_TRUE(log.has("Missing video format. Frame with sps/pps required."));
    // Puts the count back to 0 after that failure, or the limit would be reached before the five
    // rounds below are over.
    decoder.setFrameEncodedFailedTimes(0);

    // The key frame carries SPS and PPS, and that is what opens the one session.
    ASSERT_EQ(decoder.decode(stream[0], false), cr::kOk);
    EXPECT_EQ(backend->decoderSessions, 1);
    backend->decoderOutput(0, bar(0));
    ASSERT_EQ(out.decoded.size(), 1u);
    // The picture must come out with the timestamp of the access unit it was decoded from.
    EXPECT_EQ(out.decoded[0].rtpTimestamp, stream[0].rtpTimestamp);
    // The same parameter sets keep the session.
    ASSERT_EQ(decoder.decode(stream[0], false), cr::kOk);
    EXPECT_EQ(backend->decoderSessions, 1);
    // Each round counts twice: once for the failure the codec reports and once for the next decode
    // call, which returns that error. Five rounds therefore make the 10 checked below.
    for (int i = 0; i < 5; ++i) {
        backend->decoderOutput(-12909, {});
        EXPECT_EQ(decoder.decode(stream[1], false), cr::kError) << i;
    }
    EXPECT_EQ(decoder.frameEncodedFailedTimes(), 10u);
    EXPECT_TRUE(log.has("Last frame decode failed."));
    const int calls = backend->decodeCalls;
    // At the limit the answer comes before the backend is asked, so its call count stands still.
    EXPECT_EQ(decoder.decode(stream[1], false), cr::kFallbackSoftware);
    EXPECT_EQ(backend->decodeCalls, calls);
    // A new session for new parameter sets changes nothing.
    decoder.release();
    // Even a key frame with its parameter sets, after a release, does not clear the count.
    EXPECT_EQ(decoder.decode(stream[0], false), cr::kFallbackSoftware);
}

TEST(H264ParameterSets, FoundBehindEitherStartCode)
{
    // SPS (0x67) behind a four-byte start code, PPS (0x68) behind a three-byte one, then an IDR
    // slice (0x65). The low five bits of those bytes are the NAL types 7, 8 and 5.
    const std::vector<std::uint8_t> au = {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3, 0, 0, 0, 1, 0x65, 9, 9};
    // Both sets come back behind four-byte start codes and the slice is left out. The zeros before
    // the slice belong to its start code, not to the end of the PPS.
    EXPECT_EQ(h264ParameterSets(au),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3}));
    // Empty results, not errors: a slice alone, no bytes at all, and a start code with nothing
    // behind it.
    EXPECT_TRUE(h264ParameterSets({0, 0, 1, 0x41, 5}).empty());
    EXPECT_TRUE(h264ParameterSets({}).empty());
    EXPECT_TRUE(h264ParameterSets({0, 0, 1}).empty());
}

// On this machine no hardware session exists: software codes every picture from the first.
TEST(CombinedFactories, SoftwareFromTheFirstFrameWithoutHardware)
{
    auto encoders = makeZuvVideoEncoderFactory();
    auto decoders = makeZuvVideoDecoderFactory();
    auto encoder = encoders->createVideoEncoder(kConstrainedBaseline);
    auto decoder = decoders->createVideoDecoder({"H264", {}});
    ASSERT_TRUE(encoder && decoder);
    Collect out;
    encoder->registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder->initEncode(settings()), cr::kOk);
    // Already the software name before any picture is coded, so the choice was made during the
    // set-up.
    EXPECT_EQ(encoder->implementationName(), "OpenH264");
    ASSERT_EQ(encoder->encode(bar(0), false), cr::kOk);
    ASSERT_EQ(out.encoded.size(), 1u);
    // No key frame was requested. The first picture has to be one anyway, or the decoder would
    // have nothing to start from.
    EXPECT_EQ(out.encoded[0].frameType, webrtc::VideoFrameType::Key);
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&out);
    EXPECT_EQ(decoder->decode(out.encoded[0], false), cr::kOk);
    ASSERT_EQ(out.decoded.size(), 1u) << "the first key frame is decoded in software";
    EXPECT_EQ(decoder->implementationName(), "FFmpeg");
    // H.264 is lossy, so the position of the bar is compared and not the pixels.
    EXPECT_EQ(media::TestPattern::findBar(*out.decoded[0].buffer),
              media::TestPattern::findBar(*bar(0).buffer));
}

TEST(CombinedFactories, HardwareUntilItAsksForSoftware)
{
    auto backend = std::make_shared<ScriptedBackend>();
    auto factory = makeCombinedVideoEncoderFactory(std::make_unique<ZRTCDefaultVideoEncoderFactory>(backend),
                                                   webrtc::createBuiltinVideoEncoderFactory());
    auto encoder = factory->createVideoEncoder(kConstrainedBaseline);
    Collect out;
    encoder->registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder->initEncode(settings()), cr::kOk);
    EXPECT_EQ(encoder->implementationName(), "Scripted");
    for (int i = 0; i < 10; ++i) backend->encodeStatuses.push_back(-6);
    // Failures below the limit go to the caller as they are. Those ten pictures are lost, not
    // coded again in software, as the empty list after the loop shows.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(encoder->encode(bar(i), false), cr::kError);
    EXPECT_TRUE(out.encoded.empty());
    // The eleventh picture is the software encoder's, as a key frame.
    EXPECT_EQ(encoder->encode(bar(10), false), cr::kOk);
    // The switch happens inside a single encode call: the caller gets kOk for this picture and
    // never sees the request for software.
    EXPECT_EQ(encoder->implementationName(), "OpenH264");
    ASSERT_EQ(out.encoded.size(), 1u);
    EXPECT_EQ(out.encoded[0].frameType, webrtc::VideoFrameType::Key);
}

// A preferred codec goes first, the others keep their order; one the list lacks changes nothing.
TEST(CombinedFactories, ThePreferredEncoderCodecComesFirst)
{
    const webrtc::SdpVideoFormat high{"H264", {{"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"},
                                               {"profile-level-id", "640c1f"}}};
    const webrtc::SdpVideoFormat baseline{"H264", {{"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"},
                                                   {"profile-level-id", "42e01f"}}};
    const webrtc::SdpVideoFormat vp8{"VP8", {}};
    struct Case {
        std::optional<webrtc::SdpVideoFormat> preferred;
        std::vector<webrtc::SdpVideoFormat> order;
    } cases[] = {
        {std::nullopt, {high, baseline, vp8}},
        {vp8, {vp8, high, baseline}},
        {baseline, {baseline, high, vp8}},
        {high, {high, baseline, vp8}},
        {webrtc::SdpVideoFormat{"VP9", {}}, {high, baseline, vp8}},
    };
    // One factory runs through the cases, so they also show that a new preference replaces the old
    // one: after VP8 was first, preferring baseline puts high ahead of VP8 again.
    ZRTCDefaultVideoEncoderFactory platform;
    for (const auto& c : cases) {
        platform.setPreferredCodec(c.preferred);
        // The preference is kept as given, even VP9, which the list does not have.
        EXPECT_EQ(platform.preferredCodec(), c.preferred);
        const auto formats = platform.supportedFormats();
        ASSERT_EQ(formats.size(), c.order.size());
        for (std::size_t i = 0; i < formats.size(); ++i)
            EXPECT_EQ(formats[i], c.order[i]) << (c.preferred ? c.preferred->name : "none") << " at " << i;
    }
}

TEST(CombinedFactories, FormatsAndWhatEachMakes)
{
    ZRTCDefaultVideoEncoderFactory platform;
    auto formats = platform.supportedFormats();
    ASSERT_EQ(formats.size(), 3u);
    // Order is preference in an offer, so constrained high stands before constrained baseline.
    EXPECT_EQ(formats[0].parameters.at("profile-level-id"), "640c1f");
    EXPECT_EQ(formats[1].parameters.at("profile-level-id"), "42e01f");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(formats[i].parameters.at("level-asymmetry-allowed"), "1");
        EXPECT_EQ(formats[i].parameters.at("packetization-mode"), "1");
    }
    EXPECT_EQ(formats[2].name, "VP8");
    // The combined list: the software formats, then the platform's that are new.
    auto combined = makeZuvVideoEncoderFactory()->supportedFormats();
    auto software = webrtc::createBuiltinVideoEncoderFactory()->supportedFormats();
    // Of the platform's three formats only constrained high is new. Its constrained baseline and
    // VP8 match software entries and are not listed twice.
    ASSERT_EQ(combined.size(), software.size() + 1);
    EXPECT_EQ(combined.back().parameters.at("profile-level-id"), "640c1f");

    struct Case {
        webrtc::SdpVideoFormat a, b;
        bool same;
    };
    // Names compare without regard to case, and for H.264 the profile and the packetization mode
    // must agree. A missing profile-level-id counts as constrained baseline, so it matches 42e01f,
    // but a missing packetization-mode does not match 1.
    const Case cases[] = {
        {{"H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}},
         {"h264", {{"profile-level-id", "42e00b"}, {"packetization-mode", "1"}}},
         true},  // the level does not matter
        {{"H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}},
         {"H264", {{"packetization-mode", "1"}}},
         true},
        {{"H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}},
         {"H264", {{"profile-level-id", "42e01f"}}},
         false},
        {{"H264", {{"profile-level-id", "42e01f"}}}, {"H264", {{"profile-level-id", "640c1f"}}}, false},
        {{"VP8", {}}, {"H264", {}}, false},
        {{"VP8", {}}, {"vp8", {}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isSameVideoFormat(c.a, c.b), c.same) << c.a.name << " " << c.b.name;

    // A profile only the software side codes (baseline, as Chromium offers) is software
    // alone; a codec nobody has gives nothing.
    auto encoders = makeZuvVideoEncoderFactory();
    auto baseline =
        encoders->createVideoEncoder({"H264", {{"profile-level-id", "42001f"}, {"packetization-mode", "1"}}});
    ASSERT_TRUE(baseline);
    // The type shows which sides were joined: the wrapper appears only when the hardware side
    // takes the format too. 42001f is plain baseline, while the platform lists the constrained
    // profiles.
    EXPECT_EQ(dynamic_cast<SoftwareFallbackEncoder*>(baseline.get()), nullptr);
    EXPECT_EQ(baseline->implementationName(), "OpenH264");
    EXPECT_TRUE(
        dynamic_cast<SoftwareFallbackEncoder*>(encoders->createVideoEncoder(kConstrainedBaseline).get()));
    EXPECT_EQ(encoders->createVideoEncoder({"AV1", {}}), nullptr);
    EXPECT_EQ(makeZuvVideoDecoderFactory()->createVideoDecoder({"AV1", {}}), nullptr);
}

namespace {
// An encoder that only says what it was asked.
struct RecordingEncoder : webrtc::VideoEncoder {
    int initEncode(const webrtc::VideoEncoderSettings& s) override
    {
        // Start rates are recorded in kbps, while setRates below records bps. The test has to
        // convert before it compares them.
        inits.push_back(s.startBitrateKbps);
        return cr::kOk;
    }
    int registerEncodeCompleteCallback(webrtc::EncodedImageCallback*) override { return cr::kOk; }
    // The test sets this answer in advance; with kFallbackSoftware the encoder plays hardware that
    // gives up at its first picture.
    int encode(const media::VideoFrame&, bool) override { return answer; }
    void setRates(int bps, double) override { rates.push_back(bps); }
    int release() override { return cr::kOk; }
    std::string implementationName() const override { return "Recording"; }
    int answer = cr::kOk;
    std::vector<int> inits, rates;
};
}  // namespace

// A fallback goes on at the rate the encoder was last set to: a later set-up's start rate counts
// over an older rate change, or the software encoder codes at a rate the sender no longer holds.
TEST(SoftwareFallbackEncoder, FallsBackAtTheRateLastSet)
{
    // Both cases set 500000 bps between two set-ups, the second of which starts at 1500 kbps.
    // Without a later change the 1500000 must win; with one, the 700000 set last.
    struct Case {
        const char* name;
        bool rateAfterInit;
        int expectedBps;
    } cases[] = {{"a set-up after a rate change", false, 1500000}, {"a rate change after a set-up", true, 700000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto software = std::make_unique<RecordingEncoder>();
        auto hardware = std::make_unique<RecordingEncoder>();
        // Ownership moves into the wrapper below, so this reference is the way to read the
        // records. It is valid as long as the wrapper lives, which is to the end of the round.
        RecordingEncoder& sw = *software;
        hardware->answer = cr::kFallbackSoftware;
        SoftwareFallbackEncoder encoder(std::move(software), std::move(hardware));
        auto s = settings();
        ASSERT_EQ(encoder.initEncode(s), cr::kOk);
        encoder.setRates(500000, 30);
        s.startBitrateKbps = 1500;
        ASSERT_EQ(encoder.initEncode(s), cr::kOk);  // a new size, say
        if (c.rateAfterInit) encoder.setRates(700000, 30);
        encoder.encode(bar(0), false);
        // The software encoder is set up once, when the fallback happens, and not at either of the
        // two earlier set-ups.
        ASSERT_EQ(sw.inits.size(), 1u);
        // The rate may arrive as the start rate of the set-up or through a later setRates call.
        // The later call overrides, so it is taken if there was one; otherwise 1500 kbps becomes
        // 1500000 bps.
        const int applied = sw.rates.empty() ? sw.inits.back() * 1000 : sw.rates.back();
        EXPECT_EQ(applied, c.expectedBps);
    }
}
