#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

// Key commands 3001-3009: clipboard, delete, group and clear operations on the context.
class PressKeyState : public State {
public:
    static constexpr const char* NAME = "PressKeyState";
    explicit PressKeyState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override {}
    std::string getName() override { return NAME; }
};

}  // namespace Brush2
