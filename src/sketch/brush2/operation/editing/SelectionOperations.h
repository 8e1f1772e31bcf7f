#pragma once

#include <memory>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/operation/OperationHistory.h"
#include "icore/BVector.h"
#include "icore/Event.h"

namespace Brush2 {

class Shape;

using ShapeList = std::vector<std::shared_ptr<Shape>>;

// Adds shapes to the selection; undo puts back the selection found at the first run.
class SelectionOperation : public Operation {
public:
    SelectionOperation(BrushContext* context, const std::shared_ptr<Shape>& shape);
    SelectionOperation(BrushContext* context, const ShapeList& shapes);
    void exec() override;
    void reExec() override;
    void unExec() override;

private:
    ShapeList m_shapes;
    ShapeList m_savedSelection;
};

class UnSelectionOperation : public Operation {
public:
    explicit UnSelectionOperation(BrushContext* context) : Operation(context) {}
    void reExec() override;
    void unExec() override {}
};

// Closes a drag: the moved shapes stop being marked as changing.
class UpSelectedShapesOperation : public Operation {
public:
    explicit UpSelectedShapesOperation(BrushContext* context);
    void reExec() override;
    void unExec() override {}
    bool undoable() override { return true; }

private:
    ShapeList m_shapes;
};

// One step of a local drag of the selection.
class MoveSelectedShapesOperation : public Operation {
public:
    MoveSelectedShapesOperation(BrushContext* context, const std::shared_ptr<Shape>& pressed, float dx, float dy);
    void exec() override { reExec(); }
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    // Shortens the step so the shapes stay in the padded view; false when the first
    // changeable shape had no corner inside it before the step.
    bool makeSureShapeInsideView_ReturnShape4PointIsInsideView();
    float getDeltaX() const { return m_deltaX; }
    float getDeltaY() const { return m_deltaY; }
    const ShapeList& getMovedShapes() const { return m_movedShapes; }
    std::shared_ptr<Shape> getFirstShape() const { return m_movedShapes.empty() ? nullptr : m_movedShapes.front(); }

private:
    ShapeList m_movedShapes;
    float m_deltaX, m_deltaY;
};

// One step of a drag that arrives as target frames (a peer's or a replayed one).
class MoveSelectedShapesOperation2 : public Operation {
public:
    struct ShapeInfo {
        std::shared_ptr<Shape> shape;
        Point start, end;
        float degree = 0;
    };
    MoveSelectedShapesOperation2(BrushContext* context, const BVector<ShapeFrame>& frames, bool first);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    std::vector<ShapeInfo> m_oldInfos;
    std::vector<ShapeInfo> m_newInfos;
};

}  // namespace Brush2
