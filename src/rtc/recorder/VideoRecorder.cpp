/*
 * Stamps encoded frames, queues them and writes them to the tmp files of the current segment,
 * either one file pair for all frames or one pair per stream. AddOneFrame runs on the caller's
 * thread under m_frameMutex and posts a WriteTask to the serial queue; DrainWrites compares the
 * added and flushed counters to learn when the queue has caught up. Start opens a segment, and
 * Stop drains, closes and archives its frame count. Where locks nest, the order is m_frameMutex,
 * m_observerMutex, m_mapMutex, then a file mutex. Every queued write carries the number of the
 * start it belongs to, so it cannot land in another segment's files.
 */
#include "VideoRecorder.h"

#include "RecorderUtils.h"
#include "VideoTmpFiles.h"
#include "platform/webrtc/WebRtcLog.h"

#include <thread>

namespace zuv::recorder {

VideoRecorder::VideoRecorder()
    : m_observers(std::make_unique<RecorderObserverList>()), m_writer(WriteRecordedFrame),
      m_now(WallClockMs), m_queue(std::make_unique<platform::SerialQueue>("video_recorder"))
{
}

VideoRecorder::~VideoRecorder()
{
    // The queue goes first, because its tasks use the files and mutexes of this object.
    m_queue->shutdown();
    CloseAll();
}

void VideoRecorder::SetFrameWriter(FrameWriter writer)
{
    std::lock_guard lock(m_singleFileMutex);
    // An empty writer restores the default. Set it before frames are queued, since WriteTask calls
    // it from the queue.
    m_writer = writer ? std::move(writer) : FrameWriter(WriteRecordedFrame);
}

void VideoRecorder::SetClock(std::function<std::int64_t()> now)
{
    // AddOneFrame reads m_now under this same mutex, so the clock can be swapped between two
    // frames. An empty function restores WallClockMs.
    std::lock_guard lock(m_frameMutex);
    m_now = now ? std::move(now) : std::function<std::int64_t()>(WallClockMs);
}

// The handler runs with m_singleFileMutex held, so it must not call Stop, Reset or the setters
// that take this lock directly: the mutex is not recursive and the writer queue would block
// itself. It should hand the work to another thread.
void VideoRecorder::SetWriteFailureHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_singleFileMutex);
    m_onWriteFailure = std::move(handler);
}

int VideoRecorder::Start(bool single, const std::string& main_stream_id, const std::string& folder,
                         std::int64_t time_start)
{
    ZUV_RTC_LOG(Info, "VideoRecorder::Start: enter");
    ZUV_RTC_LOG(Info, "VideoRecorder::Start: single " << (single ? 1 : 0) << ", main_stream_id " << main_stream_id);
    std::lock_guard lock(m_frameMutex);
    m_single = single;
    m_mainStreamId = main_stream_id;
    m_folder = folder;
    m_maxKeyWidth = m_maxKeyHeight = 0;
    m_framesAdded = 0;
    m_framesFlushed = 0;
    // Frame durations count from here: with time_start 1000 and a first frame at 1040, that frame
    // lasts 40 ms.
    m_lastTimestamp = m_segmentStart = time_start;
    m_writeFailed = false;
    // A fresh number per start. Writes queued under an older number fail the comparison in
    // WriteTask.
    m_openSegment = ++m_starts;
    if (!m_observers) {
        ZUV_RTC_LOG(Error, "VideoRecorder::Start: observer does not exist");
        return -1;
    }
    // Only single mode opens files here. In per-stream mode UpdateStreamStats opens a pair when a
    // stream's first frame arrives, since the ids are not known yet.
    if (m_single) {
        // Frames are dropped until a key frame comes, as a stream cannot be decoded from a delta
        // frame; asking for one keeps that gap short.
        m_keySeen = false;
        {
            std::lock_guard o(m_observerMutex);
            m_observers->AskForKeyFrame(m_mainStreamId);
        }
        std::lock_guard f(m_singleFileMutex);
        if (OpenSegmentTmpFiles(&m_info, &m_stream, m_folder, m_segments, true) != 0) {
            ZUV_RTC_LOG(Error, "VideoRecorder::Start: open tmp files failed");
            return -1;
        }
    }
    ZUV_RTC_LOG(Info, "VideoRecorder::Start: leave");
    return 0;
}

// Taking each file mutex waits for a write in progress to finish before its file is closed. The
// single pair's lock is released before the map is locked. A WriteTask that already holds a
// StreamStat keeps it alive through its shared_ptr after the map is cleared.
void VideoRecorder::CloseAll()
{
    {
        std::lock_guard f(m_singleFileMutex);
        CloseFile(&m_info);
        CloseFile(&m_stream);
    }
    std::lock_guard m(m_mapMutex);
    for (auto& [id, stat] : m_streams) {
        std::lock_guard f(stat->file_mutex);
        CloseFile(&stat->info);
        CloseFile(&stat->stream);
    }
    m_streams.clear();
}

void VideoRecorder::DrainWrites()
{
    // Every frame added before the stop reaches the files: wait for the queue (bounded, so
    // a writer stuck on a dead disk cannot hold the recorder for ever).
    const std::uint64_t added = m_framesAdded;
    if (m_framesFlushed < added) {
        ZUV_RTC_LOG(Info, "VideoRecorder::Stop: frames added " << added << ", flushed " << m_framesFlushed);
        const auto bound = m_drainBound.load();
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int tries = 0;
        // Polls every 10 ms: with 100 added and 97 flushed, it ends when the count reaches 100 or
        // the bound passes. No recorder mutex is held here, so WriteTask and AddOneFrame can go
        // on.
        while (m_framesFlushed < added && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++tries;
        }
        if (m_framesFlushed < added)
            ZUV_RTC_LOG(Error, "VideoRecorder::Stop: writes still queued after " << bound.count()
                                                                                 << " ms, flushed " << m_framesFlushed
                                                                                 << " of " << added);
        else
            ZUV_RTC_LOG(Info, "VideoRecorder::Stop: after try " << tries << " times, flushed " << m_framesFlushed);
    }
}

int VideoRecorder::Stop()
{
    ZUV_RTC_LOG(Info, "VideoRecorder::Stop: enter");
    // Must come before m_openSegment is set to 0, after which WriteTask drops whatever is still
    // queued.
    DrainWrites();
    {
        std::lock_guard lock(m_frameMutex);
        m_keySeen = false;
    }
    m_openSegment = 0;
    CloseAll();
    std::lock_guard lock(m_frameMutex);
    // The next segment's file names use the new number.
    ++m_segments;
    // This is the number of frames accepted, not of those confirmed on disk.
    m_writtenCounts.push_back(m_framesAdded);
    // Keeps one entry per segment: if segment 0 had no key frame, the vector grows to one null
    // entry, and GetMaxSizeKeyFrame(0) returns null instead of a later segment's picture.
    if (m_maxKeyFrames.size() < static_cast<std::size_t>(m_segments)) m_maxKeyFrames.resize(m_segments);
    ZUV_RTC_LOG(Info, "VideoRecorder::Stop: leave");
    return 0;
}

// Changes no state: AddOneFrame still records whatever it is given, so holding frames back is up
// to the caller. Resume makes recording pick up again at a key frame.
int VideoRecorder::Pause()
{
    ZUV_RTC_LOG(Info, "VideoRecorder::Pause: enter");
    ZUV_RTC_LOG(Info, "VideoRecorder::Pause: leave");
    return 0;
}

int VideoRecorder::Resume()
{
    if (!m_observers) {
        ZUV_RTC_LOG(Error, "VideoRecorder::Resume: observer does not exist");
        return -1;
    }
    std::lock_guard lock(m_frameMutex);
    std::lock_guard o(m_observerMutex);
    if (m_single) {
        m_keySeen = false;
        m_observers->AskForKeyFrame(m_mainStreamId);
    } else {
        std::lock_guard m(m_mapMutex);
        for (auto& [id, stat] : m_streams) {
            // UpdateStreamStats sets it again at the stream's next key frame; until then
            // AddOneFrame drops the stream's frames.
            stat->writable = false;
            m_observers->AskForKeyFrame(id);
        }
    }
    return 0;
}

int VideoRecorder::Switch(const std::string& main_stream_id)
{
    ZUV_RTC_LOG(Info, "VideoRecorder::Switch: enter");
    std::lock_guard lock(m_frameMutex);
    ZUV_RTC_LOG(Info, "VideoRecorder::Switch: switch to " << main_stream_id << " from " << m_mainStreamId);
    m_mainStreamId = main_stream_id;
    if (!m_observers) {
        ZUV_RTC_LOG(Error, "VideoRecorder::Switch: observer does not exist");
        return -1;
    }
    // In single mode the new stream's delta frames refer to pictures that are not in the file, so
    // they wait for its key frame. Per-stream mode does not read this flag; there a switch only
    // changes which frames are marked as main.
    m_keySeen = false;
    {
        std::lock_guard o(m_observerMutex);
        m_observers->AskForKeyFrame(m_mainStreamId);
    }
    ZUV_RTC_LOG(Info, "VideoRecorder::Switch: leave");
    return 0;
}

int VideoRecorder::Reset()
{
    ZUV_RTC_LOG(Info, "VideoRecorder::Reset: enter");
    // There is no drain here, unlike in Stop: writes still queued are dropped. m_starts is
    // deliberately not reset, so old numbers stay invalid even though segments count from 0 again.
    // Observers, writer, clock and failure handler are kept.
    m_openSegment = 0;
    CloseAll();
    std::lock_guard lock(m_frameMutex);
    m_segments = 0;
    m_maxKeyWidth = m_maxKeyHeight = 0;
    m_maxKeyFrames.clear();
    m_framesAdded = 0;
    m_framesFlushed = 0;
    m_writtenCounts.clear();
    m_keySeen = false;
    m_single = true;
    m_lastTimestamp = m_segmentStart = 0;
    m_mainStreamId.clear();
    m_folder.clear();
    ZUV_RTC_LOG(Info, "VideoRecorder::Reset: leave");
    return 0;
}

int VideoRecorder::AddObserver(RecorderObserver observer)
{
    std::lock_guard o(m_observerMutex);
    if (!m_observers) {
        ZUV_RTC_LOG(Error, "VideoRecorder::AddObserver: observer does not exist");
        return -1;
    }
    return m_observers->AddObserver(std::move(observer));
}

int VideoRecorder::RemoveObserver(const void* handle)
{
    std::lock_guard o(m_observerMutex);
    if (!m_observers) {
        ZUV_RTC_LOG(Error, "VideoRecorder::RemoveObserver: observer does not exist");
        return -1;
    }
    if (!handle) {
        ZUV_RTC_LOG(Error, "VideoRecorder::RemoveObserver: handle is null");
        return -1;
    }
    RecorderObserver removed;
    if (m_observers->RemoveObserver(handle, &removed))
        ZUV_RTC_LOG(Info, "VideoRecorder::RemoveObserver: type " << removed.type << ", stream id "
                                                                 << removed.stream_id);
    // An unknown handle also gives 0; only a null one is an error.
    return 0;
}

// Counts are stored by Stop, so a segment still being recorded gives 0 and a log line.
std::uint64_t VideoRecorder::GetFrameNumber(int segment)
{
    std::lock_guard lock(m_frameMutex);
    if (segment < 0 || static_cast<std::size_t>(segment) >= m_writtenCounts.size()) {
        ZUV_RTC_LOG(Error, "VideoRecorder::GetFrameNumber: writen_frame_counts size " << m_writtenCounts.size()
                                                                                      << " <= idx " << segment);
        return 0;
    }
    return m_writtenCounts[segment];
}

// The pointer is borrowed. It stays valid until a larger key frame of the same segment replaces
// the entry or Reset clears the list; growth of the vector moves only the owning pointers, not the
// frames.
const VideoRecordFrame* VideoRecorder::GetMaxSizeKeyFrame(int segment)
{
    std::lock_guard lock(m_frameMutex);
    if (segment < 0 || static_cast<std::size_t>(segment) >= m_maxKeyFrames.size()) {
        ZUV_RTC_LOG(Error, "VideoRecorder::GetMaxSizeKeyFrame: max_size_keyframes size " << m_maxKeyFrames.size()
                                                                                         << " <= idx " << segment);
        return nullptr;
    }
    return m_maxKeyFrames[segment].get();
}

// Called under m_frameMutex, so two frames of a new stream cannot both register it. The map lock
// is released while files are opened, which keeps the writer queue from waiting on that.
int VideoRecorder::UpdateStreamStats(const std::string& stream_id, bool is_key)
{
    {
        std::lock_guard m(m_mapMutex);
        auto it = m_streams.find(stream_id);
        if (it != m_streams.end()) {
            if (is_key) it->second->writable = true;
            return 0;
        }
    }
    auto stat = std::make_shared<StreamStat>();
    int index;
    {
        std::lock_guard m(m_mapMutex);
        // Streams are numbered by arrival within the segment: the second one in segment 2 is
        // written to video_stream_2_1.bin. CloseAll empties the map, so numbering restarts at 0.
        index = static_cast<int>(m_streams.size());
    }
    if (OpenStreamTmpFiles(&stat->info, &stat->stream, m_folder, m_segments, index, true) != 0) {
        ZUV_RTC_LOG(Error, "VideoRecorder::UpdateStreamStats: open record files failed");
        // Nothing was added to the map, so GetStreamWritable refuses this frame and the next one
        // tries to open the files again.
        return -1;
    }
    // The stream's first frame is thus measured from the start of the segment, however late the
    // stream joined.
    stat->last_timestamp = m_segmentStart;
    stat->writable = is_key;
    {
        std::lock_guard m(m_mapMutex);
        m_streams.emplace(stream_id, stat);
    }
    ZUV_RTC_LOG(Info, "VideoRecorder::UpdateStreamStats: add new stream id: " << stream_id);
    if (!is_key) {
        std::lock_guard o(m_observerMutex);
        m_observers->AskForKeyFrame(stream_id);
    }
    return 0;
}

bool VideoRecorder::GetStreamWritable(const std::string& stream_id)
{
    std::lock_guard m(m_mapMutex);
    auto it = m_streams.find(stream_id);
    return it != m_streams.end() && it->second->writable;
}

// Keeps timestamps strictly rising, which ReadRecordedInfo and RecordFollows rely on. With last
// 5000, a frame at 5033 gets duration 33; one at 4990, after the clock stepped back, gets
// timestamp 5001 and duration 1.
int VideoRecorder::SetFrameTimestamp(VideoRecordFrame& frame, std::int64_t entry_time)
{
    std::int64_t last = m_lastTimestamp;
    if (!m_single) {
        std::lock_guard m(m_mapMutex);
        auto it = m_streams.find(frame.stream_id);
        if (it == m_streams.end()) {
            ZUV_RTC_LOG(Error, "SetFrameTimestamp: failed to find stat of stream id: " << frame.stream_id);
            return -1;
        }
        last = it->second->last_timestamp;
    }
    // The plain clock, as the sound's: taking the recorder's own time off the stamps put the
    // pictures ahead of the sound by about half a second an hour.
    const std::int64_t t = entry_time;
    const std::int64_t d = t - last;
    if (d > 0) {
        frame.duration = d;
        frame.timestamp = t;
    } else {
        ZUV_RTC_LOG(Warning, "SetFrameTimestamp: recording times " << m_segments << ", stream id " << frame.stream_id
                                                                   << ", frame index " << frame.frame_index
                                                                   << ", duration: " << d);
        frame.duration = 1;
        frame.timestamp = last + 1;
    }
    return 0;
}

void VideoRecorder::UpdateTimestampStat(std::int64_t timestamp, const std::string& stream_id)
{
    if (m_single) {
        m_lastTimestamp = timestamp;
        return;
    }
    std::lock_guard m(m_mapMutex);
    auto it = m_streams.find(stream_id);
    if (it == m_streams.end()) {
        ZUV_RTC_LOG(Error, "UpdateTimestampStat: failed to find stat of stream id: " << stream_id);
        return;
    }
    it->second->last_timestamp = timestamp;
}

void VideoRecorder::UpdateMaxSizeKeyFrame(const VideoRecordFrame& frame)
{
    if (!frame.is_key_frame) return;
    const std::uint64_t area = static_cast<std::uint64_t>(frame.width) * frame.height;
    const std::uint64_t kept = static_cast<std::uint64_t>(m_maxKeyWidth) * m_maxKeyHeight;
    // Areas are compared in 64 bits, and on a tie the wider picture wins: 1280x720 replaces
    // 720x1280, both 921600 pixels, but not the other way round.
    if (area > kept || (area == kept && frame.width > m_maxKeyWidth)) {
        m_maxKeyWidth = frame.width;
        m_maxKeyHeight = frame.height;
        if (m_maxKeyFrames.size() <= static_cast<std::size_t>(m_segments)) m_maxKeyFrames.resize(m_segments + 1);
        auto copy = std::make_unique<VideoRecordFrame>();
        // A full copy is needed, because the frame itself is handed to the queue right after this.
        FullCopy(*copy, frame);
        m_maxKeyFrames[m_segments] = std::move(copy);
    }
}

void VideoRecorder::AddOneFrame(const RecordedImage& image, const std::string& stream_id)
{
    std::lock_guard lock(m_frameMutex);
    // Read under the lock, so stamps follow the order in which frames are handled.
    const std::int64_t entry = m_now();
    if (m_single) {
        if (!m_keySeen) {
            if (!image.key) return;
            m_keySeen = true;
        }
    } else {
        if (UpdateStreamStats(stream_id, image.key) != 0)
            ZUV_RTC_LOG(Error, "VideoRecorder::AddOneFrame: update stream stats failed");
        if (!GetStreamWritable(stream_id)) {
            ZUV_RTC_LOG(Error, "VideoRecorder::AddOneFrame: GetStreamWritable fail, stream_id: "
                                   << stream_id << ", _frameType:" << (image.key ? 3 : 4));
            return;
        }
    }
    // The record stores the length in 32 bits, hence the upper limit.
    if (!image.data || image.size == 0 || image.size > UINT32_MAX) {
        ZUV_RTC_LOG(Error, "VideoRecorder::AddOneFrame: create video_frame failed");
        return;
    }
    auto frame = std::make_unique<VideoRecordFrame>(image, stream_id);
    frame->is_main_stream = stream_id == m_mainStreamId;
    std::shared_ptr<StreamStat> stat;
    if (m_single) {
        // Single mode numbers frames across the segment; per-stream mode numbers them within each
        // stream, both from 0.
        frame->frame_index = static_cast<std::int64_t>(m_framesAdded.load());
    } else {
        std::lock_guard m(m_mapMutex);
        stat = m_streams[stream_id];
        frame->frame_index = static_cast<std::int64_t>(stat->frame_count);
    }
    if (SetFrameTimestamp(*frame, entry) != 0) return;
    if (stat) {
        std::lock_guard m(m_mapMutex);
        ++stat->frame_count;
    }
    // Raised before the post, so a drain that starts now already waits for this frame.
    ++m_framesAdded;
    UpdateTimestampStat(frame->timestamp, stream_id);
    UpdateMaxSizeKeyFrame(*frame);
    // The segment's mode goes with the write: a next Start may change it while this one waits.
    m_queue->post([this, segment = m_openSegment.load(), single = m_single,
                   f = std::shared_ptr<VideoRecordFrame>(std::move(frame))]() mutable {
        WriteTask(std::make_unique<VideoRecordFrame>(std::move(*f)), segment, single);
    });
}

void VideoRecorder::ReportWriteFailure()
{
    // The exchange lets the first failure of a segment through and silences the rest until Start
    // clears the flag. The caller holds m_singleFileMutex, which guards m_onWriteFailure.
    if (m_writeFailed.exchange(true)) return;
    ZUV_RTC_LOG(Error, "VideoRecorder: frame write failed, the segment ends");
    if (m_onWriteFailure) m_onWriteFailure();
}

// Runs on the queue. Once m_writeFailed is set, nothing more of the segment is written in any
// stream, as later payloads would no longer line up with their records.
void VideoRecorder::WriteTask(std::unique_ptr<VideoRecordFrame> frame, std::uint64_t segment, bool single)
{
    int result = 0;
    bool written = false;
    // Checked under the file lock: Stop marks the segment ended before it closes the files,
    // and Start marks the new one before it opens them.
    if (single) {
        std::lock_guard f(m_singleFileMutex);
        if (m_info && m_stream && !m_writeFailed && segment == m_openSegment) {
            result = m_writer(m_info, m_stream, *frame);
            written = true;
        }
    } else {
        std::shared_ptr<StreamStat> stat;
        {
            // The map is locked only for the lookup, so a slow disk write does not block
            // AddOneFrame on m_mapMutex.
            std::lock_guard m(m_mapMutex);
            auto it = m_streams.find(frame->stream_id);
            if (it != m_streams.end()) stat = it->second;
        }
        if (stat) {
            std::lock_guard f(stat->file_mutex);
            if (stat->info && stat->stream && !m_writeFailed && segment == m_openSegment) {
                result = m_writer(stat->info, stat->stream, *frame);
                written = true;
            }
        }
    }
    // Counted whether or not it could be written: Stop waits for the queue, not the disk.
    // A late write of an ended segment is not counted in the next one's drain.
    if (segment == m_openSegment) ++m_framesFlushed;
    if (written && result != 0) {
        // The file lock taken above has been released by now, so taking this one cannot deadlock
        // in single mode.
        std::lock_guard f(m_singleFileMutex);
        ReportWriteFailure();
    }
}

}  // namespace zuv::recorder
