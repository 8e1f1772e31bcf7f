#pragma once

#include "AudioRecorder.h"
#include "RecorderObserverList.h"
#include "RecorderTypes.h"
#include "VideoRecorder.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::recorder {

// The process-wide recorder: owns the video recorder, is the audio recorder, keeps the time
// records of every segment and writes the layout, pause and summary files. One mutex
// serialises the operations, another the frame entries and the state they read.
class Recorder : public AudioRecorder {
public:
    static Recorder* GetInstance();
    static void DestroyInstance();

    int Start(bool single, const std::string& main_stream_id, const std::string& tmp_file_path,
              const std::string& layout_info);
    int Stop();
    int Pause();
    int Resume();
    int Switch(const std::string& new_main_stream_id);
    int Reset();
    int UpdateLayout(const std::string& layout_info);
    int MuteVideo(const std::string& stream_id);
    int UnmuteVideo(const std::string& stream_id);
    bool IsRecording();

    int AddObserver(RecorderObserver observer);
    int RemoveObserver(const void* handle);
    bool AddRecordedStream(const std::string& stream_id);
    void RemoveRecordedStream(const std::string& stream_id);
    void AddEncodedFrame(const RecordedImage& image, const std::string& stream_id);
    void AddYUVFrame(const void* frame, const std::string& stream_id);

    // status 1: the running recording failed (a file could not be written) and its segment
    // was ended. Called on the recorder's control queue.
    void SetStatusCallback(std::function<void(int status)> callback);

    VideoRecorder* videoRecorder() { return m_videoRecorder.get(); }

private:
    Recorder();
    ~Recorder() override;
    int WriteVideoLayout(const std::string& layout_info, std::int64_t timestamp);
    int WriteVideoSummary(int segment);
    void OnWriteFailure();
    int WriteMissingPauseBlocks();
    void CloseSegmentFiles();

    std::unique_ptr<VideoRecorder> m_videoRecorder;
    std::int32_t m_canvasWidth = 0, m_canvasHeight = 0;
    std::int32_t m_recordingTimes = 0;
    std::int32_t m_pauseTimes = 0;
    std::uint32_t m_state = kStopped;
    // Serialises the operations that move between segments; taken before m_mutex, which the
    // media threads take per frame and which is never held through a wait on the disk.
    std::mutex m_controlMutex;
    std::mutex m_mutex;
    std::vector<SegmentTimes> m_timestamps;
    // Segments whose start could not write their block of the pause file.
    std::vector<std::int32_t> m_blocklessSegments;
    std::vector<std::string> m_mutedStreams;
    FILE* m_summaryFile = nullptr;
    FILE* m_pauseFile = nullptr;
    FILE* m_layoutFile = nullptr;
    std::string m_mainStreamId;
    std::string m_tmpFilePath;
    bool m_single = true;
    std::vector<std::string> m_recordedStreams;
    std::int32_t m_encodeDevice = 0;
    std::mutex m_statusMutex;
    std::function<void(int)> m_statusCallback;
    std::unique_ptr<platform::SerialQueue> m_control;  // ends a segment whose files failed
};

}  // namespace zuv::recorder
