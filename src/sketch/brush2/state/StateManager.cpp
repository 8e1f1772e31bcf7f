#include "brush2/state/StateManager.h"

#include <mutex>

namespace Brush2 {

namespace {
std::mutex g_makerMutex;
StateManager::Maker g_stateMaker;
GlobalStateMachine::Maker g_globalMaker;
}  // namespace

void StateManager::setMaker(Maker maker)
{
    std::lock_guard lock(g_makerMutex);
    g_stateMaker = std::move(maker);
}

StateManager* StateManager::create(const std::string& contextId)
{
    Maker maker;
    {
        std::lock_guard lock(g_makerMutex);
        maker = g_stateMaker;
    }
    return maker ? maker(contextId) : nullptr;
}

void GlobalStateMachine::setMaker(Maker maker)
{
    std::lock_guard lock(g_makerMutex);
    g_globalMaker = std::move(maker);
}

std::shared_ptr<GlobalStateMachine> GlobalStateMachine::create()
{
    Maker maker;
    {
        std::lock_guard lock(g_makerMutex);
        maker = g_globalMaker;
    }
    return maker ? maker() : nullptr;
}

}  // namespace Brush2
