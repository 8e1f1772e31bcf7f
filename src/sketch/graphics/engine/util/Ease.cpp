/*
 * Evaluates easing curves: the constructor turns two control points into polynomial coefficients,
 * solveCurveX finds the parameter that gives a wanted x, and the header's solve feeds that
 * parameter to the y polynomial. Bezier holds one such curve and its tolerance; init sets both and
 * value reads them. The static quad and cubic stand apart and blend explicit control values with
 * Bernstein weights.
 */
#include "graphics/engine/util/Ease.h"

#include <cmath>

namespace math {

UnitBezier::UnitBezier(double x1, double y1, double x2, double y2)
{
    cx = 3.0 * x1;
    bx = 3.0 * (x2 - x1) - cx;
    ax = 1.0 - cx - bx;
    cy = 3.0 * y1;
    by = 3.0 * (y2 - y1) - cy;
    ay = 1.0 - cy - by;
}

double UnitBezier::solveCurveX(double x, double epsilon) const
{
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = sampleCurveX(t) - x;
        if (std::fabs(error) < epsilon) return t;
        const double d = sampleCurveDerivativeX(t);
        // Dividing by a nearly zero slope would throw t far outside the curve, so bisection takes
        // over.
        if (std::fabs(d) < 1e-6) break;
        t -= error / d;
    }
    double lo = 0.0, hi = 1.0;
    t = x;
    if (t < lo) return lo;
    if (t > hi) return hi;
    while (lo < hi) {
        const double at = sampleCurveX(t);
        if (std::fabs(at - x) < epsilon) return t;
        if (x > at)
            lo = t;
        else
            hi = t;
        t = lo + (hi - lo) * 0.5;
    }
    return t;
}

namespace ease {

void Bezier::init(double x1, double y1, double x2, double y2, double epsilon)
{
    m_curve = UnitBezier(x1, y1, x2, y2);
    m_epsilon = epsilon;
}

float Bezier::quad(float t, float p0, float p1, float p2)
{
    const float u = 1.0f - t;
    return std::pow(u, 2.0f) * p0 + 2.0f * t * u * p1 + std::pow(t, 2.0f) * p2;
}

float Bezier::cubic(float t, float p0, float p1, float p2, float p3)
{
    const float u = 1.0f - t;
    return std::pow(u, 3.0f) * p0 + 3.0f * p1 * t * std::pow(u, 2.0f) + 3.0f * p2 * std::pow(t, 2.0f) * u +
           std::pow(t, 3.0f) * p3;
}

}  // namespace ease

}  // namespace math
