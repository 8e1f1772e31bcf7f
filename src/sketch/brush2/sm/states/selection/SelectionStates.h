#pragma once

#include <memory>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/sm/core/State.h"
#include "icore/Event.h"

namespace Brush2 {

class Anchor;
class DottedLineShape;
class OperationGroup;
class Shape;
class ShapeCombination;

// Follows the first pointer of a gesture and hands its events to the subclass; the release of
// that pointer ends the gesture and hands control back to the parent.
class SingleFingerState : public State {
public:
    explicit SingleFingerState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return "SingleFingerState"; }
    virtual MotionEvent* getLastEvent();
    virtual void resetMouse(BrushContext* context);
    virtual void doMouseEvent(BrushContext* context, MotionEvent* event) = 0;
    const std::vector<std::shared_ptr<MotionEvent>>& getMotionList() const { return m_motionList; }

protected:
    std::vector<std::shared_ptr<MotionEvent>> m_motionList;
    int m_gestureId = 0;
};

// A point box; edges count as inside.
struct Bound {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool isSet = false;
    Bound() = default;
    Bound(float x, float y) : minX(x), minY(y), maxX(x), maxY(y), isSet(true) {}
    void update(float x, float y);
    bool isPointInside(float x, float y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }
};

// What the shape, anchor and range presses share: frames, the 8001 shape event, the view test.
class PressBaseState : public SingleFingerState {
public:
    explicit PressBaseState(StatePool* pool) : SingleFingerState(pool) {}
    std::string getName() override { return "PressBaseState"; }

    static bool shapeToShapeFrame(BrushContext* context, ShapeFrame& frame, const std::shared_ptr<Shape>& shape);
    static void saveShapeToMotionEvent(BrushContext* context, MotionEvent* event, const std::shared_ptr<Shape>& shape);
    static void sendShapeEvent(BrushContext* context, const std::vector<std::shared_ptr<Shape>>& shapes,
                               int sessionId, tagSessionType sessionType);
    static bool isShapeInsideView(BrushContext* context, const std::shared_ptr<Shape>& shape);
    // The version-2 events that act out a range selection and a press of the shape.
    static void sendSimulationSelectShape(BrushContext* context, const std::shared_ptr<Shape>& shape, float x,
                                          float y, int pointId);
    static void simulationRangeSelection(BrushContext* context, const std::shared_ptr<Shape>& shape, float x,
                                         float y, int pointId);
    static void simulationPressShape(BrushContext* context, const std::shared_ptr<Shape>& shape, float x, float y,
                                     int pointId);
};

// The selection tool: picks the sub-state that takes each press.
class SelectingState : public StateMachine {
public:
    static constexpr const char* NAME = "SelectingState";
    explicit SelectingState(StatePool* pool);
    ~SelectingState() override;
    using StateMachine::deserialize;
    using StateMachine::serialize;
    bool serialize(BrushProto::State& out) override;
    bool deserialize(BrushContext* context, const BrushProto::State& in) override;
    void inState(BrushContext* context, Event* event, bool notify) override;
    void outState(BrushContext* context, Event* event) override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override;
    std::string getName() override { return NAME; }
    State* baseState() override { return this; }
    bool isPressShapeOrAnchorStae() const;
    bool isRangeSelection() const { return m_rangeSelection; }

    // Hover feedback at a canvas point: the handle's or shape's cursor and the hovered shape.
    static void doMouseHitTest(BrushContext* context, float x, float y);

private:
    void switchTo(BrushContext* context, int code);
    bool m_rangeSelection = false;
};

class PressShapeState : public PressBaseState {
public:
    static constexpr const char* NAME = "PressShapeState";
    explicit PressShapeState(StatePool* pool) : PressBaseState(pool) {}
    bool serialize(BrushProto::State& out) override;
    bool deserialize(BrushContext* context, const BrushProto::State& in) override;
    void setupReachableStates() override;
    std::string getName() override { return NAME; }
    void doMouseEvent(BrushContext* context, MotionEvent* event) override;
    void resetMouse(BrushContext* context) override;
    std::shared_ptr<Shape> findShapeByMotionEvent(BrushContext* context, MotionEvent* event);
    bool doBrushShapeCallback(BrushContext* context, int kind, bool final);

private:
    std::shared_ptr<Shape> m_shape;
    float m_offsetX = 0, m_offsetY = 0;
    Point m_center;
    std::shared_ptr<OperationGroup> m_group;
    int m_pageId = 0;  // the page and participant of the press
    std::string m_contextId;
};

class PressAnchorState : public PressBaseState {
public:
    static constexpr const char* NAME = "PressAnchorState";
    explicit PressAnchorState(StatePool* pool) : PressBaseState(pool) {}
    void setupReachableStates() override;
    std::string getName() override { return NAME; }
    void doMouseEvent(BrushContext* context, MotionEvent* event) override;
    void resetMouse(BrushContext* context) override;
    static void addShapeFrameToMotionEvent(BrushContext* context, MotionEvent* event);

private:
    // The context the open press began in while its page is there, else nullptr.
    BrushContext* pressContext(BrushContext* context) const;
    // Ends a press begun on another page (true), as a release there would.
    bool endedElsewhere(BrushContext* context);
    // Tells the host the handle's change ended, on the page of `owner`, where it was pressed.
    void reportChangeEnd(BrushContext* owner);
    Anchor* m_anchor = nullptr;
    std::shared_ptr<OperationGroup> m_group;
    int m_pageId = 0;  // the page and participant of m_group
    std::string m_contextId;
};

// A press on empty canvas: a quick click clears the selection.
class PressNothingState : public State {
public:
    static constexpr const char* NAME = "PressNothingState";
    explicit PressNothingState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* parent, Event* event) override;
    void setupReachableStates() override;
    std::string getName() override { return NAME; }

private:
    int64_t m_pressTime = 0;
};

// The lasso: one shape becomes the selection, several a new combination.
class RangeSelectionState : public PressBaseState {
public:
    static constexpr const char* NAME = "RangeSelectionState";
    explicit RangeSelectionState(StatePool* pool) : PressBaseState(pool) {}
    bool serialize(BrushProto::State& out) override;
    bool deserialize(BrushContext* context, const BrushProto::State& in) override;
    void outState(BrushContext* context, Event* event) override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override;
    std::string getName() override { return NAME; }
    void doMouseEvent(BrushContext* context, MotionEvent* event) override;
    void doClearSelection(BrushContext* context);
    std::vector<std::shared_ptr<Shape>> multiSelectHitTest(BrushContext* context, MotionEvent* release);
    std::vector<std::shared_ptr<Shape>> getSelectShapeByRemoteMotion(BrushContext* context, MotionEvent* event);
    static bool segmentsCollision(const std::vector<PointF>& ring, const std::vector<PointF>& polyline);

private:
    void doMultiSelect(BrushContext* context, MotionEvent* release);
    void doSingleSelect(BrushContext* context, MotionEvent* release);
    void addPointToDottedLine(BrushContext* context, const PointF& p);
    void freeDottedLine(BrushContext* context);

    std::shared_ptr<Shape> m_dotted;
    std::vector<PointF> m_points;
    std::shared_ptr<ShapeCombination> m_combination;
    Bound m_box;
};

}  // namespace Brush2
