// Draws the whiteboard's effect textures (our own simple drawings) into a texture folder.
// Pixels are written premultiplied, as the effects blend them.
//   g++ -O2 -std=c++20 make_textures.cpp -o make_textures && ./make_textures <texture folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Source-over of a straight colour onto a premultiplied pixel.
Rgba over(Rgba dst, Rgba src)
{
    const float k = 1 - src.a;
    return {src.r * src.a + dst.r * k, src.g * src.a + dst.g * k, src.b * src.a + dst.b * k, src.a + dst.a * k};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Coverage of a signed distance (negative inside) over about one pixel.
float cover(float d, float px) { return clamp01(0.5f - d / px); }

// Stable pseudo-random value in [0, 1) for integer coordinates.
float hash(int x, int y, int seed = 0)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise at a scale of `cell` pixels.
float noise(float x, float y, float cell, int seed)
{
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - ix, ty = fy - iy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
                d = hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Five-pointed star distance (negative inside), outer radius r.
float starDistance(float x, float y, float r)
{
    const float pi = 3.14159265f;
    const float angle = std::atan2(x, -y);
    const float sector = 2 * pi / 5;
    float a = std::fmod(angle + sector / 2 + 4 * pi, sector) - sector / 2;
    const float len = std::hypot(x, y);
    const float px = len * std::sin(std::fabs(a)), py = len * std::cos(a);
    // The edge from the tip (0, r) to the inner corner at radius 0.45 r.
    const float ix = 0.45f * r * std::sin(sector / 2), iy = 0.45f * r * std::cos(sector / 2);
    const float ex = ix, ey = iy - r;
    const float t = clamp01(((px)*ex + (py - r) * ey) / (ex * ex + ey * ey));
    const float dx = px - ex * t, dy = py - r - ey * t;
    const float d = std::hypot(dx, dy);
    const float side = ex * (py - r) - ey * px;  // which side of the edge
    return side > 0 ? d : -d;
}

class Picture {
public:
    Picture(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h) {}
    // Paints fn(x, y) (straight colour, pixel centres) with 4 x 4 supersampling.
    void paint(const std::function<Rgba(float, float)>& fn)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba sum;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        const Rgba c = fn(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4);
                        sum.r += c.r * c.a / 16, sum.g += c.g * c.a / 16, sum.b += c.b * c.a / 16, sum.a += c.a / 16;
                    }
                Rgba& d = px[static_cast<size_t>(y) * w + x];
                d = {sum.r + d.r * (1 - sum.a), sum.g + d.g * (1 - sum.a), sum.b + d.b * (1 - sum.a),
                     sum.a + d.a * (1 - sum.a)};
            }
    }
    bool save(const std::string& path) const
    {
        std::vector<uint8_t> bytes(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            const Rgba& p = px[i];
            const float v[4] = {p.r, p.g, p.b, p.a};
            for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<uint8_t>(std::lround(clamp01(v[k]) * 255));
        }
        return stbi_write_png(path.c_str(), w, h, 4, bytes.data(), w * 4) != 0;
    }
    int w, h;

private:
    std::vector<Rgba> px;
};

// The C2H4 pen: along u a tapering head (0 to 0.08), a streaked body (to 0.8) and a dry tail;
// across v a soft-edged stroke.
void pen1(Picture& p)
{
    p.paint([&](float x, float y) {
        const float u = x / p.w, v = y / p.h;
        float half = 0.42f;
        if (u < 0.08f) half *= 0.35f + 0.65f * std::sqrt(u / 0.08f);
        if (u > 0.8f) half *= 1 - 0.75f * (u - 0.8f) / 0.2f;
        const float d = (std::fabs(v - 0.5f) - half) * p.h;
        float a = cover(d, 1.5f);
        const float streak = noise(x * 0.15f, y, 2.0f, 3);
        a *= 0.75f + 0.25f * streak;
        if (u > 0.8f) a *= clamp01(1.2f - (u - 0.8f) / 0.2f * streak * 1.4f);
        return Rgba{1, 1, 1, a};
    });
}

// The crayon: paper grain, white with uneven coverage.
void pen5(Picture& p)
{
    p.paint([](float x, float y) {
        const float grain = 0.6f * noise(x, y, 3, 7) + 0.4f * hash(static_cast<int>(x), static_cast<int>(y), 9);
        return Rgba{1, 1, 1, 0.3f + 0.7f * clamp01(grain * 1.3f - 0.1f)};
    });
}

// The dazzling stroke's back layer: a rainbow band with a soft edge.
void dazzlingBg(Picture& p)
{
    p.paint([&](float x, float y) {
        const float u = x / p.w, v = y / p.h;
        const float t = u * 6.2831853f;
        const Rgba c{0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::cos(t - 2.094f), 0.5f + 0.5f * std::cos(t + 2.094f),
                     1};
        const float edge = cover((std::fabs(v - 0.5f) - 0.44f) * p.h, 2.0f);
        return Rgba{c.r, c.g, c.b, edge * (0.8f + 0.2f * noise(x, y, 4, 11))};
    });
}

// The dazzling stroke's front layer: white glints.
void dazzlingFg(Picture& p)
{
    p.paint([&](float x, float y) {
        float a = 0;
        for (int i = 0; i < 9; ++i) {
            const float cx = hash(i, 1, 5) * p.w, cy = (0.2f + 0.6f * hash(i, 2, 5)) * p.h;
            const float s = 1.5f + 2.5f * hash(i, 3, 5);
            const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
            a = std::max(a, cover(std::min(dx * 4 + dy, dy * 4 + dx) - s * 2, 1.0f));
            a = std::max(a, cover(std::hypot(dx, dy) - s * 0.6f, 1.0f));
        }
        return Rgba{1, 1, 1, a};
    });
}

void starYellow(Picture& p)
{
    p.paint([&](float x, float y) {
        const float d = starDistance(x - p.w / 2.0f, y - p.h / 2.0f, p.w * 0.46f);
        const float glow = std::exp(-std::max(d, 0.0f) / 2.0f) * 0.35f;
        const float a = std::max(cover(d, 1.0f), glow);
        return Rgba{1, 0.85f + 0.15f * clamp01(-d / 6), 0.15f + 0.6f * clamp01(-d / 8), a};
    });
}

// Three faces in three equal vertical strips: a smile, a grin and a wink.
void smile(Picture& p)
{
    const float cell = p.w / 3.0f;
    for (int face = 0; face < 3; ++face) {
        const float cx = cell * (face + 0.5f), cy = p.h / 2.0f, r = std::min(cell, float(p.h)) * 0.44f;
        p.paint([&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            if (std::fabs(dx) > cell / 2) return Rgba{};
            Rgba c = {0.2f, 0.12f, 0.02f, cover(std::hypot(dx, dy) - r, 1.0f)};         // outline
            c = over(c, {1.0f, 0.82f, 0.15f, cover(std::hypot(dx, dy) - (r - 2.5f), 1.0f)});  // face
            const Rgba ink{0.25f, 0.14f, 0.03f, 1};
            const float eyeY = cy - r * 0.28f, eyeX = r * 0.36f;
            for (int side = -1; side <= 1; side += 2) {
                const float ex = dx - side * eyeX, ey = y - eyeY;
                float d = std::hypot(ex * 1.4f, ey) - r * 0.13f;
                if (face == 2 && side == 1) d = std::max(std::fabs(ey) - 1.6f, std::fabs(ex) - r * 0.16f);  // wink
                c = over(c, {ink.r, ink.g, ink.b, cover(d, 1.0f)});
            }
            const float my = y - (cy + r * 0.05f);
            const float ring = std::hypot(dx, my);
            if (face == 1) {  // open grin
                const float d = std::max(ring - r * 0.55f, -my);
                c = over(c, {0.75f, 0.2f, 0.15f, cover(d, 1.0f)});
                c = over(c, {ink.r, ink.g, ink.b, cover(std::fabs(d) - 1.2f, 1.0f)});
            } else {
                const float d = std::max(std::fabs(ring - r * 0.5f) - 1.8f, -my);
                c = over(c, {ink.r, ink.g, ink.b, cover(d, 1.0f)});
            }
            return c;
        });
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures <texture folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        const char* name;
        int w, h;
        void (*draw)(Picture&);
    } items[] = {
        {"pen1.png", 128, 32, pen1},          {"pen5.png", 64, 64, pen5},
        {"dazzling_bg.png", 64, 32, dazzlingBg}, {"dazzling_fg.png", 64, 32, dazzlingFg},
        {"star_yellow.png", 32, 32, starYellow},
        {"smile.png", 192, 64, smile},
    };
    int failed = 0;
    for (const Item& item : items) {
        Picture p(item.w, item.h);
        item.draw(p);
        if (!p.save(dir + "/" + item.name)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), item.name);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
