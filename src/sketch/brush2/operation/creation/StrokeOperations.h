#pragma once

#include <memory>

#include "brush2/BrushGeometry.h"
#include "brush2/operation/OperationHistory.h"

namespace Brush2 {

class Shape;

// Puts one new shape into the page when run or redone and takes it out on undo.
class ShapeCreationOperation : public Operation {
public:
    explicit ShapeCreationOperation(BrushContext* context) : Operation(context) {}
    void reExec() override;
    void unExec() override;
    std::shared_ptr<Shape> getShape() const { return m_shape; }

protected:
    std::shared_ptr<Shape> m_shape;
};

// A stroke created at a pointer-down that takes the stroke's further points.
class DrawLineOperation : public ShapeCreationOperation {
public:
    DrawLineOperation(BrushContext* context, PointF) : ShapeCreationOperation(context) {}
    // Wraps a stroke already on the page whose down was never seen; never recorded.
    DrawLineOperation(BrushContext* context, std::shared_ptr<Shape> shape) : ShapeCreationOperation(context)
    {
        m_shape = std::move(shape);
    }
    bool undoable() override { return true; }
    void appendPoint(PointF point, bool up);
};

class DrawFreeLineOperation : public DrawLineOperation {
public:
    DrawFreeLineOperation(BrushContext* context, PointF point);
};

// The eraser stroke: a line of the eraser kind along the pointer path at the eraser width.
class DrawFreeEraserOperation : public DrawLineOperation {
public:
    DrawFreeEraserOperation(BrushContext* context, const PointF& point, bool showEffect);
};

class DrawPenLineOperation : public DrawLineOperation {
public:
    DrawPenLineOperation(BrushContext* context, PointF point);
};

class DrawArtLineOperation : public DrawLineOperation {
public:
    DrawArtLineOperation(BrushContext* context, PointF point, int lineType);
    void reExec() override;
    void unExec() override;
};

class DrawFillLineOperation : public DrawLineOperation {
public:
    DrawFillLineOperation(BrushContext* context, PointF point);
};

class DrawDazzlingLineOperation : public DrawLineOperation {
public:
    DrawDazzlingLineOperation(BrushContext* context, PointF point, int zOrder, int effectZOrder,
                              bool showEffect);
    void reExec() override;
    void unExec() override;
};

class DrawMagicLineOperation : public DrawLineOperation {
public:
    DrawMagicLineOperation(BrushContext* context, PointF point, int zOrder, int effectZOrder,
                           bool showEffect);
    void reExec() override;
    void unExec() override;
};

class DrawSmileLineOperation : public DrawLineOperation {
public:
    DrawSmileLineOperation(BrushContext* context, PointF point);
};

// A straight line the straight-line tool then stretches.
class DrawStraightLineOperation : public ShapeCreationOperation {
public:
    explicit DrawStraightLineOperation(BrushContext* context);
    bool undoable() override { return true; }
};

// An arc from numbers: drawn, never recorded.
class DrawArcLineOperation : public ShapeCreationOperation {
public:
    DrawArcLineOperation(BrushContext* context, Point centre, float w, float h, float startAngle,
                         float sweepAngle);
};

}  // namespace Brush2
