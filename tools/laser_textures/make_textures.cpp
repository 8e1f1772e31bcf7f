// Draws the textures of the laser trails and the eraser's particles into
// resources/sketchsdk_runtime/texture: simple shapes of our own, each pixel the coverage of 16
// samples, written as straight-alpha RGBA PNGs.
//   g++ -std=c++17 -O2 make_textures.cpp -o make_textures && ./make_textures OUT_DIR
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

constexpr float kPi = 3.14159265f;

struct Rgba {
    float r, g, b, a;
};

// A picture built of layers painted over each other ("over" on straight alpha).
class Canvas {
public:
    Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    // Paints where inside(x, y) holds, x and y in pixels of the canvas; colour may vary.
    void paint(const std::function<bool(float, float)>& inside, const std::function<Rgba(float, float)>& colour,
               int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
    {
        if (x1 < 0) x1 = w;
        if (y1 < 0) y1 = h;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
                if (!hits) continue;
                Rgba c = colour(x + 0.5f, y + 0.5f);
                over(px[static_cast<size_t>(y) * w + x], c, c.a * hits / 16.0f);
            }
    }
    // A soft glow: alpha falls from `alpha` at the centre to 0 at radius r.
    void glow(float cx, float cy, float r, Rgba c, float power = 2.0f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
                if (d >= 1) continue;
                over(px[static_cast<size_t>(y) * w + x], c, c.a * std::pow(1 - d, power));
            }
    }
    bool save(const std::string& path) const
    {
        std::vector<uint8_t> out(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            const Rgba& p = px[i];
            out[i * 4 + 0] = byte(p.r);
            out[i * 4 + 1] = byte(p.g);
            out[i * 4 + 2] = byte(p.b);
            out[i * 4 + 3] = byte(p.a);
        }
        return stbi_write_png(path.c_str(), w, h, 4, out.data(), w * 4) != 0;
    }

    int w, h;

private:
    static uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
    static void over(Rgba& dst, const Rgba& c, float a)
    {
        const float outA = a + dst.a * (1 - a);
        if (outA <= 0) return;
        dst.r = (c.r * a + dst.r * dst.a * (1 - a)) / outA;
        dst.g = (c.g * a + dst.g * dst.a * (1 - a)) / outA;
        dst.b = (c.b * a + dst.b * dst.a * (1 - a)) / outA;
        dst.a = outA;
    }
    std::vector<Rgba> px;
};

std::function<Rgba(float, float)> flat(Rgba c)
{
    return [c](float, float) { return c; };
}

// A star of n points about (cx, cy): outer radius ro, inner radius ri, first point at angle a0.
std::function<bool(float, float)> star(float cx, float cy, int n, float ro, float ri, float a0 = -kPi / 2)
{
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float r = std::hypot(dx, dy);
        if (r > ro) return false;
        float a = std::atan2(dy, dx) - a0;
        const float sector = 2 * kPi / n;
        a = std::fmod(std::fmod(a, sector) + sector, sector);
        const float px = ro, py = 0;
        const float nx = ri * std::cos(sector / 2), ny = ri * std::sin(sector / 2);
        // Folded into the first half sector: inside when on the centre's side of the edge
        // from the point to the notch.
        const float aa = a > sector / 2 ? sector - a : a;
        const float qx = r * std::cos(aa), qy = r * std::sin(aa);
        return (nx - px) * (qy - py) - (ny - py) * (qx - px) >= 0;
    };
}

std::function<bool(float, float)> disc(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) <= r; };
}

// An ellipse of half-axes a (along angle) and b, rotated by angle.
std::function<bool(float, float)> ellipse(float cx, float cy, float a, float b, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float u = dx * c + dy * s, v = -dx * s + dy * c;
        return (u * u) / (a * a) + (v * v) / (b * b) <= 1;
    };
}

// A pointed leaf or petal: the overlap of two discs, length l from its base along angle.
std::function<bool(float, float)> leaf(float bx, float by, float l, float width, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Two circles through both tips whose lens is `width` wide.
    const float half = l / 2, w2 = width / 2;
    const float rr = (half * half + w2 * w2) / (2 * w2);
    const float off = rr - w2;
    return [=](float x, float y) {
        const float dx = x - bx, dy = y - by;
        const float u = dx * c + dy * s - half, v = -dx * s + dy * c;
        return std::hypot(u, v - off) <= rr && std::hypot(u, v + off) <= rr;
    };
}

// A straight bar of thickness t from (x0, y0) to (x1, y1).
std::function<bool(float, float)> bar(float x0, float y0, float x1, float y1, float t)
{
    return [=](float x, float y) {
        const float vx = x1 - x0, vy = y1 - y0;
        float k = ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy);
        k = std::clamp(k, 0.0f, 1.0f);
        return std::hypot(x - (x0 + k * vx), y - (y0 + k * vy)) <= t / 2;
    };
}

// Six arms with two side branches each.
void snowflake(Canvas& c, float cx, float cy, float r, Rgba col, float thick)
{
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3 - kPi / 2;
        const float ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
        c.paint(bar(cx, cy, ex, ey, thick), flat(col));
        for (float at : {0.45f, 0.7f}) {
            const float bx = cx + r * at * std::cos(a), by = cy + r * at * std::sin(a);
            const float len = r * (1 - at) * 0.7f;
            for (float side : {-1.0f, 1.0f}) {
                const float b = a + side * kPi / 4;
                c.paint(bar(bx, by, bx + len * std::cos(b), by + len * std::sin(b), thick * 0.8f), flat(col));
            }
        }
    }
    c.paint(disc(cx, cy, thick * 1.2f), flat(col));
}

const Rgba kWhite{1, 1, 1, 1};

bool particleTexture(const std::string& dir)
{
    Canvas c(64, 64);
    c.glow(32, 32, 32, kWhite, 1.6f);
    return c.save(dir + "/particle_texture.png");
}

bool yuan(const std::string& dir)
{
    Canvas c(64, 64);
    c.paint(disc(32, 32, 22), flat(kWhite));
    c.glow(32, 32, 32, Rgba{1, 1, 1, 0.8f}, 1.5f);
    return c.save(dir + "/yuan.png");
}

// Five 64-pixel cells: a snowflake, a sparkle, a thin snowflake, a four-point glint, a crystal.
bool icesnow(const std::string& dir)
{
    Canvas c(320, 64);
    const Rgba ice{0.85f, 0.97f, 1, 1};
    snowflake(c, 32, 32, 28, ice, 4.5f);
    c.glow(32, 32, 30, Rgba{0.7f, 0.95f, 1, 0.5f});
    c.paint(star(96, 32, 4, 28, 6, 0), flat(ice));
    c.glow(96, 32, 20, Rgba{1, 1, 1, 0.7f});
    snowflake(c, 160, 32, 26, Rgba{1, 1, 1, 1}, 2.5f);
    c.paint(star(224, 32, 4, 24, 4, -kPi / 4), flat(Rgba{0.8f, 1, 1, 1}));
    c.paint(star(224, 32, 4, 14, 3, 0), flat(kWhite));
    c.paint(ellipse(288, 32, 26, 12, kPi / 2), flat(Rgba{0.75f, 0.93f, 1, 0.9f}));
    c.paint(ellipse(288, 32, 18, 6, kPi / 2), flat(kWhite));
    return c.save(dir + "/icesnow.png");
}

// Six bands of an arc standing on the lower edge.
bool rainbow(const std::string& dir)
{
    Canvas c(128, 128);
    const Rgba bands[6] = {{0.94f, 0.25f, 0.25f, 1}, {1, 0.6f, 0.15f, 1},  {1, 0.9f, 0.2f, 1},
                           {0.3f, 0.8f, 0.35f, 1},   {0.25f, 0.55f, 1, 1}, {0.6f, 0.35f, 0.9f, 1}};
    for (int i = 0; i < 6; ++i) {
        const float outer = 60 - i * 7.0f, inner = outer - 7.0f;
        c.paint([=](float x, float y) {
            const float d = std::hypot(x - 64, y - 100);
            return y <= 100 && d <= outer && d > inner;
        },
                flat(bands[i]));
    }
    // Two small clouds where the arc stands.
    for (float cx : {16.0f, 112.0f}) {
        c.paint(disc(cx, 100, 12), flat(kWhite));
        c.paint(disc(cx - 9, 106, 9), flat(kWhite));
        c.paint(disc(cx + 9, 106, 9), flat(kWhite));
    }
    return c.save(dir + "/rinbow.png");
}

bool starTexture(const std::string& dir)
{
    Canvas c(64, 64);
    c.glow(32, 33, 32, Rgba{1, 0.95f, 0.6f, 0.5f});
    c.paint(star(32, 34, 5, 29, 12), flat(Rgba{1, 0.9f, 0.35f, 1}));
    c.paint(star(32, 34, 5, 17, 7), flat(Rgba{1, 0.98f, 0.8f, 1}));
    return c.save(dir + "/star.png");
}

// Three four-point glints of different sizes.
bool starGroup(const std::string& dir)
{
    Canvas c(128, 128);
    const Rgba glint{1, 0.97f, 0.75f, 1};
    c.paint(star(54, 58, 4, 40, 7, 0), flat(glint));
    c.glow(54, 58, 22, Rgba{1, 1, 1, 0.8f});
    c.paint(star(100, 28, 4, 20, 4, 0), flat(glint));
    c.paint(star(98, 100, 4, 16, 3, 0), flat(glint));
    return c.save(dir + "/star-group.png");
}

// Five round petals with a notch, a darker heart and stamens.
bool flower(const std::string& dir)
{
    Canvas c(128, 128);
    for (int i = 0; i < 5; ++i) {
        const float a = i * 2 * kPi / 5 - kPi / 2;
        const float px = 64 + 30 * std::cos(a), py = 64 + 30 * std::sin(a);
        const float nx = 64 + 58 * std::cos(a), ny = 64 + 58 * std::sin(a);
        c.paint([=](float x, float y) {
            return std::hypot(x - px, y - py) <= 28 && std::hypot(x - nx, y - ny) > 6;
        },
                [=](float x, float y) {
                    const float t = std::min(1.0f, std::hypot(x - 64, y - 64) / 58);
                    return Rgba{1, 0.55f + 0.3f * t, 0.7f + 0.2f * t, 1};
                });
    }
    c.paint(disc(64, 64, 14), flat(Rgba{0.9f, 0.3f, 0.45f, 1}));
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        c.paint(disc(64 + 11 * std::cos(a), 64 + 11 * std::sin(a), 2.5f), flat(Rgba{1, 0.85f, 0.3f, 1}));
    }
    return c.save(dir + "/flower.png");
}

bool petal4(const std::string& dir)
{
    Canvas c(64, 64);
    c.paint(leaf(32, 60, 56, 34, -kPi / 2), [](float, float y) { return Rgba{1, 0.6f + 0.3f * y / 64, 0.75f, 1}; });
    return c.save(dir + "/petal4.png");
}

// Seven 64-pixel cells: four pink petals and three green leaves, each turned its own way.
bool leafStrip(const std::string& dir)
{
    Canvas c(448, 64);
    const Rgba pinks[4] = {{1, 0.7f, 0.8f, 1}, {0.98f, 0.55f, 0.7f, 1}, {1, 0.8f, 0.86f, 1}, {0.95f, 0.45f, 0.62f, 1}};
    const Rgba greens[3] = {{0.45f, 0.75f, 0.35f, 1}, {0.35f, 0.65f, 0.3f, 1}, {0.55f, 0.8f, 0.4f, 1}};
    const float turns[7] = {-1.2f, -0.6f, -2.0f, -1.6f, -0.9f, -2.3f, -1.4f};
    for (int i = 0; i < 7; ++i) {
        const float cx = i * 64 + 32.0f;
        const float a = turns[i];
        const float bx = cx - 26 * std::cos(a), by = 32 - 26 * std::sin(a);
        const Rgba col = i < 4 ? pinks[i] : greens[i - 4];
        const float width = i < 4 ? 30.0f : 20.0f;
        c.paint(leaf(bx, by, 52, width, a), flat(col), i * 64, 0, i * 64 + 64, 64);
        if (i >= 4)
            c.paint(bar(bx, by, bx + 44 * std::cos(a), by + 44 * std::sin(a), 1.5f),
                    flat(Rgba{0.25f, 0.5f, 0.2f, 1}), i * 64, 0, i * 64 + 64, 64);
    }
    return c.save(dir + "/leaf.png");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = particleTexture(dir) && yuan(dir) && icesnow(dir) && rainbow(dir) && starTexture(dir) &&
                    starGroup(dir) && flower(dir) && petal4(dir) && leafStrip(dir);
    if (!ok) std::fprintf(stderr, "make_textures: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
