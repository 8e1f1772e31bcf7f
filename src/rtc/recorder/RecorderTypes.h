#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuv::recorder {

// Wall-clock milliseconds since 1970-01-01 UTC.
struct PauseInterval {
    std::int64_t time_pause_start = -1;
    std::int64_t time_pause_end = -1;  // -1 while the pause lasts
};

struct SegmentTimes {
    std::int64_t time_start = 0;
    std::int64_t time_stop = -1;  // -1 while the segment runs
    std::vector<PauseInterval> pauses;
    bool deleted = false;  // the user deleted its recording: nothing of it is read
};

// 0 recording, 1 paused, 2 stopped.
enum RecorderState : std::uint32_t { kRecording = 0, kPaused = 1, kStopped = 2 };

struct VideoSummary {
    std::int32_t single = -1;
    std::int32_t encode_device = 0;
    std::uint64_t frames = static_cast<std::uint64_t>(-1);
    std::int32_t max_w = -1;
    std::int32_t max_h = -1;
    std::int64_t time_start = -1;
    std::int64_t time_stop = -1;
    std::vector<PauseInterval> pauses;
};

// One encoded access unit as the media streams hand it to the recorder.
struct RecordedImage {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool key = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct VideoRecordFrame {
    VideoRecordFrame() = default;
    VideoRecordFrame(const RecordedImage& image, const std::string& streamId);

    std::int64_t frame_index = -1;
    std::string stream_id;
    bool is_main_stream = false;
    bool is_key_frame = false;
    std::uint32_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int64_t timestamp = 0;
    std::int64_t duration = 0;
    std::vector<std::uint8_t> data;  // exactly length bytes
};

// Non-owning description of an I420 picture.
struct CompBuffer {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride_y = 0;
    std::int32_t stride_u = 0;
    std::int32_t stride_v = 0;
    std::uint8_t* y = nullptr;
    std::uint8_t* u = nullptr;
    std::uint8_t* v = nullptr;
};

struct RecordRegion {
    std::string stream_id;
    std::string nickname;
    std::string drawtext;  // label options, filled by the compositor
    double left = 0, top = 0, width = 0, height = 0;
    const CompBuffer* frame = nullptr;  // the stream's current picture, not owned
};

struct RecordLayout {
    std::int64_t timestamp = 0;
    std::int32_t canvas_width = 0;
    std::int32_t canvas_height = 0;
    std::vector<RecordRegion> regions;
};

// (0, percentage) progress, (1, "") finished, (1, "kept <ms>") finished from files that were
// cut off or damaged, <ms> of the recording kept, (-1, "") failed.
using TranscodeCallback = std::function<void(int, const std::string&)>;

// Longest values the text records hold; longer ones are cut when written.
constexpr std::size_t kMaxIdBytes = 127;
constexpr std::size_t kMaxNicknameBytes = 63;

}  // namespace zuv::recorder
