#pragma once

#include "RecorderObserverList.h"
#include "RecorderTypes.h"
#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::recorder {

// Records the encoded frames of the recorded streams into the frame files of a segment.
// Called by the controller under its lock; the writes run on the "video_recorder" queue.
class VideoRecorder {
public:
    using FrameWriter = std::function<int(FILE* info, FILE* stream, const VideoRecordFrame& frame)>;

    VideoRecorder();
    virtual ~VideoRecorder();

    virtual int Reset();
    virtual int Start(bool single, const std::string& main_stream_id, const std::string& folder,
                      std::int64_t time_start);
    // Waits, bounded, for the writes queued so far; Stop does it too. Called without the
    // controller's frame lock so the media threads are not held by a slow disk.
    virtual void DrainWrites();
    virtual int Stop();
    virtual int Pause();
    virtual int Resume();
    virtual int Switch(const std::string& main_stream_id);
    virtual void AddOneFrame(const RecordedImage& image, const std::string& stream_id);
    virtual int AddObserver(RecorderObserver observer);
    virtual int RemoveObserver(const void* handle);
    virtual std::uint64_t GetFrameNumber(int segment);
    virtual const VideoRecordFrame* GetMaxSizeKeyFrame(int segment);
    virtual int UpdateLayout(const std::string&) { return 0; }
    virtual int MuteVideo(const std::string&) { return 0; }
    virtual int UnmuteVideo(const std::string&) { return 0; }
    virtual void AddYUVFrame(const void*, const std::string&) {}

    // Tests put a slow or failing writer here; the default is WriteRecordedFrame.
    void SetFrameWriter(FrameWriter writer);
    // Called once per segment, on the writer queue, when a frame cannot be written.
    void SetWriteFailureHandler(std::function<void()> handler);
    // The clock pictures are stamped by (wall-clock ms); tests drive it.
    void SetClock(std::function<std::int64_t()> now);
    // Tests shorten how long a stop waits for queued writes.
    void SetDrainBound(std::chrono::milliseconds bound) { m_drainBound = bound; }

private:
    struct StreamStat {
        bool writable = false;
        std::uint64_t frame_count = 0;
        FILE* info = nullptr;
        FILE* stream = nullptr;
        std::int64_t last_timestamp = 0;
        std::mutex file_mutex;
    };

    int UpdateStreamStats(const std::string& stream_id, bool is_key);
    bool GetStreamWritable(const std::string& stream_id);
    int SetFrameTimestamp(VideoRecordFrame& frame, std::int64_t entry_time);
    void UpdateTimestampStat(std::int64_t timestamp, const std::string& stream_id);
    void UpdateMaxSizeKeyFrame(const VideoRecordFrame& frame);
    void WriteTask(std::unique_ptr<VideoRecordFrame> frame, std::uint64_t segment, bool single);
    void ReportWriteFailure();
    void CloseAll();

    std::unique_ptr<RecorderObserverList> m_observers;
    std::mutex m_frameMutex, m_singleFileMutex, m_mapMutex, m_observerMutex;
    bool m_single = true;
    bool m_keySeen = false;
    std::string m_mainStreamId;
    std::string m_folder;
    FILE* m_info = nullptr;
    FILE* m_stream = nullptr;
    std::map<std::string, std::shared_ptr<StreamStat>> m_streams;
    std::uint32_t m_maxKeyWidth = 0, m_maxKeyHeight = 0;
    std::vector<std::unique_ptr<VideoRecordFrame>> m_maxKeyFrames;
    std::atomic<std::uint64_t> m_framesAdded{0};
    std::atomic<std::uint64_t> m_framesFlushed{0};
    int m_segments = 0;
    // Which start's files take writes, 0 between segments (counted on across resets, which
    // number segments anew): a write still queued when its segment ended is dropped, never
    // put at the head of the next segment's files.
    std::uint64_t m_starts = 0;
    std::atomic<std::uint64_t> m_openSegment{0};
    std::vector<std::uint64_t> m_writtenCounts;
    std::int64_t m_lastTimestamp = 0, m_segmentStart = 0;
    FrameWriter m_writer;
    std::function<std::int64_t()> m_now;
    std::function<void()> m_onWriteFailure;
    std::atomic<bool> m_writeFailed{false};
    std::atomic<std::chrono::milliseconds> m_drainBound{std::chrono::milliseconds(10000)};
    std::unique_ptr<platform::SerialQueue> m_queue;  // last: stops before what it uses goes
};

}  // namespace zuv::recorder
