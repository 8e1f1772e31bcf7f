/*
 * Runs one page of the whiteboard: it takes events in, keeps the shapes and tells the host what
 * changed. handleEvent picks the sender's context, then passes the event to settingProperty, to
 * the global state machine, or to that context's state manager. Shapes are children of one root
 * shape. addShape and removeShape keep the flag counts and the bounds index in step with that list
 * under the shape mutex, then onShapesChanges turns the counts into notifications. Contexts are
 * raw pointers owned by the page, and shapes refer to them, so shapes must be destroyed first.
 * Properties, state machines and notifiers are reached through the scene callback, which may be
 * null.
 */
#include "brush2/Scene.h"

#include <algorithm>
#include <cmath>

#include "BrushView.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/biz/Effect.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/Shape.h"
#include "common/BrushConfigNew.h"
#include "icore/BrushLog.h"

namespace Brush2 {

// Without a view the page gets id 0 and keeps its default canvas. The local context has to exist
// before the root shape, which is built on it.
Scene::Scene(std::string localContextId, SceneCallback* view)
    : m_sceneId(view ? view->createSceneId() : 0),
      m_localContextId(std::move(localContextId)),
      m_shapeMutex(std::make_shared<std::recursive_mutex>()),
      m_sceneCallback(view)
{
    if (view && view->getCanvas()) m_canvas = *view->getCanvas();
    m_localContext = addContext(m_localContextId);
    m_rootShape = std::make_shared<Shape>(m_localContext);
    m_rootShape->indexChildrenById();
    m_eventContextId = m_localContextId;
}

// A copy is a page of its own: it takes a new scene id from the callback and has its own mutex,
// contexts and root shape. Contexts are made afresh from their ids, so what the old ones held is
// not carried over here. Visibility, event source and picture counts start at their defaults.
Scene::Scene(const Scene& other)
    : m_sceneId(other.m_sceneCallback ? other.m_sceneCallback->createSceneId() : 0),
      m_localContextId(other.m_localContextId),
      m_shapeMutex(std::make_shared<std::recursive_mutex>()),
      m_zOrderManager(other.m_zOrderManager),
      m_sceneCallback(other.m_sceneCallback),
      m_callback(other.m_callback.load()),
      m_canvas(other.m_canvas)
{
    for (const auto& [id, context] : other.m_contexts) addContext(id);
    m_localContext = getContext(m_localContextId);
    m_rootShape = std::make_shared<Shape>(m_localContext);
    m_rootShape->indexChildrenById();
    for (const auto& child : other.m_rootShape->getChildShapes()) {
        // A clone must point to a context of this page, as the other page frees its own. The owner
        // is looked up by id, and a shape whose owner is missing goes to the local context.
        BrushContext* owner = child->getContext() ? getContext(child->getContext()->getContextId()) : nullptr;
        // Added to the root directly, so nothing is counted yet: with three clones the count is
        // still 0 against a list of 3, and the first addShape or removeShape recounts.
        m_rootShape->addShape(child->clone(owner ? owner : m_localContext, true), true);
    }
    m_eventContextId = m_localContextId;
    // Carried over so that onShapesChanges tells the host about the eraser or clear flag only if
    // it differs from the copied page's.
    m_enableClean = other.m_enableClean;
    m_enableEraser = other.m_enableEraser;
}

Scene::~Scene()
{
    // Shapes go before the contexts they point to, the effects after the shapes that use them.
    m_rootShape.reset();
    m_effects.reset();
    for (auto& [id, context] : m_contexts) delete context;
    m_contexts.clear();
    m_localContext = nullptr;
}

void Scene::draw(float)
{
    if (!m_rootShape) return;
    m_rootShape->beforeDraw();
    m_rootShape->draw();
    m_rootShape->afterDraw();
}

size_t Scene::buildFinishedStrokes(size_t from)
{
    if (!m_rootShape) return from;
    const auto& shapes = m_rootShape->getChildShapes();
    // The list may have shrunk since the last call. A `from` equal to the size is still valid and
    // comes back unchanged.
    if (from > shapes.size()) from = 0;
    while (from < shapes.size()) {
        Shape* shape = shapes[from].get();
        auto* line = dynamic_cast<LineShape*>(shape);
        // A null entry fails the cast and also stops here, before it is dereferenced. With five
        // shapes, `from` 2 and shape 4 still open, shapes 2 and 3 are built and 4 is returned, so
        // the next call tries shape 4 again.
        if (!line || !line->getIsClose() || !shape->getChildShapes().empty()) break;
        shape->beforeDraw();
        shape->draw();
        shape->afterDraw();
        ++from;
    }
    return from;
}

// Adding a known id returns the context already there, so pointers handed out earlier stay good.
BrushContext* Scene::addContext(const std::string& contextId)
{
    auto it = m_contexts.find(contextId);
    if (it != m_contexts.end()) return it->second;
    auto* context = new BrushContext(contextId, this);
    m_contexts.emplace(contextId, context);
    return context;
}

BrushContext* Scene::getContext(const std::string& contextId) const
{
    auto it = m_contexts.find(contextId);
    return it == m_contexts.end() ? nullptr : it->second;
}

// The local context is refused: m_localContext points to it for the page's whole life, and
// findContext falls back on it. An unknown id does nothing.
void Scene::delContext(const std::string& contextId)
{
    if (contextId == m_localContextId) return;
    auto it = m_contexts.find(contextId);
    if (it == m_contexts.end()) return;
    delete it->second;
    m_contexts.erase(it);
}

// The ids come out in sorted order, as the map keeps them.
std::vector<std::string> Scene::getAllContextId() const
{
    std::vector<std::string> ids;
    ids.reserve(m_contexts.size());
    for (const auto& entry : m_contexts) ids.push_back(entry.first);
    return ids;
}

// Without synergy every event belongs to the local context, whatever id it carries. With it, an id
// that has no context here falls back to the local one too, so callers need not check for null.
BrushContext* Scene::findContext(Event* event)
{
    if (!m_sceneCallback || !m_sceneCallback->getSynergy()) return m_localContext;
    const std::string id = event->getContextId();
    if (id == m_localContextId) return m_localContext;
    BrushContext* context = getContext(id);
    return context ? context : m_localContext;
}

void Scene::handleEvent(Event* event, tagEventSource source)
{
    if (!event || !m_sceneCallback) return;
    // Counts nesting, since handling one event may bring in another. The destructor takes the
    // level back on every way out, so isHandlingEvent turns false only when the outermost event is
    // done.
    struct Handling {
        int& depth;
        explicit Handling(int& d) : depth(d) { ++depth; }
        ~Handling() { --depth; }
    } handling(m_handling);
    const int code = event->getEventType();
    BrushContext* context = findContext(event);
    // Both are set before any handler runs, because doShapeChangedCallback reads them to say who
    // changed a shape and from where.
    m_eventSource = source;
    m_eventContextId = event->getContextId();
    BrushStateNotifyBiz* notifier = m_sceneCallback->getBrushStateNotifyBiz();
    const bool quiet = m_sceneCallback->isSyncingHistory() || m_sceneCallback->isOpeningPorject();
    if (notifier) notifier->resetEvent(source, m_eventContextId, quiet);

    // Settings bypass both state machines and saveMode, but still reach the tool notification at
    // the end.
    if (code == TOOL_SET_PARAMS) {
        settingProperty(context, event, source);
    } else {
        // The global machine has first claim. What it handles reaches neither the context's own
        // state manager nor saveMode, and brings no motion notification. The shared pointer keeps
        // the machine alive while it works.
        std::shared_ptr<GlobalStateMachine> global = m_sceneCallback->getGlobalStateMachine();
        const bool handled = global && global->handleEvent(context, event, source);
        if (!handled) {
            StateManager* manager = m_sceneCallback->getStateManager(context->getContextId());
            if (manager) manager->handleEvent(context, event, source);
            m_sceneCallback->saveMode(event);
            // Both ends are excluded, so codes 2001 to 2998 pass, less hovering. The two loading
            // flags are asked again here, so they are judged as they stand after the event was
            // handled.
            if (notifier && manager && code > 2000 && code < 2999 && code != MOTION_HOVER &&
                !m_sceneCallback->isSyncingHistory() && !m_sceneCallback->isOpeningPorject()) {
                if (auto* motion = dynamic_cast<MotionEvent*>(event)) {
                    State* state = manager->getCurrentState();
                    Event* inState = state ? state->getInStateEvent() : nullptr;
                    // The host gets view coordinates, the event holds canvas ones. A copy is
                    // converted so that the caller's event stays as it was.
                    MotionEvent copy(*motion);
                    float vx = 0, vy = 0;
                    m_canvas.canvasToView(motion->getX(), motion->getY(), &vx, &vy);
                    copy.setX(vx);
                    copy.setY(vy);
                    notifier->onMotionEventChanged(context->getContextId().c_str(), &copy,
                                                   inState ? inState->getEventType() : EventType(0), source);
                }
            }
        }
    }
    // Codes 1001 to 1998, both ends excluded. Unlike motion, this is reported during a history
    // sync or project load as well, and also when the global machine took the event.
    if (notifier && code > 1000 && code < 1999)
        if (auto* tool = dynamic_cast<ToolEvent*>(event))
            notifier->onToolEventChanged(context->getContextId().c_str(), tool, source);
    m_eventContextId.clear();
}

void Scene::syncEvent(Event* event)
{
    // Sent in this page's name: the user may have gone to another page since the shape asked.
    if (event) event->setSceneId(m_sceneId);
    if (m_sceneCallback) m_sceneCallback->syncEvent(event);
}

void Scene::addShape(std::shared_ptr<Shape> shape, bool append)
{
    {
        std::lock_guard lock(*m_shapeMutex);
        // Taken before the move below empties `shape`; counting and the bounds index need it
        // afterwards.
        Shape* added = shape.get();
        const size_t before = m_rootShape->getChildShapes().size();
        // If the list was changed behind the counts, they are set right first, so that adding one
        // to them gives a true total.
        if (m_counts.counted != before) recountShapes();
        m_rootShape->addShape(std::move(shape), append);
        // Counted only if the root really grew by one: from 5 to 6 the count follows to 6. After
        // any other change in size the count no longer matches, and onShapesChanges recounts.
        if (m_counts.counted == before && m_rootShape->getChildShapes().size() == before + 1) countShape(added, 1);
        m_bounds.added(m_rootShape->getChildShapes(), added);
    }
    // Called after the lock above is released, since it calls out to the host's notifier.
    onShapesChanges(true);
}

void Scene::removeShape(const std::shared_ptr<Shape>& shape)
{
    {
        std::lock_guard lock(*m_shapeMutex);
        const size_t before = m_rootShape->getChildShapes().size();
        // Recounting before the removal stamps the shape with this page's id and its flags, which
        // countShape needs to take it back.
        if (m_counts.counted != before) recountShapes();
        m_rootShape->removeShape(shape);
        // Written as size + 1 so that an empty list does not wrap below zero. A shape that was not
        // in the list leaves the size as it was, and nothing is taken back.
        if (m_counts.counted == before && m_rootShape->getChildShapes().size() + 1 == before)
            countShape(shape.get(), -1);
        m_bounds.removed(m_rootShape->getChildShapes(), shape.get());
    }
    onShapesChanges(false);
}

// Shared by all pages, so no two pages or recounts get the same id. It starts at 1, leaving 0 to
// mark a shape that is not counted. Relaxed order is enough, as only uniqueness matters.
uint64_t Scene::newCountingId()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Adds a shape to the counts or takes it back. The flag bits are 1 for clearable, 2 for erasable
// (any type but 1004) and 4 for a group. They are stored on the shape, so removal subtracts
// exactly what was added: a shape counted with flags 3 takes back both counts even if its clean
// setting has changed since.
void Scene::countShape(Shape* shape, int sign)
{
    if (!shape) return;
    uint8_t flags = 0;
    if (sign > 0) {
        flags = static_cast<uint8_t>((shape->getEnableClean() ? 1 : 0) | (shape->getShapeType() != 1004 ? 2 : 0) |
                                     (shape->isGroupType() ? 4 : 0));
        shape->m_countedBy = m_countingId;
        shape->m_countedFlags = flags;
    } else {
        // The stamp is from another page or an older recount, so the stored flags say nothing
        // about these counts. The largest size_t matches no list size and forces a recount.
        if (shape->m_countedBy != m_countingId) {
            m_counts.counted = static_cast<size_t>(-1);
            return;
        }
        flags = shape->m_countedFlags;
        shape->m_countedBy = 0;
    }
    if (flags & 1) m_counts.clearable += sign;
    if (flags & 2) m_counts.erasable += sign;
    if (flags & 4)
        m_counts.groups += sign;
    else
        m_counts.singles += sign;
    // Goes through a signed type so that a sign of -1 subtracts.
    m_counts.counted = static_cast<size_t>(static_cast<long>(m_counts.counted) + sign);
}

// Walks the whole list, which addShape and removeShape avoid while the sizes agree. Afterwards
// `counted` equals the list size unless an entry is null.
void Scene::recountShapes()
{
    m_counts = FlagCounts();
    // Shapes counted before and no longer listed must not be taken back by their old flags.
    m_countingId = newCountingId();
    bool hasNull = false;
    for (const auto& child : m_rootShape->getChildShapes()) {
        if (child)
            countShape(child.get(), 1);
        else
            hasNull = true;
    }
    // With a null entry the sizes never agree, so every change counts again.
    if (hasNull) m_counts.counted = static_cast<size_t>(-1);
}

void Scene::removeShape(int shapeType)
{
    // Runs from the back, so an erase shifts only entries already checked. The counts are not
    // touched and nobody is told here; the changed size makes the next onShapesChanges recount.
    auto& children = m_rootShape->getChildShapes();
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
        if (children[i]->getShapeType() == shapeType) children.erase(children.begin() + i);
}

void Scene::onShapesChanges(bool)
{
    // Catches changes made past the counts, such as those through getShapes or clean.
    if (m_counts.counted != m_rootShape->getChildShapes().size()) recountShapes();
    const bool canClear = m_counts.clearable > 0, canErase = m_counts.erasable > 0, grouped = m_counts.groups > 0;
    const int ungrouped = m_counts.singles;
    if (BrushStateNotifyBiz* notifier = getBrushStateNotifyBiz()) {
        // Sent on every call, while the two below go out only when their flag flips. Two single
        // shapes and one group give (true, true); one single shape alone gives (false, false).
        notifier->onUnGroupChanged(ungrouped > 1, grouped);
        if (canErase != m_enableEraser) notifier->onEraserChanged(canErase);
        if (canClear != m_enableClean) notifier->onClearChanged(canClear);
    }
    // Stored even without a notifier, as getEnableEraser, getEnableClean and refreshUndoRedoClean
    // read them.
    m_enableEraser = canErase;
    m_enableClean = canClear;
}

bool Scene::isLastShape(const std::shared_ptr<Shape>& shape) const
{
    const auto& children = m_rootShape->getChildShapes();
    return !children.empty() && children.back() == shape;
}

std::shared_ptr<Shape> Scene::findShape(const std::string& id) const
{
    if (id.empty()) return nullptr;
    // The root holds the page; no command by id (a peer's, a file's) may copy, delete, select
    // or move it, so its own id names nothing here.
    std::shared_ptr<Shape> shape = m_rootShape->findShape(id);
    return shape == m_rootShape ? nullptr : shape;
}

std::vector<std::shared_ptr<Shape>>* Scene::getShapes()
{
    // The live list, not a copy. Whoever changes it bypasses the counts, which notice such a
    // change by the size alone.
    return &m_rootShape->getChildShapes();
}

void Scene::shapesNear(const HitTest::FastRegion& box, std::vector<std::shared_ptr<Shape>>& out)
{
    std::lock_guard lock(*m_shapeMutex);
    m_bounds.collect(m_rootShape->getChildShapes(), &m_canvas, getGlobalProperty(), box, out);
}

void Scene::clean()
{
    // Empties the list without telling the host; the counts are put right at the next
    // onShapesChanges.
    m_rootShape->getChildShapes().clear();
}

bool Scene::isInOthersSelection(BrushContext* context, const Shape* shape) const
{
    for (const auto& [id, other] : m_contexts)
        if (other != context && other->isInSelection(shape)) return true;
    return false;
}

void Scene::removeSelectedShapes(BrushContext* context, const std::shared_ptr<Shape>& shape)
{
    // The given context keeps the shape selected; only the others let go of it.
    for (const auto& [id, other] : m_contexts)
        if (other != context) other->getSelectionManager()->removeSelectedShape(shape);
}

void Scene::clearAllSelection()
{
    for (const auto& [id, context] : m_contexts) context->getSelectionManager()->clearSelection(true);
}

void Scene::refresh()
{
    // The mutex is recursive, so a shape that calls back into a locking method of this page on the
    // same thread does not deadlock.
    std::lock_guard lock(*m_shapeMutex);
    for (const auto& child : m_rootShape->getChildShapes()) {
        std::shared_ptr<Shape> keep = child;
        keep->rebuild();
        keep->updateAnchors();
    }
}

void Scene::setVisible(bool visible)
{
    std::lock_guard lock(*m_shapeMutex);
    m_visible = visible;
    for (const auto& child : m_rootShape->getChildShapes()) child->setVisible(visible);
    // A plain pointer that does not keep its shape alive, so it is dropped once the page is
    // hidden.
    if (!visible) m_lastChangedShape = nullptr;
}

void Scene::updateViewSize(float w, float h, float)
{
    // The order matters: the canvas takes the new size, the shapes are rebuilt while the size
    // change scale is still in place, and only then is the scale reset.
    m_canvas.updateViewSize(w, h);
    refresh();
    m_canvas.resetViewSizeChangeScale();
}

void Scene::serialize(BrushProto::Scene& out) const
{
    out.set_sceneid(m_sceneId);
    BrushProto::Canvas* canvas = out.mutable_canvas();
    canvas->set_width(m_canvas.getCanvasWidth());
    canvas->set_height(m_canvas.getCanvasHeight());
    const float* m = m_canvas.getMatrix()->getMatrix();
    for (int i = 0; i < 9; ++i) canvas->add_matrix(m[i]);
    BrushProto::ZIndexManager* z = out.mutable_zindexmanager();
    z->set_bglevel(m_zOrderManager.getLevel(effects::LEVEL_BACKGROUND));
    z->set_masklevel(m_zOrderManager.getLevel(effects::LEVEL_MASK));
    z->set_brushlevel(m_zOrderManager.getLevel(effects::LEVEL_BRUSH));
    z->set_laserlevel(m_zOrderManager.getLevel(effects::LEVEL_LASER));
    m_rootShape->serialize(out.mutable_rootshape());
    // One entry for each context, selected or not; deserialize matches them up again by context
    // id.
    for (const auto& [id, context] : m_contexts)
        context->getSelectionManager()->serialize(out.add_selectionmanager());
}

void Scene::deserialize(const BrushProto::Scene& in)
{
    m_sceneId = in.sceneid();
    m_rootShape->deserialize(in.rootshape());
    BrushLog::w("", "Scene::deserialize protobuf shape count = %d, resume shape count = %d",
                in.rootshape().childshapes_size(), m_rootShape->getChildCount());
    // A peer's record: a matrix that is not finite or cannot be inverted would send every point of
    // the page to infinity (input too); the page keeps its own then.
    float m[9];
    // Starts from the page's own matrix, so a short record replaces only what it gives: with six
    // values, the last three stay as they were.
    m_canvas.getMatrix()->copy(m);
    for (int i = 0; i < 9 && i < in.canvas().matrix_size(); ++i) m[i] = in.canvas().matrix(i);
    // The determinant of the upper left 2 by 2 part. A plain scale by 2 gives 4 and passes; an
    // all-zero matrix gives 0 and is refused.
    const float det = m[0] * m[4] - m[1] * m[3];
    bool usable = std::isfinite(det) && det != 0;
    // The determinant covers four of the nine values, so a NaN elsewhere, say in m[2], would slip
    // past it.
    for (float v : m) usable = usable && std::isfinite(v);
    if (usable)
        m_canvas.getMatrix()->setMatrix(m);
    else
        BrushLog::e("", "Scene::deserialize canvas matrix refused, not finite or not invertible");
    // A counter the record leaves out keeps its value, and one past 16 bits is held there: read
    // as 0 or wrapped, the strokes and lasers drawn next would lie under the page's content.
    const BrushProto::ZIndexManager& z = in.zindexmanager();
    auto restore = [this](effects::LayerLevel level, bool given, int32_t value) {
        // 70000 is stored as 65535, where a bare cast would wrap it to 4464; -5 is stored as 0.
        if (given) m_zOrderManager.setLevel(level, static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)));
    };
    restore(effects::LEVEL_BACKGROUND, z.has_bglevel(), z.bglevel());
    restore(effects::LEVEL_MASK, z.has_masklevel(), z.masklevel());
    restore(effects::LEVEL_BRUSH, z.has_brushlevel(), z.brushlevel());
    restore(effects::LEVEL_LASER, z.has_laserlevel(), z.laserlevel());
    // Comes last, when the shapes are back. No context is made here, so a selection is restored
    // only if its context was added beforehand; others are skipped.
    for (const BrushProto::SelectionManager& entry : in.selectionmanager())
        if (BrushContext* context = getContext(entry.contextid()))
            context->getSelectionManager()->deserialize(entry);
}

// Notes the state a small picture was made from. If the local history count was 7 then,
// isCurOptCntChangeSmallImage is true once it reads 8, or once the canvas has changed. The stored
// count starts at -1, so a history count of 0 already reads as changed.
void Scene::recordCurOptCntSmallImage()
{
    m_curOptCntSmallImage = m_localContext->getOperationHistory()->getHistoryCnt();
    m_canvas.resetChanged();
}

bool Scene::isCurOptCntChangeSmallImage() const
{
    return m_localContext->getOperationHistory()->getHistoryCnt() != m_curOptCntSmallImage ||
           m_canvas.isChanged();
}

void Scene::recordCurOptCntBigImage()
{
    m_curOptCntBigImage = m_localContext->getOperationHistory()->getHistoryCnt();
    m_canvas.resetChanged();
}

bool Scene::isCurOptCntChangeBigImage() const
{
    return m_localContext->getOperationHistory()->getHistoryCnt() != m_curOptCntBigImage ||
           m_canvas.isChanged();
}

// Repeats the stored flags even if they did not change, unlike onShapesChanges, for a host that
// needs the present state again.
void Scene::refreshUndoRedoClean()
{
    m_localContext->refreshUndoRedoClean();
    if (BrushStateNotifyBiz* notifier = getBrushStateNotifyBiz()) {
        notifier->onEraserChanged(m_enableEraser);
        notifier->onClearChanged(m_enableClean);
    }
}

effects::IBrushGraphicsBuilder* Scene::getGraphicsBuilder()
{
    // Only a BrushView has a builder. Any other callback, or none, gives null, and getWorld and
    // getEffects pass that on.
    auto* view = dynamic_cast<BrushView*>(m_sceneCallback);
    return view ? view->getGraphicsBuilder() : nullptr;
}

gfx::IWorld* Scene::getWorld()
{
    effects::IBrushGraphicsBuilder* builder = getGraphicsBuilder();
    return builder ? builder->getWorld() : nullptr;
}

Effect* Scene::getEffects()
{
    effects::IBrushGraphicsBuilder* builder = getGraphicsBuilder();
    if (!builder) return nullptr;
    // Made once and kept until dropEffects or the end of the page; after dropEffects the next call
    // builds a new one. Callers get a plain pointer and must not hold it beyond that.
    if (!m_effects) {
        gfx::IWorld* world = getWorld();
        effects::IEraserEffect* eraser = builder->newEraserEffect();
        // A builder without a world makes no effects: no holder then, rather than one holding null.
        if (!world || !eraser) {
            delete eraser;
            return nullptr;
        }
        m_effects = std::make_shared<Effect>(world, eraser);
    }
    return m_effects.get();
}

}  // namespace Brush2

namespace Brush2 {

void Scene::settingProperty(BrushContext* context, Event* event, tagEventSource source)
{
    auto* tool = dynamic_cast<ToolEvent*>(event);
    // Checked again because the method is public and may be reached without handleEvent.
    if (!tool || tool->getEventType() != TOOL_SET_PARAMS || !context) return;
    const char* who = tool->getContextId();
    BrushProperty* p = context->getProperty();
    BrushStateNotifyBiz* notifier = getBrushStateNotifyBiz();
    const float f1 = tool->getFloatData1();
    // A float that is not finite or does not fit an int must not be cast, as the result is
    // undefined. Such values become -1, which means no handle.
    const int handle = std::isfinite(f1) && f1 > -2e9f && f1 < 2e9f ? static_cast<int>(f1) : -1;
    // With a handle of 0 or more, size and colour come from the registered ones; otherwise the
    // event carries them itself. Widths travel 1600 times larger than they are stored: 16 with
    // handle -1 is kept as 0.01 and told to the host as 16 again.
    HandleValue<float> width{handle, tool->getFloatData2() / 1600};
    HandleValue<unsigned> colour{handle, static_cast<unsigned>(tool->getIntData2())};
    if (handle >= 0) {
        width.value = BrushConfigNew::getInstance()->getRegisterSize(handle);
        colour.value = BrushConfigNew::getInstance()->getColor(handle).memRGBA();
    }
    // intData1 says which property is meant. intData2 is a colour or a switch depending on that,
    // so both readings are prepared before the code is looked at.
    const int code = tool->getIntData1();
    const bool on = tool->getIntData2() != 0;
    // Told before it is written: a host reading the property inside the call sees the old value.
    auto setWidth = [&](HandleValue<float>* target) {
        // A refused width is neither told nor stored, and the false result lets the font size case
        // skip its own write.
        if (!BrushProperty::isUsableWidth(width.value)) {
            BrushLog::w("Scene", "settingProperty refused width %f for %d", width.value, code);
            return false;
        }
        if (notifier)
            notifier->onWidthChanged(who, PROPERTY_NAME(code), width.handle, width.value * 1600, source);
        if (target) *target = width;
        return true;
    };
    auto setColour = [&](HandleValue<unsigned>* target) {
        if (notifier)
            notifier->onColorChanged(who, PROPERTY_NAME(code), colour.handle, static_cast<int>(colour.value),
                                     source);
        if (target) *target = colour;
    };
    // These turn a member into its address in this context's property, or null if the context has
    // none. The host is then still told, and only the write is left out.
    auto w = [&](HandleValue<float> BrushProperty::*m) { return p ? &(p->*m) : nullptr; };
    auto c = [&](HandleValue<unsigned> BrushProperty::*m) { return p ? &(p->*m) : nullptr; };
    BrushGlobalProperty* global = getGlobalProperty();
    switch (code) {
        case 1001:
            setWidth(w(&BrushProperty::normalWidth));
            break;
        case 1003:
            setWidth(w(&BrushProperty::magicWidth));
            break;
        case 1004:
            setWidth(w(&BrushProperty::smileWidth));
            break;
        case 1005:
            setWidth(w(&BrushProperty::smileGap));
            break;
        case 1006:
            setWidth(w(&BrushProperty::eraserWidth));
            break;
        case 1007:
            setWidth(w(&BrushProperty::dazzlingWidth));
            break;
        case 1008:
            setWidth(w(&BrushProperty::artC2H4Width));
            break;
        case 1009:
            setWidth(w(&BrushProperty::artCrayonWidth));
            break;
        case 1010:
            setWidth(w(&BrushProperty::artMarkerWidth));
            break;
        case 1011:
            setWidth(w(&BrushProperty::artPenWidth));
            break;
        case 1012:
            setWidth(w(&BrushProperty::svgWidth));
            break;
        case 1013:
            setWidth(w(&BrushProperty::dottleWidth));
            break;
        case 1014:
            setWidth(w(&BrushProperty::straightLineWidth));
            break;
        case 2001:
            setColour(c(&BrushProperty::normalColor));
            break;
        case 2002:
            setColour(c(&BrushProperty::magicFgColor));
            break;
        case 2003:
            setColour(c(&BrushProperty::magicBgColor));
            break;
        case 2004:
            setColour(c(&BrushProperty::magicParticleColor));
            break;
        case 2005:
            setColour(c(&BrushProperty::artC2H4Color));
            break;
        case 2006:
            setColour(c(&BrushProperty::artCrayonColor));
            break;
        case 2007:
            setColour(c(&BrushProperty::artMarkerColor));
            break;
        case 2008:
            setColour(c(&BrushProperty::artPenColor));
            break;
        case 2009:
            setColour(c(&BrushProperty::svgColor));
            break;
        case 2010:
            setColour(c(&BrushProperty::dottleColor));
            break;
        case 2011:
            setColour(c(&BrushProperty::straightLineColor));
            break;
        case 4001:
        case 4002:
        case 4003:
            // The text colours are plain ints without a handle, so setColour only tells the host
            // and the value is written here.
            setColour(nullptr);
            if (p)
                (code == 4001   ? p->fontColor
                 : code == 4002 ? p->backgroundColor
                                : p->underlineColor) = static_cast<int>(colour.value);
            break;
        case 4004:
            // Also stored without its handle, and only if the width was accepted.
            if (setWidth(nullptr) && p) p->fontSizeF = width.value;
            break;
        case 4005:
            if (p) p->bold = on;
            break;
        case 4006:
            if (p) p->italic = on;
            break;
        case 4007:
            if (p) p->underline = on;
            break;
        case 6003:
            if (p) p->isArtBrushVirtualWidth = on;
            break;
        case 6001:
            // From here the settings go to the global property, which belongs to the view and not
            // to one participant's context.
            if (global) global->shape2dInBgLayer = on;
            BrushLog::w("Scene", "settingProperty PROPERTY_SHAPE2D_IN_BG_LAYER %s remoteTag = %s",
                        on ? "true" : "false", source == EVENT_SOURCE_NET ? "true" : "false");
            break;
        case 6004:
            // Kept in the property even when there is no world yet to show it.
            if (global) global->backgroundColor = tool->getIntData2();
            if (gfx::IWorld* world = getWorld())
                world->setBackgroundColor(static_cast<uint32_t>(tool->getIntData2()));
            break;
        case 6005:
            if (global) global->widthRelativeToCreateScale = on;
            break;
        default:
            break;
    }
}

}  // namespace Brush2

namespace Brush2 {

void Scene::getScreenBounds(Region& out)
{
    // A copy of the list holds every shape alive and stays steady while the bounds are asked.
    const std::vector<std::shared_ptr<Shape>> children = m_rootShape->getChildShapes();
    for (size_t i = 0; i < children.size(); ++i) {
        Region b;
        children[i]->getScreenBounds(b);
        // The first shape replaces whatever the caller left in `out`. On an empty page `out` stays
        // as it came.
        if (i == 0)
            out = b;
        else
            out.u(b);
    }
    BrushLog::d("Scene", "getDrawRect x1 = %f, y1 = %f, x2 = %f, y2 = %f", out.p1.x, out.p1.y, out.p2.x,
                out.p2.y);
}

}  // namespace Brush2

namespace Brush2 {

void Scene::doShapeChangedCallback(Shape* shape, BrushShapeChangedInfo& r)
{
    if (!m_sceneCallback || !shape) return;
    // While a history or project loads, shapes come back in bulk and the host is not told of each
    // one.
    if (m_sceneCallback->isSyncingHistory() || m_sceneCallback->isOpeningPorject()) return;
    BrushShapeCallback* target = m_sceneCallback->getBrushShapeCallback();
    if (!target) return;
    // A report without an owner is put down to the sender of the event being handled.
    if (r.uuid.size() == 0) r.setUuid(m_eventContextId.c_str());
    // A change in the local user's name counts as local even if the event at hand came from
    // elsewhere; any other takes the source of the latest event.
    const tagEventSource source = m_localContextId == r.getUuid() ? EVENT_SOURCE_LOCAL : m_eventSource;
    // For operation type 4 the shape is forgotten as the last changed one, and the report goes out
    // without rotation, bounds or anchor being filled in.
    if (r.operationType == 4) {
        m_lastChangedShape = nullptr;
    } else {
        m_lastChangedShape = shape;
        r.degrees = shape->getRotate();
        Point low, high;
        shape->getBounds(&low, &high);
        // Shapes keep canvas coordinates, the host expects view ones.
        m_canvas.canvasToView(low.x, low.y, &r.left, &r.top);
        m_canvas.canvasToView(high.x, high.y, &r.right, &r.bottom);
        if (shape->hasAnchor(2)) {
            const Point a = shape->getAnchorPoint(2);
            m_canvas.canvasToView(a.x, a.y, &r.anchorX, &r.anchorY);
            r.hasAnchor = true;
        }
        if (r.degrees != 0) {
            // Reported unrotated about the centre of the bounds, beside the rotation.
            const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            Draw2d::Matrix m;
            m.preTranslate(-cx, -cy);
            m.preRotate(r.degrees);
            m.preTranslate(cx, cy);
            m.inverseMapPoint(r.left, r.top, r.left, r.top);
            m.inverseMapPoint(r.right, r.bottom, r.right, r.bottom);
            if (r.hasAnchor) m.inverseMapPoint(r.anchorX, r.anchorY, r.anchorX, r.anchorY);
        }
    }
    target->onShapeChanged(&r, source);
}

}  // namespace Brush2
