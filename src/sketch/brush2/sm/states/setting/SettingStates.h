#pragma once

#include "brush2/sm/core/State.h"

namespace Brush2 {

// One-shot setting commands: each acts once and hands control straight back.
class CommandState : public State {
public:
    explicit CommandState(StatePool* pool) : State(pool) {}
};

// 1024: the normal pen's colour handle or the colour of the selected shapes.
class SettingShapeColorState : public CommandState {
public:
    static constexpr const char* NAME = "SettingShapeColorState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override {}
    std::string getName() override { return NAME; }
};

// 1045 handed to the machine directly (the page applies 1045 itself).
class SettingParamsState : public CommandState {
public:
    static constexpr const char* NAME = "SettingParamsState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override {}
    std::string getName() override { return NAME; }
};

// 1034: registers a colour (red in the highest byte) under a handle of 256 or more.
class SettingColorTableState : public CommandState {
public:
    static constexpr const char* NAME = "SettingColorTableState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

// 1035: registers a relative size under a handle of 256 or more.
class SettingSizeTableState : public CommandState {
public:
    static constexpr const char* NAME = "SettingSizeTableState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

// 1041: the drag preview of two-dimensional shapes on or off.
class SettingShape2dShadowState : public CommandState {
public:
    static constexpr const char* NAME = "SettingShape2dShadowState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
};

// 6020, 6021: leave the tool and enter it again.
class TempState : public CommandState {
public:
    static constexpr const char* NAME = "TempState";
    using CommandState::CommandState;
    State* triggerEvent(BrushContext*, State* current, Event*) override { return current; }
    std::string getName() override { return NAME; }
};

}  // namespace Brush2
