#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "icore/Event.h"

namespace BrushProto {
class State;
class StateMachine;
}  // namespace BrushProto

namespace Brush2 {

class BrushContext;
class StatePool;

// Origin of a change: 1 local input, 2 network, 3 restored (project, replay, snapshot).
enum tagEventSource : int { EVENT_SOURCE_LOCAL = 1, EVENT_SOURCE_NET = 2, EVENT_SOURCE_RESTORE = 3 };

using ReachableStates = std::unordered_map<int, class State*>;

// One tool of a drawing context. A state turns events into operations; the state its
// triggerEvent returns is current next: itself to stay, `current` to act once and hand back.
class State {
public:
    explicit State(StatePool* pool = nullptr);
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual bool serialize(BrushProto::State& out);
    virtual bool deserialize(BrushContext* context, const BrushProto::State& in);
    // Entered: keeps a copy of the event; a tool event is told to the host when notify is set.
    virtual void inState(BrushContext* context, Event* event, bool notify);
    virtual void outState(BrushContext* context, Event* event);
    virtual State* triggerEvent(BrushContext* context, State* current, Event* event);
    // Adopts the pool's shared code map once every state exists.
    virtual void setupReachableStates();
    virtual std::string getName() { return "State"; }
    // Lets go of the effects the state drew with (its participant went offline).
    virtual void releaseEffects() {}
    virtual Event* getInStateEvent() { return m_inStateEvent; }
    // Left for good: another state is current now. outState alone cannot tell, as it also runs
    // before a one-shot command that hands control back.
    virtual void leftFor(BrushContext*, State*) {}

    // The first registration of a code stays.
    void addReachableState(int code, State* state);
    void setInStateEvent(Event* event);
    void setEventSource(tagEventSource source) { m_eventSource = source; }
    tagEventSource getEventSource() const { return m_eventSource; }
    ReachableStates* getReachableStates() { return m_reachable; }

protected:
    ReachableStates* m_reachable;
    StatePool* m_pool;
    tagEventSource m_eventSource = tagEventSource(0);
    Event* m_inStateEvent = nullptr;
};

// The states of one context by name, and the one map from event code to state they share.
class StatePool {
public:
    StatePool() = default;
    virtual ~StatePool();
    StatePool(const StatePool&) = delete;
    StatePool& operator=(const StatePool&) = delete;

    // Takes the state unless its name is registered already (then the caller keeps it).
    bool addState(State* state);
    State* getState(const std::string& name) const;
    void addReachableStates(int code, State* state);
    State* getReachableState(int code) const;
    ReachableStates* getReachableStates() { return &m_reachable; }
    void setupReachableStates();
    // Deletes every registered state and empties both maps.
    void destory();
    void releaseEffects();

private:
    std::unordered_map<std::string, State*> m_states;
    ReachableStates m_reachable;
};

// A state that holds a current state and picks the state each event code selects.
class StateMachine : public State {
public:
    using State::deserialize;
    using State::serialize;
    explicit StateMachine(StatePool* pool) : State(pool) {}

    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    virtual bool serialize(BrushProto::StateMachine& out);
    // A record naming no registered state keeps the current one.
    virtual bool deserialize(BrushContext* context, const BrushProto::StateMachine& in);
    virtual State* baseState() = 0;

    State* getCurrentState() const { return m_current; }
    void setCurrentState(const std::string& name);

protected:
    State* m_current = nullptr;
};

// The root machine of a context: starts in, and falls back to, the free-line pen.
class BrushStateMachine : public StateMachine {
public:
    static constexpr const char* NAME = "BrushStateMachine";
    explicit BrushStateMachine(StatePool* pool) : StateMachine(pool) {}
    std::string getName() override { return NAME; }
    State* baseState() override;
    void setupReachableStates() override;
};

// Base of the shape tools that tell a click from a drag.
class CreationState : public State {
public:
    explicit CreationState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    // At most 150 ms since the press.
    bool isClick(Event* event) const;

protected:
    int64_t m_pressTime = 0;
};

}  // namespace Brush2
