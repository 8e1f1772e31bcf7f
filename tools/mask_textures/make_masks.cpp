// Draws the whiteboard's mask-layer pictures (our own simple drawings): the default picture a mask
// layer shows when its own cannot be loaded, and the built-in mask pictures. All are opaque, so a
// mask layer hides what lies under it whatever picture it shows.
//   g++ -O2 -std=c++20 make_masks.cpp -o make_masks && ./make_masks <resource root>
// writes <root>/texture/default_mask_layer.png and <root>/mask/*.png.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Stable pseudo-random value in [0, 1) for integer coordinates.
float hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

// Value noise that wraps every `period` cells, so the pictures tile without seams.
float noise(float x, float y, float cell, int period, int seed)
{
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - ix, ty = fy - iy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return hash((i % period + period) % period, (j % period + period) % period, seed); };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

bool write(const std::filesystem::path& path, int w, int h, const std::function<Rgb(int, int)>& pixel)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    std::filesystem::create_directories(path.parent_path());
    if (stbi_write_png(path.string().c_str(), w, h, 4, bytes.data(), w * 4) != 0) return true;
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource root>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;

    // The default: a light grey card with a faint diagonal weave, 256 x 256, tileable.
    ok &= write(root / "texture/default_mask_layer.png", 256, 256, [](int x, int y) {
        const float weave = 0.5f + 0.5f * std::sin((x + y) * 3.14159265f / 8) * std::sin((x - y) * 3.14159265f / 8);
        const float grain = noise(float(x), float(y), 4, 64, 1) - 0.5f;
        const float v = 0.80f + 0.03f * weave + 0.02f * grain;
        return Rgb{v, v, v + 0.015f};
    });
    // Plain grey.
    ok &= write(root / "mask/grey.png", 64, 64, [](int, int) { return Rgb{0.62f, 0.63f, 0.65f}; });
    // Paper: warm white with an uneven grain, 256 x 256, tileable.
    ok &= write(root / "mask/paper.png", 256, 256, [](int x, int y) {
        const float grain = 0.6f * noise(float(x), float(y), 16, 16, 2) + 0.4f * noise(float(x), float(y), 4, 64, 3);
        return mix(Rgb{0.90f, 0.87f, 0.80f}, Rgb{0.97f, 0.95f, 0.90f}, grain);
    });
    // Curtain: deep blue vertical folds, 256 x 256, tileable across.
    ok &= write(root / "mask/curtain.png", 256, 256, [](int x, int y) {
        const float fold = 0.5f + 0.5f * std::cos(x * 2 * 3.14159265f / 32);
        const float sheen = 0.08f * (noise(float(x), float(y), 32, 8, 4) - 0.5f);
        return mix(Rgb{0.10f, 0.16f, 0.36f}, Rgb{0.22f, 0.32f, 0.62f}, std::clamp(fold + sheen, 0.0f, 1.0f));
    });
    // Squares: a chequer of two greens, 128 x 128, tileable.
    ok &= write(root / "mask/squares.png", 128, 128, [](int x, int y) {
        return ((x / 32 + y / 32) % 2) ? Rgb{0.25f, 0.52f, 0.35f} : Rgb{0.32f, 0.62f, 0.43f};
    });
    return ok ? 0 : 1;
}
