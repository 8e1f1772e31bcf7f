#pragma once

// Stationary-noise suppression on the split bands of a 10 ms frame. The lowest 16 kHz band is
// analysed in 320-sample square-root-Hann windows at a 160-sample hop (161 bins of 50 Hz);
// per bin a noise floor follows the minimum of the smoothed power and rises slowly, and a
// Wiener gain from the decision-directed a-priori SNR (Ephraim and Malah, 1984) is applied,
// bounded below by the level's floor. Upper bands take the mean gain of the 4-8 kHz bins. The
// output lags the input by 160 samples in every band. Memory is taken at construction.

#include <cstddef>
#include <memory>
#include <vector>

namespace zuv::audio {

class AudioBuffer;

class NoiseSuppressor {
public:
    static constexpr size_t kBlock = 160;
    static constexpr size_t kWindow = 320;
    static constexpr size_t kBins = kWindow / 2 + 1;

    // floor_db: the deepest attenuation in dB (negative), e.g. -12.
    NoiseSuppressor(size_t num_channels, size_t num_bands, float floor_db);
    ~NoiseSuppressor();

    void SetFloorDb(float floor_db);
    float floor_db() const { return floor_db_; }
    // Works on the split bands of `buffer` in place (the full band at 16 kHz).
    void Process(AudioBuffer& buffer);
    // Mean gain of the last frame over channel 0's bins, for tests and the bench.
    float last_mean_gain() const { return last_mean_gain_; }

private:
    struct Fft;
    struct Channel {
        std::vector<float> input;     // kWindow: previous block then the new one
        std::vector<float> overlap;   // kBlock: tail of the last synthesis
        std::vector<float> power;     // smoothed power
        std::vector<float> noise;     // noise floor
        std::vector<float> last_clean;  // |G X|^2 of the last frame
        std::vector<std::vector<float>> delayed_bands;  // bands 1.., one block late
        size_t frames = 0;
    };
    void ProcessChannel(Channel& ch, float* band0, AudioBuffer& buffer, size_t channel);

    size_t num_bands_;
    float floor_db_;
    float floor_gain_;
    std::unique_ptr<Fft> fft_;
    std::vector<float> window_;
    std::vector<float> frame_;
    std::vector<float> gain_;
    std::vector<Channel> channels_;
    float last_mean_gain_ = 1.f;
};

}  // namespace zuv::audio
