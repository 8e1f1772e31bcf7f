/*
 * Runs one-shot shape commands that arrive as events: copy, delete, change one property, and apply
 * frames sent for a drag. Every handler first checks the event's type and code, then looks the
 * shape up by id in the context's scene, and returns the current state so the active tool is never
 * switched. Copy, delete and property changes go through operations on the context; received
 * frames are written straight to the shapes, with no operation pushed. Only deletion keeps data
 * between events, namely its open sessions.
 */
#include "brush2/sm/states/shape/ShapeStates.h"

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/editing/ClipboardOperations.h"
#include "brush2/operation/setting/SettingOperations.h"
#include "brush2/operation/update/UpdateOperations.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/TextShape.h"
#include "brush2/sm/states/StateEvents.h"
#include "brush2/sm/states/selection/SelectionStates.h"
#include "common/BrushConfigNew.h"

namespace Brush2 {

namespace {
// A null or empty id gives nullptr without a search, so callers need a single test for both "no
// id" and "no such shape".
std::shared_ptr<Shape> topLevel(BrushContext* context, const char* id)
{
    return id && *id ? context->getScene()->findShape(id) : nullptr;
}
}  // namespace

State* CopyState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1062) return current;
    std::shared_ptr<Shape> source = topLevel(context, tool->getAdditional());
    if (!source) {
        BrushLog::e(NAME, "CopyState::triggerEvent can't find shape, shapeId = %s", tool->getAdditional());
        return current;
    }
    const std::string newId = tool->getAdditional2() ? tool->getAdditional2() : "";
    // Two shapes under one id would make every later command by id act on the wrong one.
    if (!newId.empty() && context->getScene()->findShape(newId)) {
        BrushLog::e(NAME, "CopyState::triggerEvent refused copy: shapeId = %s exists", newId.c_str());
        return current;
    }
    // Everything that can refuse the copy is tested before this point, so a refused command leaves
    // no operation behind.
    auto op = std::make_shared<CopyShapeOperation>(context, source);
    context->pushOperation(op);
    std::shared_ptr<Shape> copy = op->getCopy();
    if (!copy) return current;
    // The id goes one of two ways: an id brought by the event is imposed on the copy, while an
    // event without one receives the copy's own id.
    if (!newId.empty())
        copy->setShapeId(newId);
    else
        tool->setAdditional2(copy->getShapeId().c_str());
    return current;
}

State* DeleteState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1058) return current;
    // Context and session together form the key, so equal session numbers from two contexts stay
    // apart: context "a" with session 7 gives "a_7".
    const std::string key = std::string(tool->getContextId()) + "_" + std::to_string(tool->getSessionId());
    const int type = tool->getSessionType();
    // The group is pushed while still empty and later deletions are appended to it. There is no
    // return here, so a shape named by the opening event is deleted too.
    if (type == SESSION_BEGIN) {
        auto group = std::make_shared<OperationGroup>(context, std::vector<std::shared_ptr<Operation>>{});
        m_sessions[key] = group;
        context->pushOperation(group);
    }
    if (std::shared_ptr<Shape> shape = topLevel(context, tool->getAdditional())) {
        auto op = std::make_shared<DeleteShapeOperation>(context, shape, true);
        if (type != SESSION_NONE) {
            auto it = m_sessions.find(key);
            if (it != m_sessions.end()) it->second->appendOperation(op);
        } else {
            context->pushOperation(op);
        }
        // The shape leaves both the scene's selection and the selection manager, so neither goes
        // on holding a deleted shape.
        context->getScene()->removeSelectedShapes(context, shape);
        context->getSelectionManager()->removeSelectedShape(shape);
    }
    // Erased last, because the closing event may itself name a shape that must still join the
    // group.
    if (type == SESSION_END) m_sessions.erase(key);
    return current;
}

State* UpdateShapeState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1059) return current;
    std::shared_ptr<Shape> shape = context->getScene()->findShape(tool->getAdditional());
    if (!shape) {
        BrushLog::e(NAME, "UpdateShapeState::triggerEvent shapeId = %s can not find", tool->getAdditional());
        return current;
    }
    const int kind = tool->getIntData1();
    // Both the type number and the cast must agree. A property that doesn't suit the shape's kind
    // leaves op null, and the command ends without an undo step.
    auto svg = shape->getShapeType() == 1002 ? std::dynamic_pointer_cast<SvgShape>(shape) : nullptr;
    auto text = shape->getShapeType() == 1005 ? std::dynamic_pointer_cast<TextShape>(shape) : nullptr;
    const int handle = handleOf(tool->getFloatData1());
    BrushConfigNew* config = BrushConfigNew::getInstance();
    std::shared_ptr<Operation> op;
    switch (kind) {
        case UPDATE_LINE_WIDTH:
            if (svg) {
                // The event's number is divided by 1600, so 8 becomes 0.005. A handle of 0 or more
                // replaces that value with the configured register size, which is why the check
                // follows both sources.
                HandleValue<float> width{handle, tool->getFloatData2() / 1600};
                if (handle >= 0) width.value = config->getRegisterSize(handle);
                if (!BrushProperty::isUsableWidth(width.value)) {
                    BrushLog::w(NAME, "UpdateShapeState::triggerEvent refused width for shapeId = %s",
                                tool->getAdditional());
                    return current;
                }
                op = std::make_shared<UpdateLineWidthOperation>(context, svg, width);
            }
            break;
        case UPDATE_LINE_COLOR:
            if (svg) {
                HandleValue<unsigned int> colour{handle, static_cast<unsigned>(tool->getIntData2())};
                if (handle >= 0) colour.value = config->getColor(handle).memRGBA();
                op = std::make_shared<UpdateLineColorOperation>(context, svg, colour);
            }
            break;
        case UPDATE_FONT_SIZE:
            if (text) {
                const float size = tool->getFloatData2() / 1600;
                // NaN compares false with everything, so the test for size <= 0 alone would let it
                // through.
                if (!std::isfinite(size) || size <= 0) {
                    BrushLog::w(NAME, "UpdateShapeState::triggerEvent refused font size for shapeId = %s",
                                tool->getAdditional());
                    return current;
                }
                op = std::make_shared<UpdateTextShapeOperation>(context, text, UPDATE_FONT_SIZE, tool->getIntData2(),
                                                                size);
            }
            break;
        // These kinds pass both event values on unchanged; only the font size is scaled by 1600,
        // so 24 becomes 0.015.
        case UPDATE_FONT_COLOR:
        case UPDATE_FONT_BOLD:
        case UPDATE_FONT_ITALIC:
        case UPDATE_FONT_UNDERLINE:
            if (text)
                op = std::make_shared<UpdateTextShapeOperation>(context, text, tagUpdateShapeType(kind),
                                                                tool->getIntData2(), tool->getFloatData2());
            break;
        default:
            break;
    }
    if (!op) return current;
    context->pushOperation(op);
    // Reported after the push, and only for locally made changes of size, bold or italic; colour
    // and underline are not reported here.
    if (text && m_eventSource == EVENT_SOURCE_LOCAL &&
        (kind == UPDATE_FONT_SIZE || kind == UPDATE_FONT_BOLD || kind == UPDATE_FONT_ITALIC))
        text->onShapeChanged(3, true, context->getContextId().c_str());
    return current;
}

State* UpdateShapeFrameState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* shapes = eventOf<ShapeEvent>(*this, event);
    if (!context || !shapes || shapes->getEventType() != 8001) return current;
    BrushLog::w("", " UpdateShapeFrameState::triggerEvent sessionType = %d", shapes->getSessionType());
    if (shapes->getSessionType() != SESSION_END) return current;
    auto* selecting = dynamic_cast<SelectingState*>(m_pool ? m_pool->getState(SelectingState::NAME) : nullptr);
    if (!selecting) return current;
    // That participant is still dragging on this view: his own frame comes when he lets go.
    if (selecting->isPressShapeOrAnchorStae()) {
        BrushLog::e("", " UpdateShapeFrameState::triggerEvent current state = %s",
                    selecting->getCurrentState()->getName().c_str());
        return current;
    }
    BVector<ShapeFrame> frames = shapes->getShapes();
    updateFrame(context, frames);
    return current;
}

// Positions in a frame are fractions of the canvas: a start x of 0.25 on a canvas 1600 wide lands
// at 400.
void UpdateShapeFrameState::updateFrame(BrushContext* context, BVector<ShapeFrame>& frames)
{
    BrushCanvas* canvas = context->getScene()->getCanvas();
    const float w = canvas->getCanvasWidth(), h = canvas->getCanvasHeight();
    const bool peer = context != context->getLocalContext();
    for (int i = 0; i < frames.size(); ++i) {
        ShapeFrame& frame = frames[static_cast<unsigned>(i)];
        auto shape = std::dynamic_pointer_cast<Shape2D>(context->getScene()->findShape(frame.getShapeId()));
        if (shape && shape->getEnableChange()) {
            // rotate() takes the turn still missing, not the final angle: a frame at 90 for a
            // shape at 30 gives 60. Differences up to 0.0001 are skipped as rounding.
            const double delta = static_cast<double>(frame.getDegree()) - shape->getRotate();
            if (std::fabs(delta) > 0.0001) {
                shape->rotate(static_cast<float>(delta));
                shape->updateAnchors();
            }
            const Point start(frame.getStartX() * w, frame.getStartY() * h);
            const Point end(frame.getEndX() * w, frame.getEndY() * h);
            // Begin and end must stay paired around the whole resize, including the fallback move,
            // and both depend on the same peer flag.
            if (peer) shape->resetMinDistanceBegin(1.0f);
            shape->beforeModify(9);
            shape->setBounds(start, end);
            shape->updateAnchors();
            // Asked once: a refusal has already put the old frame back, so a second asking
            // always passed and the refused frame never fell back to a move.
            if (!shape->afterModify(9, true)) {
                // The refused size is given up but the position is kept: with the start at (400,
                // 300) and the anchor at (380, 290), the shape moves by (20, 10).
                const Point topLeft = shape->getAnchorPoint(5);
                shape->move(start.x - topLeft.x, start.y - topLeft.y);
            }
            if (peer) shape->resetMinDistanceEnd();
            shape->rebuild();
        }
        // Outside the test above, so nested frames are applied even when the outer shape is absent
        // or doesn't allow changes.
        if (frame.getShapes().size() > 0) updateFrame(context, frame.getShapes());
    }
}

}  // namespace Brush2
