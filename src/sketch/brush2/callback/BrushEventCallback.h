/*
 * Declares the notifications by which the host learns of changes to state, properties, pages and
 * canvas. BrushStateNotifyBiz makes the calls and passes a source that says whose action caused
 * the change; the replay phase and the network data signal carry none.
 */
#pragma once

#include "brush2/state/StateManager.h"
#include "icore/Event.h"

namespace Brush2 {

// int32 property code of width, colour and text settings and of their notifications.
enum PROPERTY_NAME : int { STROKE_WIDTH = 1001, PROPERTY_END = 9999 };

// Phase of a history replay: 1 begin, 2 end.
enum tagSyncHistoryType : int { SYNC_HISTORY_BEGIN = 1, SYNC_HISTORY_END = 2 };

// What changed on the whiteboard, told to the host. Slot order is fixed.
class BrushEventCallback {
public:
    virtual ~BrushEventCallback() = default;
    // Reaches the host even while the notifier is suppressed, as do the colour, width and page
    // changes.
    virtual void onStateChanged(const char* contextId, EventType eventType, int intData1, int intData2,
                                float floatData1, float floatData2, tagEventSource source) = 0;
    virtual void onColorChanged(const char* contextId, PROPERTY_NAME name, int handle, int color,
                                tagEventSource source) = 0;
    virtual void onWidthChanged(const char* contextId, PROPERTY_NAME name, int handle, float width,
                                tagEventSource source) = 0;
    // The notifier passes a pointer into its own stored context id here, which the next event may
    // change, so a receiver that keeps the id must copy it.
    virtual void onUndoRedoChanged(const char* contextId, bool enableUndo, bool enableRedo,
                                   tagEventSource source) = 0;
    virtual void onClearChanged(const char* contextId, bool enableClear, tagEventSource source) = 0;
    virtual void onEraserChanged(const char* contextId, bool enableEraser, tagEventSource source) = 0;
    virtual void onUnGroupChanged(const char* contextId, bool enableGroup, bool enableUnGroup,
                                  tagEventSource source) = 0;
    // The notifier drops a null tool event, so `event` is set here.
    virtual void onToolEventChanged(ToolEvent* event, tagEventSource source) = 0;
    // The notifier forwards this pointer without a null check, unlike that of the tool event.
    virtual void onMotionEventChanged(MotionEvent* event, EventType currentState, tagEventSource source) = 0;
    virtual void onPageChanged(const char* contextId, int pageNo, int pageCount, tagEventSource source) = 0;
    virtual void onCanvasChanged(const char* contextId, float scale, bool isScaling,
                                 tagEventSource source) = 0;
    virtual void onCanvasMoved(const char* contextId, float moveX, float moveY, float xScreen, float yScreen,
                               bool isMoving, tagEventSource source) = 0;
    virtual void onSyncHistoryState(tagSyncHistoryType phase) = 0;
    virtual void onRecvNetData() = 0;
};

}  // namespace Brush2
