#pragma once

// The echo canceller's 128-point real transform, brought to one sign and packing convention:
// re[k] = sum x[n] cos(2 pi n k / 128), im[k] = +sum x[n] sin(2 pi n k / 128); Ifft returns the
// time signal times 64. Memory is taken at construction; the transforms allocate nothing.

#include <array>
#include <span>
#include <vector>

#include "Aec3Common.h"
#include "FftData.h"

struct kiss_fftr_state;

namespace zuv::aec3 {

class Aec3Fft {
public:
    enum class Window { kRectangular, kHanning, kSqrtHanning };

    Aec3Fft();
    ~Aec3Fft();
    Aec3Fft(const Aec3Fft&) = delete;
    Aec3Fft& operator=(const Aec3Fft&) = delete;

    // x is scratch and may be changed.
    void Fft(std::array<float, kFftLength>* x, FftData* X) const;
    void Ifft(const FftData& X, std::array<float, kFftLength>* x) const;
    // 64 zeros followed by the 64 samples (Hanning-windowed when asked).
    void ZeroPaddedFft(std::span<const float> x, Window window, FftData* X) const;
    // The 64 old samples followed by the 64 new ones (square-root Hanning over all 128 when asked).
    void PaddedFft(std::span<const float> x, std::span<const float> x_old, Window window, FftData* X) const;

    static const std::array<float, kFftLengthBy2>& HanningWindow64();
    static const std::array<float, kFftLength>& SqrtHanningWindow128();

private:
    std::vector<char> forward_memory_;
    std::vector<char> inverse_memory_;
    kiss_fftr_state* forward_ = nullptr;
    kiss_fftr_state* inverse_ = nullptr;
};

}  // namespace zuv::aec3
