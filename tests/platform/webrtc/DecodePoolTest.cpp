/*
 * Checks the picture buffer pool on its own, then under the H.264 and VP8 decoders that write into
 * it. Streams are made on the spot: encodedStream runs generated pictures through a built-in
 * encoder, and the tests feed the result to a decoder whose callback is a Collect. Collect keeps
 * the decoded frames, and with them their buffers, and notes a checksum at delivery, so a test can
 * tell later whether a held picture changed. Frames still collected count as holders, so the
 * decoder tests clear them before they judge the pool's outstanding count.
 */
#include "platform/media/I420BufferPool.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264DecoderImpl.h"
#include "platform/webrtc/FfmpegVp8Decoder.h"
#include "platform/webrtc/VideoCodec.h"

#include <gtest/gtest.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstring>
#include <set>

using namespace zuv::webrtc;
using namespace zuv::media;

namespace {

// A layout roomier than its picture: strides go up to the next multiple of 64 and spare rows are
// added below. For 320x240 the luma stride stays 320, the chroma width 160 gets stride 192, and
// there are 242 luma and 121 chroma rows.
I420Buffer::Layout padded(int width, int height)
{
    // Halves round up, so the last odd column or row still has its chroma sample: 17x9 gives 9x5.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    return {width, height, (width + 63) / 64 * 64, (cw + 63) / 64 * 64, height + 2, ch + 1};
}

// Only visible pixels count; the padding beside and below them is no part of the picture.
// Multiplying the sum before each byte is added makes the order matter, so moved pixels show as
// well as changed ones. Unsigned overflow simply wraps.
std::uint64_t checksum(const I420Buffer& b)
{
    std::uint64_t sum = 0;
    auto plane = [&](const std::uint8_t* p, int stride, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sum = sum * 31 + p[std::size_t(y) * stride + x];
    };
    plane(b.dataY(), b.strideY(), b.width(), b.height());
    plane(b.dataU(), b.strideU(), b.chromaWidth(), b.chromaHeight());
    plane(b.dataV(), b.strideV(), b.chromaWidth(), b.chromaHeight());
    return sum;
}

// Serves as the callback of an encoder or of a decoder. Entry i of sums belongs to entry i of
// decoded until a test clears one of the two.
struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const VideoFrame& frame, int) override
    {
        // The stored frame keeps its buffer held. The checksum has to be taken now, before the
        // decoder goes on, since it is the record that later contents are compared with.
        decoded.push_back(frame);
        sums.push_back(checksum(*frame.buffer));
    }
    std::vector<EncodedImage> encoded;
    std::vector<VideoFrame> decoded;
    std::vector<std::uint64_t> sums;
};

// Each call uses a new encoder, so the stream starts with a key frame of its own and can be fed to
// a decoder that has just worked at another size.
std::vector<EncodedImage> encodedStream(const char* codec, int width, int height, int frames)
{
    auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({codec, {}});
    Collect collect;
    VideoEncoderSettings settings;
    settings.width = width;
    settings.height = height;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(encoder->initEncode(settings), codec_result::kOk);
    encoder->registerEncodeCompleteCallback(&collect);
    // The bar's argument grows by 7 with each picture, so neighbouring pictures differ and a
    // buffer written over shows up in its checksum.
    for (int i = 0; i < frames; ++i) encoder->encode(TestPattern::movingBar(width, height, i * 7, i * 33333), false);
    return collect.encoded;
}

}  // namespace

TEST(I420BufferPool, ABufferComesBackOnlyWhenItsLastHolderLetsGo)
{
    I420BufferPool pool;
    const auto layout = padded(320, 240);
    auto first = pool.acquire(layout);
    ASSERT_TRUE(first);
    // A plain address does not hold the buffer; it only serves to recognise it later.
    const I420Buffer* firstAddress = first.get();
    std::shared_ptr<const I420Buffer> shown = first;  // a frame still on screen
    first.reset();
    EXPECT_EQ(pool.outstanding(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
    // This one stays held to the end of the test, so once the first buffer returns it is the only
    // free one and the next acquire has just one candidate.
    auto second = pool.acquire(layout);
    EXPECT_NE(second.get(), firstAddress) << "handed out again while a frame holds it";
    shown.reset();
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_EQ(pool.acquire(layout).get(), firstAddress) << "a free buffer is used again";
}

TEST(I420BufferPool, OddSizesAndLayoutChanges)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {17, 9}, {321, 241}, {1366, 767}};
    // On the heap so that the test can destroy the pool while a buffer from it is still held.
    auto pool = std::make_unique<I420BufferPool>();
    // Carries the buffer of one size into the round of the next, where it is the one with the
    // outdated layout.
    std::shared_ptr<I420Buffer> kept;
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto layout = padded(size.width, size.height);
        auto b = pool->acquire(layout);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width(), size.width);
        EXPECT_EQ(b->chromaWidth(), (size.width + 1) / 2);
        EXPECT_EQ(b->chromaHeight(), (size.height + 1) / 2);
        for (const std::uint8_t* p : {b->dataY(), b->dataU(), b->dataV()})
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % I420Buffer::kPlaneAlignment, 0u);
        // Every row of every plane, and the spare bytes after it, are ours to write.
        std::memset(b->mutableDataY(), 1, std::size_t(b->strideY()) * layout.rowsY + 64);
        std::memset(b->mutableDataU(), 2, std::size_t(b->strideU()) * layout.rowsUV + 64);
        std::memset(b->mutableDataV(), 3, std::size_t(b->strideV()) * layout.rowsUV + 64);
        // Read after the later planes were filled: a chroma plane that began too early would have
        // replaced this 1 with its own 2 or 3.
        EXPECT_EQ(b->dataY()[std::size_t(b->strideY()) * layout.rowsY - 1], 1);
        EXPECT_EQ(b->dataU()[std::size_t(b->strideU()) * layout.rowsUV - 1], 2);
        EXPECT_TRUE(b->setVisibleSize(size.width, size.height));
        // The limit is the layout's width, not its stride: at 17x9 a width of 18 would fit the
        // 64-byte stride and is still refused.
        EXPECT_FALSE(b->setVisibleSize(size.width + 1, size.height));
        // One of the old size still out when the size changes: freed, not pooled, on its return.
        if (kept) {
            EXPECT_EQ(pool->freeCount(), 0u);
        }
        kept.reset();
        EXPECT_EQ(pool->freeCount(), 0u) << "a buffer of the old layout came back to the pool";
        kept = std::move(b);
    }
    // A layout that cannot hold a picture yields a null pointer: here the width is zero.
    EXPECT_FALSE(pool->acquire({0, 1, 64, 64, 1, 1}));
    EXPECT_FALSE(pool->acquire({64, 64, 32, 32, 64, 32})) << "strides shorter than a row";
    pool.reset();
    kept.reset();  // the pool went first
}

// Both decoders write straight into pooled buffers: a picture handed on stays as it was while
// a frame holds it, even as FFmpeg drops it as a reference and decodes on.
struct PooledDecoder {
    const char* codec;
    std::pair<int, int> oddSize;  // OpenH264 codes even sizes only
};

// Runs each test once per codec and gives it the decoder and that decoder's own pool.
class DecoderPool : public ::testing::TestWithParam<PooledDecoder> {
protected:
    std::unique_ptr<VideoDecoder> make() const
    {
        return createBuiltinVideoDecoderFactory()->createVideoDecoder({GetParam().codec, {}});
    }
    // The pool is reached through the concrete decoder class. A decoder of neither type makes the
    // reference cast throw std::bad_cast, which fails the test.
    static const I420BufferPool& poolOf(VideoDecoder& decoder)
    {
        if (auto* h264 = dynamic_cast<H264DecoderImpl*>(&decoder)) return h264->pool();
        return dynamic_cast<FfmpegVp8Decoder&>(decoder).pool();
    }
};

TEST_P(DecoderPool, PicturesHandedOnAreNeverWrittenOver)
{
    auto decoder = make();
    Collect collect;
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&collect);
    // One decoder takes both sizes in turn, and the frames of the first are still held while it
    // switches to the second.
    for (const auto& [w, h] : {std::pair{320, 240}, GetParam().oddSize}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (const auto& e : encodedStream(GetParam().codec, w, h, 24))
            EXPECT_EQ(decoder->decode(e, false), codec_result::kOk);
        ASSERT_FALSE(collect.decoded.empty());
        EXPECT_EQ(collect.decoded.back().width(), w);
        EXPECT_EQ(collect.decoded.back().height(), h);
        // The spare rows tell where the picture was written: a layout with more rows than the
        // picture is high is one the decoder asked for to work in.
        EXPECT_GT(collect.decoded.back().buffer->layout().rowsY, h) << "decoded in place, not copied";
    }
    ASSERT_EQ(collect.decoded.size(), 48u);
    // With all 48 frames held at once, no two may share a buffer, so the set must end up as large
    // as the list.
    std::set<const I420Buffer*> distinct;
    for (std::size_t i = 0; i < collect.decoded.size(); ++i) {
        distinct.insert(collect.decoded[i].buffer.get());
        EXPECT_EQ(checksum(*collect.decoded[i].buffer), collect.sums[i]) << "picture " << i << " written over";
    }
    EXPECT_EQ(distinct.size(), collect.decoded.size());
    collect.decoded.clear();
    // Our own holders are gone after the clear, so whatever is still out belongs to the decoder.
    EXPECT_LE(poolOf(*decoder).outstanding(), 4u) << "only FFmpeg's references are left";
    // Shown one at a time, the pictures take turns in the same few buffers.
    std::set<const I420Buffer*> used;
    for (const auto& e : encodedStream(GetParam().codec, 320, 240, 24)) {
        decoder->decode(e, false);
        for (const auto& f : collect.decoded) used.insert(f.buffer.get());
        collect.decoded.clear();
    }
    EXPECT_LE(used.size(), 6u) << "a new buffer for each picture although free ones were there";
    // Releasing the decoder must drop its references too, while its pool can still be asked for
    // the count.
    decoder->release();
    EXPECT_EQ(poolOf(*decoder).outstanding(), 0u);
}

TEST_P(DecoderPool, DamagedInputGivesEveryBufferBack)
{
    auto decoder = make();
    Collect collect;
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&collect);
    const auto stream = encodedStream(GetParam().codec, 320, 240, 12);
    // A fixed seed makes the damage the same on each run, so a failure can be repeated.
    std::uint32_t x = 7;
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < stream.size(); ++i) {
            // A copy, so the stream itself stays whole and each round begins again with an
            // undamaged key frame.
            EncodedImage e = stream[i];
            // Of the 12 pictures, numbers 3, 6 and 9 are hit. The size check keeps the remainder
            // below from dividing by zero.
            if (i > 0 && i % 3 == 0 && e.data.size() > 16) {
                for (int k = 0; k < 12; ++k) {
                    x = x * 1664525u + 1013904223u;
                    // The first 8 bytes are spared. In a picture of 100 bytes the first step gives
                    // x = 1025555898, so byte 8 + 66 = 74 is changed with the mask 61.
                    e.data[8 + x % (e.data.size() - 8)] ^= std::uint8_t(x >> 24);
                }
                // Odd rounds also cut the picture to half its length, so truncated input is
                // covered as well as altered input.
                if (round % 2) e.data.resize(e.data.size() / 2);
            }
            // The result is ignored because damaged pictures may well fail; only the buffers
            // matter here.
            decoder->decode(e, false);
        }
        collect.decoded.clear();
        // A loss of a single buffer per round would pass this bound well before the 40 rounds are
        // over; smaller losses show in the final count.
        ASSERT_LE(poolOf(*decoder).outstanding(), 20u) << "buffers lost on FFmpeg's error path";
    }
    decoder->release();
    EXPECT_EQ(poolOf(*decoder).outstanding(), 0u);
}

// A peer's picture larger than any we show (a broken or forged stream) is dropped before a
// buffer is taken for it; the stream decodes again from its next key frame of a sound size.
TEST_P(DecoderPool, PicturesLargerThanWeShowAreDropped)
{
    auto decoder = make();
    Collect collect;
    ASSERT_TRUE(decoder->configure(1));
    decoder->registerDecodeCompleteCallback(&collect);
    // The first two cases exceed the limit in one direction each, and 8192 is still accepted. The
    // refused sizes must come first: after a good picture the decoder may keep references, and the
    // check for zero outstanding buffers would no longer tell anything.
    const struct {
        int width, height;
        bool decoded;
    } cases[] = {{8208, 16, false}, {16, 8208, false}, {8192, 16, true}, {5120, 16, true}, {320, 240, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto stream = encodedStream(GetParam().codec, c.width, c.height, 2);
        // Makes sure the encoder managed this size, since an empty stream would pass the refused
        // cases without testing them.
        ASSERT_EQ(stream.size(), 2u);
        collect.decoded.clear();
        for (const auto& e : stream) decoder->decode(e, false);
        if (c.decoded) {
            ASSERT_EQ(collect.decoded.size(), 2u);
            EXPECT_EQ(collect.decoded.back().width(), c.width);
        } else {
            EXPECT_TRUE(collect.decoded.empty());
            EXPECT_EQ(poolOf(*decoder).outstanding(), 0u) << "a buffer was taken for the picture";
        }
    }
}

// The codec name becomes the suffix of each test's name; GoogleTest wants these suffixes unique
// and free of punctuation.
INSTANTIATE_TEST_SUITE_P(FfmpegDecoders, DecoderPool,
                         ::testing::Values(PooledDecoder{"H264", {642, 362}}, PooledDecoder{"VP8", {641, 361}}),
                         [](const auto& info) { return std::string(info.param.codec); });

// VP8's decoding is exact: every picture, at odd sizes too and after a key frame that changes
// the size, is the one libvpx's own decoder makes of the same stream.
TEST(Vp8Decoder, PicturesAreLibvpxsOwn)
{
    FfmpegVp8Decoder decoder;
    Collect collect;
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&collect);
    vpx_codec_ctx_t reference{};
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    ASSERT_EQ(vpx_codec_dec_init(&reference, vpx_codec_vp8_dx(), &config, 0), VPX_CODEC_OK);
    int compared = 0;
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{641, 361}, std::pair{97, 33}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (const auto& e : encodedStream("VP8", w, h, 20)) {
            // Emptied before each picture, so the count of one below proves that this very input
            // produced a picture at once.
            collect.decoded.clear();
            ASSERT_EQ(decoder.decode(e, false), codec_result::kOk);
            ASSERT_EQ(collect.decoded.size(), 1u);
            ASSERT_EQ(vpx_codec_decode(&reference, e.data.data(), static_cast<unsigned>(e.data.size()), nullptr, 0),
                      VPX_CODEC_OK);
            // A null iterator asks for the first picture of the last decode call. The image
            // belongs to the libvpx context, so it is compared before the next decode.
            vpx_codec_iter_t iter = nullptr;
            const vpx_image_t* out = vpx_codec_get_frame(&reference, &iter);
            ASSERT_TRUE(out);
            const I420Buffer& ours = *collect.decoded[0].buffer;
            ASSERT_EQ(ours.width(), static_cast<int>(out->d_w));
            ASSERT_EQ(ours.height(), static_cast<int>(out->d_h));
            // Compares row by row and only over the visible width, as the two decoders may use
            // different strides and leave different bytes in the padding.
            auto same = [](const std::uint8_t* a, int strideA, const std::uint8_t* b, int strideB, int width, int rows) {
                for (int y = 0; y < rows; ++y)
                    if (std::memcmp(a + std::size_t(y) * strideA, b + std::size_t(y) * strideB, std::size_t(width)) != 0)
                        return false;
                return true;
            };
            EXPECT_TRUE(same(ours.dataY(), ours.strideY(), out->planes[0], out->stride[0], w, h)) << "picture " << compared;
            EXPECT_TRUE(same(ours.dataU(), ours.strideU(), out->planes[1], out->stride[1], ours.chromaWidth(),
                             ours.chromaHeight()));
            EXPECT_TRUE(same(ours.dataV(), ours.strideV(), out->planes[2], out->stride[2], ours.chromaWidth(),
                             ours.chromaHeight()));
            ++compared;
        }
    }
    // Three sizes of 20 pictures each: the total proves that no stream came out short and left the
    // loop with little to compare.
    EXPECT_EQ(compared, 60);
    vpx_codec_destroy(&reference);
}
