#pragma once

#include <string>

#include "brush2/callback/BrushEventCallback.h"

namespace Brush2 {

// The view's notifier towards the host: decides the source the host sees (local when the
// context is the participant's own) and stays quiet during replays and project opening.
class BrushStateNotifyBiz {
public:
    virtual ~BrushStateNotifyBiz() = default;

    void init(bool synergy, std::string uuid);
    void resetEvent(tagEventSource source, const std::string& contextId, bool suppressed);
    tagEventSource getEventSource(const char* contextId, tagEventSource source) const;
    void setBrushEventCallback(BrushEventCallback* callback) { m_callback = callback; }
    BrushEventCallback* getBrushEventCallback() const { return m_callback; }
    // The view ended its quiet spell (an opening) outside any event: the flag of the last event
    // handled in it must not silence what follows.
    void setSuppressed(bool suppressed) { m_suppressed = suppressed; }

    void onStateChanged(const char* contextId, EventType eventType, int intData1, int intData2,
                        float floatData1, float floatData2, tagEventSource source);
    void onColorChanged(const char* contextId, PROPERTY_NAME name, int handle, int color,
                        tagEventSource source);
    void onWidthChanged(const char* contextId, PROPERTY_NAME name, int handle, float width,
                        tagEventSource source);
    void onToolEventChanged(const char* contextId, ToolEvent* event, tagEventSource source);
    void onMotionEventChanged(const char* contextId, MotionEvent* event, EventType eventType,
                              tagEventSource source);
    void onPageChanged(int pageNo, int pageCount, tagEventSource source);
    void onCanvasChanged(float scale, bool isScaling);
    void onCanvasMoved(const char* contextId, float moveX, float moveY, float xScreen, float yScreen,
                       bool isMoving);
    void onUndoRedoChanged(bool enableUndo, bool enableRedo);
    void onClearChanged(bool enableClear);
    void onEraserChanged(bool enableEraser);
    void onUnGroupChanged(bool enableGroup, bool enableUnGroup);
    void onSyncHistoryState(tagSyncHistoryType phase);
    void onRecvNetData();

private:
    tagEventSource stored() const { return getEventSource(m_eventContextId.c_str(), m_eventSource); }

    BrushEventCallback* m_callback = nullptr;
    tagEventSource m_eventSource = EVENT_SOURCE_LOCAL;
    std::string m_localContextId;
    std::string m_eventContextId;
    bool m_synergy = false;
    bool m_suppressed = false;
};

}  // namespace Brush2
