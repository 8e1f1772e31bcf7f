#pragma once

#include "brush2/shape/Shape.h"

namespace test {

// A shape hit inside [x0, x1) along x, at any height.
class HitStrip : public Brush2::Shape {
public:
    HitStrip(Brush2::BrushContext* c, float x0, float x1) : Shape(c), from(x0), to(x1) {}
    bool hitTest(float x, float) override { return from <= x && x < to; }
    float from, to;
};

}  // namespace test
