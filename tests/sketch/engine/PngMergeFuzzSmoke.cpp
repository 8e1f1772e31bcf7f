// Short deterministic run of the tile-merge fuzz target for CI, from hand-made tiles: a good
// one, one cut in its pixel data, one with a broken chunk CRC, one claiming a huge size.
// Longer runs: clang with ZUV_LIBFUZZER=ON, then testbin/sketch_png_merge_fuzz -max_total_time=600.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/FuzzSmoke.h"

namespace {

std::vector<uint8_t> tile(uint32_t w, uint32_t h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 13);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::vector<uint8_t> good = tile(12, 9);
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    std::vector<uint8_t> badCrc = good;
    badCrc[29] ^= 0xFF;  // the header chunk's CRC
    std::vector<uint8_t> huge = tile(2, 2);
    const uint8_t big[8] = {0, 0x0F, 0x42, 0x3F, 0, 0x0F, 0x42, 0x3F};  // 999999 x 999999
    std::memcpy(huge.data() + 16, big, 8);
    test::runFuzzSmoke({good, cut, badCrc, huge}, runs, 35);
    std::printf("png merge fuzz smoke: %d runs\n", runs);
    return 0;
}
