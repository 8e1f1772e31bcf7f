/*
 * Runs the built-in Opus, VP8 and H.264 codecs directly, without a connection: synthetic tones and
 * pictures are encoded, mostly decoded again, and compared by loudness, size, bar position or
 * bitrate. The video round trips run once for each codec name and build their codecs from the
 * factories. Each sets the encoder up, registers the collector, pushes frames and then reads the
 * collected output without waiting, so the callbacks must have run by the time the encode calls
 * return.
 */
#include "platform/media/TestPattern.h"
#include "platform/webrtc/AudioCodec.h"
#include "platform/webrtc/VideoCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace zuv::webrtc;
using namespace zuv::media;

namespace {

// Takes both callbacks and keeps the output in order, so that a test can encode everything first
// and replay the stream into a decoder later.
struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const VideoFrame& frame, int) override { decoded.push_back(frame); }
    std::vector<EncodedImage> encoded;
    std::vector<VideoFrame> decoded;
};

}  // namespace

TEST(OpusCodec, ToneSurvivesEncodeAndDecode)
{
    auto encoder = OpusAudioEncoder::create({});
    auto decoder = OpusAudioDecoder::create(48000, 1);
    ASSERT_TRUE(encoder && decoder);
    std::vector<std::uint8_t> packet;
    std::vector<AudioFrame> out;
    int packets = 0;
    for (int i = 0; i < 50; ++i) {
        // encode() is true when a packet is complete: the first 480 samples are held back, the
        // second 480 fill the 960 of a 20 ms packet. i * 480 moves the tone on by one 10 ms frame.
        if (encoder->encode(TestPattern::tone(48000, 1, 440.0, 0.3, i * 480, 0), packet)) {
            ++packets;
            ASSERT_TRUE(decoder->decode(packet.data(), packet.size(), out));
        }
    }
    EXPECT_EQ(packets, 25) << "20 ms packets from 10 ms frames";
    // The decoder adds to the vector and does not replace it: 25 packets of 20 ms come out as 50
    // frames of 10 ms.
    ASSERT_EQ(out.size(), 50u);
    // The RMS of a sine is its amplitude over the root of two: 0.3 * 32767 is about 9830, so about
    // 6951 is expected and 5451 to 8451 passes.
    EXPECT_NEAR(out.back().rms(), 0.3 * 32767 / std::sqrt(2.0), 1500.0);
    // A lost packet is concealed; garbage is refused without a crash.
    EXPECT_TRUE(decoder->decode(nullptr, 0, out));
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff};
    out.clear();
    decoder->decode(garbage, sizeof garbage, out);
}

TEST(OpusCodec, RefusesFramesOfAnotherLayout)
{
    auto encoder = OpusAudioEncoder::create({});
    std::vector<std::uint8_t> packet;
    // 160 samples at 16 kHz last 10 ms too, so it is the rate that is refused and not the
    // duration.
    EXPECT_FALSE(encoder->encode(AudioFrame::silence(16000, 1, 160), packet));
    // 20 ms of samples under a 10 ms header would make a packet on its own.
    auto torn = AudioFrame::silence(48000, 1, 480);
    torn.samples.resize(960);
    EXPECT_FALSE(encoder->encode(torn, packet)) << "samples that do not match the frame's header";
    // Three channels: an Opus encoder takes one or two.
    EXPECT_FALSE(OpusAudioEncoder::create({48000, 3, 32000, true, false, 20}));
}

// The parameter is the codec name handed to the encoder and decoder factories.
class VideoCodecRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(VideoCodecRoundTrip, KeyFrameFirstAndOnRequestAndPictureKept)
{
    auto encoderFactory = createBuiltinVideoEncoderFactory();
    auto decoderFactory = createBuiltinVideoDecoderFactory();
    auto encoder = encoderFactory->createVideoEncoder({GetParam(), {}});
    auto decoder = decoderFactory->createVideoDecoder({GetParam(), {}});
    ASSERT_TRUE(encoder && decoder);
    Collect collect;
    VideoEncoderSettings settings;
    settings.width = 320;
    settings.height = 240;
    ASSERT_EQ(encoder->initEncode(settings), codec_result::kOk);
    encoder->registerEncodeCompleteCallback(&collect);
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&collect);

    for (int i = 0; i < 10; ++i) encoder->encode(TestPattern::movingBar(320, 240, i, i * 33333), i == 6);
    // Leaves room for an encoder that skips up to two of the ten pictures, and makes the index 1
    // below valid.
    ASSERT_GE(collect.encoded.size(), 8u);
    EXPECT_EQ(collect.encoded.front().frameType, VideoFrameType::Key);
    EXPECT_EQ(collect.encoded[1].frameType, VideoFrameType::Delta);
    int keys = 0;
    // The comparison adds 0 or 1. An exact total of two also rules out key frames that nobody
    // asked for.
    for (const auto& e : collect.encoded) keys += e.frameType == VideoFrameType::Key;
    EXPECT_EQ(keys, 2) << "one at the start, one on request";

    // A delta frame before any key frame is refused.
    EXPECT_LT(decoder->decode(collect.encoded[1], false), 0);
    // The refusal must leave the decoder usable: the same delta frame is decoded again here, this
    // time after its key frame.
    for (const auto& e : collect.encoded) decoder->decode(e, false);
    ASSERT_FALSE(collect.decoded.empty());
    const auto& last = collect.decoded.back();
    EXPECT_EQ(last.width(), 320);
    EXPECT_EQ(last.height(), 240);
    // The last picture pushed was number 9. Measuring the source with the same findBar leaves
    // coding loss as the difference, and two pixels are allowed for it.
    const int expected = TestPattern::findBar(*TestPattern::movingBar(320, 240, 9, 0).buffer);
    EXPECT_NEAR(TestPattern::findBar(*last.buffer), expected, 2);

    // Garbage after a key frame is refused, never a crash.
    EncodedImage junk;
    junk.frameType = VideoFrameType::Delta;
    // A fixed seed gives the same 2000 bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) junk.data.push_back(static_cast<std::uint8_t>(rng()));
    decoder->decode(junk, false);
    // A frame without a picture is an error even on an encoder that is set up and has coded
    // frames.
    EXPECT_EQ(encoder->encode(VideoFrame{}, false), codec_result::kErrParameter);
}

// Covers the TEST_P cases further down as well, since GoogleTest joins cases and parameters when
// the program starts.
INSTANTIATE_TEST_SUITE_P(BuiltinCodecs, VideoCodecRoundTrip, ::testing::Values("VP8", "H264"));

TEST(VideoCodec, RefusesBadSettings)
{
    auto factory = createBuiltinVideoEncoderFactory();
    for (const char* name : {"VP8", "H264"}) {
        auto encoder = factory->createVideoEncoder({name, {}});
        VideoEncoderSettings settings;
        // No width or height was set. The failed set-up must leave the encoder unusable, which the
        // next check sees as kUninitialized.
        EXPECT_EQ(encoder->initEncode(settings), codec_result::kErrParameter) << name;
        EXPECT_EQ(encoder->encode(TestPattern::movingBar(64, 64, 0, 0), false), codec_result::kUninitialized) << name;
    }
    EXPECT_FALSE(factory->createVideoEncoder({"AV1", {}}));
}

// Odd and tiny picture sizes (I420 chroma rounds up). VP8 keeps every size; OpenH264
// codes even sizes of 16 and more: an odd size loses its last column or row, a smaller
// one is refused at set-up instead of failing every frame.
TEST_P(VideoCodecRoundTrip, OddAndTinyPictureSizes)
{
    const bool h264 = GetParam() == "H264";
    // Both sides odd, odd height alone, odd width at H.264's smallest height, one side below 16,
    // and the two smallest pictures.
    const struct {
        int width, height;
    } sizes[] = {{321, 241}, {640, 361}, {17, 16}, {15, 64}, {2, 2}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({GetParam(), {}});
        auto decoder = createBuiltinVideoDecoderFactory()->createVideoDecoder({GetParam(), {}});
        Collect collect;
        VideoEncoderSettings settings;
        settings.width = size.width;
        settings.height = size.height;
        if (h264 && (size.width < 16 || size.height < 16)) {
            EXPECT_EQ(encoder->initEncode(settings), codec_result::kErrParameter);
            continue;
        }
        ASSERT_EQ(encoder->initEncode(settings), codec_result::kOk);
        encoder->registerEncodeCompleteCallback(&collect);
        ASSERT_TRUE(decoder->configure(1));
        decoder->registerDecodeCompleteCallback(&collect);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(encoder->encode(TestPattern::movingBar(size.width, size.height, i, i * 33333), false), 0);
        ASSERT_FALSE(collect.encoded.empty());
        for (const auto& e : collect.encoded) decoder->decode(e, false);
        ASSERT_FALSE(collect.decoded.empty());
        // Clearing the lowest bit rounds down to even: 321x241 becomes 320x240 and 17x16 becomes
        // 16x16.
        const int width = h264 ? size.width & ~1 : size.width;
        const int height = h264 ? size.height & ~1 : size.height;
        EXPECT_EQ(collect.encoded.back().width, width);
        EXPECT_EQ(collect.encoded.back().height, height);
        EXPECT_EQ(collect.decoded.back().width(), width);
        EXPECT_EQ(collect.decoded.back().height(), height);
    }
}

// A shared screen is coded as screen content and a camera as camera video: the same pictures
// code differently by the setting alone, while the same setting codes them alike.
TEST_P(VideoCodecRoundTrip, ScreenContentIsCodedAsSuch)
{
    // Text-like content: dark strokes on white that scroll and gain a glyph each frame.
    std::vector<std::uint8_t> page(640 * 720, 235);
    std::mt19937 rng(11);
    // Three cells in four get a stroke. The last cell starts at x = 626 and the shift adds at most
    // 3, so each dark pixel stays inside its 640-pixel row.
    for (int y = 8; y + 10 < 720; y += 16)
        for (int x = 8; x < 632; x += 6)
            if (rng() % 4)
                for (int k = 0; k < 10; ++k) page[(y + k) * 640 + x + rng() % 4] = 16;
    auto code = [&](bool screencast) {
        auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({GetParam(), {}});
        Collect collect;
        VideoEncoderSettings settings;
        settings.width = 640;
        settings.height = 360;
        settings.startBitrateKbps = 300;
        settings.screencast = screencast;
        EXPECT_EQ(encoder->initEncode(settings), codec_result::kOk);
        encoder->registerEncodeCompleteCallback(&collect);
        for (int i = 0; i < 20; ++i) {
            auto picture = I420Buffer::create(640, 360);
            // One fill covers U and V, which lie one after the other: 345600 bytes in all less
            // 230400 of luma leaves two planes of 57600. 128 is neutral, so the picture is grey.
            std::memset(picture->mutableDataU(), 128, picture->sizeBytes() - 640 * 360);
            // The window moves down 8 rows a frame. Frame 19 starts at row 152 and ends before row
            // 512, within the page's 720.
            for (int y = 0; y < 360; ++y)
                std::memcpy(picture->mutableDataY() + y * 640, page.data() + (y + i * 8) * 640, 640);
            // A dark dash of six pixels on row 40 that moves 8 pixels right each frame, from x =
            // 20 to x = 172.
            std::memset(picture->mutableDataY() + 40 * 640 + 20 + i * 8, 16, 6);
            VideoFrame frame;
            frame.buffer = picture;
            frame.timestampUs = i * 100000;
            encoder->encode(frame, false);
        }
        std::vector<std::uint8_t> stream;
        for (const auto& e : collect.encoded) stream.insert(stream.end(), e.data.begin(), e.data.end());
        return stream;
    };
    const auto camera = code(false);
    ASSERT_FALSE(camera.empty());
    // The comparison below depends on this: if equal settings gave different bytes, a difference
    // between share and camera would prove nothing.
    ASSERT_EQ(code(false), camera) << "the encoder is not deterministic here";
    EXPECT_NE(code(true), camera) << "a share is coded as camera video";
}

// Hard content at the bitrate a meeting gives (720p noise that pans, 1.5 Mbit/s): every
// frame comes out coded, the bitrate held by the quantiser rather than by skipped frames,
// and the stream near its target.
TEST_P(VideoCodecRoundTrip, CodesEveryFrameOfHardContentNearTheTarget)
{
    auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({GetParam(), {}});
    ASSERT_TRUE(encoder);
    Collect collect;
    VideoEncoderSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.startBitrateKbps = 1500;
    ASSERT_EQ(encoder->initEncode(settings), codec_result::kOk);
    encoder->registerEncodeCompleteCallback(&collect);
    // Rows are 2048 wide so that a 1280-pixel window can pan over them: 4 pixels a frame reach
    // offset 476 at frame 119, and 476 + 1280 is still inside the row.
    std::vector<std::uint8_t> noise(2048 * 720);
    std::mt19937 rng(3);
    for (auto& v : noise) v = static_cast<std::uint8_t>(20 + rng() % 40);
    const int frames = 120;
    for (int i = 0; i < frames; ++i) {
        auto picture = I420Buffer::create(1280, 720);
        std::memset(picture->mutableDataU(), 128, picture->sizeBytes() - 1280 * 720);
        for (int y = 0; y < 720; ++y)
            std::memcpy(picture->mutableDataY() + y * 1280, noise.data() + y * 2048 + (i * 4) % 512, 1280);
        VideoFrame frame;
        frame.buffer = picture;
        frame.timestampUs = i * 33333;
        encoder->encode(frame, false);
    }
    EXPECT_EQ(collect.encoded.size(), static_cast<std::size_t>(frames)) << "no frame skipped";
    // The second two seconds: the rate control has paid back the first key frame.
    std::size_t bytes = 0;
    for (std::size_t i = frames / 2; i < collect.encoded.size(); ++i) bytes += collect.encoded[i].data.size();
    // 60 frames at 30 a second last 2 s, so 375000 bytes are exactly 1500 kbit/s. The 15 percent
    // margin accepts 1275 to 1725.
    const double kbps = bytes * 8.0 / 1000.0 / ((frames / 2) / 30.0);
    EXPECT_NEAR(kbps, 1500, 1500 * 0.15);
}
