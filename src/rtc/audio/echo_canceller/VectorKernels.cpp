/*
 * Runs the echo canceller's inner loops on caller-owned buffers and keeps no state of its own. The
 * outer functions check or walk the data and route each call to the plain, SSE2 or AVX2 kernel
 * named by the optimization argument. The kernels work on raw pointers or FftData and mostly add
 * to what the output already holds, so the outer functions clear outputs where a fresh result is
 * wanted. ApplyFilter and AdaptPartitions walk the render ring alike, and the response filled by
 * ComputeFrequencyResponse has the form that ComputeErl sums.
 */
#include "VectorKernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv::aec3 {

void PowerSpectrum(Aec3Optimization optimization, std::span<const float> re, std::span<const float> im,
                   std::span<float> out)
{
    // The kernels receive bare pointers and run over a fixed bin count, so this is the last point
    // where a wrong length can be noticed, and only in builds that keep asserts.
    assert(re.size() == kFftLengthBy2Plus1 && im.size() == kFftLengthBy2Plus1 &&
           out.size() == kFftLengthBy2Plus1);
    switch (optimization) {
        case Aec3Optimization::kAvx2:
            kernels::PowerSpectrumAvx2(re.data(), im.data(), out.data());
            return;
        case Aec3Optimization::kSse2:
            kernels::PowerSpectrumSse2(re.data(), im.data(), out.data());
            return;
        case Aec3Optimization::kNone:
            kernels::PowerSpectrumPlain(re.data(), im.data(), out.data());
            return;
    }
}

// The kernels only add to *error_sum and only ever set *filters_updated to true, so the caller
// must initialise both before the first call.
void MatchedFilterCore(Aec3Optimization optimization, const MatchedFilterCoreArgs& args,
                       bool* filters_updated, float* error_sum)
{
    switch (optimization) {
        case Aec3Optimization::kAvx2:
            kernels::MatchedFilterCoreAvx2(args, filters_updated, error_sum);
            return;
        case Aec3Optimization::kSse2:
            kernels::MatchedFilterCoreSse2(args, filters_updated, error_sum);
            return;
        case Aec3Optimization::kNone:
            kernels::MatchedFilterCorePlain(args, filters_updated, error_sum);
            return;
    }
}

namespace kernels {

void PowerSpectrumPlain(const float* re, const float* im, float* out)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

// Normalised LMS: each capture sample is predicted from the render taps, and h is corrected at
// once, so the next sample already uses the new taps. With h = {0, 0}, taps {3, 4}, y = 10 and
// smoothing 0.5, e is 10, the energy is 25 and alpha is 0.2; h becomes {0.6, 0.8}, which predicts
// 5 and so halves the error.
void MatchedFilterCorePlain(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum)
{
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
            // Wraps by comparison rather than modulo, which needs a non-empty ring and a start
            // index inside it. With 8 slots, start 6 and 4 taps, the slots read are 6, 7, 0, 1.
            x_index = x_index < x_size - 1 ? x_index + 1 : 0;
        }
        const float e = args.y[i] - s;
        // A clipped sample still counts towards the error sum; it is only kept from steering the
        // filter.
        const bool saturated = args.y[i] >= 32000.f || args.y[i] <= -32000.f;
        *error_sum += e * e;
        // The strict comparison also guards the division below: with a threshold of zero or more,
        // silent render never reaches it.
        if (x2_sum > args.x2_sum_threshold && !saturated) {
            const float alpha = args.smoothing * e / x2_sum;
            // The correction must revisit the same slots in the same order as the prediction, so
            // that each tap is adjusted by the render sample it was multiplied with.
            x_index = x_start;
            for (size_t k = 0; k < h_size; ++k) {
                args.h[k] += alpha * args.x[x_index];
                x_index = x_index < x_size - 1 ? x_index + 1 : 0;
            }
            *filters_updated = true;
        }
        // The window moves one slot down for each later capture sample, so the ring holds newer
        // render samples at lower indices.
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}

#if defined(__SSE2__)
// The 65 bins make sixteen groups of four plus one, so the scalar loop handles just the last bin.
// Unaligned loads mean the arrays need no special alignment.
void PowerSpectrumSse2(const float* re, const float* im, float* out)
{
    size_t k = 0;
    for (; k + 4 <= kFftLengthBy2Plus1; k += 4) {
        const __m128 r = _mm_loadu_ps(re + k);
        const __m128 i = _mm_loadu_ps(im + k);
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i)));
    }
    for (; k < kFftLengthBy2Plus1; ++k) out[k] = re[k] * re[k] + im[k] * im[k];
}

namespace {
float HorizontalSum(__m128 v)
{
    // _mm_store_ps requires a 16-byte aligned target.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
}  // namespace

// Same algorithm as the plain form, but the ring is split at its wrap point so that vector loads
// never straddle it. The additions happen in a different order, so results can differ from the
// plain form in the last bits.
void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum)
{
    const size_t x_size = args.x.size();
    size_t x_start = args.x_start_index;
    for (size_t i = 0; i < args.y.size(); ++i) {
        // The second run has length 0 when the taps do not reach the ring's end. It is not wrapped
        // again, so h must not be longer than the ring.
        const RenderRuns r_all = SplitRenderRuns(args, x_start);
        const size_t* runs = r_all.length;
        const float* const* run_x = r_all.x;
        float* const* run_h = r_all.h;
        // The vector and scalar sums span both runs and are merged once after them. With 8 taps
        // and 5 slots before the wrap, the runs are 5 and 3: one vector step, then 1 and 3 scalar
        // steps.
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
            // Reuses the split from the prediction; run_h[1] starts where run_h[0] ends, so each
            // tap is updated once.
            for (int r = 0; r < 2; ++r) {
                size_t k = 0;
                for (; k + 4 <= runs[r]; k += 4) {
                    const __m128 xv = _mm_loadu_ps(run_x[r] + k);
                    _mm_storeu_ps(run_h[r] + k,
                                  _mm_add_ps(_mm_loadu_ps(run_h[r] + k), _mm_mul_ps(alpha_v, xv)));
                }
                for (; k < runs[r]; ++k) run_h[r][k] += alpha * run_x[r][k];
            }
            *filters_updated = true;
        }
        x_start = x_start > 0 ? x_start - 1 : x_size - 1;
    }
}
#else
// Without SSE2 the names still have to exist for the dispatchers, so a kSse2 request ends up in
// the plain code.
void PowerSpectrumSse2(const float* re, const float* im, float* out)
{
    PowerSpectrumPlain(re, im, out);
}
void MatchedFilterCoreSse2(const MatchedFilterCoreArgs& args, bool* filters_updated, float* error_sum)
{
    MatchedFilterCorePlain(args, filters_updated, error_sum);
}
#endif

}  // namespace kernels
}  // namespace zuv::aec3

namespace zuv::aec3 {
namespace {
// The deduced return type must be the same in each branch, so the three kernels passed in need
// identical signatures. A value outside the enumerators falls through to plain.
template <typename Plain, typename Sse2, typename Avx2>
auto Pick(Aec3Optimization optimization, Plain plain, Sse2 sse2, Avx2 avx2)
{
    switch (optimization) {
        case Aec3Optimization::kAvx2:
            return avx2;
        case Aec3Optimization::kSse2:
            return sse2;
        case Aec3Optimization::kNone:
            break;
    }
    return plain;
}
}  // namespace

// Partition p is paired with the slot p places after position: in a ring of 12 with position 10,
// four partitions use slots 10, 11, 0 and 1. The position must be a valid index, since a negative
// one turns into a huge value in the cast. The channel count comes from H, so each ring slot needs
// at least that many channels.
void ApplyFilter(Aec3Optimization optimization, const RenderFftRing& X, int position, size_t num_partitions,
                 const FilterPartitions& H, FftData* S)
{
    const auto mac = Pick(optimization, kernels::ComplexMultiplyAccumulatePlain,
                          kernels::ComplexMultiplyAccumulateSse2, kernels::ComplexMultiplyAccumulateAvx2);
    // The kernel only accumulates, so anything left in S would leak into the output.
    S->Clear();
    size_t index = static_cast<size_t>(position);
    for (size_t p = 0; p < num_partitions; ++p) {
        for (size_t ch = 0; ch < H[p].size(); ++ch) mac(X[index][ch], H[p][ch], S);
        index = index < X.size() - 1 ? index + 1 : 0;
    }
}

// One G drives the update of each partition and channel; only the render spectrum differs. To
// correct the partitions that produced an output, position must be the one given to ApplyFilter,
// otherwise they are matched with the wrong render blocks.
void AdaptPartitions(Aec3Optimization optimization, const RenderFftRing& X, int position,
                     size_t num_partitions, const FftData& G, FilterPartitions* H)
{
    const auto mac = Pick(optimization, kernels::ConjugateMultiplyAccumulatePlain,
                          kernels::ConjugateMultiplyAccumulateSse2, kernels::ConjugateMultiplyAccumulateAvx2);
    size_t index = static_cast<size_t>(position);
    for (size_t p = 0; p < num_partitions; ++p) {
        for (size_t ch = 0; ch < (*H)[p].size(); ++ch) mac(X[index][ch], G, &(*H)[p][ch]);
        index = index < X.size() - 1 ? index + 1 : 0;
    }
}

// Each partition is zeroed first because the kernel keeps the larger of the old and new power.
// Entries of H2 past num_partitions are left as they were.
void ComputeFrequencyResponse(Aec3Optimization optimization, size_t num_partitions, const FilterPartitions& H,
                              std::vector<std::array<float, kFftLengthBy2Plus1>>* H2)
{
    const auto max_power =
        Pick(optimization, kernels::MaxPowerPlain, kernels::MaxPowerSse2, kernels::MaxPowerAvx2);
    for (size_t p = 0; p < num_partitions; ++p) {
        (*H2)[p].fill(0.f);
        for (const FftData& h : H[p]) max_power(h, (*H2)[p].data());
    }
}

// Sums the whole of H2, with no partition count to limit it, so H2 must hold only entries that are
// meant to contribute.
void ComputeErl(Aec3Optimization optimization, const std::vector<std::array<float, kFftLengthBy2Plus1>>& H2,
                std::span<float> erl)
{
    assert(erl.size() == kFftLengthBy2Plus1);
    const auto accumulate =
        Pick(optimization, kernels::AccumulatePlain, kernels::AccumulateSse2, kernels::AccumulateAvx2);
    std::fill(erl.begin(), erl.end(), 0.f);
    for (const auto& h2 : H2) accumulate(h2.data(), erl.data(), kFftLengthBy2Plus1);
}

// Negative values become NaN, so callers should pass powers or other non-negative data.
void SqrtInPlace(Aec3Optimization optimization, std::span<float> x)
{
    Pick(optimization, kernels::SqrtPlain, kernels::SqrtSse2, kernels::SqrtAvx2)(x.data(), x.size());
}

namespace kernels {

// For a = 1+2i and b = 3+4i this adds -5+10i. The output must not be a or b, because the real part
// is stored before the imaginary part is computed.
void ComplexMultiplyAccumulatePlain(const FftData& a, const FftData& b, FftData* acc)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        acc->re[k] += a.re[k] * b.re[k] - a.im[k] * b.im[k];
        acc->im[k] += a.re[k] * b.im[k] + a.im[k] * b.re[k];
    }
}

// Conjugating x flips the sign of its imaginary part: x = 1+2i and g = 3+4i add 11-2i. This is the
// correlation of g with the render spectrum, which is why it serves as the filter update.
void ConjugateMultiplyAccumulatePlain(const FftData& x, const FftData& g, FftData* h)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        h->re[k] += x.re[k] * g.re[k] + x.im[k] * g.im[k];
        h->im[k] += x.re[k] * g.im[k] - x.im[k] * g.re[k];
    }
}

// Called once per channel on the same h2, which must start at zero for the result to be the
// maximum over channels.
void MaxPowerPlain(const FftData& h, float* h2)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        h2[k] = std::max(h2[k], h.re[k] * h.re[k] + h.im[k] * h.im[k]);
}

void AccumulatePlain(const float* x, float* z, size_t n)
{
    for (size_t i = 0; i < n; ++i) z[i] += x[i];
}

void SqrtPlain(float* x, size_t n)
{
    for (size_t i = 0; i < n; ++i) x[i] = std::sqrt(x[i]);
}

#if defined(__SSE2__)
void ComplexMultiplyAccumulateSse2(const FftData& a, const FftData& b, FftData* acc)
{
    size_t k = 0;
    for (; k + 4 <= kFftLengthBy2Plus1; k += 4) {
        const __m128 ar = _mm_loadu_ps(&a.re[k]), ai = _mm_loadu_ps(&a.im[k]);
        const __m128 br = _mm_loadu_ps(&b.re[k]), bi = _mm_loadu_ps(&b.im[k]);
        _mm_storeu_ps(&acc->re[k], _mm_add_ps(_mm_loadu_ps(&acc->re[k]),
                                              _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi))));
        _mm_storeu_ps(&acc->im[k], _mm_add_ps(_mm_loadu_ps(&acc->im[k]),
                                              _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br))));
    }
    // Only bin 64 is left here; its formulas must stay in step with the vector ones above.
    for (; k < kFftLengthBy2Plus1; ++k) {
        acc->re[k] += a.re[k] * b.re[k] - a.im[k] * b.im[k];
        acc->im[k] += a.re[k] * b.im[k] + a.im[k] * b.re[k];
    }
}

// The signs are swapped relative to the plain product: the real part adds its two terms and the
// imaginary part subtracts.
void ConjugateMultiplyAccumulateSse2(const FftData& x, const FftData& g, FftData* h)
{
    size_t k = 0;
    for (; k + 4 <= kFftLengthBy2Plus1; k += 4) {
        const __m128 xr = _mm_loadu_ps(&x.re[k]), xi = _mm_loadu_ps(&x.im[k]);
        const __m128 gr = _mm_loadu_ps(&g.re[k]), gi = _mm_loadu_ps(&g.im[k]);
        _mm_storeu_ps(&h->re[k], _mm_add_ps(_mm_loadu_ps(&h->re[k]),
                                            _mm_add_ps(_mm_mul_ps(xr, gr), _mm_mul_ps(xi, gi))));
        _mm_storeu_ps(&h->im[k], _mm_add_ps(_mm_loadu_ps(&h->im[k]),
                                            _mm_sub_ps(_mm_mul_ps(xr, gi), _mm_mul_ps(xi, gr))));
    }
    for (; k < kFftLengthBy2Plus1; ++k) {
        h->re[k] += x.re[k] * g.re[k] + x.im[k] * g.im[k];
        h->im[k] += x.re[k] * g.im[k] - x.im[k] * g.re[k];
    }
}

void MaxPowerSse2(const FftData& h, float* h2)
{
    size_t k = 0;
    for (; k + 4 <= kFftLengthBy2Plus1; k += 4) {
        const __m128 r = _mm_loadu_ps(&h.re[k]), i = _mm_loadu_ps(&h.im[k]);
        _mm_storeu_ps(h2 + k,
                      _mm_max_ps(_mm_loadu_ps(h2 + k), _mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i))));
    }
    for (; k < kFftLengthBy2Plus1; ++k) h2[k] = std::max(h2[k], h.re[k] * h.re[k] + h.im[k] * h.im[k]);
}

// Takes any length: up to three trailing elements go through the scalar loop, and n below 4 uses
// that loop alone.
void AccumulateSse2(const float* x, float* z, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(z + i, _mm_add_ps(_mm_loadu_ps(z + i), _mm_loadu_ps(x + i)));
    for (; i < n; ++i) z[i] += x[i];
}

// IEEE square roots are correctly rounded in both forms, so where an element falls between lanes
// and tail does not change its value.
void SqrtSse2(float* x, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(x + i, _mm_sqrt_ps(_mm_loadu_ps(x + i)));
    for (; i < n; ++i) x[i] = std::sqrt(x[i]);
}
#else
void ComplexMultiplyAccumulateSse2(const FftData& a, const FftData& b, FftData* acc)
{
    ComplexMultiplyAccumulatePlain(a, b, acc);
}
void ConjugateMultiplyAccumulateSse2(const FftData& x, const FftData& g, FftData* h)
{
    ConjugateMultiplyAccumulatePlain(x, g, h);
}
void MaxPowerSse2(const FftData& h, float* h2)
{
    MaxPowerPlain(h, h2);
}
void AccumulateSse2(const float* x, float* z, size_t n)
{
    AccumulatePlain(x, z, n);
}
void SqrtSse2(float* x, size_t n)
{
    SqrtPlain(x, n);
}
#endif

}  // namespace kernels
}  // namespace zuv::aec3
