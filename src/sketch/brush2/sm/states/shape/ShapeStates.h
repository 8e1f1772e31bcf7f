#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "brush2/sm/core/State.h"
#include "icore/BVector.h"
#include "icore/Event.h"

namespace Brush2 {

class OperationGroup;

// 1062: copies one shape; the new id travels in the event so every peer's copy shares it.
class CopyState : public State {
public:
    static constexpr const char* NAME = "CopyState";
    explicit CopyState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

// 1058: deletes one shape; the deletions of one session are one undo step.
class DeleteState : public State {
public:
    static constexpr const char* NAME = "DeleteState";
    explicit DeleteState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }

private:
    std::unordered_map<std::string, std::shared_ptr<OperationGroup>> m_sessions;
};

// 1059: one property of one SVG or text shape, undoable.
class UpdateShapeState : public State {
public:
    static constexpr const char* NAME = "UpdateShapeState";
    explicit UpdateShapeState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

// 8001: the final frames of another participant's drag, applied when the drag closes.
class UpdateShapeFrameState : public State {
public:
    static constexpr const char* NAME = "UpdateShapeFrameState";
    explicit UpdateShapeFrameState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    void updateFrame(BrushContext* context, BVector<ShapeFrame>& frames);
};

}  // namespace Brush2
