#include "brush2/sm/DrawingStates.h"

#include "brush2/sm/states/freeline/FreeLineState.h"
#include "brush2/state/StateManager.h"

namespace Brush2 {

namespace {

template <typename T>
StateRegistration row(int order, std::vector<int> codes)
{
    return {order, T::NAME, std::move(codes),
            [](StatePool* pool, const std::string&) -> State* { return new T(pool); }};
}

template <typename T>
StateRegistration rowWithContext(int order, std::vector<int> codes)
{
    return {order, T::NAME, std::move(codes),
            [](StatePool* pool, const std::string& contextId) -> State* { return new T(pool, contextId); }};
}

}  // namespace

void installDrawingStates()
{
    StateRegistry::add(rowWithContext<FreeLineState>(3, {1002}));
    StateManager::setMaker([](const std::string& contextId) { return new StateManager(contextId); });
    GlobalStateMachine::setMaker([] { return std::make_shared<GlobalStateMachine>(); });
}

// The whiteboard library links every object of this archive, so its views get real machines.
namespace {
const bool installed = [] {
    installDrawingStates();
    return true;
}();
}  // namespace

}  // namespace Brush2
