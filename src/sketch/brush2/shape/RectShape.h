#pragma once

#include "brush2/shape/Shape2D.h"

namespace Brush2 {

// A quadrilateral filled in one colour over the frame; the base of the shapes that fill a frame.
class RectShape : public Shape2D {
public:
    explicit RectShape(BrushContext* context);
    RectShape(const RectShape& other, BrushContext* context, bool deep);

    // Places the frame; no side is shorter than one canvas unit.
    void init(Point first, Point second);
    std::shared_ptr<Shape> clone(BrushContext* context, bool deep) override;
    void onDraw() override;
    void drawInner() override {}

protected:
    unsigned int m_fillColor = 0xFF00FFFFu;
};

}  // namespace Brush2
