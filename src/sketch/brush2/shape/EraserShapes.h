#pragma once

#include "brush2/shape/LineShape.h"

namespace Brush2 {

class BrushView;

// The pixel eraser's stroke: drawn transparent with a replacing blend, so it cuts through the
// drawing below; never hit, selected or erased; written like a line, never rebuilt from it.
class FreeEraserShape : public LineShape {
public:
    FreeEraserShape(BrushContext* context, PointF first, bool effectEnabled);
    bool hitTest(float, float) override { return false; }
    bool selectable() const override { return false; }
    bool getEnableEraser() const override { return false; }
    void onDraw() override;
    int getCompositeOperation() const override { return 0; }
    // The view rectangle the particle effect reads for a point in view pixels; false when the
    // point is outside the view or repeats the last one.
    bool calcEraserEffect(const PointF& p, int& x, int& y, int& w, int& h);

private:
    int m_effectCount = 0;
    bool m_effectEnabled;
};

// The eraser cursor: the eraser icon, or a circle as wide as the eraser.
class EraserCycleShape : public Shape2D {
public:
    EraserCycleShape(BrushContext* context, HandleValue<float> width, int zOrder, bool useIcon);
    ~EraserCycleShape() override;
    void destory() override;
    void rebuild() override;
    bool getEnableEraser() const override { return false; }
    // A pointer's marker, not a drawing: written, it came back on peers and in saved projects
    // as an empty group (its kind's code) that lit their ungroup button.
    bool serializable() const override { return false; }
    void onDraw() override;
    void drawInner() override {}
    virtual void setPoint(float x, float y);
    bool getUseIcon() const { return m_useIcon; }

private:
    int m_sceneId = 0;
    bool m_useIcon;
    // The icon registered with the page's texture cache, given back with the cursor.
    BrushView* m_iconView = nullptr;
    std::string m_iconPath;
    float m_x = 0, m_y = 0;
};

}  // namespace Brush2
