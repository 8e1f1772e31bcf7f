/*
 * Erases along pointer gestures in one of three modes held in m_eraserModel: 0 draws an eraser
 * stroke through the free-line state, 1 runs a cutting operation per pointer, and 2 deletes the
 * shapes it hits through the pool's DeleteState. Open gestures and cursors are kept by context id
 * and then pointer id, up to kMaxPointers in each inner map. A gesture starts with 2001, grows
 * with 2002 and ends with 2003; leftFor closes what is still open when another tool takes over. A
 * gesture that erased nothing in mode 1 or 2 is reverted.
 */
#include "brush2/sm/states/freeline/FreeEraserState.h"

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "brush2/operation/creation/StrokeOperations.h"
#include "brush2/shape/EraserShapes.h"
#include "brush2/operation/eraser/EraserOperations.h"
#include "brush2/shape/ShapeGroup.h"
#include "common/CrcUtils.h"
#include "common/UUID.h"
#include "icore/BrushLog.h"

namespace Brush2 {

FreeEraserState::FreeEraserState(StatePool* pool, const std::string& contextId)
    : FreeLineState(pool, contextId)
{
    // The eraser has its own cursor, the EraserCycleShape kept by triggerStyle.
    m_useLineCursor = false;
}

State* FreeEraserState::triggerEvent(BrushContext* context, State*, Event* event)
{
    if (!event || !context) return this;
    const int code = event->getEventType();
    BrushGlobalProperty* global = context->getGlobalProperty();
    // Hover is dropped only when the global property exists and turns it off; without one it goes
    // on.
    if (code == 2004 && global && !global->eraserHover) return this;
    if (code == 1009) {
        if (auto* tool = dynamic_cast<ToolEvent*>(event)) changeEraserModel(tool);
        return this;
    }
    if (code < 2001 || code > 2998) return this;
    // In mode 0 the cursor is updated first and the base class then handles the event, hover
    // included.
    if (m_eraserModel != 1 && m_eraserModel != 2) {
        triggerStyle(context, event);
        FreeLineState::triggerEvent(context, this, event);
        return this;
    }
    // In modes 1 and 2 hover neither makes nor moves a cursor.
    if (code != 2004) triggerStyle(context, event);
    reportCursor(context);
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion) {
        BrushLog::w(NAME, "FreeEraserState::triggerEvent ignored event %d of another kind", code);
        return this;
    }
    if (m_eraserModel == 1)
        doEraser2(context, motion);
    else
        doEraser3(context, motion);
    return this;
}

// Closes a cut without a further point, as no release event is at hand; doEraser2 adds the release
// position before it does the same.
void FreeEraserState::endCut(BrushContext* context, const std::shared_ptr<DrawFreeEraserOperation2>& open)
{
    if (open->getContext() != context) return;
    open->up();
    if (!open->hasEraserShape()) context->revertOperation(open);
}

void FreeEraserState::leftFor(BrushContext* context, State* next)
{
    FreeLineState::leftFor(context, next);
    // Cuts whose release went to the tool chosen meanwhile end as a release would end them, also
    // when the eraser is never pressed again: one that cut nothing leaves no undo step.
    auto all = std::move(m_operations2);
    // A moved-from map is valid but need not be empty, so it is cleared explicitly. Emptying it
    // before the loop also means that nothing called from there meets entries still being closed.
    m_operations2.clear();
    for (const auto& [who, operations] : all)
        for (const auto& [pointer, open] : operations) endCut(context, open);
    // The same for the deleting gestures: without the closing event the delete states here and
    // at the peers kept the session's group for the board's life. One of another page is only
    // forgotten, as its moves would be.
    auto sessions = std::move(m_sessions);
    m_sessions.clear();
    for (const auto& [who, pointers] : sessions)
        for (const auto& [pointer, session] : pointers) {
            if (session.operation->getContext() != context) continue;
            // Same order as on a release in doEraser3: the operation is closed first, then the
            // delete session is ended or the operation reverted.
            session.operation->up();
            endDeleting(context, session);
        }
}

void FreeEraserState::reportCursor(BrushContext* context)
{
    if (BrushMouseHitCallback* cursor = localCursor(context)) cursor->mouseOutLineShape();
}

// The effect is switched on only for a live stroke on the page being shown: not for restored
// events, not while history is syncing, and not when a 1009 event turned it off. Pages are
// compared by id.
std::shared_ptr<DrawLineOperation> FreeEraserState::createOperation(BrushContext* context, PointF& point)
{
    Scene* page = context ? context->getScene() : nullptr;
    auto* view = page ? dynamic_cast<BrushView*>(page->getSceneCallback()) : nullptr;
    const bool current = view && view->getCurScene() && view->getCurScene()->getSceneId() == page->getSceneId();
    // `current` is false without a view, and being tested first it guards the use of view after
    // it.
    const bool effect = current && m_eventSource != EVENT_SOURCE_RESTORE && !view->isSyncingHistory() && m_showEffect;
    return std::make_shared<DrawFreeEraserOperation>(context, point, effect);
}

void FreeEraserState::outState(BrushContext* context, Event* event)
{
    FreeLineState::outState(context, event);
    if (!context) return;
    // Removes the cursors of this context alone; those of other participants stay in the map.
    auto it = m_cycleShapes.find(context->getContextId());
    if (it == m_cycleShapes.end()) return;
    for (auto& [pointer, cursor] : it->second) {
        cursor->destory();
        context->removeShape(cursor);
    }
    it->second.clear();
    m_hoverContextId.clear();
}

void FreeEraserState::triggerStyle(BrushContext* context, Event* event)
{
    Scene* page = context ? context->getScene() : nullptr;
    SceneCallback* view = page ? page->getSceneCallback() : nullptr;
    // While history is syncing or a project is opening, events go through in bulk and no cursor is
    // made or moved for them.
    if (!view || view->isSyncingHistory() || view->isOpeningPorject()) return;
    const int code = event->getEventType();
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (code < 2001 || code > 2998 || !motion) return;
    const int pointer = motion->getPointId();
    const std::string who = context->getContextId();
    if (code == 2003) {
        freeCycleShape(context, who, pointer);
        return;
    }
    // Null when the participant has too many pointers down; the erasing itself goes on without a
    // cursor.
    if (std::shared_ptr<EraserCycleShape> cursor = getCycleShape(context, who, pointer))
        cursor->setPoint(motion->getX(), motion->getY());
    if (code == 2004) {
        // One hover cursor: a hover under another pointer id takes the place of the last one.
        if (!m_hoverContextId.empty() && (m_hoverContextId != who || m_hoverPointerId != pointer))
            freeCycleShape(context, m_hoverContextId, m_hoverPointerId);
        m_hoverContextId = who;
        m_hoverPointerId = pointer;
    } else if (!m_hoverContextId.empty()) {
        // A press or move ends the hover, so its cursor goes and the remembered id is cleared.
        freeCycleShape(context, m_hoverContextId, m_hoverPointerId);
        m_hoverContextId.clear();
    }
}

// Uses find and not the index operator, so that asking for a cursor does not add an empty entry.
std::shared_ptr<EraserCycleShape> FreeEraserState::findCycleShape(const std::string& contextId, int pointerId) const
{
    auto it = m_cycleShapes.find(contextId);
    if (it == m_cycleShapes.end()) return nullptr;
    auto at = it->second.find(pointerId);
    return at == it->second.end() ? nullptr : at->second;
}

// Tells whether one more pointer fits, and logs refusals at a limited rate. The first refusal is
// logged at once; if 40 more follow within kRefusalLogPeriod they are only counted, and the next
// one after it reports 41. Time and count are shared by the maps and participants, so the logged
// id is that of the latest refusal while the count may include others.
template <typename PointerMap>
bool FreeEraserState::roomForPointer(const PointerMap& live, const std::string& contextId)
{
    if (live.size() < kMaxPointers) return true;
    ++m_refusedSinceLog;
    const auto now = std::chrono::steady_clock::now();
    if (m_refusalLoggedAt && now - *m_refusalLoggedAt < kRefusalLogPeriod) return false;
    BrushLog::w(NAME, "FreeEraserState: %s has %zu pointers down, %zu more left out", contextId.c_str(),
                live.size(), m_refusedSinceLog);
    m_refusalLoggedAt = now;
    m_refusedSinceLog = 0;
    return false;
}

// Counts entries, not distinct pointers: one with both a cursor and an open cut counts as two.
size_t FreeEraserState::followedPointers() const
{
    size_t n = 0;
    for (const auto& [id, cursors] : m_cycleShapes) n += cursors.size();
    for (const auto& [id, operations] : m_operations2) n += operations.size();
    for (const auto& [id, sessions] : m_sessions) n += sessions.size();
    return n;
}

std::shared_ptr<EraserCycleShape> FreeEraserState::getCycleShape(BrushContext* context, const std::string& contextId,
                                                                 int pointerId)
{
    std::map<int, std::shared_ptr<EraserCycleShape>>& cursors = m_cycleShapes[contextId];
    // A pointer that already has a cursor is not held to the limit; only a new one is.
    if (!cursors.count(pointerId) && !roomForPointer(cursors, contextId)) return nullptr;
    std::shared_ptr<EraserCycleShape>& cursor = cursors[pointerId];
    if (!cursor) cursor = createCycleShape(context);
    if (!cursor) {
        // The index operators above have already added entries, so a failed creation takes them
        // out again.
        cursors.erase(pointerId);
        if (cursors.empty()) m_cycleShapes.erase(contextId);
        return nullptr;
    }
    HandleValue<float>& width = context->getProperty()->eraserWidth;
    // The width may have changed since the cursor was made, so it is compared on each use and
    // updated only when it differs.
    if (cursor->getWidth().value != width.value) cursor->updateWidth(width);
    return cursor;
}

std::shared_ptr<EraserCycleShape> FreeEraserState::createCycleShape(BrushContext* context)
{
    // The last argument is read from the mode once, here; a later change of mode reaches only
    // cursors made after it.
    auto cursor =
        std::make_shared<EraserCycleShape>(context, context->getProperty()->eraserWidth, 65534, m_eraserModel != 0);
    context->addShape(cursor, false);
    return cursor;
}

void FreeEraserState::freeCycleShape(BrushContext* context, const std::string& contextId, int pointerId)
{
    auto it = m_cycleShapes.find(contextId);
    if (it == m_cycleShapes.end()) return;
    auto at = it->second.find(pointerId);
    if (at == it->second.end()) return;
    // Holds the cursor while its entry is erased, since the map's reference would otherwise be
    // gone before the two calls that end it.
    std::shared_ptr<EraserCycleShape> cursor = at->second;
    it->second.erase(at);
    if (it->second.empty()) m_cycleShapes.erase(it);
    cursor->destory();
    context->removeShape(cursor);
}

// The first number switches the effect off when it is 1 and on otherwise; the second picks the
// mode, and a value outside 0 to 2, such as 7, falls back to 0. Gestures open in the old mode are
// not closed here.
void FreeEraserState::changeEraserModel(ToolEvent* event)
{
    if (!event) {
        BrushLog::e("", "FreeEraserState::changeEraserModel error, toolEvent == nullptr");
        return;
    }
    m_showEffect = event->getIntData1() != 1;
    const int model = event->getIntData2();
    m_eraserModel = model >= 0 && model <= 2 ? model : 0;
}

void FreeEraserState::doEraser2(BrushContext* context, MotionEvent* event)
{
    const int code = event->getEventType();
    const std::string who = context->getContextId();
    const int pointer = event->getPointId();
    // Adds an empty map for a participant not yet known; the last line of the method removes it
    // again if no gesture was stored.
    auto& operations = m_operations2[who];
    if (code == 2001) {
        // The release of the gesture running under this pointer went to another tool: it ends
        // here as a release would end it, so one that cut nothing leaves no undo step. One begun
        // on another page is that page's and is only forgotten.
        if (auto at = operations.find(pointer); at != operations.end()) {
            std::shared_ptr<DrawFreeEraserOperation2> earlier = at->second;
            operations.erase(at);
            endCut(context, earlier);
        }
        // Checked after the earlier gesture of this pointer was taken out, so pressing again does
        // not count against itself.
        if (!roomForPointer(operations, who)) return;
        auto slot = std::make_shared<DrawFreeEraserOperation2>(
            context, PointF{event->getX(), event->getY(), event->getDt()});
        operations[pointer] = slot;
        context->pushOperation(slot);
        return;
    }
    auto at = operations.find(pointer);
    // A gesture begun on another page stays there: that page may be gone, and its strokes are not
    // this event's. Only the address is compared.
    if (at != operations.end() && at->second->getContext() != context) {
        operations.erase(at);
        at = operations.end();
    }
    if (at != operations.end() && code == 2002) {
        at->second->addPoint(event);
    } else if (at != operations.end() && code == 2003) {
        std::shared_ptr<DrawFreeEraserOperation2> slot = at->second;
        operations.erase(at);
        // The release position is added before closing, so the last stretch of the gesture cuts
        // too.
        slot->addPoint(event);
        slot->up();
        if (!slot->hasEraserShape()) context->revertOperation(slot);
    }
    if (operations.empty()) m_operations2.erase(who);
}

void FreeEraserState::doEraser3(BrushContext* context, MotionEvent* event)
{
    const int code = event->getEventType();
    // The gesture itself is not sent; the delete events it causes are, through triggerDeleteEvent.
    if (code != 2004) event->setIsSend(false);
    const std::string who = event->getContextId();
    const int pointer = event->getPointId();
    if (code == 2001) {
        auto& sessions = m_sessions[who];
        if (!sessions.count(pointer) && !roomForPointer(sessions, who)) return;
        auto op = std::make_shared<DrawFreeEraserOperation3>(
            context, PointF{event->getX(), event->getY(), event->getDt()});
        context->pushOperation(op);
        const std::string id = utils::UUID::randomStr();
        // The session id ties together the delete events of one gesture. It has to be an int, so a
        // random UUID is reduced to its CRC-32; the value may be negative.
        sessions[pointer] = {static_cast<int>(CrcUtils::getCrc32(id.data(), static_cast<unsigned>(id.size()))),
                             op};
        return;
    }
    auto of = m_sessions.find(who);
    if (of == m_sessions.end() || (code != 2002 && code != 2003)) return;
    auto it = of->second.find(pointer);
    if (it == of->second.end()) return;
    // Begun on another page, which may be gone: this page's shapes are not that gesture's.
    if (it->second.operation->getContext() != context) {
        endSession(who, pointer);
        return;
    }
    // A copy, because endSession below erases the entry while the session is still needed.
    tagFreeEraserStateSessionInfo session = it->second;
    // Read before addPoint, which can add the first hit: it decides whether the next delete event
    // opens the session or continues it.
    const bool alreadyHit = session.operation->hasEraserShape();
    const std::vector<std::shared_ptr<Shape>> hits = session.operation->addPoint(event);
    if (code == 2003) session.operation->up();
    sendDeleteEvent(context, hits, alreadyHit, session.sessionId);
    if (code != 2003) return;
    endDeleting(context, session);
    endSession(who, pointer);
}

// A gesture that hit something closes its session with an event of type 3 that names no shape. One
// that hit nothing has opened no session, so its operation is reverted instead.
void FreeEraserState::endDeleting(BrushContext* context, const tagFreeEraserStateSessionInfo& session)
{
    if (session.operation->hasEraserShape()) {
        ToolEvent close(EventType(1058), -1, -1, 0, 0, "", nullptr);
        close.setSessionId(session.sessionId);
        close.setSessionType(tagSessionType(3));
        triggerDeleteEvent(context, &close);
    } else {
        std::shared_ptr<Operation> op = session.operation;
        context->revertOperation(op);
    }
}

void FreeEraserState::endSession(const std::string& contextId, int pointerId)
{
    auto of = m_sessions.find(contextId);
    if (of == m_sessions.end()) return;
    of->second.erase(pointerId);
    if (of->second.empty()) m_sessions.erase(of);
}

// Sends one delete event per hit shape, type 1 for the first of the session and type 2 for the
// rest. If the first move hits A and B and the next hits C, A goes with 1, B and C with 2, and the
// release adds the closing 3. Without hits nothing is sent.
void FreeEraserState::sendDeleteEvent(BrushContext* context, const std::vector<std::shared_ptr<Shape>>& hits,
                                      bool alreadyHit, int sessionId)
{
    ToolEvent event(EventType(1058), -1, -1, 0, 0, nullptr, nullptr);
    event.setSessionId(sessionId);
    for (size_t i = 0; i < hits.size(); ++i) {
        event.setAdditional(hits[i]->getShapeId().c_str());
        event.setSessionType(tagSessionType(i == 0 && !alreadyHit ? 1 : 2));
        triggerDeleteEvent(context, &event);
        // Copies the list, since the delete events sent inside the loop may change the page's own.
        const std::vector<std::shared_ptr<Shape>> shapes = *context->getScene()->getShapes();
        for (const auto& s : shapes) {
            auto* combination =
                s->getShapeType() == 1012 ? dynamic_cast<ShapeCombination*>(s.get()) : nullptr;
            // Tested after the child's own delete ran: a combination whose children are now all
            // removed is deleted as well, in the same session, so no empty one stays behind.
            if (!combination || !combination->hasChild(hits[i]) || !combination->allChildRemove()) continue;
            event.setAdditional(s->getShapeId().c_str());
            event.setSessionType(tagSessionType(2));
            triggerDeleteEvent(context, &event);
        }
    }
}

// Runs one delete step here and then sends the same event. The result of the delete state is
// dropped, so the eraser stays current; without such a state in the pool the event is still sent.
void FreeEraserState::triggerDeleteEvent(BrushContext* context, ToolEvent* event)
{
    if (!event) return;
    // Stamped before the delete state reads it: its session key is the event's context id, and
    // a reused event must not carry the stamp of its predecessor only.
    if (auto* view = dynamic_cast<BrushView*>(context->getScene()->getBrushView())) {
        event->setEventTime(static_cast<int32_t>(view->getCurrentEventTime()));
        event->setBusinessId(view->getBusinessId());
    }
    event->setSceneId(context->getScene()->getSceneId());
    event->setContextId(context->getContextId().c_str());
    if (State* del = m_pool ? m_pool->getState("DeleteState") : nullptr)
        del->triggerEvent(context, this, event);
    // Stamped and recorded there, and sent to the peers, whose delete state replays the session.
    context->sendEvent(event);
}

}  // namespace Brush2
