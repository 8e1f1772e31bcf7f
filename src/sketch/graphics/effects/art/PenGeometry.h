/*
 * Supplies the small value types of the pen: a 2D vector with its arithmetic, a colour that packs
 * to and from 32 bits, and the vertex and four-vertex quad that carry them. The types hold plain
 * values and own nothing.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace Brush {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float px, float py) : x(px), y(py) {}

    static Vec2 add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
    static Vec2 sub(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }
    static Vec2 mult(const Vec2& v, float s) { return {v.x * s, v.y * s}; }
    static float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
    // A quarter turn that keeps the length: (1, 0) becomes (0, 1).
    static Vec2 perp(const Vec2& v) { return {-v.y, v.x}; }
    static float distance(const Vec2& a, const Vec2& b) { return hypotf(a.x - b.x, a.y - b.y); }
    // A zero-length vector gives (1, 0), so degenerate segments keep finite corners.
    static Vec2 normalize(const Vec2& v)
    {
        const float len = sqrtf(v.x * v.x + v.y * v.y);
        if (len <= 0) return {1, 0};
        const float inv = 1.0f / len;
        return {v.x * inv, v.y * inv};
    }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Compares exactly, without a tolerance.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};

// Four colour bytes: red, green, blue, alpha for the pen's ABGR colours.
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    static Color4B ParseInt(int colour)
    {
        // Made unsigned first so that the shifts bring in zeros: 0xff0000ff gives r 255, g 0, b 0,
        // a 255.
        const auto c = static_cast<uint32_t>(colour);
        return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>(c >> 24)};
    }
    uint32_t getColor() const
    {
        // The reverse of ParseInt. Each byte is widened before its shift, because an alpha of 128
        // or more shifted by 24 would not fit a signed int.
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
    }
};

struct V3F_C4B_T2F {
    float x = 0, y = 0, z = 0;
    Color4B colors;
    float u = 0, v = 0;
};
// Three floats, four colour bytes and two floats make 12 + 4 + 8, so there is no padding.
static_assert(sizeof(V3F_C4B_T2F) == 24, "a pen vertex is 24 bytes");

// Vertices 0 and 1 at the older point, 2 and 3 at the newer, 0 and 2 on one side.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F v[4];
};

}  // namespace Brush
