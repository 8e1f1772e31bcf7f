#include "AudioRecorder.h"

#include "AudioTranscoder.h"
#include "RecorderUtils.h"
#include "platform/webrtc/WebRtcLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>

#include <unistd.h>

namespace zuv::recorder {

namespace {
constexpr auto kDrainBound = std::chrono::seconds(10);
// A packet is timed as 10 ms per frame from its start. When its frames fall behind the clock
// (the feed stalled, samples lost before they reached us) and stay behind for a second, the
// missing time is written as silence where the feed stopped, before the frames that came after
// it, so that the sound holds the time recorded and keeps step with the pictures. A shortfall
// that a burst of late frames makes up is not one; jitter of a few frames is left alone. Frames
// that run ahead of the clock are dropped, from the packet's first frame on: they were waiting
// somewhere (a feed stalled as the recording started, or frames whose silence was written) and
// would put every later frame behind the pictures and past the stop.
constexpr std::int64_t kSlackFrames = 5;
constexpr std::int64_t kShortfallWindowMs = 1000;
// Further behind than this is a step of the wall clock, not a late thread: a new packet.
constexpr std::int64_t kMaxPadFrames = 6000;
}

// A fixed ring of 16-bit samples; a full ring drops what does not fit.
class AudioRecorder::Ring {
public:
    explicit Ring(std::size_t capacity) : m_buf(capacity) {}
    void write(const std::int16_t* s, std::size_t n)
    {
        for (std::size_t i = 0; i < n && m_size < m_buf.size(); ++i) {
            m_buf[(m_head + m_size) % m_buf.size()] = s[i];
            ++m_size;
        }
    }
    std::size_t read(std::int16_t* out, std::size_t n)
    {
        const std::size_t k = std::min(n, m_size);
        for (std::size_t i = 0; i < k; ++i) out[i] = m_buf[(m_head + i) % m_buf.size()];
        m_head = (m_head + k) % m_buf.size();
        m_size -= k;
        return k;
    }
    std::size_t size() const { return m_size; }
    void clear() { m_head = m_size = 0; }

private:
    std::vector<std::int16_t> m_buf;
    std::size_t m_head = 0, m_size = 0;
};

AudioRecorder::AudioRecorder()
    : m_captureRing(std::make_unique<Ring>(9600)), m_playoutRing(std::make_unique<Ring>(9600)),
      m_now(WallClockMs), m_queue(std::make_unique<platform::SerialQueue>("audio_recorder"))
{
}

AudioRecorder::~AudioRecorder()
{
    if (m_queue) m_queue->shutdown();
    CloseFiles();
}

void AudioRecorder::SetWriteFailureHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_writeMutex);
    m_onWriteFailure = std::move(handler);
}

void AudioRecorder::CloseFiles()
{
    std::lock_guard lock(m_writeMutex);
    CloseFile(&m_pcm);
    CloseFile(&m_info);
}

int AudioRecorder::Start(const std::string& tmp_file_path, int segment)
{
    CloseFiles();
    m_folder = tmp_file_path;
    const std::string pcmPath = m_folder + AudioStreamName(segment);
    const std::string infoPath = m_folder + AudioInfoName(segment);
    {
        std::lock_guard lock(m_writeMutex);
        m_pcm = std::fopen(pcmPath.c_str(), "ab+");
        if (!m_pcm) {
            ZUV_RTC_LOG(Info, "AudioRecorder::Start: failed to open file: " << pcmPath);
            return -1;
        }
        m_info = std::fopen(infoPath.c_str(), "ab+");
        if (!m_info) {
            ZUV_RTC_LOG(Info, "AudioRecorder::Start: failed to open file: " << infoPath);
            CloseFile(&m_pcm);
            return -1;
        }
        m_framesSaved = 0;
        m_writeFailed = false;
    }
    {
        std::lock_guard lock(m_writableMutex);
        m_writable = true;
    }
    {
        std::lock_guard lock(m_packetMutex);
        m_newPacket = true;
    }
    m_segment = segment;
    m_state = 0;
    return 0;
}

int AudioRecorder::Stop()
{
    const int was = m_state.exchange(2);
    if (was == 0) {
        SetWritable(false);
        std::lock_guard lock(m_packetMutex);
        if (!m_newPacket) ClosePacket();
        m_newPacket = true;
    }
    DrainWrites();
    CloseFiles();
    return 0;
}

int AudioRecorder::Pause()
{
    const int was = m_state.exchange(1);
    if (was != 0) return 0;
    SetWritable(false);
    std::lock_guard lock(m_packetMutex);
    if (!m_newPacket) ClosePacket();
    m_newPacket = true;
    return 0;
}

void AudioRecorder::SetWritable(bool writable)
{
    // Under the save lock: a frame that saw the old value has been queued by now, so none
    // reaches the files after the packet it belongs to was closed.
    std::lock_guard save(m_saveMutex);
    std::lock_guard lock(m_writableMutex);
    m_writable = writable;
}

int AudioRecorder::Resume()
{
    SetWritable(true);
    {
        std::lock_guard lock(m_packetMutex);
        m_newPacket = true;
    }
    m_state = 0;
    return 0;
}

int AudioRecorder::Reset()
{
    m_state = 2;
    SetWritable(false);
    DrainWrites();
    CloseFiles();
    m_folder.clear();
    {
        std::lock_guard lock(m_playoutMutex);
        m_playoutRing->clear();
        m_playoutActive = false;
    }
    {
        std::lock_guard lock(m_captureMutex);
        m_captureRing->clear();
        // The microphone's state stays: the engine tells it only when it changes, and a
        // microphone muted through its publication goes on capturing.
        m_captureActive = false;
    }
    m_segment = 0;
    {
        std::lock_guard lock(m_packetMutex);
        m_newPacket = true;
        m_gapOpen = false;
    }
    m_queue->postSync([this] {
        std::lock_guard lock(m_writeMutex);
        m_holding = false;
        m_held.clear();
        m_framesSaved = 0;
        m_packetOpen = false;
        m_packetStarts.clear();
        m_packetFrames.clear();
    });
    return 0;
}

void AudioRecorder::SetLocalMicrophoneMuted(bool muted)
{
    ZUV_RTC_LOG(Info, "New microphone mute status:" << (muted ? 1 : 0));
    std::lock_guard lock(m_captureMutex);
    m_micMuted = muted;
}

bool AudioRecorder::DrainWrites()
{
    if (m_queue->isCurrent()) return true;
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!m_queue->post([done] { done->set_value(); })) return true;
    if (future.wait_for(kDrainBound) != std::future_status::ready) {
        ZUV_RTC_LOG(Error, "AudioRecorder: queued writes still pending after " << kDrainBound.count() << " s");
        return false;
    }
    return true;
}

void AudioRecorder::ReportWriteFailure(const char* what)
{
    if (m_writeFailed.exchange(true)) return;
    ZUV_RTC_LOG(Error, "AudioRecorder: " << what << " failed: " << std::strerror(errno));
    if (m_onWriteFailure) m_onWriteFailure();
}

bool AudioRecorder::BeginPacketIfNew()
{
    std::lock_guard lock(m_packetMutex);
    // A pause or stop may have closed the packet since this frame looked at the state: the
    // frame is dropped rather than opening a packet that nothing would close.
    if (m_state != 0) return false;
    const std::int64_t now = m_now();
    if (m_newPacket)
        StartPacket(now);
    else if (!KeepTime(now))
        return false;
    ++m_framesQueued;
    return true;
}

bool AudioRecorder::KeepTime(std::int64_t now)
{
    const std::int64_t shortBy = (now - m_packetStart) / 10 - m_framesQueued;
    if (shortBy > kMaxPadFrames) {
        ZUV_RTC_LOG(Warning, "AudioRecorder: the clock went " << shortBy * 10 << " ms ahead; a new packet");
        ClosePacket();
        StartPacket(now);
        return true;
    }
    if (shortBy < -kSlackFrames) return false;
    if (!m_gapOpen) {
        if (shortBy <= kSlackFrames) return true;
        // The feed stopped before this frame: it and those after it wait on the writer until a
        // second tells whether they make the time up, so that any silence goes before them.
        m_gapOpen = true;
        m_windowStart = now;
        m_leastShort = shortBy;
        m_queue->post([this] {
            std::lock_guard lock(m_writeMutex);
            m_holding = true;
        });
        return true;
    }
    m_leastShort = std::min(m_leastShort, shortBy);
    if (now - m_windowStart < kShortfallWindowMs && now >= m_windowStart) return true;
    ReleaseHeld();
    return true;
}

void AudioRecorder::ReleaseHeld()
{
    if (!m_gapOpen) return;
    m_gapOpen = false;
    // The silence is written past the hold, the held frames after it.
    if (m_leastShort > kSlackFrames) PadSilence(m_leastShort);
    m_queue->post([this] {
        std::lock_guard lock(m_writeMutex);
        m_holding = false;
        for (const std::vector<std::int16_t>& frame : m_held) WriteFrame(frame);
        m_held.clear();
    });
}

void AudioRecorder::PadSilence(std::int64_t frames)
{
    ZUV_RTC_LOG(Warning, "AudioRecorder: " << frames * 10 << " ms of audio did not come in time; silence written");
    m_framesQueued += frames;
    m_queue->post([this, frames] {
        static const std::vector<std::int16_t> silence(kFrameSamples, 0);
        std::lock_guard lock(m_writeMutex);
        for (std::int64_t k = 0; k < frames && WriteFrame(silence); ++k) {
        }
    });
}

void AudioRecorder::StartPacket(std::int64_t time)
{
    m_newPacket = false;
    m_packetStart = time;
    m_framesQueued = 0;
    m_gapOpen = false;
    const int segment = m_segment;
    m_queue->post([this, time, segment] {
        std::lock_guard lock(m_writeMutex);
        m_packetStarts[segment].push_back(time);
        m_packetOpen = true;
        if (!m_info || m_writeFailed) return;
        if (!WriteAll(m_info, &time, sizeof time) || !FlushChecked(m_info)) ReportWriteFailure("write audio info");
    });
}

void AudioRecorder::ClosePacket()
{
    // Frames held after a gap go first, the silence of the gap before them; then up to the close,
    // what did not come by now is silence.
    ReleaseHeld();
    const std::int64_t shortBy = (m_now() - m_packetStart) / 10 - m_framesQueued;
    if (shortBy > kSlackFrames && shortBy <= kMaxPadFrames) PadSilence(shortBy);
    m_newPacket = true;
    const int segment = m_segment;
    // On the queue, after the packet's queued frames: the counts are exact.
    m_queue->post([this, segment] {
        std::lock_guard lock(m_writeMutex);
        auto& starts = m_packetStarts[segment];
        auto& counts = m_packetFrames[segment];
        counts.push_back(m_framesSaved);
        ZUV_RTC_LOG(Info, " Packetsize:" << counts.size() << "   StartTime Size: " << starts.size());
        ZUV_RTC_LOG(Info, " FrameSavedCount: " << m_framesSaved);
        if (starts.size() != counts.size())
            ZUV_RTC_LOG(Error, "Audio Record PacketSize is not match with StartTime, Info Saved Error");
        const std::int64_t duration = 10 * counts.back();
        const std::int64_t end = (starts.empty() ? 0 : starts.back()) + duration;
        m_framesSaved = 0;
        m_packetOpen = false;
        if (!m_info || m_writeFailed) return;
        if (!WriteAll(m_info, &end, sizeof end) || !WriteAll(m_info, &duration, sizeof duration) ||
            !FlushChecked(m_info))
            ReportWriteFailure("write audio info");
    });
    {
        std::lock_guard lock(m_captureMutex);
        m_captureRing->clear();
    }
    std::lock_guard lock(m_playoutMutex);
    m_playoutRing->clear();
}

void AudioRecorder::Save(const std::int16_t* samples)
{
    std::lock_guard lock(m_saveMutex);
    {
        std::lock_guard w(m_writableMutex);
        if (!m_writable) return;
    }
    auto frame = std::make_shared<std::vector<std::int16_t>>(samples, samples + kFrameSamples);
    m_queue->post([this, frame] { WriteFrameTask(frame); });
}

void AudioRecorder::WriteFrameTask(std::shared_ptr<std::vector<std::int16_t>> frame)
{
    std::lock_guard lock(m_writeMutex);
    if (!frame) return;
    if (m_holding)
        m_held.push_back(std::move(*frame));
    else
        WriteFrame(*frame);
}

bool AudioRecorder::WriteFrame(const std::vector<std::int16_t>& frame)
{
    // Every sample of the file must be counted in a packet for the reader to place it: a frame
    // that comes between a close and the next start (one that saw a resume before its packet
    // began, and a stop may follow with no packet at all) is left out.
    if (!m_pcm || m_writeFailed || !m_packetOpen) return false;
    const long good = std::ftell(m_pcm);
    if (!WriteAll(m_pcm, frame.data(), frame.size() * sizeof(std::int16_t)) || !FlushChecked(m_pcm)) {
        // A part of a frame would shift every later sample: cut the file back to whole frames.
        std::clearerr(m_pcm);
        if (good >= 0 && ::ftruncate(::fileno(m_pcm), good) == 0) std::fseek(m_pcm, good, SEEK_SET);
        ReportWriteFailure("write audio samples");
        return false;
    }
    ++m_framesSaved;
    return true;
}

namespace {

// Mono 480 samples from a 10 ms frame at a rate below 48 kHz (linear interpolation).
void ResampleTo480(const RecorderAudioFrame& f, std::int16_t* out)
{
    const int n = f.samples_per_channel;
    const int ch = std::max(1, f.channels);
    auto mono = [&](int i) {
        int sum = 0;
        for (int c = 0; c < ch; ++c) sum += f.data[i * ch + c];
        return static_cast<double>(sum) / ch;
    };
    for (int i = 0; i < AudioRecorder::kFrameSamples; ++i) {
        const double pos = static_cast<double>(i) * n / AudioRecorder::kFrameSamples;
        const int a = std::min(static_cast<int>(pos), n - 1);
        const int b = std::min(a + 1, n - 1);
        const double t = pos - a;
        out[i] = static_cast<std::int16_t>(mono(a) * (1 - t) + mono(b) * t);
    }
}

}  // namespace

void AudioRecorder::RecordCapureAudioData(const RecorderAudioFrame& f)
{
    if (m_state != 0) return;
    bool muted;
    {
        std::lock_guard lock(m_captureMutex);
        muted = m_micMuted;
    }
    if (!BeginPacketIfNew()) return;
    std::int16_t samples[kFrameSamples] = {};
    if (!muted && f.data && f.samples_per_channel >= kFrameSamples) {
        const int ch = std::max(1, f.channels);
        const int step = static_cast<std::int16_t>(ch * (f.samples_per_channel / kFrameSamples));
        for (int i = 0; i < kFrameSamples; ++i) samples[i] = f.data[i * step];
    } else if (!muted) {
        ZUV_RTC_LOG(Warning, "Current samples_per_channel is low than RECORD_AUDIO_SAMPLE. Set local capture data to "
                             "zero.");
    }
    {
        std::lock_guard lock(m_captureMutex);
        m_captureActive = true;
        m_captureRing->write(samples, kFrameSamples);
        m_captureRing->read(samples, kFrameSamples);
    }
    {
        std::lock_guard lock(m_playoutMutex);
        std::int16_t remote[kFrameSamples] = {};
        const std::size_t got = m_playoutRing->read(remote, kFrameSamples);
        for (std::size_t i = 0; i < got; ++i)
            samples[i] = static_cast<std::int16_t>(std::clamp(samples[i] + remote[i], -32768, 32767));
    }
    Save(samples);
}

void AudioRecorder::RecordPlayoutAudioData(const RecorderAudioFrame& f)
{
    if (m_state != 0) return;
    std::int16_t samples[kFrameSamples] = {};
    const int ch = std::max(1, f.channels);
    if (f.data && f.samples_per_channel == kFrameSamples && ch == 1) {
        std::memcpy(samples, f.data, sizeof samples);
    } else if (f.data && f.samples_per_channel >= kFrameSamples) {
        const int step = ch * (f.samples_per_channel / kFrameSamples);
        const int total = f.samples_per_channel * ch;
        for (int i = 0; i < kFrameSamples; ++i) {
            const int j = i * step;
            const int next = j + 1 < total ? f.data[j + 1] : f.data[j];
            samples[i] = static_cast<std::int16_t>((f.data[j] + next) / 2);
        }
    } else if (f.data && f.samples_per_channel > 0) {
        // Mixes at 32 kHz and below are brought to 48 kHz instead of being recorded as silence.
        ResampleTo480(f, samples);
    }
    bool captureActive;
    {
        std::lock_guard lock(m_playoutMutex);
        m_playoutActive = true;
        m_playoutRing->write(samples, kFrameSamples);
    }
    {
        std::lock_guard lock(m_captureMutex);
        captureActive = m_captureActive;
    }
    if (captureActive) return;
    if (!BeginPacketIfNew()) return;
    {
        std::lock_guard lock(m_playoutMutex);
        std::int16_t out[kFrameSamples] = {};
        m_playoutRing->read(out, kFrameSamples);
        std::memcpy(samples, out, sizeof samples);
    }
    Save(samples);
}

void AudioRecorder::OnPlayoutStopped()
{
    {
        std::lock_guard lock(m_playoutMutex);
        m_playoutActive = false;
    }
    bool captureActive;
    {
        std::lock_guard lock(m_captureMutex);
        captureActive = m_captureActive;
    }
    std::lock_guard lock(m_packetMutex);
    if (m_state == 0 && !captureActive && !m_newPacket) ClosePacket();
}

void AudioRecorder::OnRecordingStopped()
{
    {
        std::lock_guard lock(m_captureMutex);
        m_captureActive = false;
    }
    bool playoutActive;
    {
        std::lock_guard lock(m_playoutMutex);
        playoutActive = m_playoutActive;
    }
    std::lock_guard lock(m_packetMutex);
    if (m_state == 0 && !playoutActive && !m_newPacket) ClosePacket();
}

}  // namespace zuv::recorder
