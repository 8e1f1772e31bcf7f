#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

class ScreenShotOperation;

// 1032: renders one page to a PNG file and hands control back.
class ScreenShotState : public State {
public:
    static constexpr const char* NAME = "ScreenShotState";
    explicit ScreenShotState(StatePool* pool) : State(pool) {}
    ~ScreenShotState() override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override { State::setupReachableStates(); }
    std::string getName() override { return NAME; }

private:
    ScreenShotOperation* m_operation = nullptr;
};

}  // namespace Brush2
