/*
 * Keeps a handle's position and turns drag steps into changes of its owner. Each move stores the
 * new centre, runs the callback, then refreshes the owner's anchors and geometry; the release
 * clears the changing mark and refreshes once more. The position goes through the virtual getter
 * and setter, so a subclass can keep its own state in step.
 */
#include "brush2/shape/anchor/Anchor.h"

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"

namespace Brush2 {

Anchor::Anchor(BrushContext* context, Shape* owner, int type, Point point, AnchorCallback callback)
    : m_anchorContext(context),
      m_owner(owner),
      m_anchorType(type),
      m_centerPoint(point),
      m_lastPoint(point),
      m_callback(callback)
{
}

float Anchor::getAnchorWidth()
{
    BrushContext* context = m_owner ? m_owner->getContext() : m_anchorContext;
    Scene* scene = context ? context->getScene() : nullptr;
    if (!scene) return m_anchorWidth;
    // Converts 32 view units to canvas units: a view 800 wide and a canvas 1600 wide give 32 / 800
    // * 1600 = 64.
    const float viewWidth = scene->getCanvas()->getViewWidth();
    // A view of width 0 (not laid out yet) keeps the last width.
    if (viewWidth > 0) m_anchorWidth = 32.0f / viewWidth * scene->getCanvas()->getCanvasWidth();
    return m_anchorWidth;
}

Anchor* Anchor::clone(BrushContext*, Shape*)
{
    return nullptr;
}

void Anchor::serialize(BrushProto::Anchor& out)
{
    out.set_anchortype(m_anchorType);
    out.set_classtype(m_classType);
    out.set_anchorwidth(m_anchorWidth);
    const Point c = getCenterPoint();
    out.mutable_centerpoint()->set_x(c.x);
    out.mutable_centerpoint()->set_y(c.y);
}

void Anchor::deserialize(const BrushProto::Anchor& in)
{
    m_anchorType = in.anchortype();
    m_classType = in.classtype();
    // The stored width is not read back; getAnchorWidth works it out again from the view.
    setCenterPoint(Point(in.centerpoint().x(), in.centerpoint().y()));
}

void Anchor::moveTo(Point point, BrushContext* context)
{
    // Saved before the centre changes, so the callback can compare the old and the new place.
    m_lastPoint = getCenterPoint();
    setCenterPoint(point);
    if (m_callback && m_owner) {
        m_owner->setIsChanging(true);
        m_callback(m_owner, this, context ? context->getContextId().c_str() : "");
    }
    if (m_owner) {
        m_owner->updateAnchors();
        m_owner->rebuild();
    }
}

void Anchor::onUp()
{
    if (!m_owner) return;
    m_owner->setIsChanging(false);
    m_owner->updateAnchors();
    m_owner->rebuild();
}

}  // namespace Brush2
