#pragma once

// The echo path as a partitioned frequency-domain FIR filter: partitions of 64 taps, each the
// 65-bin spectrum of a 128-point transform, per render channel. All partitions up to the maximum
// size are allocated at construction.

#include <array>
#include <vector>

#include "Aec3Common.h"
#include "Aec3Fft.h"
#include "FftData.h"
#include "RenderBuffer.h"
#include "VectorKernels.h"

namespace zuv::aec3 {

class AdaptiveFirFilter {
public:
    AdaptiveFirFilter(size_t max_size_partitions, size_t initial_size_partitions,
                      size_t size_change_duration_blocks, size_t num_render_channels,
                      Aec3Optimization optimization);

    // The echo estimate spectrum from the most recent render spectra.
    void Filter(const RenderBuffer& render_buffer, FftData* S) const;
    void Adapt(const RenderBuffer& render_buffer, const FftData& G);
    // Also keeps `impulse_response` (size partitions * 64 taps) in step with the constrained partition.
    void Adapt(const RenderBuffer& render_buffer, const FftData& G, std::vector<float>* impulse_response);
    // Zeroes the partitions from the current size up to the maximum.
    void HandleEchoPathChange();
    void SetSizePartitions(size_t size, bool immediate_effect);
    void ComputeFrequencyResponse(std::vector<std::array<float, kFftLengthBy2Plus1>>* H2) const;
    void ScaleFilter(float factor);
    void SetFilter(size_t num_partitions, const FilterPartitions& H);

    size_t SizePartitions() const { return current_size_partitions_; }
    size_t MaxFilterSizePartitions() const { return max_size_partitions_; }
    const FilterPartitions& GetFilter() const { return H_; }

private:
    void UpdateSize();
    void ZeroPartitions(size_t from, size_t to);
    void Constrain(std::vector<float>* impulse_response);  // may be null

    Aec3Fft fft_;
    Aec3Optimization optimization_;
    size_t num_render_channels_;
    size_t max_size_partitions_;
    int size_change_duration_blocks_;
    float one_by_size_change_duration_blocks_;
    size_t current_size_partitions_ = 0;
    size_t target_size_partitions_ = 0;
    size_t old_target_size_partitions_ = 0;
    int size_change_counter_ = 0;
    FilterPartitions H_;
    size_t partition_to_constrain_ = 0;
};

}  // namespace zuv::aec3
