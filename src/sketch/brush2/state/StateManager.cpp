#include "brush2/state/StateManager.h"

#include <mutex>

namespace Brush2 {

namespace {
// Function-local, so a maker installed during another file's static start-up is not wiped.
struct Makers {
    std::mutex mutex;
    StateManager::Maker state;
    GlobalStateMachine::Maker global;
};
Makers& makers()
{
    static Makers m;
    return m;
}
}  // namespace

void StateManager::setMaker(Maker maker)
{
    std::lock_guard lock(makers().mutex);
    makers().state = std::move(maker);
}

StateManager* StateManager::create(const std::string& contextId)
{
    Maker maker;
    {
        std::lock_guard lock(makers().mutex);
        maker = makers().state;
    }
    return maker ? maker(contextId) : nullptr;
}

void GlobalStateMachine::setMaker(Maker maker)
{
    std::lock_guard lock(makers().mutex);
    makers().global = std::move(maker);
}

std::shared_ptr<GlobalStateMachine> GlobalStateMachine::create()
{
    Maker maker;
    {
        std::lock_guard lock(makers().mutex);
        maker = makers().global;
    }
    return maker ? maker() : nullptr;
}

}  // namespace Brush2
