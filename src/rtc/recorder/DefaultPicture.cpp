/*
 * Draws a 160x160 I420 picture on first use and gives out one shared view of it.
 */
#include "Transcoder.h"

#include <vector>

namespace zuv::recorder {

namespace {

// A light grey head-and-shoulders silhouette on a slightly darker light grey.
std::vector<std::uint8_t> MakeDefaultPicture()
{
    constexpr int N = 160;
    // 25600 luma bytes plus two 6400-byte chroma planes; 128 in both chroma planes means no
    // colour, and the loop overwrites the luma.
    std::vector<std::uint8_t> pixels(N * N + 2 * (N / 2) * (N / 2), 128);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const double hx = x - 80.0, hy = y - 62.0;
            const bool head = hx * hx + hy * hy <= 28.0 * 28.0;
            const double sx = (x - 80.0) / 56.0, sy = (y - 150.0) / 50.0;
            const bool shoulders = y >= 100 && sx * sx + sy * sy <= 1.0;
            pixels[y * N + x] = head || shoulders ? 228 : 200;
        }
    }
    return pixels;
}

}  // namespace

const CompBuffer& DefaultPicture()
{
    // Must come before picture, whose plane pointers lead into this vector; it is never resized,
    // so they stay valid.
    static std::vector<std::uint8_t> pixels = MakeDefaultPicture();
    static CompBuffer picture = [] {
        CompBuffer b;
        b.width = b.height = 160;
        b.stride_y = 160;
        b.stride_u = b.stride_v = 80;
        b.y = pixels.data();
        b.u = pixels.data() + 160 * 160;
        b.v = b.u + 80 * 80;
        return b;
    }();
    return picture;
}

}  // namespace zuv::recorder
