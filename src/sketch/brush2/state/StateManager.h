#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brush2/sm/core/State.h"
#include "icore/Event.h"

namespace BrushProto {
class StateMachine;
}

namespace Brush2 {

class BrushContext;

// The state machine of one drawing context: answers undo and redo, refuses retired codes and
// hands every other event to the root machine. The view makes one per context through the
// installed maker (installDrawingStates puts this class there).
class StateManager {
public:
    using Maker = std::function<StateManager*(const std::string& contextId)>;

    explicit StateManager(const std::string& contextId);
    virtual ~StateManager();
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    virtual void handleEvent(BrushContext* context, Event* event, tagEventSource source);
    virtual State* getCurrentState();
    void setCurrentState(const std::string& name);
    virtual void serialize(BrushProto::StateMachine& out);
    virtual void deserialize(BrushContext* context, const BrushProto::StateMachine& in);
    StatePool* getStatePool() const { return m_pool; }

    static void setMaker(Maker maker);
    // The installed maker's manager for the context, or null without a maker.
    static StateManager* create(const std::string& contextId);

protected:
    // For stand-ins that answer every call themselves.
    StateManager() = default;

private:
    void setupStateMachine(const std::string& contextId);

    StatePool* m_pool = nullptr;
    StateMachine* m_root = nullptr;
};

// One row of a context's state table: the state, its codes, and how to make it.
struct StateRegistration {
    int order;
    std::string name;
    std::vector<int> codes;
    std::function<State*(StatePool* pool, const std::string& contextId)> make;
};

// The table every new state manager builds from; a state library adds its rows once.
class StateRegistry {
public:
    static void add(StateRegistration row);
    static std::vector<StateRegistration> rows();
};

class HookMotionState;

// The view-wide machine of hook states, asked before a context's own machine.
class GlobalStateMachine {
public:
    using Maker = std::function<std::shared_ptr<GlobalStateMachine>()>;

    GlobalStateMachine();
    virtual ~GlobalStateMachine();
    GlobalStateMachine(const GlobalStateMachine&) = delete;
    GlobalStateMachine& operator=(const GlobalStateMachine&) = delete;
    // True when a hook state consumed the event.
    virtual bool handleEvent(BrushContext* context, Event* event, tagEventSource source);

    static void setMaker(Maker maker);
    static std::shared_ptr<GlobalStateMachine> create();

private:
    StatePool* m_pool = nullptr;
    HookMotionState* m_motion = nullptr;
};

}  // namespace Brush2
