#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zuv::audio {

// Rate, channel and sample-format conversion of interleaved PCM (libswresample). Not
// thread-safe; keeps the filter state between calls, so feed one stream through one object.
class SampleConverter {
public:
    enum class Format { S16, Float };

    SampleConverter();
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // False when the formats are unusable (channels outside 1..64, rates not positive).
    bool configure(int inRate, int inChannels, Format inFormat, int outRate, int outChannels,
                   Format outFormat);
    bool configured() const;
    // Converts inFrames frames; writes at most outCapacity frames and answers their number
    // (-1 on failure). Input beyond the capacity stays buffered for the next call.
    int convert(const void* in, int inFrames, void* out, int outCapacity);
    // Frames that convert() may produce for inFrames more input frames.
    int maxOutput(int inFrames) const;
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zuv::audio
