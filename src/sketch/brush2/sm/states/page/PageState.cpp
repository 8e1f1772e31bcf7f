/*
 * Maps page commands to calls on the scene's view and reports the outcome through the command's
 * callback. The event source is handed to each call that changes or turns pages, but only a local
 * command gets an answer.
 */
#include "brush2/sm/states/page/PageState.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

State* PageState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    Scene* page = context ? context->getScene() : nullptr;
    SceneCallback* view = page ? page->getSceneCallback() : nullptr;
    if (!tool || !view) return current;
    const int x1 = tool->getIntData1(), x2 = tool->getIntData2();
    BrushResult result;
    bool ok = false;
    switch (tool->getEventType()) {
        case 1027: ok = view->addPage(x1, m_eventSource); break;
        case 1028: ok = view->delPage(x1, m_eventSource); break;
        case 1029: ok = view->gotoPage(x1, x2 == 1, m_eventSource); break;
        case 1030:
            // Page info starts as 1 and 1, which stands if the view writes nothing.
            result.intData1 = 1;
            result.intData2 = 1;
            view->pageInfo(&result.intData1, &result.intData2);
            break;
        case 1060: ok = view->copyPage(x1, m_eventSource); break;
        case 1061: ok = view->movePage(x1, x2, m_eventSource); break;
        default: return current;
    }
    // For 1030 the field already holds page info, so the success flag must not overwrite it.
    if (tool->getEventType() != 1030) result.intData1 = ok ? 1 : 0;
    auto callback = tool->getResultCallback();
    if (callback && m_eventSource == EVENT_SOURCE_LOCAL) callback(&result);
    return current;
}

}  // namespace Brush2
