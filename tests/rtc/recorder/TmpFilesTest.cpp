// GCC 12 misreads the nested brace tables below as uninitialised vectors.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "AudioTranscoder.h"
#include "RecorderUtils.h"
#include "VideoTmpFiles.h"

#include <gtest/gtest.h>

#include "../../support/CommaDecimalLocale.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zuv::recorder;
namespace fs = std::filesystem;

namespace {

// Gives a test its own empty directory under the system temporary folder, removed again in
// TearDown. The video and audio suites below are both aliases of this fixture, so they share its
// helpers for reading raw bytes, planting hand-made files and opening C streams on them.
class TmpDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart, and the test name keeps
        // the tests within one process apart.
        dir = fs::temp_directory_path() / ("zuv_rec_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left under the same name by a run that never reached TearDown must go first: the
        // recorder's files are opened for appending, so old records would stand ahead of the new
        // ones.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The trailing slash is required, because file names are joined to this string directly,
        // as in folder + "video_info_2.bin".
        folder = dir.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps the bytes as they are on disk, so a comparison also covers line ends. A
    // file that cannot be opened reads as an empty string.
    std::string read(const std::string& name)
    {
        std::ifstream in(folder + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file. The temporary stream is flushed and closed at the end of the
    // statement, so the file can be opened for reading right afterwards.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder + name, std::ios::binary) << text;
    }
    // The caller owns the returned stream and closes it; the result is null if the file does not
    // exist.
    FILE* open(const std::string& name, const char* mode = "r") { return std::fopen((folder + name).c_str(), mode); }
    // Reads the pause file back through the recorder's own open and read calls. If the open fails
    // the list stays empty, which the caller's check of its size turns into a test failure.
    std::vector<VideoSummary> pauseBlocks()
    {
        std::vector<VideoSummary> blocks;
        FILE* pause = nullptr;
        if (OpenPauseFile(&pause, folder, false) == 0) ReadPauseInfo(pause, blocks);
        CloseFile(&pause);
        return blocks;
    }
    fs::path dir;
    std::string folder;
};

// Builds a main-stream frame whose length always agrees with its bytes and whose time follows from
// its index.
VideoRecordFrame MakeFrame(std::int64_t index, const std::string& id, bool key, std::vector<std::uint8_t> bytes)
{
    VideoRecordFrame f;
    f.frame_index = index;
    f.stream_id = id;
    f.is_key_frame = key;
    f.is_main_stream = true;
    f.data = std::move(bytes);
    // Taken from f.data and not from the parameter, which has been moved from by now and no longer
    // has a size to rely on.
    f.length = static_cast<std::uint32_t>(f.data.size());
    f.width = 640;
    f.height = 360;
    // Frames lie 33 ms apart, equal to the duration below, so index 1 gives 1700000000033 and
    // index 7 gives 1700000000231.
    f.timestamp = 1700000000000 + index * 33;
    f.duration = 33;
    return f;
}

// A single-stream segment from 1000 to 9000 of 300 frames at most 1280 by 720.
VideoSummary MakeSummary(int encodeDevice, std::vector<PauseInterval> pauses)
{
    VideoSummary s;
    s.single = 1;
    s.encode_device = encodeDevice;
    s.frames = 300;
    s.max_w = 1280;
    s.max_h = 720;
    s.time_start = 1000;
    s.time_stop = 9000;
    s.pauses = std::move(pauses);
    return s;
}

}  // namespace

using VideoFiles = TmpDir;

TEST_F(VideoFiles, FrameRecordsRoundTripByteForByteAndAppend)
{
    FILE *info = nullptr, *stream = nullptr;
    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, folder, 2, true), 0);
    ASSERT_EQ(WriteRecordedFrame(info, stream, MakeFrame(0, "abc", true, {0, 0, 0, 1, 0x65, 7})), 0);
    CloseFile(&info);
    CloseFile(&stream);
    // Reopening for writing appends.
    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, folder, 2, true), 0);
    // The second frame differs from the first in size, key flag and start code length (three
    // bytes, not four), so a reader that carries anything over from the first record is caught.
    ASSERT_EQ(WriteRecordedFrame(info, stream, MakeFrame(1, "abc", false, {0, 0, 1, 0x41})), 0);
    CloseFile(&info);
    CloseFile(&stream);

    // The text is compared whole because the layout itself is the format: padded labels, one field
    // a line and a blank line closing each record.
    EXPECT_EQ(read("video_info_2.bin"),
              "frame_index:    0\nstream_id:      abc\nis_main_stream: 1\nis_key_frame:   1\nlength:         6\n"
              "width:          640\nheight:         360\ntimestamp:      1700000000000\nduration:       33\n\n"
              "frame_index:    1\nstream_id:      abc\nis_main_stream: 1\nis_key_frame:   0\nlength:         4\n"
              "width:          640\nheight:         360\ntimestamp:      1700000000033\nduration:       33\n\n");
    // 6 + 4 bytes: the pictures are stored back to back with nothing between them, so the length
    // field of the info record is the only thing that tells where one ends and the next begins.
    EXPECT_EQ(read("video_stream_2.bin").size(), 10u);

    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, folder, 2, false), 0);
    // One frame object serves all three reads. The second read has to replace the six bytes of the
    // first with its own four, not add to them.
    VideoRecordFrame f;
    ASSERT_EQ(ReadRecordedFrame(info, stream, &f), 0);
    EXPECT_EQ(f.data, (std::vector<std::uint8_t>{0, 0, 0, 1, 0x65, 7}));
    EXPECT_TRUE(f.is_key_frame);
    ASSERT_EQ(ReadRecordedFrame(info, stream, &f), 0);
    EXPECT_EQ(f.frame_index, 1);
    EXPECT_EQ(f.data, (std::vector<std::uint8_t>{0, 0, 1, 0x41}));
    // Past the last record the call returns -1 and also sets the index to -1, so the frame of the
    // previous read cannot be taken for a new one.
    EXPECT_EQ(ReadRecordedFrame(info, stream, &f), -1);
    EXPECT_EQ(f.frame_index, -1);
    CloseFile(&info);
    CloseFile(&stream);
    EXPECT_EQ(StreamInfoName(0, 3), "video_info_0_3.bin");
}

TEST_F(VideoFiles, DamagedFrameRecordsEndTheWalk)
{
    const std::string good = "frame_index:    0\nstream_id:      s\nis_main_stream: 0\nis_key_frame:   1\n"
                             "length:         %u\nwidth:          2\nheight:         2\ntimestamp:      5\n"
                             "duration:       1\n\n";
    // Each case pairs an info text with the stream bytes it is read against. A length is refused
    // when it is 0 and when it exceeds what the stream holds: 9 against 3 bytes, or 4294967295,
    // the largest 32-bit value, against the same 3.
    struct Case {
        const char* name;
        std::string info;
        std::string stream;
    } cases[] = {
        {"empty length", "frame_index:    0\nstream_id:      s\nis_main_stream: 0\nis_key_frame:   1\n"
                         "length:         0\nwidth:          2\nheight:         2\ntimestamp:      5\nduration:       1\n",
         "x"},
        {"stream shorter than length", "frame_index:    0\nstream_id:      s\nis_main_stream: 0\nis_key_frame:   1\n"
                                       "length:         9\nwidth:          2\nheight:         2\ntimestamp:      5\n"
                                       "duration:       1\n",
         "abc"},
        {"text that is no record", "garbage line\nframe_index: 1\n", "abc"},
        {"huge length", "frame_index:    0\nstream_id:      s\nis_main_stream: 0\nis_key_frame:   1\n"
                        "length:         4294967295\nwidth:          2\nheight:         2\ntimestamp:      5\n"
                        "duration:       1\n",
         "abc"},
    };
    // The two files are rewritten for each case, so both handles must be closed at the end of the
    // pass before the next case replaces the contents.
    for (const Case& c : cases) {
        write("i", c.info);
        write("s", c.stream);
        FILE* info = open("i");
        FILE* stream = open("s", "rb");
        VideoRecordFrame f;
        EXPECT_EQ(ReadRecordedFrame(info, stream, &f), -1) << c.name;
        // A second call does not hang or succeed at the same place.
        EXPECT_EQ(ReadRecordedFrame(info, stream, &f), -1) << c.name;
        std::fclose(info);
        std::fclose(stream);
    }
    (void)good;
    write("empty", "");
    FILE* empty = open("empty");
    // Seeded with 7 so that the zeros expected below prove that the call sets both outputs even
    // when there is no record. An empty info file counts as a success with nothing in it, not as
    // an error.
    std::int64_t maxIndex = 7, maxTs = 7;
    EXPECT_EQ(ReadRecordedInfo(empty, &maxIndex, &maxTs), 0);
    EXPECT_EQ(maxIndex, 0);
    EXPECT_EQ(maxTs, 0);
    std::fclose(empty);
}

TEST_F(VideoFiles, LayoutRecordsKeepNicknamesAndPlaceholders)
{
    FILE* out = nullptr;
    ASSERT_EQ(OpenLayoutFile(&out, folder, 0, true), 0);
    RecordLayout layout;
    layout.timestamp = 42;
    layout.canvas_width = 1280;
    layout.canvas_height = 720;
    // The numbers are left, top, width and height as fractions of the canvas. The first two
    // regions have no stream, one nickname holds two spaces in a row, one holds line breaks that
    // would split its line in the file, and the last is 80 characters long.
    layout.regions = {{"", "Anna Maria  Lee", "", 0, 0, 0.5, 1, nullptr},
                      {"", "line\nbreak\rhere", "", 0.5, 0, 0.5, 1, nullptr},
                      {"u1", std::string(80, 'n'), "", 0, 0, 1, 1, nullptr}};
    ASSERT_EQ(WriteLayoutInfo(out, layout), 0);
    CloseFile(&out);
    // A region without a stream is written as "NA", since an empty value would leave nothing after
    // the label. Fractions are written with six decimals.
    EXPECT_NE(read("video_layout_0.bin").find("timestamp:     42\ncanvas_width:  1280\ncanvas_height: 720\n"
                                              "regions:       3\nstream_id: NA\nnickname: Anna Maria  Lee\n"
                                              "left:   0.000000\ntop:    0.000000\nwidth:  0.500000\n"
                                              "height: 1.000000\n"),
              std::string::npos);

    ASSERT_EQ(OpenLayoutFile(&out, folder, 0, false), 0);
    RecordLayout back;
    ASSERT_EQ(ReadLayoutInfo(out, &back), 0);
    ASSERT_EQ(back.regions.size(), 3u);
    // The bare "NA" of the file comes back with a number added, so two regions without a stream
    // keep distinct ids and cannot be taken for the same stream.
    EXPECT_EQ(back.regions[0].stream_id, "NA0");
    EXPECT_EQ(back.regions[1].stream_id, "NA1");
    EXPECT_EQ(back.regions[0].nickname, "Anna Maria  Lee");
    // Both the line feed and the carriage return come back as one space each, which keeps the
    // nickname on a single line of the file.
    EXPECT_EQ(back.regions[1].nickname, "line break here");
    // A nickname is held to 63 bytes: of the 80 written, 17 are dropped.
    EXPECT_EQ(back.regions[2].nickname, std::string(63, 'n'));
    RecordLayout none;
    // The end of the file answers 1, which differs from the -1 for a damaged record, so a caller
    // can tell a finished walk from a broken one.
    EXPECT_EQ(ReadLayoutInfo(out, &none), 1);
    CloseFile(&out);
    {
        // The program runs under the user's locale: a decimal-comma one writes and reads a point,
        // and reads a comma that an earlier writer under it left.
        const zuv::test::CommaDecimalLocale comma;
        // Without the locale in effect the checks in this block would pass under a decimal point
        // and show nothing, so the test stops here instead.
        ASSERT_TRUE(comma.active());
        ASSERT_EQ(OpenLayoutFile(&out, folder, 1, true), 0);
        ASSERT_EQ(WriteLayoutInfo(out, layout), 0);
        CloseFile(&out);
        EXPECT_NE(read("video_layout_1.bin").find("width:  0.500000\n"), std::string::npos);
        // The record mixes both notations, "0,25" for left and "0.5" for width, so the reader has
        // to accept a comma and a point within one record, whatever the locale prefers.
        write("c", "timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       1\nstream_id: a\n"
                   "nickname: x\nleft:   0,25\ntop:    0\nwidth:  0.5\nheight: 1\n\n");
        const std::pair<const char*, double> files[] = {{"video_layout_1.bin", 0.0}, {"c", 0.25}};
        for (const auto& [name, left] : files) {
            FILE* f = open(name);
            RecordLayout l;
            ASSERT_EQ(ReadLayoutInfo(f, &l), 0) << name;
            // Exact comparison is sound here, as 0, 0.25 and 0.5 have exact binary values. A
            // reader that stopped at the comma would give 0 for "0,25".
            EXPECT_EQ(l.regions[0].left, left) << name;
            EXPECT_EQ(l.regions[0].width, 0.5) << name;
            std::fclose(f);
        }
    }

    const std::string header = "timestamp:     1\ncanvas_width:  %d\ncanvas_height: 720\nregions:       %d\n";
    // The expected value is 0 for a record that reads whole, -1 for one that begins properly but
    // cannot be used, and 1 where no record begins. A region at left 1.2 lies outside the canvas,
    // while one from 0 with width 1 just fills it and is accepted. A canvas of width 0, a count of
    // 0 regions, and a count of 2 with only one region begun are refused.
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       1\nstream_id: a\nnickname: x\n"
         "left:   1.2\ntop:    0\nwidth:  0.1\nheight: 0.1\n\n",
         -1},
        {"timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       1\nstream_id: a\nnickname: x\n"
         "left:   0\ntop:    0\nwidth:  1\nheight: 1\n\n",
         0},
        {"timestamp:     1\ncanvas_width:  0\ncanvas_height: 720\nregions:       1\nstream_id: a\nnickname: x\n"
         "left:   0\ntop:    0\nwidth:  1\nheight: 1\n\n",
         -1},
        {"timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       0\n\n", -1},
        {"timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       2\nstream_id: a\n", -1},
        {"nonsense\n", 1},
    };
    (void)header;
    for (const Case& c : cases) {
        write("l", c.text);
        FILE* f = open("l");
        RecordLayout l;
        EXPECT_EQ(ReadLayoutInfo(f, &l), c.expected) << c.text;
        std::fclose(f);
    }
}

TEST_F(VideoFiles, PauseAndSummaryFiles)
{
    FILE* pause = nullptr;
    FILE* summary = nullptr;
    ASSERT_EQ(OpenPauseFile(&pause, folder, true), 0);
    ASSERT_EQ(OpenSummaryFile(&summary, folder, true), 0);
    // Encode device 0 and one pause of a second; the calls below write the same segment to both
    // files, step by step to the pause file and at once to the summary.
    const VideoSummary s = MakeSummary(0, {{2000, 3000}});
    // The arguments after the file are the start time, the single-stream flag and the encode
    // device. They open a block that stays unfinished until the stop fields are written.
    ASSERT_EQ(WritePauseStartInfo(pause, 1000, true, 0), 0);
    // The flag selects the label: true writes time_pause_start, false writes time_pause_end. The
    // calls must therefore come in time order, a start before its end.
    ASSERT_EQ(WritePauseInfo(pause, 2000, true), 0);
    ASSERT_EQ(WritePauseInfo(pause, 3000, false), 0);
    ASSERT_EQ(WritePauseStoptInfo(pause, s), 0);
    ASSERT_EQ(WriteSummary(summary, s), 0);
    // A second segment cut off by a crash after a pause without resume.
    ASSERT_EQ(WritePauseStartInfo(pause, 20000, false, 0), 0);
    ASSERT_EQ(WritePauseInfo(pause, 21000, true), 0);
    CloseFile(&pause);
    CloseFile(&summary);
    // The first block ends with the stop fields and a blank line. The second just breaks off after
    // its pause start, which is all that a recorder can leave behind when it dies there.
    EXPECT_EQ(read("pauseInfo.bin"),
              "single:  1\nencode_device:  0\ntime_start:  1000\ntime_pause_start:  2000\ntime_pause_end:  3000\n"
              "frames:  300\nmax_w:  1280\nmax_h:  720\ntime_stop:  9000\n\n"
              "single:  0\nencode_device:  0\ntime_start:  20000\ntime_pause_start:  21000\n");
    EXPECT_EQ(read("video_summary.bin"),
              "single: 1\nencode_device: 0\nframes: 300\nmax_w:  1280\nmax_h:  720\ntime_start:  1000\n"
              "time_stop:   9000\npause_times: 1\ntime_pause_start: 2000\ntime_pause_end:   3000\n\n");

    std::vector<VideoSummary> back;
    ASSERT_EQ(OpenPauseFile(&pause, folder, false), 0);
    ReadPauseInfo(pause, back);
    CloseFile(&pause);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].frames, 300u);
    EXPECT_EQ(back[0].time_stop, 9000);
    ASSERT_EQ(back[0].pauses.size(), 1u);
    EXPECT_EQ(back[0].pauses[0].time_pause_end, 3000);
    EXPECT_EQ(back[1].time_start, 20000);
    // Fields that the cut-off block never got come back as -1. A stop of -1 is what marks a
    // segment as not ended normally.
    EXPECT_EQ(back[1].time_stop, -1);
    // The frame count is unsigned, so the same "not written" mark appears as 2^64 - 1. Code that
    // uses the count has to check for it before doing arithmetic.
    EXPECT_EQ(back[1].frames, static_cast<std::uint64_t>(-1));
    ASSERT_EQ(back[1].pauses.size(), 1u);
    EXPECT_EQ(back[1].pauses[0].time_pause_end, -1);

    ASSERT_EQ(OpenSummaryFile(&summary, folder, false), 0);
    // The list still holds the two pause blocks from above. The size of 1 checked next shows that
    // the reader replaces the contents and does not append to them.
    ReadSummaries(summary, back);
    CloseFile(&summary);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].pauses[0].time_pause_start, 2000);

    write("record.info", "uid: alice\nuid: bob\n");
    FILE* info = nullptr;
    OpenAudioRecordInfoFile(&info, folder);
    std::vector<std::string> uids;
    ASSERT_EQ(ReadAudioRecordInfo(info, uids), 0);
    CloseFile(&info);
    EXPECT_EQ(uids, (std::vector<std::string>{"alice", "bob"}));
}

// A stop block that did not reach the disk whole (the write failed, a later segment's did not)
// leaves that segment cut off, and the segments after it are still read.
TEST_F(VideoFiles, APauseFileReadsOnPastAStopThatWasNotWritten)
{
    // A complete block with values unlike those of the cut ones (single 0, start 20000), so a
    // value that leaks from the cut block into it shows.
    const std::string whole = "single:  0\nencode_device:  0\ntime_start:  20000\ntime_pause_start:  21000\n"
                              "time_pause_end:  22000\nframes:  7\nmax_w:  1280\nmax_h:  720\ntime_stop:  30000\n\n";
    const struct {
        const char* name;
        std::string cut;
    } cases[] = {
        {"no stop block", "single:  1\nencode_device:  0\ntime_start:  1000\n"},
        {"stop block cut in a line", "single:  1\nencode_device:  0\ntime_start:  1000\nframes:  300\nmax_w:  12"},
        {"stop block cut after a pause", "single:  1\nencode_device:  0\ntime_start:  1000\ntime_pause_start:  2000\n"
                                         "frames:  3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cut texts end without a line break, so the next block starts in the middle of
        // a line: "max_w:  12" and "single:  0" become "max_w:  12single:  0". The reader has to
        // find the new block there too. The second whole block shows that it is back in step
        // afterwards.
        write("pauseInfo.bin", c.cut + whole + whole);
        const std::vector<VideoSummary> back = pauseBlocks();
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0].time_start, 1000);
        EXPECT_EQ(back[0].time_stop, -1);
        for (std::size_t k = 1; k < 3; ++k) {
            EXPECT_EQ(back[k].single, 0);
            EXPECT_EQ(back[k].time_start, 20000);
            EXPECT_EQ(back[k].time_stop, 30000);
            EXPECT_EQ(back[k].frames, 7u);
            ASSERT_EQ(back[k].pauses.size(), 1u);
            EXPECT_EQ(back[k].pauses[0].time_pause_end, 22000);
        }
    }
}

namespace {

// Compares field by field, and the pauses pair by pair in order.
bool SameSummary(const VideoSummary& a, const VideoSummary& b)
{
    bool same = a.single == b.single && a.encode_device == b.encode_device && a.frames == b.frames &&
                a.max_w == b.max_w && a.max_h == b.max_h && a.time_start == b.time_start &&
                a.time_stop == b.time_stop && a.pauses.size() == b.pauses.size();
    // The loop runs only while everything so far agreed. Equal pause counts are part of that, so
    // the index stays inside b.pauses as well.
    for (std::size_t i = 0; same && i < a.pauses.size(); ++i)
        same = a.pauses[i].time_pause_start == b.pauses[i].time_pause_start &&
               a.pauses[i].time_pause_end == b.pauses[i].time_pause_end;
    return same;
}

}  // namespace

// Each record the recorder writes comes back with every field it stores, each set away from its
// default, so a field that either side drops shows.
TEST_F(VideoFiles, EveryStoredFieldRoundTrips)
{
    FILE *info = nullptr, *stream = nullptr;
    VideoRecordFrame frame = MakeFrame(7, "cam-1", true, {0, 0, 1, 0x65});
    frame.width = 1920;
    frame.height = 1080;
    frame.duration = 40;
    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, folder, 0, true), 0);
    ASSERT_EQ(WriteRecordedFrame(info, stream, frame), 0);
    CloseFile(&info);
    CloseFile(&stream);
    ASSERT_EQ(OpenSegmentTmpFiles(&info, &stream, folder, 0, false), 0);
    VideoRecordFrame f;
    ASSERT_EQ(ReadRecordedFrame(info, stream, &f), 0);
    CloseFile(&info);
    CloseFile(&stream);
    EXPECT_EQ(f.frame_index, 7);
    EXPECT_EQ(f.stream_id, "cam-1");
    EXPECT_TRUE(f.is_main_stream);
    EXPECT_TRUE(f.is_key_frame);
    EXPECT_EQ(f.length, 4u);
    EXPECT_EQ(f.width, 1920u);
    EXPECT_EQ(f.height, 1080u);
    EXPECT_EQ(f.timestamp, frame.timestamp);
    EXPECT_EQ(f.duration, 40);
    EXPECT_EQ(f.data, frame.data);

    RecordLayout layout;
    layout.timestamp = 42;
    layout.canvas_width = 1920;
    layout.canvas_height = 1080;
    // Four different fractions, so swapped fields show. Each has an exact binary value and at most
    // three decimals, so nothing is lost in the six-decimal text. Top 0.25 plus height 0.75 ends
    // exactly on the canvas edge.
    layout.regions = {{"cam-1", "Anna", "", 0.125, 0.25, 0.5, 0.75, nullptr}};
    FILE* out = nullptr;
    ASSERT_EQ(OpenLayoutFile(&out, folder, 0, true), 0);
    ASSERT_EQ(WriteLayoutInfo(out, layout), 0);
    CloseFile(&out);
    ASSERT_EQ(OpenLayoutFile(&out, folder, 0, false), 0);
    RecordLayout back;
    ASSERT_EQ(ReadLayoutInfo(out, &back), 0);
    CloseFile(&out);
    EXPECT_EQ(back.timestamp, 42);
    EXPECT_EQ(back.canvas_width, 1920);
    EXPECT_EQ(back.canvas_height, 1080);
    ASSERT_EQ(back.regions.size(), 1u);
    const RecordRegion& r = back.regions[0];
    EXPECT_EQ(r.stream_id, "cam-1");
    EXPECT_EQ(r.nickname, "Anna");
    EXPECT_DOUBLE_EQ(r.left, 0.125);
    EXPECT_DOUBLE_EQ(r.top, 0.25);
    EXPECT_DOUBLE_EQ(r.width, 0.5);
    EXPECT_DOUBLE_EQ(r.height, 0.75);

    // Two pauses and encode device 1, to cover more than the single pause and the device 0 used in
    // the earlier test.
    const VideoSummary s = MakeSummary(1, {{2000, 3000}, {4000, 5000}});
    FILE* summary = nullptr;
    FILE* pause = nullptr;
    ASSERT_EQ(OpenSummaryFile(&summary, folder, true), 0);
    ASSERT_EQ(WriteSummary(summary, s), 0);
    CloseFile(&summary);
    ASSERT_EQ(OpenPauseFile(&pause, folder, true), 0);
    ASSERT_EQ(WritePauseStartInfo(pause, s.time_start, true, s.encode_device), 0);
    // The pause file gets its values one event at a time from the same summary that was written
    // whole above, so both files must read back to equal records.
    for (const PauseInterval& p : s.pauses) {
        ASSERT_EQ(WritePauseInfo(pause, p.time_pause_start, true), 0);
        ASSERT_EQ(WritePauseInfo(pause, p.time_pause_end, false), 0);
    }
    ASSERT_EQ(WritePauseStoptInfo(pause, s), 0);
    CloseFile(&pause);
    // The open and read functions of the two files share their signatures, so one loop can check
    // both formats against the same expected summary.
    struct Case {
        const char* file;
        int (*open)(FILE**, const std::string&, bool);
        int (*read)(FILE*, std::vector<VideoSummary>&);
    } cases[] = {{"summary", OpenSummaryFile, ReadSummaries}, {"pause", OpenPauseFile, ReadPauseInfo}};
    for (const Case& c : cases) {
        FILE* in = nullptr;
        ASSERT_EQ(c.open(&in, folder, false), 0) << c.file;
        std::vector<VideoSummary> got;
        c.read(in, got);
        CloseFile(&in);
        ASSERT_EQ(got.size(), 1u) << c.file;
        EXPECT_TRUE(SameSummary(got[0], s)) << c.file;
    }
}

TEST(RecorderUtils, OutputNameComponents)
{
    // Refused are the empty name, the two directory names "." and "..", both kinds of path
    // separator and control characters such as a line break or a tab.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "x\ny", "tab\there", "."})
        EXPECT_FALSE(IsSafeFileComponent(bad)) << bad;
    // Dots are refused only where they make up the whole name "." or "..": three dots, or two
    // inside a longer name, are ordinary characters. Spaces, brackets and non-ASCII letters pass.
    for (const char* good : {"Talk (2)", "会议", "a.b", "user-1", "Sync...", "v2..3", "..."}) EXPECT_TRUE(IsSafeFileComponent(good)) << good;
    // The text has 2 + 3 = 5 bytes. A limit of 4 falls inside the three-byte character, which is
    // then dropped whole, leaving 2 bytes and not 4.
    EXPECT_EQ(CutUtf8("ab会", 4), "ab");  // no split sequence
}

// ---- audio files ----

using AudioFiles = TmpDir;

namespace {

// Writes the pair of files of one audio segment: the info file as raw 64-bit words in the
// machine's byte order, and the samples as mono 16-bit PCM at a constant level. At 48 samples a
// millisecond, 48000 samples make one second and 96000 bytes.
void WriteAudio(const std::string& folder, int segment, const std::vector<std::int64_t>& words, std::size_t samples,
                std::int16_t value = 1000)
{
    std::ofstream info(folder + AudioInfoName(segment), std::ios::binary);
    info.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 8));
    std::vector<std::int16_t> pcm(samples, value);
    std::ofstream(folder + AudioStreamName(segment), std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
}

}  // namespace

TEST_F(AudioFiles, PlanTable)
{
    const std::int64_t T = 1700000000000;
    struct Case {
        const char* name;
        SegmentTimes times;
        // A closed packet takes three words: start, end and duration in milliseconds. Fewer words
        // at the end of the list stand for a packet whose closing was interrupted.
        std::vector<std::int64_t> words;
        // Counts the samples of the whole segment file, not of one packet: the two packets of the
        // pause case share 96000.
        std::size_t samples;
        std::vector<AudioPacketPlan> expected;  // start, end, duration, pcm, begin, end, offset, zero
    };
    // Output goes in frames of 1024 samples, and a packet's sound begins on a frame boundary after
    // silence. For "30 ms late", the media starts at 30 * 48 = 1440, inside the second frame, so 2
    // silent frames reach 2048; the 2048 - 1440 = 608 samples they cover are skipped, giving
    // offset 608 * 2 = 1216 bytes. The media ends at 49440, which holds 48 whole frames, so 46
    // remain for sound. In "after a pause", the paused second is taken out of the media time, so
    // the second packet begins at 48000.
    const std::vector<Case> cases = {
        {"one packet at the start", {T, T + 1000, {}}, {T, T + 1000, 1000}, 48000,
         {{T, T + 1000, 1000, 45, 0, 48000, 2048, 1}}},
        {"30 ms late", {T, T + 2000, {}}, {T + 30, T + 1030, 1000}, 48000,
         {{T + 30, T + 1030, 1000, 46, 1440, 49440, 1216, 2}}},
        {"after a pause", {T, T + 3000, {{T + 1000, T + 2000}}}, {T, T + 1000, 1000, T + 2000, T + 3000, 1000}, 96000,
         {{T, T + 1000, 1000, 45, 0, 48000, 2048, 1}, {T + 2000, T + 3000, 1000, 46, 48000, 96000, 96256, 1}}},
        {"clipped at the period end", {T, T + 3000, {{T + 500, T + 2000}}}, {T, T + 1000, 1000}, 48000,
         {{T, T + 1000, 1000, 22, 0, 24000, 2048, 1}}},
        {"lone start word", {T, T + 1000, {}}, {T}, 48000, {{T, T + 1000, 1000, 45, 0, 48000, 2048, 1}}},
        // The close was cut short after its end word: the packet's sound is still placed.
        {"start and end without duration", {T, T + 1000, {}}, {T, T + 1000}, 48000,
         {{T, T + 1000, 1000, 45, 0, 48000, 2048, 1}}},
    };
    // Each case replaces both files of segment 0 and uses a fresh reader, so no plan carries over
    // from the case before.
    for (const Case& c : cases) {
        WriteAudio(folder, 0, c.words, c.samples);
        AudioTranscoder reader;
        reader.Reset(folder);
        ASSERT_GE(reader.TranscodeAudioFileInfoPrepare({c.times}), 0) << c.name;
        const auto& plan = reader.plans().at(0);
        ASSERT_EQ(plan.packets.size(), c.expected.size()) << c.name;
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            const AudioPacketPlan& e = c.expected[k];
            const AudioPacketPlan& p = plan.packets[k];
            EXPECT_EQ(p.duration, e.duration) << c.name;
            EXPECT_EQ(p.media_begin, e.media_begin) << c.name << " packet " << k;
            EXPECT_EQ(p.media_end, e.media_end) << c.name << " packet " << k;
            EXPECT_EQ(p.zero_frames, e.zero_frames) << c.name << " packet " << k;
            // In "clipped at the period end" the pause cuts the packet to 500 ms, or 24000
            // samples: 23 whole frames, of which one is silent and 22 carry sound. The duration
            // above keeps the recorded 1000.
            EXPECT_EQ(p.pcm_frames, e.pcm_frames) << c.name << " packet " << k;
            EXPECT_EQ(p.file_offset, e.file_offset) << c.name << " packet " << k;
        }
    }
}

TEST_F(AudioFiles, ReaderHandsOutSilenceThenSamples)
{
    const std::int64_t T = 1700000000000;
    WriteAudio(folder, 0, {T, T + 1000, 1000}, 48000, 1234);
    AudioTranscoder reader;
    reader.Reset(folder);
    // One silent frame and 45 of sound. The 48000 samples hold 46 whole frames, 47104 samples, and
    // the remaining 896 do not fill another.
    EXPECT_EQ(reader.PrepareFrames({{T, T + 1000, {}}}), 46);
    ASSERT_EQ(reader.OpenAudioFilewithOffset(0), 0);
    // Room for 1024 samples in each of two channels.
    std::vector<std::int16_t> buf(2048);
    std::int64_t total = 0;
    ASSERT_EQ(reader.ReadAudioFrame(buf.data(), 2, 1024, &total), 1024);
    EXPECT_EQ(buf[0], 0);
    int frames = 1;
    // The loop ends at the first call that does not return a full frame. The level of 1234 differs
    // from silence, so each pass proves that real samples arrive.
    while (reader.ReadAudioFrame(buf.data(), 2, 1024, &total) == 1024) {
        EXPECT_EQ(buf[0], 1234);
        EXPECT_EQ(buf[1], 1234);  // stereo duplicates
        ++frames;
    }
    EXPECT_EQ(frames, 46);
    // The total counts samples per channel: 46 * 1024 = 47104, not twice that for stereo.
    EXPECT_EQ(total, 46 * 1024);
    // Opened anew so that sound is available again: the 0 returned next is then due to the request
    // for 6 channels and not to the end of the file.
    ASSERT_EQ(reader.OpenAudioFilewithOffset(0), 0);
    EXPECT_EQ(reader.ReadAudioFrame(buf.data(), 6, 1024, &total), 0);
}

TEST_F(AudioFiles, NoAudioAndClockSteppingBack)
{
    const std::int64_t T = 1700000000000;
    // One sample less than a frame of 1024. The info words claim a full second, but no frame can
    // be filled, so the count is 0.
    WriteAudio(folder, 0, {T, T + 1000, 1000}, 1023);  // 2046 bytes
    AudioTranscoder reader;
    reader.Reset(folder);
    EXPECT_EQ(reader.PrepareFrames({{T, T + 1000, {}}}), 0);

    // The second packet starts 500 ms before the first one ended: its overlap is dropped and
    // no packet gets a negative number of silent frames.
    WriteAudio(folder, 0, {T, T + 1000, 1000, T + 500, T + 1500, 1000}, 96000);
    // The reader is used a second time on rewritten files, so it is reset before the new plan is
    // made.
    reader.Reset(folder);
    ASSERT_GE(reader.PrepareFrames({{T, T + 2000, {}}}), 0);
    const auto& packets = reader.plans().at(0).packets;
    ASSERT_EQ(packets.size(), 2u);
    // The second packet starts at 500 ms, sample 24000, inside the 24th frame, while the first has
    // already filled 46. The plain difference would be negative, so it is held at 0.
    EXPECT_EQ(packets[1].zero_frames, 0);
    EXPECT_GE(packets[1].pcm_frames, 0);
    EXPECT_EQ(AudioStreamName(10), "audio_stream_10.pcm");
}

// Works from the files alone, without the segment's times, as needed when no stop was written. For
// the lone start word the end can only come from the sample file: 48000 samples / 48 = 1000 ms
// after the start.
TEST_F(AudioFiles, RecordedSpanOfACutOffSegment)
{
    const std::int64_t T = 1700000000000;
    struct Case {
        const char* name;
        std::vector<std::int64_t> words;
        std::int64_t last;
    };
    const Case cases[] = {
        {"closed packet", {T, T + 1000, 1000}, T + 1000},
        {"lone start word", {T}, T + 1000},
        {"start and end without duration", {T, T + 1000}, T + 1000},
    };
    for (const Case& c : cases) {
        WriteAudio(folder, 0, c.words, 48000);
        // Seeded with -1, a value no case expects, so an output that is left unset fails the
        // comparison.
        std::int64_t first = -1, last = -1;
        ASSERT_TRUE(AudioTranscoder::RecordedSpan(folder, 0, &first, &last)) << c.name;
        EXPECT_EQ(first, T) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}
