#pragma once

#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::recorder {

// One 10 ms frame as the audio transport hands it over (interleaved 16-bit samples).
struct RecorderAudioFrame {
    const std::int16_t* data = nullptr;
    int samples_per_channel = 0;
    int channels = 1;
    int sample_rate = 48000;
};

// Records the processed microphone and the played-out mix as one 48 kHz mono stream of
// 480-sample frames. Feeds come on the audio threads; every file write (samples and packet
// words alike, so their order holds) runs on the "audio_recorder" queue.
class AudioRecorder {
public:
    static constexpr int kFrameSamples = 480;

    AudioRecorder();
    virtual ~AudioRecorder();

    int Start(const std::string& tmp_file_path, int segment);
    int Stop();
    int Pause();
    int Resume();
    int Reset();
    void SetLocalMicrophoneMuted(bool muted);

    void RecordCapureAudioData(const RecorderAudioFrame& frame);
    void RecordPlayoutAudioData(const RecorderAudioFrame& frame);
    void OnPlayoutStopped();
    void OnRecordingStopped();

    // Called once per segment, on the writer queue, when a write or flush fails.
    void SetWriteFailureHandler(std::function<void()> handler);
    // The clock packets are timed by (wall-clock ms); tests drive it.
    void SetClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

protected:
    // Waits for the queued writes; false when the bound was reached.
    bool DrainWrites();

private:
    class Ring;
    bool BeginPacketIfNew();  // false when no longer recording
    void SetWritable(bool writable);
    void StartPacket(std::int64_t time);
    void ClosePacket();  // caller holds m_packetMutex
    bool KeepTime(std::int64_t now);  // caller holds m_packetMutex; false: drop the frame
    void ReleaseHeld();  // caller holds m_packetMutex
    void PadSilence(std::int64_t frames);  // caller holds m_packetMutex
    void Save(const std::int16_t* samples);
    void WriteFrameTask(std::shared_ptr<std::vector<std::int16_t>> frame);
    bool WriteFrame(const std::vector<std::int16_t>& frame);  // caller holds m_writeMutex
    void ReportWriteFailure(const char* what);
    void CloseFiles();

    FILE* m_pcm = nullptr;   // written on the queue, closed under m_writeMutex
    FILE* m_info = nullptr;
    std::string m_folder;
    std::atomic<int> m_state{2};
    std::unique_ptr<Ring> m_captureRing;
    std::unique_ptr<Ring> m_playoutRing;
    int m_segment = 0;
    std::int64_t m_framesSaved = 0;  // queue
    bool m_packetOpen = false;       // queue: between a packet's start and its close
    bool m_micMuted = false;
    bool m_newPacket = true;
    // The open packet's time as the feeds see it (m_packetMutex): its start, the frames handed
    // to the writer, and since a gap (`m_gapOpen`, from `m_windowStart`) the least shortfall
    // against the clock.
    std::int64_t m_packetStart = 0;
    std::int64_t m_framesQueued = 0;
    bool m_gapOpen = false;
    std::int64_t m_windowStart = 0;
    std::int64_t m_leastShort = 0;
    // Frames after a gap wait here (m_writeMutex) until its silence is known.
    bool m_holding = false;
    std::vector<std::vector<std::int16_t>> m_held;
    std::function<std::int64_t()> m_now;
    bool m_captureActive = false;
    bool m_playoutActive = false;
    bool m_writable = false;
    std::map<int, std::vector<std::int64_t>> m_packetStarts;  // queue
    std::map<int, std::vector<std::int64_t>> m_packetFrames;  // queue
    std::atomic<bool> m_writeFailed{false};
    std::function<void()> m_onWriteFailure;

    std::mutex m_captureMutex, m_playoutMutex, m_saveMutex, m_writableMutex, m_writeMutex, m_packetMutex;
    std::unique_ptr<platform::SerialQueue> m_queue;  // last: stops before what it uses goes
};

}  // namespace zuv::recorder
