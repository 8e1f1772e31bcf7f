#include "platform/webrtc/internal/SendStreams.h"
#include "platform/webrtc/internal/SteadyTime.h"
#include "platform/webrtc/internal/Tracks.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;
using namespace std::chrono_literals;

namespace {

// Codes instantly with a scripted result; can be held to stand for a slow encoder.
class ScriptedEncoder final : public VideoEncoder {
public:
    int result = codec_result::kOk;
    std::mutex m;
    std::condition_variable cv;
    int encoded = 0;
    bool held = false;
    std::vector<VideoEncoderSettings> inits;  // each set-up the sender asked for
    int initEncode(const VideoEncoderSettings& settings) override
    {
        std::lock_guard lock(m);
        inits.push_back(settings);
        return codec_result::kOk;
    }
    int registerEncodeCompleteCallback(EncodedImageCallback* c) override
    {
        callback = c;
        return codec_result::kOk;
    }
    int encode(const zuv::media::VideoFrame& frame, bool) override
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return !held; });
        ++encoded;
        cv.notify_all();
        if (result == codec_result::kOk && callback) {
            EncodedImage image;
            image.data.assign(100, 1);
            image.captureTimeUs = frame.timestampUs;
            lock.unlock();
            callback->onEncodedImage(image);
        }
        return result;
    }
    std::vector<std::pair<int, double>> rates;  // each change of rates the sender handed over
    void setRates(int bps, double fps) override
    {
        std::lock_guard lock(m);
        rates.emplace_back(bps, fps);
    }
    int release() override { return codec_result::kOk; }
    std::string implementationName() const override { return "scripted"; }
    bool waitEncoded(int n)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return encoded >= n; });
    }
    void hold(bool on)
    {
        std::lock_guard lock(m);
        held = on;
        cv.notify_all();
    }

private:
    EncodedImageCallback* callback = nullptr;
};

struct SendFixture {
    GstElement* appsrc;
    ScriptedEncoder* encoder;
    std::unique_ptr<VideoSendStream> stream;
    SendFixture()
    {
        gst_init(nullptr, nullptr);
        // Not in a pipeline: it has no clock, so every coded frame is refused.
        appsrc = gst_element_factory_make("appsrc", nullptr);
        gst_object_ref_sink(appsrc);
        auto owned = std::make_unique<ScriptedEncoder>();
        encoder = owned.get();
        NegotiatedCodec codec;
        codec.kind = MediaKind::Video;
        codec.name = "VP8";
        codec.payloadType = 96;
        stream = std::make_unique<VideoSendStream>(appsrc, std::move(owned), codec, 500000);
        stream->setSending(true);
    }
    ~SendFixture()
    {
        stream.reset();
        gst_object_unref(appsrc);
    }
    void push(std::int64_t timeUs)
    {
        zuv::media::VideoFrame frame;
        frame.buffer = picture;
        frame.timestampUs = timeUs;
        stream->onFrame(frame);
    }
    // Frames the queue has dealt with: coded, or dropped before the encoder.
    int processed()
    {
        std::lock_guard lock(encoder->m);
        return encoder->encoded + static_cast<int>(dropped(DropReason::FramerateLimit));
    }
    // One frame at a time, each dealt with before the next comes: none waits.
    void pushPaced(const std::vector<std::int64_t>& timesUs)
    {
        for (std::int64_t t : timesUs) {
            const int before = processed();
            push(t);
            for (int i = 0; i < 10000 && processed() == before; ++i) std::this_thread::sleep_for(1ms);
        }
    }
    std::uint64_t dropped(DropReason r) const { return stream->counters().dropped(r); }
    std::shared_ptr<zuv::media::I420Buffer> picture = zuv::media::I420Buffer::create(32, 32);
};

}  // namespace

// The frame-rate cap lets a source at the cap through whole, capture jitter and all, and
// drops (and counts) what a faster source gives beyond it.
TEST(VideoSendStream, FramerateCapKeepsJitteredFramesAndCountsTheRest)
{
    struct Case {
        const char* name;
        double capFps;
        std::vector<std::int64_t> gapsUs;  // between frames, repeated
        int frames;
        int expectCoded;
    };
    const Case cases[] = {
        {"steady at the cap", 30, {33333}, 60, 60},
        {"late then early (capture jitter)", 30, {40000, 26666}, 60, 60},
        {"twice the cap", 15, {33333}, 60, 30},
        {"a pause, then steady", 30, {33333, 33333, 33333, 500000}, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendFixture f;
        f.stream->setMaxFramerate(c.capFps);
        std::vector<std::int64_t> times;
        std::int64_t t = 1000000;
        for (int i = 0; i < c.frames; ++i) {
            times.push_back(t);
            t += c.gapsUs[i % c.gapsUs.size()];
        }
        f.pushPaced(times);
        EXPECT_EQ(f.encoder->encoded, c.expectCoded);
        EXPECT_EQ(f.dropped(DropReason::FramerateLimit),
                  static_cast<std::uint64_t>(c.frames - c.expectCoded));
    }
}

// Every frame the sender does not send is counted under its reason.
TEST(VideoSendStream, DroppedFramesAreCountedByReason)
{
    {
        SCOPED_TRACE("the encoder skips (rate control) or fails");
        SendFixture f;
        f.encoder->result = codec_result::kNoOutput;
        f.pushPaced({1000000, 1033000});
        f.encoder->result = codec_result::kError;
        f.pushPaced({1066000});
        EXPECT_EQ(f.dropped(DropReason::RateControl), 2u);
        EXPECT_EQ(f.dropped(DropReason::EncodeError), 1u);
    }
    {
        SCOPED_TRACE("coded, but the appsrc is in no running pipeline");
        SendFixture f;
        f.pushPaced({1000000, 1033000, 1066000});
        EXPECT_EQ(f.dropped(DropReason::PipelineRefused), 3u);
        EXPECT_EQ(f.stream->counters().framesEncoded.load(), 0u);
    }
    {
        SCOPED_TRACE("the encoder is busy: one frame in it, one waiting, the rest drop");
        SendFixture f;
        f.encoder->hold(true);
        f.push(1000000);
        for (int i = 1; i <= 4; ++i) f.push(1000000 + i * 33000);
        EXPECT_EQ(f.dropped(DropReason::EncoderBusy), 3u);
        f.encoder->hold(false);
        EXPECT_TRUE(f.encoder->waitEncoded(2));
    }
}

// Screen, application and whiteboard shares come from screencast sources: the sender sets its
// encoder up for screen content for them, for camera content otherwise, and anew when the track
// changes to the other kind at the same size.
TEST(VideoSendStream, EncoderIsSetUpForTheKindOfItsSource)
{
    struct Case {
        const char* name;
        std::vector<bool> sources;  // screencast or not, one track after the other
    };
    const Case cases[] = {
        {"camera", {false}},
        {"share", {true}},
        {"camera, then a share", {false, true}},
        {"share, then the camera", {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendFixture f;
        std::int64_t t = 1000000;
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            auto source = VideoSource::create(c.sources[i]);
            f.stream->setTrack(std::make_shared<LocalVideoTrack>("v", source));
            zuv::media::VideoFrame frame;
            frame.buffer = f.picture;
            frame.timestampUs = t += 100000;
            source->pushFrame(frame);
            ASSERT_TRUE(f.encoder->waitEncoded(static_cast<int>(i) + 1));
        }
        std::lock_guard lock(f.encoder->m);
        ASSERT_EQ(f.encoder->inits.size(), c.sources.size());
        for (std::size_t i = 0; i < c.sources.size(); ++i)
            EXPECT_EQ(f.encoder->inits[i].screencast, c.sources[i]);
    }
}

// The frame-rate cap reaches the encoder at its set-up and at every change, with the bitrate
// unchanged: its rate control spreads the bitrate over the frames it expects.
TEST(VideoSendStream, EveryFrameRateCapReachesTheEncoder)
{
    SendFixture f;
    f.stream->setMaxFramerate(10.0);
    std::int64_t t = 1000000;
    f.pushPaced({t += 200000});
    ASSERT_TRUE(f.encoder->waitEncoded(1));
    f.stream->setMaxFramerate(5.0);
    f.pushPaced({t += 400000});
    f.stream->setMaxFramerate(5.0);
    f.pushPaced({t += 400000});
    f.stream->setMaxFramerate(std::nullopt);
    f.pushPaced({t += 400000});
    ASSERT_TRUE(f.encoder->waitEncoded(4));
    std::lock_guard lock(f.encoder->m);
    ASSERT_EQ(f.encoder->inits.size(), 1u);
    EXPECT_EQ(f.encoder->inits[0].maxFramerate, 10);
    EXPECT_EQ(f.encoder->rates, (std::vector<std::pair<int, double>>{{500000, 5.0}, {500000, 30.0}}));
}

// The first frame of a stream codes slowly (a key frame): later, quicker frames must not be
// stamped ahead of the pipeline's clock, or a sink that syncs holds every one of them back
// by the difference. Their spacing still follows the capture times.
TEST(AppSrcPusher, FramesAreNeverStampedAheadOfTheClock)
{
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src format=time is-live=true ! appsink name=sink sync=false async=false", nullptr);
    ASSERT_TRUE(pipeline);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    auto runningNow = [&] {
        GstClock* clock = gst_element_get_clock(pipeline);
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        return now - gst_element_get_base_time(pipeline);
    };
    std::vector<GstClockTime> pts;
    std::vector<std::int64_t> captures;
    {
        AppSrcPusher pusher(src);
        const std::uint8_t data[4] = {};
        // Coding delays: 60 ms for the first frame, 5 ms for the others.
        for (std::int64_t delayUs : {60000, 5000, 5000}) {
            captures.push_back(steadyNowUs() - delayUs);
            ASSERT_TRUE(pusher.push(data, sizeof data, captures.back(), false));
            const GstClockTime pushedAt = runningNow();
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
            ASSERT_TRUE(sample);
            pts.push_back(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
            gst_sample_unref(sample);
            EXPECT_LE(pts.back(), pushedAt) << "frame " << pts.size() << " is ahead of the clock";
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_NEAR(static_cast<double>(pts[2] - pts[1]) / GST_USECOND,
                static_cast<double>(captures[2] - captures[1]), 1000.0);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}
