#pragma once

// The playout gate's ears: a voice-activity detector giving, per 10 ms chunk, its RMS and a
// speech probability, and the loudness histogram that sums them over a window of chunks.
//
// Speech is told from music by its syllable rhythm: the chunk energy of speech rises and falls
// by many decibels several times a second, while sustained music stays within a few decibels.
// The probability grows with the spread (standard deviation, dB) of the chunk energies over
// the last 300 ms; chunks below the silence floor count nothing. Thresholds measured on
// espeak-ng speech against sox-made chords (docs/audio-speech-gate.md).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuv::rtc::audio {

class VoiceActivityDetector {
public:
    struct Chunk {
        double rms = 0;          // 16-bit scale
        double probability = 0;  // 0..1
    };
    static constexpr double kSilenceRms = 100;     // about -50 dBFS
    static constexpr double kSpreadFloorDb = 4.0;  // at or below: no speech
    static constexpr double kSpreadFullDb = 8.0;   // at or above: certainly speech
    static constexpr std::size_t kHistory = 30;    // chunks, 300 ms

    // mono samples at rate; one chunk per full 10 ms.
    std::vector<Chunk> Process(const std::int16_t* mono, std::size_t samples, int rate);

private:
    std::array<double, kHistory> m_db{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

class AgcLoudnessHistogram {
public:
    explicit AgcLoudnessHistogram(std::size_t window) : m_window(window), m_values(window, 0.0) {}
    void Update(double rms, double speechProbability);
    // Speech-weighted loud chunks in the window.
    double AudioContent() const { return m_sum; }

private:
    std::size_t m_window;
    std::vector<double> m_values;
    std::size_t m_next = 0;
    double m_sum = 0;
};

}  // namespace zuv::rtc::audio
