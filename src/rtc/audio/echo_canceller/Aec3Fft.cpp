/*
 * Wraps two KISS real transforms, one per direction, and converts their sign and scale at the
 * boundary. The padded variants build a 128-sample buffer on the stack, window it if asked and
 * hand it to Fft. The window tables are built on first use and shared by all objects.
 */
#include "Aec3Fft.h"

#include <kiss_fftr.h>

#include <cassert>
#include <cmath>
#include <numbers>

namespace zuv::aec3 {

Aec3Fft::Aec3Fft()
{
    size_t length = 0;
    // With no memory and a length of zero, KISS only writes the number of bytes it needs. The
    // calls below then build their states inside our vectors, which must not be resized afterwards
    // because forward_ and inverse_ point into them.
    kiss_fftr_alloc(kFftLength, 0, nullptr, &length);
    forward_memory_.resize(length);
    inverse_memory_.resize(length);
    forward_ = kiss_fftr_alloc(kFftLength, 0, forward_memory_.data(), &length);
    inverse_ = kiss_fftr_alloc(kFftLength, 1, inverse_memory_.data(), &length);
    assert(forward_ && inverse_);
}

Aec3Fft::~Aec3Fft() = default;  // the states live in our own memory

// KISS keeps a work buffer inside its state, so despite the const one object must not run two
// transforms in the same direction at once.
void Aec3Fft::Fft(std::array<float, kFftLength>* x, FftData* X) const
{
    std::array<kiss_fft_cpx, kFftLengthBy2Plus1> bins;
    kiss_fftr(forward_, x->data(), bins.data());
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        X->re[k] = bins[k].r;
        X->im[k] = -bins[k].i;  // KISS uses e^{-j}; ours carries the sine sum with a plus sign
    }
    // The sine sums of bins 0 and 64 are zero by definition; this also clears the negative zero
    // left by the negation.
    X->im[0] = X->im[kFftLengthBy2] = 0.f;
}

void Aec3Fft::Ifft(const FftData& X, std::array<float, kFftLength>* x) const
{
    std::array<kiss_fft_cpx, kFftLengthBy2Plus1> bins;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        bins[k].r = X.re[k];
        bins[k].i = -X.im[k];
    }
    bins[0].i = bins[kFftLengthBy2].i = 0.f;
    kiss_fftri(inverse_, bins.data(), x->data());
    // KISS returns 128 x; the convention here is 64 x.
    for (float& v : *x) v *= 0.5f;
}

void Aec3Fft::ZeroPaddedFft(std::span<const float> x, Window window, FftData* X) const
{
    assert(x.size() == kFftLengthBy2);
    assert(window == Window::kRectangular || window == Window::kHanning);
    std::array<float, kFftLength> fft;
    std::fill(fft.begin(), fft.begin() + kFftLengthBy2, 0.f);
    if (window == Window::kHanning) {
        const auto& w = HanningWindow64();
        for (size_t i = 0; i < kFftLengthBy2; ++i) fft[kFftLengthBy2 + i] = x[i] * w[i];
    } else {
        std::copy(x.begin(), x.end(), fft.begin() + kFftLengthBy2);
    }
    Fft(&fft, X);
}

void Aec3Fft::PaddedFft(std::span<const float> x, std::span<const float> x_old, Window window,
                        FftData* X) const
{
    assert(x.size() == kFftLengthBy2 && x_old.size() == kFftLengthBy2);
    assert(window == Window::kRectangular || window == Window::kSqrtHanning);
    std::array<float, kFftLength> fft;
    std::copy(x_old.begin(), x_old.end(), fft.begin());
    std::copy(x.begin(), x.end(), fft.begin() + kFftLengthBy2);
    if (window == Window::kSqrtHanning) {
        const auto& w = SqrtHanningWindow128();
        for (size_t i = 0; i < kFftLength; ++i) fft[i] *= w[i];
    }
    Fft(&fft, X);
}

const std::array<float, kFftLengthBy2>& Aec3Fft::HanningWindow64()
{
    static const auto window = [] {
        std::array<float, kFftLengthBy2> w{};
        for (size_t n = 0; n < w.size(); ++n) {
            // Dividing by 63 makes the window symmetric, with zeros at n = 0 and n = 63.
            w[n] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / 63.0)));
        }
        return w;
    }();
    return window;
}

const std::array<float, kFftLength>& Aec3Fft::SqrtHanningWindow128()
{
    static const auto window = [] {
        std::array<float, kFftLength> w{};
        // Dividing by 128 makes the squares of entries n and n + 64 add up to one, as sin and cos
        // do, so windowing twice with a 64-sample hop keeps the level.
        for (size_t n = 0; n < w.size(); ++n)
            w[n] = static_cast<float>(std::sin(std::numbers::pi * n / 128.0));
        return w;
    }();
    return window;
}

}  // namespace zuv::aec3
