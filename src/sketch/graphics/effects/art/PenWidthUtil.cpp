/*
 * Derives a stroke width from pen movement, by step length or by angle, through the shared
 * calcNewWidth. Both rules keep the previous point, width and measure in the same fields, one in
 * pixels and the other in doubled degrees, so a stroke starts with a reset and stays with one
 * rule.
 */
#include "graphics/effects/art/PenWidthUtil.h"

#include <cmath>

double PenWidthUtil::calcNewWidth(double v, double vPrev, double d, double b, double last, double base) const
{
    const double t = 0.6 * v + 0.4 * vPrev;
    // Makes w = base * (2b)^-t. With b = 1.5 and t = 1 the width falls to a third of the base.
    const float exponent = static_cast<float>(static_cast<double>(logf(static_cast<float>(2.0 * b))) * -t);
    double w = base * static_cast<double>(expf(exponent));
    double r = static_cast<double>(0.01f) * d;
    if (r > static_cast<double>(maxRate)) r = maxRate;
    // Never further from the base than r, and otherwise never further than r from the last width.
    if (std::fabs(w - base) / base > r) {
        // With base 10 and r 0.5, a w of 3.3 becomes 5. Shrinking by 1 - r stays above zero,
        // because w can lie more than r below only when r is under 1.
        w = w > base ? base * (1 + r) : base * (1 - r);
    } else if (std::fabs(w - last) / last > r) {
        w = w > last ? last * (1 + r) : last * (1 - r);
    }
    return w;
}

float PenWidthUtil::distToWidth(float x, float y, bool reset)
{
    float width;
    if (reset) {
        width = 0.8f * baseWidth;
        lastValue = 0;
        lastWidth = width;
    } else {
        const float d = hypotf(x - lastX, y - lastY);
        width = static_cast<float>(
            calcNewWidth(d * speedFactor, lastValue * speedFactor, d, 1.5, lastWidth, baseWidth));
        // Kept unscaled; speedFactor is applied on the next use. With the default factors and base
        // 10, a first step of 10 pixels gives about 8.8, which the 10 percent limit raises to 9.
        lastValue = d;
        lastWidth = width;
    }
    lastX = x;
    lastY = y;
    return width;
}

float PenWidthUtil::angleToWidth(float x, float y, float bx, float by, bool reset)
{
    float width;
    if (reset) {
        lastAngle = 0;
        lastValue = 0;
        // Must be of unit length, because the dot product below is used as a cosine.
        direction = {bx, by};
        width = baseWidth;
    } else {
        float angle = lastAngle;
        // A target equal to the last point has no direction, so the previous angle stays.
        if (bx != lastX || by != lastY) {
            const Brush::Vec2 toward = Brush::Vec2::normalize({bx - lastX, by - lastY});
            const float cosine = Brush::Vec2::dot(toward, direction);
            // Keeps rounding errors out of acosf, which gives NaN beyond 1; straight back counts
            // as 0, like the fold below.
            if (cosine > -1 && cosine < 1) {
                angle = static_cast<float>(
                    std::fabs(static_cast<double>(acosf(cosine) * 180.0f) / 3.141592653589793));
                // Folds the angle to 0..90, so 150 degrees counts as 30.
                if (angle > 90) angle = 180 - angle;
            } else {
                angle = 0;
            }
        }
        const float v = 2 * angle;
        width = static_cast<float>(
            calcNewWidth(v * speedFactor, lastValue * speedFactor, v, 1.5, lastWidth, baseWidth));
        const float dist = hypotf(x - lastX, y - lastY);
        // Short steps may change the width only a little. With base and last width 10 and a 5
        // pixel step, 6 becomes 8 by this test and 8.5 becomes 9 by the next.
        if (dist < 20 && std::fabs(width - lastWidth) > 0.2f * baseWidth) {
            width = width > lastWidth ? lastWidth * 1.2f : lastWidth * 0.8f;
        } else if (dist < 8 && std::fabs(width - lastWidth) > 0.1f * baseWidth) {
            width = width > lastWidth ? lastWidth * 1.1f : lastWidth * 0.9f;
        }
        lastAngle = angle;
        lastValue = v;
    }
    lastX = x;
    lastY = y;
    lastWidth = width;
    return width;
}
