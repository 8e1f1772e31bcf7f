/*
 * Forwards whiteboard changes to the host's callback, deciding the source to report and whether to
 * stay quiet. init sets the participant's own context id, and resetEvent then records the source,
 * context and quiet flag of the event being handled. Methods without a source parameter rely on
 * that stored state, so resetEvent must come before them. Without a callback, notifications are
 * dropped. While suppressed, state, colour, width, page and replay phase changes still pass.
 */
#include "brush2/callback/BrushStateNotifyBiz.h"

#include <cstring>

namespace Brush2 {

void BrushStateNotifyBiz::init(bool synergy, std::string uuid)
{
    m_synergy = synergy;
    // The copy has to come before the move below, which leaves uuid unspecified. Until the first
    // resetEvent both ids are equal, so stored() reports a local source.
    m_localContextId = uuid;
    m_eventContextId = std::move(uuid);
}

void BrushStateNotifyBiz::resetEvent(tagEventSource source, const std::string& contextId, bool suppressed)
{
    m_eventSource = source;
    m_eventContextId = contextId;
    m_suppressed = suppressed;
}

tagEventSource BrushStateNotifyBiz::getEventSource(const char* contextId, tagEventSource source) const
{
    // The participant's own id wins over the given source: with local id "u1", a call for "u1" is
    // reported as local, while one for "u2" keeps its source. The null test is needed because
    // comparing a std::string with a null pointer is undefined.
    if (contextId && m_localContextId == contextId) return EVENT_SOURCE_LOCAL;
    return source;
}

void BrushStateNotifyBiz::onStateChanged(const char* contextId, EventType eventType, int intData1,
                                         int intData2, float floatData1, float floatData2,
                                         tagEventSource source)
{
    if (m_callback)
        m_callback->onStateChanged(contextId, eventType, intData1, intData2, floatData1, floatData2,
                                   getEventSource(contextId, source));
}

void BrushStateNotifyBiz::onColorChanged(const char* contextId, PROPERTY_NAME name, int handle, int color,
                                         tagEventSource source)
{
    if (m_callback)
        m_callback->onColorChanged(contextId, name, handle, color, getEventSource(contextId, source));
}

void BrushStateNotifyBiz::onWidthChanged(const char* contextId, PROPERTY_NAME name, int handle, float width,
                                         tagEventSource source)
{
    if (m_callback)
        m_callback->onWidthChanged(contextId, name, handle, width, getEventSource(contextId, source));
}

void BrushStateNotifyBiz::onToolEventChanged(const char* contextId, ToolEvent* event, tagEventSource source)
{
    if (!m_callback || !event) return;
    // Type 1010 is the one tool event that still reaches the host during a quiet spell.
    if (m_suppressed && event->getEventType() != 1010) return;
    m_callback->onToolEventChanged(event, getEventSource(contextId, source));
}

void BrushStateNotifyBiz::onMotionEventChanged(const char* contextId, MotionEvent* event, EventType eventType,
                                               tagEventSource source)
{
    if (!m_callback || m_suppressed) return;
    m_callback->onMotionEventChanged(event, eventType, getEventSource(contextId, source));
}

void BrushStateNotifyBiz::onPageChanged(int pageNo, int pageCount, tagEventSource source)
{
    // Mixes both kinds of state: the context is that of the stored event, the source comes from
    // the caller. The quiet flag is not consulted.
    if (m_callback)
        m_callback->onPageChanged(m_eventContextId.c_str(), pageNo, pageCount,
                                  getEventSource(m_eventContextId.c_str(), source));
}

void BrushStateNotifyBiz::onCanvasChanged(float scale, bool isScaling)
{
    if (m_callback && !m_suppressed)
        m_callback->onCanvasChanged(m_eventContextId.c_str(), scale, isScaling, stored());
}

void BrushStateNotifyBiz::onCanvasMoved(const char* contextId, float moveX, float moveY, float xScreen,
                                        float yScreen, bool isMoving)
{
    // The context id is the caller's, but the source is judged by the stored event's context.
    if (m_callback && !m_suppressed)
        m_callback->onCanvasMoved(contextId, moveX, moveY, xScreen, yScreen, isMoving, stored());
}

void BrushStateNotifyBiz::onUndoRedoChanged(bool enableUndo, bool enableRedo)
{
    if (m_callback && !m_suppressed)
        m_callback->onUndoRedoChanged(m_eventContextId.c_str(), enableUndo, enableRedo, stored());
}

void BrushStateNotifyBiz::onClearChanged(bool enableClear)
{
    if (m_callback && !m_suppressed)
        m_callback->onClearChanged(m_eventContextId.c_str(), enableClear, stored());
}

void BrushStateNotifyBiz::onEraserChanged(bool enableEraser)
{
    if (m_callback && !m_suppressed)
        m_callback->onEraserChanged(m_eventContextId.c_str(), enableEraser, stored());
}

void BrushStateNotifyBiz::onUnGroupChanged(bool enableGroup, bool enableUnGroup)
{
    if (m_callback && !m_suppressed)
        m_callback->onUnGroupChanged(m_eventContextId.c_str(), enableGroup, enableUnGroup, stored());
}

void BrushStateNotifyBiz::onSyncHistoryState(tagSyncHistoryType phase)
{
    // Not silenced, so the host hears the begin and end of a replay even when the notifier is
    // quiet in between.
    if (m_callback) m_callback->onSyncHistoryState(phase);
}

void BrushStateNotifyBiz::onRecvNetData()
{
    if (m_callback && !m_suppressed) m_callback->onRecvNetData();
}

}  // namespace Brush2
