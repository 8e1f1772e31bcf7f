#pragma once

#include "brush2/operation/OperationHistory.h"

namespace gfx {
class Camera;
}

namespace Brush2 {

class BrushCanvas;

// How a page is looked at, not what it holds: none of these is recorded, so undo never brings
// a previous view back. A preview step only moves the world's camera; the final step changes
// the canvas and rebuilds the page once.

class CanvasAlignOperation : public Operation {
public:
    CanvasAlignOperation(BrushContext* context, int alignType) : Operation(context), m_alignType(alignType) {}
    void reExec() override;
    void unExec() override {}

private:
    int m_alignType;
};

class CanvasMoveOperation : public Operation {
public:
    CanvasMoveOperation(BrushContext* context, float moveX, float moveY, bool isMoving = false)
        : Operation(context), m_moveX(moveX), m_moveY(moveY), m_isMoving(isMoving)
    {
    }
    void reExec() override;
    void unExec() override {}
    // Moves the content, keeping the side it moves toward inside the grid's border.
    void doCanvasMove(BrushCanvas* canvas);
    gfx::Camera* getMainCamera();

private:
    float m_moveX, m_moveY;
    bool m_isMoving;
};

class CanvasZoomOperation : public Operation {
public:
    CanvasZoomOperation(BrushContext* context, float scaleX, float scaleY, float anchorX, float anchorY,
                        bool isScaling = false)
        : Operation(context),
          m_scaleX(scaleX),
          m_scaleY(scaleY),
          m_anchorX(anchorX),
          m_anchorY(anchorY),
          m_isScaling(isScaling)
    {
    }
    void reExec() override;
    void unExec() override {}
    // Clamps the factor to the view's scale limits, zooms and keeps both sides in the border.
    void doCanvasZoom(BrushContext* context, BrushCanvas* canvas);
    gfx::Camera* getMainCamera();
    float getScaleX() const { return m_scaleX; }

private:
    float m_scaleX, m_scaleY, m_anchorX, m_anchorY;
    bool m_isScaling;
};

class CanvasRotateOperation : public Operation {
public:
    CanvasRotateOperation(BrushContext* context, float degrees, float anchorX, float anchorY, bool refresh,
                          bool isRotating, bool rotateAroundAnchor)
        : Operation(context),
          m_degrees(degrees),
          m_anchorX(anchorX),
          m_anchorY(anchorY),
          m_rotateAroundAnchor(rotateAroundAnchor),
          m_refresh(refresh),
          m_isRotating(isRotating)
    {
    }
    void reExec() override;
    void unExec() override {}
    gfx::Camera* getMainCamera();

private:
    float m_degrees, m_anchorX, m_anchorY;
    bool m_rotateAroundAnchor, m_refresh, m_isRotating;
};

// Accepted and run, with no effect on the view.
class ResizeOperation : public Operation {
public:
    ResizeOperation(BrushContext* context, int direction, float size)
        : Operation(context), m_direction(direction), m_size(size)
    {
    }
    void reExec() override {}
    void unExec() override {}

private:
    int m_direction;
    float m_size;
};

}  // namespace Brush2
