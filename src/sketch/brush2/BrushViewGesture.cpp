/*
 * Turns recognized touches into view events. initGesture hands the recognizer one set of callbacks
 * for each enabled gesture, and these reach the view through a weak pointer. Default, draw and
 * multi-finger callbacks are posted as tasks, while drag and scale go out through postToolEvent.
 * Draw touches are narrowed to one pointer by notifyMotionEvent. A multi-finger contact becomes a
 * temporary eraser stroke: palmBegin saves the mode and eraser width, palmMove extends the stroke
 * and palmEnd puts both back, so they must run in that order.
 */
#include <algorithm>

#include "brush2/BrushView.h"
#include "brush2/gesture/Recognizer.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
const char* kTag = "BrushView";

// Takes the code as a plain int, so numeric codes such as 1009 pass through the same cast as named
// ones. Both pointer arguments of the event stay null.
ToolEvent command(int code, int i1, int i2, float f1 = 0, float f2 = 0)
{
    return ToolEvent(EventType(code), i1, i2, f1, f2, nullptr, nullptr);
}
}  // namespace

void BrushView::initGesture()
{
    // The host's thread feeds the recognizer while this runs on the render thread: one lock.
    std::lock_guard lock(m_recognizerMutex);
    // The recognizer keeps these callbacks, so a strong pointer captured in them would keep the
    // view alive for as long as they are held.
    std::weak_ptr<BrushView> weak = m_weakSelf;
    // Creation and the default gesture happen once. The flags below are applied on every call, so
    // calling again after a property change adds or removes gestures on the same recognizer. If
    // creation fails, the member stays null and a later call tries again.
    if (!m_recognizer) {
        m_recognizer = Recognizer::create(static_cast<int>(m_devicePPI));
        if (!m_recognizer) {
            BrushLog::e(kTag, "BrushView::initGesture no gesture recognizer installed");
            return;
        }
        m_recognizer->addDefaultGesture([] { BrushLog::d(kTag, "begin default"); },
                                        [weak](MotionEvent e) {
                                            // The weak pointer is locked twice: once to post, and
                                            // again when the task runs, because the view may be
                                            // destroyed while the task waits. The lambda is
                                            // mutable because triggerEvent takes a pointer to a
                                            // non-const event.
                                            if (auto self = weak.lock())
                                                self->post([weak, e]() mutable {
                                                    if (auto view = weak.lock()) view->triggerEvent(&e);
                                                });
                                        },
                                        [] { BrushLog::d(kTag, "end default"); });
    }
    const BrushGlobalProperty& g = m_globalProperty;
    if (g.enableDraw)
        m_recognizer->addDrawGesture([] { BrushLog::d(kTag, "begin draw"); },
                                     [weak](MotionEvent e) {
                                         if (auto self = weak.lock())
                                             self->post([weak, e] {
                                                 if (auto view = weak.lock()) view->notifyMotionEvent(e);
                                             });
                                     },
                                     [] { BrushLog::d(kTag, "end draw"); });
    else
        m_recognizer->removeDrawGesture();
    // While the drag runs it sends LOCAL_CANVAS_MOVE, and its end sends a single TOOL_CANVAS_MOVE.
    // Coordinates are cut toward zero, so 12.9 becomes 12 and -3.7 becomes -3. The last argument
    // depends on scaling too, so a change of enableScale also changes how drag is registered.
    if (g.enableTranslate)
        m_recognizer->addDragGesture(
            [](DragGesture::Context) { BrushLog::d(kTag, "begin move"); },
            [weak](DragGesture::Context c) {
                auto self = weak.lock();
                if (!self) return;
                ToolEvent e = command(LOCAL_CANVAS_MOVE, static_cast<int>(c.x), static_cast<int>(c.y));
                self->postToolEvent(&e, -1);
            },
            [weak](DragGesture::Context c) {
                auto self = weak.lock();
                if (!self) return;
                ToolEvent e = command(TOOL_CANVAS_MOVE, static_cast<int>(c.x), static_cast<int>(c.y));
                self->postToolEvent(&e, -1);
                BrushLog::d(kTag, "end move");
            },
            g.enableScale ? 3 : 2);
    else
        m_recognizer->removeDragGesture();
    // Same split as drag: LOCAL_CANVAS_ZOOM during the gesture, TOOL_CANVAS_ZOOM at its end. The
    // anchor is cut to integers, but the scale stays a float and fills both float fields.
    if (g.enableScale)
        m_recognizer->addScaleGesture(
            [](ScaleGesture::Context) { BrushLog::d(kTag, "begin scale"); },
            [weak](ScaleGesture::Context c) {
                auto self = weak.lock();
                if (!self) return;
                ToolEvent e = command(LOCAL_CANVAS_ZOOM, static_cast<int>(c.anchorX),
                                      static_cast<int>(c.anchorY), c.scale, c.scale);
                self->postToolEvent(&e, -1);
            },
            [weak](ScaleGesture::Context c) {
                auto self = weak.lock();
                if (!self) return;
                ToolEvent e = command(TOOL_CANVAS_ZOOM, static_cast<int>(c.anchorX),
                                      static_cast<int>(c.anchorY), c.scale, c.scale);
                self->postToolEvent(&e, -1);
                BrushLog::d(kTag, "end scale");
            });
    else
        m_recognizer->removeScaleGesture();
    if (!g.enableRotate) m_recognizer->removeRotateGesture();
    if (g.enableMultiFinger) {
        // Wraps a member function as a gesture callback that posts the call. The context is
        // captured by value because the task runs after the recognizer's callback has returned.
        auto onRender = [weak](void (BrushView::*step)(const MultiFingerGesture::Context&)) {
            return [weak, step](MultiFingerGesture::Context c) {
                if (auto self = weak.lock())
                    self->post([weak, step, c] {
                        if (auto view = weak.lock()) ((*view).*step)(c);
                    });
            };
        };
        m_recognizer->addMultiFingerGesture(onRender(&BrushView::palmBegin), onRender(&BrushView::palmMove),
                                            onRender(&BrushView::palmEnd));
    } else {
        m_recognizer->removeMultiFingerGesture();
    }
    m_recognizer->beginNewRecognizer();
}

// Follows one pointer per stroke. The value 1 is the resting state: the next MOTION_DOWN replaces
// it with its own pointer id, and events of other pointers are dropped until that pointer's
// MOTION_UP. For example, if pointer 5 goes down first, a later down from pointer 6 is ignored.
void BrushView::notifyMotionEvent(const MotionEvent& event)
{
    if (m_activePointId == 1 && event.getEventType() == MOTION_DOWN) m_activePointId = event.getPointId();
    if (event.getPointId() != m_activePointId) return;
    // triggerEvent needs a non-const event, and the caller's is const.
    MotionEvent copy(event);
    triggerEvent(&copy);
    if (event.getEventType() == MOTION_UP) m_activePointId = 1;
}

namespace {
// Builds a single-pointer event at the gesture's anchor, stamped with the view's current event
// time.
MotionEvent palmPoint(BrushView& view, EventType code, const MultiFingerGesture::Context& c)
{
    MotionEvent e(code, c.anchorX, c.anchorY, 0, 0, 0);
    e.setEventTime(static_cast<int32_t>(view.getCurrentEventTime()));
    return e;
}
}  // namespace

// Switches to the eraser and starts its stroke. The old mode must be read before the eraser event
// is triggered, and the width must be set before MOTION_DOWN so that the stroke starts with it.
void BrushView::palmBegin(const MultiFingerGesture::Context& c)
{
    BrushLog::d(kTag, "start multi finger");
    StateManager* manager = getStateManager(m_uuid);
    State* state = manager ? manager->getCurrentState() : nullptr;
    // The dynamic_cast gives null when there is no state, no event or an event of another kind. In
    // those cases m_curMode is what palmEnd will restore.
    auto* before = dynamic_cast<ToolEvent*>(state ? state->getInStateEvent() : nullptr);
    m_eraserBeforeMode = before ? *before : m_curMode;
    BrushLog::e("addMultiFingerGesture", "eraserBeforeMode %d, %d, %d, %f, %f",
                m_eraserBeforeMode.getEventType(), m_eraserBeforeMode.getIntData1(),
                m_eraserBeforeMode.getIntData2(), m_eraserBeforeMode.getFloatData1(),
                m_eraserBeforeMode.getFloatData2());
    ToolEvent eraser = command(1009, 0, 1);
    eraser.setEventTime(static_cast<int32_t>(getCurrentEventTime()));
    triggerEvent(&eraser);
    if (BrushProperty* p = getContextProperty(m_uuid)) m_eraserBeforeWidth = p->eraserWidth;
    // The contact's diameter as a share of the view width, on a scale of 1600 and capped at 96. A
    // radius of 15 on a view 800 wide gives 30 / 800 * 1600 = 60. An unset view width takes the
    // cap and avoids dividing by zero.
    const float w = m_viewWidth > 0 ? std::min(96.0f, 2 * c.radius / m_viewWidth * 1600) : 96.0f;
    ToolEvent width = command(TOOL_SET_PARAMS, 1006, 0, -1, w);
    width.setEventTime(static_cast<int32_t>(getCurrentEventTime()));
    triggerEvent(&width);
    MotionEvent down = palmPoint(*this, MOTION_DOWN, c);
    triggerEvent(&down);
}

void BrushView::palmMove(const MultiFingerGesture::Context& c)
{
    MotionEvent move = palmPoint(*this, MOTION_MOVE, c);
    triggerEvent(&move);
}

// Undoes palmBegin. MOTION_UP goes first so that the stroke ends while the eraser is still the
// active mode.
void BrushView::palmEnd(const MultiFingerGesture::Context& c)
{
    MotionEvent up = palmPoint(*this, MOTION_UP, c);
    triggerEvent(&up);
    // A copy goes to triggerEvent, which takes a non-const pointer, so the saved mode itself can't
    // be altered.
    ToolEvent mode = m_eraserBeforeMode;
    triggerEvent(&mode);
    // The palm's width was only for the palm: the eraser gets back its own, handle and all.
    ToolEvent width = command(TOOL_SET_PARAMS, 1006, 0, static_cast<float>(m_eraserBeforeWidth.handle),
                              m_eraserBeforeWidth.value * 1600);
    width.setEventTime(static_cast<int32_t>(getCurrentEventTime()));
    triggerEvent(&width);
    BrushLog::d(kTag, "end multi finger");
}

}  // namespace Brush2
