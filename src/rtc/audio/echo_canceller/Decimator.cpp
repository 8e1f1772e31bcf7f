/*
 * Runs a block through an anti-aliasing cascade chosen by the factor, then through a high-pass
 * where one is configured, and keeps every factor-th sample. Both cascades hold their sample
 * history between calls, so one Decimator must see the consecutive blocks of a single signal.
 */
#include "Decimator.h"

#include <array>
#include <cassert>

#include "Aec3Common.h"

namespace zuv::aec3 {

CascadedBiQuadFilter::CascadedBiQuadFilter(const BiQuadParam& param, size_t num_sections)
    : sections_(num_sections, MakeSection(param))
{
}

CascadedBiQuadFilter::CascadedBiQuadFilter(const std::vector<BiQuadParam>& params)
{
    for (const BiQuadParam& param : params) sections_.push_back(MakeSection(param));
}

// A conjugate pair z multiplies out to 1 - 2 Re(z) q + |z|^2 q^2, where q is one sample of delay;
// std::norm is that squared magnitude. kHighPass gives b = 0.757, -1.514, 0.757 and a = -1.454,
// 0.574. The leading 1 of the denominator is implied.
CascadedBiQuadFilter::Section CascadedBiQuadFilter::MakeSection(const BiQuadParam& p)
{
    Section s;
    if (p.mirror_zero_along_i_axis) {
        s.b[0] = p.gain;
        s.b[1] = 0.f;
        // Zeros at +r and -r cancel the middle term, leaving 1 - r*r*q^2; the imaginary part of
        // the zero is not used.
        s.b[2] = -p.gain * p.zero.real() * p.zero.real();
    } else {
        s.b[0] = p.gain;
        s.b[1] = -2.f * p.gain * p.zero.real();
        s.b[2] = p.gain * std::norm(p.zero);
    }
    s.a[0] = -2.f * p.pole.real();
    s.a[1] = std::norm(p.pole);
    return s;
}

void CascadedBiQuadFilter::Process(std::span<const float> x, std::span<float> y)
{
    assert(x.size() == y.size());
    if (sections_.empty()) {
        if (x.data() != y.data()) std::copy(x.begin(), x.end(), y.begin());
        return;
    }
    std::span<const float> input = x;
    for (Section& s : sections_) {
        for (size_t k = 0; k < input.size(); ++k) {
            // Input and output may be the same memory, so the sample is saved before y[k]
            // overwrites it.
            const float in = input[k];
            const float out =
                s.b[0] * in + s.b[1] * s.x[0] + s.b[2] * s.x[1] - s.a[0] * s.y[0] - s.a[1] * s.y[1];
            s.x[1] = s.x[0];
            s.x[0] = in;
            s.y[1] = s.y[0];
            s.y[0] = out;
            y[k] = out;
        }
        input = y;
    }
}

namespace {
using Param = CascadedBiQuadFilter::BiQuadParam;

const Param kHighPass{{1.f, 0.f}, {0.72712177f, 0.21296903f}, 0.7570764f};

std::vector<Param> AntiAliasing(size_t factor)
{
    if (factor == 4) {
        return {{{-0.08873842f, 0.99605495f}, {0.75916225f, 0.23841065f}, 0.26250696f},
                {{0.6227383f, 0.78243017f}, {0.7489211f, 0.5410152f}, 0.26250696f},
                {{0.7110769f, 0.7031142f}, {0.74895537f, 0.63924617f}, 0.26250696f}};
    }
    if (factor == 8) {
        return std::vector<Param>(5, Param{{1.f, 0.f}, {0.7601815f, 0.46423542f}, 0.10330478f, true});
    }
    return std::vector<Param>(3, Param{{-1.f, 0.f}, {0.13833231f, 0.40743175f}, 0.22711797f});
}

std::vector<Param> NoiseReduction(size_t factor)
{
    // The factor 8 sections have zeros at 1 and -1 and so block DC already; with no sections,
    // Process leaves the in-place block as it is.
    if (factor == 8) return {};
    return {kHighPass};
}
}  // namespace

Decimator::Decimator(size_t down_sampling_factor)
    : down_sampling_factor_(down_sampling_factor),
      anti_aliasing_filter_(AntiAliasing(down_sampling_factor)),
      noise_reduction_filter_(NoiseReduction(down_sampling_factor))
{
    assert(down_sampling_factor == 2 || down_sampling_factor == 4 || down_sampling_factor == 8);
}

void Decimator::Decimate(std::span<const float> in, std::span<float> out)
{
    assert(in.size() == kBlockSize && out.size() == kBlockSize / down_sampling_factor_);
    std::array<float, kBlockSize> x;
    anti_aliasing_filter_.Process(in, x);
    noise_reduction_filter_.Process(x);
    // Factor 4 keeps samples 0, 4, ..., 60. The factors divide 64, so the spacing stays even
    // across block edges.
    for (size_t j = 0, k = 0; j < out.size(); ++j, k += down_sampling_factor_) out[j] = x[k];
}

}  // namespace zuv::aec3
