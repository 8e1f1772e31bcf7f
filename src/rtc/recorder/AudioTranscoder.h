#pragma once

#include "RecorderTypes.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zuv::recorder {

std::string AudioStreamName(int segment);  // audio_stream_<segment>.pcm
std::string AudioInfoName(int segment);    // audio_info_<segment>.bin

struct AudioPacketPlan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t duration = 0;
    std::int64_t pcm_frames = 0;
    std::int64_t media_begin = 0;
    std::int64_t media_end = 0;
    std::int64_t file_offset = 0;
    std::int64_t zero_frames = 0;
};

struct AudioSegmentPlan {
    int segment = 0;
    std::vector<AudioPacketPlan> packets;
    std::int64_t total_frames = 0;
    // Its files did not open when planned (the audio recorder's start failed): no sound.
    bool no_files = false;
};

// Reads a recording's audio files back as consecutive 1024-sample frames on the segment's
// pause-free media timeline, silence where nothing was recorded. One transcoding thread.
class AudioTranscoder {
public:
    static constexpr int kFrameSamples = 1024;
    // Longer than any segment a recorder writes: times further apart are damage.
    static constexpr std::int64_t kMaxSegmentMs = 31LL * 24 * 3600 * 1000;

    AudioTranscoder() = default;
    ~AudioTranscoder() { Close(); }
    AudioTranscoder(const AudioTranscoder&) = delete;
    AudioTranscoder& operator=(const AudioTranscoder&) = delete;

    void Reset(const std::string& tmp_path);
    void Close();
    void Clear();

    int fopenAudioTmpFile(int segment);
    int fopenOnlyAudioFile(const std::string& name);
    std::int64_t TranscodeAudioFileInfoPrepare(const std::vector<SegmentTimes>& segments);
    std::int64_t PrepareFrames(std::vector<SegmentTimes> segments);
    int OpenAudioFilewithOffset(int segment);
    // Samples handed out (channels × samples values written), 0 at the end, -1 without a file.
    int ReadAudioFrame(std::int16_t* buffer, int channels, int samples, std::int64_t* total_out);
    int ReadOnlyAudio(std::int16_t* buffer, int samples, std::int64_t* total_out);

    const std::map<int, AudioSegmentPlan>& plans() const { return m_plans; }

    // The wall-clock span a segment's audio files hold: the first packet's start to the end
    // of the last (a packet never closed lasts as long as its samples). False when they hold
    // no samples.
    static bool RecordedSpan(const std::string& folder, int segment, std::int64_t* first, std::int64_t* last);

private:
    void EnterPacket(std::size_t index);

    FILE* m_pcm = nullptr;
    FILE* m_info = nullptr;
    std::string m_folder;
    std::map<int, AudioSegmentPlan> m_plans;
    int m_segment = 0;
    std::size_t m_packet = 0;
    std::size_t m_nextPacket = 0;
    std::int64_t m_handedOut = 0;
    std::int64_t m_packetFrames = 0;
    std::int64_t m_zeroFrames = 0;
    std::int64_t m_samplesTotal = 0;
};

}  // namespace zuv::recorder
