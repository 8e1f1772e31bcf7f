#include "platform/webrtc/internal/ReceiveStreams.h"

#include <gtest/gtest.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

// Depayloaded H.264 that never closes its picture (one time stamp, no marker) is
// dropped at a bound and a key frame asked for, instead of growing without end.
TEST(VideoReceiveStream, EndlessPictureIsDroppedAtABound)
{
    gst_init(nullptr, nullptr);
    auto track = std::make_shared<RemoteVideoTrack>("t");
    int requests = 0;
    VideoReceiveStream stream(track, createBuiltinVideoDecoderFactory()->createVideoDecoder({"H264", {}}), true,
                              [&] { ++requests; });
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
