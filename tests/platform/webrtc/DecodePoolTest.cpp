#include "platform/media/I420BufferPool.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264DecoderImpl.h"
#include "platform/webrtc/VpxVp8Encoder.h"
#include "platform/webrtc/VideoCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace zuv::webrtc;
using namespace zuv::media;

namespace {

I420Buffer::Layout padded(int width, int height)
{
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    return {width, height, (width + 63) / 64 * 64, (cw + 63) / 64 * 64, height + 2, ch + 1};
}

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

struct Collect : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { encoded.push_back(image); }
    void onDecoded(const VideoFrame& frame, int) override
    {
        decoded.push_back(frame);
        sums.push_back(checksum(*frame.buffer));
    }
    std::vector<EncodedImage> encoded;
    std::vector<VideoFrame> decoded;
    std::vector<std::uint64_t> sums;
};

std::vector<EncodedImage> encodedStream(const char* codec, int width, int height, int frames)
{
    auto encoder = createBuiltinVideoEncoderFactory()->createVideoEncoder({codec, {}});
    Collect collect;
    VideoEncoderSettings settings;
    settings.width = width;
    settings.height = height;
    EXPECT_EQ(encoder->initEncode(settings), codec_result::kOk);
    encoder->registerEncodeCompleteCallback(&collect);
    for (int i = 0; i < frames; ++i) encoder->encode(TestPattern::movingBar(width, height, i * 7, i * 33333), false);
    return collect.encoded;
}

std::vector<EncodedImage> h264Stream(int width, int height, int frames)
{
    return encodedStream("H264", width, height, frames);
}

}  // namespace

TEST(I420BufferPool, ABufferComesBackOnlyWhenItsLastHolderLetsGo)
{
    I420BufferPool pool;
    const auto layout = padded(320, 240);
    auto first = pool.acquire(layout);
    ASSERT_TRUE(first);
    const I420Buffer* firstAddress = first.get();
    std::shared_ptr<const I420Buffer> shown = first;  // a frame still on screen
    first.reset();
    EXPECT_EQ(pool.outstanding(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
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
    auto pool = std::make_unique<I420BufferPool>();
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
        EXPECT_EQ(b->dataY()[std::size_t(b->strideY()) * layout.rowsY - 1], 1);
        EXPECT_EQ(b->dataU()[std::size_t(b->strideU()) * layout.rowsUV - 1], 2);
        EXPECT_TRUE(b->setVisibleSize(size.width, size.height));
        EXPECT_FALSE(b->setVisibleSize(size.width + 1, size.height));
        // One of the old size still out when the size changes: freed, not pooled, on its return.
        if (kept) {
            EXPECT_EQ(pool->freeCount(), 0u);
        }
        kept.reset();
        EXPECT_EQ(pool->freeCount(), 0u) << "a buffer of the old layout came back to the pool";
        kept = std::move(b);
    }
    EXPECT_FALSE(pool->acquire({0, 1, 64, 64, 1, 1}));
    EXPECT_FALSE(pool->acquire({64, 64, 32, 32, 64, 32})) << "strides shorter than a row";
    pool.reset();
    kept.reset();  // the pool went first
}

// The decoder writes straight into pooled buffers: a picture handed on stays as it was while
// a frame holds it, even as FFmpeg drops it as a reference and decodes on.
TEST(H264DecoderPool, PicturesHandedOnAreNeverWrittenOver)
{
    H264DecoderImpl decoder;
    Collect collect;
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&collect);
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{642, 362}}) {
        for (const auto& e : h264Stream(w, h, 24)) EXPECT_EQ(decoder.decode(e, false), codec_result::kOk);
        ASSERT_FALSE(collect.decoded.empty());
        EXPECT_EQ(collect.decoded.back().width(), w);
        EXPECT_EQ(collect.decoded.back().height(), h);
        EXPECT_GT(collect.decoded.back().buffer->layout().rowsY, h) << "decoded in place, not copied";
    }
    ASSERT_EQ(collect.decoded.size(), 48u);
    std::set<const I420Buffer*> distinct;
    for (std::size_t i = 0; i < collect.decoded.size(); ++i) {
        distinct.insert(collect.decoded[i].buffer.get());
        EXPECT_EQ(checksum(*collect.decoded[i].buffer), collect.sums[i]) << "picture " << i << " written over";
    }
    EXPECT_EQ(distinct.size(), collect.decoded.size());
    collect.decoded.clear();
    EXPECT_LE(decoder.pool().outstanding(), 4u) << "only FFmpeg's references are left";
    decoder.release();
    EXPECT_EQ(decoder.pool().outstanding(), 0u);
}

TEST(H264DecoderPool, DamagedInputGivesEveryBufferBack)
{
    H264DecoderImpl decoder;
    Collect collect;
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&collect);
    const auto stream = h264Stream(320, 240, 12);
    std::uint32_t x = 7;
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < stream.size(); ++i) {
            EncodedImage e = stream[i];
            if (i > 0 && i % 3 == 0 && e.data.size() > 16) {
                for (int k = 0; k < 12; ++k) {
                    x = x * 1664525u + 1013904223u;
                    e.data[8 + x % (e.data.size() - 8)] ^= std::uint8_t(x >> 24);
                }
                if (round % 2) e.data.resize(e.data.size() / 2);
            }
            decoder.decode(e, false);
        }
        collect.decoded.clear();
        ASSERT_LE(decoder.pool().outstanding(), 20u) << "buffers lost on FFmpeg's error path";
    }
    decoder.release();
    EXPECT_EQ(decoder.pool().outstanding(), 0u);
}

// libvpx keeps its own pictures; each is copied into a pooled buffer: one still held is never
// written over, and once let go it serves again.
TEST(Vp8DecoderPool, PicturesAreCopiedIntoBuffersUsedAgainOnceLetGo)
{
    VpxVp8Decoder decoder;
    Collect collect;
    ASSERT_TRUE(decoder.configure(1));
    decoder.registerDecodeCompleteCallback(&collect);
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{641, 361}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto stream = encodedStream("VP8", w, h, 24);
        ASSERT_EQ(stream.size(), 24u);
        for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(decoder.decode(stream[i], false), codec_result::kOk);
        ASSERT_EQ(collect.decoded.size(), 12u);
        std::set<const I420Buffer*> held;
        for (std::size_t i = 0; i < collect.decoded.size(); ++i) {
            EXPECT_EQ(collect.decoded[i].width(), w);
            EXPECT_EQ(collect.decoded[i].height(), h);
            held.insert(collect.decoded[i].buffer.get());
            EXPECT_EQ(checksum(*collect.decoded[i].buffer), collect.sums[i]) << "picture " << i << " written over";
        }
        EXPECT_EQ(held.size(), 12u);
        EXPECT_EQ(decoder.pool().outstanding(), 12u);
        collect.decoded.clear();
        collect.sums.clear();
        EXPECT_EQ(decoder.pool().outstanding(), 0u);
        EXPECT_GT(decoder.pool().freeCount(), 0u) << "pictures let go do not come back";
        // Shown one at a time: the same few buffers take turns.
        std::set<const I420Buffer*> used;
        for (std::size_t i = 12; i < stream.size(); ++i) {
            EXPECT_EQ(decoder.decode(stream[i], false), codec_result::kOk);
            ASSERT_EQ(collect.decoded.size(), 1u);
            used.insert(collect.decoded.back().buffer.get());
            collect.decoded.clear();
        }
        EXPECT_EQ(used.size(), 1u);
        EXPECT_EQ(held.count(*used.begin()), 1u) << "a new buffer although free ones were there";
        collect.sums.clear();
    }
}
