/*
 * Turns a shortcut's event code into one operation and pushes it on the context, keeping the
 * current state so the active tool stays chosen. Nothing is remembered between events.
 */
#include "brush2/sm/states/shortcut/PressKeyState.h"

#include <memory>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/operation/editing/ClipboardOperations.h"
#include "brush2/operation/shape/GroupOperations.h"

namespace Brush2 {

State* PressKeyState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    if (!context || !event) return current;
    std::shared_ptr<Operation> op;
    switch (static_cast<int>(event->getEventType())) {
        case 3001: op = std::make_shared<CopyOperation>(context); break;
        case 3002: op = std::make_shared<PasteOperation>(context); break;
        case 3003: op = std::make_shared<CutOperation>(context); break;
        case 3004: op = std::make_shared<DeleteOperation>(context); break;
        case 3005: op = std::make_shared<GroupOperation>(context); break;
        case 3006: op = std::make_shared<UnGroupOperation>(context); break;
        case 3007: {
            auto* view = dynamic_cast<BrushView*>(context->getScene()->getBrushView());
            Scene* shown = view ? view->getCurScene() : nullptr;
            // The effect is wanted only if the view is showing the very scene being cleared and
            // the event isn't a restored one.
            bool effect = shown && event->getSceneId() == shown->getSceneId() && m_eventSource != EVENT_SOURCE_RESTORE;
            // Tested separately, since view is known to be non-null only once effect is true.
            if (effect) effect = !view->isSyncingHistory();
            op = std::make_shared<ClearOperation>(context, effect);
            break;
        }
        case 3008: op = std::make_shared<ClearBasicShapeOperation>(context); break;
        case 3009: op = std::make_shared<ClearSelectionOperation>(context); break;
        default: break;
    }
    // An unknown code leaves op null and pushes nothing.
    if (op) context->pushOperation(op);
    return current;
}

}  // namespace Brush2
