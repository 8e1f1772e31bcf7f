/*
 * Holds the shapes picked through one context and, during a drag preview, the shadows that stand
 * in for them. Selection changes go to the list and mostly to the shape's selected flag as well;
 * onSelectionChanged brings the flags back in line after the list is replaced. startShadow or
 * addShadow puts a shadow on the page and disables its parent, and endShadow copies the result
 * back and enables the parent again, so the two ends must be paired. The hit tests read the same
 * lists, which is why they find the shadow's anchors while a preview runs.
 */
#include "brush2/operation/SelectionManager.h"

#include <algorithm>

#include "BrushView.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/shape/anchor/Anchor.h"

namespace Brush2 {

namespace {
constexpr int COMBINATION_TYPE = 1012;
constexpr int BACKGROUND_TYPE = 1004;
}  // namespace

SelectionManager::~SelectionManager()
{
    m_selected.clear();
    m_shadows.clear();
}

// Null entries and shapes already in the list are skipped, so a shape is added once however often
// it is passed. Passing this manager's own list therefore adds nothing and does not grow it during
// the loop.
void SelectionManager::addSelectedShapes(const Shapes& shapes)
{
    for (const auto& shape : shapes) {
        if (!shape || isInSelectedShapes(shape)) continue;
        shape->setSelected(true);
        m_selected.push_back(shape);
    }
}

void SelectionManager::addSelectedShapes(std::initializer_list<std::shared_ptr<Shape>> shapes)
{
    // The explicit Shapes picks the vector overload; passing the initializer list on as it is
    // would call this function again without end.
    addSelectedShapes(Shapes(shapes));
}

void SelectionManager::clearSelection(bool notify)
{
    const std::string& uuid = m_context->getContextId();
    for (const auto& shape : m_selected) {
        if (!shape) continue;
        // The flag belongs to the shape and is shared by all participants, so it stays set while
        // somebody else still holds the shape. The rebuild below runs in either case.
        if (shape->isSelected() && !m_context->isInOthersSelection(shape.get())) shape->setSelected(false);
        shape->rebuild();
        if (notify) shape->onShapeChanged(4, true, uuid.c_str());
    }
    m_selected.clear();
}

void SelectionManager::unselectedShapes(const std::shared_ptr<Shape>& shape, const char* uuid, bool notify)
{
    auto it = std::find(m_selected.begin(), m_selected.end(), shape);
    // A shape that is not in the list is left untouched: no notification, and its flag is not
    // cleared.
    if (it == m_selected.end() || !shape) return;
    m_selected.erase(it);
    if (notify) shape->onShapeChanged(4, true, uuid);
    shape->setSelected(false);
}

void SelectionManager::removeSelectedShape(const std::shared_ptr<Shape>& shape)
{
    // Walks from the back so that an erase does not shift entries still to be visited, and removes
    // repeated entries too. Only the list changes; the selected flag stays as it was.
    for (size_t i = m_selected.size(); i-- > 0;)
        if (m_selected[i] == shape) m_selected.erase(m_selected.begin() + static_cast<long>(i));
}

void SelectionManager::saveSelectionTo(Shapes& out) const
{
    out.insert(out.end(), m_shadows.begin(), m_shadows.end());
    out.insert(out.end(), m_selected.begin(), m_selected.end());
}

void SelectionManager::restoreSelectionFrom(const Shapes& in)
{
    Shapes copy = in;  // `in` may be this manager's own list
    m_selected = copy;
    onSelectionChanged(copy);
}

// Works from m_selected, not from the argument, so the list must be in place before the call. The
// first pass clears the flag of page shapes that are not in the list, the second sets it on listed
// shapes that lack it.
void SelectionManager::onSelectionChanged(const Shapes&)
{
    for (const auto& shape : m_context->getShapes())
        if (shape && shape->isSelected() && !isInSelectedShapes(shape)) shape->setSelected(false);
    for (const auto& shape : m_selected)
        if (shape && !shape->isSelected()) shape->setSelected(true);
}

bool SelectionManager::isInSelectedShapes(const std::shared_ptr<Shape>& shape) const
{
    return std::find(m_selected.begin(), m_selected.end(), shape) != m_selected.end();
}

// Unlike isInSelectedShapes, this also counts the shadows of a running preview.
bool SelectionManager::hasShape(const Shape* shape) const
{
    for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it)
        if (it->get() == shape) return true;
    return std::any_of(m_shadows.begin(), m_shadows.end(), [&](const auto& s) { return s.get() == shape; });
}

std::shared_ptr<Shape> SelectionManager::findShape(const std::string& id) const
{
    Scene* page = m_context->getScene();
    return page ? page->findShape(id) : nullptr;
}

// Searches the descendants depth first and never the given shape's own anchors. A child that is
// disabled or unselected is passed over together with everything below it.
Anchor* SelectionManager::findAnchor(const std::shared_ptr<Shape>& shape, const std::string& name) const
{
    if (!shape) return nullptr;
    for (const auto& child : shape->getChildShapes()) {
        if (!child || !child->getEnableChange() || !child->isSelected()) continue;
        if (Anchor* a = child->findAnchor(name)) return a;
        if (Anchor* a = findAnchor(child, name)) return a;
    }
    return nullptr;
}

std::shared_ptr<Shape> SelectionManager::hitTest(float x, float y)
{
    if (auto hit = hitTest(m_selected, x, y)) return hit;
    return hitTest(m_context->getShapes(), x, y);
}

std::shared_ptr<Shape> SelectionManager::selectedHitTest(float x, float y)
{
    return hitTest(m_selected, x, y);
}

std::shared_ptr<Shape> SelectionManager::hitTest(const Shapes& list, float x, float y)
{
    // Goes from the end of the list, so of two overlapping shapes the later one is returned.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto& shape = *it;
        if (!shape) continue;
        const int type = shape->getShapeType();
        // A combination can be hit only while it is in the selection; until then the point falls
        // through to the shapes listed before it.
        if (type == COMBINATION_TYPE && !m_context->isInSelection(shape.get())) continue;
        if (type == BACKGROUND_TYPE) continue;
        if (shape->hitTest(x, y)) return shape;
    }
    return nullptr;
}

Anchor* SelectionManager::hitAnchorTest(float x, float y)
{
    if (Anchor* a = hitAnchorTest(m_shadows, x, y)) return a;
    return hitAnchorTest(m_selected, x, y);
}

Anchor* SelectionManager::hitAnchorTest(const Shapes& list, float x, float y)
{
    for (const auto& shape : list) {
        // makeShadow disables the parent, so during a preview this check skips the parent and its
        // children.
        if (!shape || !shape->getEnableChange() || !shape->isSelected()) continue;
        Anchor* a = shape->hitAnchorTest(x, y);
        // A shape that is not selectable gives no anchor of its own, but its children are still
        // searched.
        if (shape->selectable() && a) return a;
        if (Anchor* child = hitAnchorTest(shape->getChildShapes(), x, y)) return child;
    }
    return nullptr;
}

// Copies rotation, matrix and id from the parent and places the shadow one level above it: a
// parent at z-index 5 gets a shadow at 6. Returns null for a shape that is not a Shape2D, which
// then has no preview.
std::shared_ptr<ShadowShape2D> SelectionManager::makeShadow(const std::shared_ptr<Shape>& shape)
{
    auto parent = std::dynamic_pointer_cast<Shape2D>(shape);
    if (!parent) return nullptr;
    auto shadow = std::make_shared<ShadowShape2D>(m_context, parent);
    shadow->setRotateValue(parent->getRotate());
    shadow->setMatrixWithCopy(parent->getMatrix());
    shadow->setSelected(true);
    shadow->updateAnchors();
    shadow->destory();
    shadow->updateShapeId(parent->getShapeId());
    shadow->setZIndex(parent->getZIndex() + 1);
    // From here until endShadow, anchor hits and anchor moves pass over the parent and act on the
    // shadow.
    parent->setEnableChange(false);
    m_shadows.push_back(shadow);
    m_context->addShape(shadow, false);
    return shadow;
}

void SelectionManager::startShadow()
{
    // Iterates over a copy, so the loop does not depend on m_selected staying unchanged while
    // shadows are added to the context.
    const Shapes selected = m_selected;
    for (const auto& shape : selected)
        if (std::dynamic_pointer_cast<Shape2D>(shape)) makeShadow(shape);
}

std::shared_ptr<ShadowShape2D> SelectionManager::addShadow(const std::shared_ptr<Shape>& shape)
{
    // Finds the argument only when it is itself a current shadow, which is then returned as it is.
    for (auto it = m_shadows.rbegin(); it != m_shadows.rend(); ++it)
        if (*it == shape) return std::dynamic_pointer_cast<ShadowShape2D>(*it);
    return makeShadow(shape);
}

void SelectionManager::endShadow()
{
    // The member list is emptied before the loop, so code reached while parents are rebuilt and
    // shadows removed sees no preview in progress.
    const Shapes shadows = std::move(m_shadows);
    m_shadows.clear();
    for (const auto& entry : shadows) {
        auto shadow = std::dynamic_pointer_cast<ShadowShape2D>(entry);
        if (!shadow) continue;
        if (auto parent = shadow->getParent()) {
            parent->setEnableChange(true);
            parent->setRotateValue(shadow->getRotate());
            parent->setMatrixWithCopy(shadow->getMatrix());
            parent->updateAnchors();
            parent->rebuild();
        }
        shadow->setSelected(false);
        shadow->setEnableChange(false);
        shadow->destory();
        m_context->removeShape(shadow);
    }
}

// Writes the context id and the ids of the selected shapes; shadows are not written.
void SelectionManager::serialize(BrushProto::SelectionManager& out) const
{
    out.set_contextid(m_context->getContextId());
    for (const auto& s : m_selected)
        if (s) out.add_shapeid(s->getShapeId());
}

// Adds to the present selection without clearing it. Ids the page does not know are skipped, and
// the stored context id is not read.
void SelectionManager::deserialize(const BrushProto::SelectionManager& in)
{
    Scene* page = m_context->getScene();
    if (!page) return;
    for (const std::string& id : in.shapeid())
        if (auto shape = page->findShape(id)) addSelectedShapes({shape});
}

}  // namespace Brush2
