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
