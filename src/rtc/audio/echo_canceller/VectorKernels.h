#pragma once

// The hot loops of the echo canceller in plain, SSE2 and AVX2 forms; the caller picks one with
// its Aec3Optimization. All forms compute the same sums (the vector ones in 4 or 8 lanes).

#include <algorithm>
#include <span>

#include "Aec3Common.h"

namespace zuv::aec3 {

// out[k] = re[k]^2 + im[k]^2 for the 65 bins.
void PowerSpectrum(Aec3Optimization optimization, std::span<const float> re, std::span<const float> im, std::span<float> out);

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
inline RenderRuns SplitRenderRuns(const MatchedFilterCoreArgs& args, size_t x_start) {
    const size_t first = std::min(args.h.size(), args.x.size() - x_start);
    return {{first, args.h.size() - first}, {args.x.data() + x_start, args.x.data()}, {args.h.data(), args.h.data() + first}};
}

void MatchedFilterCore(Aec3Optimization optimization, const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);

namespace kernels {
void PowerSpectrumPlain(const float* re, const float* im, float* out);
void PowerSpectrumSse2(const float* re, const float* im, float* out);
void PowerSpectrumAvx2(const float* re, const float* im, float* out);
void MatchedFilterCorePlain(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);
void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);
void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum);
}  // namespace kernels

}  // namespace zuv::aec3
