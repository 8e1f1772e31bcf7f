#pragma once

// Finds narrow-band render content (tones, whistles): per bin, how many blocks in a row it stood
// out as a narrow peak, and one strong narrow peak remembered for a while.

#include <array>
#include <optional>
#include <span>

#include "Aec3Common.h"
#include "EchoCanceller3Config.h"
#include "RenderBuffer.h"

namespace zuv::aec3 {

class RenderNarrowBandAnalyzer {
public:
    explicit RenderNarrowBandAnalyzer(const EchoCanceller3Config& config);

    void Update(const RenderBuffer& render_buffer, const std::optional<size_t>& delay_partitions);
    // A narrow band has lasted more than 10 blocks: the render excites too few bins to adapt on.
    bool PoorSignalExcitation() const;
    // Zeroes the bins around bands narrow for more than 5 blocks.
    void MaskNarrowBands(std::span<float> v) const;
    const std::optional<int>& StrongPeakBin() const { return narrow_peak_band_; }

private:
    void UpdateNarrowBandCounters(const std::vector<std::array<float, kFftLengthBy2Plus1>>& X2);
    void FindStrongPeak(const RenderBuffer& render_buffer);

    int strong_peak_freeze_duration_;
    std::array<size_t, kFftLengthBy2 - 1> narrow_band_counters_{};
    std::optional<int> narrow_peak_band_;
    size_t narrow_peak_counter_ = 0;
};

}  // namespace zuv::aec3
