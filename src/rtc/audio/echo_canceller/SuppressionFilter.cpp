/*
 * Applies the suppression gains to the band-0 error spectrum, fills what they remove with comfort
 * noise and turns the result back into samples. Each inverse transform covers two blocks: the
 * first half is added to the tail kept from the previous call, and the second half becomes the
 * next tail. Calls must therefore follow block order, one per block. The block passed in is
 * overwritten in place.
 */
#include "SuppressionFilter.h"

#include <algorithm>
#include <cmath>

#include "VectorKernels.h"

namespace zuv::aec3 {

// The stored tails start at zero, so the first output block is just the rising window half of its
// own transform.
SuppressionFilter::SuppressionFilter(Aec3Optimization optimization, int sample_rate_hz,
                                     size_t num_capture_channels)
    : optimization_(optimization),
      num_capture_channels_(num_capture_channels),
      e_output_old_(NumBandsForRate(sample_rate_hz),
                    std::vector<std::array<float, kFftLengthBy2>>(num_capture_channels,
                                                                  std::array<float, kFftLengthBy2>{}))
{
}

void SuppressionFilter::ApplySuppression(std::span<const FftData> comfort_noise,
                                         std::span<const FftData> /*comfort_noise_high_bands*/,
                                         const std::array<float, kFftLengthBy2Plus1>& suppression_gain,
                                         float high_bands_gain, std::span<const FftData> E_lowest_band,
                                         Block* e)
{
    // Signal and noise powers add, so the noise takes the power share the gain removes: a gain of
    // 0.6 leaves 1 - 0.36 = 0.64, an amplitude of 0.8. The lower limit of zero keeps the square
    // root valid should a gain exceed 1.
    std::array<float, kFftLengthBy2Plus1> noise_gain;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        noise_gain[k] = std::max(0.f, 1.f - suppression_gain[k] * suppression_gain[k]);
    SqrtInPlace(optimization_, noise_gain);
    const auto& window = Aec3Fft::SqrtHanningWindow128();
    const size_t num_bands = e->NumBands();

    for (size_t ch = 0; ch < num_capture_channels_; ++ch) {
        FftData E;
        E.Assign(E_lowest_band[ch]);
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            E.re[k] = E.re[k] * suppression_gain[k] + comfort_noise[ch].re[k] * noise_gain[k];
            E.im[k] = E.im[k] * suppression_gain[k] + comfort_noise[ch].im[k] * noise_gain[k];
        }
        std::array<float, kFftLength> x;
        fft_.Ifft(E, &x);
        float* out = e->begin(0, ch);
        auto& old = e_output_old_[0][ch];
        constexpr float kIfftNormalization = 2.f / kFftLength;
        for (size_t i = 0; i < kFftLengthBy2; ++i) {
            out[i] = (old[i] * window[kFftLengthBy2 + i] + x[i] * window[i]) * kIfftNormalization;
        }
        // Kept unwindowed; the falling window half is applied when the next block uses it.
        std::copy(x.begin() + kFftLengthBy2, x.end(), old.begin());

        for (size_t band = 1; band < num_bands; ++band) {
            float* samples = e->begin(band, ch);
            for (size_t i = 0; i < kBlockSize; ++i) samples[i] *= high_bands_gain;
            // The upper bands get no comfort noise; they lag one block like band 0's overlap.
            std::swap_ranges(samples, samples + kBlockSize, e_output_old_[band][ch].begin());
        }
        for (size_t band = 0; band < num_bands; ++band) {
            // Overlap-add and added noise can overshoot, so samples are held to the 16-bit range.
            for (float& v : e->View(band, ch)) v = std::clamp(v, -32768.f, 32767.f);
        }
        // Everything above 8 kHz is removed while the canceller runs.
        for (size_t band = 1; band < num_bands; ++band) std::fill(e->begin(band, ch), e->end(band, ch), 0.f);
    }
}

}  // namespace zuv::aec3
