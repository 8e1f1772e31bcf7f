/*
 * Moves the same anchor on a list of shapes, and can take the move back. The constructors fix the
 * dragged anchor's start, target and delta. The first reExec applies them, and unExec and later
 * runs of reExec reuse what was stored. Rotation differs: the angle comes out of the first run, is
 * kept per shape, and is replayed as a plain turn.
 */
#include "brush2/operation/anchor/MoveAnchorOperation.h"

#include "brush2/BrushContext.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/shape/anchor/PointAnchor.h"

namespace Brush2 {

namespace {
constexpr int ROTATION = 2;
// A turn replayed without the handle's drag: the handles follow and the shape is drawn again.
void redraw(Shape* owner)
{
    owner->updateAnchors();
    owner->rebuild();
}
bool isCorner(int type)
{
    return type == 5 || type == 7 || type == 9 || type == 11;
}
// A preview's shadow stands for its shape: undo after the preview turns the shape itself.
const Shape* turnKey(const Shape* shape)
{
    if (auto* shadow = dynamic_cast<const ShadowShape2D*>(shape))
        if (shadow->getParent()) return shadow->getParent().get();
    return shape;
}
}  // namespace

MoveAnchorOperation::MoveAnchorOperation(BrushContext* context, const std::shared_ptr<Shape>& shape, Point point)
    : Operation(context)
{
    // A null shape, or an anchor that is not a PointAnchor, leaves m_anchor null, and then both
    // reExec and unExec do nothing.
    m_anchor = shape ? dynamic_cast<PointAnchor*>(shape->getAnchor(9)) : nullptr;
    if (!m_anchor) return;
    m_selectedShapes = {shape};
    m_targetPoint = point;
    m_startPoint = m_anchor->getCenterPoint();
    m_deltaX = point.x - m_startPoint.x;
    m_deltaY = point.y - m_startPoint.y;
}

MoveAnchorOperation::MoveAnchorOperation(BrushContext* context, Anchor* anchor, Point point) : Operation(context)
{
    m_anchor = dynamic_cast<PointAnchor*>(anchor);
    // The list holds any shadows as well as the selected shapes, so one operation can act on the
    // shadow during the preview and on the real shape afterwards.
    context->getSelectionManager()->saveSelectionTo(m_selectedShapes);
    if (m_anchor && isCorner(m_anchor->getAnchorType()) && m_anchor->getOwner()) {
        const Point projected =
            Shape2D::pointProjectionAtLine(point, m_anchor->getOwner()->getCenterPoint(), m_anchor->getCenterPoint());
        // The projected point is rebuilt with the original dt, which the projection would
        // otherwise lose.
        point = Point(projected.x, projected.y, point.dt);
    }
    m_targetPoint = point;
    if (m_anchor) m_startPoint = m_anchor->getCenterPoint();
    // Taken after the projection, so the other shapes follow the corrected move: a start of (10,
    // 10) and a target of (15, 15) give them (5, 5).
    m_deltaX = point.x - m_startPoint.x;
    m_deltaY = point.y - m_startPoint.y;
}

float MoveAnchorOperation::turnOf(const Shape* owner) const
{
    auto it = m_rotationDeltas.find(turnKey(owner));
    return it != m_rotationDeltas.end() ? it->second : m_rotationDelta;
}

void MoveAnchorOperation::reExec()
{
    if (!m_anchor) return;
    const int type = m_anchor->getAnchorType();
    for (const auto& shape : m_selectedShapes) {
        // During a preview the parent is disabled, and endShadow disables the shadow, so this
        // check leaves out the one not in use and the pair is not moved twice.
        if (!shape || !shape->getEnableChange()) continue;
        Anchor* a = shape->getAnchor(type);
        if (!a) continue;
        if (type == ROTATION) {
            Shape* owner = a->getOwner() ? a->getOwner() : shape.get();
            if (m_isFirstRun) {
                const float before = owner->getRotate();
                const Point c = a->getCenterPoint();
                a->moveTo(Point(c.x + m_deltaX, c.y + m_deltaY), m_context);
                // The angle is measured, not computed: a shape going from 30 to 75 stores 45, undo
                // turns it by -45 and redo by 45.
                m_rotationDelta = owner->getRotate() - before;
                m_rotationDeltas[turnKey(owner)] = m_rotationDelta;
            } else {
                owner->rotate(turnOf(owner));
                redraw(owner);
            }
        } else if (a == m_anchor) {
            a->moveTo(m_targetPoint, m_context);
        } else {
            const Point c = a->getCenterPoint();
            a->moveTo(Point(c.x + m_deltaX, c.y + m_deltaY), m_context);
        }
    }
    // Cleared after the loop, so that all shapes of the first run have their own turn measured.
    m_isFirstRun = false;
}

void MoveAnchorOperation::unExec()
{
    if (!m_anchor) return;
    const int type = m_anchor->getAnchorType();
    for (const auto& shape : m_selectedShapes) {
        if (!shape || !shape->getEnableChange()) continue;
        Anchor* a = shape->getAnchor(type);
        if (!a) continue;
        if (type == ROTATION) {
            Shape* owner = a->getOwner() ? a->getOwner() : shape.get();
            owner->rotate(-turnOf(owner));
            redraw(owner);
        } else if (a == m_anchor) {
            // The dragged anchor returns to its exact start; the others step back by the delta
            // from wherever they are now.
            a->moveTo(m_startPoint, m_context);
        } else {
            const Point c = a->getCenterPoint();
            a->moveTo(Point(c.x - m_deltaX, c.y - m_deltaY), m_context);
        }
    }
}

}  // namespace Brush2
