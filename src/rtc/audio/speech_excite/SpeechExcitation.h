#pragma once

// Who is speaking, decided from the audio: a small voice-activity detector on every 10 ms frame
// of the local microphone and of every remote stream the mixer plays, per-stream histories of
// verdicts and peaks, speaking alerts with levels, the dominant remote stream, and the choice
// between the local microphone and that stream. Reports go through the speaker table.
//
// One lock guards all decision state (histories, judgement fields, mute), so the capture
// queue, the playout thread, the watchdog and the mute setter see one consistent state; the
// order of the steps is unchanged. A frame with no samples is a muted frame.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/AudioFrame.h"

namespace zuv::rtc {

template <typename T, std::size_t N>
class HistoryRing {
public:
    void push(T v)
    {
        data_[pos_] = v;
        pos_ = (pos_ + 1) % N;
    }
    // Sum of the last n entries (n <= N).
    double sumLast(std::size_t n) const
    {
        double s = 0;
        for (std::size_t i = 1; i <= n; ++i) s += data_[(pos_ + N - i) % N];
        return s;
    }
    // Entry k counted from the oldest (the write position).
    T fromOldest(std::size_t k) const { return data_[(pos_ + k) % N]; }
    void zero() { data_.fill(T{}); }

private:
    std::array<T, N> data_{};
    std::size_t pos_ = 0;
};

struct SsrcHistory {
    static constexpr std::size_t kWindowMax = 500;
    std::int32_t zero_crossings = 0;
    float snr_db = 0;
    float energy_ratio_db = 0;
    float noise_energy = 1.0f;
    std::int32_t silent_frames = 0;
    std::int32_t missing_frames = 0;
    std::int32_t frames_seen = 0;
    std::int32_t voice = 0;
    std::int32_t volume_tick = 0;
    bool enabled = false;
    bool idle = false;
    std::int32_t muted_frames = 0;
    std::int32_t frames_since_check = 0;
    HistoryRing<float, 40> energy_ring;
    HistoryRing<std::int16_t, kWindowMax> vad_ring;
    HistoryRing<std::int16_t, kWindowMax> peak_ring;

    void Reset();
    // 0 (full scale) to 60, from the 20 oldest peak entries.
    std::uint16_t Volume(int peakWindow = 20) const;
};

class SpeechExcitation {
public:
    static constexpr std::uint32_t kNone = 1;

    struct Options {
        bool captureQueue = true;  // analyse capture frames on "AsyncSpeechExcitationCaptureProcess"
        bool watchdog = true;      // a pass every 3 s
    };

    static SpeechExcitation* GetInstance();
    static void DestroyInstance();
    static void SetLocalMicrophoneMute(bool mute);
    // An instance of its own (tests): not the process's one.
    static std::unique_ptr<SpeechExcitation> Create(Options options);
    ~SpeechExcitation();

    void Reset();
    void set_localMicrophone_Mute(bool mute);
    bool local_microphone_muted() const;
    void set_capture_thread_on_work(bool on);
    void SetVadSumWindow(int n);
    void ProcessCaptureFrame(const zuv::media::AudioFrame& frame);
    std::uint32_t ProcessRenderFrames(const std::vector<std::uint32_t>& ssrcs,
                                      const std::vector<zuv::media::AudioFrame>& frames);
    void ClearRemoteSsrcs();
    // The dump file is opened only while dumping is switched on, and never in the log folder
    // the log uploader sends; nothing is written to it.
    bool OpenLocalVoiceDumpFile(const std::string& path);
    void UpdateAllTargetSsrcs();
    void RunWatchdogPass();
    // Waits until queued capture frames are analysed (tests).
    void Flush();

    std::uint32_t remote_selected_ssrc() const;
    std::uint32_t final_ssrc() const;
    bool HasRemoteHistory(std::uint32_t ssrc) const;
    // Tests reach the histories and run the judgement on their own.
    SsrcHistory* RemoteHistoryForTesting(std::uint32_t ssrc);
    SsrcHistory& LocalHistoryForTesting() { return local_history_; }
    void JudgeForTesting() { LocalRemoteSpeechJudgement(); }
    int VadSumWindowForTesting() const
    {
        std::lock_guard lock(mutex_);
        return vadsum_window_;
    }

    // Exposed for tests of the frame analysis and the alerts.
    static void VoiceIdentify(const zuv::media::AudioFrame& frame, SsrcHistory& history, std::uint32_t ssrc);
    void UpdateTargetSsrc(SsrcHistory& history, std::uint32_t ssrc);

private:
    explicit SpeechExcitation(Options options);
    void ProcessLocalFrame(const zuv::media::AudioFrame& frame);
    void LocalRemoteSpeechJudgement();
    std::uint32_t UpdateRemoteState(const std::vector<std::uint32_t>& ssrcs,
                                    const std::vector<zuv::media::AudioFrame>& frames);
    std::uint32_t RemoteSsrcsScreenSwitchReport();
    void captureLoop();

    mutable std::recursive_mutex mutex_;
    std::map<std::uint32_t, std::unique_ptr<SsrcHistory>> ssrc_histories_;
    SsrcHistory local_history_;
    std::uint32_t local_ssrc_ = 0;
    bool local_microphone_muted_ = true;
    bool capture_thread_on_work_ = false;
    std::uint32_t remote_selected_ssrc_ = kNone;
    std::uint32_t final_ssrc_ = kNone;
    const int vadsum_window_max_ = static_cast<int>(SsrcHistory::kWindowMax);
    int vadsum_window_ = 200;
    const float dominance_ratio_ = 0.8f;
    const float margin_ratio_ = 0.5f;
    const int peak_window_ = 20;
    bool mute_changed_ = false;
    std::FILE* local_voice_dump_file_ = nullptr;

    // The capture task queue.
    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::deque<zuv::media::AudioFrame> queue_;
    bool queue_stop_ = false;
    bool queue_busy_ = false;
    std::thread capture_thread_;

    // The watchdog.
    std::mutex watchdog_mutex_;
    std::condition_variable watchdog_cv_;
    bool watchdog_stop_ = false;
    std::thread watchdog_;
};

}  // namespace zuv::rtc
