/*
 * Estimates echo with a filter split into frequency-domain partitions and adapts it block by
 * block. Filter reads the active partitions, while Adapt first moves the size one step towards its
 * target, then updates the coefficients, and last constrains a single partition. Storage stays at
 * the maximum size, so resizing changes just the count of active partitions and clears those that
 * become active. The active size and the index of the next partition to constrain are shared by
 * these steps, and the index must stay below the size.
 */
#include "AdaptiveFirFilter.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zuv::aec3 {

// The initial size must be above zero. A change duration of zero gets a factor of 0 instead of a
// division by zero.
AdaptiveFirFilter::AdaptiveFirFilter(size_t max_size_partitions, size_t initial_size_partitions,
                                     size_t size_change_duration_blocks, size_t num_render_channels,
                                     Aec3Optimization optimization)
    : optimization_(optimization),
      num_render_channels_(num_render_channels),
      max_size_partitions_(max_size_partitions),
      size_change_duration_blocks_(static_cast<int>(size_change_duration_blocks)),
      one_by_size_change_duration_blocks_(size_change_duration_blocks > 0 ? 1.f / size_change_duration_blocks
                                                                          : 0.f),
      H_(max_size_partitions, std::vector<FftData>(num_render_channels))
{
    for (auto& partition : H_) {
        for (FftData& h : partition) h.Clear();
    }
    SetSizePartitions(initial_size_partitions, true);
}

// The range is half open and cut at the maximum; it is empty when `from` is not below `to`.
void AdaptiveFirFilter::ZeroPartitions(size_t from, size_t to)
{
    for (size_t p = from; p < std::min(to, max_size_partitions_); ++p) {
        for (FftData& h : H_[p]) h.Clear();
    }
}

void AdaptiveFirFilter::HandleEchoPathChange()
{
    // The active partitions keep their coefficients, so the estimate carries on from what has been
    // learned.
    ZeroPartitions(current_size_partitions_, max_size_partitions_);
}

void AdaptiveFirFilter::SetSizePartitions(size_t size, bool immediate_effect)
{
    // A size of zero would make the `current_size_partitions_ - 1` below wrap around.
    assert(size > 0);
    target_size_partitions_ = std::min(max_size_partitions_, size);
    if (immediate_effect) {
        const size_t old_size = current_size_partitions_;
        current_size_partitions_ = old_target_size_partitions_ = target_size_partitions_;
        if (current_size_partitions_ > old_size) ZeroPartitions(old_size, current_size_partitions_);
        // After shrinking, the index could point past the active partitions, so it is pulled back
        // to the last one.
        partition_to_constrain_ = std::min(partition_to_constrain_, current_size_partitions_ - 1);
        size_change_counter_ = 0;
    } else {
        // Nothing is resized yet; each later Adapt takes one step in UpdateSize.
        size_change_counter_ = size_change_duration_blocks_;
    }
}

void AdaptiveFirFilter::UpdateSize()
{
    const size_t old_size = current_size_partitions_;
    if (size_change_counter_ > 0) {
        --size_change_counter_;
        const float f = size_change_counter_ * one_by_size_change_duration_blocks_;
        // Interpolates from the old target to the new one and truncates. Going from 10 to 20 over
        // 4 blocks, f is 0.75, 0.5, 0.25 and 0, which gives 12, 15, 17 and 20.
        current_size_partitions_ =
            static_cast<size_t>(old_target_size_partitions_ * f + target_size_partitions_ * (1.f - f));
        current_size_partitions_ = std::max<size_t>(current_size_partitions_, 1);
        partition_to_constrain_ = std::min(partition_to_constrain_, current_size_partitions_ - 1);
    } else {
        current_size_partitions_ = old_target_size_partitions_ = target_size_partitions_;
    }
    // Newly active partitions may hold coefficients from before an earlier shrink, so they start
    // from zero.
    if (current_size_partitions_ > old_size) ZeroPartitions(old_size, current_size_partitions_);
}

void AdaptiveFirFilter::Filter(const RenderBuffer& render_buffer, FftData* S) const
{
    ApplyFilter(optimization_, render_buffer.GetFftBuffer(), render_buffer.Position(),
                current_size_partitions_, H_, S);
}

void AdaptiveFirFilter::Adapt(const RenderBuffer& render_buffer, const FftData& G)
{
    // The size moves first so that adaptation and constraint work on the same set of partitions.
    UpdateSize();
    AdaptPartitions(optimization_, render_buffer.GetFftBuffer(), render_buffer.Position(),
                    current_size_partitions_, G, &H_);
    Constrain(nullptr);
}

void AdaptiveFirFilter::Adapt(const RenderBuffer& render_buffer, const FftData& G,
                              std::vector<float>* impulse_response)
{
    UpdateSize();
    AdaptPartitions(optimization_, render_buffer.GetFftBuffer(), render_buffer.Position(),
                    current_size_partitions_, G, &H_);
    Constrain(impulse_response);
}

// Goes to the time domain, zeroes the second 64 samples and transforms back, which keeps the
// partition a 64-tap filter and limits circular wrap-around. One partition is handled per call, so
// 12 active partitions take 12 calls.
void AdaptiveFirFilter::Constrain(std::vector<float>* impulse_response)
{
    float* taps = nullptr;
    if (impulse_response) {
        // Grows only when the filter has grown past what the caller allocated.
        impulse_response->resize(GetTimeDomainLength(current_size_partitions_));
        // Partition 3 owns taps 192 to 255; the taps of other partitions stay as they are.
        taps = impulse_response->data() + partition_to_constrain_ * kFftLengthBy2;
        std::fill(taps, taps + kFftLengthBy2, 0.f);
    }
    std::array<float, kFftLength> h;
    for (size_t ch = 0; ch < num_render_channels_; ++ch) {
        FftData& partition = H_[partition_to_constrain_][ch];
        fft_.Ifft(partition, &h);
        constexpr float kScale = 1.f / kFftLengthBy2;
        for (size_t i = 0; i < kFftLengthBy2; ++i) h[i] *= kScale;
        std::fill(h.begin() + kFftLengthBy2, h.end(), 0.f);
        for (size_t i = 0; taps && i < kFftLengthBy2; ++i) {
            // Across render channels the tap of largest magnitude is kept with its sign: 0.2 and
            // -0.5 give -0.5.
            if (ch == 0 || std::fabs(h[i]) > std::fabs(taps[i])) taps[i] = h[i];
        }
        fft_.Fft(&h, &partition);
    }
    partition_to_constrain_ =
        partition_to_constrain_ < current_size_partitions_ - 1 ? partition_to_constrain_ + 1 : 0;
}

void AdaptiveFirFilter::ComputeFrequencyResponse(std::vector<std::array<float, kFftLengthBy2Plus1>>* H2) const
{
    H2->resize(current_size_partitions_);  // within the capacity reserved by the owner
    // The qualifier selects the free kernel function; the bare name would find this member.
    aec3::ComputeFrequencyResponse(optimization_, current_size_partitions_, H_, H2);
}

void AdaptiveFirFilter::ScaleFilter(float factor)
{
    // Covers the inactive partitions too, not just those in use.
    for (auto& partition : H_) {
        for (FftData& h : partition) {
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
                h.re[k] *= factor;
                h.im[k] *= factor;
            }
        }
    }
}

void AdaptiveFirFilter::SetFilter(size_t num_partitions, const FilterPartitions& H)
{
    // Partitions past the smaller count keep their values: with 12 active and 10 given, 10 and 11
    // are untouched. `H` needs at least as many channels per partition as this filter.
    const size_t n = std::min(current_size_partitions_, num_partitions);
    for (size_t p = 0; p < n; ++p) {
        for (size_t ch = 0; ch < num_render_channels_; ++ch) {
            H_[p][ch].re = H[p][ch].re;
            H_[p][ch].im = H[p][ch].im;
        }
    }
}

}  // namespace zuv::aec3
