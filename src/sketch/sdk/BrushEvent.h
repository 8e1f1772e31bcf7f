#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/SketchExport.h"

// Plain values that cross between the host and the whiteboard. Empty strings stand for absent
// texts; the views pass them on as empty strings.

class SKETCH_EXPORT BrushEvent {
public:
    BrushEvent() = default;
    explicit BrushEvent(uint64_t type) : eventType(type) {}
    virtual ~BrushEvent();

    uint64_t eventType = 0;
    // On reported events: the drawing context (participant) it happened in.
    std::string uuid;
};

class SKETCH_EXPORT BrushToolEvent : public BrushEvent {
public:
    BrushToolEvent() = default;
    explicit BrushToolEvent(uint64_t type) : BrushEvent(type) {}
    BrushToolEvent(uint64_t type, int int1) : BrushEvent(type), intData1(int1) {}
    BrushToolEvent(uint64_t type, int int1, int int2, float float1, float float2, std::string str)
        : BrushEvent(type), intData1(int1), intData2(int2), floatData1(float1), floatData2(float2),
          additional(std::move(str))
    {
    }

    int32_t intData1 = 0;
    int32_t intData2 = 0;
    float floatData1 = 0;
    float floatData2 = 0;
    std::string additional;
};

class SKETCH_EXPORT BrushMotionEvent : public BrushEvent {
public:
    BrushMotionEvent() = default;
    explicit BrushMotionEvent(uint64_t type) : BrushEvent(type) {}

    int32_t pointId = 0;
    // Posted: window pixels, origin top left. Reported: points.
    float x = 0;
    float y = 0;
    int32_t dt = 0;
    int32_t pressure = 0;
    // Touch contacts only: the contact's size as a fraction of the screen's larger side, and its
    // major axis in window pixels. 0 when the input has no contact area.
    float size = 0;
    float touchMajor = 0;
};

struct BrushRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class SKETCH_EXPORT BrushShape2dInfo : public BrushEvent {
public:
    BrushShape2dInfo() = default;
    BrushShape2dInfo(const BrushRect& r, std::string u) : rect(r), url(std::move(u)) {}

    BrushRect rect;
    std::string url;
    std::string path;
    std::string name;
    float degrees = 0;
    bool selected = false;
    bool enableRotate = false;
    bool userDefined = false;
    uint64_t imageAlignType = 0;
    float baseWidth = 0;
    float baseHeight = 0;
};

class SKETCH_EXPORT BrushShape2dEvent : public BrushEvent {
public:
    BrushShape2dEvent() = default;
    // Made with a type, the list is empty but present.
    explicit BrushShape2dEvent(uint64_t type) : BrushEvent(type), shapes(std::vector<BrushShape2dInfo>{}) {}

    bool background = false;
    // Absent: the view ignores the event.
    std::optional<std::vector<BrushShape2dInfo>> shapes;
};

class SKETCH_EXPORT BrushResultValue {
public:
    int32_t intData1 = 0;
    int32_t intData2 = 0;
    float floatData1 = 0;
    float floatData2 = 0;
    std::string str;
    // What the caller passed with its request, handed back unchanged.
    std::any userData;
    // A query the render thread could not answer in time (a long frame); it may be asked again.
    bool busy = false;
};
