#include "BandFilterBank.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zuv::audio {
namespace {

// Blackman-windowed sinc low-pass with cutoff `cutoff` as a fraction of the sample rate.
std::vector<double> LowPass(size_t taps, double cutoff)
{
    std::vector<double> h(taps);
    const double middle = (taps - 1) / 2.0;
    for (size_t n = 0; n < taps; ++n) {
        const double t = n - middle;
        const double sinc =
            t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double phase = 2 * std::numbers::pi * n / (taps - 1);
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        h[n] = sinc * window;
    }
    return h;
}

}  // namespace

BandFilterBank::BandFilterBank(size_t num_bands) : num_bands_(num_bands)
{
    assert(num_bands == 2 || num_bands == 3);
    taps_ = num_bands_ * kTapsPerPhase + 1;
    // Low-pass filters at every band edge; band k is the difference of its two edges, the top
    // band the rest of a delayed impulse, so the bands sum to that impulse exactly.
    std::vector<std::vector<double>> edges;
    for (size_t k = 1; k < num_bands_; ++k) edges.push_back(LowPass(taps_, 0.5 * k / num_bands_));
    filters_.assign(num_bands_, std::vector<float>(taps_));
    const size_t middle = (taps_ - 1) / 2;
    for (size_t n = 0; n < taps_; ++n) {
        double lower = 0;
        for (size_t k = 0; k < num_bands_; ++k) {
            const double upper = k + 1 < num_bands_ ? edges[k][n] : (n == middle ? 1.0 : 0.0);
            filters_[k][n] = static_cast<float>(upper - lower);
            lower = upper;
        }
    }
    analysis_history_.assign(taps_ - 1 + full_band_length(), 0.f);
    synthesis_history_.assign(num_bands_, std::vector<float>(kTapsPerPhase + kBandLength, 0.f));
}

void BandFilterBank::Analysis(const float* in, float* const* bands)
{
    const size_t old = taps_ - 1;
    std::copy(in, in + full_band_length(), analysis_history_.begin() + old);
    // Output m of band k is the filtered signal at full-band sample N*m (decimation by N).
    for (size_t k = 0; k < num_bands_; ++k) {
        const float* h = filters_[k].data();
        for (size_t m = 0; m < kBandLength; ++m) {
            const float* x = analysis_history_.data() + old + num_bands_ * m;  // newest input of this output
            float sum = 0.f;
            for (size_t j = 0; j < taps_; ++j) sum += h[j] * x[-static_cast<std::ptrdiff_t>(j)];
            bands[k][m] = sum;
        }
    }
    std::copy(analysis_history_.end() - old, analysis_history_.end(), analysis_history_.begin());
}

void BandFilterBank::Synthesis(const float* const* bands, float* out)
{
    const size_t old = kTapsPerPhase;
    for (size_t k = 0; k < num_bands_; ++k) {
        std::copy(bands[k], bands[k] + kBandLength, synthesis_history_[k].begin() + old);
    }
    const float gain = static_cast<float>(num_bands_);  // makes up for the zeros of up-sampling
    for (size_t n = 0; n < full_band_length(); ++n) {
        // Up-sampled band samples sit at multiples of N: tap j meets band sample (n - j) / N.
        const size_t phase = n % num_bands_;
        const size_t newest = n / num_bands_;
        float sum = 0.f;
        for (size_t k = 0; k < num_bands_; ++k) {
            const float* h = filters_[k].data();
            const float* b = synthesis_history_[k].data() + old + newest;
            for (size_t i = 0, j = phase; j < taps_; ++i, j += num_bands_)
                sum += h[j] * b[-static_cast<std::ptrdiff_t>(i)];
        }
        out[n] = gain * sum;
    }
    for (auto& history : synthesis_history_) {
        std::copy(history.end() - old, history.end(), history.begin());
    }
}

}  // namespace zuv::audio
