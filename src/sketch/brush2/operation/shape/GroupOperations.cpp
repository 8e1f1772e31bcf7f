/*
 * Groups, ungroups and clears shapes by taking them off the context and putting others in their
 * place. The undoable operations keep shared pointers to what they removed, so undo brings back
 * the same objects, not copies. Grouping and ungrouping copy the selection before clearing it,
 * then select what they placed. Their undo and redo must alternate, because stacking positions are
 * saved or swapped on one way and put back on the other.
 */
#include "brush2/operation/shape/GroupOperations.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/biz/Effect.h"
#include "graphics/effects/misc/IEraserEffect.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/SvgShape.h"

namespace Brush2 {

void GroupOperation::exec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    m_shapes.clear();
    selection->saveSelectionTo(m_shapes);
    // With nothing selected m_group stays null on a first run, so a later undo or redo does no
    // more than clear the selection.
    if (m_shapes.empty()) return;
    selection->clearSelection(true);
    // Shapes at 2, 5 and 3 put the group at 5. Each index is saved before its shape leaves the
    // page, because unExec restores it from there.
    int highest = -1;
    for (const auto& shape : m_shapes) {
        if (shape->getZIndex() > highest) highest = shape->getZIndex();
        shape->saveZIndex();
        m_context->removeShape(shape);
    }
    m_group = std::make_shared<ShapeGroup>(m_context);
    m_group->init(m_shapes);
    m_group->initAnchors();
    m_group->setZIndex(highest);
    m_context->addShape(m_group, false);
    selection->addSelectedShapes({m_group});
}

void GroupOperation::unExec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    selection->clearSelection(true);
    if (!m_group) return;
    // The group leaves before its members return, so no shape is on the page both by itself and as
    // a child.
    m_context->removeShape(m_group);
    for (const auto& shape : m_shapes) {
        shape->restoreZIndex();
        m_context->addShape(shape, false);
    }
    selection->addSelectedShapes(m_shapes);
}

void GroupOperation::reExec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    selection->clearSelection(true);
    if (!m_group) return;
    int highest = -1;
    for (const auto& shape : m_shapes) {
        if (shape->getZIndex() > highest) highest = shape->getZIndex();
        shape->saveZIndex();
        m_context->removeShape(shape);
    }
    m_group->setZIndex(highest);
    // Redo reuses the group made by exec, so a pointer handed out by getGroup() still names the
    // one on the page. Its children come back through adoptChildren, not through a second init.
    m_group->adoptChildren();
    m_context->addShape(m_group, false);
    selection->addSelectedShapes({m_group});
}

void UnGroupOperation::dissolve(const std::shared_ptr<ShapeGroup>& group)
{
    m_context->removeShape(group);
    for (const auto& child : group->getChildShapes()) {
        // This swap pairs with the one in unExec: one call per child on the way out, one on the
        // way back. An extra or dropped call would leave children at the wrong depth.
        child->swapZIndex();
        m_context->addShape(child, false);
    }
    m_context->getSelectionManager()->addSelectedShapes(group->getChildShapes());
}

void UnGroupOperation::exec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    std::vector<std::shared_ptr<Shape>> selected;
    selection->saveSelectionTo(selected);
    selection->clearSelection(true);
    for (const auto& shape : selected) {
        auto group = std::dynamic_pointer_cast<ShapeGroup>(shape);
        // Selected shapes that are not groups stay on the page but, with the selection cleared
        // above, end up unselected.
        if (!group) continue;
        m_groups.push_back(group);
        dissolve(group);
    }
}

void UnGroupOperation::reExec()
{
    m_context->getSelectionManager()->clearSelection(true);
    // Redo walks the groups recorded by exec, since the selection may be a different one by now.
    for (const auto& group : m_groups) dissolve(group);
}

void UnGroupOperation::unExec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    selection->clearSelection(true);
    for (const auto& group : m_groups) {
        for (const auto& child : group->getChildShapes()) {
            child->swapZIndex();
            m_context->removeShape(child);
        }
        group->adoptChildren();
        m_context->addShape(group, false);
        selection->addSelectedShapes({group});
    }
}

ClearOperation::ClearOperation(BrushContext* context, bool withEffect) : Operation(context), m_withEffect(withEffect)
{
    // The list is fixed at construction, so size() is already right before the first run, and redo
    // removes just these shapes, not ones added since.
    for (const auto& shape : context->getShapes())
        if (shape && shape->getEnableClean()) m_shapes.push_back(shape);
}

void ClearOperation::reExec()
{
    m_context->getScene()->clearAllSelection();
    for (const auto& shape : m_shapes) {
        if (!shape) continue;
        shape->destory();
        m_context->removeShape(shape);
    }
    // The page bursts into particles of the colours that were on it. The effect is looked up on each
    // run, not kept: a new builder lets the page's effects go, and a kept one would dangle on redo.
    Scene* page = m_context->getScene();
    Effect* effects = m_withEffect && page && !m_shapes.empty() ? page->getEffects() : nullptr;
    if (effects && effects->getEraserEffect())
        effects->getEraserEffect()->cleanEffect([] {}, static_cast<uint32_t>(page->getViewWidth()),
                                                static_cast<uint32_t>(page->getViewHeight()));
}

void ClearOperation::unExec()
{
    for (const auto& shape : m_shapes) {
        if (!shape) continue;
        // Reverses destory() before the shape returns to the page; the two calls mirror the order
        // in reExec.
        shape->rebuild();
        m_context->addShape(shape, false);
    }
}

void ClearBasicShapeOperation::exec()
{
    m_shapes.clear();
    for (const auto& shape : m_context->getShapes())
        if (shape && !dynamic_cast<SvgShape*>(shape.get()) && !dynamic_cast<FillLineShape*>(shape.get()))
            m_shapes.push_back(shape);
    // Removal waits for a second pass, so the walk above does not depend on removeShape leaving
    // the list untouched.
    for (const auto& shape : m_shapes) m_context->removeShape(shape);
}

}  // namespace Brush2
