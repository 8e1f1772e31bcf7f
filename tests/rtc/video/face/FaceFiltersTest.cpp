#include "rtc/video/face/FaceChangeLib.h"
#include "rtc/video/face/FaceEnforce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace zuv::rtc::face;

TEST(FaceEnforce, BrighteningTableLiftsDarkAndMiddleTonesAndKeepsWhite)
{
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 3}, {16, 27}, {64, 94}, {128, 161}, {192, 213},
                                        {254, 254}, {255, 255}};
    for (auto [in, out] : rows) EXPECT_EQ(FaceEnforce::getInstance()->brightMap(in), out) << in;
}

TEST(FaceEnforce, AFrameWithoutFacesIsOnlyBrightenedUnlessReplacing)
{
    auto* filters = FaceEnforce::getInstance();
    cv::Mat Y(4, 4, CV_8UC1, cv::Scalar(64)), U(2, 2, CV_8UC1, cv::Scalar(100)), V(2, 2, CV_8UC1, cv::Scalar(150));
    Y.at<std::uint8_t>(0, 0) = 128;
    Y.at<std::uint8_t>(0, 1) = 255;
    filters->faceDealyuv(Y, U, V, {});
    EXPECT_EQ(Y.at<std::uint8_t>(0, 0), 161);
    EXPECT_EQ(Y.at<std::uint8_t>(0, 1), 255);
    EXPECT_EQ(Y.at<std::uint8_t>(3, 3), 94);
    EXPECT_EQ(cv::countNonZero(U != 100), 0);
    EXPECT_EQ(cv::countNonZero(V != 150), 0);

    filters->applyReplace(true);
    cv::Mat untouched(4, 4, CV_8UC1, cv::Scalar(64));
    filters->faceDealyuv(untouched, U, V, {});
    filters->applyReplace(false);
    EXPECT_EQ(cv::countNonZero(untouched != 64), 0);
}

TEST(FaceEnforce, FilterDiametersFollowTheFaceWidth)
{
    struct Case {
        int width, dY, dUV;
    };
    for (auto c : {Case{300, 14, 7}, {302, 7, 4}, {640, 15, 8}, {40, 1, 1}, {2000, 25, 13}}) {
        auto [dY, dUV] = FaceEnforce::getInstance()->filterDiameters(c.width);
        EXPECT_EQ(dY, c.dY) << c.width;
        EXPECT_EQ(dUV, c.dUV) << c.width;
    }
}

TEST(FaceEnforce, BlendWeightIsZeroOnTheBorderAndShowRateInside)
{
    cv::Mat target(40, 40, CV_8UC1, cv::Scalar(0));
    cv::Mat smoothed(40, 40, CV_8UC1, cv::Scalar(250));
    FaceEnforce::getInstance()->faceCombine(target, smoothed, cv::Rect(0, 0, 40, 40), 0.06f);
    // band = 40 * 0.06 = 2.4 rows; slope = 0.6 / 2.4 = 0.25 per pixel
    EXPECT_EQ(target.at<std::uint8_t>(0, 20), 0);
    EXPECT_EQ(target.at<std::uint8_t>(20, 39), 0);
    EXPECT_EQ(target.at<std::uint8_t>(1, 20), std::uint8_t(250 * 0.25f));
    EXPECT_EQ(target.at<std::uint8_t>(2, 20), std::uint8_t(250 * 0.5f));
    EXPECT_EQ(target.at<std::uint8_t>(20, 20), std::uint8_t(250 * 0.6f));
}

TEST(FaceChangeLib, DropRuleSequences)
{
    FaceChangeLib engine(ZUV_FACE_CASCADES, ::testing::TempDir().c_str());
    std::vector<std::uint8_t> y(64 * 36, 80), uv(32 * 18, 128);
    const std::uint8_t* planes[3] = {y.data(), uv.data(), uv.data()};
    struct Case {
        int interval;
        std::vector<bool> delivered;
    };
    for (const auto& c : {Case{2, {true, true, false, true, true, false, true}},
                          Case{1, {true, false, true, false, true}}, Case{0, {true, true, true}}}) {
        engine.setDropInterval(c.interval);
        std::vector<bool> got;
        for (std::size_t i = 0; i < c.delivered.size(); ++i) {
            static std::atomic<int> calls;
            calls = 0;
            engine.dealYUV(planes, 64, 36, nullptr, nullptr,
                           [](void*, const void*, std::uint8_t* const*, int, int) { ++calls; });
            got.push_back(calls == 1);
        }
        EXPECT_EQ(got, c.delivered) << "interval " << c.interval;
    }
}

TEST(FaceChangeLib, DropIntervalFromTheAverageTime)
{
    const std::pair<double, int> rows[] = {{20, 0}, {34, 0}, {40, 2}, {50, 0}, {55, 1}, {66, 0}, {80, 0}};
    for (auto [avg, interval] : rows) EXPECT_EQ(FaceChangeLib::dropIntervalForAverage(avg), interval) << avg;
}

TEST(FaceChangeLib, FacesAreKeptInsideThePlane)
{
    struct Case {
        cv::Rect in;
        std::vector<cv::Rect> out;
    };
    const int w = 640, h = 360;
    const Case cases[] = {
        {{100, 50, 80, 80}, {{100, 50, 80, 80}}},
        {{560, 50, 80, 80}, {{560, 50, 79, 80}}},  // touching the right edge: one pixel short
        {{600, 50, 80, 80}, {}},                   // past the right edge
        {{100, 300, 80, 80}, {}},                  // past the bottom
        {{-20, 50, 80, 80}, {{0, 50, 80, 80}}},
        {{-20, -30, 655, 380}, {{0, 0, 640, 360}}},  // keeps its full size, so it is cut to the plane
    };
    for (const auto& c : cases) EXPECT_EQ(FaceChangeLib::clipFaces({c.in}, w, h), c.out) << c.in;
}

TEST(FaceChangeLib, ChromaOfOddWidthsAndAFrameLargerThanTheHandOverBuffers)
{
    FaceChangeLib engine(ZUV_FACE_CASCADES, ::testing::TempDir().c_str());
    engine.start();
    struct Case {
        int w, h;
    };
    for (auto c : {Case{640, 360}, {641, 360}, {3840, 2160}}) {
        std::vector<std::uint8_t> y(std::size_t(c.w) * c.h, 64), uv(std::size_t(c.w / 2) * (c.h / 2), 128);
        const std::uint8_t* planes[3] = {y.data(), uv.data(), uv.data()};
        struct Seen {
            int w = 0, h = 0;
            std::uint8_t luma = 0;
        } seen;
        engine.dealYUV(planes, c.w, c.h, &seen, nullptr, [](void* user, const void*, std::uint8_t* const* p, int w, int h) {
            auto* s = static_cast<Seen*>(user);
            s->w = w, s->h = h, s->luma = p[0][0];
        });
        EXPECT_EQ(seen.w, c.w);
        EXPECT_EQ(seen.h, c.h);
        EXPECT_EQ(seen.luma, 94) << "brightened";
    }
    engine.stop();
}

TEST(FaceChangeLib, BadInputIsRefused)
{
    FaceChangeLib engine(ZUV_FACE_CASCADES, ::testing::TempDir().c_str());
    std::vector<std::uint8_t> y(16, 0);
    const std::uint8_t* planes[3] = {y.data(), y.data(), y.data()};
    EXPECT_EQ(engine.dealYUV(nullptr, 4, 4, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(engine.dealYUV(planes, 0, 4, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(engine.dealYUV(planes, 4, -1, nullptr, nullptr, nullptr), -1);
}

TEST(FaceChangeLib, OneWorkerPerEngineAndADestructorWithoutStopReturns)
{
    auto engine = std::make_unique<FaceChangeLib>(ZUV_FACE_CASCADES, ::testing::TempDir().c_str());
    engine->start();
    engine->start();
    EXPECT_EQ(engine->workerCount(), 1);
    for (int i = 0; i < 5; ++i) {
        engine->stop();
        engine->start();
        EXPECT_LE(engine->workerCount(), 1);
    }
    for (int i = 0; i < 200 && !engine->tracker().started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(engine->tracker().started());
    const auto before = std::chrono::steady_clock::now();
    engine.reset();  // never stopped
    EXPECT_LT(std::chrono::steady_clock::now() - before, FaceChangeLib::kDestroyWait + std::chrono::seconds(1));
}

TEST(FaceChangeLib, ATrackerErrorResetsTrackingInsteadOfEndingTheProcess)
{
    QuikeFaceTracker tracker;
    tracker.initTacker(ZUV_FACE_CASCADES "/lbpcascade_frontalface.xml", ZUV_FACE_CASCADES "/lbpcascade_profileface.xml");
    cv::Mat colour(120, 160, CV_8UC3, cv::Scalar(1, 2, 3));  // not a grey picture: the tracker asserts
    EXPECT_FALSE(FaceChangeLib::detectOnce(tracker, colour));
    cv::Mat grey(120, 160, CV_8UC1, cv::Scalar(7));
    EXPECT_TRUE(FaceChangeLib::detectOnce(tracker, grey));
}
