#include "brush2/sm/states/line/LineStates.h"

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/creation/StrokeOperations.h"
#include "brush2/shape/StrokeShapes.h"
#include "common/JsonUtils.h"
#include "icore/BrushLog.h"

namespace Brush2 {

State* StraightLineState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    if (!event || !context) return this;
    const int code = event->getEventType();
    if (code == 1003) {
        m_returnState = current;
        return this;
    }
    if (code < 2001 || code > 2998 || code == 2004) return this;
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion) {
        BrushLog::w(NAME, "StraightLineState::triggerEvent ignored event %d of another kind", code);
        return this;
    }
    const PointF point{motion->getX(), motion->getY(), 0};
    const std::string key = std::string(motion->getContextId()) + "_" + std::to_string(motion->getPointId());
    auto& frames = motion->getShape();
    if (code == 2001) {
        if (m_eventSource != EVENT_SOURCE_LOCAL && frames.size() > 0 &&
            context->getScene()->findShape(frames[0].getShapeId())) {
            BrushLog::w(NAME, "StraightLineState::triggerEvent refused down, shapeId = %s exists",
                        frames[0].getShapeId());
            return this;
        }
        auto op = std::make_shared<DrawStraightLineOperation>(context);
        context->pushOperation(std::make_shared<OperationGroup>(context, op));
        auto line = std::dynamic_pointer_cast<StraightLineShape>(op->getShape());
        if (line) {
            // The release of the line running under this key went elsewhere (a tool chosen
            // mid-drag): it ends as drawn, or it would stay open for good, on every board.
            if (auto earlier = m_straightLineShapes.find(key); earlier != m_straightLineShapes.end())
                if (auto open = earlier->second.lock()) open->finish();
            m_straightLineShapes[key] = line;
            line->moveTo(point);
            if (m_eventSource == EVENT_SOURCE_LOCAL)
                motion->addShape(ShapeFrame(line->getShapeId().c_str()));
            else if (frames.size() > 0)
                line->setShapeId(frames[0].getShapeId());
        }
        return this;
    }
    auto it = m_straightLineShapes.find(key);
    // Begun on another page: the line ends as it was at the turn (left open, it would be drawn
    // live and saved unfinished for good), and the rest of the drag moves nothing there or here.
    if (it != m_straightLineShapes.end()) {
        auto line = it->second.lock();
        if (!line || line->getContext() != context) {
            if (line) line->finish();
            m_straightLineShapes.erase(it);
            it = m_straightLineShapes.end();
        }
    }
    if (code == 2002) {
        if (it != m_straightLineShapes.end())
            if (auto line = it->second.lock()) line->moveTo(point);
        return this;
    }
    if (code == 2003) {
        if (it != m_straightLineShapes.end()) {
            if (auto line = it->second.lock()) line->up(point);
            m_straightLineShapes.erase(it);
        }
        return m_returnState;
    }
    return this;
}

void StraightLineState::leftFor(BrushContext*, State*)
{
    // A line whose release went to the tool chosen meanwhile ends as drawn, also when this tool
    // is never pressed again: left open, it was drawn live and saved unfinished for good. The
    // peers leave the tool on the same event.
    for (auto& [key, weak] : m_straightLineShapes)
        if (auto line = weak.lock()) line->finish();
    m_straightLineShapes.clear();
}

State* ArcLineState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = dynamic_cast<ToolEvent*>(event);
    if (!tool || tool->getEventType() != 1055 || !context) return current;
    JsonUtils::Document doc;
    JsonUtils::strToJson(tool->getAdditional(), doc);
    static const char* names[] = {"x", "y", "w", "h", "start_angle", "sweep_angle"};
    float v[6] = {};
    bool ok = doc.IsObject();
    for (int i = 0; ok && i < 6; ++i) {
        auto m = doc.FindMember(names[i]);
        // A peer's text: every member must be a finite number.
        ok = m != doc.MemberEnd() && m->value.IsNumber() && std::isfinite(m->value.GetDouble());
        if (ok) v[i] = static_cast<float>(m->value.GetDouble());
    }
    if (!ok) {
        BrushLog::e(NAME, "ArcLineState::triggerEvent json error");
        return current;
    }
    BrushCanvas* canvas = context->getScene()->getCanvas();
    const Point centre(v[0] * canvas->getCanvasWidth(), v[1] * canvas->getCanvasHeight());
    context->pushOperation(std::make_shared<DrawArcLineOperation>(context, centre, v[2], v[3], v[4], v[5]));
    return current;
}

}  // namespace Brush2
