// GCC 12 misreads nested brace initialisers of the records below as uninitialised vectors.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>
#include "SmallDisk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "RecordingFixture.h"
#include "Transcoder.h"

using namespace zuv::recorder;
using namespace zuv::recorder::test;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t T = 1700000000000;

class Transcode : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zuv_tc_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        out = root.string() + "/";
        tmp = out + "tmp/";
    }
    void TearDown() override { fs::remove_all(root); }

    struct Run {
        int result = 0;
        std::vector<int> progress;
        std::vector<int> finals;
        std::vector<std::string> order;
    };
    Run run(Transcoder& t, const std::string& name = "rec", std::function<void(int)> onProgress = nullptr)
    {
        Run r;
        r.result = t.Transcode(tmp, out, name, [&](int code, const std::string& text) {
            std::lock_guard lock(mutex);
            if (code == 0) {
                r.progress.push_back(std::stoi(text));
                if (onProgress) onProgress(r.progress.back());
            } else {
                r.finals.push_back(code);
                r.order.push_back("final");
            }
        });
        return r;
    }
    static VideoSummary Summary(int single, std::int64_t start, std::int64_t stop,
                                std::vector<PauseInterval> pauses, int w, int h, std::uint64_t frames,
                                int device = 0)
    {
        VideoSummary s;
        s.single = single;
        s.encode_device = device;
        s.time_start = start;
        s.time_stop = stop;
        s.pauses = std::move(pauses);
        s.max_w = w;
        s.max_h = h;
        s.frames = frames;
        return s;
    }
    static bool Near(const std::vector<double>& pts, double ms)
    {
        return std::any_of(pts.begin(), pts.end(), [&](double p) { return std::abs(p - ms) < 1.0; });
    }

    fs::path root;
    std::string out, tmp;
    std::mutex mutex;
};

// Alice on the left, Bob on the right of a 640 x 240 canvas from T.
RecordLayout SideBySide()
{
    RecordLayout layout;
    layout.timestamp = T;
    layout.canvas_width = 640;
    layout.canvas_height = 240;
    layout.regions = {{"alice", "Ann", "", 0, 0, 0.5, 1, nullptr}, {"bob", "Bob", "", 0.5, 0, 0.5, 1, nullptr}};
    return layout;
}

std::vector<std::int64_t> Every(std::int64_t from, std::int64_t to, std::int64_t step)
{
    std::vector<std::int64_t> v;
    for (std::int64_t t = from; t <= to; t += step) v.push_back(t);
    return v;
}

}  // namespace

namespace {

// Runs a conversion that must end by itself; a watchdog asks it to quit after a generous
// deadline, so a conversion that would run for ever fails the test instead of hanging it.
struct Bounded {
    int result = 0;
    std::vector<int> finals;
    std::string finalText;  // what the finish report says was kept
    bool stoppedByWatchdog = false;
};
Bounded RunBounded(Transcoder& t, const std::string& tmp, const std::string& out)
{
    Bounded b;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(90), [&] { return done; })) {
            b.stoppedByWatchdog = true;
            t.Quit(nullptr);
        }
    });
    b.result = t.Transcode(tmp, out, "rec", [&](int code, const std::string& text) {
        if (code == 0) return;
        b.finals.push_back(code);
        b.finalText = text;
    });
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return b;
}

// One more single-stream frame record of one byte, as damage leaves it.
void AppendRecord(const std::string& tmp, int index, std::int64_t timestamp, std::int64_t duration)
{
    std::ofstream(tmp + "video_info_0.bin", std::ios::app)
        << "frame_index:    " << index << "\nstream_id:      cam\nis_main_stream: 1\nis_key_frame:   0\n"
        << "length:         1\nwidth:          320\nheight:         240\ntimestamp:      " << timestamp
        << "\nduration:       " << duration << "\n\n";
    std::ofstream(tmp + "video_stream_0.bin", std::ios::app | std::ios::binary) << '\0';
}

}  // namespace

TEST_F(Transcode, SingleStreamSegmentsFillGapsAndCutPauses)
{
    RecordingFixture fx(tmp);
    // Segment 0: frames every 66 ms to 1980, a 3.5 s gap, frames again to the stop at 6000.
    std::vector<std::int64_t> times = Every(T, T + 1980, 66);
    for (std::int64_t t : Every(T + 5480, T + 5942, 66)) times.push_back(t);
    fx.frames(0, -1, "cam", times);
    fx.segment(Summary(1, T, T + 6000, {}, 320, 240, times.size()));
    fx.audio(0, T, 6000);
    // Segment 1: a pause from 10 s to 25 s between frames at 9.98 s and 25.01 s.
    const std::int64_t U = T + 100000;
    std::vector<std::int64_t> times1 = Every(U, U + 9980, 998);
    times1.push_back(U + 25010);
    times1.push_back(U + 25500);
    fx.frames(1, -1, "cam", times1);
    fx.segment(Summary(1, U, U + 26000, {{U + 10000, U + 25000}}, 320, 240, times1.size()));
    fx.audio(1, U, 10000);
    fx.audio(1, U + 25000, 1000);
    // Segment 2: pictures to 3 s, then a pause from 3.5 s to 9.5 s and the stop at 12 s.
    const std::int64_t W = T + 200000;
    const std::vector<std::int64_t> times2 = Every(W, W + 3000, 100);
    fx.frames(2, -1, "cam", times2);
    fx.segment(Summary(1, W, W + 12000, {{W + 3500, W + 9500}}, 320, 240, times2.size()));
    fx.audio(2, W, 3500);
    fx.audio(2, W + 9500, 2500);

    Transcoder t;
    const Run r = run(t);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.finals, std::vector<int>{1});
    ASSERT_FALSE(r.progress.empty());
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    EXPECT_EQ(r.progress.back(), 100);

    const MediaFacts mp4 = Probe(out + "rec_0.mp4");
    ASSERT_TRUE(mp4.opened);
    ASSERT_TRUE(mp4.video() && mp4.audio());
    EXPECT_EQ(mp4.video()->codec, "h264");
    EXPECT_EQ(mp4.video()->width, 320);
    EXPECT_EQ(mp4.audio()->codec, "aac");
    EXPECT_EQ(mp4.audio()->sample_rate, 48000);
    EXPECT_EQ(mp4.audio()->channels, 2);
    EXPECT_NEAR(static_cast<double>(mp4.audio()->bit_rate), 64000, 8000);
    EXPECT_NEAR(mp4.duration_s, 6.0, 0.1);
    // The first frame carries pts 1024 (the samples read so far); the AAC encoder's priming
    // of 1024 samples puts its first packet at 0.
    EXPECT_EQ(mp4.audio()->first_pts, 0);
    // Every recorded frame and the default frames of the gap: +66, +1066, +2066 ms after 1980.
    EXPECT_EQ(mp4.video()->packets, static_cast<int>(times.size()) + 3);
    for (double ms : {2046.0, 3046.0, 4046.0, 5480.0}) EXPECT_TRUE(Near(mp4.video()->pts_ms, ms)) << ms;
    // Each recorded picture keeps its own time, however late its decoder gives it out.
    for (std::int64_t t : times) EXPECT_TRUE(Near(mp4.video()->pts_ms, static_cast<double>(t - T))) << t - T;

    const MediaFacts mp3 = Probe(out + "rec_0.mp3");
    ASSERT_TRUE(mp3.opened && mp3.audio());
    EXPECT_EQ(mp3.audio()->codec, "mp3");
    EXPECT_EQ(mp3.audio()->sample_rate, 48000);
    EXPECT_EQ(mp3.audio()->channels, 2);
    EXPECT_NEAR(static_cast<double>(mp3.audio()->bit_rate), 64000, 8000);
    // The same audio as the MP4's track, within one MP3 frame.
    EXPECT_NEAR(mp3.audio()->duration_s, mp4.audio()->duration_s, 1152.0 / 48000 + 0.001);

    const MediaFacts seg1 = Probe(out + "rec_1.mp4");
    ASSERT_TRUE(seg1.opened && seg1.video());
    EXPECT_NEAR(seg1.duration_s, 11.0, 0.15);  // 26 s less the 15 s pause
    EXPECT_TRUE(Near(seg1.video()->pts_ms, 10010.0));
    EXPECT_TRUE(fs::exists(out + "rec_1.mp3"));

    // The pause after the last picture is cut from the ending fill as from the sound: both
    // end at 6 s (the fill's last default picture at 5.1 s, a second at most before).
    const MediaFacts seg2 = Probe(out + "rec_2.mp4");
    ASSERT_TRUE(seg2.opened && seg2.video() && seg2.audio());
    EXPECT_NEAR(seg2.audio()->duration_s, 6.0, 0.1);
    EXPECT_NEAR(seg2.duration_s, 6.0, 0.15);
    ASSERT_FALSE(seg2.video()->pts_ms.empty());
    EXPECT_NEAR(seg2.video()->pts_ms.back(), 5100.0, 1.0);
}

TEST_F(Transcode, CompositeSegmentStepsLabelsAndPause)
{
    RecordingFixture fx(tmp);
    fx.frames(0, 0, "alice", Every(T, T + 10000, 40), 320, 240);
    fx.frames(0, 1, "bob", Every(T + 20, T + 4000, 40), 640, 360);
    RecordLayout layout;
    layout.timestamp = T;
    layout.canvas_width = 2560;  // clipped to 1920 x 1080 by the summary reader
    layout.canvas_height = 1440;
    layout.regions = {{"alice", "Ann: it's [1], {x}; 100%", "", 0, 0, 0.5, 0.5, nullptr},
                      {"bob", "null", "", 0.5, 0, 0.5, 0.5, nullptr},
                      {"nobody", "Carl", "", 0, 0.5, 0.5, 0.5, nullptr}};
    fx.layout(0, {layout});
    fx.segment(Summary(0, T, T + 10000, {{T + 3000, T + 4980}}, 2560, 1440, 0));
    fx.audio(0, T, 3000);
    fx.audio(0, T + 4980, 5020);

    Transcoder t;
    const Run r = run(t);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.finals, std::vector<int>{1});
    const MediaFacts mp4 = Probe(out + "rec_0.mp4");
    ASSERT_TRUE(mp4.opened && mp4.video());
    EXPECT_EQ(mp4.video()->width, 1920);
    EXPECT_EQ(mp4.video()->height, 1080);
    // 167 steps of 60 ms; the 32 strictly inside the pause are dropped, and the step at its
    // end lands one millisecond after the step at its start.
    EXPECT_EQ(mp4.video()->packets, 167 - 32);
    EXPECT_TRUE(Near(mp4.video()->pts_ms, 3001.0));
    EXPECT_NEAR(mp4.duration_s, 8.02, 0.15);

    // Alice's label: white text at (12, 540 - 24), over the black bar left of her picture.
    int w = 0, h = 0;
    const std::vector<std::uint8_t> luma = DecodeLumaAt(out + "rec_0.mp4", 6000, &w, &h);
    ASSERT_EQ(w, 1920);
    int brightest = 0;
    for (int y = 540 - 24; y < 540 - 4; ++y)
        for (int x = 12; x < 110; ++x) brightest = std::max<int>(brightest, luma[y * w + x]);
    EXPECT_GT(brightest, 150);
}

TEST_F(Transcode, AStreamThatLeavesTheLayoutTakesItsLabel)
{
    RecordingFixture fx(tmp);
    fx.frames(0, 0, "alice", Every(T, T + 4000, 40), 320, 240);
    fx.frames(0, 1, "bob", Every(T, T + 4000, 40), 640, 360);
    // Bob leaves at 2 s; Ann's region and label stay as they were.
    RecordLayout both = SideBySide();
    RecordLayout alone = both;
    alone.timestamp = T + 2000;
    alone.regions.pop_back();
    fx.layout(0, {both, alone});
    fx.segment(Summary(0, T, T + 4000, {}, 640, 240, 0));
    fx.audio(0, T, 4000);

    Transcoder t;
    ASSERT_EQ(run(t).result, 0);
    // Bob's label sits on the black bar under his letterboxed picture (320 x 180 in 320 x 240).
    auto brightestUnderBob = [&](double ms) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> luma = DecodeLumaAt(out + "rec_0.mp4", ms, &w, &h);
        EXPECT_EQ(w, 640);
        int brightest = 0;
        for (int y = 240 - 24; y < 240 - 4 && !luma.empty(); ++y)
            for (int x = 320 + 12; x < 320 + 60; ++x) brightest = std::max<int>(brightest, luma[y * w + x]);
        return brightest;
    };
    EXPECT_GT(brightestUnderBob(1000), 150);
    EXPECT_LT(brightestUnderBob(3000), 60);
}

TEST_F(Transcode, StreamsOfEitherCodecShowTheirPictures)
{
    // Alice's camera in H.264 as her encoder gave it, Bob's in VP8 as it came: the side of each
    // shows the test camera's grey ground, not the black around the default picture.
    RecordingFixture fx(tmp);
    fx.frames(0, 0, "alice", Every(T + 20, T + 3000, 40), 320, 240);
    fx.frames(0, 1, "bob", Every(T + 30, T + 3000, 40), 320, 240, /*vp8*/ true);
    fx.layout(0, {SideBySide()});
    fx.segment(Summary(0, T, T + 3000, {}, 640, 240, 0));
    fx.audio(0, T, 3000);
    Transcoder t;
    ASSERT_EQ(run(t).result, 0);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> luma = DecodeLumaAt(out + "rec_0.mp4", 2000, &w, &h);
    ASSERT_EQ(w, 640);
    // The corners of each half: the picture's ground there, black around a default picture.
    for (int half = 0; half < 2; ++half) {
        int ground = 0;
        for (int y : {8, h - 8})
            for (int x : {half * 320 + 8, half * 320 + 311}) ground += luma[y * w + x] > 24;
        EXPECT_EQ(ground, 4) << (half ? "Bob's VP8 side" : "Alice's H.264 side");
    }
}

TEST_F(Transcode, ASingleStreamSwitchingCodecsKeepsEveryPicture)
{
    // The main stream switched from a VP8 sender to an H.264 one: each run starts with its key
    // frame, and every picture of both reaches the MP4.
    RecordingFixture fx(tmp);
    const std::vector<std::int64_t> vp8 = Every(T + 20, T + 1500, 40), h264 = Every(T + 1520, T + 3000, 40);
    fx.frames(0, -1, "bob", vp8, 320, 240, /*vp8*/ true);
    fx.frames(0, -1, "alice", h264, 320, 240);
    fx.segment(Summary(1, T, T + 3000, {}, 320, 240, vp8.size() + h264.size()));
    fx.audio(0, T, 3000);
    Transcoder t;
    ASSERT_EQ(run(t).result, 0);
    const MediaFacts mp4 = Probe(out + "rec_0.mp4");
    ASSERT_TRUE(mp4.opened && mp4.video());
    EXPECT_EQ(mp4.video()->packets, static_cast<int>(vp8.size() + h264.size()));
    EXPECT_EQ(DecodeErrors(out + "rec_0.mp4"), "");
}

TEST_F(Transcode, AudioOnlyRecordings)
{
    RecordingFixture fx(tmp);
    fx.text("record.info", "uid: alice\nuid: ../x\nuid: bob\n");
    fx.rawPcm("alice", 2);
    fx.rawPcm("bob", 1);
    std::ofstream(root / "x.pcm") << std::string(96000, '\0');  // where "../x" would read
    Transcoder t;
    const Run r = run(t, "talk");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.finals, std::vector<int>{1});
    EXPECT_EQ(r.progress, (std::vector<int>{33, 100}));
    for (const char* name : {"talk_alice.mp3", "talk_bob.mp3"}) {
        const MediaFacts f = Probe(out + name);
        ASSERT_TRUE(f.opened && f.audio()) << name;
        EXPECT_EQ(f.audio()->channels, 1);
        EXPECT_EQ(f.audio()->sample_rate, 48000);
    }
    EXPECT_NEAR(Probe(out + "talk_alice.mp3").duration_s, 2.0, 0.06);
    EXPECT_FALSE(fs::exists(root.parent_path() / "talk_../x.mp3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);  // tmp, x.pcm, 2 mp3

    fs::remove(out + "tmp/record.info");
    fs::remove(out + "tmp/alice.pcm");
    const Run none = run(t);
    EXPECT_EQ(none.result, -1);
    EXPECT_EQ(none.finals, std::vector<int>{-1});
}

TEST_F(Transcode, AFullOutputDiskFailsTheAudioOnlyConversion)
{
    const fs::path disk = root / "disk";
    zuv::test::SmallDisk small(disk.string(), "64k");
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    RecordingFixture fx(tmp);
    fx.text("record.info", "uid: alice\n");
    fx.rawPcm("alice", 20);  // 160 kB of MP3 at 64 kbit/s
    Transcoder t;
    int final = 0;
    const int result = t.Transcode(tmp, disk.string() + "/", "talk", [&](int code, const std::string&) {
        if (code) final = code;
    });
    small.unmount();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(final, -1);
}

TEST_F(Transcode, RefusedAndFailingRecordings)
{
    RecordingFixture fx(tmp);
    fx.frames(0, -1, "cam", Every(T, T + 1000, 100));
    fx.segment(Summary(1, T, T + 1000, {}, 320, 240, 11, /*device*/ 1));
    fx.audio(0, T, 1000);
    Transcoder t;
    // Marked as hardware-encoded: "h264_qsv" cannot open here, so the pictures cannot be
    // converted; the sound still is, and the finish says so.
    {
        const Bounded hw = RunBounded(t, tmp, out);
        EXPECT_EQ(hw.result, 0);
        EXPECT_EQ(hw.finals, std::vector<int>{1});
        EXPECT_EQ(hw.finalText, "sound only 1");
        const MediaFacts mp4 = Probe(out + "rec_0.mp4");
        ASSERT_TRUE(mp4.opened && mp4.audio());
        EXPECT_FALSE(mp4.video());
        EXPECT_NEAR(mp4.audio()->duration_s, 1.0, 0.15);
        fs::remove(out + "rec_0.mp4");
        fs::remove(out + "rec_0.mp3");
    }

    // A record name that would leave the output folder writes nothing.
    fs::remove(tmp + "pauseInfo.bin");
    fx.segment(Summary(1, T, T + 1000, {}, 320, 240, 11));
    const Run escape = run(t, "../evil");
    EXPECT_LT(escape.result, 0);
    EXPECT_FALSE(fs::exists(root.parent_path() / "evil_0.mp4"));
}

TEST_F(Transcode, QuitFinishesTheCurrentFileAndKeepsEarlierOutputs)
{
    RecordingFixture fx(tmp);
    fx.frames(0, -1, "cam", Every(T, T + 3000, 33));
    fx.segment(Summary(1, T, T + 3000, {}, 320, 240, Every(T, T + 3000, 33).size()));
    fx.audio(0, T, 3000);
    fx.frames(1, -1, "cam", Every(T + 10000, T + 13000, 33));
    fx.segment(Summary(1, T + 10000, T + 13000, {}, 320, 240, Every(T + 10000, T + 13000, 33).size()));
    fx.audio(1, T + 10000, 3000);
    // Outputs of an earlier conversion.
    std::ofstream(out + "rec_1.mp4") << "earlier";
    std::ofstream(out + "rec_0.mp3") << "earlier";

    Transcoder t;
    std::vector<std::string> order;
    bool asked = false;
    const Run r = run(t, "rec", [&](int p) {
        if (!asked && p >= 20) {  // inside segment 0's video track
            asked = true;
            t.Quit([&](int code, const std::string& text) {
                order.push_back("quit " + std::to_string(code) + " " + text);
            });
        }
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(r.finals, std::vector<int>{1});
    EXPECT_EQ(order, std::vector<std::string>{"quit 1 success"});
    EXPECT_FALSE(fs::exists(out + "rec_0.mp4"));  // this run's file, removed
    EXPECT_TRUE(fs::exists(out + "rec_1.mp4"));   // never touched by this run
    EXPECT_TRUE(fs::exists(out + "rec_0.mp3"));
    EXPECT_LT(r.progress.back(), 100);

    // The request belonged to that run: the next one converts everything.
    const Run again = run(t);
    EXPECT_EQ(again.finals, std::vector<int>{1});
    EXPECT_TRUE(Probe(out + "rec_1.mp4").opened);
    EXPECT_TRUE(Probe(out + "rec_0.mp4").opened);
}

namespace {

// A 44 s single-stream recording of three runs of pictures, with a gap the default
// picture fills and a pause, so every encoder walks fillers and cut times alike; audio for
// the whole of it, or for its first second only (then the pictures carry the progress).
std::vector<std::int64_t> LongStream(RecordingFixture& fx, bool fullAudio = true)
{
    // The first of the three encoders' runs (372 pictures each) ends just before the gap: the
    // second starts on widely spaced fillers, and the fillers make a fourth run of 4 pictures.
    std::vector<std::int64_t> times = Every(T, T + 371 * 33, 33);
    for (std::int64_t t : Every(T + 17500, T + 44000, 33))
        if (t < T + 30000 || t >= T + 32000) times.push_back(t);
    fx.frames(0, -1, "cam", times);
    VideoSummary s;
    s.single = 1;
    s.time_start = T;
    s.time_stop = T + 44000;
    s.pauses = {{T + 30000, T + 32000}};
    s.max_w = 320;
    s.max_h = 240;
    s.frames = times.size();
    fx.segment(s);
    if (fullAudio) {
        fx.audio(0, T, 30000);
        fx.audio(0, T + 32000, 12000);
    } else {
        fx.audio(0, T, 1000);
    }
    return times;
}

}  // namespace

TEST_F(Transcode, LongSingleStreamOverSeveralEncodersMatchesOneEncoder)
{
    RecordingFixture fx(tmp);
    const std::size_t recorded = LongStream(fx).size();
    Transcoder t;
    t.SetVideoLanes(1);
    ASSERT_EQ(run(t).result, 0);
    EXPECT_EQ(t.LastVideoLanes(), 1);
    fs::rename(out + "rec_0.mp4", root / "serial.mp4");
    const MediaFacts serial = Probe((root / "serial.mp4").string());

    t.SetVideoLanes(3);
    const Run r = run(t);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(t.LastVideoLanes(), 3);
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), 100);
    const MediaFacts split = Probe(out + "rec_0.mp4");
    ASSERT_TRUE(serial.opened && split.opened && serial.video() && split.video() && split.audio());
    const StreamFacts& v = *split.video();
    EXPECT_GT(v.packets, 2 * kVideoGopPictures);
    EXPECT_EQ(v.packets, serial.video()->packets);
    EXPECT_EQ(v.pts_ms, serial.video()->pts_ms);
    EXPECT_DOUBLE_EQ(split.duration_s, serial.duration_s);
    EXPECT_DOUBLE_EQ(v.duration_s, serial.video()->duration_s);
    EXPECT_EQ(split.audio()->packets, serial.audio()->packets);
    EXPECT_DOUBLE_EQ(split.audio()->duration_s, serial.audio()->duration_s);
    // One SPS and one PPS, in the header only, the same as one encoder writes.
    ASSERT_GT(v.extradata.size(), 6u);
    EXPECT_EQ(v.extradata[5] & 0x1f, 1);
    EXPECT_EQ(v.extradata, serial.video()->extradata);
    EXPECT_EQ(v.inband_parameter_sets, 0);
    // Each run begins with a key frame; the runs are of one length.
    const int run = VideoRunPictures(recorded, 3);
    ASSERT_EQ(run, 372);
    for (int k = 0; k * run < v.packets; ++k)
        EXPECT_TRUE(Near(v.key_pts_ms, v.pts_ms[static_cast<std::size_t>(k * run)])) << k;
    EXPECT_EQ(DecodeErrors(out + "rec_0.mp4"), "");
}

TEST(VideoRuns, EveryLaneTakesAsManyPicturesAndNoRunOutgrowsTheKeyFrameInterval)
{
    const struct {
        std::uint64_t pictures;
        int lanes;
        int run;
    } cases[] = {
        {900, 3, 300},           // 30 s at 30 fps: three runs, not 384 + 384 + 132
        {1153, 3, 193},          // four runs' worth: six, two a lane
        {768, 2, 384},           // two whole intervals
        {769, 2, 193},           // just over two: four runs, two a lane, not 384 + 384 + 1
        {108000, 3, 383},        // an hour: 282 runs
        {0, 3, 1},               // a summary that counts nothing
        {1ull << 62, 3, 384},    // a summary that counts absurdly many
    };
    for (const auto& c : cases) EXPECT_EQ(VideoRunPictures(c.pictures, c.lanes), c.run) << c.pictures;
}

namespace {

// 30 s of canvases every 60 ms: 501 canvases, two runs; a pause in the second run. Audio
// for the whole of it, or for its first second only.
void LongComposite(RecordingFixture& fx, bool fullAudio = true)
{
    fx.frames(0, 0, "alice", Every(T, T + 30000, 66), 160, 120);
    fx.frames(0, 1, "bob", Every(T + 20, T + 30000, 66), 160, 120);
    RecordLayout layout;
    layout.timestamp = T;
    layout.canvas_width = 320;
    layout.canvas_height = 120;
    layout.regions = {{"alice", "Ann", "", 0, 0, 0.5, 1, nullptr}, {"bob", "Bob", "", 0.5, 0, 0.5, 1, nullptr}};
    fx.layout(0, {layout});
    VideoSummary s;
    s.single = 0;
    s.time_start = T;
    s.time_stop = T + 30000;
    s.pauses = {{T + 26000, T + 27000}};
    s.max_w = 320;
    s.max_h = 120;
    fx.segment(s);
    if (fullAudio) {
        fx.audio(0, T, 26000);
        fx.audio(0, T + 27000, 3000);
    } else {
        fx.audio(0, T, 1000);
    }
}

}  // namespace

TEST_F(Transcode, LongCompositeOverTwoEncodersMatchesOneEncoder)
{
    RecordingFixture fx(tmp);
    LongComposite(fx);
    Transcoder t;
    t.SetVideoLanes(1);
    ASSERT_EQ(run(t).result, 0);
    EXPECT_EQ(t.LastVideoLanes(), 1);
    fs::rename(out + "rec_0.mp4", root / "serial.mp4");
    const MediaFacts serial = Probe((root / "serial.mp4").string());

    t.SetVideoLanes(0);
    const Run r = run(t);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(t.LastVideoLanes(), 2);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    EXPECT_EQ(r.progress.back(), 100);
    const MediaFacts split = Probe(out + "rec_0.mp4");
    ASSERT_TRUE(serial.opened && split.opened && serial.video() && split.video());
    const StreamFacts& v = *split.video();
    EXPECT_EQ(v.packets, 501 - 16);
    EXPECT_EQ(v.pts_ms, serial.video()->pts_ms);
    EXPECT_DOUBLE_EQ(split.duration_s, serial.duration_s);
    EXPECT_EQ(v.extradata, serial.video()->extradata);
    EXPECT_EQ(v.inband_parameter_sets, 0);
    // The second run begins with a key frame; the file decodes as the one encoder's does
    // (whose only remark is on the two canvases a millisecond apart at the pause's end).
    EXPECT_TRUE(Near(v.key_pts_ms, v.pts_ms[static_cast<std::size_t>(kVideoGopPictures)]));
    auto remarks = [](const std::string& path) {
        return std::regex_replace(DecodeErrors(path), std::regex("0x[0-9a-f]+"), "");
    };
    EXPECT_EQ(remarks(out + "rec_0.mp4"), remarks((root / "serial.mp4").string()));
}

TEST_F(Transcode, QuitDuringASplitStreamFinishesAnUnbrokenFile)
{
    // A single stream over three encoders, asked to quit in its second run; a composite over
    // two, once its second run has begun.
    const struct {
        const char* name;
        bool single;
        int lanes;
        int quitAt;
    } cases[] = {{"single stream", true, 3, 40}, {"composite", false, 2, 85}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        RecordingFixture fx(tmp);
        if (c.single)
            LongStream(fx, false);
        else
            LongComposite(fx, false);
        Transcoder t;
        t.SetVideoLanes(c.lanes);
        ASSERT_EQ(run(t).result, 0);
        const MediaFacts whole = Probe(out + "rec_0.mp4");
        ASSERT_TRUE(whole.opened && whole.video());
        bool asked = false;
        const Run r = run(t, "rec", [&](int p) {
            if (!asked && p >= c.quitAt) {
                asked = true;
                // The run's file goes at the quit; a second name keeps what was finished.
                fs::create_hard_link(out + "rec_0.mp4.part", root / "kept.mp4");
                t.Quit(nullptr);
            }
        });
        ASSERT_TRUE(asked);
        EXPECT_EQ(r.finals, std::vector<int>{1});
        EXPECT_EQ(t.LastVideoLanes(), c.lanes);
        EXPECT_FALSE(fs::exists(out + "rec_0.mp4"));
        const std::string kept = (root / "kept.mp4").string();
        const MediaFacts f = Probe(kept);
        ASSERT_TRUE(f.opened && f.video());
        if (c.single) {
            EXPECT_EQ(DecodeErrors(kept), "");
        }
        const std::vector<double>& pts = f.video()->pts_ms;
        // Whatever runs were done, the track has no hole: it is the start of the whole one.
        ASSERT_GT(pts.size(), 1u);
        EXPECT_LT(pts.size(), whole.video()->pts_ms.size());
        EXPECT_TRUE(std::equal(pts.begin(), pts.end(), whole.video()->pts_ms.begin()));
        if (!c.single) {
            EXPECT_GT(pts.size(), static_cast<std::size_t>(kVideoGopPictures));
        }
    }
}


TEST_F(Transcode, NothingRecordedIsAFailureNotAFinish)
{
    struct Case {
        const char* name;
        std::function<void(RecordingFixture&)> make;
    };
    const std::vector<Case> cases = {
        {"empty folder", [](RecordingFixture&) {}},
        {"garbage pause file", [](RecordingFixture& fx) { fx.text("pauseInfo.bin", "\x7f" "ELF\x01\x02 not a record\n"); }},
        {"a start and nothing after it",
         [](RecordingFixture& fx) {
             fx.segment(Summary(1, T, -1, {}, 320, 240, 0));
             fx.text("video_info_0.bin", "");
             fx.text("video_stream_0.bin", "");
             fx.text("audio_info_0.bin", "");
             fx.text("audio_stream_0.pcm", "");
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        RecordingFixture fx(tmp);
        c.make(fx);
        Transcoder t;
        const Bounded r = RunBounded(t, tmp, out);
        EXPECT_FALSE(r.stoppedByWatchdog) << c.name;
        EXPECT_EQ(r.result, -1) << c.name;
        EXPECT_EQ(r.finals, std::vector<int>{-1}) << c.name;
        EXPECT_FALSE(fs::exists(out + "rec_0.mp4")) << c.name;
    }
}

TEST_F(Transcode, CutOffAndDamagedSegmentsKeepWhatTheFilesHold)
{
    // Each recording was cut off after 3 s (no stop written) or damaged; its audio, a 440 Hz
    // tone, runs for those 3 s.
    struct Case {
        const char* name;
        std::function<void(RecordingFixture&, const std::string& tmp)> make;
        double seconds;
        int width = 0, height = 0;  // of the pictures, as a recording stopped normally has them
    };
    const std::vector<Case> cases = {
        {"killed with the camera off",
         [](RecordingFixture& fx, const std::string&) {
             fx.segment(Summary(1, T, -1, {}, 0, 0, 0));
             fx.text("video_info_0.bin", "");
             fx.text("video_stream_0.bin", "");
             fx.audio(0, T, 3000, /*closed*/ false);
         },
         3.0, 640, 480},
        {"killed with pictures and a pause running",
         [](RecordingFixture& fx, const std::string&) {
             fx.frames(0, -1, "cam", Every(T + 10, T + 2000, 66));
             fx.segment(Summary(1, T, -1, {{T + 3000, -1}}, 320, 240, 0));
             fx.audio(0, T, 3000);  // the pause closed the packet
         },
         3.0, 320, 240},
        {"composite, killed",
         [](RecordingFixture& fx, const std::string&) {
             fx.frames(0, 0, "alice", Every(T + 20, T + 2500, 40));
             fx.frames(0, 1, "bob", {});
             fx.layout(0, {SideBySide()});
             fx.segment(Summary(0, T, -1, {}, 640, 240, 0));
             fx.audio(0, T, 3000, false);
         },
         3.0, 640, 240},  // the canvas of its layout
        {"composite on a canvas above 1080p, killed",
         [](RecordingFixture& fx, const std::string&) {
             fx.frames(0, 0, "alice", Every(T + 20, T + 2500, 40));
             RecordLayout wide = SideBySide();
             wide.canvas_width = 2560;
             wide.canvas_height = 1440;
             fx.layout(0, {wide});
             fx.segment(Summary(0, T, -1, {}, 2560, 1440, 0));
             fx.audio(0, T, 3000, false);
         },
         3.0, 1920, 1080},  // held to 1080p, as a finished one is
        {"a screen shared above 1080p, killed",
         [](RecordingFixture& fx, const std::string&) {
             fx.frames(0, -1, "screen", Every(T + 10, T + 2000, 500), 2560, 1440);
             fx.segment(Summary(1, T, -1, {}, 2560, 1440, 0));
             fx.audio(0, T, 3000, false);
         },
         3.0, 1920, 1080},
        {"killed, the frame stream cut short",
         [](RecordingFixture& fx, const std::string& tmp) {
             fx.frames(0, -1, "cam", Every(T + 10, T + 2000, 66));
             fs::resize_file(tmp + "video_stream_0.bin", fs::file_size(tmp + "video_stream_0.bin") / 2);
             fx.segment(Summary(1, T, -1, {}, 320, 240, 0));
             fx.audio(0, T, 3000, false);
         },
         3.0},
        {"killed, then a record from five days later",
         [](RecordingFixture& fx, const std::string& tmp) {
             fx.frames(0, -1, "cam", Every(T + 10, T + 2000, 66));
             AppendRecord(tmp, 99, T + 5LL * 24 * 3600 * 1000, 1000);
             fx.segment(Summary(1, T, -1, {}, 320, 240, 0));
             fx.audio(0, T, 3000, false);
         },
         3.0},
        {"finished, its last record far after its stop and claiming a year's gap",
         [](RecordingFixture& fx, const std::string& tmp) {
             fx.frames(0, -1, "cam", Every(T + 10, T + 2000, 66));
             AppendRecord(tmp, 99, T + 31536000000, 31536000000);
             fx.segment(Summary(1, T, T + 3000, {}, 320, 240, 32));
             fx.audio(0, T, 3000);
         },
         3.0},
        {"finished, a record inside it claiming a year's gap",
         [](RecordingFixture& fx, const std::string& tmp) {
             fx.frames(0, -1, "cam", Every(T + 10, T + 2000, 66));
             AppendRecord(tmp, 31, T + 2500, 31536000000);
             fx.segment(Summary(1, T, T + 3000, {}, 320, 240, 32));
             fx.audio(0, T, 3000);
         },
         3.0},
    };
    for (const Case& c : cases) {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        fs::remove(out + "rec_0.mp4");
        RecordingFixture fx(tmp);
        c.make(fx, tmp);
        Transcoder t;
        const Bounded r = RunBounded(t, tmp, out);
        EXPECT_FALSE(r.stoppedByWatchdog) << c.name;
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.finals, std::vector<int>{1}) << c.name;
        const MediaFacts mp4 = Probe(out + "rec_0.mp4");
        ASSERT_TRUE(mp4.opened && mp4.video() && mp4.audio()) << c.name;
        EXPECT_NEAR(mp4.duration_s, c.seconds, 0.15) << c.name;
        EXPECT_NEAR(mp4.audio()->duration_s, c.seconds, 0.15) << c.name;
        if (c.width) {
            EXPECT_EQ(mp4.video()->width, c.width) << c.name;
            EXPECT_EQ(mp4.video()->height, c.height) << c.name;
        }
        EXPECT_EQ(DecodeErrors(out + "rec_0.mp4"), "") << c.name;
    }
}

TEST_F(Transcode, ALayoutFileCutInHalfKeepsTheSoundAndShowsEveryStream)
{
    // The streams and the sound are whole; of the layout file only its first half is left, where
    // no layout record reads whole. The streams go side by side, and the user hears so.
    struct Case {
        const char* name;
        std::int64_t stop;
        int width, height;
    };
    for (const Case& c : {Case{"finished", T + 3000, 640, 240}, Case{"killed", -1, 1280, 720}}) {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        fs::remove(out + "rec_0.mp4");
        RecordingFixture fx(tmp);
        fx.frames(0, 0, "alice", Every(T + 20, T + 3000, 40), 320, 240);
        fx.frames(0, 1, "bob", Every(T + 30, T + 3000, 40), 320, 240);
        fx.layout(0, {SideBySide()});
        const std::string layoutFile = tmp + "video_layout_0.bin";
        fs::resize_file(layoutFile, fs::file_size(layoutFile) / 2);
        fx.segment(Summary(0, T, c.stop, {}, 640, 240, 0));
        fx.audio(0, T, 3000, c.stop != -1);
        Transcoder t;
        const Bounded r = RunBounded(t, tmp, out);
        EXPECT_FALSE(r.stoppedByWatchdog) << c.name;
        EXPECT_EQ(r.finals, std::vector<int>{1}) << c.name;
        EXPECT_NE(r.finalText.find("layout 2"), std::string::npos) << c.name << ": " << r.finalText;
        const MediaFacts mp4 = Probe(out + "rec_0.mp4");
        ASSERT_TRUE(mp4.opened && mp4.video() && mp4.audio()) << c.name;
        EXPECT_NEAR(mp4.audio()->duration_s, 3.0, 0.15) << c.name;
        EXPECT_TRUE(Probe(out + "rec_0.mp3").opened) << c.name;
        int w = 0, h = 0;
        const std::vector<std::uint8_t> luma = DecodeLumaAt(out + "rec_0.mp4", 2000, &w, &h);
        ASSERT_EQ(w, c.width) << c.name;
        ASSERT_EQ(h, c.height) << c.name;
        // The outer edges of each half, halfway down: the picture's ground there, black beside
        // a default picture.
        for (int half = 0; half < 2; ++half) {
            int ground = 0;
            for (int y : {h / 2 - h / 8, h / 2 + h / 8})
                for (int x : {half * w / 2 + 8, (half + 1) * w / 2 - 9}) ground += luma[y * w + x] > 24;
            EXPECT_EQ(ground, 4) << c.name << (half ? ": Bob's side" : ": Alice's side");
        }
    }
}

// Every output is written under a passing name and takes its own only once whole: a conversion
// stopped half-way leaves no file a player would take for the recording.
TEST_F(Transcode, AnOutputTakesItsNameOnlyWhenWhole)
{
    RecordingFixture fx(tmp);
    fx.frames(0, -1, "cam", Every(T, T + 8000, 40));
    fx.segment(Summary(1, T, T + 8000, {}, 320, 240, 201));
    fx.audio(0, T, 8000);
    Transcoder t;
    t.SetVideoLanes(1);
    bool sawPart = false, sawFinalEarly = false;
    const Run r = run(t, "rec", [&](int percent) {
        if (percent < 20 || percent > 60) return;
        sawPart = sawPart || fs::exists(out + "rec_0.mp4.part");
        sawFinalEarly = sawFinalEarly || fs::exists(out + "rec_0.mp4");
    });
    EXPECT_EQ(r.finals, std::vector<int>{1});
    EXPECT_TRUE(sawPart);
    EXPECT_FALSE(sawFinalEarly);
    EXPECT_TRUE(Probe(out + "rec_0.mp4").opened);
    EXPECT_TRUE(Probe(out + "rec_0.mp3").opened);
    for (const auto& e : fs::directory_iterator(root))
        EXPECT_EQ(e.path().extension().string() == ".part", false) << e.path();
}

// The record name is the meeting's name, which may hold dots ("Sync...", "v2..3"): the outputs
// carry it, as the recordings list names them.
TEST_F(Transcode, AMeetingNameWithDotsNamesTheOutputs)
{
    RecordingFixture fx(tmp);
    fx.frames(0, -1, "cam", Every(T, T + 1000, 100));
    fx.segment(Summary(1, T, T + 1000, {}, 320, 240, 11));
    fx.audio(0, T, 1000);
    for (const std::string name : {"Weekly sync...", "Plan v2..3"}) {
        Transcoder t;
        const Run r = run(t, name);
        EXPECT_EQ(r.finals, std::vector<int>{1}) << name;
        EXPECT_TRUE(Probe(out + name + "_0.mp4").opened) << name;
        EXPECT_TRUE(Probe(out + name + "_0.mp3").opened) << name;
    }
}

// A segment whose MP4 cannot be written does not stop the next: segment 1, recorded without
// sound, still gets its MP4 (and no MP3); the conversion reports the failure with its code.
TEST_F(Transcode, ASegmentThatCannotBeWrittenLeavesTheNextConverted)
{
    RecordingFixture fx(tmp);
    fx.frames(0, -1, "cam", Every(T, T + 1000, 100));
    fx.segment(Summary(1, T, T + 1000, {}, 320, 240, 11));
    fx.audio(0, T, 1000);
    fx.frames(1, -1, "cam", Every(T + 5000, T + 6000, 100));
    fx.segment(Summary(1, T + 5000, T + 6000, {}, 320, 240, 11));
    fx.text("audio_stream_1.pcm", "");  // opened at the start, never written
    fx.text("audio_info_1.bin", "");
    fs::create_directories(out + "rec_0.mp4");  // where segment 0's file would go
    Transcoder t;
    const Run r = run(t);
    EXPECT_LT(r.result, 0);
    EXPECT_EQ(r.finals, std::vector<int>{-1});
    const MediaFacts seg1 = Probe(out + "rec_1.mp4");
    ASSERT_TRUE(seg1.opened && seg1.video());
    EXPECT_NEAR(seg1.duration_s, 1.0, 0.15);
    EXPECT_FALSE(fs::exists(out + "rec_1.mp3"));
    EXPECT_FALSE(fs::exists(out + "rec_0.mp3"));
}

// A segment whose sound files could not be opened when it started (its pictures were recorded, the
// audio recorder's start failed) keeps its pictures in an MP4 without sound, and the segments after
// it keep theirs: the conversion is whole, not a failure whose outputs go.
TEST_F(Transcode, ASegmentWithoutSoundFilesKeepsItsPicturesAndTheOthersTheirSound)
{
    for (const bool samplesLeft : {false, true}) {
        SCOPED_TRACE(samplesLeft ? "sample file without its info file" : "no sound file");
        fs::remove_all(root);
        fs::create_directories(tmp);
        RecordingFixture fx(tmp);
        fx.frames(0, -1, "cam", Every(T, T + 1000, 100));
        fx.segment(Summary(1, T, T + 1000, {}, 320, 240, 11));
        fx.frames(1, -1, "cam", Every(T + 5000, T + 6000, 100));
        fx.segment(Summary(1, T + 5000, T + 6000, {}, 320, 240, 11));
        fx.audio(1, T + 5000, 1000);
        if (samplesLeft) fx.text("audio_stream_0.pcm", "");
        Transcoder t;
        const Run r = run(t);
        EXPECT_EQ(r.finals, std::vector<int>{1});
        EXPECT_EQ(r.result, 0);
        const MediaFacts seg0 = Probe(out + "rec_0.mp4"), seg1 = Probe(out + "rec_1.mp4");
        ASSERT_TRUE(seg0.opened && seg0.video() && seg1.opened && seg1.audio());
        EXPECT_EQ(seg0.video()->packets, 11);
        EXPECT_NEAR(seg1.audio()->duration_s, 1.0, 0.1);
        EXPECT_FALSE(fs::exists(out + "rec_0.mp3"));
        EXPECT_TRUE(Probe(out + "rec_1.mp3").opened);
    }
}

// A recording deleted from a folder that holds others: its segment is listed in "deleted" and its
// files are gone. The conversion passes over it, writes nothing under its name and converts the
// others whole; a line of the list that is no number is passed over.
TEST_F(Transcode, ADeletedSegmentIsPassedOverAndTheOthersConvert)
{
    RecordingFixture fx(tmp);
    for (int i = 0; i < 3; ++i) {
        const std::int64_t at = T + 10000 * i;
        fx.frames(i, -1, "cam", Every(at, at + 2000, 100));
        fx.segment(Summary(1, at, at + 2000, {}, 320, 240, 21));
        fx.audio(i, at, 2000);
    }
    for (const char* gone : {"video_info_1.bin", "video_stream_1.bin", "audio_stream_1.pcm", "audio_info_1.bin"})
        fs::remove(tmp + gone);
    fx.text("deleted", "1\nbad\n");
    Transcoder t;
    const Run r = run(t);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.finals, std::vector<int>{1});
    for (const char* kept : {"rec_0.mp4", "rec_2.mp4"}) {
        const MediaFacts facts = Probe(out + kept);
        ASSERT_TRUE(facts.opened && facts.video() && facts.audio()) << kept;
        EXPECT_NEAR(facts.duration_s, 2.0, 0.15) << kept;
    }
    for (const char* none : {"rec_1.mp4", "rec_1.mp3", "rec_1.mp4.part", "rec_1.mp3.part"})
        EXPECT_FALSE(fs::exists(out + none)) << none;
    EXPECT_TRUE(fs::exists(out + "rec_2.mp3"));
}

// A recording stopped before it had begun (the stop came while its start still waited) leaves a
// segment with nothing in it, its sound files opened and empty: it is passed over and the next
// recording of the folder converts, the conversion ending as a success.
TEST_F(Transcode, ASegmentStoppedAsItBeganIsPassedOver)
{
    for (const int single : {1, 0}) {
        SCOPED_TRACE(single);
        fs::remove_all(root);
        fs::create_directories(tmp);
        RecordingFixture fx(tmp);
        fx.segment(Summary(single, T, T + 1, {}, single ? 0 : 640, single ? 0 : 240, 0));
        fx.text("audio_stream_0.pcm", "");
        fx.text("audio_info_0.bin", "");
        const std::int64_t at = T + 10000;
        if (single) {
            fx.frames(1, -1, "cam", Every(at, at + 2000, 100));
        } else {
            RecordLayout first = SideBySide(), second = SideBySide();
            second.timestamp = at;
            fx.layout(0, {first});
            fx.layout(1, {second});
            fx.frames(1, 0, "alice", Every(at, at + 2000, 100));
        }
        fx.segment(Summary(single, at, at + 2000, {}, single ? 320 : 640, 240, single ? 21 : 0));
        fx.audio(1, at, 2000);
        Transcoder t;
        const Bounded r = RunBounded(t, tmp, out);
        EXPECT_FALSE(r.stoppedByWatchdog);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.finals, std::vector<int>{1});
        const MediaFacts facts = Probe(out + "rec_1.mp4");
        ASSERT_TRUE(facts.opened && facts.video());
        EXPECT_NEAR(facts.duration_s, 2.0, 0.15);
    }
}
