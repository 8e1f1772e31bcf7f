/*
 * Removes one shape from its page and brings it back on undo, and provides the helpers that treat
 * a combination and its members as one. Removal is followed by destroyWhole, return by
 * rebuildWhole; the shape stays owned by the operation in between.
 */
#include "brush2/operation/editing/DeleteShapeOperation.h"

#include "brush2/BrushContext.h"
#include "brush2/operation/SelectionManager.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/ShapeGroup.h"

namespace Brush2 {

void rebuildWhole(const std::shared_ptr<Shape>& shape)
{
    shape->rebuild();
    if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get())) combination->rebuildChild();
}

void destroyWhole(const std::shared_ptr<Shape>& shape)
{
    shape->destory();
    if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get())) combination->destoryChild();
}

// Deselects the shape at once, before reExec runs; unExec does not select it again. A null shape
// is accepted and makes every later step a no-op.
DeleteShapeOperation::DeleteShapeOperation(BrushContext* context, const std::shared_ptr<Shape>& shape, bool undoable)
    : Operation(context), m_shape(shape), m_isUndoable(undoable)
{
    if (shape) context->getSelectionManager()->unselectedShapes(shape, context->getContextId().c_str(), false);
}

void DeleteShapeOperation::reExec()
{
    if (!m_shape) return;
    m_context->removeShape(m_shape);
    destroyWhole(m_shape);
}

void DeleteShapeOperation::unExec()
{
    if (!m_shape) return;
    m_context->addShape(m_shape, false);
    rebuildWhole(m_shape);
}

}  // namespace Brush2
