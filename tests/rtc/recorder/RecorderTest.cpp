#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Recorder.h"
#include "RecorderUtils.h"
#include "RecordingFixture.h"
#include "Transcoder.h"
#include "VideoRecorder.h"
#include "VideoTmpFiles.h"
#include "platform/media/TestPattern.h"

using namespace zuv::recorder;
using namespace zuv::recorder::test;
namespace fs = std::filesystem;

namespace {

// Feeds the recorder as the media streams and the audio transport would, at real-time pace.
class Feeder {
public:
    // The encoder's first picture is an IDR; it is taken here so later ones are deltas
    // until a key frame is asked for.
    explicit Feeder(const std::string& id) : m_id(id), m_source(320, 240) { m_source.next(false); }
    std::atomic<int> keyRequests{0};

    void registerStream(Recorder* r)
    {
        RecorderObserver o;
        o.type = 0;
        o.stream_id = m_id;
        o.handle = this;
        o.request_key_frame = [this] {
            ++keyRequests;
            m_keyWanted = true;
        };
        r->AddObserver(o);
        r->AddRecordedStream(m_id);
    }
    void video(Recorder* r, bool forceDelta = false)
    {
        bool key = false;
        const bool want = m_keyWanted.exchange(false) && !forceDelta;
        std::vector<std::uint8_t> bytes = m_source.next(want, &key);
        RecordedImage image{bytes.data(), bytes.size(), key, 320, 240};
        r->AddEncodedFrame(image, m_id);
    }
    // ms of capture audio (a tone) with a video frame every 33 ms.
    void run(Recorder* r, int ms)
    {
        auto tick = std::chrono::steady_clock::now();
        for (int t = 0; t < ms; t += 10) {
            auto tone = zuv::media::TestPattern::tone(48000, 1, 440, 0.3, m_samples, 0);
            m_samples += 480;
            RecorderAudioFrame f{tone.samples.data(), 480, 1, 48000};
            r->RecordCapureAudioData(f);
            if ((t / 10) % 3 == 0) video(r);
            tick += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(tick);
        }
    }

private:
    std::string m_id;
    H264Source m_source;
    std::atomic<bool> m_keyWanted{false};
    std::int64_t m_samples = 0;
};

class RecorderRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zuv_road_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        out = root.string() + "/";
        tmp = out + "tmp/";
        recorder = Recorder::GetInstance();
    }
    // Each picture takes 40 ms to write, so pictures fed at once queue behind the writer.
    void useASlowWriter()
    {
        recorder->videoRecorder()->SetFrameWriter([](FILE* info, FILE* stream, const VideoRecordFrame& f) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return WriteRecordedFrame(info, stream, f);
        });
    }
    void TearDown() override
    {
        Recorder::DestroyInstance();
        fs::remove_all(root);
    }
    std::string read(const std::string& name)
    {
        std::ifstream in(tmp + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Converts the folder under the default name: the run returns 0 and reports a finish.
    void convertAndExpectAFinish()
    {
        Transcoder t;
        int final = 0;
        EXPECT_EQ(t.Transcode(tmp, out, "",
                              [&](int code, const std::string&) {
                                  if (code) final = code;
                              }),
                  0);
        EXPECT_EQ(final, 1);
    }
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    fs::path root;
    std::string out, tmp;
    Recorder* recorder = nullptr;
};

}  // namespace

TEST_F(RecorderRoad, SegmentsPausesAndKeyFramesThenTranscode)
{
    Feeder cam("cam");
    cam.registerStream(recorder);
    // The recorder stamps segments and pauses with the wall clock; a loaded machine feeds late.
    const std::int64_t start0 = WallMs();
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    EXPECT_EQ(recorder->Start(true, "cam", tmp, ""), 0);  // already running: no second segment
    EXPECT_GE(cam.keyRequests.load(), 1);
    cam.video(recorder, /*forceDelta*/ true);  // a delta frame before any key frame is dropped
    cam.run(recorder, 1200);
    const std::int64_t pause = WallMs();
    ASSERT_EQ(recorder->Pause(), 0);
    EXPECT_EQ(recorder->Pause(), 0);
    cam.run(recorder, 400);  // nothing is taken while paused
    const std::int64_t resume = WallMs();
    ASSERT_EQ(recorder->Resume(), 0);
    cam.run(recorder, 800);
    ASSERT_EQ(recorder->Stop(), 0);
    const std::int64_t stop0 = WallMs();
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    cam.run(recorder, 600);
    ASSERT_EQ(recorder->Stop(), 0);
    const std::int64_t length1 = WallMs() - stop0;

    for (const char* name : {"audio_stream_0.pcm", "audio_info_0.bin", "audio_stream_1.pcm",
                             "video_stream_0.bin", "video_info_1.bin"})
        EXPECT_TRUE(fs::exists(tmp + name)) << name;
    const std::string info = read("video_info_0.bin");
    EXPECT_EQ(info.find("frame_index:    0\nstream_id:      cam\nis_main_stream: 1\nis_key_frame:   1\n"),
              0u);
    EXPECT_EQ(count(read("pauseInfo.bin"), "time_start:"), 2);
    EXPECT_EQ(count(read("pauseInfo.bin"), "time_pause_end:"), 1);
    EXPECT_EQ(count(read("video_summary.bin"), "pause_times:"), 2);
    // Two packets in segment 0 (before and after the pause): 2 x 24 bytes.
    EXPECT_EQ(fs::file_size(tmp + "audio_info_0.bin"), 48u);

    convertAndExpectAFinish();
    const MediaFacts seg0 = Probe(out + "record_0.mp4");
    ASSERT_TRUE(seg0.opened && seg0.video() && seg0.audio());
    // About 2.4 s recorded less the 0.4 s pause.
    EXPECT_NEAR(seg0.duration_s, ((stop0 - start0) - (resume - pause)) / 1000.0, 0.1);
    EXPECT_NEAR(Probe(out + "record_0.mp3").duration_s, seg0.audio()->duration_s, 0.03);
    EXPECT_NEAR(Probe(out + "record_1.mp4").duration_s, length1 / 1000.0, 0.1);
}

TEST_F(RecorderRoad, MultiStreamIndexesAndLayouts)
{
    Feeder a("a"), b("b");
    a.registerStream(recorder);
    b.registerStream(recorder);
    const std::string layout =
        R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"a","nickname":"A","left":0,"top":0,"width":0.5,"height":1},{"stream_id":"b","nickname":"B","left":0.5,"top":0,"width":0.5,"height":1}]})";
    ASSERT_EQ(recorder->Start(false, "", tmp, layout), 0);
    const int before = a.keyRequests;
    a.video(recorder, /*forceDelta*/ true);  // registers a (index 0) and asks for its key frame
    EXPECT_EQ(a.keyRequests, before + 1);
    b.video(recorder);
    b.video(recorder);
    a.video(recorder);
    EXPECT_EQ(recorder->UpdateLayout(R"({"resolution_x":1920,"resolution_y":1080,"layout":[]})"), 0);
    // Neither a smaller canvas nor one of the same area but narrower shrinks the summary's.
    EXPECT_EQ(recorder->UpdateLayout(layout), 0);
    EXPECT_EQ(recorder->UpdateLayout(R"({"resolution_x":1080,"resolution_y":1920,"layout":[]})"), 0);
    ASSERT_EQ(recorder->Stop(), 0);
    const std::string first0 = read("video_info_0_0.bin");
    EXPECT_NE(first0.find("stream_id:      a"), std::string::npos);
    EXPECT_EQ(first0.find("is_key_frame:   1"), first0.find("is_key_frame:"));
    EXPECT_NE(read("video_info_0_1.bin").find("stream_id:      b"), std::string::npos);
    EXPECT_EQ(count(read("video_layout_0.bin"), "timestamp:"), 4);
    EXPECT_NE(read("video_summary.bin").find("max_w:  1920\nmax_h:  1080"), std::string::npos);
    EXPECT_EQ(recorder->UpdateLayout(layout), -1);  // no segment: no layout file
}

TEST_F(RecorderRoad, StopWaitsForASlowWriter)
{
    useASlowWriter();
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    for (int i = 0; i < 30; ++i) cam.video(recorder);  // far faster than the writer
    ASSERT_EQ(recorder->Stop(), 0);
    EXPECT_EQ(count(read("video_info_0.bin"), "frame_index:"), 30);
}

// A writer the test holds: pictures queue behind it until it is let go.
struct HeldWriter {
    std::atomic<bool> held{true};
    void install(Recorder* r)
    {
        r->videoRecorder()->SetFrameWriter([this](FILE* info, FILE* stream, const VideoRecordFrame& f) {
            while (held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return WriteRecordedFrame(info, stream, f);
        });
    }
};

// While a stop waits for the pictures' writes, the capture, playout and encoder threads keep
// their pace: they see the stop at once and are not held by the disk.
TEST_F(RecorderRoad, TheMediaThreadsAreNotHeldWhileAStopDrains)
{
    HeldWriter writer;
    writer.install(recorder);
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    for (int i = 0; i < 5; ++i) cam.video(recorder);
    std::atomic<bool> stopped{false};
    const auto before = std::chrono::steady_clock::now();
    std::thread stopper([&] {
        EXPECT_EQ(recorder->Stop(), 0);
        stopped = true;
    });
    // Lets the writer go after a minute, so a stop that holds the frame lock through its wait ends.
    std::thread release([&] {
        for (const auto end = before + std::chrono::seconds(60); writer.held && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        writer.held = false;
    });
    while (recorder->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(recorder->IsRecording());
        cam.video(recorder);
    }
    EXPECT_TRUE(writer.held) << "the pictures waited for the writes";
    EXPECT_FALSE(stopped) << "the stop did not wait for the writes";
    writer.held = false;
    stopper.join();
    release.join();
    EXPECT_EQ(count(read("video_info_0.bin"), "frame_index:"), 5);
}

// Writes still queued when a stop gives up waiting are dropped: the next segment's files hold
// only its own pictures, so the converter keeps them.
TEST_F(RecorderRoad, WritesLeftAfterAStopStayOutOfTheNextSegment)
{
    useASlowWriter();
    recorder->videoRecorder()->SetDrainBound(std::chrono::milliseconds(50));
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    for (int i = 0; i < 30; ++i) cam.video(recorder);  // 1.2 s of writes, the stop waits 50 ms
    ASSERT_EQ(recorder->Stop(), 0);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    recorder->videoRecorder()->SetDrainBound(std::chrono::seconds(10));
    cam.run(recorder, 300);
    ASSERT_EQ(recorder->Stop(), 0);
    const std::string first = read("video_info_1.bin");
    const std::size_t at = first.find("frame_index:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::stoll(first.substr(at + 12)), 0) << "an earlier segment's picture heads the file";
    EXPECT_EQ(count(first, "frame_index:"), 10);
    convertAndExpectAFinish();
}

// The sound ends at the stop, not when the pictures' slow writes are done.
TEST_F(RecorderRoad, TheSoundEndsAtTheStopBeforeThePicturesDrain)
{
    useASlowWriter();
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    const std::vector<std::int16_t> mic(480, 100);
    recorder->RecordCapureAudioData({mic.data(), 480, 1, 48000});
    for (int i = 0; i < 30; ++i) cam.video(recorder);  // 1.2 s of writes queued
    ASSERT_EQ(recorder->Stop(), 0);

    const std::string pause = read("pauseInfo.bin"), info = read("audio_info_0.bin");
    const std::size_t at = pause.find("time_stop:");
    ASSERT_NE(at, std::string::npos);
    const std::int64_t stop = std::stoll(pause.substr(at + 10));
    ASSERT_EQ(info.size(), 24u);
    std::int64_t end;
    std::memcpy(&end, info.data() + 8, 8);
    EXPECT_LE(end, stop + 200) << "the sound goes on " << end - stop << " ms past the stop";
}

TEST_F(RecorderRoad, AFullDiskEndsTheSegmentAndIsReported)
{
    std::atomic<int> status{0};
    recorder->SetStatusCallback([&](int s) { status = s; });
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 48 * 1024;  // the sample file passes this after half a second
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 300 && status == 0; ++i) cam.run(recorder, 10);
    setrlimit(RLIMIT_FSIZE, &old);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         recorder->IsRecording() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status.load(), 1);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_LE(fs::file_size(tmp + "audio_stream_0.pcm"), 48u * 1024);
    EXPECT_EQ(fs::file_size(tmp + "audio_stream_0.pcm") % 960, 0u);  // whole frames only
    EXPECT_NE(read("pauseInfo.bin").find("time_stop:"), std::string::npos);
    EXPECT_NE(read("video_summary.bin").find("time_stop:"), std::string::npos);
}

TEST_F(RecorderRoad, ResetDuringASegmentClosesItsFiles)
{
    // Descriptors of this process that point into the recording's folder.
    auto openInTmp = [&] {
        int n = 0;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const fs::path target = fs::read_symlink(fd.path(), ec);
            if (!ec && target.string().rfind(tmp, 0) == 0) ++n;
        }
        return n;
    };
    Feeder cam("cam");
    cam.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, R"({"resolution_x":1280,"resolution_y":720,"layout":[]})"), 0);
    cam.run(recorder, 100);
    ASSERT_EQ(recorder->Pause(), 0);
    EXPECT_GT(openInTmp(), 0);
    ASSERT_EQ(recorder->Reset(), 0);
    EXPECT_EQ(openInTmp(), 0);
    EXPECT_FALSE(recorder->IsRecording());
}

TEST_F(RecorderRoad, PlayoutBelow48kHzIsResampledNotSilenced)
{
    std::int64_t now = 1'800'000'000'000;  // the frames come at their pace: none runs ahead of it
    recorder->SetClock([&now] { return now; });
    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    std::vector<std::int16_t> frame(320 * 2);
    for (int k = 0; k < 50; ++k, now += 10) {
        for (int i = 0; i < 320; ++i)
            frame[2 * i] = frame[2 * i + 1] = static_cast<std::int16_t>(((i / 8) % 2) ? 6000 : -6000);
        recorder->RecordPlayoutAudioData({frame.data(), 320, 2, 32000});
    }
    ASSERT_EQ(recorder->Stop(), 0);
    const std::string pcm = read("audio_stream_0.pcm");
    ASSERT_EQ(pcm.size(), 50u * 960);
    int loud = 0;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) | (pcm[i + 1] << 8));
        if (std::abs(s) > 3000) ++loud;
    }
    EXPECT_GT(loud, 50 * 480 / 2);
}

// What the audio recorder keeps of its feeds, one segment per case: a stereo microphone's first
// channel, every second sample of a 96 kHz one, silence for a muted microphone with the remote
// sound still mixed in, and a packet of the remote sound alone once both devices stopped.
TEST_F(RecorderRoad, FeedsKeepOneChannelTheRemoteMixAndFollowTheDevices)
{
    auto samplesOf = [&](int segment) {
        const std::string pcm = read("audio_stream_" + std::to_string(segment) + ".pcm");
        std::vector<std::int16_t> s(pcm.size() / 2);
        std::memcpy(s.data(), pcm.data(), s.size() * 2);
        return s;
    };
    auto capture = [&](std::vector<std::int16_t> f, int perChannel, int channels, int rate) {
        recorder->RecordCapureAudioData({f.data(), perChannel, channels, rate});
    };
    auto playout = [&](std::int16_t value) {
        std::vector<std::int16_t> f(480, value);
        recorder->RecordPlayoutAudioData({f.data(), 480, 1, 48000});
    };

    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    std::vector<std::int16_t> stereo(960);
    for (int i = 0; i < 480; ++i) stereo[2 * i] = 1000, stereo[2 * i + 1] = -1000;
    capture(stereo, 480, 2, 48000);
    ASSERT_EQ(recorder->Stop(), 0);
    EXPECT_EQ(samplesOf(0), std::vector<std::int16_t>(480, 1000));

    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    std::vector<std::int16_t> fast(960), every2nd(480);
    for (int j = 0; j < 960; ++j) fast[j] = static_cast<std::int16_t>(j);
    for (int i = 0; i < 480; ++i) every2nd[i] = static_cast<std::int16_t>(2 * i);
    capture(fast, 960, 1, 96000);
    ASSERT_EQ(recorder->Stop(), 0);
    EXPECT_EQ(samplesOf(1), every2nd);

    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    recorder->SetLocalMicrophoneMuted(true);
    const std::vector<std::int16_t> loud(480, 3000);
    capture(loud, 480, 1, 48000);
    playout(500);  // waits for the next microphone frame
    capture(loud, 480, 1, 48000);
    recorder->SetLocalMicrophoneMuted(false);
    ASSERT_EQ(recorder->Stop(), 0);
    std::vector<std::int16_t> muted(480, 0);
    muted.resize(960, 500);
    EXPECT_EQ(samplesOf(2), muted);

    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    capture(std::vector<std::int16_t>(480, 100), 480, 1, 48000);
    recorder->OnPlayoutStopped();
    recorder->OnRecordingStopped();  // both devices stopped: the packet is closed
    playout(200);  // the remote sound alone begins the next one
    playout(200);
    ASSERT_EQ(recorder->Stop(), 0);
    std::vector<std::int16_t> both(480, 100);
    both.resize(1440, 200);
    EXPECT_EQ(samplesOf(3), both);
    EXPECT_EQ(fs::file_size(tmp + "audio_info_3.bin"), 2u * 24);
}

// The engine tells the recorder of the microphone only when it is muted or published, and a
// microphone muted through its publication keeps capturing; the record service resets the
// recorder for every new folder. A reset therefore keeps the microphone muted: the next
// segment holds silence, not the voice the meeting did not hear.
TEST_F(RecorderRoad, AMicrophoneMutedBeforeAResetStaysMuted)
{
    recorder->SetLocalMicrophoneMuted(true);
    ASSERT_EQ(recorder->Reset(), 0);
    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    std::vector<std::int16_t> loud(480, 3000);
    recorder->RecordCapureAudioData({loud.data(), 480, 1, 48000});
    ASSERT_EQ(recorder->Stop(), 0);
    const std::string pcm = read("audio_stream_0.pcm");
    ASSERT_EQ(pcm.size(), 960u);
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), '\0'), 960) << "the muted microphone was recorded";

    recorder->SetLocalMicrophoneMuted(false);
    ASSERT_EQ(recorder->Reset(), 0);
    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    recorder->RecordCapureAudioData({loud.data(), 480, 1, 48000});
    ASSERT_EQ(recorder->Stop(), 0);
    const std::string heard = read("audio_stream_0.pcm");
    ASSERT_EQ(heard.size(), 1920u);
    std::int16_t last = 0;
    std::memcpy(&last, heard.data() + heard.size() - 2, 2);
    EXPECT_EQ(last, 3000);
}

// A single-stream recording refuses layouts and takes its main stream's pictures only; a
// multi-stream one needs a layout to start; a stop while paused ends the pause at the stop.
TEST_F(RecorderRoad, SingleStreamRecordingAndAStopWhilePaused)
{
    EXPECT_EQ(recorder->Start(false, "", tmp, ""), -1);
    EXPECT_FALSE(recorder->IsRecording());
    Feeder cam("cam"), other("other");
    cam.registerStream(recorder);
    other.registerStream(recorder);
    ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
    EXPECT_EQ(recorder->UpdateLayout(R"({"resolution_x":1280,"resolution_y":720,"layout":[]})"), -1);
    cam.video(recorder);
    other.video(recorder);
    cam.video(recorder);
    ASSERT_EQ(recorder->Pause(), 0);
    ASSERT_EQ(recorder->Stop(), 0);
    EXPECT_EQ(count(read("video_info_0.bin"), "frame_index:"), 2);
    EXPECT_EQ(read("video_info_0.bin").find("other"), std::string::npos);
    FILE* file = nullptr;
    ASSERT_EQ(OpenSummaryFile(&file, tmp, false), 0);
    std::vector<VideoSummary> summaries;
    ASSERT_EQ(ReadSummaries(file, summaries), 0);
    CloseFile(&file);
    ASSERT_EQ(summaries.size(), 1u);
    ASSERT_EQ(summaries[0].pauses.size(), 1u);
    EXPECT_EQ(summaries[0].pauses[0].time_pause_end, summaries[0].time_stop);
}

// Pauses and resumes while the audio threads keep delivering: a frame on its way when the
// pause came must not begin a packet the pause has already closed (a start word without its
// end puts every later packet one word off), and every sample written must be counted in a
// packet (or the reader places all later audio too early).
TEST_F(RecorderRoad, APauseDuringAFrameLeavesOnlyWholePacketRecords)
{
    ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
    std::atomic<bool> done{false};
    const std::vector<std::int16_t> mic(480, 100), remote(480, 50);
    std::thread capture([&] {
        while (!done) recorder->RecordCapureAudioData({mic.data(), 480, 1, 48000});
    });
    std::thread playout([&] {
        while (!done) recorder->RecordPlayoutAudioData({remote.data(), 480, 1, 48000});
    });
    int failed = 0;
    for (int k = 0; k < 5000; ++k) failed += (recorder->Pause() != 0) + (recorder->Resume() != 0);
    failed += recorder->Stop() != 0;
    done = true;
    capture.join();
    playout.join();
    EXPECT_EQ(failed, 0);

    const std::string info = read("audio_info_0.bin");
    std::vector<std::int64_t> words(info.size() / 8);
    std::memcpy(words.data(), info.data(), words.size() * 8);
    ASSERT_EQ(info.size() % 8, 0u);
    ASSERT_EQ(words.size() % 3, 0u) << words.size() << " words: a packet without its end";
    // Each packet: start, end = start + duration, a duration of whole frames, in time order.
    std::int64_t frames = 0;
    long firstBad = -1;
    for (std::size_t p = 0; p + 2 < words.size() && firstBad < 0; p += 3) {
        if (words[p + 1] != words[p] + words[p + 2] || words[p + 2] % 10 != 0 || (p >= 3 && words[p] < words[p - 3]))
            firstBad = static_cast<long>(p / 3);
        frames += words[p + 2] / 10;
    }
    EXPECT_EQ(firstBad, -1);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(tmp + "audio_stream_0.pcm")), frames * 960);
}

// A start whose files cannot be made records nothing: the segment is ended and reported as a
// failed recording (not left "running"), and the next start records.
TEST_F(RecorderRoad, AStartThatCannotWriteIsEndedAndReported)
{
    std::atomic<int> status{0};
    recorder->SetStatusCallback([&](int s) { status = s; });
    for (const bool single : {true, false}) {
        status = 0;
        const std::string layout = R"({"resolution_x":1280,"resolution_y":720,"layout":[)"
                                   R"({"stream_id":"cam","nickname":"A","left":0,"top":0,"width":1,"height":1}]})";
        EXPECT_EQ(recorder->Start(single, "cam", tmp + "missing/", layout), -1) << single;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             (status == 0 || recorder->IsRecording()) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(status.load(), 1) << single;
        EXPECT_FALSE(recorder->IsRecording()) << single;
        ASSERT_EQ(recorder->Start(single, "cam", tmp, layout), 0) << single;
        EXPECT_TRUE(recorder->IsRecording()) << single;
        ASSERT_EQ(recorder->Stop(), 0);
        EXPECT_EQ(status.load(), 1) << single;  // nothing more reported for the good segment
    }
}

// The converter reads segment n from the n-th block of the pause file and the recordings list
// names the n-th start's file with n: a start that fails keeps its number and its block. One
// that cannot write the pause file gets its block at the next start; one that fails later keeps
// the block it wrote first, ended at its stop.
TEST_F(RecorderRoad, AFailedStartKeepsThePauseBlocksInStepWithTheSegmentNumbers)
{
    std::atomic<int> status{0};
    recorder->SetStatusCallback([&](int s) { status = s; });
    auto failedStart = [&](const std::string& folder) {
        status = 0;
        EXPECT_EQ(recorder->Start(true, "cam", folder, ""), -1);
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             (status == 0 || recorder->IsRecording()) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(status.load(), 1);
        EXPECT_FALSE(recorder->IsRecording());
    };
    Feeder cam("cam");
    cam.registerStream(recorder);
    auto goodSegment = [&] {
        ASSERT_EQ(recorder->Start(true, "cam", tmp, ""), 0);
        cam.run(recorder, 300);
        ASSERT_EQ(recorder->Stop(), 0);
    };
    failedStart(tmp + "missing/");  // segment 0: no pause file at all
    goodSegment();                  // segment 1
    fs::create_directory(tmp + "audio_stream_2.pcm");
    failedStart(tmp);               // segment 2: its sound file cannot be opened
    goodSegment();                  // segment 3
    FILE* pause = nullptr;
    ASSERT_EQ(OpenPauseFile(&pause, tmp, false), 0);
    std::vector<VideoSummary> blocks;
    ReadPauseInfo(pause, blocks);
    CloseFile(&pause);
    ASSERT_EQ(blocks.size(), 4u);
    for (const int segment : {0, 2}) {
        EXPECT_EQ(blocks[segment].frames, 0u) << segment;
        EXPECT_GE(blocks[segment].time_stop, blocks[segment].time_start) << segment;
        EXPECT_LE(blocks[segment].time_stop, blocks[segment + 1].time_start) << segment;
    }
    for (const int segment : {1, 3}) {
        EXPECT_GT(fs::file_size(tmp + "video_stream_" + std::to_string(segment) + ".bin"), 0u) << segment;
        EXPECT_GT(blocks[segment].frames, 0u) << segment;
        EXPECT_GT(blocks[segment].time_stop, blocks[segment].time_start + 200) << segment;
    }
    fs::remove(tmp + "audio_stream_2.pcm");
    convertAndExpectAFinish();
    EXPECT_FALSE(fs::exists(out + "record_0.mp4"));
    EXPECT_FALSE(fs::exists(out + "record_2.mp4"));
    for (const int segment : {1, 3}) {
        const MediaFacts made = Probe(out + "record_" + std::to_string(segment) + ".mp4");
        ASSERT_TRUE(made.opened && made.video() && made.audio()) << segment;
        EXPECT_NEAR(made.duration_s, 0.3, 0.1) << segment;
    }
}

// The sound file holds the time recorded whatever the audio thread's pace: time whose frames
// never came (lost while the thread was starved, or at a stop) is silence, at the place where they
// stopped coming; frames that come late in a burst are not doubled by silence, nor added after it
// once the silence stands in their place, nor kept where they run ahead of the clock; a step of the
// wall clock begins a new packet.
TEST_F(RecorderRoad, TheSoundHoldsTheTimeWhenItsThreadIsLate)
{
    struct Step {
        std::int64_t at;  // clock when the frames begin
        int frames;
        bool burst;  // all at `at` rather than 10 ms apart
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::int64_t stopAt;
        std::int64_t frames, silent, packets;
        std::int64_t silentFrom;  // the first silent frame, -1 for none
    };
    const Case cases[] = {
        {"steady", {{0, 300, false}}, 3000, 300, 0, 1, -1},
        {"2 s lost in the middle", {{0, 100, false}, {3000, 200, false}}, 5000, 500, 200, 1, 100},
        {"2 s late, then a burst", {{0, 100, false}, {3000, 200, true}, {3010, 200, false}}, 5000, 500, 0, 1, -1},
        // The sound server stalls 5 s and hands 0.7 s over at once as it goes on.
        {"5 s stalled, 0.7 s made up", {{0, 100, false}, {6000, 70, true}, {6000, 200, false}}, 8000, 800, 430, 1, 100},
        // Its frames come 3.5 s late, after their second of silence is written: they are dropped,
        // the sound stays with the pictures (a few frames of slack aside).
        {"2 s late, the burst after its silence", {{0, 100, false}, {3000, 150, false}, {4500, 200, true}, {4510, 150, false}},
         6000, 606, 200, 1, 100},
        // The sound server stalled before the start: its first frame comes 5 s in, with 1 s that
        // waited behind it. The time before it is the reader's silence; the waiting frames run
        // ahead of the clock and are dropped, so the sound stays with the pictures to the stop.
        {"stalled at the start, 1 s waiting", {{5000, 100, true}, {5010, 200, false}}, 7010, 206, 0, 1, -1},
        {"3 s lost before the stop", {{0, 100, false}}, 4000, 400, 300, 1, 100},
        {"the clock steps an hour", {{0, 100, false}, {3601000, 100, false}}, 3602000, 200, 0, 2, -1},
    };
    const std::vector<std::int16_t> mic(480, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->Reset();
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        std::atomic<std::int64_t> now{1'800'000'000'000};
        const std::int64_t base = now;
        recorder->SetClock([&now] { return now.load(); });
        ASSERT_EQ(recorder->Start(true, "", tmp, ""), 0);
        for (const Step& s : c.steps)
            for (int k = 0; k < s.frames; ++k) {
                now = base + s.at + (s.burst ? 0 : 10 * k);
                recorder->RecordCapureAudioData({mic.data(), 480, 1, 48000});
            }
        now = base + c.stopAt;
        ASSERT_EQ(recorder->Stop(), 0);

        const std::string pcm = read("audio_stream_0.pcm"), info = read("audio_info_0.bin");
        ASSERT_EQ(pcm.size() % 960, 0u);
        std::int64_t silent = 0, silentFrom = -1;
        for (std::size_t at = 0; at < pcm.size(); at += 960) {
            const bool quiet = pcm.find_first_not_of('\0', at) >= at + 960;
            if (quiet && silentFrom < 0) silentFrom = static_cast<std::int64_t>(at / 960);
            silent += quiet;
        }
        EXPECT_EQ(static_cast<std::int64_t>(pcm.size() / 960), c.frames);
        EXPECT_EQ(silent, c.silent);
        EXPECT_EQ(silentFrom, c.silentFrom) << "the silence is not where the frames stopped coming";
        ASSERT_EQ(info.size(), static_cast<std::size_t>(24 * c.packets));
        std::vector<std::int64_t> words(info.size() / 8);
        std::memcpy(words.data(), info.data(), info.size());
        std::int64_t described = 0;
        for (std::size_t p = 0; p < words.size(); p += 3) described += words[p + 2] / 10;
        EXPECT_EQ(described, c.frames) << "the packets do not describe the samples";
        // The sound begins where its first frame came and ends at the stop (a few frames of
        // slack aside): the reader cuts what lies past the stop.
        EXPECT_EQ(words.front(), base + c.steps.front().at);
        EXPECT_GE(words[words.size() - 2], base + c.stopAt);
        EXPECT_LE(words[words.size() - 2], base + c.stopAt + 60) << "the sound runs behind the pictures";
    }
}

// Pictures are stamped by the plain clock the sound is timed by, in either mode: the time the
// recorder spends copying a picture (40 ms here, on every reading of the clock) is not taken off
// later stamps, which would run ahead of the sound by all of it over a long recording.
TEST_F(RecorderRoad, PicturesAreStampedByThePlainClock)
{
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "single stream" : "several streams");
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        VideoRecorder video;
        std::mutex m;
        std::vector<std::pair<std::int64_t, std::int64_t>> stamps;  // timestamp, duration
        video.SetFrameWriter([&](FILE*, FILE*, const VideoRecordFrame& f) {
            std::lock_guard lock(m);
            stamps.emplace_back(f.timestamp, f.duration);
            return 0;
        });
        const std::int64_t start = 1'800'000'000'000;
        std::atomic<std::int64_t> now{start};
        video.SetClock([&now] { return now.fetch_add(40); });
        ASSERT_EQ(video.Start(single, "cam", tmp, start), 0);
        const std::vector<std::uint8_t> bytes(64, 1);
        for (int k = 1; k <= 20; ++k) {
            now = start + 100 * k;
            video.AddOneFrame(RecordedImage{bytes.data(), bytes.size(), k == 1, 320, 240}, "cam");
        }
        ASSERT_EQ(video.Stop(), 0);
        std::lock_guard lock(m);
        ASSERT_EQ(stamps.size(), 20u);
        for (int k = 1; k <= 20; ++k) {
            EXPECT_EQ(stamps[k - 1].first, start + 100 * k) << k;
            EXPECT_EQ(stamps[k - 1].second, 100) << k;
        }
    }
}
