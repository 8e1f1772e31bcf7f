#include "rtc/video/face/QuikeDetectorAdapter.h"
#include "rtc/video/face/QuikeFaceTracker.h"
#include "rtc/video/face/SelfDetectionBasedTracker.h"
#include "rtc/video/face/TraceLog.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>

using namespace zuv::rtc::face;
using Tracker = SelfDetectionBasedTracker;

namespace {

// Answers with rectangles in whole-image coordinates, whatever window it is shown.
struct ScriptedDetector : Tracker::IDetector {
    std::function<std::vector<cv::Rect>(int call)> script;
    int calls = 0;
    void detect(const cv::Mat& image, std::vector<cv::Rect>& objects) override
    {
        cv::Size whole;
        cv::Point offset;
        image.locateROI(whole, offset);
        objects.clear();
        if (!script) return;
        for (cv::Rect r : script(calls++)) {
            r.x -= offset.x;
            r.y -= offset.y;
            objects.push_back(r);
        }
    }
};

const cv::Mat kFrame(480, 640, CV_8UC1, cv::Scalar(0));

std::vector<cv::Rect> shown(Tracker& tracker)
{
    std::vector<cv::Rect> rects;
    tracker.getObjects(rects);
    return rects;
}

}  // namespace

TEST(DetectionTracker, SearchesTheWholeFrameOnTheThirdStepAndShowsFacesFromTheSixth)
{
    auto full = std::make_shared<ScriptedDetector>();
    const cv::Rect face(200, 100, 120, 120);
    full->script = [&](int) { return std::vector<cv::Rect>{face}; };
    auto windows = std::make_shared<ScriptedDetector>();
    windows->script = full->script;
    Tracker tracker(full, windows, {}, std::make_shared<ScriptedDetector>());
    for (int step = 1; step <= 7; ++step) {
        tracker.process(kFrame);
        if (step < 3) {
            EXPECT_EQ(full->calls, 0) << step;
        }
        if (step == 3) {
            EXPECT_EQ(full->calls, 1);
        }
        EXPECT_EQ(shown(tracker).empty(), step < 6) << step;
    }
    EXPECT_EQ(shown(tracker), std::vector<cv::Rect>{face});
}

TEST(DetectionTracker, AFaceNoLongerFoundIsLostAfterThreeMissesAndDeletedAtThirtyOne)
{
    auto full = std::make_shared<ScriptedDetector>();
    bool present = true;
    full->script = [&](int) { return present ? std::vector<cv::Rect>{{200, 100, 120, 120}} : std::vector<cv::Rect>{}; };
    Tracker tracker(full, full, {}, std::make_shared<ScriptedDetector>());
    for (int i = 0; i < 6; ++i) tracker.process(kFrame);
    ASSERT_EQ(shown(tracker).size(), 1u);
    present = false;
    for (int missed = 1; missed <= 31; ++missed) {
        tracker.process(kFrame);
        std::vector<Tracker::ExtObject> all;
        tracker.getObjects(all);
        if (missed <= 3) {
            EXPECT_EQ(shown(tracker).size(), 1u) << missed;
        } else if (missed <= 30) {
            EXPECT_TRUE(shown(tracker).empty()) << missed;
            ASSERT_EQ(all.size(), 1u) << missed;
            EXPECT_EQ(all[0].status, Tracker::Lost);
        } else {
            EXPECT_TRUE(all.empty()) << "deleted";
        }
    }
}

TEST(DetectionTracker, OverlapRulesPickTheLargerOverlapAndStartNoSecondFace)
{
    auto detector = std::make_shared<ScriptedDetector>();
    Tracker tracker(detector, detector, {}, std::make_shared<ScriptedDetector>());
    tracker.addObject({100, 100, 100, 100});
    // Both overlap the face: the larger overlap extends it, the other is marked and starts nothing.
    tracker.updateTrackedObjects({{150, 150, 100, 100}, {110, 110, 100, 100}});
    std::vector<Tracker::ExtObject> all;
    tracker.getObjects(all);
    EXPECT_EQ(all.size(), 1u);
    // One overlapping the face's chosen detection but not the face itself starts nothing either.
    tracker.updateTrackedObjects({{110, 110, 100, 100}, {205, 150, 60, 60}});
    tracker.getObjects(all);
    EXPECT_EQ(all.size(), 1u);
    // Apart from everything: a new face.
    tracker.updateTrackedObjects({{110, 110, 100, 100}, {400, 300, 60, 60}});
    tracker.getObjects(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST(DetectionTracker, ShownSizeIsWeightedOverTheLastThreeAndCentredOnTheNewest)
{
    auto detector = std::make_shared<ScriptedDetector>();
    Tracker tracker(detector, detector, {}, std::make_shared<ScriptedDetector>());
    tracker.addObject({100, 100, 80, 80});
    tracker.updateTrackedObjects({{100, 100, 100, 100}});
    tracker.updateTrackedObjects({{100, 100, 120, 120}});
    tracker.updateTrackedObjects({{100, 100, 120, 120}});  // four rectangles: 80, 100, 120, 120
    // (0.5 * 120 + 0.3 * 120 + 0.2 * 100) = 116; centre of the newest (160, 160)
    EXPECT_EQ(tracker.calcTrackedObjectPositionToShow(0), cv::Rect(102, 102, 116, 116));

    Tracker second(detector, detector, {}, std::make_shared<ScriptedDetector>());
    second.addObject({100, 100, 80, 80});
    second.updateTrackedObjects({{100, 100, 100, 100}});
    second.updateTrackedObjects({{100, 100, 120, 120}});
    second.updateTrackedObjects({{100, 100, 120, 120}});
    second.updateTrackedObjects({{100, 100, 120, 120}});  // history holds four: the 80 is gone
    EXPECT_EQ(second.calcTrackedObjectPositionToShow(0).width, 120);

    Tracker third(detector, detector, {}, std::make_shared<ScriptedDetector>());
    third.addObject({100, 100, 80, 80});
    third.updateTrackedObjects({{100, 100, 100, 100}});
    third.updateTrackedObjects({{100, 100, 120, 120}});
    third.updateTrackedObjects({});  // a miss: old enough to show, still three rectangles
    EXPECT_EQ(third.calcTrackedObjectPositionToShow(0).width, 106);
    Tracker::ObjectStatus status;
    EXPECT_EQ(third.calcTrackedObjectPositionToShow(5, status), cv::Rect());
    EXPECT_EQ(status, Tracker::Invalid);
}

TEST(DetectionTracker, ProfileFallbackWidensAndMirrorsItsFinds)
{
    auto frontal = std::make_shared<ScriptedDetector>();
    auto profile = std::make_shared<ScriptedDetector>();
    Tracker tracker(frontal, frontal, {}, profile);
    // Region 100 wide at x 250: the window is 200 wide from x 200.
    std::vector<cv::Rect> found;
    struct MirrorScripted : Tracker::IDetector {
        int calls = 0;
        void detect(const cv::Mat&, std::vector<cv::Rect>& objects) override
        {
            objects.clear();
            if (calls++ == 1) objects.push_back({50, 10, 40, 40});  // only in the mirrored window
        }
    };
    auto mirrored = std::make_shared<MirrorScripted>();
    Tracker mirrorTracker(frontal, frontal, {}, mirrored);
    mirrorTracker.detectInRegion(kFrame, {250, 150, 100, 100}, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], cv::Rect(200 + 102, 100 + 10, 60, 40));
    EXPECT_EQ(frontal->getMinObjectSize(), cv::Size(85, 85));

    found.clear();
    tracker.detectInRegion(kFrame, {1000, 1000, 50, 50}, found);  // wholly outside the frame
    EXPECT_TRUE(found.empty());
}

TEST(DetectionTracker, ParametersRefuseANegativeLifetime)
{
    auto detector = std::make_shared<ScriptedDetector>();
    Tracker tracker(detector, detector, {}, detector);
    EXPECT_FALSE(tracker.setParameters({-1, 5}));
    EXPECT_EQ(tracker.getParameters().maxTrackLifetime, 30);
    EXPECT_TRUE(tracker.setParameters({0, 5}));
    tracker.addObject({10, 10, 50, 50});
    tracker.updateTrackedObjects({});
    std::vector<Tracker::ExtObject> all;
    tracker.getObjects(all);
    EXPECT_TRUE(all.empty()) << "lifetime 0: deleted at its first miss";
    EXPECT_THROW(Tracker(detector, detector, {-1, 0}, detector), cv::Exception);
}

TEST(FaceTracker, ShowsNothingBeforeStartOrAfterStopAndFindsARealFace)
{
    const std::string picture = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";
    if (!std::filesystem::exists(picture)) GTEST_SKIP() << "opencv-doc's face picture is not installed";
    cv::Mat small = cv::imread(picture, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(small.empty());
    // The picture is small: bring the face above the detector's 96-pixel minimum, as a camera would.
    cv::Mat grey;
    cv::resize(small, grey, {}, 2.5, 2.5, cv::INTER_LINEAR);
    QuikeFaceTracker tracker;
    std::vector<cv::Rect> faces{{1, 1, 1, 1}};
    tracker.process(grey);
    tracker.getObject(faces);
    EXPECT_TRUE(faces.empty());
    tracker.initTacker(ZUV_FACE_CASCADES "/lbpcascade_frontalface.xml", ZUV_FACE_CASCADES "/lbpcascade_profileface.xml");
    for (int i = 0; i < 5; ++i) {
        tracker.process(grey);
        tracker.getObject(faces);
        EXPECT_TRUE(faces.empty()) << i;
    }
    tracker.process(grey);
    tracker.getObject(faces);
    ASSERT_FALSE(faces.empty()) << "the face in the picture";
    const cv::Rect plane(0, 0, grey.cols, grey.rows);
    EXPECT_EQ(faces[0] & plane, faces[0]);
    tracker.stopTacker();
    tracker.getObject(faces);
    EXPECT_TRUE(faces.empty());
    tracker.initTacker(ZUV_FACE_CASCADES "/lbpcascade_frontalface.xml", ZUV_FACE_CASCADES "/lbpcascade_profileface.xml");
    tracker.process(grey);
    tracker.getObject(faces);
    EXPECT_TRUE(faces.empty()) << "a new start forgets the faces";
}

TEST(FaceTracker, CascadeAdapterRecordsForAMissingAndALoadedCascade)
{
    const std::string dir = ::testing::TempDir() + "/cascade_records";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto* log = TraceLog::GetInstance();
    log->setClock([] {
        TraceLog::LocalTime t;
        t.tm.tm_year = 124, t.tm.tm_mon = 2, t.tm.tm_mday = 5, t.tm.tm_hour = 9;
        return t;
    });
    log->OpenLog((dir + "/faceChange.Log").c_str(), 1, false);
    const cv::Mat image(200, 200, CV_8UC1, cv::Scalar(90));
    std::vector<cv::Rect> objects;
    QuikeDetectorAdapter missing("/nonexistent/lbpcascade_frontalface.xml");
    EXPECT_FALSE(missing.isLoaded());
    missing.detect(image, objects);
    QuikeDetectorAdapter loaded(ZUV_FACE_CASCADES "/lbpcascade_frontalface.xml");
    EXPECT_TRUE(loaded.isLoaded());
    loaded.detect(image, objects);
    log->CloseLog();
    log->OpenLog(nullptr, 0, false);
    log->setClock(nullptr);

    std::ifstream in(dir + "/faceChange.Log-2024-03-05");
    std::vector<std::string> lines;
    const std::regex lineNumber(":[0-9]+\\]");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.empty() ? line : std::regex_replace(line.substr(19), lineNumber, ":N]"));
    const std::vector<std::string> expected = {
        "[QuikeDetectorAdapter.cpp:N] Fail to load the model!you can check your face xml first.",
        "[QuikeDetectorAdapter.cpp:N] QuikeDetectorAdapter detect() called,Mat size is: 200 , 200 ",
        "",
        "[QuikeDetectorAdapter.cpp:N] isLoadSuc is false.",
        "[QuikeDetectorAdapter.cpp:N] QuikeDetectorAdapter detect() called,Mat size is: 200 , 200 ",
        "",
        "[QuikeDetectorAdapter.cpp:N] detectMultiScale.",
        "[QuikeDetectorAdapter.cpp:N] QuikeDetectorAdapter detect() finish, obj size is 0 ",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(FaceTracker, TheFramePathNeverWaitsForADetectionStep)
{
    struct BlockingDetector : Tracker::IDetector {
        std::promise<void> entered;
        std::shared_future<void> release;
        bool first = true;
        void detect(const cv::Mat&, std::vector<cv::Rect>& objects) override
        {
            objects = {{100, 100, 120, 120}};
            if (first) {
                first = false;
                entered.set_value();
                release.wait();
            }
        }
    };
    auto detector = std::make_shared<BlockingDetector>();
    std::promise<void> releaser;
    detector->release = releaser.get_future().share();
    QuikeFaceTracker tracker;
    tracker.initTacker(detector, std::make_shared<ScriptedDetector>());
    cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(0));
    tracker.process(grey);
    tracker.process(grey);
    std::thread worker([&] { tracker.process(grey); });  // the full-frame step blocks inside detect
    detector->entered.get_future().wait();
    auto read = std::async(std::launch::async, [&] {
        std::vector<cv::Rect> faces;
        tracker.getObject(faces);
        return faces.size();
    });
    const bool answered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    releaser.set_value();
    worker.join();
    EXPECT_TRUE(answered) << "getObject waited for the detection step";
}
