#pragma once

#include <memory>
#include <string>

#include "brush2/BrushGeometry.h"
#include "brush2/sm/core/State.h"
#include "icore/Event.h"

namespace Brush2 {

class OperationGroup;
class Shape;

// The SVG tool: each press places the shape named by the last 1010, the drag sizes it, and the
// release keeps it or, after a click, takes it back. The sender writes the id, the frames and
// the decision into its pointer events; peers follow them.
class SvgState : public CreationState {
public:
    static constexpr const char* NAME = "SvgState";
    explicit SvgState(StatePool* pool) : CreationState(pool) {}
    ~SvgState() override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void inState(BrushContext* context, Event* event, bool notify) override;
    void setupReachableStates() override { State::setupReachableStates(); }
    void leftFor(BrushContext* context, State* next) override;
    std::string getName() override { return NAME; }

    void newSvgShape(BrushContext* context, Point point);
    void moveSvgShape(BrushContext* context, Point point);
    void updateSvgShapeId(const std::string& id);
    bool isMouseMoved(BrushContext* context, float x, float y);

private:
    void clearPress();
    // Ends the press keeping its shape: reported as finished, unselected, no longer being made.
    void keepShape(BrushContext* context);
    // Whether the open press began in a context other than `context` (another page).
    bool pressedElsewhere(BrushContext* context) const;
    // The context the open press began in while its page is there, else nullptr.
    BrushContext* pressContext(BrushContext* context) const;
    MotionEvent* m_downEvent = nullptr;
    std::shared_ptr<OperationGroup> m_group;
    std::shared_ptr<Shape> m_shape;
    int m_pageId = 0;  // the page and participant of m_group
    std::string m_contextId;
    std::string m_svgPath;
    std::string m_svgContent;
};

}  // namespace Brush2
