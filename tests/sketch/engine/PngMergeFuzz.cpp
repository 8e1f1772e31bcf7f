// The tile-reading road of mergePng: arbitrary bytes as a tile file, merged alone and beside a
// copy of itself.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/engine/util/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = "/tmp/zuv_png_fuzz_" + std::to_string(::getpid());
    static const std::string tile = dir + "_tile.png", out = dir + "_out.png";
    if (std::FILE* f = std::fopen(tile.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const util::PngElement one[] = {{tile}}, two[] = {{tile}, {tile}};
    util::mergePng(one, 1, 1, out, util::COMPRESSION_FAST);
    util::mergePng(two, 1, 2, out, util::COMPRESSION_NONE);
    std::remove(out.c_str());
    std::remove(tile.c_str());
    return 0;
}
