#include <unordered_map>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/SceneCallback.h"
#include "brush2/shape/EffectLines.h"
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

// Peers' hover markers: a peer's hover places or moves its marker and goes no further; its
// next press takes the marker off the page. Every hover is swallowed during a replay.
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
        if (source != EVENT_SOURCE_NET || !page) return false;
        const std::string& who = context->getContextId();
        if (code == 2001) {
            auto it = m_markers.find(who);
            if (it != m_markers.end()) {
                it->second->destory();
                page->removeShape(it->second);
            }
            return false;
        }
        if (code != 2004) return false;
        auto* motion = dynamic_cast<MotionEvent*>(event);
        if (!motion) {
            BrushLog::w(NAME, "HookMotionState::hookEvent ignored hover of another kind");
            return true;
        }
        Point at(motion->getX(), motion->getY());
        std::shared_ptr<MouseHoverShape>& marker = m_markers[who];
        if (!marker) marker = std::make_shared<MouseHoverShape>(context);
        page->addShape(marker, false);
        marker->setPoint(at);
        marker->rebuild();
        return true;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<MouseHoverShape>> m_markers;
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
