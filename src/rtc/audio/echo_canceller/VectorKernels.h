#pragma once

// The hot loops of the echo canceller in plain, SSE2 and AVX2 forms; the caller picks one with
// its Aec3Optimization. All forms compute the same sums (the vector ones in 4 or 8 lanes).

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "FftData.h"

namespace zuv::aec3 {

// out[k] = re[k]^2 + im[k]^2 for the 65 bins.
void PowerSpectrum(Aec3Optimization optimization, std::span<const float> re, std::span<const float> im,
                   std::span<float> out);

// One update of a matched filter h against the render ring x for the capture sub-block y (see
// MatchedFilter). Samples of y at or beyond +-32000 never adapt h.
struct MatchedFilterCoreArgs {
    size_t x_start_index;
    float x2_sum_threshold;
    float smoothing;
    std::span<const float> x;  // the whole render ring
    std::span<const float> y;
    std::span<float> h;
};
// The render taps of one capture sample as at most two contiguous runs (the ring wraps).
struct RenderRuns {
    size_t length[2];
    const float* x[2];
    float* h[2];
};
inline RenderRuns SplitRenderRuns(const MatchedFilterCoreArgs& args, size_t x_start)
{
    const size_t first = std::min(args.h.size(), args.x.size() - x_start);
    return {{first, args.h.size() - first},
            {args.x.data() + x_start, args.x.data()},
            {args.h.data(), args.h.data() + first}};
}

void MatchedFilterCore(Aec3Optimization optimization, const MatchedFilterCoreArgs& args,
                       bool* filters_updated, float* error_sum);

// Partitioned frequency-domain filter kernels. H: [partition][render channel]; the render FFT
// ring is walked from `position` upwards, one slot per partition, wrapping at its end.
using FilterPartitions = std::vector<std::vector<FftData>>;
using RenderFftRing = std::vector<std::vector<FftData>>;

// S = sum over partitions and channels of X * H.
void ApplyFilter(Aec3Optimization optimization, const RenderFftRing& X, int position, size_t num_partitions,
                 const FilterPartitions& H, FftData* S);
// H += conj(X) * G for the first num_partitions partitions.
void AdaptPartitions(Aec3Optimization optimization, const RenderFftRing& X, int position,
                     size_t num_partitions, const FftData& G, FilterPartitions* H);
// H2[p][k] = max over channels of |H[p][c][k]|^2.
void ComputeFrequencyResponse(Aec3Optimization optimization, size_t num_partitions, const FilterPartitions& H,
                              std::vector<std::array<float, kFftLengthBy2Plus1>>* H2);
// The echo return loss of a filter: erl[k] = sum over partitions of H2[p][k].
void ComputeErl(Aec3Optimization optimization, const std::vector<std::array<float, kFftLengthBy2Plus1>>& H2,
                std::span<float> erl);
// x[i] = sqrt(x[i]).
void SqrtInPlace(Aec3Optimization optimization, std::span<float> x);

namespace kernels {
void PowerSpectrumPlain(const float* re, const float* im, float* out);
void PowerSpectrumSse2(const float* re, const float* im, float* out);
void PowerSpectrumAvx2(const float* re, const float* im, float* out);
void MatchedFilterCorePlain(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);
void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);
void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);

// Per-bin kernels over 65 bins: acc += a * b (complex), h += conj(x) * g, and |h|^2 max.
void ComplexMultiplyAccumulatePlain(const FftData& a, const FftData& b, FftData* acc);
void ComplexMultiplyAccumulateSse2(const FftData& a, const FftData& b, FftData* acc);
void ComplexMultiplyAccumulateAvx2(const FftData& a, const FftData& b, FftData* acc);
void ConjugateMultiplyAccumulatePlain(const FftData& x, const FftData& g, FftData* h);
void ConjugateMultiplyAccumulateSse2(const FftData& x, const FftData& g, FftData* h);
void ConjugateMultiplyAccumulateAvx2(const FftData& x, const FftData& g, FftData* h);
void MaxPowerPlain(const FftData& h, float* h2);
void MaxPowerSse2(const FftData& h, float* h2);
void MaxPowerAvx2(const FftData& h, float* h2);
void AccumulatePlain(const float* x, float* z, size_t n);
void AccumulateSse2(const float* x, float* z, size_t n);
void AccumulateAvx2(const float* x, float* z, size_t n);
void SqrtPlain(float* x, size_t n);
void SqrtSse2(float* x, size_t n);
void SqrtAvx2(float* x, size_t n);
}  // namespace kernels

}  // namespace zuv::aec3
