#include "VectorKernels.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv::aec3 {

void PowerSpectrum(Aec3Optimization optimization, std::span<const float> re, std::span<const float> im, std::span<float> out) {
    assert(re.size() == kFftLengthBy2Plus1 && im.size() == kFftLengthBy2Plus1 && out.size() == kFftLengthBy2Plus1);
    switch (optimization) {
    case Aec3Optimization::kAvx2: kernels::PowerSpectrumAvx2(re.data(), im.data(), out.data()); return;
    case Aec3Optimization::kSse2: kernels::PowerSpectrumSse2(re.data(), im.data(), out.data()); return;
    case Aec3Optimization::kNone: kernels::PowerSpectrumPlain(re.data(), im.data(), out.data()); return;
    }
}

void MatchedFilterCore(Aec3Optimization optimization, const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    switch (optimization) {
    case Aec3Optimization::kAvx2: kernels::MatchedFilterCoreAvx2(args, filters_updated, error_sum); return;
    case Aec3Optimization::kSse2: kernels::MatchedFilterCoreSse2(args, filters_updated, error_sum); return;
    case Aec3Optimization::kNone: kernels::MatchedFilterCorePlain(args, filters_updated, error_sum); return;
    }
}

namespace kernels {

void PowerSpectrumPlain(const float* re, const float* im, float* out) {
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

void MatchedFilterCorePlain(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    const size_t x_size = args.x.size();
    const size_t h_size = args.h.size();
    size_t x_start = args.x_start_index;
    for (size_t i = 0; i < args.y.size(); ++i) {
        float s = 0.f;
        float x2_sum = 0.f;
        size_t x_index = x_start;
        for (size_t k = 0; k < h_size; ++k) {
            const float x = args.x[x_index];
            s += args.h[k] * x;
            x2_sum += x * x;
            x_index = x_index < x_size - 1 ? x_index + 1 : 0;
        }
        const float e = args.y[i] - s;
        const bool saturated = args.y[i] >= 32000.f || args.y[i] <= -32000.f;
        *error_sum += e * e;
        if (x2_sum > args.x2_sum_threshold && !saturated) {
            const float alpha = args.smoothing * e / x2_sum;
            x_index = x_start;
            for (size_t k = 0; k < h_size; ++k) {
                args.h[k] += alpha * args.x[x_index];
                x_index = x_index < x_size - 1 ? x_index + 1 : 0;
            }
            *filters_updated = true;
        }
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}

#if defined(__SSE2__)
void PowerSpectrumSse2(const float* re, const float* im, float* out) {
    size_t k = 0;
    for (; k + 4 <= kFftLengthBy2Plus1; k += 4) {
        const __m128 r = _mm_loadu_ps(re + k);
        const __m128 i = _mm_loadu_ps(im + k);
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i)));
    }
    for (; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

namespace {
float HorizontalSum(__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
}  // namespace

void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    const size_t x_size = args.x.size();
    size_t x_start = args.x_start_index;
    for (size_t i = 0; i < args.y.size(); ++i) {
        const RenderRuns r_all = SplitRenderRuns(args, x_start);
        const size_t* runs = r_all.length;
        const float* const* run_x = r_all.x;
        float* const* run_h = r_all.h;
        __m128 s_acc = _mm_setzero_ps();
        __m128 x2_acc = _mm_setzero_ps();
        float s = 0.f;
        float x2_sum = 0.f;
        for (int r = 0; r < 2; ++r) {
            size_t k = 0;
            for (; k + 4 <= runs[r]; k += 4) {
                const __m128 xv = _mm_loadu_ps(run_x[r] + k);
                const __m128 hv = _mm_loadu_ps(run_h[r] + k);
                s_acc = _mm_add_ps(s_acc, _mm_mul_ps(hv, xv));
                x2_acc = _mm_add_ps(x2_acc, _mm_mul_ps(xv, xv));
            }
            for (; k < runs[r]; ++k) {
                s += run_h[r][k] * run_x[r][k];
                x2_sum += run_x[r][k] * run_x[r][k];
            }
        }
        s += HorizontalSum(s_acc);
        x2_sum += HorizontalSum(x2_acc);
        const float e = args.y[i] - s;
        const bool saturated = args.y[i] >= 32000.f || args.y[i] <= -32000.f;
        *error_sum += e * e;
        if (x2_sum > args.x2_sum_threshold && !saturated) {
            const float alpha = args.smoothing * e / x2_sum;
            const __m128 alpha_v = _mm_set1_ps(alpha);
            for (int r = 0; r < 2; ++r) {
                size_t k = 0;
                for (; k + 4 <= runs[r]; k += 4) {
                    const __m128 xv = _mm_loadu_ps(run_x[r] + k);
                    _mm_storeu_ps(run_h[r] + k, _mm_add_ps(_mm_loadu_ps(run_h[r] + k), _mm_mul_ps(alpha_v, xv)));
                }
                for (; k < runs[r]; ++k) run_h[r][k] += alpha * run_x[r][k];
            }
            *filters_updated = true;
        }
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}
#else
void PowerSpectrumSse2(const float* re, const float* im, float* out) { PowerSpectrumPlain(re, im, out); }
void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    MatchedFilterCorePlain(args, filters_updated, error_sum);
}
#endif

}  // namespace kernels
}  // namespace zuv::aec3
