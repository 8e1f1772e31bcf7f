#pragma once

#include <cstdint>
#include <vector>

namespace zuv::media {

// One block of interleaved 16-bit PCM, normally 10 ms. Plain value; any thread.
struct AudioFrame {
    int sampleRate = 48000;
    int channels = 1;
    int samplesPerChannel = 480;
    // Capture (or receive) time on the steady clock, microseconds; 0 when unknown.
    std::int64_t timestampUs = 0;
    // RTP timestamp of a received frame; 0 for local frames.
    std::uint32_t rtpTimestamp = 0;
    std::vector<std::int16_t> samples;  // samplesPerChannel * channels

    static AudioFrame silence(int sampleRate, int channels, int samplesPerChannel);
    // Audio level as RFC 6464 -dBov (0 loudest, 127 silence).
    int levelDbov() const;
    // Root mean square on the 16-bit scale.
    double rms() const;
};

}  // namespace zuv::media
