/*
 * Passes tool and pointer events to a single LaserOperation, created on the first event and given
 * the current context before each later one. Every path returns this state, so handling an event
 * never gives up the laser.
 */
#include "brush2/sm/states/laser/LaserState.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/laser/LaserOperation.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

LaserState::~LaserState()
{
    delete m_operation;
}

void LaserState::releaseEffects()
{
    delete m_operation;
    // The null makes the next event create a new operation and keeps the destructor from deleting
    // twice.
    m_operation = nullptr;
}

State* LaserState::triggerEvent(BrushContext* context, State*, Event* event)
{
    if (!context || !event) return this;
    if (!m_operation)
        m_operation = new LaserOperation(context);
    else
        m_operation->setContext(context);
    const int code = event->getEventType();
    if (code <= 2000 || code >= 2999) {
        if (auto* tool = eventOf<ToolEvent>(*this, event)) m_operation->handleToolEvent(tool);
        return this;
    }
    SceneCallback* view = context->getScene()->getSceneCallback();
    // Strokes replayed from history leave no laser trace; tool events were already handled above.
    if (view && view->isSyncingHistory()) return this;
    if ((view && view->isOpeningPorject()) || code == 2004) return this;
    if (auto* motion = eventOf<MotionEvent>(*this, event)) m_operation->handleMotionEvent(motion);
    return this;
}

}  // namespace Brush2
