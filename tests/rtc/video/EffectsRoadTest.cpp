/*
 * Runs ZUVVideoProcessor with the installed face and background engines rather than fakes, and
 * checks that frames pushed into an RTCVideoSource come out at a sink. The one test builds a fresh
 * resource and log folder, turns beauty on and off, then turns replacement on, and counts frames
 * across both stages. The sink's list is not cleared in between, so later indexes build on the
 * frame that beauty delivered.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "VideoTestSupport.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtc/video/ZUVVideoProcessor.h"
#include "rtc/video/background/BGChange.h"
#include "rtc/video/face/FaceChangeLib.h"

using namespace zuv;
using namespace zuv::rtc;
using namespace std::chrono_literals;

namespace {

using Sink = test::FrameCollector;

// One flat picture: luma y, with both chroma planes at 128, which is neutral grey. Planes are
// filled as single blocks; 64 x 48 takes 3072 luma bytes and 768 for either chroma plane.
media::VideoFrame grey(int w, int h, std::uint8_t y)
{
    auto buffer = media::I420Buffer::create(w, h);
    std::memset(buffer->mutableDataY(), y, std::size_t(w) * h);
    std::memset(buffer->mutableDataU(), 128, std::size_t(w / 2) * (h / 2));
    std::memset(buffer->mutableDataV(), 128, std::size_t(w / 2) * (h / 2));
    return {buffer, 1, 0, 0, 0, {}};
}

}  // namespace

// The processor over the real engines, as the engine will install them.
TEST(EffectsRoad, BeautyAndReplacementRunOnTheRealEngines)
{
    face::installFaceBeautyEngine();
    background::installBackgroundReplaceEngine();
    EXPECT_TRUE(background::virtualBackgroundAvailable());
    const auto root = std::filesystem::path(::testing::TempDir()) / "effects_road";
    // copy_file throws when its target exists, so what an earlier run left has to go first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Resources/module/beauty");
    std::filesystem::copy_file("/usr/share/opencv4/lbpcascades/lbpcascade_frontalface.xml",
                               root / "Resources/module/beauty/lbpcascade_frontalface.xml");
    auto source = RTCVideoSource::create();
    Sink sink;
    source->nativeVideoSource()->addOrUpdateSink(&sink, {});
    auto processor = ZUVVideoProcessor::create(defaultVideoEffectEngineMakers(),
                                               {(root / "Resources").string(), (root / "log").string()});
    source->setVideoProcessor(processor);

    processor->switchBeautyMode(true);
    source->didCaptureVideoFrame(nullptr, grey(64, 48, 64));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.frames[0].buffer->dataY()[0], 94) << "brightened by the beauty engine";
    processor->switchBeautyMode(false);
    EXPECT_TRUE(std::filesystem::exists(root / "log/beautyprocessor"));

    EXPECT_TRUE(processor->switchReplaceMode(true)) << "the OpenCV back end needs no model file";
    EXPECT_TRUE(std::filesystem::exists(root / "log/bgprocessor"));
    for (int i = 0; i < 4; ++i) source->didCaptureVideoFrame(nullptr, grey(64, 48, 64));
    ASSERT_TRUE(sink.waitFor(3));  // two warm-up frames dropped, then frames flow (no picture set: unchanged)
    // Index 0 is still the beauty frame. Of the four frames sent since then two pass, which makes
    // the three waited for.
    EXPECT_EQ(sink.frames[1].width(), 64);
    source->nativeVideoSource()->removeSink(&sink);
}
