#include "brush2/state/StateManager.h"

#include <algorithm>
#include <mutex>

#include "BrushState.pb.h"
#include "brush2/BrushContext.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
struct Rows {
    std::mutex mutex;
    std::vector<StateRegistration> rows;
};
Rows& registry()
{
    static Rows r;
    return r;
}
}  // namespace

void StateRegistry::add(StateRegistration row)
{
    std::lock_guard lock(registry().mutex);
    auto& rows = registry().rows;
    if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.name == row.name; })) return;
    rows.push_back(std::move(row));
}

std::vector<StateRegistration> StateRegistry::rows()
{
    std::lock_guard lock(registry().mutex);
    std::vector<StateRegistration> out = registry().rows;
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return out;
}

StateManager::StateManager(const std::string& contextId)
{
    setupStateMachine(contextId);
}

StateManager::~StateManager()
{
    if (!m_pool) return;
    m_pool->destory();
    delete m_pool;
    m_pool = nullptr;
}

void StateManager::setupStateMachine(const std::string& contextId)
{
    if (m_pool) {
        m_pool->destory();
        delete m_pool;
    }
    m_pool = new StatePool();
    m_root = new BrushStateMachine(m_pool);
    std::vector<std::pair<State*, const StateRegistration*>> made;
    const std::vector<StateRegistration> rows = StateRegistry::rows();
    for (const StateRegistration& row : rows) made.emplace_back(row.make(m_pool, contextId), &row);
    m_pool->addReachableStates(0, m_root);
    for (auto& [state, row] : made)
        for (int code : row->codes) m_pool->addReachableStates(code, state);
    m_pool->addState(m_root);
    for (auto& [state, row] : made)
        if (!m_pool->addState(state)) {
            BrushLog::e("StateManager", "StateManager::setupStateMachine name %s taken", row->name.c_str());
            delete state;
        }
    m_pool->setupReachableStates();
}

void StateManager::handleEvent(BrushContext* context, Event* event, tagEventSource source)
{
    if (!event) return;
    const int code = event->getEventType();
    if (code == 1015 || code == 1016) {
        BrushGlobalProperty* global = context ? context->getGlobalProperty() : nullptr;
        OperationHistory* history = context ? context->getOperationHistory() : nullptr;
        if (global && !global->enableUndo) {
            BrushLog::e("StateManager", code == 1015 ? "StateManager::handleEvent disable undo"
                                                     : "StateManager::handleEvent disable redo");
            // Refused here, so neither sent nor kept: a peer or a replay whose undo is on would
            // otherwise take back what this board still shows.
            event->setIsSend(false);
            event->setIsSave(false);
            return;
        }
        if (history) code == 1015 ? history->undo(context) : history->redo(context);
        return;
    }
    switch (code) {
        case 0:
        case 1017:
        case 1018:
        case 1019:
        case 1020:
        case 1023:
        case 6005:
        case 6006:
        case 6007:
            BrushLog::w("StateManager", "StateManager::handleEvent old eventType[%d] cannot trigger", code);
            return;
        default:
            break;
    }
    m_root->setEventSource(source);
    m_root->triggerEvent(context, nullptr, event);
}

State* StateManager::getCurrentState()
{
    return m_root ? m_root->getCurrentState() : nullptr;
}

void StateManager::setCurrentState(const std::string& name)
{
    if (m_root) m_root->setCurrentState(name);
}

void StateManager::serialize(BrushProto::StateMachine& out)
{
    if (m_root) m_root->serialize(out);
}

void StateManager::deserialize(BrushContext* context, const BrushProto::StateMachine& in)
{
    if (m_root) m_root->deserialize(context, in);
}

}  // namespace Brush2
