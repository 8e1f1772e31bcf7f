#pragma once

// Spectrum of a 128-point real transform: bins 0 (DC) .. 64 (half the sample rate).

#include <algorithm>
#include <array>
#include <span>

#include "Aec3Common.h"

namespace zuv::aec3 {

struct FftData {
    std::array<float, kFftLengthBy2Plus1> re{};
    std::array<float, kFftLengthBy2Plus1> im{};

    void Clear()
    {
        re.fill(0.f);
        im.fill(0.f);
    }
    // Copies and zeroes the imaginary parts of DC and Nyquist, which a real transform never has.
    void Assign(const FftData& other)
    {
        re = other.re;
        im = other.im;
        im[0] = im[kFftLengthBy2] = 0.f;
    }
    void Spectrum(Aec3Optimization optimization, std::span<float> power_spectrum) const;

    // Packed 128-float layout: [re0, re64, re1, im1, ..., re63, im63].
    void CopyToPackedArray(std::array<float, kFftLength>* v) const
    {
        (*v)[0] = re[0];
        (*v)[1] = re[kFftLengthBy2];
        for (size_t k = 1; k < kFftLengthBy2; ++k) {
            (*v)[2 * k] = re[k];
            (*v)[2 * k + 1] = im[k];
        }
    }
    void CopyFromPackedArray(const std::array<float, kFftLength>& v)
    {
        re[0] = v[0];
        re[kFftLengthBy2] = v[1];
        im[0] = im[kFftLengthBy2] = 0.f;
        for (size_t k = 1; k < kFftLengthBy2; ++k) {
            re[k] = v[2 * k];
            im[k] = v[2 * k + 1];
        }
    }
};

}  // namespace zuv::aec3
