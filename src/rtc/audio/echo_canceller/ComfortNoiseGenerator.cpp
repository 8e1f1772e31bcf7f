/*
 * Tracks a noise estimate per capture channel and bin, then turns it into random-phase noise. An
 * unsaturated block smooths the capture power, lets the estimate fall quickly or creep up, and
 * clamps it to a floor. A second estimate, climbing slowly from zero, shapes the noise until 1000
 * blocks have been counted. The generator takes square roots to get amplitudes and draws its
 * phases from one seed, which runs on across channels and blocks.
 */
#include "ComfortNoiseGenerator.h"

#include <cmath>
#include <numbers>
#include <numeric>

#include "VectorKernels.h"

namespace zuv::aec3 {
namespace {

const std::array<float, 32>& NoiseTable()
{
    static const auto table = [] {
        std::array<float, 32> t{};
        for (size_t j = 0; j < t.size(); ++j)
            t[j] = static_cast<float>(std::sqrt(2.0) * std::sin(2.0 * std::numbers::pi * j / 32.0));
        return t;
    }();
    return table;
}

void GenerateComfortNoise(Aec3Optimization optimization, const std::array<float, kFftLengthBy2Plus1>& N2,
                          uint32_t* seed, FftData* lower_band_noise, FftData* upper_band_noise)
{
    std::array<float, kFftLengthBy2Plus1> N = N2;
    SqrtInPlace(optimization, N);
    // Bins 32..64 are 33 values. The sum runs after the square root, so this is a mean of
    // amplitudes, not of powers.
    const float high_band_noise_level =
        std::accumulate(N.begin() + kFftLengthBy2 / 2, N.end(), 0.f) * (1.f / 33.f);
    lower_band_noise->re[0] = lower_band_noise->re[kFftLengthBy2] = 0.f;
    upper_band_noise->re[0] = upper_band_noise->re[kFftLengthBy2] = 0.f;
    lower_band_noise->im[0] = lower_band_noise->im[kFftLengthBy2] = 0.f;
    upper_band_noise->im[0] = upper_band_noise->im[kFftLengthBy2] = 0.f;
    const auto& table = NoiseTable();
    for (size_t k = 1; k < kFftLengthBy2; ++k) {
        *seed = (*seed * 69069u + 1u) & 0x7FFFFFFFu;
        // The seed keeps 31 bits, so its top five give an index 0..31. Adding 8 is a quarter turn:
        // index 0 gives x = 0 and y = sqrt(2), and x*x + y*y stays 2, so only the phase is random.
        const uint32_t i = *seed >> 26;
        const float x = table[i];
        const float y = table[(i + 8) & 31];
        lower_band_noise->re[k] = N[k] * x;
        lower_band_noise->im[k] = N[k] * y;
        upper_band_noise->re[k] = high_band_noise_level * x;
        upper_band_noise->im[k] = high_band_noise_level * y;
    }
}

}  // namespace

// 90.309 dB is the power of amplitude 32768, so a configured floor of -90.309 dBFS would come out
// as 64.
ComfortNoiseGenerator::ComfortNoiseGenerator(const EchoCanceller3Config& config,
                                             Aec3Optimization optimization, size_t num_capture_channels)
    : optimization_(optimization),
      num_capture_channels_(num_capture_channels),
      noise_floor_(64.f * std::pow(10.f, (config.comfort_noise.noise_floor_dbfs + 90.309f) * 0.1f)),
      N2_initial_(num_capture_channels, std::array<float, kFftLengthBy2Plus1>{}),
      Y2_smoothed_(num_capture_channels, std::array<float, kFftLengthBy2Plus1>{}),
      N2_(num_capture_channels)
{
    for (auto& n2 : N2_) n2.fill(1.0e6f);
}

void ComfortNoiseGenerator::Compute(bool saturated_capture,
                                    std::span<const std::array<float, kFftLengthBy2Plus1>> capture_spectrum,
                                    std::span<FftData> lower_band_noise, std::span<FftData> upper_band_noise)
{
    if (!saturated_capture) {
        for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
            auto& Y2_smoothed = Y2_smoothed_[ch];
            auto& N2 = N2_[ch];
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
                Y2_smoothed[k] += 0.1f * (capture_spectrum[ch][k] - Y2_smoothed[k]);
            // The count stands still in saturated blocks and stays at 1000 after start-up, so this
            // holds from the 52nd unsaturated block on.
            if (N2_counter_ > 50) {
                // Fast fall to lower levels, slow rise of 0.02 % per block.
                for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                    // With N2 = 1000 and a smoothed power of 100 the result is (90 + 100) *
                    // 1.0002, about 190. Rising by the factor alone, doubling takes about 3466
                    // blocks.
                    N2[k] = Y2_smoothed[k] < N2[k] ? (0.9f * Y2_smoothed[k] + 0.1f * N2[k]) * 1.0002f
                                                   : N2[k] * 1.0002f;
                }
            }
        }
        if (has_N2_initial_) {
            if (++N2_counter_ == 1000) {
                has_N2_initial_ = false;
            } else {
                for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
                    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                        float& initial = N2_initial_[ch][k];
                        // Closes 0.1 % of the gap per block when below N2_, but follows a lower
                        // N2_ at once.
                        initial =
                            initial < N2_[ch][k] ? initial + 0.001f * (N2_[ch][k] - initial) : N2_[ch][k];
                    }
                }
            }
        }
        for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
            for (float& n : N2_[ch]) n = std::max(n, noise_floor_);
            if (has_N2_initial_) {
                for (float& n : N2_initial_[ch]) n = std::max(n, noise_floor_);
            }
        }
    }
    // A saturated block skips the update and still gets noise from the last estimate.
    // NoiseSpectrum() returns N2_ even while N2_initial_ shapes the noise.
    const auto& N2 = has_N2_initial_ ? N2_initial_ : N2_;
    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        GenerateComfortNoise(optimization_, N2[ch], &seed_, &lower_band_noise[ch], &upper_band_noise[ch]);
    }
}

}  // namespace zuv::aec3
