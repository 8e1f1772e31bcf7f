#pragma once

#include <cmath>

#include "common/HitTest.h"

namespace Brush2 {

// An input or geometry point, a plain value: anchor scripts reach points through ScriptPoint
// (shape/anchor/LuaAnchor.h), so no point carries a script binding of its own.
struct Point : PointF {
    Point() = default;
    Point(float px, float py, int pdt = 0) : PointF{px, py, pdt} {}
    float getX() const { return x; }
    float getY() const { return y; }
    float length() const { return std::sqrt(x * x + y * y); }
    Point operator/(float f) const { return Point(x / f, y / f, dt); }
    Point operator+=(const Point& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
};

inline Point operator-(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }

// Two corners; u() makes it the bounding box of both regions (NaN corners give way to numbers).
struct Region {
    Point p1, p2;
    Region& u(const Region& o)
    {
        const float lx = std::fmin(std::fmin(p1.x, p2.x), std::fmin(o.p1.x, o.p2.x));
        const float ly = std::fmin(std::fmin(p1.y, p2.y), std::fmin(o.p1.y, o.p2.y));
        const float hx = std::fmax(std::fmax(p1.x, p2.x), std::fmax(o.p1.x, o.p2.x));
        const float hy = std::fmax(std::fmax(p1.y, p2.y), std::fmax(o.p1.y, o.p2.y));
        p1.x = lx;
        p1.y = ly;
        p2.x = hx;
        p2.y = hy;
        return *this;
    }
};

}  // namespace Brush2
