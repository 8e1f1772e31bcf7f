#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

// A tool that stays current and makes nothing.
class CircleState : public State {
public:
    static constexpr const char* NAME = "CircleState";
    explicit CircleState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext*, State*, Event*) override { return this; }
    std::string getName() override { return NAME; }
};

}  // namespace Brush2
