#include "brush2/operation/laser/LaserOperation.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "graphics/IBrushGraphicsBuilder.h"

namespace Brush2 {

LaserOperation::LaserOperation(BrushContext* context)
    : Operation(context), m_zOrderManager(context->getScene()->getZOrderManager())
{
}

LaserOperation::~LaserOperation()
{
    delete m_iceSnow;
    delete m_peachBlossom;
    delete m_rainbow;
    m_selected = nullptr;
}

void LaserOperation::handleToolEvent(ToolEvent* event)
{
    effects::IBrushGraphicsBuilder* builder = m_context->getScene()->getGraphicsBuilder();
    if (!builder || !event) return;
    switch (event->getEventType()) {
        case 1037:
            if (!m_iceSnow) m_iceSnow = builder->newIceSnow(m_zOrderManager);
            m_selected = m_iceSnow;
            break;
        case 1039:
            if (!m_peachBlossom) m_peachBlossom = builder->newPeachBlossom(m_zOrderManager);
            m_selected = m_peachBlossom;
            break;
        case 1038:
            if (!m_rainbow) m_rainbow = builder->newRainbow(m_zOrderManager);
            m_selected = m_rainbow;
            break;
        default:
            m_selected = nullptr;
            break;
    }
}

void LaserOperation::handleMotionEvent(MotionEvent* event)
{
    if (!event) return;
    Scene* page = m_context->getScene();
    float x = event->getX(), y = event->getY();
    page->getCanvas()->canvasToView(event->getX(), event->getY(), &x, &y);
    const int dt = event->getDt();
    if (!m_selected) return;
    switch (event->getEventType()) {
        case 2001:
            m_selected->resize(0.03125f * static_cast<float>(static_cast<int>(page->getViewWidth())));
            m_selected->touchDown(x, y, dt);
            break;
        case 2002: m_selected->touchMove(x, y, dt); break;
        case 2003: m_selected->touchUp(x, y, dt); break;
        default: break;
    }
}

}  // namespace Brush2
