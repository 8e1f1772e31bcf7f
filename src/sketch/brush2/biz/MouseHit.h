#pragma once

#include <memory>
#include <vector>

#include "icore/Matrix.h"

namespace Brush2 {

class BrushContext;
class BrushView;
class Shape;

// The shape under a pointer that moves with no button down, for one drawing context: it alone
// carries the mouse-in mark.
class MouseMoveNotDownHitManager {
public:
    explicit MouseMoveNotDownHitManager(BrushContext* context) : m_context(context) {}
    // The topmost of `shapes` (drawing order) hit at canvas (x, y): never a background image,
    // nor a shape another participant holds selected.
    std::shared_ptr<Shape> hitTest(const std::vector<std::shared_ptr<Shape>>& shapes, float x, float y);
    void addShape(const std::shared_ptr<Shape>& shape);
    // Clears the shape's mark; the entry stays until the next addShape or clearHitShape.
    void removeShape(const std::shared_ptr<Shape>& shape);
    void clearHitShape();
    const std::vector<std::shared_ptr<Shape>>& getHitShapes() const { return m_hit; }

private:
    BrushContext* m_context;
    std::vector<std::shared_ptr<Shape>> m_hit;
};

// Turns hover and drag situations into cursor types (0..11) for the view's window. Slot order
// is fixed.
class BrushMouseHitCallback {
public:
    explicit BrushMouseHitCallback(BrushView* view) : m_view(view) {}
    virtual ~BrushMouseHitCallback() = default;
    virtual bool enable();
    virtual void mouseInsideAnchor(int anchorType, const Draw2d::Matrix& matrix, float low, float high);
    virtual void mouseMoveAnchor(int anchorType) { setCursor(anchorType == 2 ? 8 : 5); }
    virtual void mouseInsideShape(bool selectable) { setCursor(selectable ? 9 : 10); }
    virtual void mouseOutsideShape() { resetCursor(); }
    virtual void mouseMoveShape() { setCursor(6); }
    virtual void mouseInLineShape() { setCursor(11); }
    virtual void mouseOutLineShape() { resetCursor(); }
    virtual void setCursor(int type);
    virtual void resetCursor();

    // Direction (0..359 degrees, y down) of a side handle (4, 6, 8, 10) of a shape's local box.
    static int getAnchorDegree(int anchorType, const Draw2d::Matrix& matrix, float low, float high);
    // The resize cursor of a direction; 0 when no row of the table holds it.
    static int cursorForDegree(int degree);

private:
    BrushView* m_view;
};

}  // namespace Brush2
