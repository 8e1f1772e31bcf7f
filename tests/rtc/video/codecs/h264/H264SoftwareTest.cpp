/*
 * Tests the H.264 encoder and decoder classes, the slice quantiser parser and the helpers that
 * read profile and colour codes. Tests that look at encoded output feed in moving-bar pictures,
 * gather what the callbacks deliver in a Collect object, and then check it by count, order, frame
 * type and NAL unit content. A codec has to be set up and given a callback before it accepts
 * pictures, and the refusal tests step through that order. Event counts live outside the codec
 * objects, so the tests that read them reset them first. The ffmpeg command line supplies foreign
 * streams, and a test is skipped when that command fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264DecoderImpl.h"
#include "platform/webrtc/H264EncoderImpl.h"
#include "platform/webrtc/Metrics.h"
#include "platform/webrtc/internal/H264BitstreamParser.h"
#include "platform/webrtc/internal/H264Caps.h"

using namespace zuv;
using namespace zuv::webrtc;
namespace cr = zuv::webrtc::codec_result;

namespace {

// One sink serves both directions. Each vector grows in callback order, and onDecoded appends to
// decoded and decodedQp together, so index i names the same picture in both.
struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const media::VideoFrame& frame, int qp) override
    {
        decoded.push_back(frame);
        decodedQp.push_back(qp);
    }
    std::vector<EncodedImage> encoded;
    std::vector<media::VideoFrame> decoded;
    std::vector<int> decodedQp;
};

// NAL units of an Annex B access unit: (type, size without start code).
std::vector<std::pair<int, std::size_t>> nalUnits(const std::vector<std::uint8_t>& au)
{
    std::vector<std::size_t> starts;
    // The bound is written as an addition because au.size() - 3 would wrap round for a buffer
    // shorter than three bytes; here such a buffer simply gives no units.
    for (std::size_t i = 0; i + 3 <= au.size(); ++i)
        if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
            // Records the first byte after the start code, which is the NAL header. Adding 2 here
            // and 1 in the loop header moves the scan past the whole start code.
            starts.push_back(i + 3);
            i += 2;
        }
    std::vector<std::pair<int, std::size_t>> out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // A unit runs up to the next start code or to the end of the buffer. For 00 00 00 01 67 AA
        // 00 00 00 01 68 the starts are 4 and 10; the first end is 7, trimmed to 6 by the zero at
        // index 6, which gives (7, 2) and then (8, 1).
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : au.size();
        while (end > starts[k] && au[end - 1] == 0) --end;  // the next start code's leading zero
        // The low five bits of the header byte are the unit type; the upper bits carry the
        // reference importance. So 0x65 gives 5 and 0x41 gives 1.
        out.push_back({au[starts[k]] & 0x1f, end - starts[k]});
    }
    return out;
}

std::vector<int> nalTypes(const EncodedImage& image)
{
    std::vector<int> types;
    for (auto [type, size] : nalUnits(image.data)) types.push_back(type);
    return types;
}

int sliceCount(const EncodedImage& image)
{
    int n = 0;
    // Type 1 is a slice of a non-IDR picture and type 5 a slice of an IDR picture; parameter sets
    // and other units add nothing. The comparison adds 0 or 1.
    for (int t : nalTypes(image)) n += (t == 1 || t == 5);
    return n;
}

H264EncoderImpl::CodecSettings camera(int width, int height)
{
    H264EncoderImpl::CodecSettings s;
    s.width = width;
    s.height = height;
    s.startBitrateKbps = 1000;
    s.maxBitrateKbps = 2000;
    // Tests count one image for each picture they put in, so the encoder must not drop pictures to
    // hold its bit rate.
    s.frameDroppingOn = false;
    return s;
}

// Reads a count kept under a histogram name rather than in an encoder, so events from any earlier
// encoder would show up too unless the test calls metrics::resetForTest first.
int encoderEvents(int value)
{
    return metrics::enumerationCount("WebRTC.Video.H264EncoderImpl.Event", value);
}

int decoderEvents(int value)
{
    return metrics::enumerationCount("WebRTC.Video.ZuvH264DecoderImpl.Event", value);
}

}  // namespace

TEST(H264Module, FormatsAndScalabilityModes)
{
    const auto formats = supportedH264Formats();
    // The order is part of what is checked: entry i must match row i, with packetization mode 1
    // ahead of mode 0 for each profile.
    const char* expected[][2] = {{"42001f", "1"}, {"42001f", "0"}, {"42e01f", "1"},
                                 {"42e01f", "0"}, {"4d001f", "1"}, {"4d001f", "0"}};
    ASSERT_EQ(formats.size(), 6u);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i].name, "H264");
        EXPECT_EQ(formats[i].parameters.at("profile-level-id"), expected[i][0]);
        EXPECT_EQ(formats[i].parameters.at("packetization-mode"), expected[i][1]);
        EXPECT_EQ(formats[i].parameters.at("level-asymmetry-allowed"), "1");
    }
    // Only the first element spells out std::pair; it fixes the element type, so the others can be
    // bare braces. One temporal layer, two spatial layers and an empty name are all refused.
    for (auto [mode, ok] : {std::pair{"L1T2", true}, {"L1T3", true}, {"L1T1", false}, {"L2T2", false}, {"", false}})
        EXPECT_EQ(h264EncoderSupportsScalabilityMode(mode), ok) << mode;
    // The codec name is accepted in lower case although the supported formats spell it "H264".
    EXPECT_TRUE(createH264Encoder({"h264", {}}));
    EXPECT_FALSE(createH264Encoder({"VP8", {}}));
}

// Encodes everything first and decodes afterwards, so the checks in between see the full list of
// images. Eight pictures go in and seven come out, because picture 5 falls in the pause.
TEST(H264EncoderImpl, RoundTripKeepsTheBarAndKeyFramesComeWhenAsked)
{
    H264EncoderImpl encoder;
    H264DecoderImpl decoder;
    Collect c;
    ASSERT_EQ(encoder.initEncode(camera(320, 240)), cr::kOk);
    encoder.registerEncodeCompleteCallback(&c);
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&c);
    const std::vector<VideoFrameType> key{VideoFrameType::Key};
    for (int i = 0; i < 8; ++i) {
        if (i == 5) {
            // A zero bit rate makes encode succeed without delivering an image. The rate is
            // restored before the next picture, which must then come out as a key frame although
            // nobody asked for one.
            encoder.setRates(0, 30);  // paused: nothing coded
            EXPECT_EQ(encoder.encode(media::TestPattern::movingBar(320, 240, i, i * 33333), nullptr), cr::kOk);
            encoder.setRates(800000, 30);
            continue;
        }
        // The key request is passed for picture 3 alone; a null pointer leaves the choice of frame
        // type to the encoder.
        EXPECT_EQ(encoder.encode(media::TestPattern::movingBar(320, 240, i, i * 33333), i == 3 ? &key : nullptr), cr::kOk);
    }
    ASSERT_EQ(c.encoded.size(), 7u);
    // A key frame has to open with SPS (7), PPS (8) and then the IDR slice (5), so that a decoder
    // can start from this image with nothing before it.
    const std::vector<int> first = nalTypes(c.encoded[0]);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], 7);
    EXPECT_EQ(first[1], 8);
    EXPECT_EQ(first[2], 5);
    // Indexed by output image, not by input picture. Index 0 is the first picture, index 3 the
    // requested key frame, and index 5 is picture 6.
    const bool keys[] = {true, false, false, true, false, true, false};  // frame 6 follows the pause
    for (std::size_t i = 0; i < c.encoded.size(); ++i) {
        EXPECT_EQ(c.encoded[i].frameType == VideoFrameType::Key, keys[i]) << i;
        EXPECT_EQ(decoder.decode(c.encoded[i], false), cr::kOk) << i;
    }
    ASSERT_EQ(c.decoded.size(), 7u);
    // Both ends read the quantiser from the slices.
    for (std::size_t i = 0; i < c.decoded.size(); ++i) {
        // H.264 quantisers for 8-bit video run from 0 to 51, so a negative placeholder for an
        // unread value would fail here.
        EXPECT_GE(c.encoded[i].qp, 0) << i;
        EXPECT_LE(c.encoded[i].qp, 51) << i;
        EXPECT_EQ(c.decodedQp[i], c.encoded[i].qp) << i;
    }
    // Maps each decoded image back to the picture it came from; 5 is left out because it was never
    // coded. Without this, the last two comparisons would be against bars one step behind.
    const int frameOf[] = {0, 1, 2, 3, 4, 6, 7};
    for (std::size_t i = 0; i < c.decoded.size(); ++i)
        EXPECT_NEAR(media::TestPattern::findBar(*c.decoded[i].buffer),
                    media::TestPattern::findBar(*media::TestPattern::movingBar(320, 240, frameOf[i], 0).buffer), 2)
            << i;
}

TEST(H264EncoderImpl, PacketizationModeChoosesTheSlicing)
{
    for (const char* mode : {"1", "0", ""}) {
        SCOPED_TRACE(mode);
        SdpVideoFormat format{"H264", {}};
        // The empty string stands for a format with no packetization-mode parameter, which must
        // behave like mode 0.
        if (*mode) format.parameters["packetization-mode"] = mode;
        H264EncoderImpl encoder(format);
        Collect c;
        auto settings = camera(640, 480);
        settings.maxPayloadSize = 500;
        settings.startBitrateKbps = 2000;
        ASSERT_EQ(encoder.initEncode(settings), cr::kOk);
        encoder.registerEncodeCompleteCallback(&c);
        // Return values are not looked at here; a picture that failed would show up as a missing
        // image in the count that follows.
        for (int i = 0; i < 4; ++i) encoder.encode(media::TestPattern::movingBar(640, 480, i, i * 33333), nullptr);
        ASSERT_EQ(c.encoded.size(), 4u);
        for (const auto& e : c.encoded) {
            if (std::string(mode) == "1") {
                EXPECT_EQ(sliceCount(e), 1);
            } else {
                // Only key frames must split into several slices. A delta frame of this simple
                // picture may fit in one, so for it just the size limit is checked.
                if (e.frameType == VideoFrameType::Key) {
                    EXPECT_GT(sliceCount(e), 1);
                }
                // The size leaves out the start code, so the limit of 500 applies to the NAL unit
                // itself, parameter sets included.
                for (auto [type, size] : nalUnits(e.data)) EXPECT_LE(size, 500u) << "NAL type " << type;
            }
        }
    }
}

TEST(H264EncoderImpl, ScreenSharingCodesAsScreenContent)
{
    for (auto [mode, usage] : {std::pair{H264EncoderImpl::CodecMode::RealtimeVideo, 0},
                               {H264EncoderImpl::CodecMode::Screensharing, 1}}) {
        H264EncoderImpl encoder;
        auto settings = camera(320, 240);
        settings.mode = mode;
        ASSERT_EQ(encoder.initEncode(settings), cr::kOk);
        // The usage type is read back from layer 0 after initEncode has set the encoder up, so no
        // picture needs to be coded.
        EXPECT_EQ(encoder.layerUsageType(0), usage);
    }
}

TEST(H264EncoderImpl, ThreeTemporalLayersMarkBaseLayerSyncOnce)
{
    H264EncoderImpl encoder;
    Collect c;
    auto settings = camera(320, 240);
    settings.numberOfTemporalLayers = 3;
    ASSERT_EQ(encoder.initEncode(settings), cr::kOk);
    encoder.registerEncodeCompleteCallback(&c);
    for (int i = 0; i < 9; ++i) encoder.encode(media::TestPattern::movingBar(320, 240, i, i * 33333), nullptr);
    ASSERT_EQ(c.encoded.size(), 9u);
    // Each group of four: 0, 2, 1, 2. The first 1 after a base frame syncs; the 2s too (below
    // the limit 3 until a 1 lowered it).
    int syncOnes = 0;
    // Remembers whether a layer 1 image has been seen since the last base image. Nine pictures
    // give the indices 0 2 1 2 0 2 1 2 0, so pictures 2 and 6 each find it false and syncOnes
    // reaches 2.
    bool sawTemporalOne = false;
    for (std::size_t i = 0; i < c.encoded.size(); ++i) {
        const auto& e = c.encoded[i];
        ASSERT_NE(e.temporalIndex, kNoTemporalIndex);
        if (e.temporalIndex == 0) {
            // A base layer image also opens a new group, so the flag is cleared and the next layer
            // 1 image must be marked again.
            EXPECT_FALSE(e.baseLayerSync);
            sawTemporalOne = false;
        } else if (e.temporalIndex == 1) {
            EXPECT_EQ(e.baseLayerSync, !sawTemporalOne) << i;
            syncOnes += e.baseLayerSync;
            sawTemporalOne = true;
        }
    }
    EXPECT_GE(syncOnes, 2);
    // One temporal layer: no temporal index.
    H264EncoderImpl plain;
    Collect p;
    ASSERT_EQ(plain.initEncode(camera(320, 240)), cr::kOk);
    plain.registerEncodeCompleteCallback(&p);
    plain.encode(media::TestPattern::movingBar(320, 240, 0, 0), nullptr);
    ASSERT_EQ(p.encoded.size(), 1u);
    EXPECT_EQ(p.encoded[0].temporalIndex, kNoTemporalIndex);
}

TEST(H264EncoderImpl, SimulcastLayersScaledFromTheOneAbove)
{
    H264EncoderImpl encoder;
    Collect c;
    auto settings = camera(640, 360);
    // Streams are listed from smallest to largest, and the last one has the size of the input
    // picture.
    settings.simulcastStreams = {{160, 90, 200, 150, 30, 1}, {320, 180, 500, 400, 100, 1}, {640, 360, 1500, 1200, 300, 1}};
    settings.startBitrateKbps = 2500;
    ASSERT_EQ(encoder.initEncode(settings), cr::kOk);
    ASSERT_EQ(encoder.layerCount(), 3);
    encoder.registerEncodeCompleteCallback(&c);
    encoder.encode(media::TestPattern::movingBar(640, 360, 2, 0), nullptr);
    ASSERT_EQ(c.encoded.size(), 3u);
    // Encoder layers count from the top while spatialIndex counts from the bottom: layer 0 gives
    // spatial index 2 at 640x360, layer 2 gives index 0 at 160x90. Images must arrive largest
    // first.
    const int sizes[][3] = {{2, 640, 360}, {1, 320, 180}, {0, 160, 90}};  // layer 0 codes the top stream
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.encoded[i].spatialIndex, sizes[i][0]);
        EXPECT_EQ(c.encoded[i].width, sizes[i][1]);
        EXPECT_EQ(c.encoded[i].height, sizes[i][2]);
        EXPECT_EQ(c.encoded[i].frameType, VideoFrameType::Key);
    }
    // A rate for the lowest stream only: the others stop.
    encoder.setRates(120000, 30);
    EXPECT_FALSE(encoder.layerSending(0));
    EXPECT_FALSE(encoder.layerSending(1));
    EXPECT_TRUE(encoder.layerSending(2));
    EXPECT_EQ(encoder.layerTargetBps(2), 120000);
    // A frame rate below 1 keeps the last one; the bit rate still applies.
    encoder.setRates(100000, 0.5);
    EXPECT_EQ(encoder.layerTargetBps(2), 100000);
    // Streams out of order or of another shape are refused.
    for (auto streams : {std::vector<H264EncoderImpl::SimulcastStream>{{320, 180, 500, 400, 100, 1}, {160, 90, 200, 150, 30, 1}, {640, 360, 1500, 1200, 300, 1}},
                         std::vector<H264EncoderImpl::SimulcastStream>{{320, 240, 500, 400, 100, 1}, {640, 360, 1500, 1200, 300, 1}}}) {
        auto bad = settings;
        bad.simulcastStreams = streams;
        EXPECT_EQ(encoder.initEncode(bad), cr::kErrSimulcastParametersNotSupported);
    }
}

TEST(H264EncoderImpl, BadSettingsAndUninitialisedCalls)
{
    // The counts below are exact, so whatever earlier tests in the same process recorded has to go
    // first.
    metrics::resetForTest();
    H264EncoderImpl encoder;
    Collect c;
    EXPECT_EQ(encoder.encode(media::TestPattern::movingBar(64, 64, 0, 0), nullptr), cr::kUninitialized);
    auto noRate = camera(320, 240);
    noRate.maxFramerate = 0;
    auto noSize = camera(0, 240);
    auto notH264 = camera(320, 240);
    notH264.h264 = false;
    // Three refused calls leave just one init event and one error event, so an encoder object
    // reports each kind once however often it fails.
    for (const auto& s : {noRate, noSize, notH264}) EXPECT_EQ(encoder.initEncode(s), cr::kErrParameter);
    EXPECT_EQ(encoderEvents(H264EncoderImpl::kEventInit), 1);
    EXPECT_EQ(encoderEvents(H264EncoderImpl::kEventError), 1);
    ASSERT_EQ(encoder.initEncode(camera(320, 240)), cr::kOk);
    // Setup alone is not enough: until a callback is registered, encode answers exactly as it did
    // before initEncode.
    EXPECT_EQ(encoder.encode(media::TestPattern::movingBar(320, 240, 0, 0), nullptr), cr::kUninitialized)
        << "no callback";
    encoder.registerEncodeCompleteCallback(&c);
    // A default-constructed frame has no picture to code and is an error, whereas asking for an
    // Empty frame type below is a valid request that succeeds and delivers nothing.
    EXPECT_EQ(encoder.encode(media::VideoFrame{}, nullptr), cr::kEncoderFailure);
    const std::vector<VideoFrameType> empty{VideoFrameType::Empty};
    EXPECT_EQ(encoder.encode(media::TestPattern::movingBar(320, 240, 0, 0), &empty), cr::kOk);
    EXPECT_TRUE(c.encoded.empty());
    // Still one of each after a successful init and further failures, because this is the same
    // encoder object throughout.
    EXPECT_EQ(encoderEvents(H264EncoderImpl::kEventInit), 1);
    EXPECT_EQ(encoderEvents(H264EncoderImpl::kEventError), 1);
}

TEST(H264DecoderImpl, RefusalsAndOneContext)
{
    metrics::resetForTest();
    H264DecoderImpl decoder;
    Collect c;
    EncodedImage image;
    // A start code and an IDR slice header with no payload. It is never meant to be decoded; both
    // calls that use it must be turned away earlier.
    image.data = {0, 0, 0, 1, 0x65};
    image.frameType = VideoFrameType::Key;
    EXPECT_EQ(decoder.decode(image, false), cr::kUninitialized);
    H264DecoderImpl::Settings vp8;
    vp8.h264 = false;
    EXPECT_FALSE(decoder.configure(vp8));
    EXPECT_FALSE(decoder.configured());
    EXPECT_EQ(decoderEvents(H264DecoderImpl::kEventInit), 1);
    EXPECT_EQ(decoderEvents(H264DecoderImpl::kEventError), 1);
    ASSERT_TRUE(decoder.configure(1));
    ASSERT_TRUE(decoder.configure(1));  // the first context is freed (leak checked under the sanitizers)
    EXPECT_EQ(decoder.decode(image, false), cr::kUninitialized) << "no callback";
    decoder.registerDecodeCompleteCallback(&c);
    // With context and callback in place, an image without data is the next thing refused, now as
    // a bad parameter rather than as missing setup.
    EXPECT_EQ(decoder.decode(EncodedImage{}, false), cr::kErrParameter);
    EXPECT_EQ(decoderEvents(H264DecoderImpl::kEventInit), 1);
    EXPECT_EQ(decoderEvents(H264DecoderImpl::kEventError), 1);
}

// A stream FFmpeg's own encoder made: 1366 wide is no multiple of the macroblock size, and
// the high profile's 4:2:2 chroma comes out as I420.
TEST(H264DecoderImpl, ForeignStreamsAtTheirCroppedSize)
{
    for (const char* pixfmt : {"yuv420p", "yuv422p", "yuv444p"}) {
        SCOPED_TRACE(pixfmt);
        const std::string path = ::testing::TempDir() + "/h264_" + pixfmt + ".264";
        // With -bf 0 there are no B-frames, so the single picture does not wait for reordering.
        const std::string command = std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=1366x768:rate=30 -frames:v 1 ") +
                                    "-c:v libx264 -pix_fmt " + pixfmt + " -bf 0 -f h264 " + path;
        // GTEST_SKIP returns from the whole test, so one failing pixel format also ends the loop
        // for those after it.
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ffmpeg cannot make the stream";
        std::ifstream in(path, std::ios::binary);
        EncodedImage image;
        // istreambuf_iterator reads raw bytes; a formatted istream_iterator would skip bytes that
        // look like white space. The empty braces make the end-of-stream iterator.
        image.data.assign(std::istreambuf_iterator<char>(in), {});
        image.frameType = VideoFrameType::Key;
        H264DecoderImpl decoder;
        Collect c;
        ASSERT_TRUE(decoder.configure(1));
        decoder.registerDecodeCompleteCallback(&c);
        EXPECT_GE(decoder.decode(image, false), 0);
        ASSERT_FALSE(c.decoded.empty());
        EXPECT_EQ(c.decoded[0].width(), 1366);
        EXPECT_EQ(c.decoded[0].height(), 768);
    }
}

// Streams coded at fixed quantisers, I at 24, P at 30 and B at 36, with what the profiles
// put before the quantiser in a slice: CAVLC or CABAC, B slices, weighted prediction, and
// emulation-prevention bytes. Each unit is read after the parameter sets of earlier ones.
TEST(H264BitstreamParser, SliceQuantisersOfFixedQuantiserStreams)
{
    struct Case {
        const char* profile;
        int bFrames;
        std::set<int> qps;
    };
    const Case cases[] = {{"baseline", 0, {24, 30}}, {"main", 2, {24, 30, 36}}, {"high", 2, {24, 30, 36}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.profile);
        const std::string path = ::testing::TempDir() + "/h264_qp_" + k.profile + ".264";
        const std::string command =
            std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=30 -frames:v 12 -pix_fmt yuv420p ") +
            "-c:v libx264 " +
            "-profile:v " + k.profile + " -bf " + std::to_string(k.bFrames) +
            " -x264-params qp=30:ipratio=2:pbratio=2:aq-mode=0:b-pyramid=none:keyint=100 -f h264 " + path;
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ffmpeg cannot make the stream";
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
        // One parser serves the whole stream, because slices can only be read with the parameter
        // sets it kept from earlier units.
        internal::H264BitstreamParser parser;
        std::vector<int> qps;
        std::size_t offset = 0;
        for (const auto& [type, size] : nalUnits(stream)) {
            // Each unit on its own, with its start code.
            while (!(stream[offset] == 0 && stream[offset + 1] == 0 && stream[offset + 2] == 1)) ++offset;
            parser.parse(stream.data() + offset, size + 3);
            offset += 3 + size;
            // A slice whose quantiser could not be read is stored as -1, which is in none of the
            // expected sets and so fails the comparison.
            if (type == 1 || type == 5) qps.push_back(parser.lastSliceQp().value_or(-1));
        }
        ASSERT_EQ(qps.size(), 12u);
        EXPECT_EQ(qps[0], 24);
        EXPECT_EQ(std::set<int>(qps.begin(), qps.end()), k.qps);
    }
    // Slices whose parameter sets were never seen give nothing.
    const std::uint8_t slice[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
    internal::H264BitstreamParser parser;
    parser.parse(slice, sizeof slice);
    EXPECT_FALSE(parser.lastSliceQp());
}

TEST(H264Caps, ProfileAndLevelNamesOfProfileLevelIds)
{
    const struct {
        const char* id;
        const char* profile;
        // An id is three hex bytes: profile, constraint flags, level times ten. In 42e01f, 0x42 is
        // 66 (baseline), 0xe0 includes constraint_set1 (0x40), and 0x1f is 31, so 3.1. That same
        // flag turns main into constrained baseline in 4d401f, and in 42f00b flag 0x10 with level
        // 11 means 1b.
        const char* level;
    } cases[] = {{"42e01f", "constrained-baseline", "3.1"}, {"42001f", "baseline", "3.1"},
                 {"4d001f", "main", "3.1"},                 {"4d401f", "constrained-baseline", "3.1"},
                 {"640c1f", "constrained-high", "3.1"},     {"64001f", "high", "3.1"},
                 {"42f00b", "constrained-baseline", "1b"},  {"640c34", "constrained-high", "5.2"},
                 {"42e00a", "constrained-baseline", "1"}};
    for (const auto& c : cases) {
        auto named = internal::h264CapsProfileLevel(c.id);
        ASSERT_TRUE(named) << c.id;
        EXPECT_EQ(named->first, c.profile) << c.id;
        EXPECT_EQ(named->second, c.level) << c.id;
    }
    // In turn: empty, too short, too long, not hexadecimal, a profile without a name here, and a
    // level that does not exist.
    for (const char* bad : {"", "42e01", "42e01f0", "zze01f", "f4001f", "42e0ff"})
        EXPECT_FALSE(internal::h264CapsProfileLevel(bad)) << bad;
}

TEST(H264DecoderImpl, ColourSpaceCodesKeptOrUnspecified)
{
    const struct {
        int primaries, transfer, matrix, range;
        media::ColorSpace expected;
    } cases[] = {
        {1, 1, 1, 1, {1, 1, 1, 1}},     {3, 3, 3, 3, {2, 2, 2, 0}},     {22, 18, 11, 2, {22, 18, 11, 2}},
        {13, 19, 12, 0, {2, 2, 2, 0}},  {4, 4, 0, 2, {4, 4, 0, 2}},     {12, 0, 14, 1, {12, 2, 2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h264ColorSpace(c.primaries, c.transfer, c.matrix, c.range), c.expected)
            << c.primaries << " " << c.transfer << " " << c.matrix << " " << c.range;
}

// The stream's own VUI reaches the frame; a colour space that came with the picture wins.
TEST(H264DecoderImpl, ColourSpaceFromTheStreamOrTheInput)
{
    const std::string path = ::testing::TempDir() + "/h264_bt470bg.264";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 1 -c:v libx264 -bf 0 -pix_fmt yuv420p "
        "-color_primaries bt470bg -color_trc smpte170m -colorspace bt470bg -color_range pc -f h264 " + path;
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ffmpeg cannot make the stream";
    std::ifstream in(path, std::ios::binary);
    EncodedImage image;
    image.data.assign(std::istreambuf_iterator<char>(in), {});
    image.frameType = VideoFrameType::Key;
    // The order matters: image is shared by both passes and keeps its colour space once set, so
    // the pass without one has to run first.
    for (bool given : {false, true}) {
        H264DecoderImpl decoder;
        Collect c;
        ASSERT_TRUE(decoder.configure(1));
        decoder.registerDecodeCompleteCallback(&c);
        if (given) image.colorSpace = media::ColorSpace{9, 16, 9, 1};
        EXPECT_EQ(decoder.decode(image, false), cr::kOk);
        ASSERT_EQ(c.decoded.size(), 1u);
        // The codes given with the picture differ from the stream's in every field, so a mixture
        // of the two would not pass. The stream's 5, 6, 5, 2 are the codes for the options passed
        // to ffmpeg.
        const media::ColorSpace expected = given ? media::ColorSpace{9, 16, 9, 1} : media::ColorSpace{5, 6, 5, 2};
        EXPECT_EQ(c.decoded[0].colorSpace, expected);
    }
}
