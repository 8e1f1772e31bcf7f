#pragma once

// Synthetic far-end and echo signals at 16 kHz for the canceller's tests: speech-like noise
// (low-passed noise with a syllable-rate envelope), an exponentially decaying room response
// behind a known delay, and near-end noise.

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace zuv::aec3::test {

// Talk spurts of about 1.6 s with pauses of about 0.4 s, as in conversation; `continuous`
// leaves out the pauses.
inline std::vector<float> SpeechLikeNoise(size_t num_samples, unsigned seed, float level = 6000.f,
                                          bool continuous = false)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.f, 1.f);
    std::vector<float> x(num_samples);
    float low = 0.f;
    const size_t phase = (seed * 7919u) % 8000u;
    for (size_t n = 0; n < num_samples; ++n) {
        low = 0.7f * low + 0.3f * noise(rng);  // tilt the spectrum down like voiced speech
        // 4 Hz syllable envelope that never fully closes within a spurt.
        float envelope = 0.35f + 0.65f * std::fabs(std::sin(2.f * 3.14159265f * 4.f * float(n) / 16000.f));
        if (!continuous && (n + phase) % 32000 >= 25600) envelope = 0.f;
        x[n] = level * envelope * low;
    }
    return x;
}

// A room response: a direct path of gain `gain` at `delay` samples, then a decaying tail.
inline std::vector<float> RoomResponse(size_t delay, float gain, size_t tail_length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.f, 1.f);
    std::vector<float> h(delay + tail_length, 0.f);
    h[delay] = gain;
    for (size_t k = 1; k < tail_length; ++k)
        h[delay + k] = 0.25f * gain * noise(rng) * std::exp(-float(k) / 200.f);
    return h;
}

inline std::vector<float> Convolve(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<float> y(x.size(), 0.f);
    for (size_t k = 0; k < h.size(); ++k) {
        if (h[k] == 0.f) continue;
        for (size_t n = k; n < x.size(); ++n) y[n] += h[k] * x[n - k];
    }
    return y;
}

inline void AddNoise(std::vector<float>* y, float level, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.f, level);
    for (float& v : *y) v += noise(rng);
}

}  // namespace zuv::aec3::test
