#pragma once

#include <cstdint>
#include <vector>

namespace zuv::platform::screen {

// One captured picture: 32-bit pixels, B G R A in memory (libyuv's "ARGB"), rows of `stride` bytes.
struct DesktopFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;

    void reset(int w, int h)
    {
        width = w;
        height = h;
        stride = w * 4;
        pixels.assign(std::size_t(stride) * h, 0);
    }
    std::uint8_t* row(int y) { return pixels.data() + std::size_t(y) * stride; }
    const std::uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * stride; }
};

}  // namespace zuv::platform::screen
