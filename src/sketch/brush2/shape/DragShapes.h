#pragma once

#include "brush2/shape/RectShape.h"
#include "graphics/effects/timer/IBrushTimer.h"

namespace Brush2 {

// The translucent stand-in a drag gesture acts on; never written.
class ShadowShape2D : public RectShape {
public:
    ShadowShape2D(BrushContext* context, std::shared_ptr<Shape2D> parent);
    std::shared_ptr<Shape2D> getParent() const { return m_parentShape; }
    bool serializable() const override { return false; }
    void drawInner() override {}

private:
    std::shared_ptr<Shape2D> m_parentShape;
};

// A transparent region the host places; when not selectable, a click highlights it for 3 s.
class DragRectShape : public RectShape {
public:
    explicit DragRectShape(BrushContext* context);
    DragRectShape(const DragRectShape& other, BrushContext* context, bool deep);
    ~DragRectShape() override;
    std::shared_ptr<Shape> clone(BrushContext* context, bool deep) override;
    void onClicked(bool clicked) override;
    virtual void init(Point first, Point second, float degrees, bool selectable, bool rotatable,
                      bool resizable);
    using RectShape::init;

private:
    timer::IBrushTimer* m_timer = nullptr;
    void makeTimer();
};

}  // namespace Brush2
