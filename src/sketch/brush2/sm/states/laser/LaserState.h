#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

class LaserOperation;

// The laser pointer: stays current and turns the pointer stream into a laser effect.
class LaserState : public State {
public:
    static constexpr const char* NAME = "LaserState";
    explicit LaserState(StatePool* pool) : State(pool) {}
    ~LaserState() override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override { State::setupReachableStates(); }
    std::string getName() override { return NAME; }
    LaserOperation* getOperation() const { return m_operation; }
    // Deletes the laser effects; the next laser event makes them again.
    void releaseEffects() override;

private:
    LaserOperation* m_operation = nullptr;
};

}  // namespace Brush2
