#pragma once

#include "VideoCompositor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zuv::recorder::test {

// A black I420 picture the compositor and the label overlay draw into.
struct Picture {
    Picture(int w, int h, std::uint8_t luma = 0)
        : width(w), height(h), y(w * h, luma), u(w * h / 4, 128), v(w * h / 4, 128)
    {
        buffer.width = w;
        buffer.height = h;
        buffer.stride_y = w;
        buffer.stride_u = buffer.stride_v = w / 2;
        buffer.y = y.data();
        buffer.u = u.data();
        buffer.v = v.data();
    }
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    CompBuffer buffer;
    // The rectangle of pixels brighter than the black canvas.
    void bright(int& x0, int& y0, int& x1, int& y1) const
    {
        x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (y[r * width + c] > 16) {
                    x0 = std::min(x0, c), y0 = std::min(y0, r), x1 = std::max(x1, c), y1 = std::max(y1, r);
                }
    }
};

}  // namespace zuv::recorder::test
