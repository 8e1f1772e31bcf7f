#include "RenderNarrowBandAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace zuv::aec3 {

RenderNarrowBandAnalyzer::RenderNarrowBandAnalyzer(const EchoCanceller3Config& config)
    : strong_peak_freeze_duration_(static_cast<int>(config.filter.refined.length_blocks))
{
}

void RenderNarrowBandAnalyzer::Update(const RenderBuffer& render_buffer,
                                      const std::optional<size_t>& delay_partitions)
{
    if (!delay_partitions) {
        narrow_band_counters_.fill(0);
    } else {
        UpdateNarrowBandCounters(render_buffer.Spectrum(static_cast<int>(*delay_partitions)));
    }
    if (narrow_peak_band_ && ++narrow_peak_counter_ > static_cast<size_t>(strong_peak_freeze_duration_)) {
        narrow_peak_band_.reset();
    }
    FindStrongPeak(render_buffer);
}

void RenderNarrowBandAnalyzer::UpdateNarrowBandCounters(
    const std::vector<std::array<float, kFftLengthBy2Plus1>>& X2)
{
    for (size_t k = 1; k < kFftLengthBy2; ++k) {
        bool narrow = false;
        for (const auto& spectrum : X2) {
            narrow = narrow || spectrum[k] > 3.f * std::max(spectrum[k - 1], spectrum[k + 1]);
        }
        narrow_band_counters_[k - 1] = narrow ? narrow_band_counters_[k - 1] + 1 : 0;
    }
}

void RenderNarrowBandAnalyzer::FindStrongPeak(const RenderBuffer& render_buffer)
{
    const auto& X2 = render_buffer.Spectrum(0);
    const Block& block = render_buffer.GetBlock(0);
    float best_peak_value = -1.f;
    std::optional<int> best_bin;
    for (size_t ch = 0; ch < X2.size(); ++ch) {
        const auto& spectrum = X2[ch];
        const int peak =
            static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
        float non_peak = 0.f;
        for (int k = std::max(0, peak - 14); k <= peak - 5; ++k) non_peak = std::max(non_peak, spectrum[k]);
        for (int k = peak + 5; k <= std::min(peak + 14, 64); ++k) non_peak = std::max(non_peak, spectrum[k]);
        float amplitude = 0.f;
        for (size_t band = 0; band < std::min<size_t>(2, block.NumBands()); ++band) {
            for (const float v : block.View(band, ch)) amplitude = std::max(amplitude, std::fabs(v));
        }
        const float peak_value = spectrum[peak];
        if (peak > 0 && amplitude > 100.f && peak_value > 100.f * non_peak && peak_value > best_peak_value) {
            best_peak_value = peak_value;
            best_bin = peak;
        }
    }
    if (best_bin) {
        narrow_peak_band_ = best_bin;
        narrow_peak_counter_ = 0;
    }
}

bool RenderNarrowBandAnalyzer::PoorSignalExcitation() const
{
    return std::any_of(narrow_band_counters_.begin(), narrow_band_counters_.end(),
                       [](size_t c) { return c > 10; });
}

void RenderNarrowBandAnalyzer::MaskNarrowBands(std::span<float> v) const
{
    constexpr size_t kLimit = 5;
    if (narrow_band_counters_[0] > kLimit) v[0] = v[1] = 0.f;
    for (size_t k = 2; k < kFftLengthBy2 - 1; ++k) {
        if (narrow_band_counters_[k - 1] > kLimit) {
            for (size_t j = k - 2; j <= k + 2; ++j) v[j] = 0.f;
        }
    }
    if (narrow_band_counters_[kFftLengthBy2 - 2] > kLimit) v[kFftLengthBy2 - 1] = v[kFftLengthBy2] = 0.f;
}

}  // namespace zuv::aec3
