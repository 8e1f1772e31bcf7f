#pragma once

#include <map>
#include <memory>
#include <string>

#include "brush2/sm/core/State.h"

namespace Brush2 {

class StraightLineShape;

// The straight-line tool: a down starts a line per pointer, moves drag its end, the up fixes it.
class StraightLineState : public State {
public:
    static constexpr const char* NAME = "StraightLineState";
    explicit StraightLineState(StatePool* pool) : State(pool) {}
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void leftFor(BrushContext* context, State* next) override;

private:
    std::map<std::string, std::weak_ptr<StraightLineShape>> m_straightLineShapes;
    State* m_returnState = nullptr;
};

// An arc from the JSON numbers of one command; drawn at once, never recorded.
class ArcLineState : public State {
public:
    static constexpr const char* NAME = "ArcLineState";
    explicit ArcLineState(StatePool* pool) : State(pool) {}
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

}  // namespace Brush2
