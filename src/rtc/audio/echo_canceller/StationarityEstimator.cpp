/*
 * Decides for each frequency bin whether the render signal is steady noise, and from the bins
 * whether a whole block is. UpdateNoiseSpectrum tracks the floor, UpdateBandFlags compares
 * buffered spectra with it, and IsBlockStationary counts the bins that pass. The floor never drops
 * below kMinNoisePower, which UpdateBandFlags asserts. A hangover per bin delays the verdict after
 * activity.
 */
#include "StationarityEstimator.h"

#include <algorithm>
#include <cassert>

namespace zuv::aec3 {
namespace {
constexpr float kMinNoisePower = 10.f;
constexpr int kHangoverBlocks = kNumBlocksPerSecond / 20;  // 12
constexpr int kNBlocksAverageInitPhase = 20;
constexpr int kNBlocksInitialPhase = kNumBlocksPerSecond * 2;
constexpr int kWindowLength = 13;
constexpr float kThrStationarity = 10.f;
}  // namespace

void StationarityEstimator::Reset()
{
    noise_.fill(kMinNoisePower);
    block_counter_ = 0;
    hangovers_.fill(0);
    stationarity_flags_.fill(false);
}

void StationarityEstimator::UpdateNoiseSpectrum(
    std::span<const std::array<float, kFftLengthBy2Plus1>> spectrum)
{
    std::array<float, kFftLengthBy2Plus1> average;
    std::span<const float> power = spectrum[0];
    if (spectrum.size() > 1) {
        average[0] = spectrum[0][0];
        for (size_t k = 1; k < kFftLengthBy2Plus1; ++k) {
            float sum = 0.f;
            for (const auto& channel : spectrum) sum += channel[k];
            average[k] = sum / spectrum.size();
        }
        power = average;
    }
    ++block_counter_;
    // After the 20 start-up blocks the rate falls linearly from about 0.04. Another 500 blocks
    // later it reaches 0.04 - 7.2e-5 * 500 = 0.004, where the constant takes over without a jump.
    const float alpha =
        block_counter_ > kNBlocksInitialPhase + kNBlocksAverageInitPhase
            ? 0.004f
            : 0.04f - 7.2e-5f * (static_cast<float>(block_counter_) - kNBlocksAverageInitPhase);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        if (block_counter_ <= kNBlocksAverageInitPhase) {
            noise_[k] += (1.f / kNBlocksAverageInitPhase) * power[k];
        } else if (noise_[k] < power[k]) {
            // The factor noise / power keeps the rise per block below alpha times the floor,
            // however loud the signal. With noise 100, power 1000 and alpha 0.004 the step is
            // 0.0004 * 900 = 0.36, while a fall from 1000 towards 100 takes 3.6.
            float alpha_inc = alpha * (noise_[k] / power[k]);
            if (block_counter_ > kNBlocksInitialPhase && 10.f * noise_[k] < power[k]) alpha_inc *= 0.1f;
            noise_[k] += alpha_inc * (power[k] - noise_[k]);
        } else {
            noise_[k] += alpha * (power[k] - noise_[k]);
            noise_[k] = std::max(noise_[k], kMinNoisePower);
        }
    }
}

void StationarityEstimator::UpdateBandFlags(const SpectrumBuffer& spectrum_buffer,
                                            std::span<const float> render_reverb, int idx_current,
                                            int num_lookahead)
{
    std::array<int, kWindowLength> indexes;
    const int lookahead = std::min(num_lookahead, kWindowLength - 1);
    // Higher indices are older, so the walk goes from the oldest slot to the newest. A lookahead
    // of 4 covers idx_current + 8 down to idx_current - 4, wrapped, which is 13 slots.
    int idx = lookahead < kWindowLength - 1
                  ? spectrum_buffer.OffsetIndex(idx_current, kWindowLength - 1 - lookahead)
                  : idx_current;
    indexes[0] = idx;
    for (int k = 1; k < kWindowLength; ++k) {
        idx = spectrum_buffer.DecIndex(idx);
        indexes[k] = idx;
    }
    const float one_by_channels = 1.f / static_cast<float>(spectrum_buffer.buffer[0].size());
    std::array<bool, kFftLengthBy2Plus1> stationary;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        float acum_power = 0.f;
        for (const int i : indexes) {
            for (const auto& channel : spectrum_buffer.buffer[i]) acum_power += channel[k] * one_by_channels;
        }
        acum_power += render_reverb[k];
        assert(noise_[k] >= kMinNoisePower);
        // The power is a sum over 13 blocks, so the floor is scaled alike. At the minimum floor of
        // 10 the limit is 10 * 13 * 10 = 1300.
        const float noise = kWindowLength * noise_[k];
        stationary[k] = acum_power < kThrStationarity * noise;
    }
    const bool all_stationary = std::all_of(stationary.begin(), stationary.end(), [](bool b) { return b; });
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // The countdown runs only while every bin is stationary. An active bin refills its own
        // counter, and the counters of the quiet bins stand still meanwhile.
        if (all_stationary) {
            hangovers_[k] = std::max(hangovers_[k] - 1, 0);
        } else if (!stationary[k]) {
            hangovers_[k] = kHangoverBlocks;
        }
    }
    for (size_t k = 1; k < kFftLengthBy2; ++k)
        stationarity_flags_[k] = stationary[k - 1] && stationary[k] && stationary[k + 1];
    stationarity_flags_[0] = stationarity_flags_[1];
    stationarity_flags_[kFftLengthBy2] = stationarity_flags_[kFftLengthBy2 - 1];
}

bool StationarityEstimator::IsBlockStationary() const
{
    int count = 0;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) count += IsBandStationary(k) ? 1 : 0;
    // With 65 bins at least 49 must pass, as 48 / 65 is only 0.738.
    return static_cast<float>(count) / kFftLengthBy2Plus1 > 0.75f;
}

}  // namespace zuv::aec3
