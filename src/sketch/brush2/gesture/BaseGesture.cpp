/*
 * Runs the state machine that gestures are built on and supplies their shared geometry and palm
 * test. The constructor ties the three states to the subclass's callbacks: recognizing() serves
 * POSSIBLE, while entering, stepping and leaving ACTIVE call start, update and end. Construction
 * enters no state, so events yield ENDED until go() first runs.
 */
#include "brush2/gesture/BaseGesture.h"

#include <cmath>

namespace Brush2 {

float s_PPI = 96;
float PALM_MIN_VALUE = 0;
float PALM_MAX_VALUE = 0;
const Vec2 ZERO{};

float TrackerPointer::getHeadTailDistance() const
{
    return m_buffer.size() < 2 ? 0 : distance2(m_buffer.front(), m_buffer.back());
}

Vec2 TrackerPointer::getDir() const
{
    return m_buffer.size() < 2 ? ZERO : normalDir(m_buffer.front(), m_buffer.back());
}

void BaseGesture::StateMachine::install(StateId id, std::function<void()> enter,
                                        std::function<State(const MotionEvent&)> trigger,
                                        std::function<void()> exit)
{
    m_tasks[id] = {std::move(enter), std::move(trigger), std::move(exit)};
}

void BaseGesture::StateMachine::go(StateId id)
{
    // The old state's exit runs before m_current moves, so leaving ACTIVE by any route, a reset
    // included, calls onEndCallback().
    if (m_current && m_current->exit) m_current->exit();
    m_current = &m_tasks[id];
    if (m_current->enter) m_current->enter();
}

BaseGesture::State BaseGesture::StateMachine::trigger(const MotionEvent& e)
{
    return m_current && m_current->trigger ? m_current->trigger(e) : ENDED;
}

BaseGesture::BaseGesture()
{
    m_machine.install(
        POSSIBLE, nullptr,
        [this](const MotionEvent& e) {
            const State verdict = recognizing(e);
            // The start callback runs inside this go(). ACTIVE is returned even if that start has
            // already moved the machine on to ENDED.
            if (verdict == ACTIVE) m_machine.go(ACTIVE);
            if (verdict == ENDED) m_machine.go(ENDED);
            return verdict;
        },
        nullptr);
    m_machine.install(
        ACTIVE,
        [this] {
            if (onStartCallback() == ENDED) m_machine.go(ENDED);
        },
        [this](const MotionEvent& e) {
            const State verdict = onUpdateCallback(e);
            if (verdict == POSSIBLE) m_machine.go(POSSIBLE);
            if (verdict == ENDED) m_machine.go(ENDED);
            return verdict;
        },
        [this] { onEndCallback(); });
    m_machine.install(
        ENDED, nullptr, [](const MotionEvent&) { return ENDED; }, nullptr);
}

// Both bounds are excluded: with the initial range of 0 to 0 nothing is a palm until
// setPalmValue() is called.
bool isPalm(const MotionEvent& e)
{
    return e.getSize() > PALM_MIN_VALUE && e.getSize() < PALM_MAX_VALUE;
}

float px2mm(float px)
{
    return px / s_PPI * 25.4f;
}

// The plain distance, not its square: offsets of 3 and 4 give 5.
float distance2(const MotionEvent& a, const MotionEvent& b)
{
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

Vec2 mid(const MotionEvent& a, const MotionEvent& b)
{
    return {(a.getX() + b.getX()) / 2, (a.getY() + b.getY()) / 2};
}

Vec2 vecdir(const MotionEvent& a, const MotionEvent& b)
{
    return {b.getX() - a.getX(), b.getY() - a.getY()};
}

Vec2 normalDir(const MotionEvent& a, const MotionEvent& b)
{
    const Vec2 v = vecdir(a, b);
    const float len = std::hypot(v.x, v.y);
    return len > 0 ? Vec2{v.x / len, v.y / len} : ZERO;
}

void setPalmValue(float min, float max)
{
    PALM_MIN_VALUE = min;
    PALM_MAX_VALUE = max;
}

}  // namespace Brush2
