/*
 * Runs a local screenshot tool event through one operation that is kept for reuse, then counts the
 * picture on its page. Each path returns the current state, so the tool in hand stays active.
 */
#include "brush2/sm/states/screenshot/ScreenShotState.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/screenshot/ScreenShotOperation.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

ScreenShotState::~ScreenShotState()
{
    delete m_operation;
}

State* ScreenShotState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool) return current;
    BrushLog::w("", "ScreenShotState %d", tool->getEventType());
    BrushLog::w("", "ScreenShotState::triggerEvent pageNo = %d", tool->getIntData1());
    // The path is the local host's; a peer never chooses where this machine writes.
    if (m_eventSource != EVENT_SOURCE_LOCAL) {
        BrushLog::w(NAME, "ScreenShotState::triggerEvent ignored a screenshot that is not local (source %d)",
                    m_eventSource);
        return current;
    }
    // Made on the first accepted event and kept, so the context and the tool event have to be set
    // again before each exec.
    if (!m_operation) m_operation = new ScreenShotOperation(context);
    m_operation->setContext(context);
    m_operation->setToolEvent(tool);
    m_operation->exec();
    // Int data 1 finds the page; int data 2 of 1 or 2 counts a big image, another value a small
    // one.
    if (tool->getEventType() == 1032) {
        SceneCallback* view = context->getScene()->getSceneCallback();
        if (Scene* page = view ? view->getPage(tool->getIntData1()) : nullptr) {
            if (tool->getIntData2() == 1 || tool->getIntData2() == 2)
                page->recordCurOptCntBigImage();
            else
                page->recordCurOptCntSmallImage();
        }
    }
    return current;
}

}  // namespace Brush2
