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
    analysis_phases_.assign(analysis_history_.size(), 0.f);
    synthesis_sum_.assign(kBandLength, 0.f);
    synthesis_history_.assign(num_bands_, std::vector<float>(kTapsPerPhase + kBandLength, 0.f));
}

// Both directions run tap by tap over all 160 outputs of a band at once, on the inputs split
// into their N phases so each pass reads contiguous samples: the passes vectorise, and every
// output still sums its taps in the order of a plain FIR.
// Wider vectors where the processor has them (chosen once at load).
[[gnu::target_clones("avx2", "default")]] void BandFilterBank::Analysis(const float* in, float* const* bands)
{
    const size_t old = taps_ - 1;
    std::copy(in, in + full_band_length(), analysis_history_.begin() + old);
    // Phase r holds history samples N*i + r.
    const size_t per_phase = analysis_history_.size() / num_bands_;
    for (size_t r = 0; r < num_bands_; ++r)
        for (size_t i = 0; i < per_phase; ++i) analysis_phases_[r * per_phase + i] = analysis_history_[num_bands_ * i + r];
    // Output m of band k is the filtered signal at full-band sample N*m (decimation by N):
    // tap j meets history sample old + N*m - j.
    for (size_t k = 0; k < num_bands_; ++k) {
        const float* h = filters_[k].data();
        float* out = bands[k];
        std::fill(out, out + kBandLength, 0.f);
        for (size_t j = 0; j < taps_; ++j) {
            const size_t first = old - j;  // sample of output 0
            const float* x = analysis_phases_.data() + (first % num_bands_) * per_phase + first / num_bands_;
            const float hj = h[j];
            for (size_t m = 0; m < kBandLength; ++m) out[m] += hj * x[m];
        }
    }
    std::copy(analysis_history_.end() - old, analysis_history_.end(), analysis_history_.begin());
}

[[gnu::target_clones("avx2", "default")]] void BandFilterBank::Synthesis(const float* const* bands, float* out)
{
    const size_t old = kTapsPerPhase;
    for (size_t k = 0; k < num_bands_; ++k) {
        std::copy(bands[k], bands[k] + kBandLength, synthesis_history_[k].begin() + old);
    }
    const float gain = static_cast<float>(num_bands_);  // makes up for the zeros of up-sampling
    // Output n = N*newest + phase: up-sampled band samples sit at multiples of N, so tap
    // j = phase + N*i meets band sample newest - i.
    float* sum = synthesis_sum_.data();
    for (size_t phase = 0; phase < num_bands_; ++phase) {
        std::fill(sum, sum + kBandLength, 0.f);
        for (size_t k = 0; k < num_bands_; ++k) {
            const float* h = filters_[k].data();
            for (size_t i = 0, j = phase; j < taps_; ++i, j += num_bands_) {
                const float* b = synthesis_history_[k].data() + old - i;
                const float hj = h[j];
                for (size_t m = 0; m < kBandLength; ++m) sum[m] += hj * b[m];
            }
        }
        for (size_t m = 0; m < kBandLength; ++m) out[num_bands_ * m + phase] = gain * sum[m];
    }
    for (auto& history : synthesis_history_) {
        std::copy(history.end() - old, history.end(), history.begin());
    }
}

}  // namespace zuv::audio
