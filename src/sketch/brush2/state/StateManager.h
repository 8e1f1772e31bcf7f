#pragma once

#include <functional>
#include <memory>
#include <string>

#include "icore/Event.h"

namespace BrushProto {
class StateMachine;
}

namespace Brush2 {

class BrushContext;

// Origin of a change: 1 local input, 2 network, 3 restored (project, replay, snapshot).
enum tagEventSource : int { EVENT_SOURCE_LOCAL = 1, EVENT_SOURCE_NET = 2, EVENT_SOURCE_RESTORE = 3 };

// One state of a context's machine; the view only asks for the event that entered it.
class State {
public:
    virtual ~State() = default;
    virtual Event* getInStateEvent() = 0;
};

// The state machine of one drawing context. The drawing states fill it in; until they are
// installed (setMaker) the view makes none and events reach no state.
class StateManager {
public:
    using Maker = std::function<StateManager*(const std::string& contextId)>;

    virtual ~StateManager() = default;
    virtual void handleEvent(BrushContext* context, Event* event, tagEventSource source) = 0;
    virtual State* getCurrentState() = 0;
    virtual void serialize(BrushProto::StateMachine& out) = 0;
    virtual void deserialize(BrushContext* context, const BrushProto::StateMachine& in) = 0;

    static void setMaker(Maker maker);
    // The installed maker's manager for the context, or null without a maker.
    static StateManager* create(const std::string& contextId);
};

// The view-wide machine of hook states, asked before a context's own machine.
class GlobalStateMachine {
public:
    using Maker = std::function<std::shared_ptr<GlobalStateMachine>()>;

    virtual ~GlobalStateMachine() = default;
    // True when a hook state consumed the event.
    virtual bool handleEvent(BrushContext* context, Event* event, tagEventSource source) = 0;

    static void setMaker(Maker maker);
    static std::shared_ptr<GlobalStateMachine> create();
};

}  // namespace Brush2
