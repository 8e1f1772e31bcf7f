#include <gtest/gtest.h>

#include <thread>

#include "rtc/sdk/api/ZRTCStream.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;

// A subscription's answer hands a remote stream its native stream again on the conference
// client's thread, while a canvas attaches its view to the same stream on the engine's queue;
// the media stream arrived in between, so both store it. Run under ThreadSanitizer.
TEST(ZRTCStreamThreadsTest, SubscriptionRebindWhileAViewAttaches)
{
    struct Sink final : zuv::media::VideoSinkInterface {
        void onFrame(const zuv::media::VideoFrame&) override {}
    };
    for (int round = 0; round < 50; ++round) {
        auto native = std::make_shared<base::RemoteStream>("m1", "owner");
        auto stream = ZRTCRemoteStream::initWithNativeStream(native);  // as the event bridge makes it
        auto media = zuv::webrtc::MediaStream::create("label");
        native->MediaStream(media);  // the subscription's media came
        Sink sink;
        std::thread rebind([&] { stream->setNativeStream(native); });
        stream->attach(&sink);
        rebind.join();
        EXPECT_EQ(stream->mediaStream(), media);
        EXPECT_EQ(media.use_count(), 3) << "held once by the native stream, the stream object and here";
        stream->detach(&sink);
    }
}

// The main canvas is bound to a remote stream on the engine's queue before the stream's media
// came, while the subscription's media arrives on the conference client's queue. Run under
// ThreadSanitizer.
TEST(ZRTCStreamThreadsTest, MediaArrivesWhileAViewAttaches)
{
    struct Sink final : zuv::media::VideoSinkInterface {
        void onFrame(const zuv::media::VideoFrame&) override {}
    };
    for (int round = 0; round < 50; ++round) {
        auto native = std::make_shared<base::RemoteStream>("m1", "owner");
        auto stream = ZRTCRemoteStream::initWithNativeStream(native);
        auto media = zuv::webrtc::MediaStream::create("label");
        Sink sink;
        std::thread arrive([&] { native->MediaStream(media); });
        stream->attach(&sink);
        arrive.join();
        EXPECT_EQ(native->SharedMediaStream(), media);
        stream->detach(&sink);
    }
}
