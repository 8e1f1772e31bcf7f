#include "icore/Event.h"

namespace Brush2 {

Shape2dInfo::Shape2dInfo(float startX, float startY, float endX, float endY, const char* name,
                         const char* path, float degrees, bool selected, bool enableRotate,
                         bool userDefined, tagImageAlignType align)
    : m_startX(startX), m_startY(startY), m_endX(endX), m_endY(endY), m_degrees(degrees),
      m_selected(selected), m_enableRotate(enableRotate), m_userDefined(userDefined),
      m_imageAlignType(align), m_path(path), m_name(name) {}

MotionEvent::MotionEvent(EventType type, float x, float y, int pointId, int dt, float pressure)
    : Event(type), m_pointId(pointId), m_x(x), m_y(y), m_dt(dt), m_pressure(pressure) {}

ToolEvent::ToolEvent(EventType type, int intData1, int intData2, float floatData1, float floatData2,
                     const char* additional, const char* additional2)
    : Event(type), m_floatData1(floatData1), m_floatData2(floatData2), m_intData1(intData1),
      m_intData2(intData2), m_additional(additional), m_additional2(additional2) {}

// Each copy is a fresh object of the same kind assigned from this one, so nothing is shared.
Event* Event::obtain() { return new Event(*this); }
Event* MotionEvent::obtain() { return new MotionEvent(*this); }
Event* ToolEvent::obtain() { return new ToolEvent(*this); }
Event* DragEvent::obtain() { return new DragEvent(*this); }
Event* ShapeEvent::obtain() { return new ShapeEvent(*this); }
Event* TextEvent::obtain() { return new TextEvent(*this); }

Event* Shape2dEvent::obtain() {
    auto* copy = new Shape2dEvent(MASK_LAYER_INFO, false);
    *copy = *this;
    return copy;
}

}  // namespace Brush2
