#include "BenchPicture.h"

#include "platform/media/TestPattern.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zuv::bench {

media::VideoFrame benchPicture(int width, int height, int index)
{
    static const std::vector<std::uint8_t> noise = [] {
        std::vector<std::uint8_t> n(2048 * 1024);
        std::uint32_t x = 12345;
        for (auto& v : n) {
            x = x * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(20 + ((x >> 24) % 40));
        }
        return n;
    }();
    media::VideoFrame frame = media::TestPattern::movingBar(width, height, index, 0);
    auto buffer = media::I420Buffer::create(width, height);
    std::memcpy(buffer->mutableDataY(), frame.buffer->dataY(), frame.buffer->sizeBytes());
    const int pan = (index * 4) % 512;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->mutableDataY() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* n = noise.data() + (y % 1024) * 2048 + pan;
        for (int x = 0; x < width; ++x)
            if (row[x] < 100) row[x] = n[x];
    }
    frame.buffer = buffer;
    return frame;
}

}  // namespace zuv::bench
