#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

// Page commands (add, delete, go to, info, copy, move); only the poster's own view answers.
class PageState : public State {
public:
    static constexpr const char* NAME = "PageStateState";
    explicit PageState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

}  // namespace Brush2
