#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecorderTypes.h"

namespace zuv::media { struct VideoFrame; }

namespace zuv::recorder::test {

// The picture of index k at the given size.
using PictureSource = std::function<media::VideoFrame(int width, int height, int index)>;

// Access units of the moving-bar pattern (or of `picture`), encoded by the layer's OpenH264
// encoder (or its libvpx VP8 encoder) at `kbps`, as a call sends them.
class H264Source {
public:
    H264Source(int width, int height, bool vp8 = false, PictureSource picture = {}, int kbps = 500);
    ~H264Source();
    // The next access unit; key forces an IDR.
    std::vector<std::uint8_t> next(bool key, bool* isKey = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes a recording's temporary folder by hand: frame files, layouts, pause file and audio,
// with the times a test needs (the recorder itself takes them from the wall clock).
class RecordingFixture {
public:
    explicit RecordingFixture(std::string folder);
    // A segment record in the pause file.
    void segment(const VideoSummary& summary);
    // Frames of one stream at the given recording-clock times; index -1: single-stream files.
    void frames(int segment, int index, const std::string& stream_id, const std::vector<std::int64_t>& times,
                int width = 320, int height = 240, bool vp8 = false, const PictureSource& picture = {},
                int kbps = 500);
    void layout(int segment, const std::vector<RecordLayout>& layouts);
    // One packet of a 440 Hz tone from start for duration_ms; an open packet has only its
    // start written, as a recording cut off while it runs leaves it.
    void audio(int segment, std::int64_t start, std::int64_t duration_ms, bool closed = true);
    void rawPcm(const std::string& name, int seconds);
    void text(const std::string& name, const std::string& content);
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

struct StreamFacts {
    std::string codec;
    int sample_rate = 0;
    int channels = 0;
    std::int64_t bit_rate = 0;
    int width = 0;
    int height = 0;
    int packets = 0;
    std::int64_t first_pts = 0;
    double duration_s = 0;  // end of the last packet
    std::vector<double> pts_ms;
    std::vector<double> key_pts_ms;        // of the packets marked key
    std::vector<std::uint8_t> extradata;   // the codec's global header (avcC for H.264)
    int inband_parameter_sets = 0;         // H.264 SPS and PPS units inside the packets
};

struct MediaFacts {
    bool opened = false;
    double duration_s = 0;
    std::vector<StreamFacts> streams;
    const StreamFacts* video() const;
    const StreamFacts* audio() const;
};

// What ffprobe would say: container duration, streams and their packets.
MediaFacts Probe(const std::string& path);

// What "ffmpeg -v error" prints decoding the whole file (empty when it decodes cleanly).
std::string DecodeErrors(const std::string& path);

// The wall clock in milliseconds, as the recorder stamps segments and pauses.
std::int64_t WallMs();

// The luma plane of the first decoded video frame at or after at_ms.
std::vector<std::uint8_t> DecodeLumaAt(const std::string& path, double at_ms, int* width, int* height);

}  // namespace zuv::recorder::test
