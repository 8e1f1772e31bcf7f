#pragma once

#include "brush2/shape/RectShape.h"
#include "brush2/shape/anchor/Anchor.h"

namespace Brush2 {

// A visible square handle; its drawing lives in its rectangle part (kind 3001, own id).
class PointAnchor : public Anchor, public RectShape {
public:
    PointAnchor(BrushContext* context, Shape* owner, int type, Point point, AnchorCallback callback);
    PointAnchor(const PointAnchor& source, Shape* owner, BrushContext* context, bool deep);

    Shape* getShape() override { return this; }
    Point getCenterPoint() override;
    void setCenterPoint(Point centre) override;
    bool hitTest(float x, float y) override { return RectShape::hitTest(x, y); }
    void onDrawAnchor() override { onDraw(); }
    float getAnchorWidth() override { return Anchor::getAnchorWidth(); }
    Anchor* clone(BrushContext* context, Shape* newOwner) override;
    std::shared_ptr<Shape> clone(BrushContext*, bool) override { return nullptr; }
    void getTargetBounds(Point* first, Point* second) override;
    void onDraw() override;
    void setSelected(bool selected) override;
    void rebuild() override { RectShape::rebuild(); }
    float getLineWidth(bool toView = true) override;
    void setAnchorColor(int colour);
    // Puts the handle's square at a canvas point, turned with its owner.
    void placeAt(Point centre, float degrees);
};

// A point anchor that carries geometry only: never drawn, never hit.
class HidePointAnchor : public PointAnchor {
public:
    HidePointAnchor(BrushContext* context, Shape* owner, int type, Point point, AnchorCallback callback);
    HidePointAnchor(const PointAnchor& source, Shape* owner, BrushContext* context);
    Anchor* clone(BrushContext* context, Shape* newOwner) override;
    std::shared_ptr<Shape> clone(BrushContext*, bool) override { return nullptr; }
    void onDrawAnchor() override {}
    bool hitTest(float, float) override { return false; }
    void onDraw() override {}
};

}  // namespace Brush2
