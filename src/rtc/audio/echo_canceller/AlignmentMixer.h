#pragma once

// Turns a multi-channel band-0 block into the one channel the delay search uses: the mean,
// channel 0, or the channel with the most energy over time.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Block.h"
#include "EchoCanceller3Config.h"

namespace zuv::aec3 {

class AlignmentMixer {
public:
    AlignmentMixer(size_t num_channels, const EchoCanceller3Config::Delay::AlignmentMixing& config);
    AlignmentMixer(size_t num_channels, bool downmix, bool adaptive_selection, float activity_power_threshold,
                   bool prefer_first_two_channels);

    // x: band 0 of a block; y: 64 samples.
    void ProduceOutput(const Block& x, std::span<float, kBlockSize> y);

    enum class MixingVariant { kDownmix, kAdaptive, kFixed };

private:
    size_t SelectChannel(const Block& x);

    size_t num_channels_;
    float one_by_num_channels_;
    float excitation_energy_threshold_;
    bool prefer_first_two_channels_;
    MixingVariant selection_variant_;
    std::array<uint64_t, 2> strong_block_counters_{};
    std::vector<float> cumulative_energies_;
    size_t selected_channel_ = 0;
    uint64_t block_counter_ = 0;
};

}  // namespace zuv::aec3
