#pragma once

#include <map>
#include <memory>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/operation/OperationHistory.h"

namespace Brush2 {

class Anchor;
class PointAnchor;
class Shape;

// One step of dragging an anchor of every selected shape at once, or of stretching a new
// shape by its bottom-right corner.
class MoveAnchorOperation : public Operation {
public:
    // The creation tools' form: the shape's bottom-right anchor goes to the point.
    MoveAnchorOperation(BrushContext* context, const std::shared_ptr<Shape>& shape, Point point);
    // The anchor tool's form: a corner keeps the shape's proportions.
    MoveAnchorOperation(BrushContext* context, Anchor* anchor, Point point);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return m_isUndoable; }
    void setUndoable(bool on) { m_isUndoable = on; }
    float getDeltaX() const { return m_deltaX; }
    float getDeltaY() const { return m_deltaY; }
    const std::vector<std::shared_ptr<Shape>>& getSelectedShapes() const { return m_selectedShapes; }
    PointAnchor* getAnchor() const { return m_anchor; }

private:
    float turnOf(const Shape* owner) const;

    PointAnchor* m_anchor = nullptr;
    std::vector<std::shared_ptr<Shape>> m_selectedShapes;
    float m_deltaX = 0, m_deltaY = 0;
    Point m_startPoint, m_targetPoint;
    bool m_isUndoable = false;
    bool m_isFirstRun = true;
    // The turn the first run gave each shape (a preview's shadow counts for its shape): shapes
    // of other sizes turn by other angles for one handle move. The last one stands for a shape
    // the first run did not turn.
    float m_rotationDelta = 0;
    std::map<const Shape*, float> m_rotationDeltas;
};

}  // namespace Brush2
