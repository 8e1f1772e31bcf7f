#pragma once

// Removes hum, rumble and DC below the voice band from the lowest 16 kHz band: a second-order
// Butterworth high-pass (bilinear transform), one state per channel. 100 Hz takes 50 Hz hum
// down by about 12 dB and leaves 200 Hz within 0.3 dB (docs/audio-processing.md).

#include <array>
#include <cstddef>
#include <vector>

namespace zuv::audio {

class HighPassFilter {
public:
    static constexpr double kCutoffHz = 100.0;
    static constexpr int kSampleRateHz = 16000;

    explicit HighPassFilter(size_t num_channels);
    // In place, `length` samples of `channel`.
    void Process(size_t channel, float* samples, size_t length);
    void Reset();

private:
    std::array<double, 3> b_{};
    std::array<double, 2> a_{};
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::vector<State> state_;
};

}  // namespace zuv::audio
