/*
 * Copies, cuts, pastes and deletes the selected shapes, and duplicates a single shape. Copy and
 * cut hand the selected shapes to the page's CopyPasteManager; paste reads them back, clones them
 * and selects the clones. The undoable operations record their shapes on the first run, so redo
 * works on that record and not on whatever is selected later. CopyShapeOperation bypasses the
 * clipboard and makes its copy in the constructor.
 */
#include "brush2/operation/editing/ClipboardOperations.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/biz/MouseMoveNotDownHitManager.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/ShapeGroup.h"

namespace Brush2 {

// The clipboard receives pointers to the live shapes, so a change made to one after the copy also
// shows in a later paste.
void CopyOperation::exec()
{
    std::vector<std::shared_ptr<Shape>> shapes;
    m_context->getSelectionManager()->saveSelectionTo(shapes);
    m_context->getCopyPasteManager()->copy(shapes);
}

void CutOperation::exec()
{
    m_shapes.clear();
    m_context->getSelectionManager()->saveSelectionTo(m_shapes);
    reExec();
}

// Works from m_shapes alone, so a redo cuts the same shapes whatever is selected then. The
// selection is emptied before the shapes leave the page.
void CutOperation::reExec()
{
    m_context->getSelectionManager()->clearSelection(true);
    m_context->getCopyPasteManager()->cut(m_shapes);
    for (const auto& shape : m_shapes) m_context->removeShape(shape);
}

void CutOperation::unExec()
{
    // Undoing a cut also empties the clipboard, so a paste straight afterwards finds nothing to
    // clone.
    m_context->getCopyPasteManager()->clearCopies();
    for (const auto& shape : m_shapes) m_context->addShape(shape, false);
    m_context->getSelectionManager()->restoreSelectionFrom(m_shapes);
}

void PasteOperation::exec()
{
    m_pastedShapes.clear();
    m_previousSelection.clear();
    CopyPasteManager* clipboard = m_context->getCopyPasteManager();
    std::vector<std::shared_ptr<Shape>> stored;
    clipboard->saveTo(stored);
    for (const auto& source : stored) {
        if (!source) continue;
        std::shared_ptr<Shape> clone = source->clone(m_context, true);
        if (!clone) continue;  // a kind that cannot be copied
        source->cloneProperties(clone);
        // Copied shapes are shifted by 0.1 on both axes so that the clone does not cover its
        // source. A cut removed the source, so its clone stays at the original place.
        if (!clipboard->isCutted()) clone->move(0.1f, 0.1f);
        // Anchors are dropped and built anew after the move, so that they match the clone's final
        // position.
        clone->clearAnchors(true);
        clone->initAnchors();
        m_pastedShapes.push_back(clone);
        m_context->addShape(clone, false);
    }
    SelectionManager* selection = m_context->getSelectionManager();
    // The old selection must be saved before the clones replace it; unExec hands it back.
    selection->saveSelectionTo(m_previousSelection);
    selection->restoreSelectionFrom(m_pastedShapes);
}

// A pasted multiple selection is a combination that owns copies of its shapes, put on the page
// beside it: they go and come back with it, or an undone paste leaves them behind.
void PasteOperation::reExec()
{
    for (const auto& shape : m_pastedShapes) {
        m_context->addShape(shape, false);
        if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get())) combination->rebuildChild();
    }
    m_context->getSelectionManager()->restoreSelectionFrom(m_pastedShapes);
}

void PasteOperation::unExec()
{
    for (const auto& shape : m_pastedShapes) {
        m_context->removeShape(shape);
        if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get())) combination->destoryChild();
    }
    m_context->getSelectionManager()->restoreSelectionFrom(m_previousSelection);
}

void DeleteOperation::exec()
{
    m_shapes.clear();
    m_context->getSelectionManager()->saveSelectionTo(m_shapes);
    reExec();
}

void DeleteOperation::reExec()
{
    for (const auto& shape : m_shapes) m_context->removeShape(shape);
}

void DeleteOperation::unExec()
{
    for (const auto& shape : m_shapes) m_context->addShape(shape, false);
}

void ClearSelectionOperation::exec()
{
    m_context->getSelectionManager()->clearSelection(true);
}

// The clone, its shift and the change of selection happen here, before any run; reExec only puts
// the copy on the page. If the source is null or cannot be cloned, m_copy stays null and both
// reExec and unExec do nothing.
CopyShapeOperation::CopyShapeOperation(BrushContext* context, const std::shared_ptr<Shape>& shape)
    : Operation(context), m_source(shape)
{
    if (!shape) return;
    m_copy = shape->clone(context, true);
    if (!m_copy) return;
    BrushGlobalProperty* global = context->getGlobalProperty();
    // A share of the canvas, not of this window: every board replays the copy at the same place.
    const float d =
        (global ? global->copyOffsetRatio : 1.0f / 96) * context->getScene()->getCanvas()->getCanvasWidth();
    // The width-based distance is used for both axes: with the fallback ratio and a canvas 1920
    // wide, the copy moves 20 right and 20 down.
    m_copy->move(d, d);
    m_copy->updateAnchors();
    SelectionManager* selection = context->getSelectionManager();
    if (shape->isSelected()) {
        selection->unselectedShapes(shape, context->getContextId().c_str(), true);
        selection->addSelectedShapes({m_copy});
    }
    if (MouseMoveNotDownHitManager* hover = context->getMouseMoveNotDownHitManager()) hover->removeShape(shape);
}

void CopyShapeOperation::reExec()
{
    if (!m_copy) return;
    m_context->addShape(m_copy, false);
    rebuildWhole(m_copy);
    if (m_copy->isSelected()) {
        m_copy->onShapeChanged(8, true, m_context->getContextId().c_str());
        m_copy->onShapeChanged(3, true, m_context->getContextId().c_str());
    }
}

// A selected copy is taken out of the selection before it leaves the page, and its members are
// released with it if it is a combination.
void CopyShapeOperation::unExec()
{
    if (!m_copy) return;
    const char* uuid = m_context->getContextId().c_str();
    if (m_copy->isSelected()) m_context->getSelectionManager()->unselectedShapes(m_copy, uuid, true);
    m_context->removeShape(m_copy);
    destroyWhole(m_copy);
    m_copy->onShapeChanged(4, true, uuid);
}

}  // namespace Brush2
