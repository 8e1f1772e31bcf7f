#include "brush2/sm/core/State.h"

#include "BrushState.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/event/ProtoEventHelper.h"
#include "icore/BrushLog.h"

namespace Brush2 {

State::State(StatePool* pool) : m_reachable(new ReachableStates()), m_pool(pool) {}

State::~State()
{
    delete m_inStateEvent;
    if (!m_pool || m_reachable != m_pool->getReachableStates()) delete m_reachable;
}

bool State::serialize(BrushProto::State& out)
{
    out.set_name(getName());
    if (m_inStateEvent)
        ProtoEventHelper::getInstance()->toProtoEvent(m_inStateEvent, out.mutable_instateevent(), true);
    return true;
}

bool State::deserialize(BrushContext*, const BrushProto::State&)
{
    return true;
}

void State::inState(BrushContext* context, Event* event, bool notify)
{
    if (!event) return;
    setInStateEvent(event);
    if (!notify) return;
    auto* tool = dynamic_cast<ToolEvent*>(event);
    Scene* page = context ? context->getScene() : nullptr;
    BrushStateNotifyBiz* notifier = page ? page->getBrushStateNotifyBiz() : nullptr;
    if (tool && notifier)
        notifier->onStateChanged(tool->getContextId(), tool->getEventType(), tool->getIntData1(),
                                 tool->getIntData2(), tool->getFloatData1(), tool->getFloatData2(),
                                 m_eventSource);
}

void State::outState(BrushContext*, Event*) {}

State* State::triggerEvent(BrushContext*, State*, Event*)
{
    return this;
}

void State::setupReachableStates()
{
    if (!m_pool || m_reachable == m_pool->getReachableStates()) return;
    delete m_reachable;
    m_reachable = m_pool->getReachableStates();
}

void State::addReachableState(int code, State* state)
{
    if (m_reachable) m_reachable->emplace(code, state);
}

void State::setInStateEvent(Event* event)
{
    if (event == m_inStateEvent) return;
    delete m_inStateEvent;
    m_inStateEvent = event ? event->obtain() : nullptr;
}

StatePool::~StatePool()
{
    m_states.clear();
    m_reachable.clear();
}

bool StatePool::addState(State* state)
{
    if (!state) return false;
    return m_states.emplace(state->getName(), state).second;
}

State* StatePool::getState(const std::string& name) const
{
    auto it = m_states.find(name);
    return it == m_states.end() ? nullptr : it->second;
}

void StatePool::addReachableStates(int code, State* state)
{
    m_reachable.emplace(code, state);
}

State* StatePool::getReachableState(int code) const
{
    auto it = m_reachable.find(code);
    return it == m_reachable.end() ? nullptr : it->second;
}

void StatePool::setupReachableStates()
{
    for (auto& [name, state] : m_states) state->setupReachableStates();
}

void StatePool::releaseEffects()
{
    for (auto& [name, state] : m_states) state->releaseEffects();
}

void StatePool::destory()
{
    // States share the pool's map; drop it first so none of them frees it.
    std::unordered_map<std::string, State*> states;
    states.swap(m_states);
    for (auto& [name, state] : states) delete state;
    m_reachable.clear();
}

namespace {
bool rollsBack(int code)
{
    switch (code) {
        case 1002:
        case 1025:
        case 1026:
        case 1037:
        case 1038:
        case 1039:
        case 1042:
            return true;
        default:
            return false;
    }
}
// Reading the page's lines (1022) or a pen property (1033) changes nothing, so the current state
// is not left for it: leaving would drop the selection or break a gesture in progress.
bool isQuery(int code)
{
    return code == 1022 || code == 1033;
}
}  // namespace

State* StateMachine::triggerEvent(BrushContext* context, State*, Event* event)
{
    if (!m_current) m_current = baseState();
    if (!m_current || !event) return m_current;
    State* current = m_current;
    const int code = event->getEventType();
    ReachableStates* map = current->getReachableStates();
    auto lookup = [&]() -> State* {
        if (!map) return nullptr;
        auto it = map->find(code);
        return it == map->end() ? nullptr : it->second;
    };
    if (code == 0) return current;
    if (code >= 2000 && code <= 2999) {
        current->setEventSource(m_eventSource);
        current->triggerEvent(context, current, event);
        return current;
    }
    if (code == 1059 || (code >= 8000 && code <= 8999) || isQuery(code)) {
        if (State* target = lookup()) target->triggerEvent(context, current, event);
        return current;
    }
    const char* uuid = context ? context->getContextId().c_str() : "";
    State* target = lookup();
    if (!target) {
        State* base = baseState();
        if (rollsBack(code) && base && base != current) {
            current->outState(context, event);
            base->inState(context, base->getInStateEvent(), true);
            BrushLog::w(
                "StateMachine",
                "StateMachine::triggerEvent can't find state(%s) rollback state(%s) eventType = %d uuid = %s",
                current->getName().c_str(), base->getName().c_str(), code, uuid);
            m_current = base;
            current->leftFor(context, base);
            return base;
        }
        if (!rollsBack(code))
            BrushLog::w("StateMachine",
                        "StateMachine::triggerEvent can't find state(%s) eventType = %d uuid = %s",
                        current->getName().c_str(), code, uuid);
        return current;
    }
    target->setEventSource(m_eventSource);
    if (target != current || code == 1001 || code == 1002 || code == 1009) {
        current->outState(context, event);
        target->inState(context, event, true);
    } else if (code == 1010) {
        target->inState(context, event, true);
    }
    State* next = target->triggerEvent(context, current, event);
    if (target != current && next == current) {
        target->outState(context, event);
        current->inState(context, current->getInStateEvent(), false);
    }
    m_current = next;
    if (next != current) current->leftFor(context, next);
    return next;
}

bool StateMachine::serialize(BrushProto::StateMachine& out)
{
    if (m_current) m_current->serialize(*out.mutable_currentstate());
    return true;
}

bool StateMachine::deserialize(BrushContext* context, const BrushProto::StateMachine& in)
{
    const BrushProto::State& record = in.currentstate();
    State* found = m_pool ? m_pool->getState(record.name()) : nullptr;
    if (!found) {
        BrushLog::e("", "StateMachine::deserialize state name = %s can't find", record.name().c_str());
        return true;
    }
    // A machine that is its own current state would hand every event to itself without end.
    if (found == this) {
        BrushLog::e("", "StateMachine::deserialize refused state name = %s: the machine itself",
                    record.name().c_str());
        return true;
    }
    // The one-shot commands and the press steps of the selection tool keep codes of their own
    // that lead to no tool: current here, they would leave every tool but the pens unreachable.
    ReachableStates* codes = found->getReachableStates();
    if (!codes || !codes->count(1001)) {
        BrushLog::e("", "StateMachine::deserialize refused state name = %s: it leads to no tool",
                    record.name().c_str());
        return true;
    }
    if (record.has_instateevent()) {
        BrushProto::Event message = record.instateevent();
        if (Event* event = ProtoEventHelper::getInstance()->fromProtoEvent(&message, true)) {
            found->setEventSource(EVENT_SOURCE_RESTORE);
            found->inState(context, event, true);
            found->triggerEvent(context, found, event);
            delete event;
        }
    }
    found->deserialize(context, record);
    m_current = found;
    BrushLog::w("", "StateMachine::deserialize current state name = %s, uuid = %s", record.name().c_str(),
                context ? context->getContextId().c_str() : "");
    return true;
}

void StateMachine::setCurrentState(const std::string& name)
{
    State* state = m_pool ? m_pool->getState(name) : nullptr;
    m_current = state && state != this ? state : baseState();
}

State* BrushStateMachine::baseState()
{
    return m_pool ? m_pool->getState("FreeLineState") : nullptr;
}

void BrushStateMachine::setupReachableStates()
{
    State::setupReachableStates();
    m_current = baseState();
}

State* CreationState::triggerEvent(BrushContext*, State*, Event* event)
{
    if (event && event->getEventType() == 2001) m_pressTime = event->getEventTime();
    return this;
}

bool CreationState::isClick(Event* event) const
{
    return event && event->getEventTime() - m_pressTime <= 150;
}

}  // namespace Brush2
