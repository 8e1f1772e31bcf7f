#pragma once

#include "icore/Matrix.h"

namespace Brush2 {

// Maps between a page's canvas units and the view's pixels: zoom, pan and a rotation about the
// view centre. The multi-screen grid gives the border that canvas moves are kept inside.
class BrushCanvas {
public:
    BrushCanvas();

    bool canvasToView(float x, float y, float* outX, float* outY) const;
    bool viewToCanvas(float x, float y, float* outX, float* outY) const;
    // A width and height in view pixels as canvas lengths: zoom only, no pan, and the same
    // whatever the rotation.
    bool viewToCanvasSize(float w, float h, float* outW, float* outH) const;

    // 0: refused (below one pixel), 1: first size (canvas fixed at 1000 wide), 2: later size.
    int updateViewSize(float w, float h);

    void postRotate(float degrees);
    void postRotate(float degrees, float px, float py);
    void postScale(float sx, float sy, float px, float py);
    void postScale(float sx, float sy);
    void postTranslate(float dx, float dy);

    void setScreenCount(int rows, int columns, int defaultShowIndex);
    void getCanvasBorder(float* left, float* top, float* right, float* bottom) const;

    float getCanvasWidth() const { return m_canvasWidth; }
    float getCanvasHeight() const { return m_canvasHeight; }
    float getViewWidth() const { return m_viewWidth; }
    float getViewHeight() const { return m_viewHeight; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getRotate() const { return m_rotation; }
    Draw2d::Matrix* getMatrix() { return &m_matrix; }
    const Draw2d::Matrix* getMatrix() const { return &m_matrix; }
    int getAlignType() const { return m_alignType; }
    void setAlignType(int type) { m_alignType = type; }
    bool getIsInfScreen() const { return m_infScreen; }
    void setInfScreen(bool on) { m_infScreen = on; }
    bool isChanged() const { return m_changed; }
    void resetChanged() { m_changed = false; }
    float getViewSizeChangeScale() const { return m_viewSizeChangeScale; }
    void resetViewSizeChangeScale() { m_viewSizeChangeScale = 1; }
    int getRowCount() const { return m_rows; }
    int getColumnCount() const { return m_columns; }
    int getDefShowIndex() const { return m_defShowIndex; }
    void setCanvasSize(float w, float h);
    void getCanvasSize(float* w, float* h) const;

private:
    void applySize(float w, float h);
    void updateRotate();

    int m_rows = 3;
    int m_columns = 3;
    int m_defShowIndex = 5;
    bool m_infScreen = true;
    float m_canvasWidth = 1;
    float m_canvasHeight = 1;
    float m_viewWidth = 1;
    float m_viewHeight = 1;
    Draw2d::Matrix m_matrix;
    Draw2d::Matrix m_rotateMatrix;
    float m_rotation = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    int m_alignType = 3;
    bool m_changed = false;
    float m_viewSizeChangeScale = 1;
};

}  // namespace Brush2
