/*
 * Tests how the Linux H.264 backend picks a road, x264 or none, and how encoders built on it
 * behave. Some tests drive RTCVideoEncoderH264 directly on an x264 backend; others go through the
 * combined factory, where OpenH264 takes over when the platform encoder refuses or keeps failing.
 * Pictures are generated from their index, so an expected picture can be made again at any time
 * for comparison. Collect gathers images and decoded frames, and LogCapture has to exist before
 * the backend does, so that lines about the choice are caught.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "../../VideoTestSupport.h"
#include "platform/media/TestPattern.h"
#include "rtc/video/codecs/h264/LinuxH264HardwareBackend.h"
#include "rtc/video/codecs/h264/RTCVideoEncoderH264.h"
#include "rtc/video/codecs/h264/ZRTCVideoCodecFactory.h"

using namespace zuv;
using namespace zuv::rtc;
namespace cr = zuv::webrtc::codec_result;

namespace {

// Encoder and decoder can share one object, since images and frames go to separate vectors, each
// in callback order.
struct Collect : webrtc::EncodedImageCallback, webrtc::DecodedImageCallback {
    void onEncodedImage(const webrtc::EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const media::VideoFrame& frame, int) override { decoded.push_back(frame); }
    std::vector<webrtc::EncodedImage> encoded;
    std::vector<media::VideoFrame> decoded;
};

// The NAL units of an Annex B access unit, without start codes.
std::vector<std::vector<std::uint8_t>> nalUnits(const std::vector<std::uint8_t>& au)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 <= au.size(); ++i)
        if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // Zeros ahead of a following start code belong to that start code, as a NAL unit cannot
        // end in a zero byte. The last unit has no start code after it and is kept to the end of
        // the buffer.
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : au.size();
        while (k + 1 < starts.size() && end > starts[k] && au[end - 1] == 0) --end;
        out.emplace_back(au.begin() + std::ptrdiff_t(starts[k]), au.begin() + std::ptrdiff_t(end));
    }
    return out;
}

int sliceCount(const webrtc::EncodedImage& image)
{
    int n = 0;
    // The emptiness test comes first because nal[0] must not be read from a unit without bytes.
    for (const auto& nal : nalUnits(image.data)) n += !nal.empty() && ((nal[0] & 0x1f) == 1 || (nal[0] & 0x1f) == 5);
    return n;
}

webrtc::SdpVideoFormat constrainedBaseline(const char* mode)
{
    return {"H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", mode}, {"level-asymmetry-allowed", "1"}}};
}

webrtc::VideoEncoderSettings settings(int w = 320, int h = 240, int kbps = 500)
{
    webrtc::VideoEncoderSettings s;
    s.width = w;
    s.height = h;
    s.startBitrateKbps = kbps;
    return s;
}

media::VideoFrame bar(int i, int w = 320, int h = 240)
{
    auto f = media::TestPattern::movingBar(w, h, i, i * 33333);
    // RTP video time runs at 90 kHz, so one picture at 30 a second is 3000 ticks. Picture 20 gets
    // 90000 + 60000 = 150000, beside a capture time of 666660 microseconds.
    f.rtpTimestamp = 90000u + std::uint32_t(i) * 3000u;
    return f;
}

// The bar over a noise texture: real coding work.
media::VideoFrame texturedBar(int i, int w, int h)
{
    auto f = bar(i, w, h);
    // Works on a copy of the picture, which is put into the frame only after its luma has been
    // changed.
    auto buffer = media::I420Buffer::copy(w, h, f.buffer->dataY(), f.buffer->strideY(), f.buffer->dataU(),
                                          f.buffer->strideU(), f.buffer->dataV(), f.buffer->strideV());
    // Seeding from the picture index gives each picture different noise, which motion prediction
    // cannot remove, yet the same noise on every run.
    std::uint32_t x = 12345u + std::uint32_t(i);
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < w; ++c) {
            // The generator steps for every pixel, including those left alone below, so the noise
            // at a position does not depend on where the bar is. Unsigned overflow wraps by
            // definition.
            x = x * 1664525u + 1013904223u;
            std::uint8_t& p = buffer->mutableDataY()[y * buffer->strideY() + c];
            // Only luma below 100 is replaced, with values from 20 to 59: a top byte of 255 gives
            // 20 + 255 % 40 = 35. Brighter pixels keep their value.
            if (p < 100) p = std::uint8_t(20 + (x >> 24) % 40);
        }
    f.buffer = buffer;
    return f;
}

LinuxH264Settings x264Settings(std::vector<std::string> nodes = {})
{
    LinuxH264Settings s;
    s.renderNodes = std::move(nodes);
    s.x264 = true;
    return s;
}

// A machine without a render node, x264 chosen.
std::shared_ptr<LinuxH264HardwareBackend> x264Backend()
{
    return std::make_shared<LinuxH264HardwareBackend>(x264Settings());
}

}  // namespace

// Whatever is wrong with the render node, x264 codes and one line says why.
TEST(LinuxH264Backend, MissingOrFailingRenderNodeLeavesX264WithOneLogLine)
{
    const std::string notADevice = ::testing::TempDir() + "renderD-not-a-device";
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before a backend opens the path.
    std::ofstream(notADevice) << "not a DRM node";
    struct Case {
        std::vector<std::string> nodes;
        const char* named;  // the reason names this node
    };
    const Case cases[] = {
        {{}, "no render node"},
        {{"/nonexistent/dri/renderD128", "/nonexistent/dri/renderD129"}, "/nonexistent/dri/renderD128: absent"},
        {{"/dev/null"}, "/dev/null: "},
        {{notADevice}, notADevice.c_str()},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the counts separate.
        test::LogCapture log;
        LinuxH264HardwareBackend backend(x264Settings(c.nodes));
        EXPECT_EQ(backend.road(), LinuxH264Road::X264) << c.named;
        EXPECT_EQ(backend.name(), "x264");
        EXPECT_FALSE(backend.decodesOnRenderNode());
        H264HardwareEncoderConfig config;
        config.width = 320;
        config.height = 240;
        config.bitrateBps = 300000;
        // Two sessions are made so that the count below shows the line is logged once for the
        // backend, not once for each session.
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(backend.createEncoderSession(config, [](int, bool, const webrtc::EncodedImage&) {}));
        EXPECT_FALSE(backend.createDecoderSession({}, [](int, const media::VideoFrame&) {}))
            << "the software decoder decodes without a render node";
        // The two counts belong together: one line in all, and that one names x264.
        EXPECT_EQ(log.count("H.264 platform codec:"), 1) << c.named;
        EXPECT_EQ(log.count("H.264 platform codec: x264"), 1) << c.named;
        EXPECT_TRUE(log.has(c.named)) << c.named;
    }
    std::remove(notADevice.c_str());
}

// As shipped x264 is not chosen: without a render node every session is refused, so
// OpenH264 codes from the first picture, and one line says so.
TEST(LinuxH264Backend, WithoutARenderNodeOpenH264CodesAsShipped)
{
    // Created first, so that it also catches what the backend logs while it is being constructed.
    test::LogCapture log;
    LinuxH264Settings shipped;
    EXPECT_FALSE(shipped.x264);
    shipped.renderNodes = {"/nonexistent/dri/renderD128"};
    auto backend = std::make_shared<LinuxH264HardwareBackend>(shipped);
    EXPECT_EQ(backend->road(), LinuxH264Road::None);
    auto factory = makeCombinedVideoEncoderFactory(std::make_unique<ZRTCDefaultVideoEncoderFactory>(backend),
                                                   webrtc::createBuiltinVideoEncoderFactory());
    auto encoder = factory->createVideoEncoder(constrainedBaseline("1"));
    Collect out;
    encoder->registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder->initEncode(settings()), cr::kOk);
    // The fallback has already happened inside initEncode, before any picture, so the first encode
    // succeeds and no picture is lost.
    EXPECT_EQ(encoder->implementationName(), "OpenH264");
    ASSERT_EQ(encoder->encode(bar(0), false), cr::kOk);
    ASSERT_EQ(out.encoded.size(), 1u);
    EXPECT_EQ(log.count("H.264 platform codec:"), 1);
    EXPECT_TRUE(log.has("H.264 platform codec: none, OpenH264 codes (x264 not chosen"));
    EXPECT_FALSE(log.has("input error code:")) << "no picture went to the platform encoder";
}

// Real-time constrained baseline: every picture out of its own encode call, key frames
// where asked, decodable by the software decoder.
TEST(LinuxH264Backend, X264CodesConstrainedBaselineAtOnceWithKeyFramesOnRequest)
{
    RTCVideoEncoderH264 encoder(constrainedBaseline("1"), x264Backend());
    EXPECT_EQ(encoder.implementationName(), "x264");
    Collect out;
    encoder.registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder.initEncode(settings()), cr::kOk);
    auto decoder = webrtc::createBuiltinVideoDecoderFactory()->createVideoDecoder({"H264", {}});
    ASSERT_TRUE(decoder->configure(1));
    // The same Collect takes the decoder's frames, so encoded and decoded counts can be compared
    // after each picture.
    decoder->registerDecodeCompleteCallback(&out);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(encoder.encode(bar(i), i == 20), cr::kOk) << i;
        ASSERT_EQ(out.encoded.size(), std::size_t(i + 1)) << "no picture is held back (no B-frames, no lookahead)";
        // The reference stays valid through the decode call, because decoding appends to
        // out.decoded and leaves out.encoded alone.
        const auto& image = out.encoded.back();
        EXPECT_EQ(image.frameType == webrtc::VideoFrameType::Key, i == 0 || i == 20) << i;
        EXPECT_EQ(image.rtpTimestamp, bar(i).rtpTimestamp);
        EXPECT_EQ(image.captureTimeUs, bar(i).timestampUs);
        EXPECT_EQ(image.width, 320);
        EXPECT_GE(image.qp, 0);
        EXPECT_EQ(sliceCount(image), 1) << "packetization mode 1 takes one slice per picture";
        ASSERT_EQ(decoder->decode(image, false), cr::kOk) << i;
        ASSERT_EQ(out.decoded.size(), std::size_t(i + 1));
        // Compares bar positions for equality, with the source picture made again from its index.
        EXPECT_EQ(media::TestPattern::findBar(*out.decoded.back().buffer), media::TestPattern::findBar(*bar(i).buffer))
            << i;
    }
    // Parameter sets ride with each key frame: constrained baseline (constraint_set1) at 5.2.
    for (int key : {0, 20}) {
        bool sps = false;
        for (const auto& nal : nalUnits(out.encoded[std::size_t(key)].data))
            if (!nal.empty() && (nal[0] & 0x1f) == 7) {
                sps = true;
                ASSERT_GE(nal.size(), 4u);
                // After the header byte an SPS holds profile_idc, the constraint flags and
                // level_idc, which is the level times ten. The level expected is 5.2 even though
                // the negotiated format says 42e01f, level 3.1.
                EXPECT_EQ(nal[1], 66) << "baseline profile_idc";
                EXPECT_TRUE(nal[2] & 0x40) << "constraint_set1: constrained baseline";
                EXPECT_EQ(nal[3], 52) << "level 5.2";
            }
        EXPECT_TRUE(sps) << key;
    }
    for (int i = 1; i < 30; ++i)
        if (i != 20) {
            for (const auto& nal : nalUnits(out.encoded[std::size_t(i)].data))
                EXPECT_NE(nal[0] & 0x1f, 7) << "no SPS in delta frame " << i;
        }
}

// Mode 0 sends each slice in a packet of its own: every slice fits the payload limit.
TEST(LinuxH264Backend, X264KeepsSlicesWithinThePayloadInModeZero)
{
    RTCVideoEncoderH264 encoder(constrainedBaseline("0"), x264Backend());
    Collect out;
    encoder.registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder.initEncode(settings(640, 480, 2000)), cr::kOk);
    // Noise makes the pictures expensive to code; a plain bar might fit a single packet and leave
    // the splitting untested.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(encoder.encode(texturedBar(i, 640, 480), false), cr::kOk);
    ASSERT_EQ(out.encoded.size(), 5u);
    EXPECT_GT(sliceCount(out.encoded[0]), 1) << "a 640x480 key frame does not fit one packet";
    for (const auto& image : out.encoded)
        for (const auto& nal : nalUnits(image.data))
            if ((nal[0] & 0x1f) == 1 || (nal[0] & 0x1f) == 5) {
                // The payload limit is not set by settings(), so this is the limit in force
                // without one. Only slices are measured, not parameter sets, and the start code is
                // not counted.
                EXPECT_LE(nal.size(), 1200u);
            }
}

namespace {

// x264 that starts failing every picture after a number of good ones.
struct FailingX264Backend : H264HardwareBackend {
    struct Session : H264HardwareEncoderSession {
        Session(std::unique_ptr<H264HardwareEncoderSession> real, int& good) : real(std::move(real)), good(good) {}
        int encode(const media::VideoFrame& frame, bool key) override
        {
            // The counter drops on each call, failing ones included. From 5 it allows five
            // pictures, and from 0 downwards every call fails without reaching x264.
            return good-- > 0 ? real->encode(frame, key) : -5;  // EIO, as a broken device says
        }
        void setRates(int bps, int fps) override { real->setRates(bps, fps); }
        std::unique_ptr<H264HardwareEncoderSession> real;
        // Refers to the backend's counter, so a session made later gets no fresh allowance. The
        // backend must therefore outlive its sessions.
        int& good;
    };
    std::string name() const override { return real.name(); }
    std::unique_ptr<H264HardwareEncoderSession> createEncoderSession(
        const H264HardwareEncoderConfig& c, H264HardwareEncoderSession::Output out) override
    {
        auto session = real.createEncoderSession(c, std::move(out));
        // A refusal by the real backend is passed on as null instead of being wrapped in a session
        // with nothing behind it.
        return session ? std::make_unique<Session>(std::move(session), goodPictures) : nullptr;
    }
    std::unique_ptr<H264HardwareDecoderSession> createDecoderSession(
        const std::vector<std::uint8_t>& sets, H264HardwareDecoderSession::Output out) override
    {
        return real.createDecoderSession(sets, std::move(out));
    }
    LinuxH264HardwareBackend real{x264Settings()};
    int goodPictures = 5;
};

}  // namespace

// Ten failures in a row move the stream to OpenH264 for good; the receiver sees one stream.
TEST(LinuxH264Backend, TenFailingPicturesMoveTheStreamToOpenH264)
{
    test::LogCapture log;
    auto backend = std::make_shared<FailingX264Backend>();
    auto factory = makeCombinedVideoEncoderFactory(std::make_unique<ZRTCDefaultVideoEncoderFactory>(backend),
                                                   webrtc::createBuiltinVideoEncoderFactory());
    auto encoder = factory->createVideoEncoder(constrainedBaseline("1"));
    Collect out;
    encoder->registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder->initEncode(settings()), cr::kOk);
    auto decoder = webrtc::createBuiltinVideoDecoderFactory()->createVideoDecoder({"H264", {}});
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&out);
    int picture = 0;
    for (; picture < 5; ++picture) ASSERT_EQ(encoder->encode(bar(picture), false), cr::kOk);
    EXPECT_EQ(encoder->implementationName(), "x264");
    // Pictures 5 to 14 fail, and each failure is reported to the caller rather than hidden. The
    // count in the log starts at 0, so the tenth failure reads 9.
    for (int i = 0; i < 10; ++i, ++picture) EXPECT_EQ(encoder->encode(bar(picture), false), cr::kError) << i;
    EXPECT_TRUE(log.has("input error code:-1, failed times:9"));
    // Picture 15 is the first one OpenH264 codes, within the very call that makes the switch.
    EXPECT_EQ(encoder->encode(bar(picture), false), cr::kOk);
    EXPECT_EQ(encoder->implementationName(), "OpenH264");
    EXPECT_TRUE(log.has("Encoder falling back to software encoding."));
    // Five images from x264 and one from OpenH264; the ten failed pictures delivered nothing.
    ASSERT_EQ(out.encoded.size(), 6u);
    EXPECT_EQ(out.encoded.back().frameType, webrtc::VideoFrameType::Key) << "the new encoder starts with a key frame";
    // One decoder takes all six in order across the change of encoder. That works because the
    // sixth is a key frame and does not refer to pictures of the old encoder.
    for (std::size_t i = 0; i < out.encoded.size(); ++i) ASSERT_EQ(decoder->decode(out.encoded[i], false), cr::kOk) << i;
    ASSERT_EQ(out.decoded.size(), 6u);
    EXPECT_EQ(media::TestPattern::findBar(*out.decoded.back().buffer), media::TestPattern::findBar(*bar(picture).buffer));
    // It stays there.
    EXPECT_EQ(encoder->encode(bar(picture + 1), false), cr::kOk);
    EXPECT_EQ(encoder->implementationName(), "OpenH264");
}

// A new target shows on the wire within a second and holds; coding is deterministic here
// (one thread), so the bounds are the rate control's, not the machine's.
TEST(LinuxH264Backend, X264FollowsANewTargetWithinASecond)
{
    RTCVideoEncoderH264 encoder(constrainedBaseline("1"), x264Backend());
    Collect out;
    encoder.registerEncodeCompleteCallback(&out);
    ASSERT_EQ(encoder.initEncode(settings(320, 240, 600)), cr::kOk);
    // Six seconds at 30 pictures a second. The target is halved at the midpoint; setRates takes
    // bits per second, while settings() takes kilobits.
    for (int i = 0; i < 180; ++i) {
        if (i == 90) encoder.setRates(300000, 30);
        ASSERT_EQ(encoder.encode(texturedBar(i, 320, 240), false), cr::kOk);
    }
    ASSERT_EQ(out.encoded.size(), 180u);
    auto kbps = [&](int from, int to) {
        std::size_t bytes = 0;
        for (int i = from; i < to; ++i) bytes += out.encoded[std::size_t(i)].data.size();
        // Bytes to kilobits, divided by the seconds the range covers. For 60 pictures, or 2
        // seconds, 150000 bytes come to 600.
        return bytes * 8.0 / 1000.0 / ((to - from) / 30.0);
    };
    // Starts at picture 30 to leave out the first second, with its large key frame. Both checks
    // allow ten per cent either way.
    EXPECT_NEAR(kbps(30, 90), 600, 60);
    EXPECT_NEAR(kbps(120, 180), 300, 30) << "the second after the first one at the new target";
}
