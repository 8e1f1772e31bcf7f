// The screenshot grabber over a world whose read-backs the test answers, with the library's
// real input/output worker writing the files.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "brush2/io/BrushOperationThread.h"
#include "graphics/effects/misc/ScreenShot.h"
#include "graphics/engine/util/Png.h"
#include "../support/ScriptedReadBackWorld.h"

namespace {

namespace fs = std::filesystem;

template <typename Fn>
bool eventually(Fn&& fn)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fn()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string numbered(const char* stem, int n)
{
    std::string name = stem;
    name += std::to_string(n);
    name += ".png";
    return name;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return px.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

bool readPng(const std::string& path, Image& img)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(image.width);
    img.height = static_cast<int>(image.height);
    img.px.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, img.px.data(), 0, nullptr) != 0;
}

// One call of the save callback as the worker saw it.
struct Outcome {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> calls;
    std::vector<std::thread::id> threads;
    std::vector<bool> savingInside;
    std::function<void(bool, std::string)> callback(IScreenShot* shot)
    {
        return [this, shot](bool ok, std::string text) {
            std::lock_guard lock(mutex);
            calls.emplace_back(ok, text);
            threads.push_back(std::this_thread::get_id());
            savingInside.push_back(shot && shot->isSaving());
        };
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

class ScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = "screenshot-";
        name += std::to_string(::getpid());
        dir = fs::temp_directory_path() / name;
        fs::create_directories(dir);
        worker = std::make_unique<Brush2::BrushOperationThread>(nullptr, nullptr);
        worker->start();
        asset::setGlobalTaskHandle(worker.get());
    }
    void TearDown() override
    {
        asset::setGlobalTaskHandle(nullptr);
        worker->stop();
        fs::remove_all(dir);
    }
    // Tasks run in posting order: once a marker has run, everything posted before it has.
    void drainWorker()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        worker->post([done] { *done = true; });
        ASSERT_TRUE(eventually([&] { return done->load(); }));
    }
    std::string file(const std::string& name) { return (dir / name).string(); }

    fs::path dir;
    std::unique_ptr<Brush2::BrushOperationThread> worker;
    test::ScriptedReadBackWorld world;
};

// A buffer of w x h opaque pixels whose row r has red r*10+1 and column c green c*10+1.
std::vector<uint8_t> rowsAndColumns(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t* p = px.data() + (static_cast<size_t>(r) * w + c) * 4;
            p[0] = static_cast<uint8_t>(r * 10 + 1);
            p[1] = static_cast<uint8_t>(c * 10 + 1);
            p[2] = 0;
            p[3] = 255;
        }
    return px;
}

TEST_F(ScreenShotTest, WritesTheRectangleUprightFromItsOwnRowsOfASharedBuffer)
{
    ScreenShot shot(&world);
    Outcome out;
    const std::string path = file("region.png");
    shot.captureScreen(path, 5, 6, 3, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    ASSERT_EQ(world.requests.size(), 1u);
    EXPECT_TRUE(world.requests[0].shot);
    EXPECT_EQ(world.requests[0].layer, gfx::LAYER_MAIN);
    EXPECT_EQ(world.requests[0].x, 5);
    EXPECT_EQ(world.requests[0].width, 3);
    EXPECT_TRUE(shot.isPickColoring());
    EXPECT_TRUE(shot.isBusy());
    // The 3 x 2 rectangle sits at (1, 2) of a 6 x 5 buffer, rows lowest first.
    std::vector<uint8_t> buffer = rowsAndColumns(6, 5);
    world.answer(0, &buffer, 6, 5, 1, 2);
    EXPECT_FALSE(shot.isPickColoring());
    ASSERT_TRUE(eventually([&] { return !shot.isBusy(); }));
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(true, path));
    EXPECT_NE(out.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(out.savingInside[0]) << "the save still counts while its callback runs";

    Image img;
    ASSERT_TRUE(readPng(path, img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    // Buffer rows 2 and 3 hold the rectangle; the file starts with the higher one.
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(img.at(x, 0)[0], 31) << x;
        EXPECT_EQ(img.at(x, 1)[0], 21) << x;
        EXPECT_EQ(img.at(x, 0)[1], (x + 1) * 10 + 1) << x;
        EXPECT_EQ(img.at(x, 0)[3], 255);
    }
}

TEST_F(ScreenShotTest, FailuresCallBackWithTheirTextAndLeaveNothingCounted)
{
    ScreenShot shot(&world);
    Outcome out;
    // Rejected read-back: answered on the render thread itself.
    shot.captureScreen(file("a.png"), 0, 0, 3000, 10, gfx::LAYER_MAIN, 1, out.callback(&shot));
    world.answer(1);
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(false, std::string("pick color failure")));
    EXPECT_EQ(out.threads[0], std::this_thread::get_id());
    EXPECT_FALSE(shot.isBusy());
    EXPECT_FALSE(fs::exists(file("a.png")));

    // A file that cannot be created: the worker says so with the path.
    const std::string bad = file("missing-folder/b.png");
    shot.captureScreen(bad, 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    world.answer(0, &buffer, 2, 2);
    ASSERT_TRUE(eventually([&] { return out.count() == 2 && !shot.isBusy(); }));
    EXPECT_EQ(out.calls[1], std::make_pair(false, bad));
    EXPECT_NE(out.threads[1], std::this_thread::get_id());

    // No callback set: nothing to call, nothing left counted.
    shot.captureScreen(file("c.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, nullptr);
    world.answer(0, &buffer, 2, 2);
    ASSERT_TRUE(eventually([&] { return !shot.isBusy(); }));
    EXPECT_TRUE(fs::exists(file("c.png")));
}

TEST_F(ScreenShotTest, TwoCapturesStayPendingUntilBothArrive)
{
    ScreenShot shot(&world);
    Outcome out;
    shot.captureScreen(file("1.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    shot.captureScreen(file("2.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    world.answer(0, &buffer, 2, 2);
    EXPECT_TRUE(shot.isPickColoring());
    EXPECT_TRUE(shot.isBusy());
    world.answer(0, &buffer, 2, 2);
    EXPECT_FALSE(shot.isPickColoring());
    ASSERT_TRUE(eventually([&] { return !shot.isBusy(); }));
    EXPECT_EQ(out.count(), 2u);
}

// A read-back the world drops unanswered (its window unbound first) fails its capture: counted
// for good, it would keep the view waiting on isBusy and the caller would never hear back. One
// dropped after the object went does nothing, as pixels arriving then do.
TEST_F(ScreenShotTest, ADroppedReadBackFailsItsCapture)
{
    ScreenShot shot(&world);
    Outcome out;
    shot.captureScreen(file("dropped.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    shot.captureScreen(file("kept.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    ASSERT_EQ(world.requests.size(), 2u);
    world.requests.erase(world.requests.begin());
    EXPECT_TRUE(shot.isPickColoring());
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(false, std::string("pick color dropped")));
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    world.answer(0, &buffer, 2, 2);
    ASSERT_TRUE(eventually([&] { return !shot.isBusy(); }));
    EXPECT_EQ(out.count(), 2u);
    EXPECT_FALSE(fs::exists(file("dropped.png")));

    auto* gone = new ScreenShot(&world);
    gone->captureScreen(file("late.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(nullptr));
    delete gone;
    world.requests.clear();
    EXPECT_EQ(out.count(), 2u);
}

// The render thread keeps asking isBusy while the worker finishes saves: the counters are the
// only thing the two threads share (run under the sanitizers).
TEST_F(ScreenShotTest, BusyHoldsAcrossTheThreadsForEveryCaptureInFlight)
{
    ScreenShot shot(&world);
    Outcome out;
    std::vector<uint8_t> buffer = rowsAndColumns(16, 16);
    constexpr int kCaptures = 40;
    for (int i = 0; i < kCaptures; ++i) {
        shot.captureScreen(file(numbered("s", i)), 0, 0, 16, 16, gfx::LAYER_MAIN, 1,
                           out.callback(&shot));
        world.answer(0, &buffer, 16, 16);
        // Until every callback has run, the view must not start another page.
        if (out.count() < static_cast<size_t>(i + 1)) {
            EXPECT_TRUE(shot.isBusy());
        }
    }
    ASSERT_TRUE(eventually([&] { return !shot.isBusy(); }));
    EXPECT_EQ(out.count(), static_cast<size_t>(kCaptures));
    for (int i = 0; i < kCaptures; ++i) EXPECT_TRUE(fs::exists(file(numbered("s", i))));
}

TEST_F(ScreenShotTest, PixelsArrivingAfterTheObjectWentDoNothing)
{
    Outcome out;
    auto* shot = new ScreenShot(&world);
    shot->captureScreen(file("late.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(nullptr));
    delete shot;
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    world.answer(0, &buffer, 2, 2);
    drainWorker();
    EXPECT_EQ(out.count(), 0u);
    EXPECT_FALSE(fs::exists(file("late.png")));
}

TEST_F(ScreenShotTest, WithoutAWorkerTheSaveIsRefusedAtOnce)
{
    asset::setGlobalTaskHandle(nullptr);
    ScreenShot shot(&world);
    Outcome out;
    shot.captureScreen(file("none.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    world.answer(0, &buffer, 2, 2);
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(false, std::string("no io worker")));
    EXPECT_FALSE(shot.isBusy());
}

// Taking the worker away (as the shutdown does before deleting it) waits for a save that has
// already found the worker and is handing it the task; the workers stopped at process exit are
// taken away first, so a later save is refused rather than posted to a deleted worker (run under ASan).
TEST_F(ScreenShotTest, AWorkerTakenAwayIsNeverPostedToAfterwards)
{
    // Holds each post until the handler is taken away, or half a second.
    struct SlowHandler : asset::ITaskHandler {
        void post(std::function<void()>) override
        {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return takenAway; });
            postedAfterTakenAway = takenAway;
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, takenAway = false, postedAfterTakenAway = false;
    } handler;
    asset::setGlobalTaskHandle(&handler);
    ScreenShot shot(&world);
    Outcome out;
    shot.captureScreen(file("slow.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, out.callback(&shot));
    std::vector<uint8_t> buffer = rowsAndColumns(2, 2);
    std::thread render([&] { world.answer(0, &buffer, 2, 2); });
    {
        std::unique_lock lock(handler.mutex);
        handler.changed.wait(lock, [&] { return handler.entered; });
    }
    asset::setGlobalTaskHandle(nullptr);
    {
        std::lock_guard lock(handler.mutex);
        handler.takenAway = true;
        handler.changed.notify_all();
    }
    render.join();
    EXPECT_FALSE(handler.postedAfterTakenAway);

    asset::setGlobalTaskHandle(Brush2::BrushThreadManager::getIoThread());
    Brush2::BrushThreadManager::exit();  // what the process exit runs
    Outcome late;
    shot.captureScreen(file("late.png"), 0, 0, 2, 2, gfx::LAYER_MAIN, 1, late.callback(&shot));
    world.answer(0, &buffer, 2, 2);
    ASSERT_EQ(late.count(), 1u);
    EXPECT_EQ(late.calls[0], std::make_pair(false, std::string("no io worker")));
}

void writeTile(const std::string& path, int w, int h, uint8_t red)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = red;
        px[i + 3] = 255;
    }
    ASSERT_EQ(util::writePng(path, w, h, w * 4, px.data(), false, util::COMPRESSION_FAST), 0);
}

TEST_F(ScreenShotTest, MergesAGridOfTilesAndReportsBadTiles)
{
    ScreenShot shot(&world);
    // Column widths 2, 3, 4 and row heights 1, 2, 3; tile k is red 10 k.
    const int widths[3] = {2, 3, 4}, heights[3] = {1, 2, 3};
    std::string paths[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            paths[r * 3 + c] = file(numbered("brush_", r * 3 + c + 1));
            writeTile(paths[r * 3 + c], widths[c], heights[r], static_cast<uint8_t>(10 * (r * 3 + c)));
        }
    const std::string out = file("merged.png");
    ASSERT_EQ(shot.mergePng(paths, 3, 3, out.c_str(), 1), 0);
    Image img;
    ASSERT_TRUE(readPng(out, img));
    EXPECT_EQ(img.width, 9);
    EXPECT_EQ(img.height, 6);
    EXPECT_EQ(img.at(0, 0)[0], 0);
    EXPECT_EQ(img.at(2, 0)[0], 10);
    EXPECT_EQ(img.at(8, 5)[0], 80);
    EXPECT_EQ(img.at(4, 2)[0], 40);

    // The view hands over only the tiles it has: two, as one row.
    std::vector<std::string> two = {paths[0], paths[1]};
    EXPECT_EQ(shot.mergePng(two.data(), 1, 2, file("two.png").c_str(), 1), 0);
    ASSERT_TRUE(readPng(file("two.png"), img));
    EXPECT_EQ(img.width, 5);

    std::string missing[9] = {paths[0], file("gone.png")};
    EXPECT_EQ(shot.mergePng(missing, 1, 2, file("m.png").c_str(), 1), 1);
    std::ofstream(file("text.png")) << "not a picture at all";
    std::string notPng[9] = {paths[0], file("text.png")};
    EXPECT_EQ(shot.mergePng(notPng, 1, 2, file("n.png").c_str(), 1), 5);
    EXPECT_EQ(shot.mergePng(paths, 0, 3, file("z.png").c_str(), 1), 7);
}

}  // namespace
