#pragma once

#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/sm/core/State.h"

namespace Brush2 {

class ToolEvent;

// One-shot canvas commands: each runs its canvas operation and hands control straight back.
// Positions arrive in ten-thousandths of the view width and height.
class CanvasCommandState : public State {
public:
    explicit CanvasCommandState(StatePool* pool) : State(pool) {}
    // Keeps its own empty map: it never becomes current.
    void setupReachableStates() override {}

protected:
    // The event as a tool event, or null with a log line for another kind.
    ToolEvent* toolOf(Event* event);
};

class CanvasMoveState : public CanvasCommandState {
public:
    static constexpr const char* NAME = "CanvasMoveState";
    using CanvasCommandState::CanvasCommandState;
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

class CanvasZoomState : public CanvasCommandState {
public:
    static constexpr const char* NAME = "CanvasZoomState";
    using CanvasCommandState::CanvasCommandState;
    std::string getName() override { return NAME; }
    // A factor of 0 or not finite would make the canvas singular: refused.
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

class CanvasRotateState : public CanvasCommandState {
public:
    static constexpr const char* NAME = "CanvasRotateState";
    using CanvasCommandState::CanvasCommandState;
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

class CanvasAlignState : public CanvasCommandState {
public:
    static constexpr const char* NAME = "CanvasAlignState";
    using CanvasCommandState::CanvasCommandState;
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

class ResizeState : public CanvasCommandState {
public:
    static constexpr const char* NAME = "ResizeState";
    using CanvasCommandState::CanvasCommandState;
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

// The grid of screens that bounds an infinite canvas; a grid without rows or columns is refused.
class CanvasSetState : public State {
public:
    static constexpr const char* NAME = "CanvasSetState";
    explicit CanvasSetState(StatePool* pool) : State(pool) {}
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
};

struct IdPoint : Point {
    int pointId = 0;
    IdPoint() = default;
    IdPoint(int id, float px, float py) : Point(px, py), pointId(id) {}
    void setValue(float px, float py)
    {
        x = px;
        y = py;
    }
};

// The hand tool: one pointer pans, two rotate and zoom about their start midpoint. Moves are
// previews through the camera; the end of a gesture is the one final step, saved and sent.
class CanvasDragState : public State {
public:
    static constexpr const char* NAME = "CanvasDragState";
    explicit CanvasDragState(StatePool* pool) : State(pool) {}
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    // Left while pointers are down: the gesture ends as its release would end it.
    void outState(BrushContext* context, Event* event) override;

private:
    // Makes final what the previews of the gesture in progress showed.
    void endSteps(BrushContext* context);
    void doSingleFinger(BrushContext* context, IdPoint* down, IdPoint* now, bool isUp);
    void doMultiFingered(BrushContext* context, IdPoint* down0, IdPoint* down1, IdPoint* now0, IdPoint* now1,
                         bool isUp);
    void onTranslate(BrushContext* context, float moveX, float moveY, bool isUp);
    void onRotate(BrushContext* context, float anchorX, float anchorY, float degrees, bool isUp);
    void onScale(BrushContext* context, float anchorX, float anchorY, float scale, bool isUp);
    static int getIndex(std::vector<IdPoint>& points, int pointId);
    static void savePoint(std::vector<IdPoint>& points, IdPoint* point);
    void delPoint(int pointId);

    bool m_enableTranslateX = true, m_enableTranslateY = true, m_enableScale = true, m_enableRotate = false;
    std::vector<IdPoint> m_currentPoints, m_downPoints;
    bool m_wasMultiFinger = false, m_hasPendingMove = false;
    float m_lastMoveX = 0, m_lastMoveY = 0;
    // The last turn and zoom previewed and not yet made final, with their anchor in view pixels.
    struct Preview {
        bool pending = false;
        float anchorX = 0, anchorY = 0, value = 0;
    } m_turn, m_zoom;
};

}  // namespace Brush2
