/*
 * Turns pointer events into selecting, dragging, anchor dragging and lasso selection, and puts the
 * results on the events so that peers can repeat them. SelectingState hit-tests a press, enters a
 * sub-state through a switch event (4001 to 4004) and runs the same press again, which then
 * reaches that sub-state. A sub-state returns itself to keep the gesture and its parent to end it.
 * The pressing sub-states share a motion list that opens with the press, a gesture id and the
 * conversion of shapes to frames. A drag's steps gather in one operation group, which a release or
 * resetMouse closes.
 */
#include "brush2/sm/states/selection/SelectionStates.h"

#include <algorithm>
#include <cmath>

#include "BrushState.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/biz/MouseMoveNotDownHitManager.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/operation/anchor/MoveAnchorOperation.h"
#include "brush2/operation/editing/SelectionOperations.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/shape/anchor/PointAnchor.h"
#include "brush2/sm/states/LivePages.h"
#include "common/CrcUtils.h"
#include "common/HitTest.h"
#include "common/UUID.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {

constexpr int COMBINATION = 1012;

BrushGlobalProperty* global(BrushContext* c)
{
    return c ? c->getGlobalProperty() : nullptr;
}
bool shadowOn(BrushContext* c)
{
    BrushGlobalProperty* g = global(c);
    return g && g->enableShape2dShadow;
}
BrushShapeCallback* shapeCallback(BrushContext* c)
{
    SceneCallback* view = c->getScene()->getSceneCallback();
    return view ? view->getBrushShapeCallback() : nullptr;
}
// The host keeps its own user's selection: a peer's selection becoming empty is not its news
// (the report names nobody, and the host's Delete would lose the shape its user selected).
void selectNothing(BrushContext* c)
{
    if (c != c->getLocalContext()) return;
    if (BrushShapeCallback* cb = shapeCallback(c)) cb->onSelectNothing();
}
// Reads back what saveShapeToMotionEvent wrote: it uses the first list for some shape types and
// the second for others, so the second is looked at when the first is empty. The result is the
// event's own list, so a frame added to the event later shows up in it.
BVector<ShapeFrame>& framesOf(MotionEvent* e)
{
    return e->getShape().size() > 0 ? e->getShape() : e->getShape2();
}
// A code mapped to the state itself means that this state handles it; SelectingState::triggerEvent
// compares the target with itself to tell its own events from those it hands on.
void setIds(State* self, std::initializer_list<int> codes)
{
    for (int code : codes) self->addReachableState(code, self);
}
// A switch event between the selection sub-states.
ToolEvent switchEvent(int code)
{
    return ToolEvent(EventType(code), -1, -1, 0, 0, nullptr, nullptr);
}
// Runs stored motions through the state in their stored order, each under the participant it
// names, or under the given context when the page does not have that participant. A motion that
// cannot be turned back into an event is skipped.
void replayMotions(State& state, BrushContext* context,
                   const google::protobuf::RepeatedPtrField<BrushProto::Event>& motions)
{
    for (const BrushProto::Event& stored : motions) {
        // The converter takes a pointer it may write through, so it gets a copy and the stored
        // state stays as it was.
        BrushProto::Event copy = stored;
        std::unique_ptr<Event> event(ProtoEventHelper::getInstance()->fromProtoEvent(&copy, true));
        if (!event) continue;
        BrushContext* owner = context->getScene()->getContext(event->getContextId());
        state.triggerEvent(owner ? owner : context, &state, event.get());
    }
}

}  // namespace

// ---- single pointer ----

State* SingleFingerState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    // Returning `this` keeps the gesture here; returning `current` hands control back to the
    // parent. An event that is no motion, such as the switch event that enters the state, changes
    // nothing and keeps the state active until the press follows.
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion) return this;
    const int code = motion->getEventType();
    if (code == 2001) {
        // One pointer owns the gesture: a second press is swallowed until the first pointer is
        // released.
        if (!m_motionList.empty()) return this;
        // The list keeps copies, since the caller owns the event and the handlers need the press
        // again at the release, for its time and its position.
        m_motionList.push_back(std::make_shared<MotionEvent>(*motion));
        const std::string id = utils::UUID::randomStr();
        // A random UUID's checksum gives each gesture its own number, which ties the SESSION_BEGIN
        // shape event of a drag to its SESSION_END.
        m_gestureId = static_cast<int>(CrcUtils::getCrc32(id.data(), static_cast<unsigned>(id.size())));
        doMouseEvent(context, motion);
        return this;
    }
    if (code != 2002 && code != 2003) return m_motionList.empty() ? current : this;
    // A move or release without a press here belongs to no gesture, so control goes back instead
    // of leaving the state stuck.
    if (m_motionList.empty()) return current;
    if (motion->getPointId() != m_motionList.front()->getPointId()) return this;
    // Added before the handler runs, so the sizes the handlers test include the current event:
    // press and release give 2, press, one move and release give 3.
    m_motionList.push_back(std::make_shared<MotionEvent>(*motion));
    doMouseEvent(context, motion);
    if (code == 2003) {
        // Cleared only after the handler, which still reads the press and the gesture id while it
        // treats the release.
        m_motionList.clear();
        m_gestureId = 0;
        return current;
    }
    return this;
}

MotionEvent* SingleFingerState::getLastEvent()
{
    return m_motionList.empty() ? nullptr : m_motionList.back().get();
}

// Drops a gesture that got no release. With no gesture open it does nothing at all, so it can be
// called on each entry and exit, and it leaves a shadow alone that it has no gesture for.
void SingleFingerState::resetMouse(BrushContext* context)
{
    if (m_motionList.empty()) return;
    BrushLog::w("", "PressBaseState::resetMouse");
    m_motionList.clear();
    m_gestureId = 0;
    if (shadowOn(context)) context->getSelectionManager()->endShadow();
}

// The first point replaces the whole box, so whatever an unset box holds cannot stretch it. Points
// (3, 4) and (1, 9) give x from 1 to 3 and y from 4 to 9.
void Bound::update(float x, float y)
{
    if (!isSet) {
        *this = Bound(x, y);
        return;
    }
    minX = std::min(minX, x), minY = std::min(minY, y);
    maxX = std::max(maxX, x), maxY = std::max(maxY, y);
}

// ---- press base ----

bool PressBaseState::shapeToShapeFrame(BrushContext* context, ShapeFrame& frame, const std::shared_ptr<Shape>& shape)
{
    // False means that the frame was not filled and must not be sent: the shape is missing or may
    // not be changed. Coordinates are stored as fractions of the canvas, so x = 480 on a canvas
    // 1920 wide becomes 0.25 and fits a peer's canvas of another size.
    if (!shape || !shape->getEnableChange()) return false;
    BrushCanvas* canvas = context->getScene()->getCanvas();
    const float w = canvas->getCanvasWidth(), h = canvas->getCanvasHeight();
    Point a, b;
    shape->getBounds(&a, &b);
    frame.setShapeId(shape->getShapeId().c_str());
    frame.setType(shape->getShapeType());
    // The shape's own first corner and its opposite one, which every receiver sets back through
    // setBounds after turning the shape to the degree. The least and greatest x and y of a turned
    // or mirrored shape are not its corners: it arrived squashed, mirrored or turned back.
    frame.setStartX(a.x / w);
    frame.setStartY(a.y / h);
    frame.setEndX(b.x / w);
    frame.setEndY(b.y / h);
    frame.setDegree(shape->getRotate());
    frame.setVisible(shape->getVisible());
    // A shape of this type goes out without its children; the others take theirs along, level by
    // level, through the recursion below.
    if (shape->getShapeType() == 1002) return true;
    auto addChild = [&](const std::shared_ptr<Shape>& child) {
        ShapeFrame sub;
        if (shapeToShapeFrame(context, sub, child)) frame.addShape(sub);
    };
    // A combination keeps its members in its child infos, other shapes in their child list. A
    // member that yields no frame is left out, so a frame can hold fewer children than the shape.
    if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get()))
        for (const auto& info : combination->getChildInfos()) addChild(info.shape);
    else
        for (const auto& child : shape->getChildShapes()) addChild(child);
    return true;
}

void PressBaseState::saveShapeToMotionEvent(BrushContext* context, MotionEvent* event, const std::shared_ptr<Shape>& shape)
{
    ShapeFrame frame;
    if (!event || !shapeToShapeFrame(context, frame, shape)) return;
    const int type = shape->getShapeType();
    // A press puts its frame in the first list whatever the type, and SelectingState looks there
    // to recognise a peer's press on a shape. On later events the types 2001 to 2999 and
    // combinations go to the second list: type 2005 is in the first list on a press and in the
    // second on a move.
    const bool second = event->getEventType() != 2001 && ((type >= 2001 && type <= 2999) || type == COMBINATION);
    if (second)
        event->addShape2(frame);
    else
        event->addShape(frame);
}

void PressBaseState::sendShapeEvent(BrushContext* context, const std::vector<std::shared_ptr<Shape>>& shapes,
                                    int sessionId, tagSessionType sessionType)
{
    // Reports the state of several shapes in one 8001 event, marked with the gesture's id and
    // whether the session begins or ends. Shapes that yield no frame are left out, but the event
    // still goes out.
    if (!context || shapes.empty()) return;
    ShapeEvent event;
    event.setEventType(EventType(8001));
    event.setSessionId(sessionId);
    event.setSessionType(sessionType);
    for (const auto& shape : shapes) {
        ShapeFrame frame;
        if (shapeToShapeFrame(context, frame, shape)) event.addShape(frame);
    }
    context->sendEvent(&event);
}

// Tells whether enough of the shape is still in view for a drag step to stand. With the rule
// switched off, or for a shape that is no Shape2D, the answer is true, so the callers need no
// check of their own.
bool PressBaseState::isShapeInsideView(BrushContext* context, const std::shared_ptr<Shape>& shape)
{
    BrushGlobalProperty* g = global(context);
    auto* shape2d = dynamic_cast<Shape2D*>(shape.get());
    if (!g || !g->isShapeInsideTheView || !shape2d) return true;
    Scene* page = context->getScene();
    BrushCanvas* canvas = page->getCanvas();
    // The view is narrowed by the padding less half a unit on each side: padding 10 in a view of
    // 800 by 600 gives a box from 9.5 to 790.5 and from 9.5 to 590.5.
    const float p = static_cast<float>(g->moveShapeViewPadding) - 0.5f;
    Bound box(p, p);
    box.update(page->getViewWidth() - p, page->getViewHeight() - p);
    // One of these anchor points inside the box is enough. They are in canvas coordinates and the
    // box is in view coordinates, so each is mapped before the test.
    for (int type : {5, 7, 11, 9}) {
        const Point c = shape2d->getAnchorPoint(type);
        float vx = c.x, vy = c.y;
        canvas->canvasToView(c.x, c.y, &vx, &vy);
        if (box.isPointInside(vx, vy)) return true;
    }
    // A shape larger than the view can have its anchor points all outside while it covers the
    // screen, so the test is also made the other way round: a corner of the box that lies on the
    // shape counts as inside.
    const float corners[4][2] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
    for (const auto& corner : corners) {
        float cx = corner[0], cy = corner[1];
        canvas->viewToCanvas(corner[0], corner[1], &cx, &cy);
        if (shape2d->hitTest(cx, cy)) return true;
    }
    return false;
}

namespace {
// Version 2 marks an event as simulated. SelectingState::triggerEvent returns at once on that
// version, so a peer running this state does not select or move a second time.
MotionEvent simulationEvent(int code, float x, float y, int pointId)
{
    MotionEvent e(EventType(code), x, y, pointId, 0, 0);
    e.setVersion(2);
    return e;
}
// Names a shape without its bounds: enough to select it, not to place it.
ShapeFrame idFrame(const std::shared_ptr<Shape>& shape)
{
    ShapeFrame f(shape->getShapeId().c_str());
    f.setType(shape->getShapeType());
    f.setDegree(shape->getRotate());
    return f;
}
}  // namespace

void PressBaseState::simulationRangeSelection(BrushContext* context, const std::shared_ptr<Shape>& shape, float x,
                                              float y, int pointId)
{
    // A press and a release at one point, with the shapes named on the release: the shape itself
    // first, then a combination's members. That is the order doMultiSelect writes too, so a
    // combination of three members gives four frames.
    MotionEvent e = simulationEvent(2001, x, y, pointId);
    context->sendEvent(&e);
    e.setEventType(EventType(2003));
    e.addShape(idFrame(shape));
    if (auto* combination = dynamic_cast<ShapeCombination*>(shape.get()))
        for (const auto& info : combination->getChildInfos())
            if (info.shape) e.addShape(idFrame(info.shape));
    context->sendEvent(&e);
}

void PressBaseState::simulationPressShape(BrushContext* context, const std::shared_ptr<Shape>& shape, float x,
                                          float y, int pointId)
{
    // Press, move and release at one point. The move carries the shape's present frame, so it
    // places the shape where it already is.
    MotionEvent e = simulationEvent(2001, x, y, pointId);
    saveShapeToMotionEvent(context, &e, shape);
    context->sendEvent(&e);
    e.setEventType(EventType(2002));
    // The same event object is sent three times, so both frame lists are emptied before each
    // reuse; the move may have filled the second list where the press filled the first.
    e.getShape().clear();
    e.getShape2().clear();
    saveShapeToMotionEvent(context, &e, shape);
    context->sendEvent(&e);
    e.setEventType(EventType(2003));
    e.getShape().clear();
    e.getShape2().clear();
    context->sendEvent(&e);
}

// Announces a selection as simulated gestures. A plain shape gets a lasso and a press; a
// combination that supports rotation first gets both for each member and then a lasso for itself.
void PressBaseState::sendSimulationSelectShape(BrushContext* context, const std::shared_ptr<Shape>& shape, float x,
                                               float y, int pointId)
{
    if (!context || !shape) return;
    auto* combination = dynamic_cast<ShapeCombination*>(shape.get());
    if (!combination || !shape->isSupportMeta(META_ROTATE)) {
        simulationRangeSelection(context, shape, x, y, pointId);
        simulationPressShape(context, shape, x, y, pointId);
        return;
    }
    const float r = shape->getRotate();
    const bool rotated = std::fabs(r) > 0.005f;
    // The members' frames are to be taken as they lie in the unrotated combination, so it is
    // turned back for the length of the loop. The turn must be undone below on each way out, or
    // the user's own shape would stay unrotated; a missing member is therefore skipped and does
    // not return.
    if (rotated) shape->rotate(-r);
    for (const auto& info : combination->getChildInfos()) {
        if (!info.shape) continue;
        simulationRangeSelection(context, info.shape, x, y, pointId);
        simulationPressShape(context, info.shape, x, y, pointId);
    }
    if (rotated) shape->rotate(r);
    // The rotation is back by now, so this frame carries the real angle. The extra press is needed
    // only when there is one: it gives peers the turned frame after the members arrived unturned.
    simulationRangeSelection(context, shape, x, y, pointId);
    if (rotated) simulationPressShape(context, shape, x, y, pointId);
}

// ---- selecting ----

namespace {
// The view's cursor feedback; with `enabled`, only when the window lets the cursor change.
BrushMouseHitCallback* hitCallback(BrushContext* context, bool enabled)
{
    SceneCallback* view = context && context->getScene() ? context->getScene()->getSceneCallback() : nullptr;
    BrushMouseHitCallback* callback = view ? view->getBrushMouseHitCallback() : nullptr;
    return callback && (!enabled || callback->enable()) ? callback : nullptr;
}
}  // namespace


SelectingState::SelectingState(StatePool* pool) : StateMachine(pool) {}

SelectingState::~SelectingState() = default;

void SelectingState::setupReachableStates()
{
    *m_reachable = *m_pool->getReachableStates();
    // These come on top of the pool's codes copied above, so the codes of the pool stay reachable.
    // Motions that find no sub-state active are handled by this state, while 4001 to 4004 lead to
    // the sub-states.
    setIds(this, {2001, 2002, 2003, 2004});
    const std::pair<int, const char*> subs[] = {{4001, PressNothingState::NAME},
                                                {4002, PressAnchorState::NAME},
                                                {4003, PressShapeState::NAME},
                                                {4004, RangeSelectionState::NAME}};
    for (const auto& [code, name] : subs)
        if (State* s = m_pool->getState(name)) addReachableState(code, s);
}

// True while a shape or one of its handles is held. A lasso, a press on nothing and the waiting
// state all give false.
bool SelectingState::isPressShapeOrAnchorStae() const
{
    if (!m_current || m_current == this) return false;
    const std::string name = m_current->getName();
    return name == PressShapeState::NAME || name == PressAnchorState::NAME;
}

// A sub-state may still hold a gesture from the last time the tool was used; it is dropped so that
// the next press is not taken for a second finger.
void SelectingState::inState(BrushContext* context, Event* event, bool notify)
{
    State::inState(context, event, notify);
    if (auto* press = dynamic_cast<PressBaseState*>(m_current)) press->resetMouse(context);
}

void SelectingState::outState(BrushContext* context, Event* event)
{
    // The sub-state goes first: it ends its open drag while the selection it moved still exists,
    // which the code below may clear.
    if (auto* press = dynamic_cast<PressBaseState*>(m_current)) {
        press->outState(context, event);
        press->resetMouse(context);
    }
    if (!context) return;
    const int code = event ? event->getEventType() : 0;
    // Leaving on one of these codes keeps the selection. Another code clears it, and so does
    // leaving without an event, which counts as code 0.
    const bool keeps = (code >= 6000 && code <= 6999) || code == 1045 || code == 1058 || code == 1059 || code == 1062;
    if (!keeps) {
        SelectionManager* selection = context->getSelectionManager();
        if (!selection->getSelected().empty()) {
            selection->clearSelection(true);
            selectNothing(context);
        }
        // The range state holds a pointer to its combination besides the selection, so clearing
        // the selection alone would keep that object alive.
        if (m_rangeSelection)
            if (auto* range = dynamic_cast<RangeSelectionState*>(m_pool->getState(RangeSelectionState::NAME)))
                range->doClearSelection(context);
    }
    // The hover cursor belongs to this tool: the next one starts from the arrow.
    if (BrushMouseHitCallback* cursor = hitCallback(context, true)) cursor->mouseOutsideShape();
}

// Enters a sub-state by the ordinary route, so it gets its event source and its inState call like
// another target. This works only while m_current is this state, because 4001 to 4004 are looked
// up in the current state's map.
void SelectingState::switchTo(BrushContext* context, int code)
{
    ToolEvent e = switchEvent(code);
    if (context) e.setContextId(context->getContextId().c_str());
    triggerEvent(context, this, &e);
}

// Routes each event to the sub-state in charge or begins a new gesture. The way through a click on
// a shape: the press finds no sub-state, 4003 makes PressShapeState current, the press is run
// again and reaches it, and the release makes it return this state, which is current again. The
// return value stays this state throughout; m_current tells where the gesture is.
State* SelectingState::triggerEvent(BrushContext* context, State*, Event* event)
{
    if (!event || event->getVersion() == 2) return this;
    if (!m_current) m_current = this;
    const int code = event->getEventType();
    // Choosing the tool again drops the sub-state before the lookup below, as a sub-state's map is
    // not the one that holds the tool codes. Int data 1 turns lasso mode on, and 1 in int data 2
    // hides the outer frame.
    if (code == 1001) {
        m_current = this;
        if (auto* tool = dynamic_cast<ToolEvent*>(event)) {
            m_rangeSelection = tool->getIntData1() == 1;
            if (BrushGlobalProperty* g = global(context)) g->showShapeOuter = tool->getIntData2() != 1;
        }
    }
    // The map of the state in charge decides, not this state's own: a sub-state maps the motions
    // to itself and so keeps receiving them until it hands control back.
    ReachableStates* map = m_current->getReachableStates();
    State* target = nullptr;
    if (map) {
        auto it = map->find(code);
        if (it != map->end()) target = it->second;
    }
    if (target && target != this) {
        // Each state has its own event source, and the sub-states branch on theirs, so it is
        // passed on before each call.
        target->setEventSource(m_eventSource);
        // Motions repeat within a gesture and must not enter the state anew; only the switch event
        // does. Whatever the target returns becomes current: itself while the gesture runs, this
        // state when it is over.
        if (code < 2000 || code > 2999) target->inState(context, event, true);
        m_current = target->triggerEvent(context, this, event);
        return this;
    }
    if (target != this || code <= 2000 || code >= 2999) return this;
    auto* motion = dynamic_cast<MotionEvent*>(event);
    // A pointer that moves without being pressed changes only the cursor and the hover mark.
    if (motion && context && code == 2004) doMouseHitTest(context, motion->getX(), motion->getY());
    if (!motion || !context || code != 2001) return this;
    SelectionManager* selection = context->getSelectionManager();
    const float x = motion->getX(), y = motion->getY();
    // Where no shape or handle is hit, a press begins a lasso in range mode and otherwise counts
    // as a press on nothing.
    int next = m_rangeSelection ? 4004 : 4001;
    // A peer's frames name the shape, so no hit test is made here: boards may differ, and a test
    // could find another shape. Outside range mode the old selection goes first, and
    // PressShapeState selects the named shape.
    if (m_eventSource != EVENT_SOURCE_LOCAL && motion->getShape().size() > 0) {
        if (!m_rangeSelection) selection->clearSelection(true);
        next = 4003;
    } else if (m_eventSource == EVENT_SOURCE_LOCAL) {
        // Handles are tested before shapes, since they lie on or near their shape and would
        // otherwise not be reachable.
        if (selection->hitAnchorTest(x, y)) {
            next = 4002;
        } else if (auto shape = m_rangeSelection ? selection->selectedHitTest(x, y) : selection->hitTest(x, y)) {
            // Pressing a shape that is already selected keeps the others, so that several can be
            // dragged together. In range mode only selected shapes are tested, and a press beside
            // them starts a new lasso.
            if (!selection->isInSelectedShapes(shape)) selection->clearSelection(true);
            next = 4003;
        }
    }
    switchTo(context, next);
    // The switch event only entered the sub-state; the press itself has yet to reach it. m_current
    // has changed, so this second pass goes to the sub-state and not through the hit tests again.
    return triggerEvent(context, this, event);
}

// Sets the cursor for what lies under the pointer, in the order a press would take it: handles,
// selected shapes, then the rest of the page. When the window does not let the cursor change, the
// hover mark stays as it is too.
void SelectingState::doMouseHitTest(BrushContext* context, float x, float y)
{
    BrushMouseHitCallback* cursor = hitCallback(context, true);
    if (!cursor) return;
    SelectionManager* selection = context->getSelectionManager();
    MouseMoveNotDownHitManager* hover = context->getMouseMoveNotDownHitManager();
    if (!selection || !hover) return;
    if (Anchor* anchor = selection->hitAnchorTest(x, y)) {
        Shape* owner = anchor->getOwner();
        // Held in a shared pointer so that the raw pointer passed on stays valid for the call.
        std::shared_ptr<Draw2d::Matrix> matrix = owner ? owner->getMatrix() : nullptr;
        cursor->mouseInsideAnchor(anchor->getAnchorType(), matrix.get(), 0, 1);
        hover->clearHitShape();
        return;
    }
    std::shared_ptr<Shape> hit = hover->hitTest(selection->getSelected(), x, y);
    if (!hit) hit = hover->hitTest(context->getRootShape()->getChildShapes(), x, y);
    if (hit) {
        hover->addShape(hit);
        cursor->mouseInsideShape(hit->selectable());
    } else {
        hover->clearHitShape();
        cursor->mouseOutsideShape();
    }
}

// The sub-state is written only while a gesture is in its hands, so a missing one on reading means
// that the tool was waiting for a press.
bool SelectingState::serialize(BrushProto::State& out)
{
    State::serialize(out);
    BrushProto::SelectingState* ext = out.MutableExtension(BrushProto::selectingState);
    if (m_current && m_current != this) m_current->serialize(*ext->mutable_substate());
    ext->set_israngeselection(m_rangeSelection);
    return true;
}

bool SelectingState::deserialize(BrushContext* context, const BrushProto::State& in)
{
    State::deserialize(context, in);
    if (!in.HasExtension(BrushProto::selectingState)) return true;
    const BrushProto::SelectingState& ext = in.GetExtension(BrushProto::selectingState);
    m_rangeSelection = ext.israngeselection();
    if (!ext.has_substate()) return true;
    // The event by which the sub-state was entered is run first: it makes that sub-state current
    // again. Without it m_current would still be this state, and the check below would pass over
    // the stored motions.
    if (ext.substate().has_instateevent()) {
        BrushProto::Event copy = ext.substate().instateevent();
        std::unique_ptr<Event> event(ProtoEventHelper::getInstance()->fromProtoEvent(&copy, true));
        if (event) triggerEvent(context, this, event.get());
    }
    if (m_current && m_current != this) m_current->deserialize(context, ext.substate());
    return true;
}

// ---- press on a shape ----

void PressShapeState::setupReachableStates()
{
    // Hover events are taken too, so one that arrives in the middle of a drag comes here and is
    // ignored by SingleFingerState.
    setIds(this, {2001, 2002, 2003, 2004});
}

// Finds the shape an event names by its first frame, looking at the held shape, the selection and
// then the page. Without frames the result is null, and the press falls back to a hit test.
std::shared_ptr<Shape> PressShapeState::findShapeByMotionEvent(BrushContext* context, MotionEvent* event)
{
    BVector<ShapeFrame>& frames = framesOf(event);
    if (frames.size() == 0) return nullptr;
    const std::string id = frames[0].getShapeId();
    if (m_shape && m_shape->getShapeId() == id) return m_shape;
    SelectionManager* selection = context->getSelectionManager();
    for (const auto& s : selection->getSelected())
        if (s && s->getShapeId() == id) return s;
    std::shared_ptr<Shape> shape = context->getScene()->findShape(id);
    // The drag moves the selection, so a shape found only on the page is selected before it is
    // returned.
    if (shape) context->pushOperation(std::make_shared<SelectionOperation>(context, shape));
    return shape;
}

bool PressShapeState::doBrushShapeCallback(BrushContext* context, int kind, bool final)
{
    if (!shapeCallback(context)) return false;
    // A copy, because a callback may change the selection while the loop runs.
    const std::vector<std::shared_ptr<Shape>> selected = context->getSelectionManager()->getSelected();
    for (const auto& s : selected)
        if (s) s->onShapeChanged(kind, final, context->getContextId().c_str());
    return true;
}

// Moves the selection with the pointer. A move with frames places the shapes where the sender had
// them; one without frames works out a step from the pointer, and its result is written on the
// event for the peers.
void PressShapeState::doMouseEvent(BrushContext* context, MotionEvent* event)
{
    SelectionManager* selection = context->getSelectionManager();
    const bool local = m_eventSource == EVENT_SOURCE_LOCAL;
    const float x = event->getX(), y = event->getY();
    switch (static_cast<int>(event->getEventType())) {
        case 2001: {
            m_group.reset();
            // Page and participant are kept for resetMouse, which may be called with another
            // page's context and has to find the one the drag began on.
            m_pageId = context->getScene()->getSceneId();
            m_contextId = context->getContextId();
            m_shape = findShapeByMotionEvent(context, event);
            if (!m_shape) m_shape = selection->hitTest(x, y);
            // A shape that cannot be selected stays in m_shape all the same: the release uses it
            // to deliver a click.
            if (!m_shape || !m_shape->selectable()) return;
            if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                callback->mouseMoveShape();
            // The grip point is kept as an offset from the centre, so the shape does not jump to
            // the pointer on the first move.
            m_center = m_shape->getCenterPoint();
            m_offsetX = x - m_center.x;
            m_offsetY = y - m_center.y;
            // Not yet this user's: another participant's hold sets the shape's flag too, and the
            // drag moves only this user's selection, so it moved nothing.
            if (!selection->isInSelectedShapes(m_shape))
                context->pushOperation(std::make_shared<SelectionOperation>(context, m_shape));
            if (local) {
                const bool rotatedCombination =
                    m_shape->getShapeType() == COMBINATION && std::fabs(m_shape->getRotate()) >= 0.005f;
                // A turned combination is not announced on the press; the release announces it.
                if (!rotatedCombination) sendSimulationSelectShape(context, m_shape, x, y, event->getPointId());
                sendShapeEvent(context, selection->getSelected(), m_gestureId, SESSION_BEGIN);
                // The frame goes on the press itself, where a peer's SelectingState finds it and
                // takes the 4003 route.
                saveShapeToMotionEvent(context, event, m_shape);
                BrushLog::w("", " PressShapeState::doMouseEvent MOTION_DOWN selectShape.size = %d",
                            static_cast<int>(selection->getSelected().size()));
            } else {
                BrushLog::w("", " PressShapeState::doMouseEvent MOTION_DOWN");
            }
            return;
        }
        case 2002: {
            BVector<ShapeFrame>& frames = framesOf(event);
            // Taken before this code adds a frame of its own to the event, which would make a
            // local move look like a peer's.
            const bool withFrames = frames.size() > 0;
            if (!m_shape || withFrames) m_shape = findShapeByMotionEvent(context, event);
            if (!m_shape || !m_shape->selectable()) return;
            if (!selection->isInSelectedShapes(m_shape))
                context->pushOperation(std::make_shared<SelectionOperation>(context, m_shape));
            if (withFrames) {
                // The first step opens the group and later steps join it, so the whole drag is one
                // entry among the context's operations and not one for each move.
                if (!m_group) {
                    if (shadowOn(context)) selection->endShadow();
                    auto op = std::make_shared<MoveSelectedShapesOperation2>(context, frames, true);
                    m_group = std::make_shared<OperationGroup>(context, op);
                    context->pushOperation(m_group);
                } else {
                    m_group->appendOperation(std::make_shared<MoveSelectedShapesOperation2>(context, frames, false));
                }
            } else {
                if (!m_group) {
                    // The shadow starts with the first move, not with the press, so a plain click
                    // shows none. One left over from before is ended first.
                    if (shadowOn(context)) {
                        selection->endShadow();
                        selection->startShadow();
                    }
                    m_group = std::make_shared<OperationGroup>(context, std::vector<std::shared_ptr<Operation>>{});
                    context->pushOperation(m_group);
                }
                // The step is what separates the pointer from the grip point. With the centre at
                // (100, 100) and a press at (110, 105) the offset is (10, 5); a move to (130, 105)
                // gives dx = 130 - 100 - 10 = 20 and dy = 0.
                const float dx = x - m_center.x - m_offsetX, dy = y - m_center.y - m_offsetY;
                auto move = std::make_shared<MoveSelectedShapesOperation>(context, m_shape, dx, dy);
                const bool inside = move->makeSureShapeInsideView_ReturnShape4PointIsInsideView();
                m_group->appendOperation(move);
                // The step is refused only if both checks fail: the operation could not keep the
                // shape inside, and the shape as it now lies is out of view. The second check
                // needs the step applied, hence the order.
                if (!inside && !isShapeInsideView(context, m_shape)) {
                    // Taken back: neither sent nor kept (a replay would make the step again
                    // under its own keep-inside switch).
                    m_group->revertOperation(move);
                    event->setIsSend(false);
                    event->setIsSave(false);
                    return;
                }
                // The operation's own delta is added, not dx and dy, as it may have shortened the
                // step. The centre thus follows the shape, and the next move makes up the rest.
                m_center.x += move->getDeltaX();
                m_center.y += move->getDeltaY();
                if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                    callback->mouseMoveShape();
                // During a preview the shadow stands for the shape and carries its frame.
                std::shared_ptr<Shape> framed = m_shape;
                std::vector<std::shared_ptr<Shape>> snapshot;
                selection->saveSelectionTo(snapshot);
                for (const auto& s : snapshot)
                    if (auto* shadow = dynamic_cast<ShadowShape2D*>(s.get()); shadow && shadow->getParent() == m_shape)
                        framed = s;
                saveShapeToMotionEvent(context, event, framed);
            }
            doBrushShapeCallback(context, 1, false);
            return;
        }
        case 2003: {
            // Without a shape from the press, the release may still name one in its frames.
            if (!m_shape) m_shape = findShapeByMotionEvent(context, event);
            if (!m_shape) return;
            BrushLog::w("", " PressShapeState::doMouseEvent MOTION_UP");
            if (m_group) {
                // Closes the drag as the last step of its group. The member is only this state's
                // hold on the group, so letting go of it here leaves the operation with the
                // context.
                m_group->appendOperation(std::make_shared<UpSelectedShapesOperation>(context));
                m_group.reset();
            }
            if (!m_shape->selectable()) {
                // A shape that cannot be selected takes the release as a click, once: a shape
                // already clicked is passed over, and so is type 1004.
                if (!m_shape->getIsClicked() && m_shape->getShapeType() != 1004) {
                    m_shape->onShapeChanged(7, true, context->getContextId().c_str());
                    m_shape->onClicked(true);
                }
                m_shape.reset();
                return;
            }
            // A release at most 500 after the press, in event time, selects the shape as a click
            // does. Pressed at 1000, a release at 1500 still counts and one at 1501 does not.
            if (!m_motionList.empty() && event->getEventTime() - m_motionList.front()->getEventTime() <= 500)
                context->pushOperation(std::make_shared<SelectionOperation>(context, m_shape));
            if (shadowOn(context)) selection->endShadow();
            // The pointer rests on the shape again: the open hand, not the drag's closed one.
            if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                callback->mouseInsideShape(m_shape->selectable());
            // The list includes this release, so fewer than 3 entries mean that no move came
            // between: kind 3 is reported then, kind 1 after a drag. Both are marked final.
            doBrushShapeCallback(context, m_motionList.size() < 3 ? 3 : 1, true);
            if (local) {
                // A copy: saving rewrites the coordinates, and the page still reads this one.
                MotionEvent copy(*event);
                context->sendEvent(&copy);
                // Sent and saved here: the view must neither send nor record it a second time.
                event->setIsSend(false);
                event->setIsSave(false);
                sendShapeEvent(context, {m_shape}, m_gestureId, SESSION_END);
                sendSimulationSelectShape(context, m_shape, x, y, event->getPointId());
            }
            m_shape.reset();
            return;
        }
        default:
            return;
    }
}

// Only the press is stored. Replaying it restores the held shape, the grip offset and the open
// motion list, so the next move can go on from there without repeating the steps already made.
bool PressShapeState::serialize(BrushProto::State& out)
{
    State::serialize(out);
    BrushProto::PressShapeState* ext = out.MutableExtension(BrushProto::pressShapeState);
    if (!m_motionList.empty())
        ProtoEventHelper::getInstance()->toProtoEvent(m_motionList.front().get(), ext->add_motions(), true);
    return true;
}

bool PressShapeState::deserialize(BrushContext* context, const BrushProto::State& in)
{
    State::deserialize(context, in);
    if (in.HasExtension(BrushProto::pressShapeState))
        replayMotions(*this, context, in.GetExtension(BrushProto::pressShapeState).motions());
    return true;
}

void PressShapeState::resetMouse(BrushContext* context)
{
    // A drag cut short (a page turn) ends as a release on its page would: the moved shapes stop
    // changing and the host learns the move ended. A deleted page took them with it.
    if (m_group) {
        if (BrushContext* owner = liveContext(context, m_group->getContext(), m_pageId, m_contextId)) {
            m_group->appendOperation(std::make_shared<UpSelectedShapesOperation>(owner));
            // The drag may belong to another page than `context`, and the base call below ends the
            // shadow of `context` only.
            if (shadowOn(owner)) owner->getSelectionManager()->endShadow();
            doBrushShapeCallback(owner, 1, true);
        }
        m_group.reset();
    }
    m_shape.reset();
    SingleFingerState::resetMouse(context);
}

// ---- press on an anchor ----

void PressAnchorState::setupReachableStates()
{
    setIds(this, {2001, 2002, 2003});
}

void PressAnchorState::addShapeFrameToMotionEvent(BrushContext* context, MotionEvent* event)
{
    // Frames that came with the event stay as they are. Otherwise the whole selection is written
    // to the first list, with bounds and angle but no type or children. A peer's press with these
    // frames takes the 4003 route, so an anchor drag is repeated there by placing shapes and not
    // by moving a handle.
    if (event->getShape().size() > 0) return;
    BrushCanvas* canvas = context->getScene()->getCanvas();
    const float w = canvas->getCanvasWidth(), h = canvas->getCanvasHeight();
    // During a preview a shape's shadow stands for it, under its id, and carries its frame: the
    // shape itself is held still. Without them the peers got no frame, made no step of the drag,
    // and the sender's undo of it took back the step before it on their boards.
    std::vector<std::shared_ptr<Shape>> shapes;
    context->getSelectionManager()->saveSelectionTo(shapes);
    for (const auto& shape : shapes) {
        if (!shape || !shape->getEnableChange()) continue;
        Point a, b;
        shape->getBounds(&a, &b);
        ShapeFrame f(shape->getShapeId().c_str());
        f.setStartX(a.x / w);
        f.setStartY(a.y / h);
        f.setEndX(b.x / w);
        f.setEndY(b.y / h);
        f.setDegree(shape->getRotate());
        event->addShape(f);
    }
}

// The context the press was made in, or null when no drag is open or its page is gone. The anchor
// is a plain pointer into a shape of that page, so a null result also means that it must not be
// touched.
BrushContext* PressAnchorState::pressContext(BrushContext* context) const
{
    return m_group ? liveContext(context, m_group->getContext(), m_pageId, m_contextId) : nullptr;
}

bool PressAnchorState::endedElsewhere(BrushContext* context)
{
    if (!m_group || sameContext(context, m_group->getContext(), m_pageId)) return false;
    // Pressed on another page: the handle is let go there while that page is there (its shape
    // shows its handles again), and the rest of the drag moves nothing, there or here.
    if (BrushContext* owner = pressContext(context)) {
        if (m_anchor) m_anchor->onUp();
        if (shadowOn(owner)) owner->getSelectionManager()->endShadow();
        // The list holds the press, the moves there and this event.
        if (m_anchor && m_motionList.size() > 2) reportChangeEnd(owner);
    }
    // With the anchor cleared, the remaining moves return early, and with the group gone this
    // check gives false for the rest of the gesture.
    m_anchor = nullptr;
    m_group.reset();
    return true;
}

// Tells the host that the selection stopped changing, as kind 0 for an anchor of type 2 and kind 2
// for the others. It reads m_anchor, so it has to run before the anchor is cleared.
void PressAnchorState::reportChangeEnd(BrushContext* owner)
{
    const int kind = m_anchor->getAnchorType() == 2 ? 0 : 2;
    for (const auto& s : owner->getSelectionManager()->getSelected())
        if (s) s->onShapeChanged(kind, true, owner->getContextId().c_str());
}

void PressAnchorState::resetMouse(BrushContext* context)
{
    // Read before the base call, which empties the list.
    const bool moved = m_motionList.size() > 1;  // the press and at least one move
    SingleFingerState::resetMouse(context);
    // A handle of a deleted page is gone with its shape's context.
    BrushContext* owner = m_group ? pressContext(context) : context;
    if (m_anchor && owner) {
        // Let go as by a release there (a page turn mid-drag): the host learns the change ended.
        m_anchor->onUp();
        if (moved) reportChangeEnd(owner);
    }
    // The drag is over: nothing later lets go of this handle again (it may be gone with its shape).
    m_anchor = nullptr;
    m_group.reset();
}

void PressAnchorState::doMouseEvent(BrushContext* context, MotionEvent* event)
{
    SelectionManager* selection = context->getSelectionManager();
    const bool local = m_eventSource == EVENT_SOURCE_LOCAL;
    const Point point(event->getX(), event->getY());
    const int code = static_cast<int>(event->getEventType());
    // A press is left out of this check: it begins a new drag on whatever page it falls on.
    if ((code == 2002 || code == 2003) && endedElsewhere(context)) return;
    switch (code) {
        case 2001: {
            // The shadow is renewed before the handle is looked up, so m_anchor is taken from the
            // selection as it stands for the drag and not from a state the shadow is about to
            // change.
            if (shadowOn(context)) {
                selection->endShadow();
                selection->startShadow();
            }
            m_pageId = context->getScene()->getSceneId();
            m_contextId = context->getContextId();
            m_anchor = selection->hitAnchorTest(point.x, point.y);
            if (m_anchor) {
                // The handle is pressed at its own centre, not where the pointer hit it.
                m_anchor->onPress(m_anchor->getCenterPoint());
                if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                    callback->mouseMoveAnchor(m_anchor->getAnchorType());
            } else
                BrushLog::e("MoveAnchorOperation::reExec0", "error triggerEvent hitedAnchor = %d", 0);
            m_group = std::make_shared<OperationGroup>(context, std::vector<std::shared_ptr<Operation>>{});
            context->pushOperation(m_group);
            addShapeFrameToMotionEvent(context, event);
            if (local) {
                sendShapeEvent(context, selection->getSelected(), m_gestureId, SESSION_BEGIN);
                // The owner may be a shadow, which carries its shape's id, so the page is asked
                // for the shape under that id. A rotated one is not announced on the press; the
                // release announces it.
                Shape* owner = m_anchor ? m_anchor->getOwner() : nullptr;
                if (owner && std::fabs(owner->getRotate()) < 0.005f)
                    if (auto shape = context->getScene()->findShape(owner->getShapeId()))
                        sendSimulationSelectShape(context, shape, point.x, point.y, event->getPointId());
            }
            return;
        }
        case 2002: {
            if (!m_anchor || !m_group) return;
            auto move = std::make_shared<MoveAnchorOperation>(context, m_anchor, point);
            move->setUndoable(true);
            m_group->appendOperation(move);
            Shape* owner = m_anchor->getOwner();
            std::shared_ptr<Shape> shape = owner ? context->getScene()->findShape(owner->getShapeId()) : nullptr;
            // The check needs the shape's new bounds, so the step is made first and taken back if
            // it led out of view.
            if (shape && !isShapeInsideView(context, shape)) {
                // Taken back: neither sent nor kept. Kept without frames, a replay (a late
                // joiner's, a project's) read it as a drag of the whole shape and moved it.
                m_group->revertOperation(move);
                event->setIsSend(false);
                event->setIsSave(false);
                return;
            }
            if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                callback->mouseMoveAnchor(m_anchor->getAnchorType());
            // Written after the step, so the event carries the result the peers are to show.
            addShapeFrameToMotionEvent(context, event);
            return;
        }
        case 2003: {
            if (!m_anchor) {
                if (shadowOn(context)) selection->endShadow();
                return;
            }
            // The pointer rests on the handle it let go of: that handle's cursor, not the drag's.
            if (BrushMouseHitCallback* callback = local ? hitCallback(context, true) : nullptr)
                if (auto* point = dynamic_cast<PointAnchor*>(m_anchor)) {
                    Shape* owner = point->getOwner();
                    std::shared_ptr<Draw2d::Matrix> matrix = owner ? owner->getMatrix() : nullptr;
                    callback->mouseInsideAnchor(point->getAnchorType(), matrix.get(), 0, 1);
                }
            m_anchor->onUp();
            if (shadowOn(context)) selection->endShadow();
            // More than press and release: a mere click on a handle changed nothing and reports no
            // end.
            if (m_motionList.size() > 2) reportChangeEnd(context);
            if (local) {
                // The release goes out before the gesture's closing shape event; a copy, as
                // saving rewrites the coordinates the page still reads.
                MotionEvent copy(*event);
                context->sendEvent(&copy);
                event->setIsSend(false);
                event->setIsSave(false);
                sendShapeEvent(context, selection->getSelected(), m_gestureId, SESSION_END);
                Shape* owner = m_anchor->getOwner();
                if (auto shape = owner ? context->getScene()->findShape(owner->getShapeId()) : nullptr)
                    sendSimulationSelectShape(context, shape, point.x, point.y, event->getPointId());
            }
            m_anchor = nullptr;
            m_group.reset();
            return;
        }
        default:
            return;
    }
}

// ---- press on nothing ----

void PressNothingState::setupReachableStates()
{
    setIds(this, {2001, 2002, 2003});
}

// Needs no motion list, only the time of the press. The cursor keeps following the pointer
// meanwhile, through the hit test it shares with SelectingState.
State* PressNothingState::triggerEvent(BrushContext* context, State* parent, Event* event)
{
    if (!event || !context) return this;
    const int code = event->getEventType();
    if (code > 2000 && code < 2999)
        if (auto* motion = dynamic_cast<MotionEvent*>(event))
            SelectingState::doMouseHitTest(context, motion->getX(), motion->getY());
    if (code == 2001) {
        m_pressTime = event->getEventTime();
        return this;
    }
    if (code == 2003) {
        // Only a short press on nothing, at most 500 in event time, clears the selection; a longer
        // one leaves it. Either way the release returns the parent and ends the gesture.
        if (event->getEventTime() - m_pressTime <= 500) {
            context->pushOperation(std::make_shared<UnSelectionOperation>(context));
            selectNothing(context);
        }
        return parent;
    }
    return this;
}

// ---- range selection ----

void RangeSelectionState::setupReachableStates()
{
    setIds(this, {2001, 2002, 2003, 2004});
}

State* RangeSelectionState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    // Swallowed here because the base class would hand control back on a hover event while no
    // gesture is open.
    if (event && event->getEventType() == 2004) return this;
    return SingleFingerState::triggerEvent(context, current, event);
}

void RangeSelectionState::outState(BrushContext* context, Event*)
{
    // A lasso cut short gets no release, so its line is taken off the page here.
    freeDottedLine(context);
}

void RangeSelectionState::doClearSelection(BrushContext* context)
{
    context->getSelectionManager()->clearSelection(true);
    m_combination.reset();
}

void RangeSelectionState::addPointToDottedLine(BrushContext* context, const PointF& p)
{
    // The line is feedback for the user who draws it; a peer's lasso is not shown on this board.
    if (m_eventSource != EVENT_SOURCE_LOCAL) return;
    if (!m_dotted) {
        // One above that layer's own level, so the line is drawn over what the layer holds there.
        const auto level = static_cast<unsigned short>(context->getScene()->getZOrderManager()->getLevel(effects::LayerLevel(1010)) + 1);
        auto dotted = std::make_shared<DottedLineShape>(context);
        dotted->setEnableEndToEnd(true);
        // The line lives only as long as the gesture and must not be saved with the page.
        dotted->setSerializable(false);
        BrushProperty* property = context->getProperty();
        dotted->init(level, property ? property->dottleWidth : HandleValue<float>{},
                     property ? property->dottleColor : HandleValue<unsigned int>{}, 1, false);
        dotted->moveTo(p);
        context->addShape(dotted, false);
        m_dotted = dotted;
        return;
    }
    if (auto* line = dynamic_cast<LineShape*>(m_dotted.get())) line->moveTo(p);
}

void RangeSelectionState::freeDottedLine(BrushContext* context)
{
    if (!m_dotted) return;
    context->removeShape(m_dotted);
    m_dotted.reset();
}

std::vector<std::shared_ptr<Shape>> RangeSelectionState::getSelectShapeByRemoteMotion(BrushContext* context,
                                                                                     MotionEvent* event)
{
    // Returns the named shapes in the order of their frames. Ids that are not on the page are left
    // out, and so are combinations: a release naming a combination and its three members has four
    // frames and gives three shapes.
    std::vector<std::shared_ptr<Shape>> out;
    const std::vector<std::shared_ptr<Shape>> shapes = *context->getScene()->getShapes();
    BVector<ShapeFrame>& frames = event->getShape();
    for (int i = 0; i < frames.size(); ++i) {
        const std::string id = frames[static_cast<unsigned>(i)].getShapeId();
        // Searched from the end of the list, so of two shapes with one id the later is taken.
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if (*it && (*it)->getShapeType() != COMBINATION && (*it)->getShapeId() == id) {
                out.push_back(*it);
                break;
            }
    }
    return out;
}

// The ring is closed by the modulo, the polyline stays open: in a ring of three points, j = 2
// tests the edge from point 2 back to point 0. A polyline of a single point has no segment and
// never collides.
bool RangeSelectionState::segmentsCollision(const std::vector<PointF>& ring, const std::vector<PointF>& polyline)
{
    if (polyline.empty() || ring.empty()) return false;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
        for (size_t j = 0; j < ring.size(); ++j)
            if (HitTest::LineSegmentCollision(polyline[i], polyline[i + 1], ring[j], ring[(j + 1) % ring.size()]))
                return true;
    return false;
}

std::vector<std::shared_ptr<Shape>> RangeSelectionState::multiSelectHitTest(BrushContext* context,
                                                                           MotionEvent* release)
{
    const int frames = release->getShape().size();
    if (frames > 0) {
        auto remote = getSelectShapeByRemoteMotion(context, release);
        // A peer's list is used only when it is whole: one frame for the combination and one for
        // each member found. Four frames with three shapes pass; with one member missing here, the
        // lasso is tested against this board instead. Two frames are left to that test as well.
        if (!remote.empty() && static_cast<int>(remote.size()) == frames - 1 && frames != 2) return remote;
    }
    std::vector<std::shared_ptr<Shape>> out;
    for (const auto& shape : *context->getScene()->getShapes()) {
        if (!shape || !shape->selectable() || shape->getShapeType() == COMBINATION || shape == m_dotted) continue;
        if (auto* line = dynamic_cast<LineShape*>(shape.get())) {
            std::vector<PointF> polyline;
            Bound box;
            // The points are stored in the line's own coordinates, while the lasso is in the
            // page's, so each goes through the matrix, and the box is built from the mapped
            // points.
            for (const PointF& p : *line->getPoints()) {
                float x = p.x, y = p.y;
                line->getMatrix()->mapPoint(p.x, p.y, x, y);
                polyline.push_back(PointF{x, y, 0});
                box.update(x, y);
            }
            if (!box.isSet) continue;
            // The boxes are compared first, which spares the point by point tests for lines far
            // from the lasso.
            if (!HitTest::RectCollision(m_box.minX, m_box.minY, m_box.maxX, m_box.maxY, box.minX, box.minY, box.maxX,
                                        box.maxY))
                continue;
            if (HitTest::ShapeCollision(m_points, polyline) || segmentsCollision(m_points, polyline))
                out.push_back(shape);
        } else if (auto* shape2d = dynamic_cast<Shape2D*>(shape.get())) {
            std::vector<PointF> quad;
            // This order walks around the outline; another order would make the quad cross itself.
            for (int type : {5, 11, 9, 7}) {
                const Point c = shape2d->getAnchorPoint(type);
                quad.push_back(PointF{c.x, c.y, 0});
            }
            // The tests are made both ways, so that a lasso drawn wholly within a shape takes it
            // too, and the edge test finds the two merely crossing.
            if (HitTest::ShapeCollision(m_points, quad) || HitTest::ShapeCollision(quad, m_points) ||
                segmentsCollision(m_points, quad)) {
                BrushLog::d("", "shape2D is select");
                out.push_back(shape);
            }
        }
    }
    return out;
}

// Turns the lasso's hits into a selection: none clears it, one is selected by itself, and more are
// joined in a new combination that becomes the selection.
void RangeSelectionState::doMultiSelect(BrushContext* context, MotionEvent* release)
{
    SelectionManager* selection = context->getSelectionManager();
    std::vector<std::shared_ptr<Shape>> shapes = multiSelectHitTest(context, release);
    BrushLog::d("", "PressMultiSelectState::doSelect(%f, %f, %f, %f), children:%d", m_box.minX, m_box.minY,
                m_box.maxX, m_box.maxY, static_cast<int>(shapes.size()));
    const char* uuid = context->getContextId().c_str();
    if (shapes.empty()) {
        selection->clearSelection(true);
        selectNothing(context);
        return;
    }
    if (shapes.size() == 1) {
        selection->clearSelection(true);
        context->pushOperation(std::make_shared<SelectionOperation>(context, shapes[0]));
        shapes[0]->onShapeChanged(3, true, uuid);
        // Frames that came with a peer's release are left alone; a local release gets the result,
        // so that peers need not repeat the test.
        if (release->getShape().size() == 0) {
            ShapeFrame f;
            if (shapeToShapeFrame(context, f, shapes[0])) release->addShape(f);
        }
        return;
    }
    const bool named = release->getShape().size() > 0;
    const std::string id = named ? release->getShape()[0].getShapeId() : "";
    // A peer naming an id that is already on the page would make two shapes answer to it.
    if (named && context->getScene()->findShape(id)) {
        BrushLog::e(NAME, "RangeSelectionState::doMultiSelect refused combination: shapeId = %s exists", id.c_str());
        return;
    }
    m_combination = std::make_shared<ShapeCombination>(context);
    m_combination->init(shapes);
    m_combination->initAnchors();
    // The combination takes the sender's id, so later events naming it find it on both boards. It
    // is set before the shape is added to the page.
    if (named) m_combination->setShapeId(id);
    context->addShape(m_combination, false);
    selection->clearSelection(true);
    selection->addSelectedShapes({m_combination});
    m_combination->onShapeChanged(5, true, uuid);
    m_combination->onShapeChanged(3, true, uuid);
    // The combination comes first and its members follow by id only. A peer needs this order: it
    // reads the combination's id from the first frame and expects one frame more than there are
    // members.
    if (!named) {
        ShapeFrame f;
        if (shapeToShapeFrame(context, f, m_combination)) release->addShape(f);
        for (const auto& member : shapes) release->addShape(ShapeFrame(member->getShapeId().c_str()));
    }
}

void RangeSelectionState::doSingleSelect(BrushContext* context, MotionEvent* release)
{
    if (m_motionList.empty()) return;
    SelectionManager* selection = context->getSelectionManager();
    auto remote = getSelectShapeByRemoteMotion(context, release);
    // The shape the sender named wins; otherwise the point of the press is tested, not that of the
    // release.
    std::shared_ptr<Shape> shape = remote.size() == 1 ? remote[0]
                                                      : selection->hitTest(m_motionList.front()->getX(),
                                                                           m_motionList.front()->getY());
    // A sender that took a changeable shape put its frame on the release. Without one, the shape
    // under the press was not taken: a lasso of nothing begun on it, whose moves stayed home.
    if (shape && remote.empty() && release->getShape().size() == 0 && m_eventSource != EVENT_SOURCE_LOCAL &&
        shape->getEnableChange())
        shape = nullptr;
    if (!shape) {
        context->pushOperation(std::make_shared<UnSelectionOperation>(context));
        selectNothing(context);
        return;
    }
    selection->clearSelection(true);
    context->pushOperation(std::make_shared<SelectionOperation>(context, shape));
    shape->onShapeChanged(3, true, context->getContextId().c_str());
    if (release->getShape().size() == 0) {
        ShapeFrame f;
        if (shapeToShapeFrame(context, f, shape)) release->addShape(f);
    }
}

void RangeSelectionState::doMouseEvent(BrushContext* context, MotionEvent* event)
{
    const int code = event->getEventType();
    if (code == 2004) return;
    const PointF p{event->getX(), event->getY(), event->getDt()};
    // On a press these lines still touch the last lasso's data, which the branch for 2001 then
    // resets; m_points goes on to gather the moves and the release.
    m_box.update(p.x, p.y);
    m_points.push_back(p);
    addPointToDottedLine(context, p);
    if (code == 2001) {
        BrushLog::w(NAME, "range shape MOTION_DOWN (%f, %f)", p.x, p.y);
        m_points.clear();
        m_box = Bound(p.x, p.y);
    } else if (code == 2002) {
        SceneCallback* view = context->getScene()->getSceneCallback();
        // In synergy the moves stay at home: the release carries the chosen shapes, so peers do
        // not need the path.
        event->setIsSend(!(view && view->getSynergy()));
    } else if (code == 2003) {
        BrushLog::w(NAME, "range shape MOTION_UP (%f, %f)", p.x, p.y);
        // Removed before the selection is made, so the lasso line is not among the shapes tested.
        freeDottedLine(context);
        m_combination.reset();
        const int frames = event->getShape().size();
        // Three motions are a press, a move and a release. A peer whose moves were not sent has
        // only two, so three frames count as well: a combination of two members is the smallest
        // multiple selection.
        if (m_motionList.size() >= 3 || frames >= 3) {
            BrushLog::w(NAME, "RangeSelectionState::doMultiSelect start, shape count = %d", frames);
            doMultiSelect(context, event);
            BrushLog::w(NAME, "RangeSelectionState::doMultiSelect end, shape count = %d", event->getShape().size());
        } else {
            BrushLog::w(NAME, "RangeSelectionState::doSingleSelect, shape count = %d", frames);
            doSingleSelect(context, event);
        }
        m_points.clear();
    }
}

bool RangeSelectionState::serialize(BrushProto::State& out)
{
    State::serialize(out);
    BrushProto::RangeSelectionState* ext = out.MutableExtension(BrushProto::rangeSelectionState);
    // All motions are stored, not just the press, since together they are the lasso's outline and
    // a replay has to rebuild it point by point.
    for (const auto& motion : m_motionList)
        ProtoEventHelper::getInstance()->toProtoEvent(motion.get(), ext->add_motions(), true);
    return true;
}

bool RangeSelectionState::deserialize(BrushContext* context, const BrushProto::State& in)
{
    State::deserialize(context, in);
    if (in.HasExtension(BrushProto::rangeSelectionState))
        replayMotions(*this, context, in.GetExtension(BrushProto::rangeSelectionState).motions());
    return true;
}

}  // namespace Brush2
