#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/SceneCallback.h"
#include "brush2/state/StateManager.h"
#include "icore/BrushLog.h"

namespace Brush2 {

// A state the view-wide machine offers events to before any context sees them.
class HookState : public State {
public:
    HookState() : State(nullptr) {}
    // True consumes the event.
    virtual bool hookEvent(BrushContext* context, Event* event, tagEventSource source) = 0;
};

// Peers' hover: swallowed while the view replays or opens a project, and never handed to a
// peer's machine. The peers' markers come with the hover marker shape.
class HookMotionState : public HookState {
public:
    static constexpr const char* NAME = "HookMotionState";
    std::string getName() override { return NAME; }
    bool hookEvent(BrushContext* context, Event* event, tagEventSource source) override
    {
        const int code = event->getEventType();
        Scene* page = context ? context->getScene() : nullptr;
        SceneCallback* view = page ? page->getSceneCallback() : nullptr;
        if (code == 2004 && view && (view->isSyncingHistory() || view->isOpeningPorject())) return true;
        if (source != EVENT_SOURCE_NET) return false;
        return code == 2004;
    }
};

GlobalStateMachine::GlobalStateMachine() : m_pool(new StatePool()), m_motion(new HookMotionState())
{
    m_pool->addReachableStates(2001, m_motion);
    m_pool->addReachableStates(2004, m_motion);
    m_pool->addState(m_motion);
}

GlobalStateMachine::~GlobalStateMachine()
{
    delete m_pool;
    delete m_motion;
}

bool GlobalStateMachine::handleEvent(BrushContext* context, Event* event, tagEventSource source)
{
    if (!event || !m_pool) return false;
    auto* hook = dynamic_cast<HookState*>(m_pool->getReachableState(event->getEventType()));
    return hook && hook->hookEvent(context, event, source);
}

}  // namespace Brush2
