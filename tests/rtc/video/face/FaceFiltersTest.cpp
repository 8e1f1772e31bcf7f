#include "rtc/video/face/FaceChangeLib.h"
#include "rtc/video/face/FaceEnforce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>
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

TEST(FaceEnforce, EachFaceIsSmoothedAsItsWidthAsks)
{
    struct Case {
        cv::Rect face;
        int scale, dY, dUV;
    };
    const Case cases[] = {
        {{0, 0, 300, 300}, 1, 14, 7}, {{0, 0, 302, 302}, 2, 7, 4},  {{0, 0, 640, 640}, 2, 15, 8},
        {{0, 0, 40, 40}, 1, 1, 1},    {{0, 0, 42, 42}, 1, 2, 1},    {{0, 0, 2000, 2000}, 2, 25, 13},
    };
    for (const auto& c : cases) {
        const FaceEnforce::FacePlan plan = FaceEnforce::getInstance()->planFace(c.face);
        EXPECT_EQ(plan.scale, c.scale) << c.face;
        EXPECT_EQ(plan.reduced, cv::Size(c.face.width / c.scale, c.face.height / c.scale)) << c.face;
        EXPECT_EQ(plan.lumaDiameter, c.dY) << c.face;
        EXPECT_EQ(plan.chromaDiameter, c.dUV) << c.face;
    }
    // A wide face of one row, which has no chroma row and could not be halved, is left out.
    cv::Mat Y(4, 400, CV_8UC1, cv::Scalar(64)), U(2, 200, CV_8UC1, cv::Scalar(128)), V = U.clone();
    EXPECT_NO_THROW(FaceEnforce::getInstance()->faceDealyuv(Y, U, V, {cv::Rect(0, 2, 400, 1)}));
}

// Chroma is only smoothed and blended, never sharpened: it shows which faces the frame filter
// smooths. A face of 62 or fewer columns leaves it as it was (to the truncation of the blend).
TEST(FaceEnforce, ChromaIsSmoothedOnlyForFacesWideEnough)
{
    struct Case {
        int width;
        bool chromaSmoothed;
    };
    for (auto c : {Case{40, false}, {62, false}, {64, true}, {130, true}, {320, true}}) {
        const int size = 352;
        cv::Mat Y(size, size, CV_8UC1, cv::Scalar(100)), U(size / 2, size / 2, CV_8UC1), V;
        for (int r = 0; r < U.rows; ++r)
            for (int k = 0; k < U.cols; ++k) U.at<std::uint8_t>(r, k) = (r + k) % 2 ? 120 : 140;
        V = U.clone();
        const cv::Mat before = U.clone();
        FaceEnforce::getInstance()->faceDealyuv(Y, U, V, {cv::Rect(10, 10, c.width, c.width)});
        const cv::Point middle(5 + c.width / 4, 5 + c.width / 4);
        const int moved = std::abs(int(U.at<std::uint8_t>(middle)) - int(before.at<std::uint8_t>(middle)));
        if (c.chromaSmoothed) {
            EXPECT_GE(moved, 3) << c.width;
        } else {
            EXPECT_LE(cv::norm(U, before, cv::NORM_INF), 1) << c.width;
        }
        EXPECT_EQ(cv::norm(U, V, cv::NORM_INF), 0) << c.width;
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

namespace {

// A 200 x 120 picture of small noise, which the smoothing visibly flattens.
cv::Mat noisy(int type)
{
    cv::Mat image(120, 200, type);
    cv::RNG rng(5);
    rng.fill(image, cv::RNG::UNIFORM, 100, 140);
    return image;
}
bool same(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST(FaceEnforce, IsInsideMeansTheSecondLiesWhollyInTheFirst)
{
    const cv::Rect a(10, 10, 50, 50);
    struct Case {
        cv::Rect b;
        bool inside;
    };
    const Case cases[] = {
        {{20, 20, 10, 10}, true}, {a, true}, {{50, 50, 20, 20}, false}, {{100, 100, 5, 5}, false}, {{0, 0, 100, 100}, false}};
    for (const auto& c : cases) EXPECT_EQ(FaceEnforce::getInstance()->isInside(a, c.b), c.inside) << c.b;
}

// Smoothing whole grey or colour images: the face's border row stays, its middle flattens,
// the rest of the picture is untouched; faces outside the picture and other images are left alone.
TEST(FaceEnforce, WholeImageSmoothingOfGreyAndColourFaces)
{
    auto* filters = FaceEnforce::getInstance();
    using Smooth = std::function<void(cv::Mat&, std::vector<cv::Rect>)>;
    const std::pair<const char*, Smooth> ways[] = {
        {"reduced", [&](cv::Mat& m, std::vector<cv::Rect> f) { filters->faceDeal(m, f); }},
        {"diameter 5", [&](cv::Mat& m, std::vector<cv::Rect> f) { filters->faceDeal(m, f, 5); }},
        {"nested dropped", [&](cv::Mat& m, std::vector<cv::Rect> f) { filters->dealFace(m, f); }},
    };
    const cv::Rect face(20, 10, 150, 100);
    for (int type : {CV_8UC1, CV_8UC3}) {
        for (const auto& [name, smooth] : ways) {
            SCOPED_TRACE(std::string(name) + (type == CV_8UC1 ? " grey" : " colour"));
            const cv::Mat before = noisy(type);
            cv::Mat image = before.clone();
            smooth(image, {face, cv::Rect(150, 100, 80, 80)});
            EXPECT_TRUE(same(image.row(face.y), before.row(face.y)));
            EXPECT_TRUE(same(image(cv::Rect(0, 0, face.x, image.rows)), before(cv::Rect(0, 0, face.x, image.rows))));
            const cv::Rect middle(face.x + 60, face.y + 40, 30, 20);
            cv::Scalar mean, spreadBefore, spreadAfter;
            cv::meanStdDev(before(middle), mean, spreadBefore);
            cv::meanStdDev(image(middle), mean, spreadAfter);
            EXPECT_LT(spreadAfter[0], spreadBefore[0] * 0.8);
        }
    }
    cv::Mat floats(50, 50, CV_32FC1, cv::Scalar(1)), copy = floats.clone();
    filters->faceDeal(floats, {cv::Rect(0, 0, 40, 40)});
    filters->faceDeal(floats, {cv::Rect(0, 0, 40, 40)}, 5);
    cv::Mat grey = noisy(CV_8UC1), greyBefore = grey.clone();
    filters->faceDeal(grey, {cv::Rect(0, 0, 40, 40)}, 0);
    EXPECT_TRUE(same(floats, copy));
    EXPECT_TRUE(same(grey, greyBefore));
}

// Of faces inside one another only the outer ones are smoothed, once each; faces found on a
// reduced picture are scaled back and kept a pixel inside the image.
TEST(FaceEnforce, DealFaceDropsInnerFacesAndScalesFacesBack)
{
    auto* filters = FaceEnforce::getInstance();
    const cv::Rect outer(20, 10, 100, 100);
    cv::Mat once = noisy(CV_8UC1);
    filters->faceDeal(once, {outer});
    struct Case {
        const char* name;
        std::vector<cv::Rect> faces;
    };
    for (const Case& c : {Case{"inner", {cv::Rect(40, 30, 30, 30), outer}}, Case{"twice", {outer, outer}},
                          Case{"inner twice", {outer, cv::Rect(40, 30, 30, 30), cv::Rect(40, 30, 30, 30)}}}) {
        cv::Mat image = noisy(CV_8UC1);
        filters->dealFace(image, c.faces);
        EXPECT_TRUE(same(image, once)) << c.name;
    }

    struct Scaled {
        cv::Rect found;
        int scale;
        std::vector<cv::Rect> expected;  // on the 200 x 120 picture
    };
    const Scaled scaled[] = {
        {{10, 5, 40, 40}, 2, {{20, 10, 80, 80}}},
        {{80, 30, 20, 30}, 2, {{160, 60, 38, 58}}},  // reaching both far edges
        {{100, 10, 5, 5}, 2, {}},                      // starts outside
        {{-1, 10, 5, 5}, 2, {}},
        {{5, 5, 20, 20}, 0, {}},
    };
    for (const auto& c : scaled) {
        cv::Mat image = noisy(CV_8UC1), expected = noisy(CV_8UC1);
        filters->dealFace(image, {c.found}, c.scale);
        filters->dealFace(expected, c.expected);
        EXPECT_TRUE(same(image, expected)) << c.found << " x" << c.scale;
        if (c.expected.empty()) {
            EXPECT_TRUE(same(image, noisy(CV_8UC1))) << c.found;
        }
    }
}

TEST(FaceEnforce, ComicColourFilter)
{
    struct Case {
        cv::Vec3b bgr, expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {2, 3, 7}},
        {{200, 10, 50}, {17, 85, 25}},      // 2G + R - B below zero: its magnitude
        {{0, 255, 255}, {0, 0, 255}},       // saturated
        {{255, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        cv::Mat source(1, 1, CV_8UC3, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2])), result;
        ASSERT_TRUE(FaceEnforce::getInstance()->doFilter(source, result));
        EXPECT_EQ(result.at<cv::Vec3b>(0, 0), c.expected) << c.bgr;
    }
    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(9)), untouched;
    EXPECT_FALSE(FaceEnforce::getInstance()->doFilter(grey, untouched));
    EXPECT_TRUE(untouched.empty());

    // Blended into a colour face over a 50-pixel band; a grey picture is left alone.
    cv::Mat image(140, 140, CV_8UC3, cv::Scalar(200, 10, 50));
    FaceEnforce::getInstance()->faceDealS(image, {cv::Rect(10, 10, 120, 120)});
    EXPECT_EQ(image.at<cv::Vec3b>(70, 70), cv::Vec3b(35, 77, 27));  // 0.1 of the picture, 0.9 of the filter
    EXPECT_EQ(image.at<cv::Vec3b>(10, 70), cv::Vec3b(200, 10, 50));
    EXPECT_EQ(image.at<cv::Vec3b>(5, 5), cv::Vec3b(200, 10, 50));
    cv::Mat greyFace(140, 140, CV_8UC1, cv::Scalar(80));
    FaceEnforce::getInstance()->faceDealS(greyFace, {cv::Rect(10, 10, 120, 120)});
    EXPECT_EQ(cv::countNonZero(greyFace != 80), 0);
}

TEST(FaceEnforce, SkinMaskedBrightening)
{
    struct Case {
        int a, b;
        bool brightened;
    };
    const Case cases[] = {
        {100, 200, true},   // ratio -257
        {150, 100, true},   // -127
        {128, 100, false},  // a zero divisor counts as 1: -2800
        {100, 130, false},  // -7
        {178, 99, false},   // exactly -58
        {118, 185, false},  // exactly -570
        {110, 255, false},  // -705
    };
    cv::Mat image(2, 2 * int(std::size(cases)), CV_8UC1, cv::Scalar(64)), a(1, int(std::size(cases)), CV_8UC1),
        b = a.clone();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        a.at<std::uint8_t>(0, i) = std::uint8_t(cases[i].a);
        b.at<std::uint8_t>(0, i) = std::uint8_t(cases[i].b);
    }
    ASSERT_TRUE(FaceEnforce::getInstance()->beBrighter(image, a, b));
    for (int i = 0; i < int(std::size(cases)); ++i)
        for (int r : {0, 1})
            for (int k : {2 * i, 2 * i + 1})
                EXPECT_EQ(image.at<std::uint8_t>(r, k), cases[i].brightened ? 94 : 64) << cases[i].a << "," << cases[i].b;
    cv::Mat small(1, 1, CV_8UC1, cv::Scalar(64));
    EXPECT_FALSE(FaceEnforce::getInstance()->beBrighter(small, a, b));
    EXPECT_EQ(small.at<std::uint8_t>(0, 0), 64);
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

TEST(FaceChangeLib, TheLogLandsInADeepLogFolder)
{
    // Three levels of 100 characters: past 256 for the whole path, each name within NAME_MAX.
    // A folder of its own each run: the log is the program's one, and kept open on a path it knows.
    static int run = 0;
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("deep-face-log-" + std::to_string(++run));
    for (char c : {'a', 'b', 'c'}) folder /= std::string(100, c);
    std::filesystem::remove_all(folder.parent_path().parent_path().parent_path());
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_GT(folder.string().size(), 300u);
    {
        FaceChangeLib engine(ZUV_FACE_CASCADES, folder.c_str());
    }  // its end writes a record
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found = found || entry.path().filename().string().rfind("faceChange.Log-", 0) == 0;
    EXPECT_TRUE(found) << "no dated log file in " << folder;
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
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !engine->tracker().started() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(engine->tracker().started());
    const auto before = std::chrono::steady_clock::now();
    engine.reset();  // never stopped
    // Bounded by its wait, with room for a loaded machine; a destroy that joined would not end.
    EXPECT_LT(std::chrono::steady_clock::now() - before, FaceChangeLib::kDestroyWait + std::chrono::seconds(20));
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
