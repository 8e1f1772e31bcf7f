#pragma once

#include <string>

#include "brush2/sm/core/State.h"

namespace Brush2 {

// 1022: the points of the page's free lines as JSON, answered through the result callback.
class GetDataState : public State {
public:
    static constexpr const char* NAME = "GetDataState";
    explicit GetDataState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    // {"data":[[x, y, ...], ...]}, both coordinates times the view width.
    static std::string pageData(BrushContext* context);
};

// 1033: the handle and value of one pen property.
class GetPropertyState : public State {
public:
    static constexpr const char* NAME = "GetPropertyState";
    explicit GetPropertyState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

}  // namespace Brush2
