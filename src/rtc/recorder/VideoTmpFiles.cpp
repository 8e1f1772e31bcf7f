/*
 * Names, opens, writes and reads the temporary files of a recording: frame payloads with their
 * text records, layouts, pauses, summaries and audio ids. A payload file is bare bytes; the
 * lengths in its info file are what divides it into frames, so both must be read in step from the
 * start. Text records are labelled lines, and each reader expects the labels in exactly the order
 * its writer prints them. Readers keep what was complete before a cut or damaged record, so a
 * recording that ended abruptly can still be used. Folders are joined to names as they are and
 * must end with a separator.
 */
#include "VideoTmpFiles.h"

#include "RecorderUtils.h"
#include "platform/webrtc/WebRtcLog.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace zuv::recorder {

// Leaves index, timestamp and duration for the recorder to fill in. The size must fit 32 bits,
// which AddOneFrame checks beforehand.
VideoRecordFrame::VideoRecordFrame(const RecordedImage& image, const std::string& streamId)
    : stream_id(streamId), is_key_frame(image.key), length(static_cast<std::uint32_t>(image.size)),
      width(image.width), height(image.height)
{
    if (image.data && image.size) data.assign(image.data, image.data + image.size);
}

std::string SegmentStreamName(int segment) { return "video_stream_" + std::to_string(segment) + ".bin"; }
std::string SegmentInfoName(int segment) { return "video_info_" + std::to_string(segment) + ".bin"; }
// Per-stream names carry a second number: segment 3, index 1 gives video_stream_3_1.bin, which
// cannot clash with the single-mode video_stream_3.bin.
std::string StreamStreamName(int segment, int index)
{
    return "video_stream_" + std::to_string(segment) + "_" + std::to_string(index) + ".bin";
}
std::string StreamInfoName(int segment, int index)
{
    return "video_info_" + std::to_string(segment) + "_" + std::to_string(index) + ".bin";
}
std::string LayoutName(int segment) { return "video_layout_" + std::to_string(segment) + ".bin"; }

namespace {

// Overwrites the caller's handle, with null on failure, so a file already held there must be
// closed first.
int OpenOne(FILE** out, const std::string& path, const char* mode)
{
    if (!out) {
        ZUV_RTC_LOG(Error, "p_fp is null");
        return -1;
    }
    *out = std::fopen(path.c_str(), mode);
    if (!*out) {
        ZUV_RTC_LOG(Error, "failed to open file: " << path);
        return -1;
    }
    return 0;
}

}  // namespace

// Both files open or neither does: the out handles are set only at the end and keep their old
// values on failure.
int OpenTmpFiles(FILE** info_out, FILE** stream_out, const std::string& stream_path, const std::string& info_path,
                 bool write)
{
    if (!info_out) {
        ZUV_RTC_LOG(Error, "OpenTmpFiles: p_fp_info is null");
        return -1;
    }
    if (!stream_out) {
        ZUV_RTC_LOG(Error, "OpenTmpFiles: p_fp_stream is null");
        return -1;
    }
    // Append mode keeps earlier content. The payload is opened as binary, because text mode would
    // alter line-feed bytes on Windows.
    FILE* stream = std::fopen(stream_path.c_str(), write ? "ab+" : "rb");
    if (!stream) {
        // Missing files end the readers' walk over indexes; not worth an error there.
        if (write) ZUV_RTC_LOG(Error, "failed to open file: " << stream_path);
        return -1;
    }
    FILE* info = std::fopen(info_path.c_str(), write ? "a+" : "r");
    if (!info) {
        ZUV_RTC_LOG(Warning, "failed to open file: " << info_path);
        // Without this the stream handle would leak, as the caller never receives it.
        std::fclose(stream);
        return -1;
    }
    *stream_out = stream;
    *info_out = info;
    return 0;
}

int OpenSegmentTmpFiles(FILE** info_out, FILE** stream_out, const std::string& folder, int segment, bool write)
{
    return OpenTmpFiles(info_out, stream_out, folder + SegmentStreamName(segment), folder + SegmentInfoName(segment),
                        write);
}

int OpenStreamTmpFiles(FILE** info_out, FILE** stream_out, const std::string& folder, int segment, int index,
                       bool write)
{
    return OpenTmpFiles(info_out, stream_out, folder + StreamStreamName(segment, index),
                        folder + StreamInfoName(segment, index), write);
}

// The payload is written and flushed before its record, so a record in the info file implies that
// its bytes were handed over first. If the record then fails, the payload file has bytes no record
// covers and later frames would be read shifted; VideoRecorder therefore ends the segment after a
// failure. frame.data must hold at least frame.length bytes.
int WriteRecordedFrame(FILE* info_file, FILE* stream_file, const VideoRecordFrame& frame)
{
    if (!info_file || !stream_file) {
        ZUV_RTC_LOG(Error, "WriteRecordedFrame: fp is null");
        return -1;
    }
    if (!WriteAll(stream_file, frame.data.data(), frame.length) || !FlushChecked(stream_file)) {
        ZUV_RTC_LOG(Error, "WriteRecordedFrame: write video stream failed: " << std::strerror(errno));
        return -1;
    }
    // ReadFrameHeader refuses an empty id or one with blanks, so the id is made one word and NA is
    // written if none is left.
    const std::string id = OneWord(frame.stream_id, kMaxIdBytes);
    if (!PrintChecked(info_file,
                      "frame_index:    %lld\nstream_id:      %s\nis_main_stream: %d\nis_key_frame:   %d\n"
                      "length:         %u\nwidth:          %u\nheight:         %u\ntimestamp:      %lld\n"
                      "duration:       %lld\n\n",
                      static_cast<long long>(frame.frame_index), id.empty() ? "NA" : id.c_str(),
                      frame.is_main_stream ? 1 : 0, frame.is_key_frame ? 1 : 0, frame.length, frame.width,
                      frame.height, static_cast<long long>(frame.timestamp),
                      static_cast<long long>(frame.duration)) ||
        !FlushChecked(info_file)) {
        ZUV_RTC_LOG(Error, "WriteRecordedFrame: write video info failed: " << std::strerror(errno));
        return -1;
    }
    return 0;
}

namespace {

// Reads the nine lines of a frame record; End when the file holds no further record.
LineRead ReadFrameHeader(FILE* f, VideoRecordFrame& frame)
{
    LineRead how = LineRead::Ok;
    std::int64_t index = 0, ts = 0, dur = 0;
    std::int32_t main = 0, key = 0;
    std::uint64_t length = 0, width = 0, height = 0;
    std::string id;
    // Only here can the result be End: the file stopped between records. Running out of text at a
    // later line means a cut record and counts as Mismatch.
    if (!ReadLabeledInt64(f, "frame_index:", index, &how)) return how;
    how = ReadLabeledLine(f, "stream_id:", id);
    if (how != LineRead::Ok) return LineRead::Mismatch;
    if (id.empty() || id.size() > kMaxIdBytes || id.find_first_of(" \t") != std::string::npos)
        return LineRead::Mismatch;
    if (!ReadLabeledInt32(f, "is_main_stream:", main) || !ReadLabeledInt32(f, "is_key_frame:", key) ||
        !ReadLabeledUint64(f, "length:", length) || !ReadLabeledUint64(f, "width:", width) ||
        !ReadLabeledUint64(f, "height:", height) || !ReadLabeledInt64(f, "timestamp:", ts) ||
        !ReadLabeledInt64(f, "duration:", dur))
        return LineRead::Mismatch;
    // Parsed as 64 bits and checked, so an oversized value is refused and not silently truncated
    // by the casts below.
    if (length > UINT32_MAX || width > UINT32_MAX || height > UINT32_MAX) return LineRead::Mismatch;
    // The frame is filled only after every line has passed, so a failed read leaves it as it was.
    frame.frame_index = index;
    frame.stream_id = id;
    frame.is_main_stream = main != 0;
    frame.is_key_frame = key != 0;
    frame.length = static_cast<std::uint32_t>(length);
    frame.width = static_cast<std::uint32_t>(width);
    frame.height = static_cast<std::uint32_t>(height);
    frame.timestamp = ts;
    frame.duration = dur;
    return LineRead::Ok;
}

}  // namespace

// Reads the next record and then its payload from the current position of the stream file. End of
// file, damage and a short payload all give -1 with a cleared frame, so a caller simply stops at
// the first -1.
int ReadRecordedFrame(FILE* info_file, FILE* stream_file, VideoRecordFrame* frame)
{
    if (!frame) {
        ZUV_RTC_LOG(Error, "ReadRecordedFrame: frame is null");
        return -1;
    }
    ClearRecordFrame(*frame);
    if (!info_file || !stream_file) {
        ZUV_RTC_LOG(Error, "ReadRecordedFrame: stream or info file not opened");
        return -1;
    }
    const LineRead how = ReadFrameHeader(info_file, *frame);
    if (how == LineRead::End) {
        ZUV_RTC_LOG(Info, "ReadRecordedFrame: no valid video frames");
        ClearRecordFrame(*frame);
        return -1;
    }
    if (how != LineRead::Ok) {
        // Text that is no record ends the walk like the end of the file.
        ZUV_RTC_LOG(Error, "ReadRecordedFrame: damaged frame record");
        ClearRecordFrame(*frame);
        return -1;
    }
    if (frame->length == 0) {
        ZUV_RTC_LOG(Error, "ReadRecordedFrame:  frame " << frame->frame_index << " frame is empty");
        ClearRecordFrame(*frame);
        return -1;
    }
    // A length the stream file cannot hold is a damaged record, not an allocation.
    const long here = std::ftell(stream_file);
    const std::int64_t size = FileBytes(stream_file);
    // Compares the bytes left with the length: at position 900 of 1000, a record claiming 200 is
    // refused because only 100 remain.
    if (here < 0 || size < 0 || static_cast<std::uint64_t>(size - here) < frame->length) {
        ZUV_RTC_LOG(Error, "ReadRecordedFrame:  read video stream failed");
        ClearRecordFrame(*frame);
        return -1;
    }
    frame->data.resize(frame->length);
    if (std::fread(frame->data.data(), 1, frame->length, stream_file) != frame->length) {
        ZUV_RTC_LOG(Error, "ReadRecordedFrame:  read video stream failed");
        ClearRecordFrame(*frame);
        return -1;
    }
    return 0;
}

// Walks the info file without reading payloads and returns how many leading records are usable, 0
// for an empty file. Maxima cover just those records. Each out pointer may be null, and a negative
// stream_bytes turns the size check off.
int ReadRecordedInfo(FILE* info_file, std::int64_t* max_index_out, std::int64_t* max_timestamp_out,
                     std::int64_t stream_bytes, std::uint32_t* max_width_out, std::uint32_t* max_height_out)
{
    if (!info_file) {
        ZUV_RTC_LOG(Error, "ReadRecordedInfo: fp_info file not opened");
        return -1;
    }
    std::uint64_t maxIndex = 0;
    std::int64_t lastTs = 0, bytes = 0;
    int count = 0;
    std::uint32_t width = 0, height = 0;
    VideoRecordFrame frame;
    while (ReadFrameHeader(info_file, frame) == LineRead::Ok) {
        // Timestamps must rise strictly; the first record has nothing to be compared with, so any
        // value is accepted there.
        if (frame.length == 0 || (count > 0 && frame.timestamp <= lastTs)) break;
        // Stops at the first payload the stream file cannot hold. With 1000 bytes and lengths 400,
        // 500 and 200, the first two use 900, and 200 exceeds the remaining 100, so the count is
        // 2. Subtracting, not adding the length, avoids overflow.
        if (stream_bytes >= 0 && static_cast<std::int64_t>(frame.length) > stream_bytes - bytes) break;
        bytes += frame.length;
        maxIndex = std::max<std::uint64_t>(maxIndex, static_cast<std::uint64_t>(frame.frame_index));
        lastTs = frame.timestamp;
        // Width and height are taken together from one record, so the result is a size that really
        // occurred; on equal areas the earlier one stays.
        if (static_cast<std::uint64_t>(frame.width) * frame.height > static_cast<std::uint64_t>(width) * height) {
            width = frame.width;
            height = frame.height;
        }
        ++count;
    }
    if (max_width_out) *max_width_out = width;
    if (max_height_out) *max_height_out = height;
    if (max_index_out) *max_index_out = static_cast<std::int64_t>(maxIndex);
    if (max_timestamp_out) *max_timestamp_out = lastTs;
    return count;
}

// Tells whether a record belongs to the segment and comes after the previous one. For a segment
// from 10000 to 20000, a record at 21500 is accepted after one at 21000, while 22001 is too late.
bool RecordFollows(std::int64_t timestamp, std::int64_t previous, std::int64_t segment_start,
                   std::int64_t segment_stop)
{
    constexpr std::int64_t kQueuedAfterStop = 2000;
    if (timestamp <= previous || timestamp < segment_start) return false;
    // A stop before the start means the stop is unknown, such as the -1 from ReadPauseInfo; there
    // is no upper limit then.
    return segment_stop < segment_start || timestamp <= segment_stop + kQueuedAfterStop;
}

// Copies everything but the payload, so dst.length may not match dst.data afterwards; FullCopy
// adds the bytes. A new field of the record has to be added here too, or copies will lose it.
void CopyFrameInfo(VideoRecordFrame& dst, const VideoRecordFrame& src)
{
    dst.frame_index = src.frame_index;
    dst.stream_id = src.stream_id;
    dst.is_main_stream = src.is_main_stream;
    dst.is_key_frame = src.is_key_frame;
    dst.length = src.length;
    dst.width = src.width;
    dst.height = src.height;
    dst.timestamp = src.timestamp;
    dst.duration = src.duration;
}

void FullCopy(VideoRecordFrame& dst, const VideoRecordFrame& src)
{
    CopyFrameInfo(dst, src);
    dst.data = src.data;
}

void ClearRecordFrame(VideoRecordFrame& frame) { frame = VideoRecordFrame(); }

int OpenLayoutFile(FILE** out, const std::string& folder, int segment, bool write)
{
    // "w" empties an existing layout file, unlike the pause and summary files, which are appended
    // to.
    return OpenOne(out, folder + LayoutName(segment), write ? "w" : "r");
}

int WriteLayoutInfo(FILE* file, const RecordLayout& layout)
{
    if (!file) {
        ZUV_RTC_LOG(Error, "WriteLayoutInfo: fp is null");
        return -1;
    }
    // The region count tells ReadLayoutInfo how many blocks to consume before the next record.
    bool ok = PrintChecked(file, "timestamp:     %lld\ncanvas_width:  %d\ncanvas_height: %d\nregions:       %d\n",
                           static_cast<long long>(layout.timestamp), layout.canvas_width, layout.canvas_height,
                           static_cast<int>(layout.regions.size()));
    for (const RecordRegion& r : layout.regions) {
        const std::string id = OneWord(r.stream_id, kMaxIdBytes);
        // A line break in a name would end the record early: it becomes a space.
        std::string nick = OneLine(r.nickname, kMaxNicknameBytes);
        // A nickname of only blanks would be unreadable as a value; "null" is what LayoutRegions
        // treats as no label.
        if (nick.find_first_not_of(" \t") == std::string::npos) nick = "null";
        // Once a print fails, ok short-circuits the remaining ones.
        ok = ok && PrintChecked(file, "stream_id: %s\nnickname: %s\nleft:   %s\ntop:    %s\nwidth:  %s\nheight: %s\n",
                                id.empty() ? "NA" : id.c_str(), nick.c_str(), FixedDecimal(r.left).c_str(),
                                FixedDecimal(r.top).c_str(), FixedDecimal(r.width).c_str(),
                                FixedDecimal(r.height).c_str());
    }
    ok = ok && PrintChecked(file, "\n") && FlushChecked(file);
    if (!ok) ZUV_RTC_LOG(Error, "WriteLayoutInfo: write layout failed: " << std::strerror(errno));
    return ok ? 0 : -1;
}

// Reads one record per call: 0 for a usable layout, 1 when there are no more, -1 for a wrong one.
// Regions are appended to layout, so pass it in empty.
int ReadLayoutInfo(FILE* file, RecordLayout* layout)
{
    if (!layout) {
        ZUV_RTC_LOG(Error, "ReadLayoutInfo: layout is null");
        return -1;
    }
    if (!file) {
        ZUV_RTC_LOG(Error, "ReadLayoutInfo: fp is null");
        return -1;
    }
    std::int64_t ts = 0;
    std::int32_t w = 0, h = 0, n = 0;
    LineRead how = LineRead::Ok;
    if (!ReadLabeledInt64(file, "timestamp:", ts, &how)) {
        if (how == LineRead::End || AtEnd(file)) {
            ZUV_RTC_LOG(Info, "ReadLayoutInfo: read layout ending");
            return 1;
        }
        // Text that is no record: the rest of the file cannot be trusted.
        ZUV_RTC_LOG(Info, "ReadLayoutInfo: read layout ending");
        // Moving to the end makes following calls return 1 too, so a caller looping until 1
        // terminates.
        std::fseek(file, 0, SEEK_END);
        return 1;
    }
    if (!ReadLabeledInt32(file, "canvas_width:", w) || !ReadLabeledInt32(file, "canvas_height:", h) ||
        !ReadLabeledInt32(file, "regions:", n)) {
        ZUV_RTC_LOG(Info, "ReadLayoutInfo: read layout ending");
        std::fseek(file, 0, SEEK_END);
        return 1;
    }
    layout->timestamp = ts;
    layout->canvas_width = w;
    layout->canvas_height = h;
    bool wrong = false;
    for (int i = 0; i < n; ++i) {
        RecordRegion r;
        std::string id, nick;
        if (ReadLabeledLine(file, "stream_id:", id) != LineRead::Ok || id.size() > kMaxIdBytes ||
            ReadLabeledLine(file, "nickname:", nick) != LineRead::Ok || !ReadLabeledDouble(file, "left:", r.left) ||
            !ReadLabeledDouble(file, "top:", r.top) || !ReadLabeledDouble(file, "width:", r.width) ||
            !ReadLabeledDouble(file, "height:", r.height)) {
            ZUV_RTC_LOG(Error, "ReadLayoutInfo: read region failed");
            return -1;
        }
        // Written as a negated range test so that NaN, for which both comparisons are false,
        // counts as bad.
        auto bad = [](double v) { return !(v >= 0.0 && v <= 1.0); };
        if (bad(r.left) || bad(r.top) || bad(r.width) || bad(r.height)) {
            ZUV_RTC_LOG(Error, "ReadLayoutInfo: wrong region: left " << r.left << ", top " << r.top << ", width "
                                                                     << r.width << ", height " << r.height);
            wrong = true;
            continue;  // the rest of the record is still consumed
        }
        // WriteLayoutInfo stores NA for regions without an id; adding the position keeps them
        // apart, so the one at index 2 becomes NA2.
        if (id.compare(0, 2, "NA") == 0) id += std::to_string(i);
        r.stream_id = id;
        r.nickname = CutUtf8(nick, kMaxNicknameBytes);
        layout->regions.push_back(std::move(r));
    }
    // Reported only after all regions were consumed, so the next call starts at the next record.
    if (wrong) return -1;
    // A negative or zero region count skips the loop and ends up here as an empty layout.
    if (w <= 0 || h <= 0 || layout->regions.empty()) {
        ZUV_RTC_LOG(Error, "ReadLayoutInfo: wrong layout: canvas size " << w << "x" << h << ", region number "
                                                                        << layout->regions.size());
        return -1;
    }
    return 0;
}

// Reads one segment number per line. A missing file means nothing was deleted, and repeated
// numbers collapse in the set.
std::set<int> ReadDeletedSegments(const std::string& folder)
{
    std::set<int> out;
    FILE* file = std::fopen((folder + "deleted").c_str(), "rb");
    if (!file) return out;
    char line[64];
    while (std::fgets(line, sizeof line, file)) {
        char* end = nullptr;
        const long segment = std::strtol(line, &end, 10);
        // "12" is taken; "12x", a blank line, "-1" and "1000000" are ignored without ending the
        // read.
        if (end != line && segment >= 0 && segment < 1000000 && (*end == '\n' || *end == '\r' || *end == '\0'))
            out.insert(static_cast<int>(segment));
    }
    std::fclose(file);
    return out;
}

int OpenPauseFile(FILE** out, const std::string& folder, bool write)
{
    return OpenOne(out, folder + "pauseInfo.bin", write ? "a" : "r");
}

// Opens a segment's block in the pause file. The block grows while recording and each step is
// flushed, so after a crash the start and the pauses so far can still be read.
// SkipToNextPauseBlock finds a block by its first label, "single:", so that line has to stay
// first.
int WritePauseStartInfo(FILE* file, std::int64_t time_start, bool single, int encode_device)
{
    if (!file) {
        ZUV_RTC_LOG(Error, "WritePauseStartInfo: fp is null");
        return -1;
    }
    const bool ok = PrintChecked(file, "single:  %d\nencode_device:  %d\ntime_start:  %lld\n", single ? 1 : 0,
                                 encode_device, static_cast<long long>(time_start)) &&
                    FlushChecked(file);
    return ok ? 0 : -1;
}

// Starts and ends must alternate, start first: ReadPauseInfo looks for an end only directly after
// a start.
int WritePauseInfo(FILE* file, std::int64_t time, bool is_start)
{
    if (!file) {
        ZUV_RTC_LOG(Error, "WritePauseInfo: fp is null");
        return -1;
    }
    const bool ok = PrintChecked(file, is_start ? "time_pause_start:  %lld\n" : "time_pause_end:  %lld\n",
                                 static_cast<long long>(time)) &&
                    FlushChecked(file);
    return ok ? 0 : -1;
}

int WritePauseStoptInfo(FILE* file, const VideoSummary& s)
{
    if (!file) {
        ZUV_RTC_LOG(Error, "WritePauseStoptInfo: fp is null");
        return -1;
    }
    const bool ok = PrintChecked(file, "frames:  %llu\nmax_w:  %d\nmax_h:  %d\ntime_stop:  %lld\n\n",
                                 static_cast<unsigned long long>(s.frames), s.max_w, s.max_h,
                                 static_cast<long long>(s.time_stop)) &&
                    FlushChecked(file);
    return ok ? 0 : -1;
}

namespace {

// Moves to the next segment's start block, past what is left of a block whose stop never
// reached the file whole (its write failed and a later segment was still written, maybe right
// after a cut line); false at the end.
bool SkipToNextPauseBlock(FILE* file)
{
    // Looks for the label anywhere in the line, since a block may follow a cut line directly: in
    // "frames:  12single:  1" it is found at 11, and the file is set to that place so the label is
    // read again as a normal line. Lines are kept up to 4096 characters, the rest being read but
    // not stored.
    for (;;) {
        const long start = std::ftell(file);
        std::string line;
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n')
            if (line.size() < 4096) line.push_back(static_cast<char>(c));
        const std::size_t at = line.find("single:");
        if (start >= 0 && at != std::string::npos) {
            std::fseek(file, start + static_cast<long>(at), SEEK_SET);
            return true;
        }
        // Tested after the search, so a last line without a line feed is still looked at.
        if (c == EOF) return false;
    }
}

}  // namespace

// Returns 0 in every case, also for a null file; callers judge by the contents of out. time_stop
// -1 marks a segment whose stop block was not read.
int ReadPauseInfo(FILE* file, std::vector<VideoSummary>& out)
{
    out.clear();
    if (!file) {
        ZUV_RTC_LOG(Error, "ReadPauseInfo: fp is null");
        return 0;
    }
    for (;;) {
        VideoSummary s;
        std::int32_t single = -1, device = -1;
        if (!ReadLabeledInt32(file, "single:", single)) break;
        s.single = single;
        if (!ReadLabeledInt32(file, "encode_device:", device) || !ReadLabeledInt64(file, "time_start:", s.time_start)) {
            s.time_stop = -1;
            out.push_back(s);
            break;
        }
        s.encode_device = device;
        for (;;) {
            PauseInterval p;
            // This loop ends at the first line that is not a pause start, normally "frames:", and
            // relies on that line still being there for the read below.
            if (!ReadLabeledInt64(file, "time_pause_start:", p.time_pause_start)) break;
            // Stays -1 if the recording ended during the pause.
            p.time_pause_end = -1;
            ReadLabeledInt64(file, "time_pause_end:", p.time_pause_end);
            s.pauses.push_back(p);
        }
        std::uint64_t frames = 0;
        std::int32_t w = -1, h = -1;
        std::int64_t stop = -1;
        // Read into locals, so a half-written stop block does not leave some of its values in s.
        if (!ReadLabeledUint64(file, "frames:", frames) || !ReadLabeledInt32(file, "max_w:", w) ||
            !ReadLabeledInt32(file, "max_h:", h) || !ReadLabeledInt64(file, "time_stop:", stop)) {
            // A segment cut off before its stop block (a crash) is still returned, and so are
            // the segments after it when its stop could not be written.
            s.time_stop = -1;
            out.push_back(s);
            if (!SkipToNextPauseBlock(file)) break;
            continue;
        }
        s.frames = frames;
        s.max_w = w;
        s.max_h = h;
        s.time_stop = stop;
        out.push_back(s);
    }
    return 0;
}

int OpenSummaryFile(FILE** out, const std::string& folder, bool write)
{
    return OpenOne(out, folder + "video_summary.bin", write ? "a" : "r");
}

int WriteSummary(FILE* file, const VideoSummary& s)
{
    if (!file) {
        ZUV_RTC_LOG(Error, "WriteSummary: fp is null");
        return -1;
    }
    bool ok = PrintChecked(file,
                           "single: %d\nencode_device: %d\nframes: %llu\nmax_w:  %d\nmax_h:  %d\ntime_start:  %lld\n"
                           "time_stop:   %lld\npause_times: %d\n",
                           s.single, s.encode_device == 1 ? 1 : 0, static_cast<unsigned long long>(s.frames), s.max_w,
                           s.max_h, static_cast<long long>(s.time_start), static_cast<long long>(s.time_stop),
                           static_cast<int>(s.pauses.size()));
    for (const PauseInterval& p : s.pauses)
        ok = ok && PrintChecked(file, "time_pause_start: %lld\ntime_pause_end:   %lld\n",
                                static_cast<long long>(p.time_pause_start), static_cast<long long>(p.time_pause_end));
    ok = ok && PrintChecked(file, "\n") && FlushChecked(file);
    return ok ? 0 : -1;
}

// A summary with an incomplete head ends the walk and is not returned; the ones before it are
// kept.
int ReadSummaries(FILE* file, std::vector<VideoSummary>& out)
{
    out.clear();
    if (!file) {
        ZUV_RTC_LOG(Error, "ReadSummaries: fp is null");
        return -1;
    }
    for (;;) {
        VideoSummary s;
        std::int32_t count = 0;
        if (!ReadLabeledInt32(file, "single:", s.single) || !ReadLabeledInt32(file, "encode_device:", s.encode_device) ||
            !ReadLabeledUint64(file, "frames:", s.frames) || !ReadLabeledInt32(file, "max_w:", s.max_w) ||
            !ReadLabeledInt32(file, "max_h:", s.max_h) || !ReadLabeledInt64(file, "time_start:", s.time_start) ||
            !ReadLabeledInt64(file, "time_stop:", s.time_stop) || !ReadLabeledInt32(file, "pause_times:", count))
            break;
        for (int i = 0; i < count; ++i) {
            PauseInterval p;
            if (!ReadLabeledInt64(file, "time_pause_start:", p.time_pause_start) ||
                !ReadLabeledInt64(file, "time_pause_end:", p.time_pause_end))
                break;
            s.pauses.push_back(p);
        }
        out.push_back(s);
    }
    return 0;
}

// A missing file is not an error: the result is 0 with *out null, so callers must look at the
// handle. ReadAudioRecordInfo answers a null file with -1.
int OpenAudioRecordInfoFile(FILE** out, const std::string& folder)
{
    if (!out) {
        ZUV_RTC_LOG(Error, "p_fp is null");
        return -1;
    }
    *out = std::fopen((folder + "record.info").c_str(), "r");
    return 0;
}

int ReadAudioRecordInfo(FILE* file, std::vector<std::string>& uids_out)
{
    uids_out.clear();
    if (!file) {
        ZUV_RTC_LOG(Error, "ReadAudioRecordInfo: fp is null");
        return -1;
    }
    std::string uid;
    while (ReadLabeledLine(file, "uid:", uid) == LineRead::Ok) {
        // Ids follow the same rules as in ReadFrameHeader. An unfit one is skipped and reading
        // goes on; the first line without the uid label ends the list.
        if (!uid.empty() && uid.size() <= kMaxIdBytes && uid.find_first_of(" \t") == std::string::npos)
            uids_out.push_back(uid);
    }
    ZUV_RTC_LOG(Info, "ReadAudioRecordInfo end");
    return 0;
}

}  // namespace zuv::recorder
