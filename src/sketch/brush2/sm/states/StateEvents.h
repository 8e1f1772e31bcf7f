#pragma once

#include "brush2/sm/core/State.h"
#include "icore/BrushLog.h"
#include "icore/Event.h"

namespace Brush2 {

// The event as the kind a state reads, or null with a log line for another kind: a peer's
// event of the right code may be of any kind.
template <typename T>
T* eventOf(State& state, Event* event)
{
    auto* typed = dynamic_cast<T*>(event);
    if (!typed && event) {
        const std::string name = state.getName();
        BrushLog::w(name.c_str(), "%s::triggerEvent ignored event %d of another kind", name.c_str(),
                    event->getEventType());
    }
    return typed;
}

}  // namespace Brush2
