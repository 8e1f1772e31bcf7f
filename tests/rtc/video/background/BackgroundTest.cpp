/*
 * Tests the background replacement from the fitting of the picture, through matting and
 * compositing, to the log files. Most tests build a record in memory, let BGChange rewrite it in
 * place and turn it back into BGR to look at colours. The engine learns the room from the frames
 * it has seen, so tests that need a matte send it a run of warm-up frames first. Pictures are
 * plain strong colours, so any part of the room that shows through is easy to spot.
 */
#include "rtc/video/background/BGChange.h"
#include "rtc/video/background/CappedFileSink.h"
#include "rtc/video/background/MattingBackend.h"
#include "rtc/video/background/cRvm.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <spdlog/logger.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace zuv::rtc::background;
namespace fs = std::filesystem;

namespace {

// OpenCV keeps pixels in BGR order, so the first number is blue.
const cv::Vec3b kBlue(255, 0, 0), kRed(0, 0, 255), kGreen(0, 255, 0);

// A record as the video processor writes it: header, then packed I420.
std::vector<std::uint8_t> recordOf(const cv::Mat& bgr)
{
    // The conversion to I420 needs even sides; frames of odd size are built by flatRecord further
    // down. For 320 x 240 the picture takes 115200 bytes, and both the header's first field and
    // the record's length are 115216.
    cv::Mat i420;
    cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
    const std::int32_t header[3] = {std::int32_t(i420.total() + 16), bgr.cols, bgr.rows};
    std::vector<std::uint8_t> record(16 + i420.total());  // the processor's buffer has 4 bytes to spare
    std::memcpy(record.data(), header, 12);
    std::memcpy(record.data() + 12, i420.data, i420.total());
    return record;
}

// The size the processor passes: the header's own.
unsigned sizeOf(const std::vector<std::uint8_t>& record)
{
    std::int32_t size;
    std::memcpy(&size, record.data(), 4);
    return unsigned(size);
}

// The Mat lays itself over the record's bytes without copying, and the conversion then writes to a
// new one. The result therefore stays valid after the record changes.
cv::Mat pictureOf(const std::vector<std::uint8_t>& record, int w, int h)
{
    cv::Mat yuv(h * 3 / 2, w, CV_8UC1, const_cast<std::uint8_t*>(record.data() + 12)), bgr;
    cv::cvtColor(yuv, bgr, cv::COLOR_YUV2BGR_I420);
    return bgr;
}

// A still textured room and a bright square that moves across it.
cv::Mat scene(int w, int h, int step, cv::Rect* patch)
{
    cv::Mat frame(h, w, CV_8UC3);
    // The fixed seed gives the same texture at every call, so between two steps of one size
    // nothing but the square differs.
    cv::RNG rng(7);
    rng.fill(frame, cv::RNG::UNIFORM, cv::Scalar::all(40), cv::Scalar::all(110));
    cv::GaussianBlur(frame, frame, cv::Size(5, 5), 0);
    // Moves 8 pixels a step and must stay inside the frame, or taking the region throws. At width
    // 320 the square is 80 wide, so steps up to 27 fit: 20 + 216 + 80 = 316.
    const cv::Rect square(20 + step * 8, h / 4, w / 4, h / 2);
    frame(square).setTo(cv::Scalar(30, 200, 240));
    if (patch) *patch = square;
    return frame;
}

// An empty folder for one test, cleared on creation and left behind afterwards. Two tests that run
// at the same time need different names.
struct Folder {
    Folder(const char* name) : path(fs::path(::testing::TempDir()) / name)
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    fs::path path;
};

// A plain green picture of that size in the folder, as the user's background.
std::string greenPicture(const Folder& folder, cv::Size size)
{
    const std::string picture = (folder.path / "green.png").string();
    cv::imwrite(picture, cv::Mat(size, CV_8UC3, cv::Scalar(0, 255, 0)));
    return picture;
}

// A range rather than equality, because colours shift a little on the way to I420 and back.
bool isGreen(const cv::Vec3b& p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }

}  // namespace

TEST(BackgroundFit, KeepsThePicturesAspectByCuttingRightOrBottom)
{
    struct Case {
        int w, h, frameW, frameH, cropW, cropH;
    };
    // The crop is the largest part with the frame's shape, rounded down. 1600 x 1200 for 1280 x
    // 720 keeps its width and 1600 * 720 / 1280 = 900 rows; 2000 x 1000 keeps its height and 1000
    // * 1280 / 720 = 1777 columns.
    const Case cases[] = {{1600, 1200, 1280, 720, 1600, 900},   {1280, 960, 1280, 720, 1280, 720},
                          {960, 540, 1920, 1080, 960, 540},    {2000, 1000, 1280, 720, 1777, 1000},
                          {1080, 1920, 1280, 720, 1080, 607}};
    for (const auto& c : cases) {
        // Blue where the fitted crop lies, red beyond it.
        cv::Mat source(c.h, c.w, CV_8UC3, cv::Scalar(0, 0, 255));
        source(cv::Rect(0, 0, c.cropW, c.cropH)).setTo(cv::Scalar(255, 0, 0));
        cv::Mat fitted;
        bg_resieze(source, fitted, c.frameW, c.frameH);
        ASSERT_EQ(fitted.size(), cv::Size(c.frameW, c.frameH)) << c.w << "x" << c.h;
        // The last pixel lies nearest the cut. Exact blue there shows that no red from beyond the
        // crop was taken in or blended by the scaling.
        EXPECT_EQ(fitted.at<cv::Vec3b>(c.frameH - 1, c.frameW - 1), kBlue) << c.w << "x" << c.h;
        EXPECT_EQ(fitted.at<cv::Vec3b>(0, 0), kBlue);
    }
}

TEST(BackgroundReplace, UntouchedBeforeInitAndForShortRecords)
{
    BGChange engine;
    cv::Rect patch;
    auto record = recordOf(scene(320, 240, 0, &patch));
    // The engine works in place, so the comparison needs a copy taken beforehand.
    const auto original = record;
    engine.processYUVData(record.data(), sizeOf(record));
    EXPECT_EQ(record, original) << "before init";

    Folder folder("bg_short");
    cv::imwrite((folder.path / "green.png").string(), cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 255, 0)));
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), (folder.path / "green.png").string()));
    // Warmed up, so a whole record would be composited and written back.
    for (int step = 0; step < 20; ++step) {
        record = recordOf(scene(320, 240, step, nullptr));
        engine.processYUVData(record.data(), sizeOf(record));
    }
    record = recordOf(scene(320, 240, 20, nullptr));
    {
        // The counter-check: if a whole record came back unchanged here, the unchanged short one
        // below would prove nothing.
        auto whole = record;
        engine.processYUVData(whole.data(), sizeOf(whole));
        ASSERT_NE(whole, record) << "a whole record of this size is composited";
    }
    // A record claiming a bigger picture than it holds: exactly its own bytes, nothing past them is read.
    std::vector<std::uint8_t> shortRecord(record.begin(), record.begin() + long(record.size() / 2));
    // The header promises 115216 bytes for 320 x 240 while the vector holds 57608, and that real
    // length is what the call passes. The engine has to compare the two before it touches the
    // picture.
    const std::int32_t bigger[3] = {std::int32_t(record.size()), 320, 240};
    std::memcpy(shortRecord.data(), bigger, 12);
    const auto shortCopy = shortRecord;
    engine.processYUVData(shortRecord.data(), unsigned(shortRecord.size()));
    EXPECT_EQ(shortRecord, shortCopy);
}

TEST(BackgroundReplace, ANewSizeIsRefittedAtItsFirstFrameAndTheSamePictureIsNotReloaded)
{
    Folder folder("bg_sizes");
    const std::string picture = (folder.path / "green.png").string();
    // 400 x 300 matches neither frame size used below, so the background has to be fitted for
    // both.
    cv::imwrite(picture, cv::Mat(300, 400, CV_8UC3, cv::Scalar(0, 255, 0)));
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), picture));
    auto small = recordOf(scene(640, 480, 0, nullptr));
    engine.processYUVData(small.data(), sizeOf(small));
    EXPECT_EQ(engine.model()->background().size(), cv::Size(640, 480));

    auto large = recordOf(scene(1280, 720, 0, nullptr));
    engine.processYUVData(large.data(), sizeOf(large));
    EXPECT_EQ(engine.model()->background().size(), cv::Size(1280, 720)) << "refitted at the first frame";
    EXPECT_TRUE(isGreen(pictureOf(large, 1280, 720).at<cv::Vec3b>(360, 640))) << "the picture goes out alone";
    engine.processYUVData(large.data(), sizeOf(large));
    EXPECT_EQ(engine.model()->background().size(), cv::Size(1280, 720));

    // The address of the pixels stands for the identity of the background: the same address later
    // means that it was neither loaded nor fitted again.
    const std::uint8_t* pixels = engine.model()->background().data;
    engine.changeBGImage(picture);
    engine.processYUVData(large.data(), sizeOf(large));
    EXPECT_EQ(engine.model()->background().data, pixels) << "the same picture is not reloaded";

    const std::string other = (folder.path / "blue.png").string();
    cv::imwrite(other, cv::Mat(720, 1280, CV_8UC3, cv::Scalar(255, 0, 0)));
    // The new path is only noted by this call; the background changes inside the next
    // processYUVData.
    engine.changeBGImage(other);
    EXPECT_EQ(engine.model()->background().data, pixels) << "taken up by the next frame, not under a composition";
    engine.processYUVData(large.data(), sizeOf(large));
    EXPECT_EQ(engine.model()->background().at<cv::Vec3b>(0, 0), kBlue);
}

TEST(BackgroundReplace, EachSizeIsFittedFromThePictureAsRead)
{
    Folder folder("bg_refit");
    const std::string picture = (folder.path / "cornered.png").string();
    cv::Mat wide(1080, 1920, CV_8UC3, cv::Scalar(0, 255, 0));
    // At 640 x 480 the crop is 1440 columns wide, so the blue that starts at column 1600 falls
    // away. At 1280 x 720 the whole picture is scaled by 2/3, and the blue starts near column
    // 1067, row 600.
    wide(cv::Rect(1600, 900, 320, 180)).setTo(cv::Scalar(255, 0, 0));  // a blue bottom-right corner
    cv::imwrite(picture, wide);
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), picture));
    // A 4:3 camera first cuts the picture's right part off; HD then takes the whole 16:9 picture again.
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720)}) {
        auto frame = recordOf(scene(size.width, size.height, 0, nullptr));
        engine.processYUVData(frame.data(), sizeOf(frame));
    }
    ASSERT_EQ(engine.model()->background().size(), cv::Size(1280, 720));
    cv::Mat expected;
    bg_resieze(wide, expected, 1280, 720);
    // Row 700, column 1260 lies in the blue corner. A background fitted from the 640 x 480 result
    // would have lost that corner and show green here.
    EXPECT_EQ(engine.model()->background().at<cv::Vec3b>(700, 1260), expected.at<cv::Vec3b>(700, 1260))
        << "the HD background was fitted from the 4:3 one";
}

TEST(BackgroundReplace, TheMovingPersonKeepsTheirPixelsAndThePictureShowsElsewhere)
{
    const int w = 320, h = 240;
    MattingBackend matting("");
    MattingContent content;
    cv::Rect patch;
    // The matte builds on earlier frames, so one MattingBackend must see the whole run in order.
    // patch ends up as the square of the last step, the one that content describes.
    for (int step = 0; step < 20; ++step) matting.detect(scene(w, h, step, &patch), content);
    ASSERT_TRUE(content.flag);
    ASSERT_EQ(content.pha_mat.size(), cv::Size(w, h));
    cv::Mat person = content.pha_mat > 0.5f;
    cv::Mat truth(h, w, CV_8UC1, cv::Scalar(0));
    truth(patch).setTo(255);
    // Shared area over joint area. The square has 80 * 120 = 9600 pixels; a matte that covered
    // 8000 of them and nothing else would score 0.83. Pixels marked outside the square lower the
    // score as well.
    const double inter = cv::countNonZero(person & truth), uni = cv::countNonZero(person | truth);
    EXPECT_GE(inter / uni, 0.7) << "intersection over union of the matte and the moving square";

    Folder folder("bg_scene");
    const std::string picture = (folder.path / "green.png").string();
    cv::imwrite(picture, cv::Mat(h, w, CV_8UC3, cv::Scalar(0, 255, 0)));
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), picture));
    std::vector<std::uint8_t> record;
    for (int step = 0; step < 20; ++step) {
        record = recordOf(scene(w, h, step, &patch));
        engine.processYUVData(record.data(), sizeOf(record));
    }
    cv::Mat out = pictureOf(record, w, h);
    const cv::Vec3b inside = out.at<cv::Vec3b>(patch.y + patch.height / 2, patch.x + patch.width / 2);
    // Ten pixels in from the bottom-right corner is clear of the square, which at step 19 covers
    // columns 172 to 251 and rows 60 to 179.
    const cv::Vec3b outside = out.at<cv::Vec3b>(h - 10, w - 10);
    EXPECT_GT(inside[2], 180) << "the square keeps its colour";
    EXPECT_GT(outside[1], 200) << "the picture replaces the room";
    EXPECT_LT(outside[2], 60);
}

// A room where nothing moves and no face is seen holds nobody: the picture takes the whole frame from
// the first one on, and the room the user hides never passes unchanged.
TEST(BackgroundReplace, AStillRoomWithNobodyInItShowsOnlyThePicture)
{
    const int w = 320, h = 240;
    Folder folder("bg_nobody");
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), greenPicture(folder, {w, h})));
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        // Step 0 every time, so the square stands still as well and counts as part of the room.
        // The three points probed below lie outside it, on the texture.
        auto record = recordOf(scene(w, h, 0, nullptr));
        engine.processYUVData(record.data(), sizeOf(record));
        const cv::Mat out = pictureOf(record, w, h);
        for (const cv::Point at : {cv::Point(10, 10), cv::Point(w / 2, h / 2), cv::Point(w - 10, h - 10)}) {
            EXPECT_TRUE(isGreen(out.at<cv::Vec3b>(at))) << "the room shows at " << at;
        }
    }
}

// The 16:9 cuts of a 176 x 144 camera (176 x 98 once even) and of a 320 x 240 one differ by a row
// at working size. A still room seen at one, then the other camera: the room learnt at the old size
// must not be held against frames of the new one, and the engine must not stay busy.
TEST(BackgroundReplace, AnotherCameraAfterAStillRoomIsStillReplaced)
{
    Folder folder("bg_camera_change");
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), greenPicture(folder, {320, 180})));
    for (int frame = 0; frame < 12; ++frame) {
        auto record = recordOf(scene(176, 98, 0, nullptr));
        engine.processYUVData(record.data(), sizeOf(record));
    }
    // Checked on the frame that brings the new size and again on the one after it.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        auto record = recordOf(scene(320, 180, 0, nullptr));
        EXPECT_NO_THROW(engine.processYUVData(record.data(), sizeOf(record)));
        // Asked after the call has returned: a busy mark left standing would show here.
        EXPECT_FALSE(engine.isReplacing());
        const cv::Vec3b p = pictureOf(record, 320, 180).at<cv::Vec3b>(90, 160);
        EXPECT_TRUE(isGreen(p)) << "the room shows: " << p;
    }
}

namespace {

struct Yuv {
    int y, u, v;
};

// The colour's I420 values, as the conversions of the engine make them.
Yuv yuvOf(cv::Scalar bgr)
{
    // 2 x 2 is the smallest I420 picture: four luma bytes, then one U at index 4 and one V at
    // index 5.
    cv::Mat i420;
    cv::cvtColor(cv::Mat(2, 2, CV_8UC3, bgr), i420, cv::COLOR_BGR2YUV_I420);
    return {i420.data[0], i420.data[4], i420.data[5]};
}

// A frame of one colour, of any size: luma, then the chroma bytes, U half then V half.
std::vector<std::uint8_t> flatRecord(Yuv c, int w, int h)
{
    // Whole-number arithmetic that also serves odd sizes: 319 x 239 has 76241 luma bytes, 114361
    // in all, and so 38120 of chroma in two halves of 19060. Were the chroma count odd, V would
    // take the extra byte.
    const std::size_t luma = std::size_t(w) * h, picture = luma * 3 / 2;
    const std::int32_t header[3] = {std::int32_t(picture + 16), w, h};
    std::vector<std::uint8_t> record(16 + picture);
    std::memcpy(record.data(), header, 12);
    std::uint8_t* data = record.data() + 12;
    const std::size_t chroma = picture - luma;
    std::memset(data, c.y, luma);
    std::memset(data + luma, c.u, chroma / 2);
    std::memset(data + luma + chroma / 2, c.v, chroma - chroma / 2);
    return record;
}

// How many bytes of the picture stray from the flat colour c.
std::size_t offColour(const std::vector<std::uint8_t>& record, Yuv c, int w, int h)
{
    // Must split the bytes just as flatRecord does, or chroma would be compared with the wrong
    // value.
    const std::size_t luma = std::size_t(w) * h, picture = luma * 3 / 2, chroma = picture - luma;
    std::size_t off = 0;
    for (std::size_t i = 0; i < picture; ++i) {
        const int want = i < luma ? c.y : i < luma + chroma / 2 ? c.u : c.v;
        // Up to 3 levels of difference are let through, to allow for rounding in the conversions.
        off += std::abs(int(record[12 + i]) - want) > 3;
    }
    return off;
}

}  // namespace

// The user hid his room: with a picture loaded, a frame the engine cannot composite goes out as the
// picture alone. With no picture (or before init) the frame stays his own.
TEST(BackgroundReplace, AFrameThatCannotBeCompositedGoesOutAsThePictureAlone)
{
    // Red room, white change and blue picture lie far apart in I420, so a byte left over from the
    // camera cannot pass for the picture.
    const Yuv room = yuvOf({0, 0, 255}), other = yuvOf({255, 255, 255}), picture = yuvOf({255, 0, 0});
    struct Case {
        const char* name;
        bool withPicture, init;
        int warmFrames, warmW, warmH;  // a still room of one colour seen first
        Yuv last;
        int w, h;
        bool replaced;
    };
    // replaced is true just where a picture was given and init has run. In the other rows the same
    // troubles, a new size, no matte or an odd side, must leave the frame byte for byte as it
    // came.
    const Case cases[] = {
        {"new size", true, true, 3, 320, 240, room, 160, 120, true},
        {"no matte: the whole room changed", true, true, 13, 320, 240, other, 320, 240, true},
        {"odd size", true, true, 0, 0, 0, room, 319, 239, true},
        {"odd width after even frames", true, true, 3, 320, 240, room, 321, 240, true},
        {"no picture, new size", false, true, 3, 320, 240, room, 160, 120, false},
        {"no picture, no matte", false, true, 13, 320, 240, other, 320, 240, false},
        {"no picture, odd size", false, true, 0, 0, 0, room, 319, 239, false},
        {"before init", true, false, 3, 320, 240, room, 160, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder("bg_unmatted");
        std::string path;
        if (c.withPicture) {
            path = (folder.path / "blue.png").string();
            cv::imwrite(path, cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 0, 0)));
        }
        BGChange engine;
        if (c.init) {
            ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), path));
        }
        for (int i = 0; i < c.warmFrames; ++i) {
            // Made anew in each pass, since the engine may have overwritten the previous record
            // with the picture.
            auto warm = flatRecord(room, c.warmW, c.warmH);
            engine.processYUVData(warm.data(), sizeOf(warm));
        }
        auto record = flatRecord(c.last, c.w, c.h);
        const auto camera = record;
        engine.processYUVData(record.data(), sizeOf(record));
        if (c.replaced) {
            // Covers luma and chroma to the last byte, so an odd row or column left over from the
            // camera would be counted.
            EXPECT_EQ(offColour(record, picture, c.w, c.h), 0u) << "bytes of the camera's frame went out";
        } else {
            EXPECT_EQ(record, camera);
        }
    }
}

TEST(BackgroundLog, OneCappedLogPerStartAndTheLastSevenKept)
{
    Folder folder("bg_logs");
    // Nine old logs and the one this start adds make ten. Keeping seven removes the 1st to the
    // 3rd, so the oldest name left is that of the 4th.
    for (int day = 1; day <= 9; ++day)
        std::ofstream(folder.path / ("2020-01-0" + std::to_string(day) + "-00-00-00_BGChange.log")) << "old\n";
    {
        BGChange engine;
        ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), ""));
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder.path)) names.push_back(e.path().filename().string());
    // Directory order is unspecified. The names begin with the date, so sorting them puts the
    // oldest first and the new log last.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), "2020-01-04-00-00-00_BGChange.log");
    std::ifstream newest(folder.path / names.back());
    std::string all((std::istreambuf_iterator<char>(newest)), {});
    EXPECT_NE(all.find("init with bg path\xEF\xBC\x9A "), std::string::npos);
    EXPECT_NE(all.find("init end"), std::string::npos);
    // Written when the engine is destroyed, which is why it lives in a block of its own above.
    EXPECT_NE(all.find("BGChange released"), std::string::npos);

    const std::string capped = (folder.path / "capped.log").string();
    {
        auto sink = std::make_shared<CappedFileSink>(capped, 300);
        spdlog::logger logger("capped", sink);
        // Forty records of at least 26 characters come to over 1000, well past the limit of 300.
        for (int i = 0; i < 40; ++i) logger.info("record {} of a long meeting", i);
    }
    std::ifstream in(capped);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The closing line may go beyond the limit: it takes 17 characters and a line end, which fits
    // in the 20 allowed here.
    EXPECT_LE(fs::file_size(capped), 300u + 20u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "log limit reached");
}

// Pictures come as JPEG too; a file that is no picture leaves no background rather than failing.
TEST(BackgroundReplace, AJpegPictureIsTakenAndAFileThatIsNoPictureGivesNone)
{
    Folder folder("bg_jpeg");
    const std::string picture = (folder.path / "red.jpg").string();
    cv::imwrite(picture, cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 0, 255)));
    BGChange engine;
    ASSERT_TRUE(engine.init(folder.path.string(), folder.path.string(), picture));
    auto record = recordOf(scene(320, 240, 0, nullptr));
    engine.processYUVData(record.data(), sizeOf(record));
    ASSERT_EQ(engine.model()->background().size(), cv::Size(320, 240));
    const cv::Vec3b corner = engine.model()->background().at<cv::Vec3b>(120, 160);
    // JPEG is lossy, so the red is checked by range and not for equality.
    EXPECT_GT(corner[2], 230);
    EXPECT_LT(corner[0], 25);

    const std::string garbage = (folder.path / "notes.png").string();
    std::ofstream(garbage) << "not a picture";
    engine.changeBGImage(garbage);
    // The file is taken up by this frame, not by changeBGImage, so the background can be checked
    // only after it. The red picture must be gone by then, not kept in place of the unreadable
    // one.
    engine.processYUVData(record.data(), sizeOf(record));
    EXPECT_TRUE(engine.model()->background().empty());
}
