#pragma once

#include <functional>
#include <map>

#include "brush2/gesture/BaseGesture.h"

namespace Brush2 {

// Records the sequence while the others decide; claims a tap, or the sequence once it is the
// last candidate, and then replays what it recorded.
class DefaultGesture : public BaseGesture {
public:
    using Plain = std::function<void()>;
    using Motion = std::function<void(MotionEvent)>;
    DefaultGesture(Plain start, Motion update, Plain end)
        : m_onStart(std::move(start)), m_onUpdate(std::move(update)), m_onEnd(std::move(end))
    {
    }
    int getGestureType() override { return 5; }
    void reset() override;
    State recognizing(const MotionEvent& e) override;
    State onStartCallback() override;
    State onUpdateCallback(const MotionEvent& e) override;
    State onEndCallback() override;

protected:
    void replay();
    Plain m_onStart;
    Motion m_onUpdate;
    Plain m_onEnd;
    std::map<int, TrackerPointer> m_trackers;
    int64_t m_activePointers = 0;
};

// One pointer drawing, or two put down far apart.
class DrawGesture : public DefaultGesture {
public:
    using DefaultGesture::DefaultGesture;
    int getGestureType() override { return 0; }
    State recognizing(const MotionEvent& e) override;
    State onStartCallback() override;
    void flushHistoryEvent() { replay(); }
};

// Enough pointers moving their common centre by more than 3 pixels; reports the centre's
// translation since the gesture started.
class DragGesture : public BaseGesture {
public:
    struct Context {
        float x = 0, y = 0;
    };
    using Callback = std::function<void(Context)>;
    DragGesture(Callback start, Callback update, Callback end, int requiredPointers)
        : m_onStart(std::move(start)),
          m_onUpdate(std::move(update)),
          m_onEnd(std::move(end)),
          m_requiredPointers(requiredPointers)
    {
    }
    int getGestureType() override { return 1; }
    void reset() override;
    State recognizing(const MotionEvent& e) override;
    State onStartCallback() override;
    State onUpdateCallback(const MotionEvent& e) override;
    State onEndCallback() override;
    void update();

private:
    Callback m_onStart, m_onUpdate, m_onEnd;
    std::map<int, Vec2> m_positions;
    Context m_translation;
    Vec2 m_startCentroid, m_lastCentroid, m_centroid;
    int m_requiredPointers;
};

// Two pointers both moving: a damped zoom about the midpoint of where they went down.
class ScaleGesture : public BaseGesture {
public:
    struct Context {
        float anchorX = 0, anchorY = 0, scale = 1, startDistance = 0;
    };
    using Callback = std::function<void(Context)>;
    ScaleGesture(Callback start, Callback update, Callback end)
        : m_onStart(std::move(start)), m_onUpdate(std::move(update)), m_onEnd(std::move(end))
    {
    }
    int getGestureType() override { return 2; }
    void reset() override;
    State recognizing(const MotionEvent& e) override { return addPointerEvent(e); }
    State onStartCallback() override;
    State onUpdateCallback(const MotionEvent& e) override;
    State onEndCallback() override;
    State addPointerEvent(const MotionEvent& e);
    // Reports nothing while the start distance is 0: the factor would be undefined.
    void update();

private:
    Callback m_onStart, m_onUpdate, m_onEnd;
    std::map<int, TrackerPointer> m_trackers;
    Context m_context;
};

// Two pointers turning about each other.
class RotateGesture : public BaseGesture {
public:
    struct Context {
        float anchorX = 0, anchorY = 0, angle = 0;
    };
    using Callback = std::function<void(Context)>;
    RotateGesture(Callback start, Callback update, Callback end)
        : m_onStart(std::move(start)), m_onUpdate(std::move(update)), m_onEnd(std::move(end))
    {
    }
    int getGestureType() override { return 3; }
    void reset() override;
    State recognizing(const MotionEvent& e) override { return addPointerEvent(e); }
    State onStartCallback() override;
    State onUpdateCallback(const MotionEvent& e) override;
    State onEndCallback() override;
    State addPointerEvent(const MotionEvent& e);
    State updatePointerEvent(const MotionEvent& e);

private:
    Callback m_onStart, m_onUpdate, m_onEnd;
    std::map<int, TrackerPointer> m_trackers;
    Context m_context;
};

// A palm-sized first contact: the centre, radius and count of the nearby pointers.
class MultiFingerGesture : public BaseGesture {
public:
    struct Context {
        float anchorX = 0, anchorY = 0, radius = 0;
        int pointerCount = 0;
    };
    using Callback = std::function<void(Context)>;
    MultiFingerGesture(Callback start, Callback update, Callback end)
        : m_onStart(std::move(start)), m_onUpdate(std::move(update)), m_onEnd(std::move(end))
    {
    }
    int getGestureType() override { return 4; }
    void reset() override;
    State recognizing(const MotionEvent& e) override { return addPointerEvent(e); }
    State onStartCallback() override;
    State onUpdateCallback(const MotionEvent& e) override;
    State onEndCallback() override;
    State addPointerEvent(const MotionEvent& e);
    State updatePointerEvent(const MotionEvent& e);
    float getRadius();
    void getAnchar(float& x, float& y);

private:
    Callback m_onStart, m_onUpdate, m_onEnd;
    std::map<int, TrackerPointer> m_trackers;
    Context m_context;
};

}  // namespace Brush2
