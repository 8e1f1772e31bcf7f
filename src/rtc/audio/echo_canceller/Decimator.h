#pragma once

// Low-pass filters and down-samples a 64-sample band-0 block for the delay search.

#include <complex>
#include <span>
#include <vector>

namespace zuv::aec3 {

// A cascade of second-order sections, each from a conjugate zero pair and pole pair.
class CascadedBiQuadFilter {
public:
    struct BiQuadParam {
        std::complex<float> zero;
        std::complex<float> pole;
        float gain;
        bool mirror_zero_along_i_axis = false;  // zeros at +-Re(zero)
    };

    CascadedBiQuadFilter(const BiQuadParam& param, size_t num_sections);
    explicit CascadedBiQuadFilter(const std::vector<BiQuadParam>& params);

    void Process(std::span<const float> x, std::span<float> y);
    void Process(std::span<float> y) { Process(y, y); }

private:
    struct Section {
        float b[3];
        float a[2];
        float x[2] = {0.f, 0.f};
        float y[2] = {0.f, 0.f};
    };
    static Section MakeSection(const BiQuadParam& param);
    std::vector<Section> sections_;
};

class Decimator {
public:
    explicit Decimator(size_t down_sampling_factor);

    // in: 64 samples; out: 64 / factor samples.
    void Decimate(std::span<const float> in, std::span<float> out);

private:
    size_t down_sampling_factor_;
    CascadedBiQuadFilter anti_aliasing_filter_;
    CascadedBiQuadFilter noise_reduction_filter_;
};

}  // namespace zuv::aec3
