/*
 * Two adapters sit between the core's callback interfaces and the delegates a host sets on its
 * view. A core notification arrives with raw C strings, core enums and core event pointers; the
 * delegate methods of the same name take std::string, integers, bools and the host's own event
 * classes, with the source reduced to a remote flag. Both adapters reach the host through the view
 * they hold. The view's delegate comments put these calls on the render thread.
 */
#pragma once

#include <memory>

#include "brush2/callback/BrushEventCallback.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "sdk/BrushV2View.h"

namespace gfx {
class TextMarker;
}

// The core's view notifications to the host's event delegate. Holds its view until destroy.
class DefaultBrushEventCallback : public Brush2::BrushEventCallback {
public:
    // The view must already be owned by a shared_ptr, so this can't be built inside the view's
    // constructor, where shared_from_this throws.
    DefaultBrushEventCallback(std::shared_ptr<BrushV2View> view, float scale) : m_view(std::move(view)), m_scale(scale) {}
    // The delegate takes a std::string, which must not be built from a null contextId.
    void onStateChanged(const char* contextId, Brush2::EventType eventType, int intData1, int intData2,
                        float floatData1, float floatData2, Brush2::tagEventSource source) override;
    void onColorChanged(const char* contextId, Brush2::PROPERTY_NAME name, int handle, int color,
                        Brush2::tagEventSource source) override;
    void onWidthChanged(const char* contextId, Brush2::PROPERTY_NAME name, int handle, float width,
                        Brush2::tagEventSource source) override;
    void onUndoRedoChanged(const char* contextId, bool enableUndo, bool enableRedo,
                           Brush2::tagEventSource source) override;
    void onClearChanged(const char* contextId, bool enableClear, Brush2::tagEventSource source) override;
    void onEraserChanged(const char* contextId, bool enableEraser, Brush2::tagEventSource source) override;
    void onUnGroupChanged(const char* contextId, bool enableGroup, bool enableUnGroup,
                          Brush2::tagEventSource source) override;
    void onToolEventChanged(Brush2::ToolEvent* event, Brush2::tagEventSource source) override;
    void onMotionEventChanged(Brush2::MotionEvent* event, Brush2::EventType currentState,
                              Brush2::tagEventSource source) override;
    void onPageChanged(const char* contextId, int pageNo, int pageCount, Brush2::tagEventSource source) override;
    void onCanvasChanged(const char* contextId, float scale, bool isScaling, Brush2::tagEventSource source) override;
    void onCanvasMoved(const char* contextId, float moveX, float moveY, float xScreen, float yScreen, bool isMoving,
                       Brush2::tagEventSource source) override;
    // The delegate sees the phase only as a bool, true when the sync begins.
    void onSyncHistoryState(Brush2::tagSyncHistoryType phase) override;
    void onRecvNetData() override;

private:
    // The view keeps the host's delegate as a weak_ptr, so the result can be null once the host
    // drops it; the returned reference keeps the delegate alive during a call.
    std::shared_ptr<BrushV2EventDelegate> delegate() const;

    // Closes a cycle: the view owns its callback through a unique_ptr and the callback owns the
    // view, so the host dropping its last reference does not free the pair.
    std::shared_ptr<BrushV2View> m_view;
    // Copied at construction; a later change of the view's scale does not reach it.
    float m_scale;
};

// The core's shape notifications to the host's shape delegate. Holds its view until destroy.
class BrushV2ShapeCallbackImpl : public Brush2::BrushShapeCallback {
public:
    // Takes no scale, as shape bounds are reported in view pixels: at scale 2, a rect 200 wide
    // covers 100 window points.
    explicit BrushV2ShapeCallbackImpl(std::shared_ptr<BrushV2View> view) : m_view(std::move(view)) {}
    // The host's shape delegate has no counterpart for this one.
    void onShapeCreate(int id, const char* shapeId) override;
    void onShapeChanged(Brush2::BrushShapeChangedInfo* info, Brush2::tagEventSource source) override;
    void onSelectNothing() override;

    static QString getStringFromB16String(const gfx::B16String& text);
    static QString getStringFromBString(const gfx::BString& text);
    static QColor uintToColor(uint32_t packed);
    // The marker as a notification carries it: runs as the core counts them.
    static std::shared_ptr<BrushV2TextMarker> toTextMarker(const gfx::TextMarker& marker);

private:
    // A second strong reference beside the event callback's; both must go before the view can be
    // freed.
    std::shared_ptr<BrushV2View> m_view;
};

