/*
 * Turns the control calls of a recording into numbered segments on disk. Start opens a segment and
 * its files, Pause and Resume mark intervals inside it, and Stop closes it, writes its summary and
 * raises the segment number. Between those calls AddEncodedFrame passes pictures on to the video
 * recorder, filtered by state, main stream and mute list. Operations on a segment take
 * m_controlMutex and then m_mutex, in that order; frame and mute calls take m_mutex alone. A
 * failed start or file write is handled later on the m_control queue, which ends the segment
 * through Stop.
 */
#include "Recorder.h"

#include "RecorderUtils.h"
#include "VideoCompositor.h"
#include "VideoTmpFiles.h"
#include "platform/webrtc/WebRtcLog.h"

#include <algorithm>

namespace zuv::recorder {

namespace {
// Guards the pointer only: creation and destruction exclude each other, while calls on the
// instance rely on its own mutexes.
std::mutex g_instanceMutex;
Recorder* g_instance = nullptr;
}  // namespace

// Creates the instance on first use. After DestroyInstance the next call builds a fresh one, with
// segment numbers starting at 0 again.
Recorder* Recorder::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) g_instance = new Recorder();
    return g_instance;
}

// The mutex is held while the destructor runs, including its Stop, so a concurrent GetInstance
// waits and then gets a new object. Pointers obtained earlier are invalid afterwards.
void Recorder::DestroyInstance()
{
    ZUV_RTC_LOG(Info, "DestroyInstance: enter");
    std::lock_guard lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
    ZUV_RTC_LOG(Info, "DestroyInstance: leave");
}

Recorder::Recorder()
    : m_videoRecorder(std::make_unique<VideoRecorder>()),
      m_control(std::make_unique<platform::SerialQueue>("recorder_control"))
{
    ZUV_RTC_LOG(Info, "Recorder: enter");
    ZUV_RTC_LOG(Info, "Recorder: not support qsv ret:" << -1);
    // Posted rather than called directly, because OnWriteFailure runs Stop, which locks both
    // mutexes and waits for the queued picture writes. A reporter that holds m_mutex, or is itself
    // one of those writes, would wait for itself.
    auto onFailure = [this] { m_control->post([this] { OnWriteFailure(); }); };
    m_videoRecorder->SetWriteFailureHandler(onFailure);
    SetWriteFailureHandler(onFailure);
    ZUV_RTC_LOG(Info, "Recorder: leave");
}

Recorder::~Recorder()
{
    ZUV_RTC_LOG(Info, "~Recorder: enter");
    // The queue goes first because its tasks capture this and call Stop; the destructor then ends
    // a running segment itself, on its own thread.
    m_control->shutdown();
    if (IsRecording()) Stop();
    CloseSegmentFiles();
    // Members are destroyed in reverse order of declaration, so m_control would go before
    // m_videoRecorder. The video recorder's failure handler posts to m_control, so the recorder is
    // released here while the queue object still exists.
    m_videoRecorder.reset();
    ZUV_RTC_LOG(Info, "~Recorder: leave");
}

void Recorder::SetStatusCallback(std::function<void(int)> callback)
{
    std::lock_guard lock(m_statusMutex);
    m_statusCallback = std::move(callback);
}

// Runs on the control queue with no mutex held, since IsRecording and Stop lock for themselves.
// When several failures are reported for one segment, the first ends it and the later ones find it
// stopped and return.
void Recorder::OnWriteFailure()
{
    // The disk refused a write: end the segment cleanly (files closed, summary attempted)
    // and tell the engine, instead of recording into nothing.
    if (!IsRecording()) return;
    ZUV_RTC_LOG(Error, "Recorder: a temporary file could not be written, the recording stops");
    Stop();
    // Copied under the lock and called outside it, so the callback may itself call
    // SetStatusCallback, or Start, without a deadlock.
    std::function<void(int)> callback;
    {
        std::lock_guard lock(m_statusMutex);
        callback = m_statusCallback;
    }
    if (callback) callback(1);
}

// Can meet files that are already closed: the destructor calls it after Stop has done so, and
// Reset calls it with or without a running segment.
void Recorder::CloseSegmentFiles()
{
    CloseFile(&m_summaryFile);
    CloseFile(&m_pauseFile);
    CloseFile(&m_layoutFile);
}

// Arguments are checked before any state changes, so a refusal there uses up no segment number.
// Past those checks a failure still returns -1, but the segment exists and has to be ended by
// Stop.
int Recorder::Start(bool single, const std::string& main_stream_id, const std::string& tmp_file_path,
                    const std::string& layout_info)
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "Start: enter");
    if (!single && layout_info.empty()) {
        ZUV_RTC_LOG(Error, "Start: layout_info is empty");
        return -1;
    }
    if (tmp_file_path.empty()) {
        ZUV_RTC_LOG(Error, "Start: tmp_file_path is empty");
        return -1;
    }
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Start: video recorder does not exist");
        return -1;
    }
    if (m_state == kRecording) {
        ZUV_RTC_LOG(Warning, "Start: recorder already running");
        return 0;
    }
    // Only a warning: with an empty main stream in single mode AddEncodedFrame matches no id, so
    // no pictures are taken until Switch names a stream.
    if (single && main_stream_id.empty()) ZUV_RTC_LOG(Warning, "Start: main_stream_id is empty");
    // One reading of the clock serves the segment's start, its pause file block, the video
    // recorder and the first layout, so all of them share the same zero point.
    const std::int64_t now = WallClockMs();
    // The stop time of -1 means still open. This entry's index equals m_recordingTimes: at the
    // second start m_recordingTimes is 1 and the vector grows to 2 entries. Stop, Pause and Resume
    // check that relation.
    m_timestamps.push_back(SegmentTimes{now, -1, {}});
    // Set before anything below can fail. OnWriteFailure does nothing for a stopped recorder, so a
    // failed start must already count as recording for Stop to close its files and advance the
    // number.
    m_state = kRecording;
    m_tmpFilePath = tmp_file_path;
    m_mainStreamId = main_stream_id;
    m_single = single;
    m_canvasWidth = m_canvasHeight = 0;
    m_pauseTimes = 0;
    // A segment that could not start records nothing: it is ended on the control queue and the
    // engine is told, as for a disk that refuses a write later, so the meeting does not show a
    // recording that writes nothing and the next start begins afresh.
    auto fail = [this](const char* why) {
        ZUV_RTC_LOG(Error, "Start: " << why);
        // Start still holds both mutexes that Stop needs, so the segment cannot be ended here; the
        // queued task waits until this call has returned.
        m_control->post([this] { OnWriteFailure(); });
        return -1;
    };
    // The converter takes segment n from the n-th block of the pause file, and the recordings
    // list names the n-th start's file with n: every start keeps its number and its block. The
    // block comes before the recorders start, so a start that fails later still has it; one
    // whose block could not be written gets it at the next start that can write the file.
    if (OpenPauseFile(&m_pauseFile, tmp_file_path, true) != 0 || WriteMissingPauseBlocks() != 0 ||
        WritePauseStartInfo(m_pauseFile, now, single, m_encodeDevice) != 0) {
        // Older entries that are still unwritten stay ahead of this one, which keeps the list
        // ascending. If starts 0 and 1 both fail here the list is 0, 1; start 2 then writes blocks
        // 0 and 1 before its own, and the n-th block still belongs to segment n.
        m_blocklessSegments.push_back(m_recordingTimes);
        return fail("write video pause file failed");
    }
    if (m_videoRecorder->Start(single, main_stream_id, tmp_file_path, now) < 0)
        return fail("start video recorder failed");
    if (AudioRecorder::Start(tmp_file_path, m_recordingTimes) < 0) return fail("AudioRecorder Start Failed");
    if (!single && m_videoRecorder->UpdateLayout(layout_info) < 0) return fail("update video layout failed");
    if (OpenSummaryFile(&m_summaryFile, tmp_file_path, true) != 0) return fail("open video summary file failed");
    if (!single) {
        if (OpenLayoutFile(&m_layoutFile, tmp_file_path, m_recordingTimes, true) != 0)
            return fail("open video layout file failed");
        if (WriteVideoLayout(layout_info, now) != 0) return fail("write video layout failed");
    }
    ZUV_RTC_LOG(Info, "Start: leave");
    return 0;
}

// Blocks of earlier segments whose start could not write the pause file: started and stopped
// at once, with nothing recorded.
int Recorder::WriteMissingPauseBlocks()
{
    // Needs m_pauseFile open and m_mutex held, as in Start. Blocks are written from the front, so
    // they reach the file in segment order.
    while (!m_blocklessSegments.empty()) {
        const std::size_t segment = static_cast<std::size_t>(m_blocklessSegments.front());
        // The number is an index into m_timestamps; without an entry there are no times to write,
        // so it is dropped.
        if (segment >= m_timestamps.size()) {
            m_blocklessSegments.erase(m_blocklessSegments.begin());
            continue;
        }
        VideoSummary s;
        s.frames = 0;
        s.max_w = s.max_h = 0;
        s.time_start = m_timestamps[segment].time_start;
        // Keeps the stop from lying before the start, whether the stop is still -1 or the wall
        // clock was set back. A start of 5000 with a stop of -1 gives 5000, a block of zero
        // length.
        s.time_stop = std::max(m_timestamps[segment].time_stop, s.time_start);
        if (WritePauseStartInfo(m_pauseFile, s.time_start, true, m_encodeDevice) != 0 ||
            WritePauseStoptInfo(m_pauseFile, s) != 0)
            return -1;
        // Removed only after both writes succeeded; otherwise the segment stays at the front for
        // the next start.
        m_blocklessSegments.erase(m_blocklessSegments.begin());
    }
    return 0;
}

// Ends a recording or paused segment. Once the times are closed, a recorder that fails to stop
// only turns the result into -1: the summary is still written, the files are closed and the number
// advances.
int Recorder::Stop()
{
    std::lock_guard control(m_controlMutex);
    std::unique_lock lock(m_mutex);
    ZUV_RTC_LOG(Info, "Stop: enter");
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Stop: video recorder does not exist");
        return -1;
    }
    if (m_state == kStopped) {
        ZUV_RTC_LOG(Warning, "Stop: recorder already stopped");
        return 0;
    }
    if (m_timestamps.size() != static_cast<std::size_t>(m_recordingTimes) + 1) {
        ZUV_RTC_LOG(Error, "Stop: timestamp size " << m_timestamps.size() << " != recording_times "
                                                   << m_recordingTimes);
        return -1;
    }
    const std::int64_t now = WallClockMs();
    SegmentTimes& seg = m_timestamps.back();
    seg.time_stop = now;
    if (m_state == kPaused) {
        // m_pauseTimes counts the finished pauses, so an open one makes the list longer by one.
        // Stopping during the second pause finds 2 entries against a count of 1, and that pause
        // ends at the segment's stop time.
        if (seg.pauses.size() == static_cast<std::size_t>(m_pauseTimes) + 1) {
            seg.pauses.back().time_pause_end = now;
            ++m_pauseTimes;
        } else {
            ZUV_RTC_LOG(Error, "Stop: timestamp size " << seg.pauses.size() << " != pause_times+1 "
                                                       << m_pauseTimes + 1);
        }
    }
    // Must precede the unlock below: AddEncodedFrame checks this state under m_mutex, so no new
    // picture joins the queue while it drains.
    m_state = kStopped;
    int result = 0;
    // The sound first: the pictures' stop waits for their queued writes, and sound recorded
    // meanwhile would lie past the stop.
    if (AudioRecorder::Stop() < 0) {
        ZUV_RTC_LOG(Error, "Stop: stop audio recorder failed");
        result = -1;
    }
    // The queued pictures drain without the lock the capture, playout and encoder threads
    // take: they see the stop at once. The control lock keeps a new start out meanwhile.
    lock.unlock();
    m_videoRecorder->DrainWrites();
    lock.lock();
    if (m_videoRecorder->Stop() < 0) {
        ZUV_RTC_LOG(Error, "Stop: stop video recorder failed");
        result = -1;
    }
    // Has to come before the files are closed, as it writes to two of them, and before the
    // increment, as m_recordingTimes is still this segment's index.
    WriteVideoSummary(m_recordingTimes);
    CloseSegmentFiles();
    ++m_recordingTimes;
    ZUV_RTC_LOG(Info, "Stop: leave");
    return result;
}

int Recorder::Pause()
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "Pause: enter");
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Pause: video recorder does not exist");
        return -1;
    }
    if (m_state != kRecording) {
        ZUV_RTC_LOG(Warning, "Pause: recorder is not running");
        return 0;
    }
    if (m_timestamps.size() != static_cast<std::size_t>(m_recordingTimes) + 1) {
        ZUV_RTC_LOG(Error, "Pause: timestamp size " << m_timestamps.size() << " != recording_times "
                                                    << m_recordingTimes);
        return -1;
    }
    const std::int64_t now = WallClockMs();
    // The end of -1 marks the pause as open until Resume or Stop fills it in.
    m_timestamps.back().pauses.push_back(PauseInterval{now, -1});
    // A failed write is logged and the pause goes on; the interval is also kept in m_timestamps,
    // from which the summary is written.
    if (WritePauseInfo(m_pauseFile, now, true) != 0) ZUV_RTC_LOG(Error, "Pause: write video pause info failed");
    if (m_videoRecorder->Pause() < 0) {
        ZUV_RTC_LOG(Error, "Pause: pause video recorder failed");
        return -1;
    }
    if (AudioRecorder::Pause() < 0) {
        ZUV_RTC_LOG(Error, "Pause: AudioRecorder Pause Failed");
        return -1;
    }
    m_state = kPaused;
    ZUV_RTC_LOG(Info, "Pause: leave");
    return 0;
}

int Recorder::Resume()
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "Resume: enter");
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Resume: video recorder does not exist");
        return -1;
    }
    if (m_state != kPaused) {
        ZUV_RTC_LOG(Warning, "Resume: recorder is not paused");
        return 0;
    }
    if (m_timestamps.size() != static_cast<std::size_t>(m_recordingTimes) + 1) {
        ZUV_RTC_LOG(Error, "Resume: timestamp size " << m_timestamps.size() << " != recording_times+1 "
                                                     << m_recordingTimes + 1);
        return -1;
    }
    SegmentTimes& seg = m_timestamps.back();
    // Exactly one pause must be open. In the first pause the list holds 1 entry and m_pauseTimes
    // is 0; the increment at the end makes them equal again.
    if (seg.pauses.size() != static_cast<std::size_t>(m_pauseTimes) + 1) {
        ZUV_RTC_LOG(Error, "Resume: timestamp size " << seg.pauses.size() << " != pause_times+1 "
                                                     << m_pauseTimes + 1);
        return -1;
    }
    const std::int64_t now = WallClockMs();
    seg.pauses.back().time_pause_end = now;
    if (WritePauseInfo(m_pauseFile, now, false) != 0) ZUV_RTC_LOG(Error, "Resume: write video pause info failed");
    if (m_videoRecorder->Resume() < 0) {
        ZUV_RTC_LOG(Error, "Resume: resume video recorder failed");
        return -1;
    }
    if (AudioRecorder::Resume() < 0) {
        ZUV_RTC_LOG(Error, "Resume: AudioRecorder Resume Failed");
        return -1;
    }
    ++m_pauseTimes;
    m_state = kRecording;
    ZUV_RTC_LOG(Info, "Resume: leave");
    return 0;
}

int Recorder::Switch(const std::string& id)
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "Switch: enter");
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Switch: video recorder does not exist");
        return -1;
    }
    if (id.empty()) {
        ZUV_RTC_LOG(Error, "Switch: new_main_stream_id is null");
        return -1;
    }
    if (id == m_mainStreamId) {
        ZUV_RTC_LOG(Warning, "Switch: new main stream id is equal to the old");
        return 0;
    }
    m_mainStreamId = id;
    if (m_videoRecorder->Switch(id) < 0) {
        ZUV_RTC_LOG(Error, "Switch: switch video recorder failed");
        return -1;
    }
    ZUV_RTC_LOG(Info, "Switch: leave");
    return 0;
}

// Returns to segment number 0. A running segment is stopped without the summary that Stop would
// write.
int Recorder::Reset()
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "Reset: enter");
    if (!m_videoRecorder) {
        ZUV_RTC_LOG(Error, "Reset: video recorder does not exist");
        return -1;
    }
    // A reset during a running segment closes its files first, so nothing is left open.
    if (m_state != kStopped) {
        m_videoRecorder->Stop();
        AudioRecorder::Stop();
    }
    // The counters, m_timestamps and m_blocklessSegments have to be cleared together: the counter
    // must match the vector's size, and the blockless numbers are indexes into it.
    m_recordingTimes = 0;
    m_pauseTimes = 0;
    m_state = kStopped;
    m_mutedStreams.clear();
    m_timestamps.clear();
    m_blocklessSegments.clear();
    m_tmpFilePath.clear();
    CloseSegmentFiles();
    m_videoRecorder->Reset();
    AudioRecorder::Reset();
    ZUV_RTC_LOG(Info, "Reset: leave");
    return 0;
}

int Recorder::UpdateLayout(const std::string& layout_info)
{
    std::lock_guard control(m_controlMutex);
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "UpdateLayout: enter");
    if (layout_info.empty()) {
        ZUV_RTC_LOG(Error, "UpdateLayout: layout_info is empty");
        return -1;
    }
    ZUV_RTC_LOG(Info, "UpdateLayout: leave");
    m_videoRecorder->UpdateLayout(layout_info);
    return WriteVideoLayout(layout_info, WallClockMs());
}

// Stamps the layout with the given time, appends it to the layout file and keeps the largest
// canvas of the segment for the summary. A layout that cannot be parsed or written leaves the
// canvas size alone.
int Recorder::WriteVideoLayout(const std::string& layout_info, std::int64_t timestamp)
{
    RecordLayout layout;
    if (ConvertJsonToLayout(&layout, layout_info) != 0) {
        ZUV_RTC_LOG(Error, "WriteVideoLayout: convert json to layout failed");
        return -1;
    }
    layout.timestamp = timestamp;
    if (WriteLayoutInfo(m_layoutFile, layout) != 0) {
        ZUV_RTC_LOG(Error, "WriteVideoLayout: write video layout failed");
        return -1;
    }
    // Widened to 64 bits before multiplying, since a product of two 32-bit sizes can overflow:
    // 50000 by 50000 is 2500000000, above the 32-bit limit of 2147483647.
    const std::int64_t area = static_cast<std::int64_t>(layout.canvas_width) * layout.canvas_height;
    const std::int64_t current = static_cast<std::int64_t>(m_canvasWidth) * m_canvasHeight;
    // Larger area wins, and on equal area the wider canvas. After 720x1280, a 1280x720 layout has
    // the same 921600 pixels and replaces it; in the opposite order the first one stays. Start
    // sets the size to 0x0, so any layout with a positive area is taken first.
    if (area > current || (area == current && layout.canvas_width > m_canvasWidth)) {
        ZUV_RTC_LOG(Info, "WriteVideoLayout: update canvas size to " << layout.canvas_width << "x"
                                                                     << layout.canvas_height << " from "
                                                                     << m_canvasWidth << "x" << m_canvasHeight);
        m_canvasWidth = layout.canvas_width;
        m_canvasHeight = layout.canvas_height;
    }
    return 0;
}

int Recorder::WriteVideoSummary(int segment)
{
    VideoSummary s;
    s.single = m_single ? 1 : 0;
    s.encode_device = m_encodeDevice;
    s.frames = m_videoRecorder->GetFrameNumber(segment);
    if (m_encodeDevice == 1) {
        s.max_w = 1920;
        s.max_h = 1080;
    } else if (m_single) {
        // A single stream has no canvas, so the size comes from the segment's largest key frame;
        // with no key frame it is 0x0.
        const VideoRecordFrame* key = m_videoRecorder->GetMaxSizeKeyFrame(segment);
        s.max_w = key ? static_cast<std::int32_t>(key->width) : 0;
        s.max_h = key ? static_cast<std::int32_t>(key->height) : 0;
    } else {
        s.max_w = m_canvasWidth;
        s.max_h = m_canvasHeight;
    }
    if (static_cast<std::size_t>(segment) < m_timestamps.size()) {
        const SegmentTimes& t = m_timestamps[segment];
        s.time_start = t.time_start;
        s.time_stop = t.time_stop;
        s.pauses = t.pauses;
    }
    // Ends the block that Start opened in the pause file. A failure here is only logged; the
    // return value is that of the summary file.
    if (WritePauseStoptInfo(m_pauseFile, s) != 0) ZUV_RTC_LOG(Error, "WriteVideoSummary: write video pause file failed");
    return WriteSummary(m_summaryFile, s);
}

// The list outlives segments: a stream muted before or between recordings stays muted until
// UnmuteVideo or Reset. Muting an id twice succeeds without telling the video recorder again.
int Recorder::MuteVideo(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (id.empty()) {
        ZUV_RTC_LOG(Error, "MuteVideo: stream id to be muted is empty");
        return -1;
    }
    if (std::find(m_mutedStreams.begin(), m_mutedStreams.end(), id) != m_mutedStreams.end()) {
        ZUV_RTC_LOG(Info, "MuteVideo: stream exist, id: " << id);
        return 0;
    }
    m_mutedStreams.push_back(id);
    ZUV_RTC_LOG(Info, "MuteVideo: stream id: " << id);
    m_videoRecorder->MuteVideo(id);
    return 0;
}

// The video recorder is told even if the id was not in the list, and its result is returned.
int Recorder::UnmuteVideo(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (id.empty()) {
        ZUV_RTC_LOG(Error, "UnmuteVideo: stream id to be unmuted is empty");
        return -1;
    }
    auto it = std::find(m_mutedStreams.begin(), m_mutedStreams.end(), id);
    if (it != m_mutedStreams.end()) {
        ZUV_RTC_LOG(Info, "UnmuteVideo: stream id: " << id);
        m_mutedStreams.erase(it);
    }
    return m_videoRecorder->UnmuteVideo(id);
}

// A paused segment counts as recording. The mutex is not recursive, so code already holding
// m_mutex must read m_state directly.
bool Recorder::IsRecording()
{
    std::lock_guard lock(m_mutex);
    return m_state != kStopped;
}

int Recorder::AddObserver(RecorderObserver observer) { return m_videoRecorder->AddObserver(std::move(observer)); }

int Recorder::RemoveObserver(const void* handle) { return m_videoRecorder->RemoveObserver(handle); }

// Claims an id for one stream: true means the caller holds it until RemoveRecordedStream, and a
// second claim meanwhile is refused. Start, Stop and Reset leave these claims as they are.
bool Recorder::AddRecordedStream(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (id.empty() || std::find(m_recordedStreams.begin(), m_recordedStreams.end(), id) != m_recordedStreams.end()) {
        if (!id.empty()) ZUV_RTC_LOG(Warning, "AddRecordedStream: stream id already recorded, refused: " << id);
        return false;
    }
    m_recordedStreams.push_back(id);
    return true;
}

void Recorder::RemoveRecordedStream(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (id.empty()) return;
    auto it = std::find(m_recordedStreams.begin(), m_recordedStreams.end(), id);
    if (it != m_recordedStreams.end()) m_recordedStreams.erase(it);
}

// Called per picture. Holding m_mutex through the hand-over means a picture falls wholly before or
// after a change of state; pictures arriving during a pause are dropped, not kept for later.
void Recorder::AddEncodedFrame(const RecordedImage& image, const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (m_state != kRecording || id.empty() || !m_videoRecorder) return;
    if (m_single && id != m_mainStreamId) return;
    if (std::find(m_mutedStreams.begin(), m_mutedStreams.end(), id) != m_mutedStreams.end()) return;
    if (m_encodeDevice == 1 || !image.data) return;
    m_videoRecorder->AddOneFrame(image, id);
}

void Recorder::AddYUVFrame(const void* frame, const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (m_state != kRecording || id.empty() || !m_videoRecorder || m_encodeDevice == 0) return;
    m_videoRecorder->AddYUVFrame(frame, id);
}

}  // namespace zuv::recorder
