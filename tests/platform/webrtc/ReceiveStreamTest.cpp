#include <gtest/gtest.h>

#include "platform/webrtc/internal/ReceiveStreams.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

// Depayloaded H.264 that never closes its picture (one time stamp, no marker) is
// dropped at a bound and a key frame asked for, instead of growing without end.
TEST(VideoReceiveStream, EndlessPictureIsDroppedAtABound)
{
    gst_init(nullptr, nullptr);
    auto track = std::make_shared<RemoteVideoTrack>("t");
    int requests = 0;
    VideoReceiveStream stream(track, createBuiltinVideoDecoderFactory()->createVideoDecoder({"H264", {}}),
                              true, [&] { ++requests; });
    const std::size_t chunk = 64 * 1024;
    for (int i = 0; i < 200; ++i) {  // 12.5 MiB under one time stamp
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, chunk, nullptr);
        gst_buffer_memset(buffer, 0, 0, chunk);
        GST_BUFFER_PTS(buffer) = GST_SECOND;
        stream.onBuffer(buffer);
        gst_buffer_unref(buffer);
    }
    EXPECT_EQ(stream.counters().decodeErrors.load(), 1u);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(stream.counters().framesReceived.load(), 0u) << "nothing reached the decoder";
}

// H.264 slices of one picture reach the decoder as one access unit whatever decoder runs
// (a wrapper that names another implementation included).
TEST(VideoReceiveStream, H264SlicesAreJoinedForAnyDecoder)
{
    struct Counting : VideoDecoder {
        bool configure(int) override { return true; }
        int registerDecodeCompleteCallback(DecodedImageCallback*) override { return 0; }
        int decode(const EncodedImage& image, bool) override
        {
            sizes.push_back(image.data.size());
            return 0;
        }
        int release() override { return 0; }
        std::string implementationName() const override { return "Wrapped"; }
        std::vector<std::size_t> sizes;
    };
    gst_init(nullptr, nullptr);
    auto decoder = std::make_unique<Counting>();
    auto* counting = decoder.get();
    VideoReceiveStream stream(std::make_shared<RemoteVideoTrack>("t"), std::move(decoder), true, [] {});
    for (int slice = 0; slice < 3; ++slice) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 100, nullptr);
        gst_buffer_memset(buffer, 0, 0, 100);
        GST_BUFFER_PTS(buffer) = GST_SECOND;
        if (slice == 2) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_MARKER);
        stream.onBuffer(buffer);
        gst_buffer_unref(buffer);
    }
    EXPECT_EQ(counting->sizes, std::vector<std::size_t>{300});
}

// A recording's key-frame request is asked again, a second of pictures apart, until a key
// frame comes: the first one may be dropped by the server between (it spaces requests out).
TEST(VideoReceiveStream, ARecordingsKeyFrameRequestIsRepeatedUntilOneComes)
{
    struct Decoder : VideoDecoder {
        bool configure(int) override { return true; }
        int registerDecodeCompleteCallback(DecodedImageCallback*) override { return 0; }
        int decode(const EncodedImage&, bool) override { return 0; }
        int release() override { return 0; }
        std::string implementationName() const override { return "Plain"; }
    };
    // Asks once, at the first delta picture, as the recorder does for a new stream.
    struct Recorder : VideoTapObserver {
        void onTapAdded(VideoStreamTap&) override {}
        void onTapRemoved(VideoStreamTap&) override {}
        void onTapFrame(VideoStreamTap& tap, const EncodedImage& image) override
        {
            if (!asked && image.frameType == VideoFrameType::Delta) tap.requestKeyFrame();
            asked = true;
        }
        bool asked = false;
    };
    gst_init(nullptr, nullptr);
    setVideoTapObserver(std::make_shared<Recorder>());
    int requests = 0;
    {
        VideoReceiveStream stream(std::make_shared<RemoteVideoTrack>("t"), std::make_unique<Decoder>(), false,
                                  [&] { ++requests; });
        auto picture = [&](int index, bool key) {
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 100, nullptr);
            gst_buffer_memset(buffer, 0, 0, 100);
            GST_BUFFER_PTS(buffer) = index * GST_SECOND / 30;
            if (!key) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
            stream.onBuffer(buffer);
            gst_buffer_unref(buffer);
        };
        for (int i = 0; i < 75; ++i) picture(i, false);  // 2.5 s without an answer
        EXPECT_EQ(requests, 3) << "asked at 0 s, again at 1 s and at 2 s";
        picture(75, true);
        for (int i = 76; i < 150; ++i) picture(i, false);
        EXPECT_EQ(requests, 3) << "the key frame came: nothing more is asked";
    }
    setVideoTapObserver(nullptr);
}

// What a stream's first packet says of its picture: only the start of a key frame can be decoded
// on its own.
TEST(VideoReceiveStream, FirstPacketStartsAKeyFrameOnlyAtAKeyFramesStart)
{
    struct Case {
        const char* what;
        bool h264;
        std::vector<std::uint8_t> payload;
        bool key;
    };
    const Case cases[] = {
        {"VP8 key frame, bare descriptor", false, {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a}, true},
        {"VP8 delta frame", false, {0x10, 0x51, 0x01, 0x00}, false},
        {"VP8 key frame's later packet", false, {0x00, 0x50, 0x01, 0x00}, false},
        {"VP8 key frame's second partition", false, {0x11, 0x50, 0x01, 0x00}, false},
        {"VP8 key frame, 15-bit picture id", false, {0x90, 0x80, 0x81, 0x23, 0x50, 0x01}, true},
        {"VP8 delta frame, 15-bit picture id", false, {0x90, 0x80, 0x81, 0x23, 0x51, 0x01}, false},
        {"VP8 key frame, 7-bit id, TL0PICIDX and TID", false, {0x90, 0xe0, 0x12, 0x07, 0x40, 0x50}, true},
        {"VP8 descriptor cut short", false, {0x90, 0x80, 0x81}, false},
        {"VP8 extension byte missing", false, {0x90}, false},
        {"empty", false, {}, false},
        {"H.264 IDR slice", true, {0x65, 0x88}, true},
        {"H.264 sequence parameter set", true, {0x67, 0x42, 0xc0, 0x1f}, true},
        {"H.264 non-IDR slice", true, {0x41, 0x9a}, false},
        {"H.264 STAP-A with SPS and PPS", true, {0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x02, 0x68, 0xce}, true},
        {"H.264 STAP-A of SEI and a slice", true, {0x78, 0x00, 0x01, 0x06, 0x00, 0x02, 0x41, 0x9a}, false},
        {"H.264 STAP-A whose unit overruns it", true, {0x78, 0x00, 0x09, 0x67, 0x42}, false},
        {"H.264 FU-A start of an IDR slice", true, {0x7c, 0x85, 0x88}, true},
        {"H.264 FU-A middle of an IDR slice", true, {0x7c, 0x05, 0x88}, false},
        {"H.264 FU-A start of a non-IDR slice", true, {0x7c, 0x81, 0x9a}, false},
        {"H.264 FU-A header cut short", true, {0x7c}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtpPayloadStartsKeyFrame(c.h264, c.payload.data(), c.payload.size()), c.key) << c.what;

    // A stream that starts inside a picture asks for a key frame at once; one that starts with
    // a key frame does not.
    gst_init(nullptr, nullptr);
    for (const bool startsWithKey : {false, true}) {
        int requests = 0;
        VideoReceiveStream stream(std::make_shared<RemoteVideoTrack>("t"),
                                  createBuiltinVideoDecoderFactory()->createVideoDecoder({"VP8", {}}), false,
                                  [&] { ++requests; });
        const std::vector<std::uint8_t> first = startsWithKey ? cases[0].payload : cases[1].payload;
        stream.onFirstPacket(first.data(), first.size());
        EXPECT_EQ(requests, startsWithKey ? 0 : 1) << (startsWithKey ? "key first" : "delta first");
        EXPECT_EQ(stream.counters().keyFrameRequestsSent.load(), startsWithKey ? 0u : 1u);
    }
}
