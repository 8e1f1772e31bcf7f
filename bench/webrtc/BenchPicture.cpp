/*
 * Draws synthetic I420 pictures for the benchmark from a size and an index. The costly material (a
 * noise field, the room's textures, a page of text) is built once in function-local statics, so
 * the first call of a picture function takes longer than later ones. After that a call shifts a
 * window over this material and draws the moving parts on top. Randomness comes from a small
 * generator with fixed seeds, so an index gives the same picture again.
 */
#include "BenchPicture.h"

#include "platform/media/TestPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zuv::bench {

// Takes the moving bar picture and swaps its dark pixels for noise; the chroma stays as movingBar
// made it. The reference peers make the same bytes, so a change to the seed, range or pan must be
// made there too.
media::VideoFrame benchPicture(int width, int height, int index)
{
    static const std::vector<std::uint8_t> noise = [] {
        std::vector<std::uint8_t> n(2048 * 1024);
        std::uint32_t x = 12345;
        for (auto& v : n) {
            x = x * 1664525u + 1013904223u;
            // Uses the top byte, since the low bits of such a generator repeat with short periods.
            // The result is 20 to 59, darker than the pixels of 100 and over that are kept below.
            v = static_cast<std::uint8_t>(20 + ((x >> 24) % 40));
        }
        return n;
    }();
    media::VideoFrame frame = media::TestPattern::movingBar(width, height, index, 0);
    auto buffer = media::I420Buffer::create(width, height);
    // One copy moves all three planes, which counts on both buffers laying them out alike in one
    // block; the row step of width below counts on a luma stride equal to the width.
    std::memcpy(buffer->mutableDataY(), frame.buffer->dataY(), frame.buffer->sizeBytes());
    // Index 127 pans by 508 and index 128 is back at 0, the same cycle as kPictureCount.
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

int benchPictureBar(int width, int frameIndex)
{
    // Frame 130 of a stream shows picture 2. benchPicture hands its index on unwrapped, so the two
    // agree when the stream itself cycles pictures 0 to 127.
    return media::TestPattern::barColumn(width, frameIndex % kPictureCount);
}

}  // namespace zuv::bench

namespace zuv::bench {

namespace {

constexpr int kTexW = 2048, kTexH = 1024;

// Value noise over a lattice of `cell` pixels, smoothly interpolated.
void addValueNoise(std::vector<float>& out, int cell, float amplitude, std::uint32_t seed)
{
    // Two extra points, because the interpolation also reads the neighbours to the right and
    // below: a cell of 256 uses columns 0 to 8 and gets 10.
    const int gw = kTexW / cell + 2, gh = kTexH / cell + 2;
    std::vector<float> grid(static_cast<std::size_t>(gw) * gh);
    std::uint32_t x = seed;
    for (auto& g : grid) {
        x = x * 1664525u + 1013904223u;
        // From -0.5 to 0.5, so amplitude is the full swing: 120 moves the luma by at most 60
        // either way.
        g = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
    }
    for (int y = 0; y < kTexH; ++y) {
        const float fy = static_cast<float>(y) / cell;
        const int gy = static_cast<int>(fy);
        float ty = fy - gy;
        // Smoothstep weight, flat at both ends, so the slope does not jump at the lattice lines:
        // 0.25 becomes 0.0625 * 2.5 = 0.156.
        ty = ty * ty * (3 - 2 * ty);
        for (int c = 0; c < kTexW; ++c) {
            const float fx = static_cast<float>(c) / cell;
            const int gx = static_cast<int>(fx);
            float tx = fx - gx;
            tx = tx * tx * (3 - 2 * tx);
            const float* r0 = &grid[static_cast<std::size_t>(gy) * gw + gx];
            const float* r1 = r0 + gw;
            const float v = (r0[0] * (1 - tx) + r0[1] * tx) * (1 - ty) + (r1[0] * (1 - tx) + r1[1] * tx) * ty;
            out[static_cast<std::size_t>(y) * kTexW + c] += amplitude * v;
        }
    }
}

struct Textures {
    std::vector<float> luma, u, v, skin;
};

const Textures& textures()
{
    static const Textures t = [] {
        Textures t;
        t.luma.assign(static_cast<std::size_t>(kTexW) * kTexH, 120.0f);
        // Octaves from walls and furniture down to fabric.
        addValueNoise(t.luma, 256, 120, 1);
        addValueNoise(t.luma, 64, 60, 2);
        addValueNoise(t.luma, 16, 30, 3);
        addValueNoise(t.luma, 4, 12, 4);
        // Furniture with sharp edges: a door frame, shelves and the books on them.
        auto box = [&t](int x0, int y0, int x1, int y1, float add) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) t.luma[static_cast<std::size_t>(y) * kTexW + x] += add;
        };
        box(300, 80, 330, 1000, 70);
        box(420, 80, 450, 1000, 70);
        for (int shelf = 0; shelf < 4; ++shelf) {
            const int y = 200 + shelf * 150;
            box(1300, y, 1900, y + 12, -60);
            std::uint32_t r = 99u + static_cast<std::uint32_t>(shelf);
            for (int x = 1310; x < 1890;) {
                r = r * 1664525u + 1013904223u;
                // Books stand on the shelf's top edge, 8 to 25 wide with a one-pixel gap and 90 to
                // 119 high, from 60 darker to 59 lighter than the wall. The cut at 1890 keeps the
                // last one on the shelf.
                const int w = 8 + static_cast<int>((r >> 24) % 18);
                box(x, y - 90 - static_cast<int>((r >> 16) % 30), std::min(x + w, 1890), y,
                    static_cast<float>(static_cast<int>((r >> 8) % 120) - 60));
                x += w + 1;
            }
        }
        t.u.assign(t.luma.size(), 128.0f);
        t.v.assign(t.luma.size(), 128.0f);
        addValueNoise(t.u, 256, 40, 5);
        addValueNoise(t.v, 256, 40, 6);
        addValueNoise(t.u, 32, 10, 7);
        addValueNoise(t.v, 32, 10, 8);
        t.skin.assign(t.luma.size(), 0.0f);
        addValueNoise(t.skin, 32, 16, 9);
        addValueNoise(t.skin, 4, 6, 10);
        return t;
    }();
    return t;
}

float sample(const std::vector<float>& tex, float x, float y)
{
    // Stops at 2046 and 1022 so that the right and lower neighbours exist; points outside the
    // texture take the value at its border.
    x = std::clamp(x, 0.0f, kTexW - 2.0f);
    y = std::clamp(y, 0.0f, kTexH - 2.0f);
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const float tx = x - ix, ty = y - iy;
    const float* r0 = &tex[static_cast<std::size_t>(iy) * kTexW + ix];
    const float* r1 = r0 + kTexW;
    return (r0[0] * (1 - tx) + r0[1] * tx) * (1 - ty) + (r1[0] * (1 - tx) + r1[1] * tx) * ty;
}

std::uint8_t clampByte(float v)
{
    // Rounds to nearest, since the cast truncates: 119.6 becomes 120.1, then 120. The clamp comes
    // first because casting a float outside the byte range is undefined.
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

}  // namespace

media::VideoFrame naturalPicture(int width, int height, int index)
{
    const Textures& t = textures();
    // One full turn in kPictureCount pictures. The sines below use whole multiples of phase, so
    // picture 128 has the motion of picture 0.
    const double phase = 2 * 3.14159265358979 * (index % kPictureCount) / kPictureCount;
    // The hand-held camera sways a few pixels; the person moves more, and nods.
    const float panX = static_cast<float>(6 * std::sin(phase) + 2 * std::sin(3 * phase));
    const float panY = static_cast<float>(3 * std::sin(2 * phase + 1));
    const float personX = static_cast<float>(width * (0.5 + 0.08 * std::sin(phase)));
    const float personY = static_cast<float>(height * (0.62 + 0.02 * std::sin(2 * phase)));
    const float headR = height * 0.16f;
    auto buffer = media::I420Buffer::create(width, height);
    // Seeded from the unwrapped index, so the grain differs even where the motion repeats.
    std::uint32_t noise = 777u + static_cast<std::uint32_t>(index) * 2654435761u;
    auto gaussian = [&noise] {
        // Sum of four uniforms: close enough to the sensor's noise.
        float s = 0;
        for (int k = 0; k < 4; ++k) {
            noise = noise * 1664525u + 1013904223u;
            s += static_cast<float>(noise >> 16) / 65536.0f;
        }
        // Four uniforms have a mean sum of 2 and a deviation of sqrt(4 / 12) = 0.577; times 1.7
        // that is 0.98.
        return (s - 2.0f) * 1.7f;  // sigma about 1
    };
    // How much of the person covers a point: head and shoulders, soft edged.
    auto cover = [&](float x, float y) {
        const float hx = (x - personX) / headR, hy = (y - (personY - headR * 1.4f)) / (headR * 1.25f);
        // 1 on the ellipse's outline, falling to 0 about 4 pixels beyond it sideways, whatever the
        // picture size. The body's radius is 2.6 headR, so the same formula fades over about 10
        // pixels there.
        const float head = 1.0f - (std::sqrt(hx * hx + hy * hy) - 1.0f) * headR / 4.0f;
        const float bx = (x - personX) / (headR * 2.6f), by = (y - (personY + headR * 1.2f)) / (headR * 1.6f);
        const float body = 1.0f - (std::sqrt(bx * bx + by * by) - 1.0f) * headR / 4.0f;
        return std::clamp(std::max(head, body), 0.0f, 1.0f);
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->mutableDataY() + static_cast<std::size_t>(y) * buffer->strideY();
        for (int x = 0; x < width; ++x) {
            const float bg = sample(t.luma, x + 200 + panX, y + 100 + panY);
            const float a = cover(static_cast<float>(x), static_cast<float>(y));
            float v = bg;
            if (a > 0) {
                // The head's ellipse ends 0.15 headR above personY and the body's begins 0.4 headR
                // above it, so the switch from face to clothes falls inside their overlap.
                const bool face = y < personY - headR * 0.2f;
                const float fg = (face ? 150.0f : 70.0f) +
                                 sample(t.skin, x - personX + 1000, y - personY + 500) * (face ? 1.0f : 2.0f);
                v = bg * (1 - a) + fg * a;
            }
            row[x] = clampByte(v + gaussian() * 1.5f);
        }
    }
    for (int y = 0; y < buffer->chromaHeight(); ++y) {
        std::uint8_t* ru = buffer->mutableDataU() + static_cast<std::size_t>(y) * buffer->strideU();
        std::uint8_t* rv = buffer->mutableDataV() + static_cast<std::size_t>(y) * buffer->strideV();
        for (int x = 0; x < buffer->chromaWidth(); ++x) {
            // Chroma has half the resolution, so positions are doubled back to luma pixels and the
            // colours line up with the shapes drawn above.
            const float px = 2.0f * x, py = 2.0f * y;
            float u = sample(t.u, px + 200 + panX, py + 100 + panY);
            float v = sample(t.v, px + 200 + panX, py + 100 + panY);
            const float a = cover(px, py);
            if (a > 0) {
                const bool face = py < personY - headR * 0.2f;
                u = u * (1 - a) + (face ? 110.0f : 140.0f) * a;
                v = v * (1 - a) + (face ? 152.0f : 120.0f) * a;
            }
            ru[x] = clampByte(u + gaussian() * 0.5f);
            rv[x] = clampByte(v + gaussian() * 0.5f);
        }
    }
    media::VideoFrame frame;
    frame.buffer = buffer;
    return frame;
}

media::VideoFrame screenPicture(int width, int height, int index)
{
    constexpr int kDocW = 2048, kDocH = 4096, kLine = 18;
    // The document once: words of glyph-sized marks on lines, paragraphs apart.
    static const std::vector<std::uint8_t> doc = [] {
        std::vector<std::uint8_t> d(static_cast<std::size_t>(kDocW) * kDocH, 250);
        std::uint32_t r = 4242;
        auto next = [&r](std::uint32_t n) {
            r = r * 1664525u + 1013904223u;
            return (r >> 16) % n;
        };
        for (int line = 0; line * kLine + kLine < kDocH; ++line) {
            if (next(7) == 0) continue;  // a paragraph's gap
            const int top = line * kLine + 4;
            int x = 40;
            const int end = 300 + static_cast<int>(next(kDocW - 400));
            while (x < end) {
                const int word = 2 + static_cast<int>(next(8));
                for (int g = 0; g < word && x < end; ++g, x += 8) {
                    const int tall = next(3) == 0 ? 11 : 8;
                    // These 16 bits are tiled over the glyph; its left column and bottom row are
                    // set regardless, so it is never blank. Tall and short glyphs both end on row
                    // top + 10, a common baseline.
                    const std::uint32_t shape = next(1u << 16);
                    for (int y = 0; y < tall; ++y)
                        for (int k = 0; k < 6; ++k)
                            if ((shape >> ((y * 6 + k) % 16)) & 1 || k == 0 || y == tall - 1)
                                d[static_cast<std::size_t>(top + 11 - tall + y) * kDocW + x + k] = 30;
                }
                x += 8;
            }
        }
        return d;
    }();
    auto buffer = media::I420Buffer::create(width, height);
    const int bar = std::max(8, height / 24);
    // Pictures 0 to 59 show the top of the page, 60 to 119 start 54 rows on. The modulo keeps the
    // last row read inside the page and needs a height below kDocH.
    const int scroll = (index / 60) * 3 * kLine % (kDocH - height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->mutableDataY() + static_cast<std::size_t>(y) * buffer->strideY();
        if (y < bar) {
            std::memset(row, 90, static_cast<std::size_t>(width));
            continue;
        }
        const std::uint8_t* src = doc.data() + static_cast<std::size_t>(y - bar + scroll) * kDocW;
        std::memcpy(row, src, static_cast<std::size_t>(std::min(width, kDocW)));
    }
    for (int y = 0; y < buffer->chromaHeight(); ++y) {
        const bool title = 2 * y < bar;
        std::memset(buffer->mutableDataU() + static_cast<std::size_t>(y) * buffer->strideU(), title ? 170 : 128,
                    static_cast<std::size_t>(buffer->chromaWidth()));
        std::memset(buffer->mutableDataV() + static_cast<std::size_t>(y) * buffer->strideV(), title ? 110 : 128,
                    static_cast<std::size_t>(buffer->chromaWidth()));
    }
    // The pointer: a small dark wedge going round the page.
    const double phase = 2 * 3.14159265358979 * (index % kPictureCount) / kPictureCount;
    const int px = static_cast<int>(width * (0.5 + 0.35 * std::sin(phase)));
    const int py = static_cast<int>(height * (0.5 + 0.3 * std::sin(2 * phase)));
    // Row y is y * 2 / 3 + 1 pixels wide, 1 at the tip and 12 at the bottom; the loop bounds clip
    // the wedge at the right and lower edges.
    for (int y = 0; y < 18 && py + y < height; ++y)
        for (int x = 0; x <= y * 2 / 3 && px + x < width; ++x)
            buffer->mutableDataY()[static_cast<std::size_t>(py + y) * buffer->strideY() + px + x] = 10;
    media::VideoFrame frame;
    frame.buffer = buffer;
    frame.id = static_cast<std::uint16_t>(index);
    return frame;
}

}  // namespace zuv::bench
