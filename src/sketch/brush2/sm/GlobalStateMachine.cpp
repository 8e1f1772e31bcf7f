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
                if (it->second.context == context && it->second.page == page) {
                    it->second.marker->destory();
                    page->removeShape(it->second.marker);
                } else {
                    retire(view, it);
                }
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
        // A marker draws through the context it was made with: one made on another page, or on
        // a page since deleted or reset, goes, and this page gets its own.
        auto it = m_markers.find(who);
        if (it != m_markers.end() && (it->second.context != context || it->second.page != page))
            retire(view, it);
        Marker& entry = m_markers[who];
        if (!entry.marker) entry = {std::make_shared<MouseHoverShape>(context), context, page};
        const std::shared_ptr<MouseHoverShape>& marker = entry.marker;
        page->addShape(marker, false);
        marker->setPoint(at);
        marker->rebuild();
        return true;
    }

private:
    struct Marker {
        std::shared_ptr<MouseHoverShape> marker;
        BrushContext* context = nullptr;  // never read through: the page may be gone
        Scene* page = nullptr;
    };
    using Markers = std::unordered_map<std::string, Marker>;

    // Takes a marker off the page it was put on, when that page is still one of the view's.
    void retire(SceneCallback* view, Markers::iterator it)
    {
        it->second.marker->destory();
        int count = 0;
        if (view) view->pageInfo(nullptr, &count);
        for (int n = 1; n <= count; ++n)
            if (view->getPage(n) == it->second.page) {
                it->second.page->removeShape(it->second.marker);
                break;
            }
        m_markers.erase(it);
    }

    Markers m_markers;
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
