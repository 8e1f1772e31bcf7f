/*
 * Turns tool and motion events into freehand strokes, one per context and pointer. A down builds
 * an operation through the virtual createOperation, keeps it in m_drawLineOperations and pushes it
 * to the context; moves and the up find it again by key and append points. A stroke whose up never
 * arrives is closed by the next down of its pointer or when the tool is left. The derived tools
 * change only the kind of operation and, for two of them, reserve z-order levels on entry that
 * createOperation later hands to each stroke.
 */
#include "brush2/sm/states/freeline/FreeLineState.h"

#include "BrushState.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "brush2/operation/creation/StrokeOperations.h"
#include "brush2/shape/LineShape.h"
#include "icore/BrushLog.h"

namespace Brush2 {

FreeLineState::FreeLineState(StatePool* pool, const std::string& contextId) : State(pool)
{
    // The state gets an entry event of type 1002, the code triggerEvent takes for a tool change,
    // before a real event has arrived.
    ToolEvent tool(EventType(1002), 0, 0, 0, 0, "", nullptr);
    tool.setContextId(contextId.c_str());
    setInStateEvent(&tool);
}

BrushMouseHitCallback* FreeLineState::localCursor(BrushContext* context) const
{
    // Null is an ordinary answer here, given for peers' and restored events and for a scene
    // without a view, so callers test the pointer and skip the feedback.
    if (m_eventSource != EVENT_SOURCE_LOCAL || !context || !context->getScene()) return nullptr;
    SceneCallback* view = context->getScene()->getSceneCallback();
    BrushMouseHitCallback* cursor = view ? view->getBrushMouseHitCallback() : nullptr;
    return cursor && cursor->enable() ? cursor : nullptr;
}

void FreeLineState::outState(BrushContext* context, Event* event)
{
    State::outState(context, event);
    // Moves may have left the line cursor showing, so leaving the tool takes it back.
    if (BrushMouseHitCallback* cursor = localCursor(context)) cursor->mouseOutLineShape();
}

void FreeLineState::endCutOff(BrushContext* context, const std::shared_ptr<DrawLineOperation>& open)
{
    auto* line = dynamic_cast<LineShape*>(open->getShape().get());
    // The last point is appended again with the finishing flag, as an up would do: a stroke that
    // stood at (5, 7) ends with (5, 7), true. A stroke without points has nothing to repeat and is
    // left alone. Callers remove the map entry themselves.
    if (open->getContext() == context && line && !line->getPoints()->empty())
        open->appendPoint(line->getPoints()->back(), true);
}

void FreeLineState::leftFor(BrushContext* context, State*)
{
    // Strokes whose release went to the tool chosen meanwhile end as drawn, also when this pen is
    // never pressed again (left open, they were drawn live and saved unfinished); the peers leave
    // the tool on the same event.
    std::map<std::string, std::shared_ptr<DrawLineOperation>> open;
    // The swap empties the member before the first stroke is ended, so no key outlives the tool
    // change.
    open.swap(m_drawLineOperations);
    for (const auto& [key, op] : open) endCutOff(context, op);
}

bool FreeLineState::serialize(BrushProto::State& out)
{
    State::serialize(out);
    out.MutableExtension(BrushProto::freelineState)->set_linetype(m_lineType);
    return true;
}

bool FreeLineState::deserialize(BrushContext* context, const BrushProto::State& in)
{
    State::deserialize(context, in);
    // A saved state without the extension leaves the current line type as it is.
    if (in.HasExtension(BrushProto::freelineState)) {
        const int type = in.GetExtension(BrushProto::freelineState).linetype();
        // LINE_PEN = 5 is the last known type, so 5 is kept while 6 becomes LINE_NORMAL.
        m_lineType = type >= 6 ? LINE_NORMAL : type;
    }
    return true;
}

State* FreeLineState::triggerEvent(BrushContext* context, State*, Event* event)
{
    // Every path returns this: the pen never chooses its own successor.
    if (!event) return this;
    const int code = event->getEventType();
    // Handled ahead of the context check, so the line type can change without a context. The new
    // type counts from the next down, when createOperation reads it.
    if (code == 1002) {
        auto* tool = dynamic_cast<ToolEvent*>(event);
        if (!tool) {
            m_lineType = LINE_NORMAL;
            return this;
        }
        const int v = tool->getIntData1();
        if (v >= 0 && v <= 5) {
            m_lineType = v;
        } else {
            m_lineType = LINE_NORMAL;
            BrushLog::e(NAME, "FreeLineState::triggerEvent error lineType = %d, recover LINE_NORMAL", v);
        }
        return this;
    }
    if (code < 2001 || code > 2998 || !context) return this;
    // The cursor is updated before 2004 returns, since that event does nothing else here.
    if (BrushMouseHitCallback* cursor = localCursor(context)) {
        if (m_useLineCursor)
            cursor->mouseInLineShape();
        else
            cursor->mouseOutLineShape();
    }
    if (code == 2004) return this;
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion) {
        BrushLog::e(NAME, "FreeLineState::triggerEvent event error, is not MotionEvent eventType = %d", code);
        return this;
    }
    PointF point{motion->getX(), motion->getY(), motion->getDt()};
    // Context "a" with pointer 1 gives "a_1". Down, move and up must build the same key, and
    // several pointers can draw at once.
    const std::string key = std::string(motion->getContextId()) + "_" + std::to_string(motion->getPointId());
    auto& frames = motion->getShape();
    if (code == 2001) {
        // The release of the stroke running under this pointer went to another tool (one chosen
        // mid-drag): it ends where it stood, or it would stay open for good, on every board. One
        // begun on another page is that page's and is only forgotten.
        if (auto earlier = m_drawLineOperations.find(key); earlier != m_drawLineOperations.end()) {
            // The copy keeps the operation alive, because the erase invalidates the iterator.
            std::shared_ptr<DrawLineOperation> open = earlier->second;
            m_drawLineOperations.erase(earlier);
            endCutOff(context, open);
        }
        // A received down names its stroke; an id the page already holds would put a second
        // shape under one id, and later moves would extend whichever comes first.
        if (!(frames.size() == 0) && context->getScene()->findShape(frames[0].getShapeId())) {
            BrushLog::w(NAME, "FreeLineState::triggerEvent refused down, shapeId = %s exists",
                        frames[0].getShapeId());
            return this;
        }
        std::shared_ptr<DrawLineOperation> op = createOperation(context, point);
        // Nothing has been stored or pushed yet, so a failed creation leaves no trace of this
        // down.
        if (!op || !op->getShape()) return this;
        // The id goes one way or the other: a named down gives its id to the shape, an unnamed one
        // receives the shape's id. Both agree before the operation is pushed.
        if (!(frames.size() == 0)) {
            op->getShape()->setShapeId(frames[0].getShapeId());
        } else {
            motion->addShape(ShapeFrame(op->getShape()->getShapeId().c_str()));
        }
        m_drawLineOperations[key] = op;
        context->pushOperation(op);
        BrushLog::w(
            NAME,
            "FreeLineState::triggerEvent MOTION_DOWN (%.4f, %.4f), eventSource = %d, key = %s shapeId = %s",
            point.x, point.y, m_eventSource, key.c_str(), (frames.size() == 0) ? "" : frames[0].getShapeId());
        return this;
    }
    if (code == 2002) {
        // A null result means no stroke belongs to this move, which is then ignored.
        if (std::shared_ptr<DrawLineOperation> op = getDrawLineOperation(context, key, motion)) {
            op->appendPoint(point, false);
            if ((frames.size() == 0)) {
                motion->addShape(ShapeFrame(op->getShape()->getShapeId().c_str()));
            }
        }
        return this;
    }
    if (code == 2003) {
        BrushLog::w(NAME, "FreeLineState::triggerEvent MOTION_UP   (%.4f, %.4f), eventSource = %d, key = %s",
                    point.x, point.y, m_eventSource, key.c_str());
        if (std::shared_ptr<DrawLineOperation> op = getDrawLineOperation(context, key, motion)) {
            // The up adds its own position as the final point; true ends the stroke.
            op->appendPoint(point, true);
            if ((frames.size() == 0)) {
                motion->addShape(ShapeFrame(op->getShape()->getShapeId().c_str()));
            }
            if (auto* line = dynamic_cast<LineShape*>(op->getShape().get()))
                BrushLog::w(NAME, "FreeLineState::triggerEvent lineShape point count = %d, shapeId = %s",
                            static_cast<int>(line->getPoints()->size()), line->getShapeId().c_str());
        }
        // Runs also when no stroke was found, where erasing a missing key does nothing. It removes
        // an entry that getDrawLineOperation has just added too.
        m_drawLineOperations.erase(key);
    }
    return this;
}

std::shared_ptr<DrawLineOperation> FreeLineState::getDrawLineOperation(BrushContext* context,
                                                                       const std::string& key,
                                                                       MotionEvent* event)
{
    auto it = m_drawLineOperations.find(key);
    if (it != m_drawLineOperations.end()) {
        // A stroke begun on another page stays there: that page may be gone, and its canvas is not
        // this event's. Only the address is compared.
        if (it->second->getContext() == context) return it->second;
        // After dropping the stale entry the search goes on, so the event's frame may still bind
        // the key to a stroke of this page.
        m_drawLineOperations.erase(it);
    }
    auto& frames = event->getShape();
    if ((frames.size() == 0)) return nullptr;
    std::shared_ptr<Shape> shape = context->getScene()->findShape(frames[0].getShapeId());
    // Only a stroke of the same participant: a frame may name anybody's shape.
    if (!shape || !dynamic_cast<LineShape*>(shape.get()) || !shape->getContext() ||
        shape->getContext()->getContextId() != context->getContextId())
        return nullptr;
    // Wraps the existing shape without pushing a new operation to the context; stored under the
    // key, it spares later moves the search.
    auto op = std::make_shared<DrawLineOperation>(context, shape);
    m_drawLineOperations[key] = op;
    return op;
}

std::shared_ptr<DrawLineOperation> FreeLineState::createOperation(BrushContext* context, PointF& point)
{
    // Relies on the art types being contiguous: 1 to 4 share one operation that is told the type,
    // 5 takes the pen operation, and 0 falls through to the plain line.
    if (m_lineType >= LINE_ART_PEN && m_lineType <= LINE_ART_C2H4)
        return std::make_shared<DrawArtLineOperation>(context, point, m_lineType);
    if (m_lineType == LINE_PEN) return std::make_shared<DrawPenLineOperation>(context, point);
    return std::make_shared<DrawFreeLineOperation>(context, point);
}

std::shared_ptr<DrawLineOperation> FillLineState::createOperation(BrushContext* context, PointF& point)
{
    return std::make_shared<DrawFillLineOperation>(context, point);
}

std::shared_ptr<DrawLineOperation> SmileLineState::createOperation(BrushContext* context, PointF& point)
{
    return std::make_shared<DrawSmileLineOperation>(context, point);
}

void DazzlingLineState::inState(BrushContext* context, Event* event, bool notify)
{
    FreeLineState::inState(context, event, notify);
    // Without a context the base entry still runs, but the levels keep their earlier values.
    if (!context) return;
    effects::ZOrderManager* z = context->getScene()->getZOrderManager();
    m_lineZOrder = z->requestLevel(effects::LEVEL_BRUSH);
    m_effectZOrder = z->requestLevel(effects::LEVEL_BRUSH);
}

std::shared_ptr<DrawLineOperation> DazzlingLineState::createOperation(BrushContext* context, PointF& point)
{
    // Restored strokes show no effect. Others show it only if the tool was entered on the scene
    // now in view: entered on scene 3 while 5 is shown gives false, as does having no view.
    // Without an entry event it stays true.
    bool showEffect = m_eventSource != EVENT_SOURCE_RESTORE;
    if (m_inStateEvent && showEffect) {
        auto* view = dynamic_cast<BrushView*>(context->getScene()->getBrushView());
        Scene* shown = view ? view->getCurScene() : nullptr;
        showEffect = shown && m_inStateEvent->getSceneId() == shown->getSceneId();
    }
    return std::make_shared<DrawDazzlingLineOperation>(context, point, m_lineZOrder, m_effectZOrder,
                                                       showEffect);
}

void MagicLineState::createZOrder(BrushContext* context, bool force)
{
    if (!context) return;
    Scene* page = context->getScene();
    // The optional is empty at first and equals no id, so the first call always goes on. Later
    // unforced calls on the same page keep the pair.
    if (!force && m_zOrderSceneId == page->getSceneId()) return;
    effects::ZOrderManager* z = page->getZOrderManager();
    // The effect level was requested last, so it matches the current brush level until something
    // else requests one. With a pair 4 and 5, a level of 5 keeps them and 6 brings a new pair.
    if (m_effectZOrder != z->getLevel(effects::LEVEL_BRUSH)) {
        m_lineZOrder = z->requestLevel(effects::LEVEL_BRUSH);
        m_effectZOrder = z->requestLevel(effects::LEVEL_BRUSH);
    }
    m_zOrderSceneId = page->getSceneId();
}

void MagicLineState::inState(BrushContext* context, Event* event, bool notify)
{
    FreeLineState::inState(context, event, notify);
    // Forced, so re-entering on the same page checks again whether the pair is still the newest.
    createZOrder(context, true);
}

std::shared_ptr<DrawLineOperation> MagicLineState::createOperation(BrushContext* context, PointF& point)
{
    // Catches a page change since entry, before the levels are handed to the stroke.
    createZOrder(context, false);
    return std::make_shared<DrawMagicLineOperation>(context, point, m_lineZOrder, m_effectZOrder,
                                                    m_eventSource != EVENT_SOURCE_RESTORE);
}

}  // namespace Brush2
