#pragma once

#include <memory>
#include <string>

#include "brush2/BrushGeometry.h"
#include "brush2/sm/core/State.h"

namespace Brush2 {

class OperationGroup;
class Shape;

// The rectangle tool: a press makes a rectangle, moves stretch it until the next press.
class RectState : public CreationState {
public:
    static constexpr const char* NAME = "RectState";
    explicit RectState(StatePool* pool) : CreationState(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override { State::setupReachableStates(); }
    std::string getName() override { return NAME; }

private:
    std::shared_ptr<Shape> m_shape;
    std::shared_ptr<OperationGroup> m_group;
    int m_pageId = 0;  // of m_group
};

// Replaces this context's set of host-placed drag rectangles (1040, 6017) or removes it
// (1057, 6018), then hands control back.
class DragRectState : public CreationState {
public:
    static constexpr const char* NAME = "DragRectState";
    explicit DragRectState(StatePool* pool) : CreationState(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override { State::setupReachableStates(); }
    std::string getName() override { return NAME; }
    void revertOperation(BrushContext* context);

private:
    // Makes one rectangle under `shapeId` (a new id when empty); the id it got, or "" when the
    // id is taken on the page.
    std::string place(BrushContext* context, int id, const std::string& shapeId, Point p1, Point p2, float degrees,
                      bool selected, bool enableSelect, bool enableRotate, bool enableResize);
    // Takes back the last set and begins an empty one on this context's page.
    void startSet(BrushContext* context);
    std::shared_ptr<OperationGroup> m_group;
    int m_pageId = 0;  // the page and participant of m_group
    std::string m_contextId;
};

}  // namespace Brush2
