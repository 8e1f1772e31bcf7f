#pragma once

#include <memory>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/operation/OperationHistory.h"
#include "common/HitTest.h"

namespace Brush2 {

class LineShape;
class MotionEvent;
class Shape;

// The eraser's size on the canvas: the pen width times the canvas width, kept the same on
// screen at every zoom when widths follow the scale.
float eraserWidthOf(BrushContext* context);

// Which strokes and shapes an eraser box between two pointer positions touches.
struct EraserBox {
    PointF polygon[6];
    int size = 0;
    HitTest::FastRegion bounds{};
    void build(const PointF& from, const PointF& to, float width);
    // A stroke whose line, not only its bounds, runs into the box; the runs are in the stroke's
    // own coordinates.
    bool cuts(LineShape& line, std::vector<HitTest::SegmentDesc>* runs) const;
};

// Cuts the parts of free-hand strokes the eraser passes over; one gesture is one undo step.
class DrawFreeEraserOperation2 : public Operation {
public:
    DrawFreeEraserOperation2(BrushContext* context, const PointF& start);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

    void addPoint(MotionEvent* event);
    void up();
    bool hasEraserShape() const { return !m_oldShapes.empty(); }
    int getPointCount() const { return m_pointCount; }

    static float getCurPointWidth(LineShape& stroke, int index);
    // At a cut point between two stroke points; coincident neighbours give the first's width.
    static float getCurPointWidth(LineShape& stroke, const PointF& p, int a, int b);

private:
    std::shared_ptr<LineShape> createNewShape(LineShape& stroke, const PointF& start, MotionEvent* event,
                                              int& counter);
    void addOldShape(const std::shared_ptr<Shape>& shape);

    EraserBox m_box;
    bool m_executedOnce = false;
    float m_width;
    PointF m_previous, m_current;
    int m_pointCount = 0;
    std::vector<std::shared_ptr<Shape>> m_oldShapes;
    std::vector<std::shared_ptr<Shape>> m_newShapes;
};

// Reports the shapes the eraser touches; the eraser state deletes them. Never recorded.
class DrawFreeEraserOperation3 : public Operation {
public:
    DrawFreeEraserOperation3(BrushContext* context, const PointF& start);
    void reExec() override {}
    void unExec() override {}

    std::vector<std::shared_ptr<Shape>> addPoint(MotionEvent* event);
    void up();
    bool hasEraserShape() const { return m_hitCount > 0; }
    int getPointCount() const { return m_pointCount; }
    static bool segmentsCollision(std::vector<PointF> polygon, std::vector<PointF> polyline);

private:
    float m_width;
    PointF m_previous, m_current;
    int m_pointCount = 0;
    int m_hitCount = 0;
};

}  // namespace Brush2
