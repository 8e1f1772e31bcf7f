/*
 * Reduces band 0 of a block to one 64-sample channel in one of three ways, fixed at construction.
 * Copying channel 0 and averaging keep no state, while the adaptive way gathers energies and
 * strong-block counts from call to call, so its choice depends on the earlier blocks too.
 * ProduceOutput is the entry point and runs SelectChannel once per adaptive call, which keeps the
 * block count in step with the audio.
 */
#include "AlignmentMixer.h"

#include <algorithm>
#include <cassert>

namespace zuv::aec3 {
namespace {
// Downmix wins when both flags are set. A single channel gets the plain copy, so SelectChannel
// never runs with just one channel, where looking at two would read past the energies.
AlignmentMixer::MixingVariant ChooseVariant(size_t num_channels, bool downmix, bool adaptive_selection)
{
    if (num_channels == 1) return AlignmentMixer::MixingVariant::kFixed;
    if (downmix) return AlignmentMixer::MixingVariant::kDownmix;
    if (adaptive_selection) return AlignmentMixer::MixingVariant::kAdaptive;
    return AlignmentMixer::MixingVariant::kFixed;
}
constexpr uint64_t kStrongBlocksForGoodSignal = 125;    // 0.5 s
constexpr uint64_t kBlocksToChooseLeftOrRight = 15000;  // 60 s of plain sums, then smoothing
}  // namespace

AlignmentMixer::AlignmentMixer(size_t num_channels,
                               const EchoCanceller3Config::Delay::AlignmentMixing& config)
    : AlignmentMixer(num_channels, config.downmix, config.adaptive_selection, config.activity_power_threshold,
                     config.prefer_first_two_channels)
{
}

// The threshold is scaled by the block size because SelectChannel compares it with a sum of
// squares: a power of 100 per sample becomes 6400 per block of 64.
AlignmentMixer::AlignmentMixer(size_t num_channels, bool downmix, bool adaptive_selection,
                               float activity_power_threshold, bool prefer_first_two_channels)
    : num_channels_(num_channels),
      one_by_num_channels_(1.f / static_cast<float>(num_channels)),
      excitation_energy_threshold_(kBlockSize * activity_power_threshold),
      prefer_first_two_channels_(prefer_first_two_channels),
      selection_variant_(ChooseVariant(num_channels, downmix, adaptive_selection)),
      cumulative_energies_(num_channels, 0.f)
{
}

void AlignmentMixer::ProduceOutput(const Block& x, std::span<float, kBlockSize> y)
{
    assert(x.NumChannels() == num_channels_);
    switch (selection_variant_) {
        case MixingVariant::kFixed:
            std::copy(x.begin(0, 0), x.end(0, 0), y.begin());
            return;
        case MixingVariant::kDownmix:
            std::copy(x.begin(0, 0), x.end(0, 0), y.begin());
            for (size_t ch = 1; ch < num_channels_; ++ch) {
                const float* channel = x.begin(0, ch);
                for (size_t i = 0; i < kBlockSize; ++i) y[i] += channel[i];
            }
            for (float& v : y) v *= one_by_num_channels_;
            return;
        case MixingVariant::kAdaptive: {
            const size_t ch = SelectChannel(x);
            std::copy(x.begin(0, ch), x.end(0, ch), y.begin());
            return;
        }
    }
}

size_t AlignmentMixer::SelectChannel(const Block& x)
{
    // The counts never go down, so once channel 0 or 1 has passed 125 strong blocks, in a row or
    // not, the search stays on the first two channels. The energies of later channels then stop
    // updating.
    const bool good_signal_in_left_or_right =
        prefer_first_two_channels_ && (strong_block_counters_[0] > kStrongBlocksForGoodSignal ||
                                       strong_block_counters_[1] > kStrongBlocksForGoodSignal);
    const size_t num_analyzed = good_signal_in_left_or_right ? 2 : num_channels_;

    ++block_counter_;
    for (size_t ch = 0; ch < num_analyzed; ++ch) {
        float energy = 0.f;
        for (const float v : x.View(0, ch)) energy += v * v;
        if (ch < 2 && energy > excitation_energy_threshold_) ++strong_block_counters_[ch];
        if (block_counter_ <= kBlocksToChooseLeftOrRight) {
            cumulative_energies_[ch] += energy;
        } else {
            constexpr float kSmoothing = 1.f / 2500.f;
            cumulative_energies_[ch] += kSmoothing * (energy - cumulative_energies_[ch]);
        }
    }
    // Turns the sums into means once, so that the smoothing that follows compares like with like.
    // Left as a sum, the old value would dwarf each new block energy.
    if (block_counter_ == kBlocksToChooseLeftOrRight) {
        for (size_t ch = 0; ch < num_analyzed; ++ch)
            cumulative_energies_[ch] *= 1.f / kBlocksToChooseLeftOrRight;
    }

    size_t strongest = 0;
    for (size_t ch = 1; ch < num_analyzed; ++ch) {
        if (cumulative_energies_[ch] > cumulative_energies_[strongest]) strongest = ch;
    }
    // A challenger needs more than twice the current energy, which stops flipping between similar
    // channels: 150 against 100 changes nothing, 201 against 100 switches. A selected channel
    // above 1 is dropped without that margin, since its energy is no longer updated.
    if ((good_signal_in_left_or_right && selected_channel_ > 1) ||
        cumulative_energies_[strongest] > 2.f * cumulative_energies_[selected_channel_]) {
        selected_channel_ = strongest;
    }
    return selected_channel_;
}

}  // namespace zuv::aec3
