// Compiled for AVX2 and FMA only inside these functions (target attribute), so the rest of the
// build runs on any x86-64; callers reach them only when the processor has both.

#include <algorithm>

#include "VectorKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUV_AVX2 __attribute__((target("avx2,fma")))
#endif

namespace zuv::aec3::kernels {

#if defined(ZUV_AVX2)
namespace {
ZUV_AVX2 float HorizontalSum(__m256 v) {
    const __m128 sum4 = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sum4);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
}  // namespace

ZUV_AVX2 void PowerSpectrumAvx2(const float* re, const float* im, float* out) {
    size_t k = 0;
    for (; k + 8 <= kFftLengthBy2Plus1; k += 8) {
        const __m256 r = _mm256_loadu_ps(re + k);
        const __m256 i = _mm256_loadu_ps(im + k);
        _mm256_storeu_ps(out + k, _mm256_fmadd_ps(i, i, _mm256_mul_ps(r, r)));
    }
    for (; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

ZUV_AVX2 void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    const size_t x_size = args.x.size();
    size_t x_start = args.x_start_index;
    for (size_t i = 0; i < args.y.size(); ++i) {
        const RenderRuns r_all = SplitRenderRuns(args, x_start);
        const size_t* runs = r_all.length;
        const float* const* run_x = r_all.x;
        float* const* run_h = r_all.h;
        __m256 s_acc = _mm256_setzero_ps();
        __m256 x2_acc = _mm256_setzero_ps();
        float s = 0.f;
        float x2_sum = 0.f;
        for (int r = 0; r < 2; ++r) {
            size_t k = 0;
            for (; k + 8 <= runs[r]; k += 8) {
                const __m256 xv = _mm256_loadu_ps(run_x[r] + k);
                const __m256 hv = _mm256_loadu_ps(run_h[r] + k);
                s_acc = _mm256_fmadd_ps(hv, xv, s_acc);
                x2_acc = _mm256_fmadd_ps(xv, xv, x2_acc);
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
            const __m256 alpha_v = _mm256_set1_ps(alpha);
            for (int r = 0; r < 2; ++r) {
                size_t k = 0;
                for (; k + 8 <= runs[r]; k += 8) {
                    const __m256 xv = _mm256_loadu_ps(run_x[r] + k);
                    _mm256_storeu_ps(run_h[r] + k, _mm256_fmadd_ps(alpha_v, xv, _mm256_loadu_ps(run_h[r] + k)));
                }
                for (; k < runs[r]; ++k) run_h[r][k] += alpha * run_x[r][k];
            }
            *filters_updated = true;
        }
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}
#else
void PowerSpectrumAvx2(const float* re, const float* im, float* out) { PowerSpectrumPlain(re, im, out); }
void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum) {
    MatchedFilterCorePlain(args, filters_updated, error_sum);
}
#endif

}  // namespace zuv::aec3::kernels
