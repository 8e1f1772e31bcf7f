#pragma once

// Acoustic feedback ("howling") on the microphone: strong narrow peaks far above their
// surroundings and their harmonics, in a spectrum concentrated in a few bands, holding as a
// phase-coherent tone over most of the last second. Works on the lowest 0-8 kHz band of each
// 10 ms capture frame (160 samples at 16 kHz); the verdict goes to CommonConfig.

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuv::audio {
class AudioBuffer;
}

namespace zuv::rtc::audio {

struct HowlingDetectorConfig {
    std::size_t band_width = 8;
    std::size_t band_start = 32;
    std::size_t band_end = 224;
    float harmonic_ratio_db = 33.0f;
    float peak_margin_db = 6.5f;
    std::size_t max_peaks = 6;
    bool low_frequency_check = false;
    // Types 0 and 2 take type 1's band layout and peak count, so band_width is never 0.
    static HowlingDetectorConfig ForType(int type);
};

class HowlingAnalyzer {
public:
    static constexpr std::size_t kBins = 257;
    static constexpr std::size_t kHistory = 100;
    using Spectrum = std::array<std::complex<float>, kBins>;

    explicit HowlingAnalyzer(const HowlingDetectorConfig& config);
    bool Analyze(const float* samples160, bool voice);

    struct Candidate {
        std::uint32_t bin = 0;
        float power = 0;
        bool passed = false;
    };
    const std::vector<Candidate>& candidates() const { return candidates_; }
    std::size_t spectrum_writes() const { return spectrum_writes_; }
    bool last_band_flag() const { return last_band_flag_; }

private:
    bool bandFlag() const;
    void findCandidates();
    bool lowFrequencyTest(std::uint32_t bin);
    double persistence(std::uint32_t bin) const;

    HowlingDetectorConfig config_;
    std::array<float, 480> samples_{};
    Spectrum spectrum_{};
    std::array<float, kBins> smoothed_power_{};
    std::array<float, kBins> power_{};
    std::array<std::uint8_t, kHistory> band_flags_{};
    std::size_t band_pos_ = 0;
    std::array<std::uint8_t, kHistory> low_flags_{};
    std::size_t low_pos_ = 0;
    std::vector<Spectrum> spectrum_history_;
    std::size_t spectrum_pos_ = 0;
    std::array<std::uint8_t, kHistory> decisions_{};
    std::size_t decision_pos_ = 0;
    std::vector<Candidate> candidates_;
    std::size_t spectrum_writes_ = 0;
    bool last_band_flag_ = false;
    static constexpr float kAbsoluteThreshold = 3.1623e8f;
    static constexpr float kAverageRatio = 43678.0f / 4096.0f;
};

class HowlingDetector {
public:
    HowlingDetector(int type, int sampleRate, std::size_t numProcChannels, std::size_t numOutChannels);
    // The frame's verdict; false without analysis while CommonConfig's switch is off.
    bool ProcessCapture(const zuv::audio::AudioBuffer& buffer, bool voice);
    // The same on the lowest band's 160 samples.
    bool ProcessBand(const float* samples160, bool voice);
    const HowlingAnalyzer& analyzer() const { return analyzer_; }

private:
    HowlingDetectorConfig config_;
    HowlingAnalyzer analyzer_;
};

}  // namespace zuv::rtc::audio
