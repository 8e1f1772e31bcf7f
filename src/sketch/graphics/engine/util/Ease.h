#pragma once

#include <functional>

#include <glm/vec2.hpp>

namespace math {

// Cubic Bezier from (0, 0) to (1, 1) through the control points (x1, y1), (x2, y2).
class UnitBezier {
public:
    UnitBezier() : UnitBezier(0, 0, 1, 1) {}
    UnitBezier(double x1, double y1, double x2, double y2);
    double sampleCurveX(double t) const { return ((ax * t + bx) * t + cx) * t; }
    double sampleCurveY(double t) const { return ((ay * t + by) * t + cy) * t; }
    double sampleCurveDerivativeX(double t) const { return (3.0 * ax * t + 2.0 * bx) * t + cx; }
    // The parameter whose x is x: Newton steps first, then bisection.
    double solveCurveX(double x, double epsilon) const;
    double solve(double x, double epsilon) const { return sampleCurveY(solveCurveX(x, epsilon)); }

private:
    double ax, bx, cx, ay, by, cy;
};

namespace ease {

inline double linear(double t)
{
    return t;
}

// A cubic-Bezier easing; the function from createFunction refers to this curve.
class Bezier {
public:
    void init(double x1, double y1, double x2, double y2, double epsilon);
    double value(double t) const { return m_curve.solve(t, m_epsilon); }
    std::function<double(double)> createFunction() const
    {
        return [this](double t) { return value(t); };
    }
    static float cubic(float t, float p0, float p1, float p2, float p3);
    static float quad(float t, float p0, float p1, float p2);

private:
    UnitBezier m_curve;
    double m_epsilon = 1e-6;
};

}  // namespace ease

inline glm::vec2 vec2lerp(const glm::vec2& a, const glm::vec2& b, float t)
{
    return a + (b - a) * t;
}

inline float f32lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline float toRad(double degrees)
{
    return static_cast<float>(degrees * 0.017453292519943295);
}

}  // namespace math
