#pragma once

#include <memory>

namespace Draw2d {
class Matrix;
}

namespace Brush2 {

class BrushView;

// Turns hover and drag situations into cursor kinds for the view's window (0 arrow ... 11 pen).
class BrushMouseHitCallback {
public:
    explicit BrushMouseHitCallback(BrushView* view) : m_view(view) {}
    virtual ~BrushMouseHitCallback() = default;
    // Whether the window shows cursors at all; callers give no feedback otherwise.
    virtual bool enable();
    // Over a handle of a shape; `low`/`high` bound the shape's local box.
    virtual void mouseInsideAnchor(int anchorType, const Draw2d::Matrix* matrix, float low, float high);
    virtual void mouseMoveAnchor(int anchorType);
    virtual void mouseInsideShape(bool selectable);
    virtual void mouseOutsideShape();
    virtual void mouseMoveShape();
    virtual void mouseInLineShape();
    virtual void mouseOutLineShape();
    virtual void setCursor(int type);
    virtual void resetCursor();

    // The direction in whole degrees (0..359, y down) of side handle 4, 6, 8 or 10.
    static int getAnchorDegree(int anchorType, const Draw2d::Matrix& matrix, float low, float high);
    // The resize cursor of a direction; 0 when no row of the table holds it.
    static int cursorOfDegree(int degree);

private:
    BrushView* m_view;
};

}  // namespace Brush2
