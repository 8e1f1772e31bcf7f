/*
 * Scores frames as voice or not, and turns the counts into speaking reports and one final speaker.
 * Capture frames go through a queue thread, or run on the caller's thread when there is none;
 * render frames run on the caller's thread. Both paths use VoiceIdentify for the verdict,
 * UpdateTargetSsrc for the alerts, and then LocalRemoteSpeechJudgement to weigh the local history
 * against the selected remote one. A watchdog thread clears histories whose frames stop arriving.
 * mutex_ guards the histories and selections, while the queue and the watchdog each have a mutex
 * of their own.
 */
#include "SpeechExcitation.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "SpeechExcitationInfo.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/common_config/ApmDataDumper.h"

namespace zuv::rtc {

using zuv::media::AudioFrame;

namespace {
std::mutex g_singletonMutex;
// Written only under g_singletonMutex; being atomic, it lets GetInstance read it first without the
// lock.
std::atomic<SpeechExcitation*> g_instance{nullptr};

SpeechExcitationInfo* table()
{
    return SpeechExcitationInfo::GetInstance();
}

// The first channel at 16 kHz, 160 samples, without filtering.
void reduce(const AudioFrame& f, std::array<std::int16_t, 160>& x)
{
    x.fill(0);
    const std::size_t ch = static_cast<std::size_t>(std::max(1, f.channels));
    const auto at = [&](std::size_t i) -> std::int16_t {
        const std::size_t k = i * ch;
        return k < f.samples.size() ? f.samples[k] : 0;
    };
    // 80 samples make 10 ms at 8 kHz, so each is written twice to fill the 160.
    if (f.sampleRate == 8000) {
        for (std::size_t i = 0; i < 80; ++i) x[2 * i] = x[2 * i + 1] = at(i);
        return;
    }
    // Keeps one sample in step: 1 at 16 kHz, 3 at 48 kHz, and 2 at 44.1 kHz through the integer
    // division. Positions past the end of the buffer read as 0.
    const std::size_t step = static_cast<std::size_t>(std::max(1, f.sampleRate / 16000));
    for (std::size_t i = 0; i < 160; ++i) x[i] = at(i * step);
}
}  // namespace

// enabled and muted_frames keep their values. A stream reported as speaking therefore stays so
// until UpdateTargetSsrc finds the emptied vad_ring or RunWatchdogPass clears the flag.
void SsrcHistory::Reset()
{
    zero_crossings = 0;
    snr_db = 0;
    energy_ratio_db = 0;
    silent_frames = missing_frames = frames_seen = voice = volume_tick = frames_since_check = 0;
    noise_energy = 1.0f;
    idle = true;
    energy_ring.zero();
    vad_ring.zero();
    peak_ring.zero();
}

std::uint16_t SsrcHistory::Volume(int peakWindow) const
{
    int p = 0;
    for (int k = 0; k < peakWindow; ++k)
        p = std::max(p, std::abs(static_cast<int>(peak_ring.fromOldest(static_cast<std::size_t>(k)))));
    // The lower bound keeps the logarithm finite for a zero peak. A peak of 16384 is half of full
    // scale, 6.02 dB down, and gives level 6.
    const double ratio = std::max(static_cast<double>(p) / 32768.0, 0.001);
    const int level = static_cast<int>(-20 * std::log10(ratio));
    return static_cast<std::uint16_t>(std::min(level, 60));
}

SpeechExcitation* SpeechExcitation::GetInstance()
{
    if (auto* i = g_instance.load()) return i;
    std::lock_guard lock(g_singletonMutex);
    // Checked again under the lock, since another thread may have created the instance after the
    // first load.
    if (!g_instance.load()) g_instance = new SpeechExcitation(Options{});
    return g_instance.load();
}

void SpeechExcitation::DestroyInstance()
{
    ZUV_RTC_LOG(Info, "DestroyInstance:  in.");
    std::lock_guard lock(g_singletonMutex);
    // The destructor joins both worker threads while this mutex is held, so code running on them
    // must not call GetInstance. Pointers handed out earlier are invalid afterwards.
    delete g_instance.exchange(nullptr);
}

void SpeechExcitation::SetLocalMicrophoneMute(bool mute)
{
    GetInstance()->set_localMicrophone_Mute(mute);
}

bool SpeechExcitation::local_microphone_muted() const
{
    std::lock_guard lock(mutex_);
    return local_microphone_muted_;
}

std::unique_ptr<SpeechExcitation> SpeechExcitation::Create(Options options)
{
    return std::unique_ptr<SpeechExcitation>(new SpeechExcitation(options));
}

SpeechExcitation::SpeechExcitation(Options options)
{
    ZUV_RTC_LOG(Info, "SpeechExcitation:  in.");
    if (options.watchdog) {
        watchdog_ = std::thread([this] {
            std::unique_lock lock(watchdog_mutex_);
            // wait_for returns false on a timeout, which runs a pass, and true once watchdog_stop_
            // is set, which ends the thread without waiting out the 3 s.
            while (!watchdog_cv_.wait_for(lock, std::chrono::seconds(3), [this] { return watchdog_stop_; }))
                RunWatchdogPass();
        });
    }
    if (options.captureQueue) {
        capture_thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "AsyncSpeechExci");  // the kernel keeps 15 characters
            captureLoop();
        });
    }
    ZUV_RTC_LOG(Info, "SpeechExcitation:  out.");
}

SpeechExcitation::~SpeechExcitation()
{
    {
        // Setting the flag under the mutex keeps the thread from missing the notification between
        // testing its predicate and going to sleep.
        std::lock_guard lock(watchdog_mutex_);
        watchdog_stop_ = true;
    }
    watchdog_cv_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    {
        std::lock_guard lock(queue_mutex_);
        queue_stop_ = true;
    }
    queue_cv_.notify_all();
    if (capture_thread_.joinable()) capture_thread_.join();
    // Both threads are joined before this lock is taken; a capture thread still draining its queue
    // needs mutex_ to finish.
    std::lock_guard lock(mutex_);
    ssrc_histories_.clear();
    if (local_voice_dump_file_) std::fclose(local_voice_dump_file_);
}

void SpeechExcitation::captureLoop()
{
    for (;;) {
        AudioFrame frame;
        {
            std::unique_lock lock(queue_mutex_);
            queue_cv_.wait(lock, [this] { return queue_stop_ || !queue_.empty(); });
            // Reached with an empty queue only after a stop, so frames still queued at shutdown
            // are analysed before the thread ends.
            if (queue_.empty()) return;
            frame = std::move(queue_.front());
            queue_.pop_front();
            // Covers the time between taking the frame off the queue and the end of its judgement;
            // without it Flush could return while the last frame is still being analysed.
            queue_busy_ = true;
        }
        ProcessLocalFrame(frame);
        LocalRemoteSpeechJudgement();
        {
            std::lock_guard lock(queue_mutex_);
            queue_busy_ = false;
        }
        queue_cv_.notify_all();
    }
}

void SpeechExcitation::Flush()
{
    std::unique_lock lock(queue_mutex_);
    // Without a capture thread there is nothing to wait for, as frames are analysed inside
    // ProcessCaptureFrame.
    queue_cv_.wait(lock, [this] { return !capture_thread_.joinable() || (queue_.empty() && !queue_busy_); });
}

void SpeechExcitation::Reset()
{
    ZUV_RTC_LOG(Info, "Reset:  in.");
    // The microphone stays muted after a reset, so the caller has to unmute it before local speech
    // counts again.
    set_localMicrophone_Mute(true);
    ClearRemoteSsrcs();
    ZUV_RTC_LOG(Info, "reset_speecher:  in.");
    std::lock_guard lock(mutex_);
    remote_selected_ssrc_ = kNone;
    final_ssrc_ = kNone;
}

void SpeechExcitation::set_localMicrophone_Mute(bool mute)
{
    std::lock_guard lock(mutex_);
    // Set only on a real change; it makes the judgement report the remote stream again even if
    // that stream is already the final one.
    if (mute != local_microphone_muted_) mute_changed_ = true;
    local_microphone_muted_ = mute;
    ZUV_RTC_LOG(Info, "set_localMicrophone_Mute: localMicrophone is set to " << mute);
    if (mute) local_history_.Reset();
}

void SpeechExcitation::set_capture_thread_on_work(bool on)
{
    std::lock_guard lock(mutex_);
    capture_thread_on_work_ = on;
    ZUV_RTC_LOG(Info, "set_capture_thread_on_work: capture_thread_on_work_ is set to " << on);
    // Verdicts from before the stop must not count as recent speech when capture resumes.
    if (!on) local_history_.Reset();
}

// Values out of range leave the current window in place. The unit is 10 ms frames, so the default
// 200 spans 2 s; beyond the ring's 500 entries, sumLast would count some twice.
void SpeechExcitation::SetVadSumWindow(int n)
{
    std::lock_guard lock(mutex_);
    // A window of no frames compares nothing, and a negative one would be read as a huge count.
    if (n >= 1 && n <= vadsum_window_max_) vadsum_window_ = n;
}

// Pushes one verdict and one peak per call, muted or not, so both rings advance in step with time.
// The history is changed without locking here; the frame paths call this with mutex_ held.
void SpeechExcitation::VoiceIdentify(const AudioFrame& frame, SsrcHistory& h, std::uint32_t ssrc)
{
    if (frame.samples.empty()) {  // muted
        const int before = h.muted_frames++;
        // The 101st muted frame in a row clears the history. Reset sets idle, so this happens once
        // per muted stretch.
        if (before >= 100 && !h.idle) {
            h.Reset();
            ZUV_RTC_LOG(Info, "VoiceIdentify: SSrc:" << ssrc << " is muted and reset speechexcitation");
        }
        h.voice = 0;
        // A peak of 1 falls below the 0.001 bound in Volume and so reads as the quietest level,
        // 60.
        h.peak_ring.push(1);
        h.vad_ring.push(0);
        return;
    }
    h.muted_frames = 0;
    h.idle = false;
    h.frames_seen = std::min(h.frames_seen + 1, 32000);
    std::array<std::int16_t, 160> x;
    reduce(frame, x);
    int peak = 0;
    for (std::size_t i = 0; i < 159; ++i) peak = std::max(peak, std::abs(static_cast<int>(x[i])));
    int z = 0;
    for (std::size_t i = 1; i < 160; ++i) z += (x[i - 1] < 0) != (x[i] < 0);
    // Starting at 1 keeps the divisions and logarithms below defined for a frame of zeros.
    float energy = 1;
    for (const auto v : x) energy += static_cast<float>(v) * static_cast<float>(v);
    h.energy_ring.push(energy);
    // The magnitude of -32768 is 32768, which does not fit the ring's 16-bit entries.
    h.peak_ring.push(static_cast<std::int16_t>(std::min(peak, 32767)));
    const double recent = h.energy_ring.sumLast(10);
    double older = 0;
    // The push has moved the write position, so these entries lie 30 to 38 frames back, to be
    // compared with the newest ten.
    for (std::size_t k = 1; k <= 9; ++k) older += h.energy_ring.fromOldest(k);
    // The first 40 frames fill energy_ring and learn the noise level, and their verdict is 0. With
    // energies of 1000 and then 2000, the noise goes from 1000 to 0.3 * 1000 + 0.7 * 2000 = 1700.
    if (h.frames_seen <= 40) {
        const double p = h.frames_seen == 1 ? energy : h.noise_energy;
        h.noise_energy = static_cast<float>(0.3 * p + 0.7 * energy);
        h.snr_db = energy / h.noise_energy;
        h.vad_ring.push(0);
        return;
    }
    const double ratio = (recent + 0.0001) / (older + 0.0001);
    const float q = static_cast<float>(10 * std::log10(energy / h.noise_energy));
    // Rises are taken at once, while falls close 30% of the gap per frame, so a short dip does not
    // end a word: from 40 with q at 20, the value becomes 34.
    if (q < h.snr_db)
        h.snr_db += 0.3f * (q - h.snr_db);
    else
        h.snr_db = q;
    h.energy_ratio_db = static_cast<float>(10 * std::log10(ratio));
    h.zero_crossings = z;
    // voice is a latch. Once set by a strong onset it holds through weaker frames, so one at an
    // SNR of 15 still counts as voice, until the test below clears it.
    if (((z >= 6 && z <= 19) || z >= 86) && (h.snr_db > 30 || h.energy_ratio_db > 20)) {
        h.voice = 1;
        h.silent_frames = 0;
    }
    std::int16_t verdict;
    // Runs after the onset test and therefore wins when both apply. A ratio under 0.003 means the
    // energy has dropped by more than 25 dB.
    if (h.snr_db < 10 || ratio < 0.003) {
        h.voice = 0;
        ++h.silent_frames;
        verdict = 0;
    } else {
        verdict = static_cast<std::int16_t>(h.voice);
    }
    h.vad_ring.push(verdict);
    // The noise level adapts after the verdict, so a frame is judged against earlier noise. The
    // two conditions keep loud speech from being learned as noise.
    if (h.silent_frames > 20 || (peak >= 6 && peak <= 39)) {
        // More than ten times the noise raises it by 0.1% per frame, a smaller excess closes 1% of
        // the gap, and a quieter frame closes 10%.
        if (0.1 * energy > static_cast<double>(h.noise_energy))
            h.noise_energy *= 1.001f;
        else if (energy > h.noise_energy)
            h.noise_energy += 0.01f * (energy - h.noise_energy);
        else
            h.noise_energy += 0.1f * (energy - h.noise_energy);
        // Without this bound, digital silence would pull the noise down towards 1, and a faint
        // frame of energy 1001 would then show an SNR of 30 dB.
        h.noise_energy = std::max(h.noise_energy, 1073.0f);
    }
}

// Verdicts are 0 or 1, so the sums count voiced frames. Enabling takes 31 in the last second and
// 71 in the last two, disabling fewer than 10 in the last second; between these the state holds,
// which prevents flicker.
void SpeechExcitation::UpdateTargetSsrc(SsrcHistory& h, std::uint32_t ssrc)
{
    const double s1 = h.vad_ring.sumLast(100);
    if (s1 < 10) {
        if (h.enabled) {
            // A refused call leaves enabled set, so it is repeated on the next update.
            h.enabled = !table()->DisableSpeecher(ssrc);
            ZUV_RTC_LOG(Verbose, "UpdateTargetSsrc: SsrcHistory disable: "
                                     << ssrc << ". 1s vadsum:" << s1 << ", return_states: " << h.enabled);
        }
        return;
    }
    const double s2 = h.vad_ring.sumLast(200);
    if (s2 >= 71 && s1 >= 31 && !h.enabled) {
        h.enabled = table()->EnableSpeecher(ssrc, h.Volume(peak_window_));
        h.volume_tick = 0;
        if (!h.enabled) return;
    }
    if (!h.enabled) return;
    // While the stream is enabled, the volume goes out every 20 updates, about 200 ms.
    h.volume_tick = (h.volume_tick + 1) % 20;
    if (h.volume_tick == 0) {
        const std::uint16_t volume = h.Volume(peak_window_);
        ZUV_RTC_LOG(Verbose, "UpdateTargetSsrc: UpdateVolume current ssrc:" << ssrc << ". Volume:" << volume
                                                                            << ", vadsum: " << s1);
        table()->UpdateVolume(ssrc, volume);
    }
}

void SpeechExcitation::ProcessCaptureFrame(const AudioFrame& frame)
{
    if (capture_thread_.joinable()) {
        {
            // The queue stores its own copy, since the caller's frame need not outlive this call.
            std::lock_guard lock(queue_mutex_);
            queue_.push_back(frame);
        }
        queue_cv_.notify_one();
        return;
    }
    ProcessLocalFrame(frame);
    LocalRemoteSpeechJudgement();
}

void SpeechExcitation::ProcessLocalFrame(const AudioFrame& frame)
{
    AudioFrame copy = frame;
    std::lock_guard lock(mutex_);
    capture_thread_on_work_ = true;
    // Zeros keep the frame's length, so it is analysed as silence instead of taking the
    // empty-frame branch. The flag is read at this point, so frames queued before a mute are
    // silenced too.
    if (local_microphone_muted_) std::fill(copy.samples.begin(), copy.samples.end(), 0);
    local_history_.frames_since_check += 1;
    VoiceIdentify(copy, local_history_, local_ssrc_);
    UpdateTargetSsrc(local_history_, local_ssrc_);
}

std::uint32_t SpeechExcitation::ProcessRenderFrames(const std::vector<std::uint32_t>& ssrcs,
                                                    const std::vector<AudioFrame>& frames)
{
    const std::vector<std::uint32_t> s = ssrcs;
    // Frames beyond the number of ssrcs have no stream to belong to and are dropped.
    std::vector<AudioFrame> f(
        frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames.size(), s.size())));
    UpdateRemoteState(s, f);
    LocalRemoteSpeechJudgement();
    return remote_selected_ssrc();
}

std::uint32_t SpeechExcitation::UpdateRemoteState(const std::vector<std::uint32_t>& ssrcs,
                                                  const std::vector<AudioFrame>& frames)
{
    std::lock_guard lock(mutex_);
    if (remote_selected_ssrc_ == kNone && !ssrcs.empty()) {
        ZUV_RTC_LOG(Info, "UpdateRemoteState: remote_selected_ssrc_ inited");
        remote_selected_ssrc_ = ssrcs.front();
        // A lone first stream is reported at once, without waiting for speech. final_ssrc_ follows
        // only if the table accepts.
        if (ssrcs.size() == 1 && remote_selected_ssrc_ != final_ssrc_ &&
            table()->OnSpeecherChanged(remote_selected_ssrc_))
            final_ssrc_ = remote_selected_ssrc_;
    }
    for (std::size_t i = 0; i < ssrcs.size() && i < frames.size(); ++i) {
        const auto it = ssrc_histories_.find(ssrcs[i]);
        if (it != ssrc_histories_.end()) {
            VoiceIdentify(frames[i], *it->second, ssrcs[i]);
            it->second->missing_frames = 0;
            it->second->frames_since_check += 1;
        } else {
            // The first frame of a new stream only creates its history; analysis starts with the
            // next one.
            ssrc_histories_.emplace(ssrcs[i], std::make_unique<SsrcHistory>());
            ZUV_RTC_LOG(Info, "UpdateRemoteState: New remote ssrc added with:" << ssrcs[i]);
        }
    }
    const std::set<std::uint32_t> present(ssrcs.begin(), ssrcs.end());
    for (auto it = ssrc_histories_.begin(); it != ssrc_histories_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        SsrcHistory& h = *it->second;
        // Zeros age the old verdicts out, so an absent stream loses its speaking state and its
        // weight in the selection well before it is erased.
        h.missing_frames += 1;
        h.vad_ring.push(0);
        h.peak_ring.push(1);
        if (h.missing_frames >= 1001) {
            // The selection must not keep pointing at an erased stream, so it moves to the first
            // one present, or to kNone.
            if (it->first == remote_selected_ssrc_)
                remote_selected_ssrc_ = ssrcs.empty() ? kNone : ssrcs.front();
            if (h.enabled) {
                table()->DisableSpeecher(it->first);
                ZUV_RTC_LOG(
                    Info, "UpdateRemoteState: No packet received for 10 seconds. Ssrc disable:" << it->first);
            }
            it = ssrc_histories_.erase(it);
            continue;
        }
        ++it;
    }
    for (auto& [ssrc, h] : ssrc_histories_) UpdateTargetSsrc(*h, ssrc);
    return RemoteSsrcsScreenSwitchReport();
}

// Expects mutex_ to be held. With no history for the selected stream there is nothing to compare,
// and the selection stays.
std::uint32_t SpeechExcitation::RemoteSsrcsScreenSwitchReport()
{
    const auto sel = ssrc_histories_.find(remote_selected_ssrc_);
    if (sel == ssrc_histories_.end()) return remote_selected_ssrc_;
    const double w = vadsum_window_;
    const double d = sel->second->vad_ring.sumLast(static_cast<std::size_t>(vadsum_window_));
    double best = d;
    for (const auto& [ssrc, h] : ssrc_histories_) {
        if (ssrc == sel->first) continue;
        const double s = h->vad_ring.sumLast(static_cast<std::size_t>(vadsum_window_));
        // With a window of 200, a challenger must lead by more than 100 voiced frames and either
        // exceed 160 itself or face a selected stream below 40. So 131 against 30 switches, while
        // 155 against 50 does not.
        if ((s > dominance_ratio_ * w && s > d + margin_ratio_ * w) ||
            (s > d + margin_ratio_ * w && d < 0.2 * w)) {
            ZUV_RTC_LOG(Info, "RemoteSsrcsScreenSwitchReport: Remote part: ssrc changed from ssrc: "
                                  << remote_selected_ssrc_ << " to " << ssrc << ". VadSum: " << d << " vs "
                                  << s);
            // Challengers are measured against the original stream's d, and best keeps the
            // strongest of them. On a tie the lower ssrc stays, as the map is ordered.
            if (s > best) {
                remote_selected_ssrc_ = ssrc;
                best = s;
            }
        }
    }
    return remote_selected_ssrc_;
}

void SpeechExcitation::LocalRemoteSpeechJudgement()
{
    std::lock_guard lock(mutex_);
    const double w = vadsum_window_;
    const std::size_t n = static_cast<std::size_t>(vadsum_window_);
    const auto sel = ssrc_histories_.find(remote_selected_ssrc_);
    const double r = sel == ssrc_histories_.end() ? 0 : sel->second->vad_ring.sumLast(n);
    const double lc = local_history_.vad_ring.sumLast(n);
    // While muted, the selected remote stream becomes final without having to lead, provided it
    // has some voice in the window. If the table refuses, the checks below still run.
    if (local_microphone_muted_ && (final_ssrc_ != remote_selected_ssrc_ || mute_changed_)) {
        if (r == 0) {
            mute_changed_ = false;
            return;
        }
        if (table()->OnSpeecherChanged(remote_selected_ssrc_)) {
            final_ssrc_ = remote_selected_ssrc_;
            ZUV_RTC_LOG(
                Info,
                "LocalRemoteSpeechJudgement: Local muted, remote ssrc changed to remote ssrc. final_ssrc_:"
                    << final_ssrc_);
            mute_changed_ = false;
            return;
        }
    }
    // The same rule as for remote streams. As it requires a lead of half the window, the two sides
    // cannot both lead.
    const auto leads = [&](double a, double b) {
        return (a > dominance_ratio_ * w && a > b + margin_ratio_ * w) ||
               (a > b + margin_ratio_ * w && b < 0.2 * w);
    };
    if (leads(lc, r) && final_ssrc_ != local_ssrc_) {
        ZUV_RTC_LOG(Info, "LocalRemoteSpeechJudgement: Remote ssrc changed to local ssrc("
                              << r << " vs " << lc << "). Remote ssrc:" << remote_selected_ssrc_);
        // final_ssrc_ changes only when the table accepts, so a refused switch is tried again by a
        // later judgement if the lead still holds.
        if (table()->OnSpeecherChanged(local_ssrc_)) {
            final_ssrc_ = local_ssrc_;
            return;
        }
    }
    if (leads(r, lc) && final_ssrc_ == local_ssrc_) {
        ZUV_RTC_LOG(Info, "LocalRemoteSpeechJudgement: Local ssrc changed to remote ssrc("
                              << lc << " vs " << r << "). Remote ssrc:" << remote_selected_ssrc_);
        if (table()->OnSpeecherChanged(remote_selected_ssrc_)) {
            final_ssrc_ = remote_selected_ssrc_;
            return;
        }
    }
    // The final speaker is neither the microphone nor the selected stream, as after a switch
    // between remote streams, so it follows the selection without comparing speech. The kNone test
    // keeps the placeholder from being reported.
    if (final_ssrc_ != local_ssrc_ && final_ssrc_ != remote_selected_ssrc_ &&
        remote_selected_ssrc_ != kNone) {
        ZUV_RTC_LOG(Info, "LocalRemoteSpeechJudgement: Remote ssrc changed from remote ssrc:"
                              << final_ssrc_ << " to " << remote_selected_ssrc_);
        if (table()->OnSpeecherChanged(remote_selected_ssrc_)) final_ssrc_ = remote_selected_ssrc_;
    }
}

// Speaking streams are disabled before their histories go, because afterwards nothing here would
// know to end their alerts. final_ssrc_ is left alone; Reset clears it.
void SpeechExcitation::ClearRemoteSsrcs()
{
    std::lock_guard lock(mutex_);
    for (const auto& [ssrc, h] : ssrc_histories_) {
        if (h->enabled) {
            table()->DisableSpeecher(ssrc);
            ZUV_RTC_LOG(Info,
                        "ClearRemoteSsrcs: Playout is stopped ,speech excitation remote part all clear");
        }
    }
    ssrc_histories_.clear();
    remote_selected_ssrc_ = kNone;
}

bool SpeechExcitation::OpenLocalVoiceDumpFile(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // An earlier file is closed first, so a call that returns false leaves no file open.
    if (local_voice_dump_file_) std::fclose(local_voice_dump_file_);
    local_voice_dump_file_ = nullptr;
    if (!audio::ApmDataDumper::IsActivated()) {
        ZUV_RTC_LOG(Info, "OpenLocalVoiceDumpFile: dumping is off, no dump file");
        return false;
    }
    local_voice_dump_file_ = std::fopen(path.c_str(), "a+");
    return local_voice_dump_file_ != nullptr;
}

// Covers remote streams only. Each call also advances volume_tick of the enabled ones, so extra
// calls bring the next volume report forward.
void SpeechExcitation::UpdateAllTargetSsrcs()
{
    std::lock_guard lock(mutex_);
    for (auto& [ssrc, h] : ssrc_histories_) UpdateTargetSsrc(*h, ssrc);
}

void SpeechExcitation::RunWatchdogPass()
{
    std::lock_guard lock(mutex_);
    const auto check = [](SsrcHistory& h, std::uint32_t ssrc) {
        if (h.idle) return;
        // At 100 frames per second a running stream collects about 300 between passes 3 s apart;
        // 75 are enough to count as alive, and counting starts afresh.
        if (h.frames_since_check >= 75) {
            h.frames_since_check = 0;
            return;
        }
        h.Reset();
        table()->DisableSpeecher(ssrc);
        // Reset does not touch this flag, so it is cleared here to match the table.
        h.enabled = false;
    };
    for (auto& [ssrc, h] : ssrc_histories_) check(*h, ssrc);
    check(local_history_, local_ssrc_);
}

std::uint32_t SpeechExcitation::remote_selected_ssrc() const
{
    std::lock_guard lock(mutex_);
    return remote_selected_ssrc_;
}

std::uint32_t SpeechExcitation::final_ssrc() const
{
    std::lock_guard lock(mutex_);
    return final_ssrc_;
}

// Stays true for an absent stream until its 1001st missed update or ClearRemoteSsrcs.
bool SpeechExcitation::HasRemoteHistory(std::uint32_t ssrc) const
{
    std::lock_guard lock(mutex_);
    return ssrc_histories_.count(ssrc) != 0;
}

// The lock ends with this call, and the pointer dies when the stream's history is erased.
SsrcHistory* SpeechExcitation::RemoteHistoryForTesting(std::uint32_t ssrc)
{
    std::lock_guard lock(mutex_);
    const auto it = ssrc_histories_.find(ssrc);
    return it == ssrc_histories_.end() ? nullptr : it->second.get();
}

}  // namespace zuv::rtc
