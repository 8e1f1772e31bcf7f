/*
 * Drives ZUVVideoProcessor with fake beauty and replacement engines and checks which frames reach
 * a sink, with what pixels and on which thread. Luma tells the path a frame took: 200 was written
 * by FakeReplace, 50 by FakeBeauty. Fixture joins source, sink and log capture, and its makers
 * note a raw pointer to the fake they build, so a test can read the counters. Processed frames may
 * arrive on another thread, so tests wait on the sink before they read them, and Hold stops a fake
 * in mid-frame where timing matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "VideoTestSupport.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtc/video/ZUVVideoProcessor.h"

using namespace zuv;
using namespace zuv::rtc;
using namespace std::chrono_literals;

namespace {

using CollectingSink = test::FrameCollector;

// Keeps an engine inside its work until released, and tells when the engine is gone.
struct Hold {
    // Guards the three flags. Test and engine wait on the same cv for different flags, hence
    // notify_all rather than notify_one.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false, gone = false;
    // Called on the thread that runs the engine. The wait has no timeout, so a test that hands out
    // a Hold must set released, or that thread stays here.
    void enterAndWait()
    {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    }
    // The flag is picked by member pointer, as in waitFor(&Hold::entered). A flag set before the
    // call counts too, because the predicate is tested before sleeping; false means 60 seconds
    // went by.
    bool waitFor(bool Hold::*flag)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 60s, [&] { return this->*flag; });
    }
    void set(bool Hold::*flag)
    {
        std::lock_guard lock(m);
        this->*flag = true;
        cv.notify_all();
    }
};

struct CountingDelegate : ZUVVideoProcessorDelegate {
    // Atomic, as a frame may be delivered on one thread while the test reads the count on another.
    std::atomic<int> frames{0};
    void onProcessedVideoFrame(const media::VideoFrame&) override { ++frames; }
};

// Writes 200 into every luma byte, so a processed frame is easy to tell.
struct FakeReplace : ReplaceEngine {
    // What init will report. The maker sets it once from nextInitResult, so it stays the same for
    // the life of this engine.
    bool initResult = true;
    std::atomic<int> inits{0}, processed{0}, deinits{0};
    // Paths from init and from changeBGImage share one list, so a test sees both which picture
    // arrived and how often one was handed over.
    std::vector<std::string> images;
    // Null lets frames straight through; when set, processYUVData stops in it for each frame.
    std::shared_ptr<Hold> hold;
    ~FakeReplace() override
    {
        // The one sign a test gets that the processor has let go of its engine. The Hold is
        // shared, so it outlives the fake that reports through it.
        if (hold) hold->set(&Hold::gone);
    }
    bool init(const std::string&, const std::string&, const std::string& bgPath) override
    {
        ++inits;
        images.push_back(bgPath);
        return initResult;
    }
    // The record holds width at byte 4, height at byte 8 and the picture from byte 12. Its size is
    // the I420 picture plus 16: for 64 x 48 that is 4608 + 16 = 4624. The result is written in
    // place, over the luma alone, so chroma stays as it came.
    void processYUVData(std::uint8_t* record, unsigned size) override
    {
        std::int32_t w, h;
        std::memcpy(&w, record + 4, 4);
        std::memcpy(&h, record + 8, 4);
        if (hold) hold->enterAndWait();
        EXPECT_EQ(size, unsigned(w * h * 3 / 2 + 16));
        std::memset(record + 12, 200, std::size_t(w) * h);
        // Counted after the pixels are written, so a test that sees the count rise knows the fill
        // is done.
        ++processed;
    }
    int changeBGImage(const std::string& path) override
    {
        images.push_back(path);
        return 0;
    }
    bool isReplacing() const override { return false; }
    void deinit() override { ++deinits; }
};

// Hands back the planes with luma 50.
struct FakeBeauty : BeautyEngine {
    std::atomic<int> starts{0}, stops{0}, frames{0};
    std::shared_ptr<Hold> hold;
    ~FakeBeauty() override
    {
        if (hold) hold->set(&Hold::gone);
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int isDealing() const override { return 0; }
    // Answers through the callback before it returns. The planes passed on are local vectors, so
    // the callback must take its copy of them while it runs. Chroma is read as tightly packed rows
    // of width / 2 bytes.
    int dealYUV(const std::uint8_t* const planes[3], int width, int height, void* userData, const void* info,
                BeautyResultCallback callback) override
    {
        // Counted on entry, ahead of the hold and the callback: a raised count does not yet mean
        // that the frame came out.
        ++frames;
        if (hold) hold->enterAndWait();
        std::vector<std::uint8_t> y(std::size_t(width) * height, 50);
        std::vector<std::uint8_t> u(planes[1], planes[1] + (width / 2) * (height / 2));
        std::vector<std::uint8_t> v(planes[2], planes[2] + (width / 2) * (height / 2));
        std::uint8_t* out[3] = {y.data(), u.data(), v.data()};
        callback(userData, info, out, width, height);
        return 1;
    }
};

// Shared setting for the processor tests. install() puts a processor into the source, so that
// capture() feeds it, while make() leaves it unattached for tests that feed it directly or want it
// to die at the end of a scope.
struct Fixture : ::testing::Test {
    void SetUp() override
    {
        // Listens before the source exists, so lines logged while it is being created are counted
        // as well.
        log = std::make_unique<test::LogCapture>();
        source = RTCVideoSource::create();
        source->nativeVideoSource()->addOrUpdateSink(&sink, {});
    }
    void TearDown() override
    {
        // The source holds a plain pointer to the sink, so it is taken out before the fixture's
        // members are destroyed.
        source->nativeVideoSource()->removeSink(&sink);
        log.reset();
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(tmp, ignored);
    }
    std::shared_ptr<ZUVVideoProcessor> install(bool withBeauty = true)
    {
        auto processor = make(withBeauty);
        source->setVideoProcessor(processor);
        return processor;
    }
    // Without beauty, makeBeauty is left unset, which is how a test plays a build that has no
    // beauty engine. The makers capture this, so a processor must not make engines after the
    // fixture is gone.
    std::shared_ptr<ZUVVideoProcessor> make(bool withBeauty = true)
    {
        VideoEffectEngineMakers makers;
        if (withBeauty)
            makers.makeBeauty = [this](const std::string&, const std::string&) {
                auto engine = std::make_unique<FakeBeauty>();
                // Noted before ownership moves to the processor. The pointer is null until an
                // engine is made and dangles once the processor destroys it.
                beauty = engine.get();
                return engine;
            };
        makers.makeReplace = [this] {
            auto engine = std::make_unique<FakeReplace>();
            // Read at making time: changing nextInitResult later affects the next engine made, not
            // one that exists.
            engine->initResult = nextInitResult;
            replace = engine.get();
            return engine;
        };
        auto folders = ZUVVideoProcessor::Folders{"/nonexistent/Resources", tmp.string()};
        return ZUVVideoProcessor::create(makers, folders);
    }
    void capture(int w, int h, int index = 0, std::int64_t ts = 1234)
    {
        source->didCaptureVideoFrame(nullptr, media::TestPattern::movingBar(w, h, index, ts));
    }
    int countLogs(const std::string& text) { return log->count(text); }

    // The process id keeps test processes that run side by side from deleting each other's logs.
    std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("s14_processor_logs_" + std::to_string(::getpid()));
    CollectingSink sink;
    std::shared_ptr<RTCVideoSource> source;
    FakeBeauty* beauty = nullptr;
    FakeReplace* replace = nullptr;
    bool nextInitResult = true;
    std::unique_ptr<test::LogCapture> log;
};

}  // namespace

TEST_F(Fixture, DirectAndPassThroughPathsKeepTheFrameObjectOnTheCapturerThread)
{
    auto frame = media::TestPattern::movingBar(64, 48, 3, 777);
    source->didCaptureVideoFrame(nullptr, frame);  // no processor
    auto processor = install();
    source->didCaptureVideoFrame(nullptr, frame);  // processor with both effects off
    // No waiting here: with no effect on, frames reach the sink within the capture call itself, on
    // the same thread.
    ASSERT_EQ(sink.count(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The same buffer pointer, not merely equal pixels: nothing was copied on the way.
        EXPECT_EQ(sink.frames[i].buffer, frame.buffer);
        EXPECT_EQ(sink.frames[i].timestampUs, 777);
        EXPECT_EQ(sink.threads[i], std::this_thread::get_id());
    }

    source->setVideoProcessor(nullptr);
    processor->sendProcessedFrame(frame);  // the old processor no longer reaches the source
    EXPECT_EQ(sink.count(), 2u);
    processor->switchBeautyMode(true);
    source->didCaptureVideoFrame(nullptr, frame);
    EXPECT_EQ(sink.count(), 3u);
    // The switch above made the engine, so beauty is set, yet the source no longer feeds this
    // processor and the frame went round it.
    EXPECT_EQ(beauty->frames, 0);
}

TEST_F(Fixture, ReplacementWarmsUpWithTwoDroppedFramesAfterEverySwitchOn)
{
    auto processor = install();
    processor->setBgImagePath("/pictures/beach.jpg");
    ASSERT_TRUE(processor->switchReplaceMode(true));
    // A single entry: the path set beforehand reached the engine through init, with no second
    // hand-over through changeBGImage.
    EXPECT_EQ(replace->images, std::vector<std::string>{"/pictures/beach.jpg"});
    // Frames 0 and 1 are dropped as warm-up and frame 2 is processed, hence a count of one below.
    // The second switch-on repeats this and brings it to two.
    for (int i = 0; i < 3; ++i) capture(64, 48, i);
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(replace->processed, 1);
    EXPECT_EQ(sink.frames[0].buffer->dataY()[0], 200);

    processor->switchReplaceMode(false);
    EXPECT_EQ(replace->deinits, 1);
    processor->switchReplaceMode(true);
    EXPECT_EQ(replace->inits, 1);  // the engine is kept
    for (int i = 0; i < 3; ++i) capture(64, 48, i);
    ASSERT_TRUE(sink.waitFor(2));
    EXPECT_EQ(replace->processed, 2);
}

TEST_F(Fixture, ProcessedFramesCarryProcessingTimeAndNoRotation)
{
    auto processor = install();
    processor->switchReplaceMode(true);
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    for (int i = 0; i < 3; ++i) capture(64, 48, i, 42);
    ASSERT_TRUE(sink.waitFor(1));
    const auto after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const auto& f = sink.frames[0];
    EXPECT_EQ(f.rotation, 0);
    EXPECT_EQ(f.rtpTimestamp, 0u);
    // The frames went in with timestamp 42. What comes out is the steady clock in whole
    // milliseconds times 1000, so it divides by 1000 and lies between the two readings taken
    // around the captures.
    EXPECT_EQ(f.timestampUs % 1000, 0);
    EXPECT_GE(f.timestampUs / 1000, before);
    EXPECT_LE(f.timestampUs / 1000, after);
}

TEST_F(Fixture, ReplacementTakesUpTo1080pAndDropsLargerFramesWithALogLine)
{
    struct Case {
        int w, h;
        bool processed;
    };
    // 1920 x 1088 is the near miss: 2,088,960 pixels against 2,073,600 for 1080p, just 8 rows too
    // many.
    const Case cases[] = {{1920, 1080, true}, {1920, 1088, false}, {2560, 1440, false}};
    auto processor = install();
    processor->switchReplaceMode(true);
    capture(64, 48);
    capture(64, 48);  // warm-up
    int expectedProcessed = 0;
    for (const auto& c : cases) {
        capture(c.w, c.h);
        expectedProcessed += c.processed;
        const std::string line = "too large image size: " + std::to_string(c.w) + " " + std::to_string(c.h);
        // Ends when the frame is processed or the refusal is logged. For a dropped size the
        // expected count has not grown, so this loop ends at once and the one below does the
        // waiting.
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             replace->processed < expectedProcessed + 0 && countLogs(line) == 0 && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
        if (c.processed) {
            ASSERT_TRUE(sink.waitFor(std::size_t(expectedProcessed)));
            EXPECT_EQ(sink.frames.back().width(), c.w);
        } else {
            for (const auto end = std::chrono::steady_clock::now() + 60s;
                 countLogs(line) == 0 && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(countLogs(line), 1) << c.w << "x" << c.h;
        }
    }
    // Of the five frames captured just the 1080p one came through: two went to the warm-up and two
    // were too large.
    EXPECT_EQ(sink.count(), 1u);
}

// The 1080p replacement record is reserved for every camera, yet costs resident memory only once
// a replacement fills it: a meeting whose cameras never replace their background keeps none of it.
TEST_F(Fixture, TheReplacementRecordTakesNoMemoryUntilAReplacementFillsIt)
{
    // The second number in statm is the resident set in pages, turned into bytes here. The result
    // is a double, so the difference of two readings may go below zero.
    const auto residentBytes = [] {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return double(resident) * double(::sysconf(_SC_PAGESIZE));
    };
    constexpr int kProcessors = 4;
    constexpr double kRecord = double(ZUVVideoProcessor::kMaxReplacePixelBytes);
    const double before = residentBytes();
    std::vector<std::shared_ptr<ZUVVideoProcessor>> processors;
    for (int i = 0; i < kProcessors; ++i) processors.push_back(make());
    // Four filled records would add four times kRecord. A limit of one leaves room for other
    // allocations and still catches records that are touched on creation. The vector keeps the
    // four processors alive while this is measured.
    EXPECT_LT(residentBytes() - before, kRecord) << kProcessors << " processors made";

    // A replacement still gets the whole record.
    auto processor = install();
    processor->switchReplaceMode(true);
    capture(64, 48);
    capture(64, 48);  // warm-up
    capture(1920, 1080);
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.frames.back().width(), 1920);
}

// The user asked to hide the room: a replacement that cannot start sends no camera picture (also
// with beauty asked for and no beauty engine to make) until a later switch-on starts it.
TEST_F(Fixture, FailedReplacementInitialisationSendsNoCameraPictureAndRetriesOnTheNextSwitch)
{
    for (bool beautyAskedFor : {false, true}) {
        SCOPED_TRACE(beautyAskedFor ? "beauty asked for, none to make" : "replacement alone");
        // The sink lives through both rounds, so expectations are counted from where the round
        // began.
        const std::size_t before = sink.count();
        nextInitResult = false;
        auto processor = install(/*withBeauty=*/false);
        if (beautyAskedFor) processor->switchBeautyMode(true);
        EXPECT_FALSE(processor->switchReplaceMode(true));
        // Four frames are twice the warm-up, so the silence cannot be put down to warm-up drops
        // alone.
        for (int i = 0; i < 4; ++i) capture(64, 48, i);
        EXPECT_EQ(sink.count(), before) << "the room went out unreplaced";

        nextInitResult = true;
        // A fake's init result is fixed when it is made, so success here means the engine that
        // failed was not kept and a new one was built.
        EXPECT_TRUE(processor->switchReplaceMode(true));
        for (int i = 0; i < 3; ++i) capture(64, 48, i);
        ASSERT_TRUE(sink.waitFor(before + 1));
        EXPECT_EQ(sink.frames[before].buffer->dataY()[0], 200);
    }
    // Each of the two rounds has one failed and one successful start.
    EXPECT_EQ(countLogs("bg processor init result:0"), 2);
    EXPECT_EQ(countLogs("bg processor init result:1"), 2);
}

// Frames of odd size cannot enter the engines: with beauty alone they pass unprocessed; with the
// background replaced they lose their odd last row or column and are replaced, so the room the user
// hides never goes out.
TEST_F(Fixture, OddSizedFramesPassBeautyUnprocessedAndLoseTheirOddEdgeToBeReplaced)
{
    auto processor = install();
    processor->switchBeautyMode(true);
    const struct {
        int w, h, evenW, evenH;
    } cases[] = {{176, 99, 176, 98}, {175, 100, 174, 100}};
    for (const auto& c : cases) {
        auto frame = media::TestPattern::movingBar(c.w, c.h, 0, 9);
        source->didCaptureVideoFrame(nullptr, frame);
        ASSERT_EQ(sink.frames.back().buffer, frame.buffer);
    }
    EXPECT_EQ(beauty->frames, 0);

    processor->switchBeautyMode(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // In the second round replacement is still on, yet the call starts the warm-up afresh.
        // Three frames per size thus give one processed frame each, two in the end.
        processor->switchReplaceMode(true);  // two frames of warm-up again
        const std::size_t before = sink.count();
        for (int i = 0; i < 3; ++i) capture(c.w, c.h, i);
        ASSERT_TRUE(sink.waitFor(before + 1));
        const media::VideoFrame& out = sink.frames[before];
        EXPECT_EQ(out.width(), c.evenW);
        EXPECT_EQ(out.height(), c.evenH);
        EXPECT_EQ(out.buffer->dataY()[0], 200);
    }
    EXPECT_EQ(replace->processed, 2);
}

TEST_F(Fixture, BeautyRunsBeforeReplacementAndIsMadeOnce)
{
    auto processor = install();
    processor->switchBeautyMode(true);
    processor->switchBeautyMode(true);
    // Both starts landed on one object: a second engine would have replaced the pointer and shown
    // a single start.
    EXPECT_EQ(beauty->starts, 2);
    processor->switchReplaceMode(true);
    EXPECT_EQ(countLogs("returned because beauty mode already on"), 1);
    for (int i = 0; i < 3; ++i) {
        capture(64, 48, i);
        // One frame at a time through the beauty queue, so none is dropped as busy.
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             beauty->frames < i + 1 && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(sink.waitFor(1));
    // Beauty saw the three frames while replacement processed one, so the warm-up drop comes after
    // the beauty stage.
    EXPECT_EQ(beauty->frames, 3);
    EXPECT_EQ(replace->processed, 1);
    // Luma 200 and not 50: replacement wrote last, over what beauty returned.
    EXPECT_EQ(sink.frames[0].buffer->dataY()[0], 200);

    processor->switchReplaceMode(false);
    capture(64, 48, 5);
    ASSERT_TRUE(sink.waitFor(2));
    EXPECT_EQ(sink.frames[1].buffer->dataY()[0], 50);  // beauty only
    EXPECT_NE(sink.threads[1], std::this_thread::get_id());
}

TEST_F(Fixture, NoBeautyEngineAvailableKeepsFramesFlowing)
{
    auto processor = install(/*withBeauty=*/false);
    processor->switchBeautyMode(true);
    auto frame = media::TestPattern::movingBar(64, 48, 0, 5);
    source->didCaptureVideoFrame(nullptr, frame);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.frames[0].buffer, frame.buffer);
}

TEST_F(Fixture, AFrameInsideAnEngineWhenItsEffectGoesOffIsDiscarded)
{
    for (bool replacement : {false, true}) {
        auto hold = std::make_shared<Hold>();
        auto delegate = std::make_shared<CountingDelegate>();
        {
            // Not installed in the source, so that this local pointer is the test's sole hold on
            // the processor and the end of the block gives it up.
            auto processor = make();
            processor->setVideoProcessorDelegate(delegate);
            if (replacement) {
                processor->switchReplaceMode(true);
                // The switch-on makes the engine, so the hold can be attached just after it, and
                // it must be in place before the first frame.
                replace->hold = hold;
            } else {
                processor->switchBeautyMode(true);
                beauty->hold = hold;
            }
            // Two warm-up frames for the replacement, then one reaches the engine.
            for (int i = 0; i < (replacement ? 3 : 1); ++i)
                processor->onVideoFrame(media::TestPattern::movingBar(64, 48, i, 7));
            // Without this wait the effect could go off before the frame was inside the engine,
            // and a different case would be tested.
            ASSERT_TRUE(hold->waitFor(&Hold::entered)) << replacement;
            if (replacement)
                processor->switchReplaceMode(false);
            else
                processor->switchBeautyMode(false);
        }
        // The queued work holds the processor: it goes, and its engines with it, once the frame is through.
        hold->set(&Hold::released);
        ASSERT_TRUE(hold->waitFor(&Hold::gone)) << replacement;
        // Read once the engine is gone, when no late result can still arrive from it.
        EXPECT_EQ(delegate->frames, 0) << (replacement ? "replacement" : "beauty");
    }
}
