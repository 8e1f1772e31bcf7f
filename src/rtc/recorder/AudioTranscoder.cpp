/*
 * Plans a segment's raw 48 kHz mono samples as 1024-sample frames from its packet list, then hands
 * those frames out in order. Planning stores for a packet how many silent frames go first, how
 * many are read and where in the sample file they begin. Reading seeks to that place and moves to
 * the next packet once the planned count is used up. Plan first, then open a segment, then read;
 * all steps share one pair of file handles, so one segment is open at a time.
 */
#include "AudioTranscoder.h"

#include "RecorderUtils.h"
#include "platform/webrtc/WebRtcLog.h"

#include <algorithm>
#include <cstring>

namespace zuv::recorder {

std::string AudioStreamName(int segment) { return "audio_stream_" + std::to_string(segment) + ".pcm"; }
std::string AudioInfoName(int segment) { return "audio_info_" + std::to_string(segment) + ".bin"; }

// The path is joined to the file names as it stands, so it must end with a separator.
void AudioTranscoder::Reset(const std::string& tmp_path)
{
    Close();
    m_folder = tmp_path;
    m_segment = 0;
    m_packet = 0;
    m_handedOut = m_packetFrames = m_zeroFrames = m_samplesTotal = 0;
    m_plans.clear();
}

void AudioTranscoder::Close()
{
    CloseFile(&m_pcm);
    CloseFile(&m_info);
}

void AudioTranscoder::Clear() { Reset(std::string()); }

// Opens both files or leaves neither open: a missing info file closes the sample file again.
int AudioTranscoder::fopenAudioTmpFile(int segment)
{
    Close();
    const std::string pcmPath = m_folder + AudioStreamName(segment);
    const std::string infoPath = m_folder + AudioInfoName(segment);
    m_pcm = std::fopen(pcmPath.c_str(), "rb");
    if (!m_pcm) {
        ZUV_RTC_LOG(Error, "failed to open pcm file to transcode " << pcmPath);
        return -1;
    }
    m_info = std::fopen(infoPath.c_str(), "rb");
    if (!m_info) {
        ZUV_RTC_LOG(Error, "failed to open pcm file to transcode " << infoPath);
        Close();
        return -1;
    }
    return 0;
}

int AudioTranscoder::fopenOnlyAudioFile(const std::string& name)
{
    Close();
    const std::string path = m_folder + name + ".pcm";
    m_pcm = std::fopen(path.c_str(), "rb");
    if (!m_pcm) {
        ZUV_RTC_LOG(Error, "fopenOnlyAudioFile failed to open pcm file to transcode " << path);
        return -1;
    }
    return 0;
}

namespace {

bool ReadWord(FILE* f, std::int64_t& word) { return std::fread(&word, sizeof word, 1, f) == 1; }

}  // namespace

std::int64_t AudioTranscoder::TranscodeAudioFileInfoPrepare(const std::vector<SegmentTimes>& segments)
{
    Close();
    m_plans.clear();
    std::int64_t total = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const int seg = static_cast<int>(i);
        // A deleted segment still gets an empty plan, so that plan keys stay 0 to n-1 and match
        // the segment numbers in the file names.
        if (segments[i].deleted) {
            m_plans.emplace(seg, AudioSegmentPlan{});
            m_plans[seg].segment = seg;
            continue;
        }
        // One segment without its sound files takes the sound of no other segment.
        if (fopenAudioTmpFile(seg) != 0) {
            ZUV_RTC_LOG(Error, "no audio files for record Index:" << seg << ": it has no sound");
            m_plans.emplace(seg, AudioSegmentPlan{seg, {}, 0, true});
            continue;
        }
        const std::int64_t pcmSize = FileBytes(m_pcm);
        const std::int64_t infoSize = FileBytes(m_info);
        ZUV_RTC_LOG(Info, "Total_Data_Size is: " << pcmSize / 2);
        AudioSegmentPlan plan;
        plan.segment = seg;
        // 2048 bytes are one frame of 1024 16-bit samples and 8 bytes are one packet word; with
        // less than either there is no frame to plan.
        if (pcmSize < 2048 || infoSize < 8) {
            ZUV_RTC_LOG(Info, "No data or info in audio file");
            m_plans.emplace(seg, plan);
            continue;
        }
        const SegmentTimes& t = segments[i];
        // Times a recorder cannot have written (a damaged pause file) would overflow the
        // sample arithmetic: such a segment has no audio.
        bool sane = t.time_start >= 0 && t.time_stop >= t.time_start && t.time_stop - t.time_start < kMaxSegmentMs;
        // Pauses must lie in order, not overlap, and stay inside the segment; lastEnd carries the
        // end of the previous one. The subtractions below rely on this to stay non-negative.
        std::int64_t lastEnd = t.time_start;
        for (const PauseInterval& p : t.pauses) {
            sane = sane && p.time_pause_start >= lastEnd && p.time_pause_end >= p.time_pause_start &&
                   p.time_pause_end <= t.time_stop;
            lastEnd = p.time_pause_end;
        }
        if (!sane) {
            ZUV_RTC_LOG(Error, "Audio Transcode Prepare, Info from Recorder is wrong");
            m_plans.emplace(seg, plan);
            continue;
        }
        // Active periods and where each begins on the pause-free media timeline.
        std::vector<std::int64_t> periodStart{t.time_start}, periodEnd, mediaStart{0};
        // For a segment from 1000 to 9000 ms paused from 3000 to 5000, the periods are 1000-3000
        // and 5000-9000, and they begin at 0 and 2000 ms of media time.
        std::int64_t paused = 0;
        for (std::size_t k = 0; k < t.pauses.size(); ++k) {
            const PauseInterval& p = t.pauses[k];
            periodEnd.push_back(p.time_pause_start);
            periodStart.push_back(p.time_pause_end);
            mediaStart.push_back(p.time_pause_start - t.time_start - paused);
            paused += p.time_pause_end - p.time_pause_start;
        }
        periodEnd.push_back(t.time_stop);
        if (periodStart.size() != mediaStart.size() || periodEnd.size() != mediaStart.size()) {
            ZUV_RTC_LOG(Error, "Audio Transcode Prepare, Info from Recorder is wrong");
            return -1;
        }
        // The lookup below needs the next period's start as an upper bound, so the stop time is
        // added as a last entry. When the stop falls on the last pause's end, the final period is
        // empty and its start already is that bound.
        const bool stoppedWhilePaused = !t.pauses.empty() && t.time_stop == t.pauses.back().time_pause_end;
        if (!stoppedWhilePaused) periodStart.push_back(t.time_stop);

        const std::int64_t words = infoSize / 8;
        std::int64_t consumed = 0, doneMs = 0, pcmPos = 0, framesOut = 0;
        int count = 0;
        while (consumed < words) {
            AudioPacketPlan pk;
            if (!ReadWord(m_info, pk.start)) break;
            // A closed packet is three words: start, end and duration. With 960000 bytes of
            // samples and 6000 ms in closed packets, an unclosed last one gets 10000 - 6000 = 4000
            // ms.
            if (words - consumed < 3) {
                // A packet that was never closed, or whose close was cut short (a full disk
                // took its duration word): its length is what the sample file holds.
                pk.duration = std::max<std::int64_t>(0, pcmSize / 96 - doneMs);
                pk.end = pk.start > INT64_MAX - pk.duration ? INT64_MAX : pk.start + pk.duration;
                consumed = words;
            } else {
                if (!ReadWord(m_info, pk.end) || !ReadWord(m_info, pk.duration)) break;
                // The end is start + duration as written; a duration the sample file cannot
                // hold is damage and is cut to what is there.
                pk.duration = std::clamp<std::int64_t>(pk.duration, 0, pcmSize / 96);
                pk.end = pk.start > INT64_MAX - pk.duration ? INT64_MAX : pk.start + pk.duration;
                doneMs += pk.duration;
                consumed += 3;
            }
            // periodStart.size() stands for not found. A packet outside all periods keeps zero
            // frames in its plan, but still goes in the list and has its samples stepped over.
            std::size_t found = periodStart.size();
            for (std::size_t k = 0; k + 1 < periodStart.size(); ++k) {
                if (periodStart[k] <= pk.start && pk.start < periodStart[k + 1]) {
                    found = k;
                    break;
                }
                ZUV_RTC_LOG(Info, "Not found Audio Data in Record Packet number: " << k);
            }
            if (found < periodStart.size()) {
                const std::size_t k = found;
                // Milliseconds become samples at 48 per ms. A packet starting 100 ms into an
                // unpaused segment has media_begin 4800, and with 1000 ms of sound media_end
                // 52800. The end is cut at the period's end, so sound running into a pause is left
                // out.
                pk.media_begin = (pk.start - periodStart[k] + mediaStart[k]) * 48;
                pk.media_end = (mediaStart[k] - periodStart[k] + std::min(periodEnd[k], pk.end)) * 48;
                // The first whole frame after the packet's start, but never one already handed
                // out: a packet that begins before the previous one ended (the wall clock stepped
                // back) loses its overlap instead of moving the timeline backwards.
                const std::int64_t startFrame = std::max(pk.media_begin / kFrameSamples + 1, framesOut);
                // In that example the start frame is 4800 / 1024 + 1 = 5, so five silent frames go
                // first and 52800 / 1024 - 5 = 46 are read. Frame 5 begins at sample 5120, which
                // is 320 samples into the packet: offset 640 bytes if the packet is the first in
                // the file.
                pk.zero_frames = startFrame - framesOut;
                pk.pcm_frames = std::max<std::int64_t>(0, pk.media_end / kFrameSamples - startFrame);
                pk.file_offset = (pcmPos + startFrame * kFrameSamples - pk.media_begin) * 2;
                framesOut = startFrame + pk.pcm_frames;
            }
            // Moved on even for a packet that got no frames, because its samples still lie in the
            // file before the next packet's.
            pcmPos += 48 * pk.duration;
            plan.packets.push_back(pk);
            ++count;
            ZUV_RTC_LOG(Info, "AudioPacke: " << count << " packetsize: " << pk.duration
                                             << " pcm file Offset Sample is:" << pk.file_offset / 2);
        }
        for (const AudioPacketPlan& pk : plan.packets) plan.total_frames += pk.zero_frames + pk.pcm_frames;
        ZUV_RTC_LOG(Info, "Current Record: " << seg << "  AudioPacketNumber is: " << count
                                             << "get info size is:" << plan.packets.size());
        total += plan.total_frames;
        m_plans.emplace(seg, std::move(plan));
    }
    Close();
    return total;
}

bool AudioTranscoder::RecordedSpan(const std::string& folder, int segment, std::int64_t* first, std::int64_t* last)
{
    AudioTranscoder reader;
    reader.m_folder = folder;
    if (reader.fopenAudioTmpFile(segment) != 0) return false;
    // 96 bytes a millisecond: 48 kHz, one channel of 16 bits.
    const std::int64_t pcmMs = FileBytes(reader.m_pcm) / 96;
    const std::int64_t words = FileBytes(reader.m_info) / 8;
    std::int64_t consumed = 0, doneMs = 0, begin = -1, end = -1;
    while (consumed < words && doneMs < pcmMs) {
        std::int64_t start = 0, stop = 0, duration = 0;
        // Negative starts are refused because begin uses -1 for none yet, and the upper limit
        // leaves room for adding a duration.
        if (!ReadWord(reader.m_info, start) || start < 0 || start > INT64_MAX - kMaxSegmentMs) break;
        if (words - consumed < 3) {
            duration = pcmMs - doneMs;
            consumed = words;
        } else {
            if (!ReadWord(reader.m_info, stop) || !ReadWord(reader.m_info, duration)) break;
            // Unlike in planning, the length is cut to what the earlier packets left, so the
            // durations never add up to more than the file holds.
            duration = std::clamp<std::int64_t>(duration, 0, pcmMs - doneMs);
            consumed += 3;
        }
        // A packet far from the first is damage, not a recording of a month.
        if (begin >= 0 && (start < begin || start - begin > kMaxSegmentMs)) break;
        if (begin < 0) begin = start;
        end = std::max(end, start + duration);
        doneMs += duration;
    }
    if (begin < 0 || end <= begin) return false;
    if (first) *first = begin;
    if (last) *last = end;
    return true;
}

std::int64_t AudioTranscoder::PrepareFrames(std::vector<SegmentTimes> segments)
{
    if (TranscodeAudioFileInfoPrepare(segments) < 0) return -1;
    std::int64_t total = 0;
    for (int i = 0; i < static_cast<int>(m_plans.size()); ++i) {
        auto it = m_plans.find(i);
        if (it != m_plans.end()) total += it->second.total_frames;
    }
    return total;
}

// The segment must have a plan with this index; both callers check that first. Silent frames read
// nothing from the file, so the position set here still holds when the first recorded frame is
// due.
void AudioTranscoder::EnterPacket(std::size_t index)
{
    const AudioPacketPlan& pk = m_plans[m_segment].packets[index];
    m_packet = index;
    m_nextPacket = index + 1;
    m_zeroFrames = pk.zero_frames;
    m_packetFrames = pk.zero_frames + pk.pcm_frames;
    m_handedOut = 0;
    std::fseek(m_pcm, static_cast<long>(pk.file_offset), SEEK_SET);
    ZUV_RTC_LOG(Info, "Transcode AudioPacket Index: " << index << "  ZeroFrameNum: " << m_zeroFrames
                                                      << "   FrameNum: " << m_packetFrames
                                                      << "File offset correspondMs is" << pk.file_offset / 96);
}

int AudioTranscoder::OpenAudioFilewithOffset(int segment)
{
    Close();
    if (fopenAudioTmpFile(segment) != 0) {
        // Planned without files: a segment without sound, whose pictures still convert.
        const auto planned = m_plans.find(segment);
        if (planned != m_plans.end() && planned->second.no_files) return 0;
        ZUV_RTC_LOG(Error, "failed to open audio recorded files");
        return -1;
    }
    m_segment = segment;
    m_packet = 0;
    m_handedOut = 0;
    m_samplesTotal = 0;
    m_packetFrames = m_zeroFrames = 0;
    // No next packet: unless EnterPacket replaces this, ReadAudioFrame returns 0 at once.
    m_nextPacket = SIZE_MAX;
    auto it = m_plans.find(segment);
    if (it == m_plans.end()) return 0;
    if (it->second.total_frames >= 1 && !it->second.packets.empty()) {
        EnterPacket(0);
    } else {
        ZUV_RTC_LOG(Info, "there is no audio data in record Index:" << segment);
    }
    return 0;
}

// The plan counts frames of kFrameSamples, and each frame handed out uses up one of them whatever
// samples is, so callers need to pass 1024. For two channels the buffer must hold twice samples.
int AudioTranscoder::ReadAudioFrame(std::int16_t* buffer, int channels, int samples, std::int64_t* total_out)
{
    if (!m_pcm || !buffer || samples <= 0) return -1;
    // Packets whose plan yields nothing are passed over.
    while (m_handedOut >= m_packetFrames) {
        auto it = m_plans.find(m_segment);
        if (it == m_plans.end() || m_nextPacket >= it->second.packets.size()) {
            ZUV_RTC_LOG(Info, "AudioPacket total number is :" << m_packet);
            return 0;
        }
        EnterPacket(m_nextPacket);
    }
    if (channels != 1 && channels != 2) {
        ZUV_RTC_LOG(Info, "Output Channel number error :" << channels);
        return 0;
    }
    int count = samples;
    // m_handedOut counts frames within this packet: the first m_zeroFrames are silence, the rest
    // come from the file. A short read returns the smaller count.
    if (m_handedOut >= m_zeroFrames) {
        count = static_cast<int>(std::fread(buffer, sizeof(std::int16_t), static_cast<std::size_t>(samples), m_pcm));
    } else {
        std::memset(buffer, 0, sizeof(std::int16_t) * static_cast<std::size_t>(samples));
    }
    if (channels == 2) {
        // Spread in place from the back, because going forwards would overwrite mono samples not
        // read yet: with two samples a and b, writing the first pair would put a over b.
        for (int i = count - 1; i >= 0; --i) {
            buffer[2 * i + 1] = buffer[i];
            buffer[2 * i] = buffer[i];
        }
    }
    m_samplesTotal += count;
    if (total_out) *total_out = m_samplesTotal;
    ++m_handedOut;
    return count;
}

// Returns 0 both at the end and without a file, unlike ReadAudioFrame.
int AudioTranscoder::ReadOnlyAudio(std::int16_t* buffer, int samples, std::int64_t* total_out)
{
    if (!m_pcm || !buffer || samples <= 0) return 0;
    const int count =
        static_cast<int>(std::fread(buffer, sizeof(std::int16_t), static_cast<std::size_t>(samples), m_pcm));
    m_samplesTotal += count;
    if (total_out) *total_out = m_samplesTotal;
    return count;
}

}  // namespace zuv::recorder
