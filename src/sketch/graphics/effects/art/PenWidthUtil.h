#pragma once

#include "graphics/effects/art/PenGeometry.h"

// The pen's width rules: a faster pen (a longer step) or a stroke turning away from its first
// direction draws thinner, each step limited to a fraction of the width.
class PenWidthUtil {
public:
    void setBaseWidth(float width) { baseWidth = width; }
    float getBaseWidth() const { return baseWidth; }
    // Speed rule; `reset` starts a stroke at 0.8 of the base width.
    float distToWidth(float x, float y, bool reset);
    // Angle rule; with `reset` (bx, by) is the stroke's reference direction, otherwise the point
    // the current direction is measured toward.
    float angleToWidth(float x, float y, float bx, float by, bool reset);
    double calcNewWidth(double v, double vPrev, double d, double b, double last, double base) const;

    float speedFactor = 0.02f;
    float maxRate = 10.0f;
    float baseWidth = 0;
    float lastX = 0, lastY = 0;
    float lastWidth = 0;
    float lastValue = 0;
    Brush::Vec2 direction;
    float lastAngle = 0;
};
