#include "NoiseSuppressor.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AudioBuffer.h"

namespace zuv::audio {

namespace {
constexpr float kPowerSmoothing = 0.7f;  // weight of the old smoothed power
// Where the bin looks like noise (smoothed power under 4 times the floor) the floor averages it;
// elsewhere it only rises, 3 dB/s, so a second of speech lifts it by 3 dB at most and a floor
// that fell too low comes back.
constexpr float kNoiseLikeRatio = 4.f;
constexpr float kNoiseAveraging = 0.05f;
const float kNoiseRise = std::pow(10.f, 0.03f / 10.f);
constexpr float kDecisionDirected = 0.98f;
constexpr size_t kUpperGainFirstBin = 80;  // 4 kHz
}  // namespace

struct NoiseSuppressor::Fft {
    Fft()
        : forward(kiss_fftr_alloc(kWindow, 0, nullptr, nullptr)),
          inverse(kiss_fftr_alloc(kWindow, 1, nullptr, nullptr)),
          bins(kBins)
    {
    }
    ~Fft()
    {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
    kiss_fftr_cfg forward;
    kiss_fftr_cfg inverse;
    std::vector<kiss_fft_cpx> bins;
};

NoiseSuppressor::NoiseSuppressor(size_t num_channels, size_t num_bands, float floor_db)
    : num_bands_(num_bands), fft_(std::make_unique<Fft>()), window_(kWindow), frame_(kWindow), gain_(kBins, 1.f)
{
    SetFloorDb(floor_db);
    // Periodic square-root Hann: analysis times synthesis sums to one at a half-window hop.
    for (size_t i = 0; i < kWindow; ++i)
        window_[i] = static_cast<float>(std::sin(std::numbers::pi * static_cast<double>(i) / kWindow));
    channels_.resize(num_channels);
    for (Channel& ch : channels_) {
        ch.input.assign(kWindow, 0.f);
        ch.overlap.assign(kBlock, 0.f);
        ch.power.assign(kBins, 0.f);
        ch.noise.assign(kBins, 0.f);
        ch.last_clean.assign(kBins, 0.f);
        ch.delayed_bands.assign(num_bands > 1 ? num_bands - 1 : 0, std::vector<float>(kBlock, 0.f));
    }
}

NoiseSuppressor::~NoiseSuppressor() = default;

void NoiseSuppressor::SetFloorDb(float floor_db)
{
    floor_db_ = std::min(floor_db, 0.f);
    floor_gain_ = std::pow(10.f, floor_db_ / 20.f);
}

void NoiseSuppressor::Process(AudioBuffer& buffer)
{
    const size_t n = std::min(channels_.size(), buffer.num_channels());
    for (size_t c = 0; c < n; ++c) ProcessChannel(channels_[c], buffer.split_band(c, 0), buffer, c);
}

void NoiseSuppressor::ProcessChannel(Channel& ch, float* band0, AudioBuffer& buffer, size_t channel)
{
    std::copy(ch.input.begin() + kBlock, ch.input.end(), ch.input.begin());
    std::copy(band0, band0 + kBlock, ch.input.begin() + kBlock);
    for (size_t i = 0; i < kWindow; ++i) frame_[i] = ch.input[i] * window_[i];
    kiss_fftr(fft_->forward, frame_.data(), fft_->bins.data());

    // The first window is half empty; the floor starts from the second.
    const bool first = ch.frames <= 1;
    ++ch.frames;
    double gain_sum = 0, upper_sum = 0;
    for (size_t k = 0; k < kBins; ++k) {
        const kiss_fft_cpx x = fft_->bins[k];
        const float p = x.r * x.r + x.i * x.i;
        ch.power[k] = first ? p : kPowerSmoothing * ch.power[k] + (1 - kPowerSmoothing) * p;
        if (first)
            ch.noise[k] = ch.power[k];
        else if (ch.power[k] < kNoiseLikeRatio * ch.noise[k])
            ch.noise[k] += kNoiseAveraging * (ch.power[k] - ch.noise[k]);
        else
            ch.noise[k] *= kNoiseRise;
        const float noise = std::max(ch.noise[k], 1e-3f);
        const float posterior = p / noise;
        const float prior = kDecisionDirected * ch.last_clean[k] / noise +
                            (1 - kDecisionDirected) * std::max(posterior - 1.f, 0.f);
        const float g = std::max(prior / (1.f + prior), floor_gain_);
        gain_[k] = g;
        ch.last_clean[k] = g * g * p;
        gain_sum += g;
        if (k >= kUpperGainFirstBin) upper_sum += g;
        fft_->bins[k].r *= g;
        fft_->bins[k].i *= g;
    }
    kiss_fftri(fft_->inverse, fft_->bins.data(), frame_.data());
    const float scale = 1.f / kWindow;
    for (size_t i = 0; i < kBlock; ++i) band0[i] = ch.overlap[i] + frame_[i] * window_[i] * scale;
    for (size_t i = 0; i < kBlock; ++i) ch.overlap[i] = frame_[kBlock + i] * window_[kBlock + i] * scale;

    // Upper bands: one block late to stay aligned with band 0, scaled by the high bins' gain.
    const float upper_gain = static_cast<float>(upper_sum / static_cast<double>(kBins - kUpperGainFirstBin));
    for (size_t b = 1; b < num_bands_; ++b) {
        float* band = buffer.split_band(channel, b);
        auto& delayed = ch.delayed_bands[b - 1];
        for (size_t i = 0; i < kBlock; ++i) {
            const float now = band[i];
            band[i] = delayed[i] * upper_gain;
            delayed[i] = now;
        }
    }
    if (channel == 0) last_mean_gain_ = static_cast<float>(gain_sum / kBins);
}

}  // namespace zuv::audio
