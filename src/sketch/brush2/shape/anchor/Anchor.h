#pragma once

#include "brush2/shape/Shape.h"

namespace BrushProto {
class Anchor;
}

namespace Brush2 {

// A handle of a shape: dragging it calls its callback, which changes the owner. Owned by the
// owner through a plain pointer; keeps a plain pointer back.
class Anchor {
public:
    Anchor(BrushContext* context, Shape* owner, int type, Point point, AnchorCallback callback);
    virtual ~Anchor() = default;

    int getAnchorType() const { return m_anchorType; }
    Shape* getOwner() const { return m_owner; }
    Point getLastPoint() const { return m_lastPoint; }
    // The rectangle part of a point anchor; null for anchors that are not shapes.
    virtual Shape* getShape() { return nullptr; }
    virtual Point getCenterPoint() { return m_centerPoint; }
    // A custom anchor's place in its owner's local unit square; null for the frame anchors.
    virtual const Point* getOriginPoint() const { return nullptr; }
    virtual void setCenterPoint(Point centre) { m_centerPoint = centre; }
    virtual bool hitTest(float, float) { return false; }
    virtual void onDrawAnchor() {}
    virtual void setSelected(bool) {}
    virtual void rebuild() {}
    virtual float getAnchorWidth();
    virtual Anchor* clone(BrushContext* context, Shape* newOwner);
    virtual void serialize(BrushProto::Anchor& out);
    virtual void deserialize(const BrushProto::Anchor& in);
    // Drag steps: press, moves (the operation may replay them), release.
    void onPress(Point point) { m_lastPoint = point; }
    virtual void moveTo(Point point, BrushContext* context);
    void onUp();

protected:
    BrushContext* m_anchorContext;
    Shape* m_owner;
    int m_anchorType;
    int m_classType = 0;
    float m_anchorWidth = 0;
    Point m_centerPoint;
    Point m_lastPoint;
    AnchorCallback m_callback;
};

}  // namespace Brush2
