// Compiled for AVX2 and FMA only inside these functions (target attribute), so the rest of the
// build runs on any x86-64; callers reach them only when the processor has both.

#include <algorithm>
#include <cmath>

#include "VectorKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Serves two purposes: it enables the instructions for a single function, and its being defined
// selects the vector bodies over the fallbacks further down. A new function here that uses these
// intrinsics needs the attribute too, helpers included.
#define ZUV_AVX2 __attribute__((target("avx2,fma")))
#endif

namespace zuv::aec3::kernels {

#if defined(ZUV_AVX2)
namespace {
// Folds the upper four lanes onto the lower four, then adds those pairwise. Lanes 1 to 8 fold to
// 6, 8, 10, 12 and sum to 36.
ZUV_AVX2 float HorizontalSum(__m256 v)
{
    const __m128 sum4 = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sum4);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
}  // namespace

ZUV_AVX2 void PowerSpectrumAvx2(const float* re, const float* im, float* out)
{
    size_t k = 0;
    for (; k + 8 <= kFftLengthBy2Plus1; k += 8) {
        const __m256 r = _mm256_loadu_ps(re + k);
        const __m256 i = _mm256_loadu_ps(im + k);
        // The fused step rounds once, after adding the unrounded i*i to r*r, so a bin can differ
        // from the plain result in its last bit.
        _mm256_storeu_ps(out + k, _mm256_fmadd_ps(i, i, _mm256_mul_ps(r, r)));
    }
    // Eight groups of eight cover bins 0 to 63, which leaves bin 64.
    for (; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

// Follows the SSE2 form with eight lanes, including the split at the ring's wrap point and its
// limit that h is no longer than the ring. Samples are handled strictly in order, because each may
// change the h that the next one reads.
ZUV_AVX2 void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated,
                                    float* error_sum)
{
    const size_t x_size = args.x.size();
    size_t x_start = args.x_start_index;
    for (size_t i = 0; i < args.y.size(); ++i) {
        const RenderRuns r_all = SplitRenderRuns(args, x_start);
        const size_t* runs = r_all.length;
        const float* const* run_x = r_all.x;
        float* const* run_h = r_all.h;
        // Cleared for each capture sample but shared by both runs. With 32 taps and 12 slots
        // before the wrap, the runs are 12 and 20: one vector step plus 4 scalar ones, then two
        // vector steps plus 4.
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
        // Both totals must be complete before e and the energy test, since the leftover taps sit
        // in the scalars and the rest in the lanes.
        s += HorizontalSum(s_acc);
        x2_sum += HorizontalSum(x2_acc);
        const float e = args.y[i] - s;
        const bool saturated = args.y[i] >= 32000.f || args.y[i] <= -32000.f;
        *error_sum += e * e;
        // The energy gate comes before the division, so weak render neither adapts h nor produces
        // a huge step; clipped capture is skipped as well.
        if (x2_sum > args.x2_sum_threshold && !saturated) {
            const float alpha = args.smoothing * e / x2_sum;
            const __m256 alpha_v = _mm256_set1_ps(alpha);
            for (int r = 0; r < 2; ++r) {
                size_t k = 0;
                for (; k + 8 <= runs[r]; k += 8) {
                    const __m256 xv = _mm256_loadu_ps(run_x[r] + k);
                    _mm256_storeu_ps(run_h[r] + k,
                                     _mm256_fmadd_ps(alpha_v, xv, _mm256_loadu_ps(run_h[r] + k)));
                }
                // Taps beyond the last full group of eight need the same correction, or they would
                // stop adapting whenever the wrap point left them here.
                for (; k < runs[r]; ++k) run_h[r][k] += alpha * run_x[r][k];
            }
            *filters_updated = true;
        }
        // Steps back one slot, from 0 to the last one, to line the taps up with the next capture
        // sample.
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}
// The products are folded straight into the accumulator one at a time, whereas the SSE2 form
// combines the two products first, so rounding can differ slightly between them.
ZUV_AVX2 void ComplexMultiplyAccumulateAvx2(const FftData& a, const FftData& b, FftData* acc)
{
    size_t k = 0;
    for (; k + 8 <= kFftLengthBy2Plus1; k += 8) {
        const __m256 ar = _mm256_loadu_ps(&a.re[k]), ai = _mm256_loadu_ps(&a.im[k]);
        const __m256 br = _mm256_loadu_ps(&b.re[k]), bi = _mm256_loadu_ps(&b.im[k]);
        __m256 re = _mm256_loadu_ps(&acc->re[k]);
        __m256 im = _mm256_loadu_ps(&acc->im[k]);
        re = _mm256_fmadd_ps(ar, br, re);
        // fnmadd subtracts the product, giving the minus sign of the ai * bi term.
        re = _mm256_fnmadd_ps(ai, bi, re);
        im = _mm256_fmadd_ps(ar, bi, im);
        im = _mm256_fmadd_ps(ai, br, im);
        _mm256_storeu_ps(&acc->re[k], re);
        _mm256_storeu_ps(&acc->im[k], im);
    }
    for (; k < kFftLengthBy2Plus1; ++k) {
        acc->re[k] += a.re[k] * b.re[k] - a.im[k] * b.im[k];
        acc->im[k] += a.re[k] * b.im[k] + a.im[k] * b.re[k];
    }
}

// Here the subtraction belongs to the imaginary part, because x is conjugated; swapping the fmadd
// and fnmadd lines would turn the update into a plain product.
ZUV_AVX2 void ConjugateMultiplyAccumulateAvx2(const FftData& x, const FftData& g, FftData* h)
{
    size_t k = 0;
    for (; k + 8 <= kFftLengthBy2Plus1; k += 8) {
        const __m256 xr = _mm256_loadu_ps(&x.re[k]), xi = _mm256_loadu_ps(&x.im[k]);
        const __m256 gr = _mm256_loadu_ps(&g.re[k]), gi = _mm256_loadu_ps(&g.im[k]);
        __m256 re = _mm256_loadu_ps(&h->re[k]);
        __m256 im = _mm256_loadu_ps(&h->im[k]);
        re = _mm256_fmadd_ps(xr, gr, re);
        re = _mm256_fmadd_ps(xi, gi, re);
        im = _mm256_fmadd_ps(xr, gi, im);
        im = _mm256_fnmadd_ps(xi, gr, im);
        _mm256_storeu_ps(&h->re[k], re);
        _mm256_storeu_ps(&h->im[k], im);
    }
    for (; k < kFftLengthBy2Plus1; ++k) {
        h->re[k] += x.re[k] * g.re[k] + x.im[k] * g.im[k];
        h->im[k] += x.re[k] * g.im[k] - x.im[k] * g.re[k];
    }
}

// Keeps the larger of the stored and new power in each bin, so h2 must hold valid values on entry;
// ComputeFrequencyResponse zeroes it.
ZUV_AVX2 void MaxPowerAvx2(const FftData& h, float* h2)
{
    size_t k = 0;
    for (; k + 8 <= kFftLengthBy2Plus1; k += 8) {
        const __m256 r = _mm256_loadu_ps(&h.re[k]), i = _mm256_loadu_ps(&h.im[k]);
        _mm256_storeu_ps(h2 + k,
                         _mm256_max_ps(_mm256_loadu_ps(h2 + k), _mm256_fmadd_ps(i, i, _mm256_mul_ps(r, r))));
    }
    for (; k < kFftLengthBy2Plus1; ++k) h2[k] = std::max(h2[k], h.re[k] * h.re[k] + h.im[k] * h.im[k]);
}

// Up to seven trailing elements are added one by one; for the 65 bins passed by ComputeErl that is
// a single element.
ZUV_AVX2 void AccumulateAvx2(const float* x, float* z, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(z + i, _mm256_add_ps(_mm256_loadu_ps(z + i), _mm256_loadu_ps(x + i)));
    for (; i < n; ++i) z[i] += x[i];
}

// Overwrites x as it goes; each element depends only on itself, so the group size has no effect on
// the result.
ZUV_AVX2 void SqrtAvx2(float* x, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_ps(x + i, _mm256_sqrt_ps(_mm256_loadu_ps(x + i)));
    for (; i < n; ++i) x[i] = std::sqrt(x[i]);
}
#else
// On processors other than x86 the AVX2 names forward to the plain kernels, so the dispatchers
// need no platform checks of their own and a kAvx2 request still gives a result.
void PowerSpectrumAvx2(const float* re, const float* im, float* out)
{
    PowerSpectrumPlain(re, im, out);
}
void MatchedFilterCoreAvx2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum)
{
    MatchedFilterCorePlain(args, filters_updated, error_sum);
}
void ComplexMultiplyAccumulateAvx2(const FftData& a, const FftData& b, FftData* acc)
{
    ComplexMultiplyAccumulatePlain(a, b, acc);
}
void ConjugateMultiplyAccumulateAvx2(const FftData& x, const FftData& g, FftData* h)
{
    ConjugateMultiplyAccumulatePlain(x, g, h);
}
void MaxPowerAvx2(const FftData& h, float* h2)
{
    MaxPowerPlain(h, h2);
}
void AccumulateAvx2(const float* x, float* z, size_t n)
{
    AccumulatePlain(x, z, n);
}
void SqrtAvx2(float* x, size_t n)
{
    SqrtPlain(x, n);
}
#endif

}  // namespace zuv::aec3::kernels
