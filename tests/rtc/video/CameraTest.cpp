/*
 * Follows camera pictures from a backend through RTCCameraVideoCapturer to its delegate, checking
 * the crop to 16:9, the choice of rate, the order of starts and stops, the frame count and the
 * built-in synthetic cameras. Tests that need exact input push frames by hand through
 * ScriptedCamera, and a collector at the far end gathers what comes out. Starts and stops complete
 * asynchronously, so these tests wait on a promise set by the completion handler before they push;
 * a frame pushed earlier would find no handler and vanish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <condition_variable>
#include <future>
#include <mutex>

#include "VideoTestSupport.h"
#include "platform/capture/VideoCapture.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/video/CameraCrop.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtc/video/ZUVVideoProcessor.h"

using namespace zuv;
using namespace zuv::rtc;
using namespace std::chrono_literals;

namespace {

// Serves at both ends of the tests: as the capturer's delegate, and through FrameCollector as a
// sink attached to a video source.
struct Collector : RTCVideoCapturerDelegate, test::FrameCollector {
    void didCaptureVideoFrame(RTCVideoCapturer*, const media::VideoFrame& frame) override { onFrame(frame); }
};

// Pictures pushed by the test, one at a time.
struct ScriptedCamera : CameraBackend {
    std::vector<CameraDevice> devices() override { return {{"cam", "Scripted"}}; }
    std::vector<CameraFormat> formats(const std::string&) override { return {{640, 480, "I420", 5, 30}}; }
    // The format is ignored and the requested rate is only recorded. The handler stored here is
    // the way pushed frames reach the capturer.
    bool start(const std::string&, const CameraFormat&, int fps, FrameHandler h) override
    {
        std::lock_guard lock(mutex);
        askedFps = fps;
        handler = std::move(h);
        return true;
    }
    void stop() override
    {
        std::lock_guard lock(mutex);
        handler = nullptr;
    }
    // The handler runs on the caller's thread with the mutex held, so stop() waits for a delivery
    // in progress and no frame follows once it returns. A handler that called stop() would
    // deadlock.
    void push(const media::VideoFrame& frame)
    {
        std::lock_guard lock(mutex);
        if (handler) handler(frame);
    }
    std::mutex mutex;
    FrameHandler handler;
    int askedFps = 0;
};

}  // namespace

// An even origin keeps the crop aligned with the chroma planes, which have half the resolution of
// luma; an odd offset would fall between two chroma samples.
TEST(CameraCrop, LargestCentredSixteenByNineWithEvenOrigin)
{
    struct Case {
        int w, h;
        CropRect want;
    };
    // For 640x480 the height becomes 640 * 9 / 16 = 360 and the offset (480 - 360) / 2 = 60. For
    // 800x600 the offset 75 is lowered to the even 74, and 176x144 gives 99 rows from row 22.
    // 2560x1080 is too wide, so its sides are cut: 1920 columns from column 320. A zero side
    // yields an empty rectangle.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},  {1920, 1080, {0, 0, 1920, 1080}}, {640, 480, {0, 60, 640, 360}},
        {1024, 768, {0, 96, 1024, 576}}, {800, 600, {0, 74, 800, 450}},    {2560, 1080, {320, 0, 1920, 1080}},
        {176, 144, {0, 22, 176, 99}},    {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(cameraCropRect(c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST(CameraRate, TheFormatsFastestRateUnlessSlowerThanAsked)
{
    struct Case {
        double minFps, maxFps;
        int fps, want;
    };
    // The result is the larger of the format's top rate and the asked rate: 30 against 15 gives
    // 30, 30 against 60 gives 60. Fractions are cut off, so 29.97 becomes 29, and the result never
    // falls to 0.
    const Case cases[] = {
        {5, 30, 15, 30}, {30, 30, 30, 30}, {5, 30, 60, 60}, {1, 29.97, 10, 29}, {0, 0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(cameraDeliveryRate({640, 480, "I420", c.minFps, c.maxFps}, c.fps), c.want)
            << c.maxFps << " " << c.fps;
}

TEST(Camera, ThePlatformsSyntheticCameraIsCutTo16By9)
{
    auto devices = RTCCameraVideoCapturer::captureDevices();
    auto synthetic = std::find_if(devices.begin(), devices.end(), [](const CameraDevice& d) {
        return d.uniqueId == capture::kTestPatternCameraId;
    });
    if (synthetic == devices.end()) GTEST_SKIP() << "this machine has a camera";
    auto formats = RTCCameraVideoCapturer::supportedFormatsForDevice(*synthetic);
    auto vga =
        std::find_if(formats.begin(), formats.end(), [](const CameraFormat& f) { return f.width == 640; });
    ASSERT_NE(vga, formats.end());
    EXPECT_EQ(vga->height, 480);
    EXPECT_GT(vga->maxFps, vga->minFps);
    auto collector = std::make_shared<Collector>();
    RTCCameraVideoCapturer capturer(collector);
    capturer.startCaptureWithDevice(*synthetic, *vga, 15);
    // This turns true as soon as the start is asked for, without waiting for a frame, and turns
    // false just as promptly after stopCapture().
    EXPECT_TRUE(capturer.willBeRunning());
    ASSERT_TRUE(collector->waitFor(2));
    capturer.stopCapture();
    EXPECT_FALSE(capturer.willBeRunning());
    // The collector's frames are also written by the delivering side, so they are read under its
    // mutex.
    std::lock_guard lock(collector->mutex);
    const auto& f = collector->frames[1];
    ASSERT_EQ(f.width(), 640);
    ASSERT_EQ(f.height(), 360);
    EXPECT_EQ(f.rotation, 0);
    EXPECT_GE(media::TestPattern::findBar(*f.buffer), 0);
}

// Writing each row's number into its pixels lets the output reveal which source row it came from,
// in luma and in chroma.
TEST(Camera, TheCropStartsAtSourceRowSixty)
{
    auto camera = std::make_shared<ScriptedCamera>();
    auto collector = std::make_shared<Collector>();
    RTCCameraVideoCapturer capturer(collector, camera);
    std::promise<bool> started;
    capturer.startCaptureWithDevice({"cam", ""}, camera->formats("cam")[0], 15,
                                    [&](bool ok) { started.set_value(ok); });
    ASSERT_TRUE(started.get_future().get());
    // Each luma row holds its row number, each chroma row its own.
    auto buffer = media::I420Buffer::create(640, 480);
    // Row numbers above 255 wrap in a byte, so the expected values below are cast the same way.
    for (int row = 0; row < 480; ++row)
        std::fill_n(buffer->mutableDataY() + row * buffer->strideY(), 640, std::uint8_t(row));
    for (int row = 0; row < 240; ++row)
        std::fill_n(buffer->mutableDataU() + row * buffer->strideU(), 320, std::uint8_t(row));
    media::VideoFrame frame;
    frame.buffer = buffer;
    camera->push(frame);
    ASSERT_TRUE(collector->waitFor(1));
    std::lock_guard lock(collector->mutex);
    const auto& f = collector->frames[0];
    ASSERT_EQ(f.width(), 640);
    ASSERT_EQ(f.height(), 360);
    EXPECT_EQ(f.buffer->dataY()[0], 60);
    // The last pixel of the last row comes from source row 60 + 359 = 419, stored as 419 - 256 =
    // 163.
    EXPECT_EQ(f.buffer->dataY()[359 * f.buffer->strideY() + 639], std::uint8_t(60 + 359));
    // Luma row 60 matches chroma row 30. The cropped plane has 180 chroma rows, so its last one
    // holds 30 + 179 = 209.
    EXPECT_EQ(f.buffer->dataU()[0], 30);
    EXPECT_EQ(f.buffer->dataU()[179 * f.buffer->strideU()], 30 + 179);
}

TEST(Camera, CountsFramesAcrossARestartAndLogsEveryHundredth)
{
    test::LogCapture log;
    const std::string line = "time for 100 frames for capture:";
    auto camera = std::make_shared<ScriptedCamera>();
    auto collector = std::make_shared<Collector>();
    RTCCameraVideoCapturer capturer(collector, camera);
    // Waits for each frame to arrive before pushing the next, so none can be overtaken or dropped
    // and the totals below are exact. The ASSERT leaves only the lambda.
    auto pushFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto expected = collector->count() + 1;
            camera->push(media::TestPattern::movingBar(640, 480, i, i));
            ASSERT_TRUE(collector->waitFor(expected));
        }
    };
    std::promise<bool> started;
    capturer.startCaptureWithDevice({"cam", ""}, camera->formats("cam")[0], 15,
                                    [&](bool ok) { started.set_value(ok); });
    ASSERT_TRUE(started.get_future().get());
    // The backend is given the rate the caller asked for, not the 30 that cameraDeliveryRate()
    // would return for this format.
    EXPECT_EQ(camera->askedFps, 15);
    pushFrames(150);
    // 150 frames pass the hundred mark once. The 50 after the restart bring the total to 200 and
    // the second line; a counter reset by the stop would end at 50 and log nothing more.
    EXPECT_EQ(log.count(line), 1);
    std::promise<void> stopped, restarted;
    capturer.stopCapture([&] { stopped.set_value(); });
    stopped.get_future().get();
    capturer.startCaptureWithDevice({"cam", ""}, camera->formats("cam")[0], 15,
                                    [&](bool) { restarted.set_value(); });
    restarted.get_future().get();
    pushFrames(50);
    EXPECT_EQ(capturer.frameCount(), 200u);
    EXPECT_EQ(log.count(line), 2);
}

// A start that fails while a later start is already asked for must not clear the later one's
// "will be running": the preview restarts (HD switch, camera change) read it.
TEST(Camera, AFailedStartLeavesALaterStartsWillBeRunning)
{
    // Opening "gone" blocks inside start() until the test releases it and then fails, which holds
    // the first start open while the second is asked for. Other ids behave as in ScriptedCamera.
    struct GoneThenHere : ScriptedCamera {
        std::promise<void> release;
        // Initialised from `release`, so it must stay declared after it: members are initialised
        // in declaration order.
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> entered;
        bool start(const std::string& id, const CameraFormat& f, int fps, FrameHandler h) override
        {
            if (id != "gone") return ScriptedCamera::start(id, f, fps, std::move(h));
            // A promise can be set only once, so "gone" may be opened a single time per object.
            entered.set_value();
            released.wait();
            return false;
        }
    };
    auto camera = std::make_shared<GoneThenHere>();
    RTCCameraVideoCapturer capturer(std::make_shared<Collector>(), camera);
    const CameraFormat format = camera->formats("cam")[0];
    std::promise<bool> first, second;
    capturer.startCaptureWithDevice({"gone", ""}, format, 15, [&](bool ok) { first.set_value(ok); });
    // Makes sure the first start is really inside the backend before the second is requested;
    // without it the two might not overlap.
    camera->entered.get_future().get();
    capturer.startCaptureWithDevice({"cam", ""}, format, 15, [&](bool ok) { second.set_value(ok); });
    camera->release.set_value();
    EXPECT_FALSE(first.get_future().get());
    ASSERT_TRUE(second.get_future().get());
    EXPECT_TRUE(capturer.isRunning());
    EXPECT_TRUE(capturer.willBeRunning());
    std::promise<void> stopped;
    capturer.stopCapture([&] { stopped.set_value(); });
    EXPECT_FALSE(capturer.willBeRunning());
    stopped.get_future().get();
}

// A 176x144 picture is cropped to 99 rows, an odd height. The frame must still reach the sink at
// that size although beauty mode is on.
TEST(Camera, AnOddSizedCropPassesTheEffectsUnprocessed)
{
    struct NeverCalledBeauty : BeautyEngine {
        void start() override {}
        void stop() override {}
        int isDealing() const override { return 0; }
        int dealYUV(const std::uint8_t* const*, int, int, void*, const void*, BeautyResultCallback) override
        {
            ADD_FAILURE() << "an odd-sized frame reached the beauty engine";
            return -1;
        }
    };
    auto source = RTCVideoSource::create();
    Collector sink;
    source->nativeVideoSource()->addOrUpdateSink(&sink, {});
    VideoEffectEngineMakers makers;
    makers.makeBeauty = [](const std::string&, const std::string&) {
        return std::make_unique<NeverCalledBeauty>();
    };
    auto processor = ZUVVideoProcessor::create(makers, {"/nonexistent", ::testing::TempDir()});
    source->setVideoProcessor(processor);
    processor->switchBeautyMode(true);
    auto camera = std::make_shared<ScriptedCamera>();
    RTCCameraVideoCapturer capturer(source, camera);
    std::promise<void> started;
    CameraFormat qcif{176, 144, "I420", 5, 30};
    capturer.startCaptureWithDevice({"cam", ""}, qcif, 15, [&](bool) { started.set_value(); });
    started.get_future().get();
    camera->push(media::TestPattern::movingBar(176, 144, 0, 0));
    ASSERT_TRUE(sink.waitFor(1));
    // Read without the lock, since only one frame was pushed and nothing else can add to the list.
    EXPECT_EQ(sink.frames[0].width(), 176);
    EXPECT_EQ(sink.frames[0].height(), 99);
    // The sink is declared after the source and so is destroyed before it; it has to be detached
    // while both exist.
    source->nativeVideoSource()->removeSink(&sink);
}

// The second synthetic camera comes only inside the test environment and only when asked for;
// opened, its picture is the blue room, the first one's the grey room, both with the moving bar.
TEST(Camera, TheTestEnvironmentsSecondSyntheticCameraShowsABlueRoom)
{
    if (capture::listCaptureDevices().front().uniqueId != capture::kTestPatternCameraId)
        GTEST_SKIP() << "this machine has a camera";
    // Copies the value, because a later setenv may invalidate the pointer getenv returned. An
    // unset variable stays distinct from an empty one, so each can be restored as it was.
    auto kept = [](const char* name) { const char* v = std::getenv(name); return v ? std::optional<std::string>(v) : std::nullopt; };
    auto set = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
    const std::optional<std::string> root = kept("ZUV_TEST_ENV_ROOT"), asked = kept("ZUV_TEST_CAMERAS");
    // The second camera needs both a non-empty root and the count "2". An empty or unset root,
    // "1", "3" or no count leaves just the first.
    struct Case {
        const char* root;
        const char* cameras;
        std::size_t listed;
    } cases[] = {{"/tmp/env", "2", 2}, {"", "2", 1}, {nullptr, "2", 1}, {"/tmp/env", "1", 1}, {"/tmp/env", "3", 1},
                 {"/tmp/env", nullptr, 1}};
    for (const Case& c : cases) {
        set("ZUV_TEST_ENV_ROOT", c.root);
        set("ZUV_TEST_CAMERAS", c.cameras);
        const auto devices = capture::listCaptureDevices();
        EXPECT_EQ(devices.size(), c.listed) << (c.root ? c.root : "(none)") << " " << (c.cameras ? c.cameras : "(none)");
        EXPECT_EQ(devices.front().uniqueId, capture::kTestPatternCameraId);
    }
    set("ZUV_TEST_ENV_ROOT", "/tmp/env");
    set("ZUV_TEST_CAMERAS", "2");
    const auto devices = capture::listCaptureDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].uniqueId, capture::kSecondTestPatternCameraId);
    EXPECT_EQ(devices[1].name, "Test Pattern Camera 2");
    // U and V of 128 mean no colour, hence grey; U 200 with V 90 leans to blue and away from red.
    for (const auto& [id, u, v] : {std::tuple{capture::kTestPatternCameraId, 128, 128},
                                   std::tuple{capture::kSecondTestPatternCameraId, 200, 90}}) {
        auto camera = capture::VideoCapturer::open(id);
        ASSERT_TRUE(camera) << id;
        test::FrameCollector frames;
        ASSERT_TRUE(camera->start({320, 240, 30, 1}, &frames));
        ASSERT_TRUE(frames.waitFor(3)) << id;
        // Stopped before the newest frame is read, as that read takes no lock.
        camera->stop();
        const media::I420Buffer& picture = *frames.frames.back().buffer;
        EXPECT_EQ(picture.dataU()[0], u) << id;
        EXPECT_EQ(picture.dataV()[0], v) << id;
        EXPECT_GE(media::TestPattern::findBar(picture), 0) << id;
    }
    set("ZUV_TEST_ENV_ROOT", root ? root->c_str() : nullptr);
    set("ZUV_TEST_CAMERAS", asked ? asked->c_str() : nullptr);
}
