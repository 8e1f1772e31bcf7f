#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "icore/Event.h"

namespace Brush2 {

struct Vec2 {
    float x = 0, y = 0;
};

// The recorded events of one pointer during one touch sequence.
class TrackerPointer {
public:
    void addPointerEvent(const MotionEvent& e) { m_buffer.push_back(e); }
    const MotionEvent& getOriginPointer() const { return m_buffer.front(); }
    const MotionEvent& getRealOriginPointer() const { return m_buffer.front(); }
    const MotionEvent& getLastPointer() const { return m_buffer.back(); }
    int getPointCount() const { return static_cast<int>(m_buffer.size()); }
    const std::vector<MotionEvent>& getBuffer() const { return m_buffer; }
    float getHeadTailDistance() const;
    Vec2 getDir() const;

private:
    std::vector<MotionEvent> m_buffer;
};

// A gesture decides whether a touch sequence is its own (POSSIBLE), owns it (ACTIVE) or is
// out of it (ENDED); a step's verdict uses the same numbers.
class BaseGesture {
public:
    enum State : int { POSSIBLE = 0, ACTIVE = 1, ENDED = 2 };
    using StateId = State;

    class StateMachine {
    public:
        struct Tasks {
            std::function<void()> enter;
            std::function<State(const MotionEvent&)> trigger;
            std::function<void()> exit;
        };
        void install(StateId id, std::function<void()> enter,
                     std::function<State(const MotionEvent&)> trigger, std::function<void()> exit);
        // Leaves the current state (even for itself), then enters the given one.
        void go(StateId id);
        State trigger(const MotionEvent& e);

    private:
        std::array<Tasks, 3> m_tasks;
        Tasks* m_current = nullptr;
    };

    BaseGesture();
    virtual ~BaseGesture() = default;
    BaseGesture(const BaseGesture&) = delete;
    BaseGesture& operator=(const BaseGesture&) = delete;

    virtual int getGestureType() = 0;
    virtual void reset() = 0;
    virtual State recognizing(const MotionEvent& e) = 0;
    virtual State onStartCallback() = 0;
    virtual State onUpdateCallback(const MotionEvent& e) = 0;
    virtual State onEndCallback() = 0;

    State dispatchPointerEvent(const MotionEvent& e) { return m_machine.trigger(e); }
    void forceState(StateId id) { m_machine.go(id); }

protected:
    StateMachine m_machine;
};

// Pixels per inch and palm range, shared by every recognizer of the process.
extern float s_PPI;
extern float PALM_MIN_VALUE;
extern float PALM_MAX_VALUE;
extern const Vec2 ZERO;

bool isPalm(const MotionEvent& e);
float px2mm(float px);
float distance2(const MotionEvent& a, const MotionEvent& b);
Vec2 mid(const MotionEvent& a, const MotionEvent& b);
Vec2 vecdir(const MotionEvent& a, const MotionEvent& b);
Vec2 normalDir(const MotionEvent& a, const MotionEvent& b);
void setPalmValue(float min, float max);

}  // namespace Brush2
