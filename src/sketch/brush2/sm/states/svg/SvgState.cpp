#include "brush2/sm/states/svg/SvgState.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/anchor/MoveAnchorOperation.h"
#include "brush2/operation/creation/ShapeOperations.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/sm/states/LivePages.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

namespace {
constexpr float kAnchorWidth = 32.0f * 32.0f;
}

SvgState::~SvgState()
{
    delete m_downEvent;
}

void SvgState::clearPress()
{
    m_group.reset();
    m_shape.reset();
    delete m_downEvent;
    m_downEvent = nullptr;
}

void SvgState::newSvgShape(BrushContext* context, Point point)
{
    std::shared_ptr<DrawSvgOperation> op =
        m_svgContent.empty() ? std::make_shared<DrawSvgOperation>(context, point, DrawSvgOperation::Folder{m_svgPath})
                             : std::make_shared<DrawSvgOperation>(context, point, m_svgContent);
    m_group = std::make_shared<OperationGroup>(context, op);
    m_pageId = context->getScene()->getSceneId();
    m_contextId = context->getContextId();
    context->pushOperation(m_group);
    m_shape = op->getShape();
    if (m_shape) m_shape->setIsCreating(true);
}

void SvgState::moveSvgShape(BrushContext* context, Point point)
{
    if (m_shape && m_group) m_group->appendOperation(std::make_shared<MoveAnchorOperation>(context, m_shape, point));
}

void SvgState::updateSvgShapeId(const std::string& id)
{
    if (m_shape && dynamic_cast<SvgShape*>(m_shape.get())) m_shape->updateShapeId(id);
}

void SvgState::keepShape(BrushContext* context)
{
    if (!m_shape) return;
    const char* uuid = context->getContextId().c_str();
    m_shape->onShapeChanged(5, true, uuid);
    context->getSelectionManager()->unselectedShapes(m_shape, uuid, true);
    m_shape->setIsChanging(false);
    m_shape->setIsCreating(false);
}

bool SvgState::pressedElsewhere(BrushContext* context) const
{
    return m_group && !sameContext(context, m_group->getContext(), m_pageId);
}

BrushContext* SvgState::pressContext(BrushContext* context) const
{
    return m_group ? liveContext(context, m_group->getContext(), m_pageId, m_contextId) : nullptr;
}

void SvgState::inState(BrushContext* context, Event* event, bool notify)
{
    State::inState(context, event, notify);
    // Chosen again (not resumed after a one-shot command) while a press is open: its release went
    // to the tool chosen meanwhile, so no release will close it and every later press would be
    // ignored. The shape made so far stays, as a release would keep it; peers do the same on the
    // same command.
    if (notify && m_downEvent && context) {
        if (BrushContext* owner = pressContext(context)) keepShape(owner);
        clearPress();
    }
}

void SvgState::leftFor(BrushContext* context, State*)
{
    // The tool left for good while a press is open (its release went to the tool chosen): the
    // shape made so far is kept as a release would keep it, though the SVG tool is never chosen
    // again. Left open, it stayed selected and marked as being made. Peers leave on the same event.
    if (!m_downEvent || !context) return;
    if (BrushContext* owner = pressContext(context)) keepShape(owner);
    clearPress();
}

bool SvgState::isMouseMoved(BrushContext* context, float x, float y)
{
    if (!m_downEvent) return false;
    BrushCanvas* canvas = context->getScene()->getCanvas();
    float ax = x, ay = y, bx = m_downEvent->getX(), by = m_downEvent->getY();
    canvas->canvasToView(x, y, &ax, &ay);
    canvas->canvasToView(m_downEvent->getX(), m_downEvent->getY(), &bx, &by);
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by) > kAnchorWidth;
}

State* SvgState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    CreationState::triggerEvent(context, current, event);
    if (!context || !event) return this;
    const int code = event->getEventType();
    if (code == 1010) {
        auto* tool = eventOf<ToolEvent>(*this, event);
        if (!tool) return this;
        const char* content = tool->getAdditional();
        if (content && *content) {
            m_svgContent = content;
            m_svgPath.clear();
            // The size only: a description may be large and is the user's content.
            BrushLog::w("", "SvgState::triggerEvent TOOL_SVG svgContentSize = %d",
                        static_cast<int>(m_svgContent.size()));
        } else {
            m_svgContent.clear();
            m_svgPath = tool->getAdditional2() ? tool->getAdditional2() : "";
            BrushLog::w("", "SvgState::triggerEvent TOOL_SVG svgPath = %s", m_svgPath.c_str());
        }
        return this;
    }
    if (code <= 2000 || code >= 2999) return this;
    auto* motion = eventOf<MotionEvent>(*this, event);
    if (!motion) return this;
    const Point point(motion->getX(), motion->getY());
    BVector<ShapeFrame>& frames = motion->getShape();
    const bool replayed = frames.size() > 0;
    Scene* page = context->getScene();
    const char* uuid = context->getContextId().c_str();
    if (code == 2001) {
        if (m_downEvent) return this;
        if (replayed && m_eventSource != EVENT_SOURCE_LOCAL && page->findShape(frames[0].getShapeId())) {
            BrushLog::e(NAME, "SvgState::triggerEvent refused shape: shapeId = %s exists", frames[0].getShapeId());
            return this;
        }
        m_downEvent = new MotionEvent(*motion);
        newSvgShape(context, point);
        if (replayed)
            updateSvgShapeId(frames[0].getShapeId());
        else if (m_shape)
            motion->addShape(ShapeFrame(m_shape->getShapeId().c_str()));
        BrushLog::w(NAME, "SvgState::triggerEvent MOTION_DOWN (%.4f, %.4f), shapeId = %s eventSource = %d, uuid = %s",
                    point.x, point.y, frames.size() > 0 ? frames[0].getShapeId() : "", m_eventSource, uuid);
        // Nothing was made: no release will close this press, so the tool must not stay locked.
        if (!m_shape) clearPress();
        return this;
    }
    BrushCanvas* canvas = page->getCanvas();
    const float w = canvas->getCanvasWidth(), h = canvas->getCanvasHeight();
    if (code == 2002) {
        // Pressed on another page: the rest of the drag sizes nothing, there or here.
        if (pressedElsewhere(context)) return this;
        if (replayed) {
            const ShapeFrame& f = frames[0];
            if (!m_shape || m_shape->getShapeId() != f.getShapeId()) m_shape = page->findShape(f.getShapeId());
            if (!m_shape) return this;
            if (f.getDegree() > 0) m_shape->rotate(f.getDegree() - m_shape->getRotate());
            m_shape->setBounds(Point(f.getStartX() * w, f.getStartY() * h), Point(f.getEndX() * w, f.getEndY() * h));
            m_shape->updateAnchors();
            m_shape->rebuild();
        } else if (m_shape && m_downEvent && motion->getPointId() == m_downEvent->getPointId()) {
            moveSvgShape(context, point);
            Point a, b;
            m_shape->getBounds(&a, &b);
            ShapeFrame f(m_shape->getShapeId().c_str());
            f.setStartX(a.x / w);
            f.setStartY(a.y / h);
            f.setEndX(b.x / w);
            f.setEndY(b.y / h);
            f.setDegree(m_shape->getRotate());
            motion->addShape(f);
        }
        return this;
    }
    if (code == 2003) {
        const bool samePointer = m_downEvent && motion->getPointId() == m_downEvent->getPointId();
        if (!replayed && m_shape && samePointer) {
            ShapeFrame f(m_shape->getShapeId().c_str());
            f.setRevert(!isMouseMoved(context, point.x, point.y));
            motion->addShape(f);
        }
        if (frames.size() > 0 && samePointer) {
            BrushLog::w(NAME, "SvgState::triggerEvent MOTION_UP   (%.4f, %.4f), shapeId = %s eventSource = %d, uuid = %s",
                        point.x, point.y, frames[0].getShapeId(), m_eventSource, uuid);
            const ShapeFrame& f = frames[0];
            // Pressed on another page: ended there while that page is there (the shape and the
            // undo step are that page's), and nowhere once it is gone with them.
            BrushContext* owner = context;
            if (pressedElsewhere(context))
                owner = pressContext(context);
            else if (!m_shape || m_shape->getShapeId() != f.getShapeId())
                m_shape = page->findShape(f.getShapeId());
            if (!owner) {
                BrushLog::w(NAME, "SvgState::triggerEvent the page of the press is gone");
            } else if (f.getRevert()) {
                BrushLog::w(NAME, "SvgState::triggerEvent revertOperation");
                if (m_group) owner->revertOperation(m_group);
            } else {
                keepShape(owner);
            }
            clearPress();
        }
    }
    return this;
}

}  // namespace Brush2
