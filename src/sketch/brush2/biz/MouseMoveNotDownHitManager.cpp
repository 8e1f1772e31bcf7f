/*
 * Finds the topmost shape under a hovering pointer and keeps the mouse-in mark on it. hitTest only
 * answers and leaves m_shapes alone, so its result has to go to addShape, which takes the mark
 * from the other shapes and leaves that shape as the single entry. clearHitShape empties the list.
 */
#include "brush2/biz/MouseMoveNotDownHitManager.h"

#include <algorithm>

#include "brush2/BrushContext.h"
#include "brush2/shape/Shape.h"

namespace Brush2 {

namespace {
constexpr int kBackgroundImage = 1004;
}

std::shared_ptr<Shape> MouseMoveNotDownHitManager::hitTest(const std::vector<std::shared_ptr<Shape>>& shapes, float x,
                                                           float y)
{
    BrushContext* local = m_context ? m_context->getLocalContext() : nullptr;
    // Walks backwards because the shape drawn last lies on top: with A drawn before B and both
    // hit, B is returned.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const std::shared_ptr<Shape>& shape = *it;
        if (!shape || shape->getShapeType() == kBackgroundImage) continue;
        // Without a local context every selected shape is skipped.
        if (shape->isSelected() && !(local && local->isInSelection(shape.get()))) continue;
        if (shape->hitTest(x, y)) return shape;
    }
    return nullptr;
}

void MouseMoveNotDownHitManager::addShape(const std::shared_ptr<Shape>& shape)
{
    if (!shape) return;
    for (const auto& s : m_shapes)
        if (s != shape) s->setMouseIn(false);
    if (std::find(m_shapes.begin(), m_shapes.end(), shape) != m_shapes.end()) {
        if (m_shapes.size() == 1) return;
    } else if (!shape->getMouseIn()) {
        shape->setMouseIn(true);
    }
    m_shapes.clear();
    m_shapes.push_back(shape);
}

void MouseMoveNotDownHitManager::removeShape(const std::shared_ptr<Shape>& shape)
{
    // The list holds no null, as addShape rejects it, so a null argument fails the search and is
    // not dereferenced.
    if (std::find(m_shapes.begin(), m_shapes.end(), shape) != m_shapes.end() && shape->getMouseIn())
        shape->setMouseIn(false);
}

void MouseMoveNotDownHitManager::clearHitShape()
{
    for (const auto& s : m_shapes)
        if (s->getMouseIn()) s->setMouseIn(false);
    m_shapes.clear();
}

}  // namespace Brush2
