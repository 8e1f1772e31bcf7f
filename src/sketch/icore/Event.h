#pragma once

#include <functional>
#include <string>
#include <vector>

#include "icore/BVector.h"
#include "icore/EventString.h"
#include "icore/EventType.h"

namespace Brush2 {

struct BrushResult;  // the view's result record

enum tagSessionType : int { SESSION_NONE = 0, SESSION_BEGIN = 1, SESSION_CONTINUE = 2, SESSION_END = 3 };
enum tagImageAlignType : int { IMAGE_ALIGN_STRETCH = 0, IMAGE_ALIGN_REPEAT = 1 };

// Geometry of one shape inside an event, with the frames of its children.
class ShapeFrame {
public:
    ShapeFrame() = default;
    explicit ShapeFrame(const char* shapeId) : m_shapeId(shapeId) {}

    float getStartX() const { return m_startX; }
    void setStartX(float v) { m_startX = v; }
    float getStartY() const { return m_startY; }
    void setStartY(float v) { m_startY = v; }
    float getEndX() const { return m_endX; }
    void setEndX(float v) { m_endX = v; }
    float getEndY() const { return m_endY; }
    void setEndY(float v) { m_endY = v; }
    float getDegree() const { return m_degree; }
    void setDegree(float v) { m_degree = v; }
    bool getRevert() const { return m_revert; }
    void setRevert(bool v) { m_revert = v; }
    bool getVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int getType() const { return m_type; }
    void setType(int v) { m_type = v; }
    const char* getShapeId() const { return m_shapeId.c_str(); }
    void setShapeId(const char* id) { m_shapeId = id; }

    void addShape(const ShapeFrame& child) { m_shapes.push_back(child); }
    BVector<ShapeFrame>& getShapes() { return m_shapes; }
    const BVector<ShapeFrame>& getShapes() const { return m_shapes; }

private:
    float m_startX = 0, m_startY = 0, m_endX = 0, m_endY = 0, m_degree = 0;
    bool m_revert = false;
    bool m_visible = true;
    int m_type = 0;
    EventString m_shapeId;
    BVector<ShapeFrame> m_shapes;
};

// One picture-like 2-D shape: a picture or an image mask layer.
class Shape2dInfo {
public:
    Shape2dInfo() = default;
    Shape2dInfo(float startX, float startY, float endX, float endY, const char* name, const char* path,
                float degrees, bool selected, bool enableRotate, bool userDefined, tagImageAlignType align);

    float getStartX() const { return m_startX; }
    void setStartX(float v) { m_startX = v; }
    float getStartY() const { return m_startY; }
    void setStartY(float v) { m_startY = v; }
    float getEndX() const { return m_endX; }
    void setEndX(float v) { m_endX = v; }
    float getEndY() const { return m_endY; }
    void setEndY(float v) { m_endY = v; }
    float getDegrees() const { return m_degrees; }
    void setDegrees(float v) { m_degrees = v; }
    bool getSelected() const { return m_selected; }
    void setSelected(bool v) { m_selected = v; }
    bool getEnableRotate() const { return m_enableRotate; }
    void setEnableRotate(bool v) { m_enableRotate = v; }
    bool getUserDefined() const { return m_userDefined; }
    void setUserDefined(bool v) { m_userDefined = v; }
    tagImageAlignType getImageAlignType() const { return m_imageAlignType; }
    void setImageAlignType(tagImageAlignType v) { m_imageAlignType = v; }
    float getBaseWidth() const { return m_baseWidth; }
    void setBaseWidth(float v) { m_baseWidth = v; }
    float getBaseHeight() const { return m_baseHeight; }
    void setBaseHeight(float v) { m_baseHeight = v; }
    const char* getName() const { return m_name.c_str(); }
    void setName(const char* v) { m_name = v; }
    const char* getPath() const { return m_path.c_str(); }
    void setPath(const char* v) { m_path = v; }
    const char* getUrl() const { return m_url.c_str(); }
    void setUrl(const char* v) { m_url = v; }
    const EventString& getUrlString() const { return m_url; }

private:
    float m_startX = 0, m_startY = 0, m_endX = 0, m_endY = 0, m_degrees = 0;
    bool m_selected = false, m_enableRotate = false, m_userDefined = false;
    tagImageAlignType m_imageAlignType = IMAGE_ALIGN_STRETCH;
    // Not set by the constructors' contract; zero so that a copy never carries garbage.
    float m_baseWidth = 0, m_baseHeight = 0;
    EventString m_path, m_name, m_url;
};

// One drag rectangle of a DragEvent, copied bytewise.
struct tagDragShapeBean {
    int id = 0;
    float left = 0, top = 0, right = 0, bottom = 0, degrees = 0;
    bool selected = false, shapeFlag = false, isRotate = false, transformFlag = false;
};

struct TextDataEvent {
    std::string data;
    int size = 0;
    int format = 0;
};

struct TextMarkupEvent {
    std::string family;
    int fontSizeI = 0;
    float fontSizeF = 0;
    bool bold = false, italic = false, background = false, underline = false, overline = false,
         strikethrough = false;
    int fontColor = 0, backgroundColor = 0, underlineColor = 0, overlineColor = 0, strikethroughColor = 0;
};

struct TextStyleEvent {
    TextMarkupEvent markup;
    int start = 0;
    int end = 0;
};

// Base of every whiteboard event: the header that travels with each kind.
class Event {
public:
    Event() = default;
    explicit Event(EventType type) : m_eventType(type) {}
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;
    virtual Event* obtain();

    int getVersion() const { return m_version; }
    void setVersion(int v) { m_version = v; }
    long getEventTime() const { return m_eventTime; }
    void setEventTime(long v) { m_eventTime = v; }
    EventType getEventType() const { return m_eventType; }
    void setEventType(EventType v) { m_eventType = v; }
    int getSessionId() const { return m_sessionId; }
    void setSessionId(int v) { m_sessionId = v; }
    tagSessionType getSessionType() const { return m_sessionType; }
    void setSessionType(tagSessionType v) { m_sessionType = v; }
    unsigned getSerialNumber() const { return m_serialNumber; }
    void setSerialNumber(unsigned v) { m_serialNumber = v; }
    int getBusinessId() const { return m_businessId; }
    void setBusinessId(int v) { m_businessId = v; }
    int getSceneId() const { return m_sceneId; }
    void setSceneId(int v) { m_sceneId = v; }
    const char* getContextId() const { return m_contextId.c_str(); }
    void setContextId(const char* v) { m_contextId = v; }
    bool getIsSend() const { return m_isSend; }
    void setIsSend(bool v) { m_isSend = v; }
    bool getIsSave() const { return m_isSave; }
    void setIsSave(bool v) { m_isSave = v; }

protected:

private:
    int m_version = 3;
    long m_eventTime = 0;
    EventType m_eventType = EventType(0);
    int m_sessionId = 0;
    tagSessionType m_sessionType = SESSION_NONE;
    unsigned m_serialNumber = 0;  // numbered by the view when it saves the event
    int m_businessId = 0;
    int m_sceneId = 0;
    EventString m_contextId;
    bool m_isSend = true;
    bool m_isSave = true;
};

class KeyEvent : public Event {
public:
    explicit KeyEvent(EventType type) : Event(type) {}
};

class MotionEvent : public Event {
public:
    MotionEvent() = default;
    MotionEvent(EventType type, float x, float y, int pointId, int dt, float pressure);
    Event* obtain() override;

    int getPointId() const { return m_pointId; }
    void setPointId(int v) { m_pointId = v; }
    float getX() const { return m_x; }
    void setX(float v) { m_x = v; }
    float getY() const { return m_y; }
    void setY(float v) { m_y = v; }
    int getDt() const { return m_dt; }
    void setDt(int v) { m_dt = v; }
    float getPressure() const { return m_pressure; }
    void setPressure(float v) { m_pressure = v; }
    // Contact size as a fraction of the screen, and the contact's major axis in view pixels;
    // 0 for input that has no contact area (mouse, peers, files).
    float getSize() const { return m_size; }
    void setSize(float v) { m_size = v; }
    float getTouchMajor() const { return m_touchMajor; }
    void setTouchMajor(float v) { m_touchMajor = v; }

    void addShape(const ShapeFrame& f) { m_shape.push_back(f); }
    void addShape2(const ShapeFrame& f) { m_shape2.push_back(f); }
    BVector<ShapeFrame>& getShape() { return m_shape; }
    BVector<ShapeFrame>& getShape2() { return m_shape2; }
    const BVector<ShapeFrame>& getShape() const { return m_shape; }
    const BVector<ShapeFrame>& getShape2() const { return m_shape2; }
    void clearShapeList() {
        m_shape.clear();
        m_shape2.clear();
    }

private:
    int m_pointId = 0;
    float m_x = 0, m_y = 0;
    int m_dt = 0;
    float m_pressure = 0, m_size = 0, m_touchMajor = 0;
    BVector<ShapeFrame> m_shape, m_shape2;
};

class ToolEvent : public Event {
public:
    ToolEvent() = default;
    ToolEvent(EventType type, int intData1, int intData2, float floatData1, float floatData2,
              const char* additional, const char* additional2);
    Event* obtain() override;

    float getFloatData1() const { return m_floatData1; }
    void setFloatData1(float v) { m_floatData1 = v; }
    float getFloatData2() const { return m_floatData2; }
    void setFloatData2(float v) { m_floatData2 = v; }
    int getIntData1() const { return m_intData1; }
    void setIntData1(int v) { m_intData1 = v; }
    int getIntData2() const { return m_intData2; }
    void setIntData2(int v) { m_intData2 = v; }
    const char* getAdditional() const { return m_additional.c_str(); }
    void setAdditional(const char* v) { m_additional = v; }
    const char* getAdditional2() const { return m_additional2.c_str(); }
    void setAdditional2(const char* v) { m_additional2 = v; }
    void setResultCallback(std::function<void(BrushResult*)> cb) { m_resultCallback = std::move(cb); }
    std::function<void(BrushResult*)> getResultCallback() const { return m_resultCallback; }

private:
    float m_floatData1 = 0, m_floatData2 = 0;
    int m_intData1 = -1, m_intData2 = -1;
    EventString m_additional, m_additional2;
    std::function<void(BrushResult*)> m_resultCallback;
};

class DragEvent : public Event {
public:
    DragEvent() : Event(LOCAL_DRAG_SHAPES) {}
    Event* obtain() override;

    void addBean(tagDragShapeBean& bean) { m_shapes.push_back(bean); }
    void setShapes(std::vector<tagDragShapeBean> shapes) { m_shapes = std::move(shapes); }
    std::vector<tagDragShapeBean>& getShapes() { return m_shapes; }

private:
    std::vector<tagDragShapeBean> m_shapes;
};

class Shape2dEvent : public Event {
public:
    Shape2dEvent(EventType type, bool background) : Event(type), m_background(background) {}
    Event* obtain() override;

    void addShape(Shape2dInfo& info) { m_shapes.push_back(info); }
    void setShapes(BVector<Shape2dInfo>& shapes) { m_shapes = shapes; }
    BVector<Shape2dInfo>& getShapes() { return m_shapes; }
    int size() const { return m_shapes.size(); }
    void setBackground(bool v) { m_background = v; }
    bool getBackground() const { return m_background; }

private:
    bool m_background = false;
    BVector<Shape2dInfo> m_shapes;
};

class ShapeEvent : public Event {
public:
    ShapeEvent() = default;
    Event* obtain() override;

    void addShape(ShapeFrame& f) { m_shapes.push_back(f); }
    void setShapes(BVector<ShapeFrame>& shapes) { m_shapes = shapes; }
    BVector<ShapeFrame>& getShapes() { return m_shapes; }
    ShapeFrame& at(int index) { return m_shapes.at(static_cast<unsigned>(index)); }
    int size() const { return m_shapes.size(); }

private:
    BVector<ShapeFrame> m_shapes;
};

class TextEvent : public Event {
public:
    TextEvent() = default;
    explicit TextEvent(EventType type) : Event(type) {}
    Event* obtain() override;

    ShapeFrame shape;
    TextDataEvent textData;
    std::vector<TextStyleEvent> styles;
};

}  // namespace Brush2
