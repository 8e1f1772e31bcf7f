/*
 * Wraps a core whiteboard view for the host. Host events are translated into core events and
 * handed to the core view, while core notifications come back through two adapters that convert
 * them and call the host's delegates. After a successful init the view owns the adapters and the
 * adapters hold the view, so it stays alive until destroy() breaks that cycle. The order is
 * create(), use, unlink the window, destroy(); the calls that send events to the core do nothing
 * afterwards. The delegates are held weakly behind one mutex, because notifications may arrive on
 * the render thread.
 */
#include "sdk/BrushV2View.h"
#include "sdk/SketchSdk.h"

#include "sdk/BrushV2ViewCallbacks.h"

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cmath>

#include "brush2/BrushView.h"
#include "brush2/SceneCallback.h"
#include "brush2/SceneManager.h"
#include "brush2/Scene.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/draw2d/BrushCanvas.h"
#include <cstdio>
#include "brush2/io/BrushFileManager.h"
#include "brush2/render/RenderThread.h"
#include "downloader/BrushHttpDownloader.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"
#include "icore/TextMarker.h"
#include "sdk/BrushV2Utils.h"
#include "sdk/BrushV2Window.h"
#include "sdk/ScreenUtil.h"

namespace {
constexpr const char* kTag = "BrushV2View";
constexpr const char* kNotUnbound = "未解除绑定";

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// Delegates get a plain flag instead of the core's enum: whatever is not the local source counts
// as remote.
bool remote(Brush2::tagEventSource source)
{
    return source != Brush2::EVENT_SOURCE_LOCAL;
}

// Runs fn on the render thread and waits for it; inline when that thread is gone or is this one.
void runOnRenderThread(const std::function<void()>& fn)
{
    Brush2::RenderThread* thread = Brush2::RenderThread::get();
    // Waiting from the render thread itself would never end, since the task could only run once
    // the waiting call had returned.
    if (!thread->isRunning() || thread->isRenderThread()) {
        fn();
        return;
    }
    // The task holds the core view: returning before it has run would let the caller free the view
    // under it, however long the task ahead of it takes. A task dropped unrun means the thread
    // stopped before reaching it, so nothing runs there any more and fn is safe here.
    if (!thread->runAndWait(fn, "render thread is busy; waiting for it to detach the view")) fn();
}

}  // namespace

// View notifications.

std::shared_ptr<BrushV2EventDelegate> DefaultBrushEventCallback::delegate() const
{
    // The result is a strong reference. Each notification below keeps it in a local for the length
    // of its call, so the host can release its delegate meanwhile without the object vanishing
    // under the call. With no delegate set, or one already gone, the notification is dropped.
    return m_view ? m_view->brushEventDelegate() : nullptr;
}

void DefaultBrushEventCallback::onStateChanged(const char* contextId, Brush2::EventType eventType, int intData1,
                                               int intData2, float floatData1, float floatData2,
                                               Brush2::tagEventSource source)
{
    if (auto d = delegate())
        d->onStateChanged(text(contextId), static_cast<uint32_t>(eventType), intData1, intData2, floatData1,
                          floatData2, remote(source));
}

void DefaultBrushEventCallback::onColorChanged(const char* contextId, Brush2::PROPERTY_NAME name, int handle,
                                               int color, Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onColorChanged(text(contextId), name, handle, color, remote(source));
}

void DefaultBrushEventCallback::onWidthChanged(const char* contextId, Brush2::PROPERTY_NAME name, int handle,
                                               float width, Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onWidthChanged(text(contextId), name, handle, width, remote(source));
}

void DefaultBrushEventCallback::onUndoRedoChanged(const char* contextId, bool enableUndo, bool enableRedo,
                                                  Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onUndoRedoChanged(text(contextId), enableUndo, enableRedo, remote(source));
}

void DefaultBrushEventCallback::onClearChanged(const char* contextId, bool enableClear,
                                               Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onClearChanged(text(contextId), enableClear, remote(source));
}

void DefaultBrushEventCallback::onEraserChanged(const char* contextId, bool enableEraser,
                                                Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onEraserChanged(text(contextId), enableEraser, remote(source));
}

void DefaultBrushEventCallback::onUnGroupChanged(const char* contextId, bool enableGroup, bool enableUnGroup,
                                                 Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onUnGroupChanged(text(contextId), enableGroup, enableUnGroup, remote(source));
}

void DefaultBrushEventCallback::onToolEventChanged(Brush2::ToolEvent* event, Brush2::tagEventSource source)
{
    auto d = delegate();
    if (!d || !event) return;
    // The delegate gets a host-side event built here, not the core's object, so it never sees core
    // types.
    BrushToolEvent out(static_cast<uint32_t>(event->getEventType()), event->getIntData1(), event->getIntData2(),
                       event->getFloatData1(), event->getFloatData2(), text(event->getAdditional()));
    out.uuid = text(event->getContextId());
    d->onToolEventChanged(out, remote(source));
}

void DefaultBrushEventCallback::onMotionEventChanged(Brush2::MotionEvent* event, Brush2::EventType currentState,
                                                     Brush2::tagEventSource source)
{
    auto d = delegate();
    if (!d || !event) return;
    BrushMotionEvent out(static_cast<uint32_t>(event->getEventType()));
    out.pointId = event->getPointId();
    // Coordinates are divided by the scale before they reach the host: at a scale of 2, a core x
    // of 300 is reported as 150.
    out.x = event->getX() / m_scale;
    out.y = event->getY() / m_scale;
    out.dt = event->getDt();
    out.pressure = static_cast<int32_t>(event->getPressure());
    out.uuid = text(event->getContextId());
    d->onMotionEventChanged(out, static_cast<uint32_t>(currentState), remote(source));
}

void DefaultBrushEventCallback::onPageChanged(const char* contextId, int pageNo, int pageCount,
                                              Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onPageChanged(text(contextId), pageNo, pageCount, remote(source));
}

void DefaultBrushEventCallback::onCanvasChanged(const char* contextId, float scale, bool isScaling,
                                                Brush2::tagEventSource source)
{
    if (auto d = delegate()) d->onCanvasChanged(text(contextId), scale, isScaling, remote(source));
}

void DefaultBrushEventCallback::onCanvasMoved(const char* contextId, float moveX, float moveY, float xScreen,
                                              float yScreen, bool isMoving, Brush2::tagEventSource source)
{
    if (auto d = delegate())
        d->onCanvasMoved(text(contextId), moveX, moveY, xScreen, yScreen, isMoving, remote(source));
}

void DefaultBrushEventCallback::onSyncHistoryState(Brush2::tagSyncHistoryType phase)
{
    // The delegate gets true for the begin phase and false for whichever other phase the core
    // reports.
    if (auto d = delegate()) d->onSyncHistoryState(phase == Brush2::SYNC_HISTORY_BEGIN);
}

void DefaultBrushEventCallback::onRecvNetData()
{
    if (auto d = delegate()) d->onRecvNetData();
}

// Shape notifications.

QString BrushV2ShapeCallbackImpl::getStringFromB16String(const gfx::B16String& s)
{
    // Gives an empty string that is not null, so a text set to nothing stays distinct from a
    // marker's text that was never set. The cast below reads the data as UTF-16, which needs
    // elements two bytes wide.
    if (s.size() <= 0 || !s.data()) return QString("");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.data()), s.size());
}

QString BrushV2ShapeCallbackImpl::getStringFromBString(const gfx::BString& s)
{
    return QString::fromUtf8(s.c_str() ? s.c_str() : "");
}

QColor BrushV2ShapeCallbackImpl::uintToColor(uint32_t packed)
{
    return BrushV2Utils::serializeUintToColor(packed);
}

// Builds a separate copy with its own run objects, so a delegate that keeps or edits the marker
// does not touch the core's runs. Run positions are passed on unchanged, without any shift between
// counting from 1 and counting from 0.
std::shared_ptr<BrushV2TextMarker> BrushV2ShapeCallbackImpl::toTextMarker(const gfx::TextMarker& marker)
{
    auto out = std::make_shared<BrushV2TextMarker>();
    out->text = getStringFromB16String(marker.text);
    out->padding = marker.padding;
    out->scale = marker.scale;
    // The list is made even when there are no runs, so a receiver finds an empty vector here and
    // not a null pointer.
    out->styles = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>();
    for (int i = 0; i < marker.styles.size(); ++i) {
        const gfx::TextStyleField& run = marker.styles[static_cast<unsigned>(i)];
        auto style = std::make_shared<BrushV2TextStyle>();
        style->start = run.start;
        style->end = run.end;
        style->family = getStringFromBString(run.markup.family);
        // A packed 0 comes out as a valid but fully transparent colour, not as an invalid QColor.
        // Packing it again gives 0, so the core's "no colour" survives the round trip. The same
        // holds for the other colours of the run.
        style->fontColor = uintToColor(static_cast<uint32_t>(run.markup.fontColor));
        style->fontSize = run.markup.fontSizeF;
        style->isBold = run.markup.bold;
        style->isItalic = run.markup.italic;
        style->isOverline = run.markup.overline;
        style->overlineColor = uintToColor(static_cast<uint32_t>(run.markup.overlineColor));
        style->isUnderline = run.markup.underline;
        style->underlineColor = uintToColor(static_cast<uint32_t>(run.markup.underlineColor));
        style->isStrikeThroud = run.markup.strikethrough;
        style->strikeThroudColor = uintToColor(static_cast<uint32_t>(run.markup.strikethroughColor));
        style->isBackgroud = run.markup.background;
        style->backgroudColor = uintToColor(static_cast<uint32_t>(run.markup.backgroundColor));
        out->styles->push_back(std::move(style));
    }
    return out;
}

void BrushV2ShapeCallbackImpl::onShapeCreate(int, const char*) {}

void BrushV2ShapeCallbackImpl::onShapeChanged(Brush2::BrushShapeChangedInfo* info, Brush2::tagEventSource source)
{
    auto d = m_view ? m_view->brushV2ShapeDelegate() : nullptr;
    if (!d || !info) return;
    BrushV2ShapeInfo out;
    out.shapeId = QString::fromUtf8(info->getShapeId());
    out.shapeType = static_cast<uint32_t>(info->shapeType);
    out.operationType = static_cast<uint32_t>(info->operationType);
    // The core sends edges, while QRectF takes a corner and a size: left 10 and right 110 give x
    // 10 and width 100. The casts make the subtraction run in double.
    out.rect = QRectF(info->left, info->top, static_cast<double>(info->right) - info->left,
                      static_cast<double>(info->bottom) - info->top);
    out.degrees = info->degrees;
    out.isUp = info->isUp;
    out.lineWidth = info->lineWidth;
    out.color = static_cast<int>(info->color);
    // Filled only when the core sends a marker, so the delegate has to check for it before use.
    if (info->textMarker) out.textMarker = toTextMarker(*info->textMarker);
    // Compares the context id of the change with this view's own. This is separate from the remote
    // flag passed below, which depends on the event source.
    out.own = m_view->contextId() == info->getUuid();
    d->onShapeChanged(out, remote(source));
}

void BrushV2ShapeCallbackImpl::onSelectNothing()
{
    if (auto d = m_view ? m_view->brushV2ShapeDelegate() : nullptr) d->onSelectNothing();
}

// The view object.

float BrushV2View::screenPixelDensity()
{
    // Works out dots per inch from the primary screen, whichever screen the window is on. A screen
    // 1440 points and 300 mm wide gives 1440 / 300 * 25.4 = 121.92, and a pixel ratio of 2 doubles
    // that to 243.84. If the physical size is unknown the logical density is used, and 96 remains
    // when there is no screen or neither figure is usable.
    QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    double density = 96.0;
    if (screen) {
        const double widthPoints = screen->size().width();
        const double widthMm = screen->physicalSize().width();
        if (widthMm > 0 && widthPoints > 0)
            density = widthPoints / widthMm * static_cast<double>(25.4f);
        else if (screen->logicalDotsPerInchX() > 0)
            density = screen->logicalDotsPerInchX();
        // Pointer events arrive in pixels: a density in points would halve every millimetre on
        // a screen of backing scale 2.
        if (screen->devicePixelRatio() > 0) density *= screen->devicePixelRatio();
    }
    return static_cast<float>(density);
}

std::shared_ptr<BrushV2View> BrushV2View::create(const std::string& uuid, int businessId, bool synergy,
                                                 int canvasWidth, int canvasHeight)
{
    // Construction takes two steps because init() calls shared_from_this(), which works only once
    // a shared_ptr owns the object. The constructor could not do this work itself.
    std::shared_ptr<BrushV2View> view(new BrushV2View());
    if (!view->init(uuid, businessId, synergy, canvasWidth, canvasHeight)) return nullptr;
    return view;
}

bool BrushV2View::init(const std::string& uuid, int businessId, bool synergy, int canvasWidth, int canvasHeight)
{
    m_businessId = businessId;
    m_synergy = synergy;
    m_uuid = uuid;
    std::shared_ptr<Brush2::IBrushView> core = Brush2::SceneManager::getInstance()->createBrushView(
        uuid, businessId, synergy, static_cast<float>(canvasWidth), static_cast<float>(canvasHeight));
    // Marking the object as destroyed on failure makes a later destroy() return true at once
    // instead of using a core view that does not exist. create() then hands the caller null.
    if (!core) {
        // The scene manager has logged why; a handle around no whiteboard would be useless.
        m_destroyed = true;
        return false;
    }
    // Only a raw pointer is kept and the local shared_ptr ends with this method, so the scene
    // manager has to keep the core view alive until destroy() asks it to let go.
    m_brushView = core.get();
    m_brushWindow = nullptr;
    const float scale = ScreenUtil::getScreenScaleFactor();
    // A factor that is NaN, infinite, zero or negative falls back to 1. postShape2dEvent
    // multiplies picture rectangles by this value, and such a factor would collapse, mirror or
    // lose them.
    m_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    m_eventCallback = std::make_unique<DefaultBrushEventCallback>(shared_from_this(), scale);
    m_shapeCallback = std::make_unique<BrushV2ShapeCallbackImpl>(shared_from_this());
    // The core receives raw pointers to adapters that this object owns, which is why destroy()
    // must clear both before it frees them.
    m_brushView->setBrushEventCallback(m_eventCallback.get());
    m_brushView->setBrushShapeCallback(m_shapeCallback.get());
    // Both steps are optional: without a factory, or when the factory returns null,
    // setGraphicsBuilder is not called and the core keeps what it has.
    if (const SketchSdk::GraphicsBuilderFactory& factory = SketchSdk::get()->getGraphicsBuilderFactory())
        if (effects::IBrushGraphicsBuilder* builder = factory()) m_brushView->setGraphicsBuilder(builder);
    m_brushView->setDownloader(Brush2::BrushHttpDownloader::getInstance());
    const float density = screenPixelDensity();
    Brush2::BrushLog::w(kTag, "DPI is %0.2f", density);
    // The density is set through the concrete class, so the cast is needed; for another
    // implementation of the interface this step is skipped.
    if (auto* concrete = dynamic_cast<Brush2::BrushView*>(m_brushView)) concrete->setDevicePPI(density);
    return true;
}

BrushV2View::BrushV2View() = default;

BrushV2View::~BrushV2View()
{
    // Nothing is torn down here: that is the work of destroy(). After a successful init the
    // adapters' hold keeps this destructor from running until destroy() has freed them.
    Brush2::BrushLog::w(kTag, "BrushV2View dealloc");
}

void BrushV2View::postMotionEvent(const BrushMotionEvent& in)
{
    // The same test opens the other calls that send events: the pointer is null before init and
    // after destroy(), and events that arrive then are dropped without an error.
    if (!m_brushView || m_destroyed) return;
    Brush2::MotionEvent event;
    event.setEventType(static_cast<Brush2::EventType>(in.eventType));
    event.setX(in.x);
    event.setY(in.y);
    event.setPointId(in.pointId);
    event.setDt(in.dt);
    event.setPressure(static_cast<float>(in.pressure));
    event.setSize(in.size);
    event.setTouchMajor(in.touchMajor);
    m_brushView->sendMotionEvent(&event, -1);
}

// The pointer must really be a Brush2::MotionEvent: the cast from void* checks nothing. The event
// goes to the core as it is, without the field-by-field copy that postMotionEvent makes.
void BrushV2View::postMotionEvent1(void* coreMotionEvent)
{
    if (!m_brushView || m_destroyed || !coreMotionEvent) return;
    m_brushView->sendMotionEvent(static_cast<Brush2::MotionEvent*>(coreMotionEvent), -1);
}

namespace {
// Shared by both postToolEvent overloads and sendEventObtainReslut, so a new field of the tool
// event needs adding only here to reach all three. The uuid of the host's event is not carried
// over.
Brush2::ToolEvent toCore(const BrushToolEvent& in)
{
    Brush2::ToolEvent event;
    event.setEventType(static_cast<Brush2::EventType>(in.eventType));
    event.setIntData1(in.intData1);
    event.setIntData2(in.intData2);
    event.setFloatData1(in.floatData1);
    event.setFloatData2(in.floatData2);
    event.setAdditional(in.additional.c_str());
    return event;
}
}  // namespace

void BrushV2View::postToolEvent(const BrushToolEvent& in)
{
    if (!m_brushView || m_destroyed) return;
    Brush2::ToolEvent event = toCore(in);
    m_brushView->postToolEvent(&event, -1);
}

void BrushV2View::postToolEvent(const BrushToolEvent& in, std::any userData, ResultCallback callback)
{
    // On this early return the callback is not called, so a caller must not wait for it without
    // checking that the view is still alive.
    if (!m_brushView || m_destroyed) return;
    Brush2::ToolEvent event = toCore(in);
    if (callback) {
        // The callback and the user data are moved into the closure, so they live as long as the
        // core keeps the event's result callback and do not depend on the caller's variables.
        event.setResultCallback([callback = std::move(callback), userData = std::move(userData)](
                                    Brush2::BrushResult* result) {
            // A null result still reaches the host, as default values together with its user data,
            // so the host can match the answer to its request.
            BrushResultValue value;
            if (result) {
                value.intData1 = result->intData1;
                value.intData2 = result->intData2;
                value.floatData1 = result->floatData1;
                value.floatData2 = result->floatData2;
                value.str = result->text;  // the text of a query that answers with one (1022)
            }
            value.userData = userData;
            callback(value);
        });
    }
    m_brushView->postToolEvent(&event, -1);
}

// told runs on the render thread, not on the caller's, and is not called at all when the view is
// gone by then. The caller must therefore not count on an answer.
void BrushV2View::countLiveParticles(std::function<void(uint32_t)> told)
{
    if (!m_brushView || m_destroyed || !told) return;
    // Found again on the render thread by its business id: the view may go meanwhile.
    Brush2::RenderThread::get()->post([id = m_brushView->getBusinessId(), told = std::move(told)] {
        std::shared_ptr<Brush2::BrushView> view = Brush2::SceneManager::getInstance()->getBrushView(id);
        gfx::IWorld* world = view ? view->getWorld() : nullptr;
        // dynamic_cast of null gives null, so this one test covers a view that is gone, a missing
        // world and a world of another type.
        if (auto* w = dynamic_cast<gfx::World*>(world)) told(w->liveParticles());
    });
}

void BrushV2View::describeTexts(std::function<void(const std::string&)> told)
{
    if (!m_brushView || m_destroyed || !told) return;
    Brush2::RenderThread::get()->post([id = m_brushView->getBusinessId(), told = std::move(told)] {
        std::shared_ptr<Brush2::BrushView> view = Brush2::SceneManager::getInstance()->getBrushView(id);
        auto* world = dynamic_cast<gfx::World*>(view ? view->getWorld() : nullptr);
        if (!world) return;
        const gfx::World::TextsShown shown = world->textsShown();
        // Eight hex digits and the closing zero. With 3 texts, 42 characters, 40 glyphs and the
        // hash 0x1a2b the answer reads "3 42 40 00001a2b".
        char hash[9];
        std::snprintf(hash, sizeof hash, "%08x", shown.hash);
        told(std::to_string(shown.texts) + " " + std::to_string(shown.chars) + " " + std::to_string(shown.glyphs) +
             " " + hash);
    });
}

// Answers on the render thread with one record per shape, joined by semicolons: id, type,
// rotation, centre x and y in view coordinates, and 1 or 0 for selected. A selected shape may add
// the x and y of an anchor, so a parser has to accept six or eight fields.
void BrushV2View::describeShapes(std::function<void(const std::string&)> told)
{
    if (!m_brushView || m_destroyed || !told) return;
    Brush2::RenderThread::get()->post([id = m_brushView->getBusinessId(), told = std::move(told)] {
        std::shared_ptr<Brush2::BrushView> view = Brush2::SceneManager::getInstance()->getBrushView(id);
        Brush2::Scene* page = view ? view->getCurScene() : nullptr;
        std::shared_ptr<Brush2::Shape> root = page ? page->getRootShape() : nullptr;
        // Without a view, page or root there is no answer. A page with nothing to list differs
        // from that: it answers with an empty string.
        if (!root) return;
        Brush2::BrushCanvas* canvas = page->getCanvas();
        std::string out;
        char line[256];
        for (const auto& shape : root->getChildShapes()) {
            auto* flat = dynamic_cast<Brush2::Shape2D*>(shape.get());
            // Lines only while selected: a page may hold thousands.
            if (!flat || (dynamic_cast<Brush2::LineShape*>(flat) && !flat->isSelected())) continue;
            Brush2::Point a, b;
            flat->getBounds(&a, &b);
            // The centre is the middle of the bounds, taken before the mapping to view
            // coordinates: corners (10, 20) and (110, 60) give (60, 40) on the canvas.
            float cx = 0, cy = 0;
            canvas->canvasToView((a.x + b.x) / 2, (a.y + b.y) / 2, &cx, &cy);
            int n = std::snprintf(line, sizeof line, "%s,%d,%.2f,%.1f,%.1f,%d", flat->getShapeId().c_str(),
                                  int(flat->getShapeType()), double(flat->getRotate()), double(cx), double(cy),
                                  flat->isSelected() ? 1 : 0);
            Brush2::Anchor* turn = flat->isSelected() ? flat->getAnchor(2) : nullptr;
            float hx = 0, hy = 0;
            // snprintf returns the length the full text would have had, so n can exceed the buffer
            // when a long id was cut off. Appending at line + n would then write past the end; the
            // size test skips the anchor in that case. A failed mapping leaves it out as well.
            if (turn && n > 0 && size_t(n) < sizeof line &&
                canvas->canvasToView(turn->getCenterPoint().x, turn->getCenterPoint().y, &hx, &hy))
                std::snprintf(line + n, sizeof line - size_t(n), ",%.1f,%.1f", double(hx), double(hy));
            if (!out.empty()) out += ';';
            out += line;
        }
        told(out);
    });
}

BrushResultValue BrushV2View::sendEventObtainReslut(const BrushEvent& in)
{
    BrushResultValue value;
    if (!m_brushView || m_destroyed) return value;
    Brush2::BrushResult result;
    try {
        // Only a tool event keeps its data. Any other event is sent as its bare type, and fields
        // that a different subclass adds do not reach the core.
        if (const auto* tool = dynamic_cast<const BrushToolEvent*>(&in)) {
            Brush2::ToolEvent event = toCore(*tool);
            result = m_brushView->sendEventObtainResult(&event, -1);
        } else {
            Brush2::Event event(static_cast<Brush2::EventType>(in.eventType));
            result = m_brushView->sendEventObtainResult(&event, -1);
        }
    } catch (const std::exception& ex) {
        // The render thread stopped before it answered.
        Brush2::BrushLog::e(kTag, "sendEventObtainReslut got no answer: %s", ex.what());
        // The caller gets the same default value as for a destroyed view; the exception does not
        // leave this method.
        return value;
    }
    value.intData1 = result.intData1;
    value.intData2 = result.intData2;
    value.floatData1 = result.floatData1;
    value.floatData2 = result.floatData2;
    value.str = result.text;
    value.busy = result.busy;
    return value;
}

void BrushV2View::postKeyEvent(const BrushEvent& in)
{
    if (!m_brushView || m_destroyed) return;
    // Only the event type is passed on; a key event has no other data here.
    Brush2::KeyEvent event(static_cast<Brush2::EventType>(in.eventType));
    m_brushView->postKeyEvent(&event, -1);
}

void BrushV2View::postShape2dEvent(const BrushShape2dEvent* in)
{
    // A missing list sends nothing, whereas an empty list still posts an event that carries the
    // type and the background flag.
    if (!m_brushView || m_destroyed || !in || !in->shapes) return;
    Brush2::Shape2dEvent event(static_cast<Brush2::EventType>(in->eventType), in->background);
    for (const BrushShape2dInfo& shape : *in->shapes) {
        // The rectangle is in window points, as the host's notifications are; the core places
        // pictures in view pixels.
        const double k = m_scale;
        // The host gives a corner and a size, the core takes edges, and both are scaled: at a
        // scale of 2, x 10 and width 100 become left 20 and right 220.
        Brush2::Shape2dInfo info(static_cast<float>(shape.rect.x * k), static_cast<float>(shape.rect.y * k),
                                 static_cast<float>((shape.rect.x + shape.rect.width) * k),
                                 static_cast<float>((shape.rect.y + shape.rect.height) * k), shape.name.c_str(),
                                 shape.path.c_str(), shape.degrees, shape.selected, shape.enableRotate,
                                 shape.userDefined, static_cast<Brush2::tagImageAlignType>(shape.imageAlignType));
        info.setUrl(shape.url.c_str());
        // A repeating mask layer tiles its image by these: without them it shows one flat texel.
        info.setBaseWidth(shape.baseWidth);
        info.setBaseHeight(shape.baseHeight);
        event.addShape(info);
    }
    m_brushView->postShape2dEvent(&event, -1);
}

void BrushV2View::setIsServer(bool isServer)
{
    if (m_brushView && !m_destroyed) m_brushView->setIsServer(isServer);
}

void BrushV2View::startNetworkSync(uint64_t type)
{
    // The value is narrowed to 32 bits before it becomes the enum, so only its low half counts.
    if (m_brushView && !m_destroyed)
        m_brushView->startNetworkSync(static_cast<Brush2::tagNetSyncType>(static_cast<int32_t>(type)));
}

// The folder goes to two places. The file manager is shared by all views and is updated even after
// this view was destroyed; the core view is told only while it exists.
void BrushV2View::setMaskLayerImageDir(const std::string& dir)
{
    // User mask layers resolve through the folder manager; without this they never load.
    Brush2::BrushFileManager::getInstance()->setMaskLayerImageDir(dir);
    if (m_brushView && !m_destroyed) {
        // The core is given a copy that is not const, so nothing it does to the string can reach
        // the caller's.
        std::string copy = dir;
        m_brushView->setMaskLayerImageDir(copy);
    }
}

std::string BrushV2View::getMaskLayerImageDir() const
{
    // Read from the shared manager and not from this view, so it returns the folder set last, even
    // if another view set it.
    return Brush2::BrushFileManager::getInstance()->getMaskLayerImageDir();
}

int BrushV2View::getViewWidth() const
{
    // Zero also stands for "no window bound", so a caller that divides by the size must test for
    // it.
    return m_brushWindow ? m_brushWindow->width() : 0;
}

int BrushV2View::getViewHeight() const
{
    return m_brushWindow ? m_brushWindow->height() : 0;
}

bool BrushV2View::isBindWindow() const
{
    return !m_brushWindow.isNull();
}

BrushV2Window* BrushV2View::getBindWindow() const
{
    return m_brushWindow.data();
}

// Only records the link. Null removes it, which has to happen before destroy() will go ahead.
void BrushV2View::__linkWindow(BrushV2Window* window)
{
    m_brushWindow = window;
}

bool BrushV2View::destroy()
{
    if (m_destroyed) return true;
    // Refuses while a window is linked and changes nothing but the stored error, so the caller can
    // unlink the window and call again. A call after a successful one returns true above.
    if (isBindWindow()) {
        m_lastError = kNotUnbound;
        Brush2::BrushLog::e(kTag, "BrushV2View destroy: %s", kNotUnbound);
        return false;
    }
    // The task captures this local pointer and not the view object, so it needs no member of the
    // view while it runs on the other thread.
    Brush2::IBrushView* core = m_brushView;
    // The render thread may be inside a notification: detach the adapters there first.
    runOnRenderThread([core] {
        core->setBrushEventCallback(nullptr);
        core->setBrushShapeCallback(nullptr);
    });
    m_destroyed = true;
    // Deleting the adapters drops their hold on this object; keep it alive to the end here.
    std::shared_ptr<BrushV2View> self = shared_from_this();
    // This must follow the detaching above: until then the core still holds raw pointers to both
    // adapters and could call into freed memory.
    m_eventCallback.reset();
    m_shapeCallback.reset();
    // The core view may be gone after this call, so the raw pointer is cleared next and the null
    // tests in the other methods hold.
    Brush2::SceneManager::getInstance()->destroyBrushView(m_businessId);
    m_brushView = nullptr;
    return true;
}

std::shared_ptr<BrushV2EventDelegate> BrushV2View::brushEventDelegate() const
{
    // A weak_ptr must not be read on one thread while another assigns it, hence the mutex. It is
    // released on return, before the delegate is called, so a delegate may replace itself from
    // inside a notification without a deadlock.
    std::lock_guard lock(m_delegateMutex);
    return m_brushEventDelegate.lock();
}

// The delegate is held weakly, so the host has to keep it alive itself. Passing null stops the
// notifications, though one already under way on the render thread still finishes with the old
// delegate.
void BrushV2View::setBrushEventDelegate(const std::shared_ptr<BrushV2EventDelegate>& delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_brushEventDelegate = delegate;
}

std::shared_ptr<BrushV2ShapeDelegate> BrushV2View::brushV2ShapeDelegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_brushV2ShapeDelegate.lock();
}

// Follows the same rules as the event delegate and shares its mutex; the two are set
// independently, so either may be missing.
void BrushV2View::setBrushV2ShapeDelegate(const std::shared_ptr<BrushV2ShapeDelegate>& delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_brushV2ShapeDelegate = delegate;
}
