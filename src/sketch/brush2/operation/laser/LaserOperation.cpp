/*
 * Passes pointer events to one of three laser effects, each built on first use and kept for the
 * page it was made on. A tool event chooses the kind, and motion events then drive the selected
 * effect in view coordinates. When the page changes, the effects are deleted but the chosen kind
 * stays, so the next motion event can build its effect again.
 */
#include "brush2/operation/laser/LaserOperation.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/sm/states/LivePages.h"
#include "graphics/IBrushGraphicsBuilder.h"

namespace Brush2 {

LaserOperation::LaserOperation(BrushContext* context)
    : Operation(context),
      m_zOrderManager(context->getScene()->getZOrderManager()),
      m_pageId(context->getScene()->getSceneId())
{
}

LaserOperation::~LaserOperation()
{
    releaseEffects();
}

// The selected pointer is an alias of one of the three owned effects, so it is cleared with them
// and not deleted itself.
void LaserOperation::releaseEffects()
{
    delete m_iceSnow;
    delete m_peachBlossom;
    delete m_rainbow;
    m_iceSnow = m_peachBlossom = m_rainbow = m_selected = nullptr;
}

void LaserOperation::setContext(BrushContext* context)
{
    if (!context || sameContext(context, m_context, m_pageId)) return;
    // The previous page may be gone, and a new page's context or levels may have taken its
    // addresses: they are compared with the page's id, never read.
    effects::ZOrderManager* zOrders = context->getScene()->getZOrderManager();
    const int pageId = context->getScene()->getSceneId();
    // Compared before the members are overwritten. A different context on the same page and levels
    // keeps its effects and only replaces the context pointer.
    if (zOrders != m_zOrderManager || pageId != m_pageId) releaseEffects();
    m_zOrderManager = zOrders;
    m_pageId = pageId;
    m_context = context;
}

// Creates an effect once and returns the same one until release. Without a builder, or for another
// code, the result is null.
effects::ILaserBase* LaserOperation::effectFor(int code)
{
    effects::IBrushGraphicsBuilder* builder = m_context->getScene()->getGraphicsBuilder();
    if (!builder) return nullptr;
    switch (code) {
        case 1037:
            if (!m_iceSnow) m_iceSnow = builder->newIceSnow(m_zOrderManager);
            return m_iceSnow;
        case 1039:
            if (!m_peachBlossom) m_peachBlossom = builder->newPeachBlossom(m_zOrderManager);
            return m_peachBlossom;
        case 1038:
            if (!m_rainbow) m_rainbow = builder->newRainbow(m_zOrderManager);
            return m_rainbow;
        default: return nullptr;
    }
}

void LaserOperation::handleToolEvent(ToolEvent* event)
{
    if (!event || !m_context->getScene()->getGraphicsBuilder()) return;
    const int code = event->getEventType();
    // Any other code becomes 0, which deselects the effect but keeps those already built.
    m_kind = code == 1037 || code == 1038 || code == 1039 ? code : 0;
    m_selected = effectFor(m_kind);
}

void LaserOperation::handleMotionEvent(MotionEvent* event)
{
    if (!event) return;
    Scene* page = m_context->getScene();
    float x = event->getX(), y = event->getY();
    page->getCanvas()->canvasToView(event->getX(), event->getY(), &x, &y);
    const int dt = event->getDt();
    // The kind stays chosen when its effect went with another page.
    if (!m_selected && m_kind) m_selected = effectFor(m_kind);
    if (!m_selected) return;
    switch (event->getEventType()) {
        case 2001:
            // The size is a 1/32 of the whole-number view width: 1920.7 is cut to 1920 and gives
            // 60. It is set on press, so a resized view counts from the next press.
            m_selected->resize(0.03125f * static_cast<float>(static_cast<int>(page->getViewWidth())));
            m_selected->touchDown(x, y, dt);
            break;
        case 2002: m_selected->touchMove(x, y, dt); break;
        case 2003: m_selected->touchUp(x, y, dt); break;
        default: break;
    }
}

}  // namespace Brush2
