/*
 * Turns canvas commands into operations on the page, and pointer gestures into such commands. The
 * command states read a tool event, check its code, push one operation and return `current`, so
 * the tool in use stays. The drag state remembers where pointers went down and where they are now,
 * in view coordinates, and builds tool events of its own: codes 6022 to 6024 for previews, 1012 to
 * 1014 for final steps. It runs them through the move, zoom and rotate states found by name in the
 * pool, and sends just the final ones.
 */
#include "brush2/sm/states/canvas/CanvasStates.h"

#include <cmath>
#include <memory>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/operation/canvas/CanvasOperations.h"
#include "brush2/sm/states/StateEvents.h"
#include "icore/BrushLog.h"

namespace Brush2 {

// getName is virtual, so the log line for a refused event carries the name of the derived state.
ToolEvent* CanvasCommandState::toolOf(Event* event)
{
    return eventOf<ToolEvent>(*this, event);
}

// 1012 is the final move, 6022 its preview; both carry the distance as a share of the view. With a
// view 800 wide, 2500 becomes 2500 / 10000 * 800 = 200.
State* CanvasMoveState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    ToolEvent* tool = toolOf(event);
    const int code = tool ? tool->getEventType() : 0;
    // A missing tool event gives code 0, which matches neither code, so past this line tool is not
    // null.
    if (!context || (code != 1012 && code != 6022)) return current;
    Scene* page = context->getScene();
    const float moveX = tool->getIntData1() / 10000.0f * page->getViewWidth();
    const float moveY = tool->getIntData2() / 10000.0f * page->getViewHeight();
    context->pushOperation(std::make_shared<CanvasMoveOperation>(context, moveX, moveY, code == 6022));
    return current;
}

State* CanvasZoomState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    ToolEvent* tool = toolOf(event);
    const int code = tool ? tool->getEventType() : 0;
    if (!context || (code != 1013 && code != 6023)) return current;
    const float sx = tool->getFloatData1(), sy = tool->getFloatData2();
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0) {
        BrushLog::w(NAME, "CanvasZoomState::triggerEvent refused scale (%f, %f)", sx, sy);
        return current;
    }
    // The anchor stays a fraction of the view (5000 gives 0.5), unlike the move above, which is
    // turned into a length.
    context->pushOperation(std::make_shared<CanvasZoomOperation>(
        context, sx, sy, tool->getIntData1() / 10000.0f, tool->getIntData2() / 10000.0f, code == 6023));
    return current;
}

State* CanvasRotateState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    ToolEvent* tool = toolOf(event);
    const int code = tool ? tool->getEventType() : 0;
    if (!context || !tool) return current;
    const float ax = tool->getIntData1() / 10000.0f, ay = tool->getIntData2() / 10000.0f;
    // 6015 ignores the anchor in its event and turns about 0.5, 0.5; the other two codes use the
    // anchor they bring.
    if (code == 1014 || code == 6024)
        context->pushOperation(std::make_shared<CanvasRotateOperation>(context, tool->getFloatData1(), ax, ay,
                                                                       true, code == 6024, true));
    else if (code == 6015)
        context->pushOperation(std::make_shared<CanvasRotateOperation>(context, tool->getFloatData1(), 0.5f,
                                                                       0.5f, true, false, false));
    return current;
}

State* CanvasAlignState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    ToolEvent* tool = toolOf(event);
    if (context && tool && tool->getEventType() == 1036)
        context->pushOperation(std::make_shared<CanvasAlignOperation>(context, tool->getIntData1()));
    return current;
}

State* ResizeState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    ToolEvent* tool = toolOf(event);
    if (context && tool && tool->getEventType() == 1011)
        context->pushOperation(
            std::make_shared<ResizeOperation>(context, tool->getIntData1(), tool->getFloatData1()));
    return current;
}

State* CanvasSetState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = dynamic_cast<ToolEvent*>(event);
    if (!tool || tool->getEventType() != 1065 || !context) return current;
    const int rows = tool->getIntData1(), columns = tool->getIntData2();
    // The index arrives as a float and the cast cuts off decimals, so 0.1 is added first: 2.95
    // becomes 3.05 and then 3. The range is tested before the cast because converting a float that
    // does not fit an int is undefined; such values give 0.
    const float f1 = tool->getFloatData1() + 0.1f;
    const int showIndex = std::isfinite(f1) && f1 > -2e9f && f1 < 2e9f ? static_cast<int>(f1) : 0;
    // Every later move and zoom divides by the counts; a peer can send anything.
    if (rows < 1 || columns < 1) {
        BrushLog::w("", "CanvasSetState::triggerEvent refused canvas size = %d * %d", rows, columns);
        return current;
    }
    if (auto* view = dynamic_cast<BrushView*>(context->getScene()->getBrushView()))
        view->setCanvasScreen(rows, columns, showIndex);
    BrushLog::w("", "CanvasSetState::triggerEvent canvas size = %d * %d, current show index = %d", rows,
                columns, showIndex);
    return current;
}

namespace {
const char* yes(bool b)
{
    return b ? "true" : "false";
}
float distance(const PointF* a, const PointF* b)
{
    return std::hypot(a->x - b->x, a->y - b->y);
}
// Angle of the line from q to p, between -180 and 180. A difference of two of them can be a full
// turn off: from 179 to -179 gives -358, the same direction as 2.
float degrees(const PointF* p, const PointF* q)
{
    return static_cast<float>(std::atan2(p->y - q->y, p->x - q->x) * 180.0 / M_PI);
}
}  // namespace

// The position matters as well as the presence: the gesture is steered by the pointers at 0 and 1.
int CanvasDragState::getIndex(std::vector<IdPoint>& points, int pointId)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].pointId == pointId) return static_cast<int>(i);
    return -1;
}

// A known pointer is updated in place and a new one goes to the end, so the order of arrival is
// kept.
void CanvasDragState::savePoint(std::vector<IdPoint>& points, IdPoint* point)
{
    const int i = getIndex(points, point->pointId);
    if (i >= 0)
        points[i].setValue(point->x, point->y);
    else
        points.push_back(*point);
}

// Looks the pointer up in each list separately. Erasing moves later pointers forward, so with
// three down, lifting the first makes the other two the steering pair.
void CanvasDragState::delPoint(int pointId)
{
    if (int i = getIndex(m_downPoints, pointId); i >= 0) m_downPoints.erase(m_downPoints.begin() + i);
    if (int i = getIndex(m_currentPoints, pointId); i >= 0)
        m_currentPoints.erase(m_currentPoints.begin() + i);
}

State* CanvasDragState::triggerEvent(BrushContext* context, State*, Event* event)
{
    if (!event || !context) return this;
    const int code = event->getEventType();
    if (code == 1064) {
        endSteps(context);  // under the switches it was made with
        if (auto* tool = dynamic_cast<ToolEvent*>(event)) {
            // Each bit is one switch: 0x101 allows horizontal pan and zoom but neither vertical
            // pan nor rotation. An event of another kind leaves the switches alone, yet the
            // gesture is still dropped below.
            const int bits = tool->getIntData1();
            m_enableTranslateX = bits & 0x1;
            m_enableTranslateY = bits & 0x2;
            m_enableScale = bits & 0x100;
            m_enableRotate = bits & 0x10000;
            BrushLog::w(NAME,
                        "CanvasDragState::triggerEvent enableTranslateX = %s, enableTranslateY = %s, "
                        "enableScale = %s",
                        yes(m_enableTranslateX), yes(m_enableTranslateY), yes(m_enableScale));
            BrushCanvas* canvas = context->getScene()->getCanvas();
            BrushLog::w(NAME, "CanvasDragState::triggerEvent canvas:(%.2f, %.2f), view:(%.2f, %.2f)",
                        canvas->getCanvasWidth(), canvas->getCanvasHeight(), canvas->getViewWidth(),
                        canvas->getViewHeight());
        }
        m_hasPendingMove = false;
        m_lastMoveX = m_lastMoveY = 0;
        // Pointers still down are forgotten here; their next moves find no start point and do
        // nothing until they are pressed again.
        m_downPoints.clear();
        m_currentPoints.clear();
        return this;
    }
    if (code < 2001 || code > 2998 || code == 2004) return this;
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion) {
        BrushLog::w(NAME, "CanvasDragState::triggerEvent ignored event %d of another kind", code);
        return this;
    }
    motion->setIsSend(false);
    // A drag replayed from a history or a project, or another participant's, already carries its
    // result in the recorded canvas steps (1012-1014); acting it out again would move twice.
    if (m_eventSource != EVENT_SOURCE_LOCAL) return this;
    // Steps are sent as shares of the view size, so the gesture is measured in view coordinates,
    // not in the canvas coordinates of the event.
    float vx = 0, vy = 0;
    context->getScene()->getCanvas()->canvasToView(motion->getX(), motion->getY(), &vx, &vy);
    IdPoint point(motion->getPointId(), vx, vy);
    if (code == 2001 || code == 2003)
        BrushLog::w(NAME, "CanvasDragState::triggerEvent %s, motionEvent:(%.2f, %.2f)",
                    code == 2001 ? "MOTION_DOWN" : "MOTION_UP  ", motion->getX(), motion->getY());
    // Runs before the point lists are updated: `point` stands for the pointer that moved, the
    // lists give the other one. A third pointer is stored but steers nothing.
    if (code == 2002 || code == 2003) {
        const int i = getIndex(m_downPoints, point.pointId);
        if (i == 0 || i == 1) {
            if (m_downPoints.size() == 1) {
                // After a two-pointer gesture the pointer left over does not pan; that needs a new
                // first press.
                if (!m_wasMultiFinger) doSingleFinger(context, &m_downPoints[0], &point, code == 2003);
            } else if (m_currentPoints.size() >= 2) {
                IdPoint* now0 = i == 0 ? &point : &m_currentPoints[0];
                IdPoint* now1 = i == 1 ? &point : &m_currentPoints[1];
                // The release is final only with exactly two pointers down; with three it still
                // counts as a preview.
                doMultiFingered(context, &m_downPoints[0], &m_downPoints[1], now0, now1,
                                code == 2003 && m_downPoints.size() == 2);
            }
        }
    }
    if (code == 2001) {
        // True from the second press until the next press that finds no pointer down. A pan
        // previewed by the first pointer is made final below, before the pair takes over.
        m_wasMultiFinger = !m_downPoints.empty();
        if (m_downPoints.empty()) {
            // The release of a pan leaves this flag set. Without the reset, a second press with no
            // move in between would apply and send the old pan again.
            m_hasPendingMove = false;
            m_turn.pending = m_zoom.pending = false;
        }
        else if (m_downPoints.size() == 1 && m_hasPendingMove)
            onTranslate(context, m_lastMoveX, m_lastMoveY, true);
    }
    if (code == 2003) {
        delPoint(point.pointId);
    } else {
        // Start points are written on a press alone, so a step covers the whole way since the
        // press, not the way since the last event.
        if (code == 2001) savePoint(m_downPoints, &point);
        savePoint(m_currentPoints, &point);
    }
    return this;
}

void CanvasDragState::outState(BrushContext* context, Event* event)
{
    State::outState(context, event);
    endSteps(context);
}

void CanvasDragState::endSteps(BrushContext* context)
{
    // A preview moved only the camera: left as it is, the picture stays off the canvas that the
    // next tool draws on. The steps so far are made final; resumed after a one-shot command, the
    // gesture goes on from where its pointers are now.
    if (!context || m_downPoints.empty()) return;
    // onTranslate sets m_hasPendingMove for final steps too, so the flag alone is not enough:
    // m_wasMultiFinger keeps a pan that the second press already made final from being applied
    // twice.
    if (m_downPoints.size() == 1 && !m_wasMultiFinger && m_hasPendingMove)
        onTranslate(context, m_lastMoveX, m_lastMoveY, true);
    if (m_turn.pending) onRotate(context, m_turn.anchorX, m_turn.anchorY, m_turn.value, true);
    if (m_zoom.pending) onScale(context, m_zoom.anchorX, m_zoom.anchorY, m_zoom.value, true);
    m_turn.pending = m_zoom.pending = m_hasPendingMove = false;
    m_lastMoveX = m_lastMoveY = 0;
    // The start points move up to where the pointers are, or the finished part would count again.
    // Pressed at 100 and moved to 160, the pan of 60 is final; a move to 170 must then give 10,
    // not 70.
    for (IdPoint& down : m_downPoints)
        if (int i = getIndex(m_currentPoints, down.pointId); i >= 0)
            down.setValue(m_currentPoints[i].x, m_currentPoints[i].y);
}

void CanvasDragState::doSingleFinger(BrushContext* context, IdPoint* down, IdPoint* now, bool isUp)
{
    // One enabled axis is enough to go on; onTranslate sets the other to 0 in the step.
    if (m_enableTranslateX || m_enableTranslateY)
        onTranslate(context, now->x - down->x, now->y - down->y, isUp);
}

void CanvasDragState::doMultiFingered(BrushContext* context, IdPoint* down0, IdPoint* down1, IdPoint* now0,
                                      IdPoint* now1, bool isUp)
{
    // The anchor comes from the start points, so it stays put while the pointers move.
    const float ax = (down0->x + down1->x) / 2, ay = (down0->y + down1->y) / 2;
    if (m_enableRotate) onRotate(context, ax, ay, degrees(now0, now1) - degrees(down0, down1), isUp);
    if (m_enableScale) {
        // Spread is damped to 0.6 of its change: from 100 apart to 150 gives (1.5 - 1) * 0.6 + 1 =
        // 1.3, and to 50 gives 0.7. The factor cannot fall below 0.4, so a pinch does not reach
        // the 0 that the zoom state refuses. Two presses on one spot have no ratio and do not
        // zoom.
        const float start = distance(down0, down1);
        if (start > 0) onScale(context, ax, ay, (distance(now0, now1) / start - 1) * 0.6f + 1, isUp);
    }
}

namespace {
// Inverse of the division in the command states: 200 in a view of 800 gives 2500. A view without
// size, or a result that would not fit an int, gives 0.
int tenThousandths(float v, float size)
{
    const double r = size > 0 ? v * 10000.0 / size : 0;
    return std::isfinite(r) && std::fabs(r) < 2e9 ? static_cast<int>(r) : 0;
}
}  // namespace

void CanvasDragState::onTranslate(BrushContext* context, float moveX, float moveY, bool isUp)
{
    if (isUp)
        BrushLog::w(NAME,
                    "CanvasDragState::onTranslate : enableX = %s, enableY = %s, moveX = %.2f, moveY = %.2f, "
                    "isUp = %s",
                    yes(m_enableTranslateX), yes(m_enableTranslateY), moveX, moveY, "true");
    // Kept as measured, before the axis switches, so endSteps or a second press can repeat the pan
    // as a final step.
    m_lastMoveX = moveX;
    m_lastMoveY = moveY;
    m_hasPendingMove = true;
    ToolEvent step(EventType(isUp ? 1012 : 6022),
                   tenThousandths(m_enableTranslateX ? moveX : 0, context->getViewWidth()),
                   tenThousandths(m_enableTranslateY ? moveY : 0, context->getViewHeight()), 0, 0, nullptr,
                   nullptr);
    if (isUp) context->sendEvent(&step);
    // Applied by the same state that handles a received 1012. Its return value is dropped, because
    // the drag tool stays current.
    if (State* move = m_pool ? m_pool->getState("CanvasMoveState") : nullptr)
        move->triggerEvent(context, this, &step);
}

void CanvasDragState::onRotate(BrushContext* context, float anchorX, float anchorY, float degrees, bool isUp)
{
    // A preview is marked pending with its values so that endSteps can finish it; the final step
    // clears the mark.
    m_turn = {!isUp, anchorX, anchorY, degrees};
    ToolEvent step(EventType(isUp ? 1014 : 6024), tenThousandths(anchorX, context->getViewWidth()),
                   tenThousandths(anchorY, context->getViewHeight()), degrees, 0, nullptr, nullptr);
    if (State* rotate = m_pool ? m_pool->getState("CanvasRotateState") : nullptr)
        rotate->triggerEvent(context, this, &step);
    if (isUp) context->sendEvent(&step);
}

void CanvasDragState::onScale(BrushContext* context, float anchorX, float anchorY, float scale, bool isUp)
{
    if (isUp)
        BrushLog::w(NAME, "CanvasDragState::onScale : anchorX = %f, anchorY = %f, scale = %f, isUp = %s",
                    anchorX, anchorY, scale, "true");
    m_zoom = {!isUp, anchorX, anchorY, scale};
    // The same factor goes in for both axes, which keeps the proportions.
    ToolEvent step(EventType(isUp ? 1013 : 6023), tenThousandths(anchorX, context->getViewWidth()),
                   tenThousandths(anchorY, context->getViewHeight()), scale, scale, nullptr, nullptr);
    if (State* zoom = m_pool ? m_pool->getState("CanvasZoomState") : nullptr)
        zoom->triggerEvent(context, this, &step);
    if (isUp) context->sendEvent(&step);
}

}  // namespace Brush2
