/*
 * Recognises taps, strokes, drags, pinches, two-finger rotation and palm contact in a stream of
 * pointer events. Until a gesture is decided it gathers events or positions by pointer id; an
 * ACTIVE verdict makes the state machine run the start callback, which sets up the values that
 * later updates refine and the end callback reports. Small movement limits are in pixels, the
 * large finger distances in millimetres through px2mm(). Stored data outlives the end of a
 * sequence, so reset() has to run before the next one.
 */
#include "brush2/gesture/Gestures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
// The three motion codes acted on here; they lie in the range that wireKindOf() maps to Motion.
constexpr int kDown = 2001, kMove = 2002, kUp = 2003;
}

// ---- default and draw --------------------------------------------------------------------

void DefaultGesture::reset()
{
    m_trackers.clear();
    m_machine.go(POSSIBLE);
}

// Claims a tap: an up that is its pointer's second event. Down and up count 2 and give ACTIVE;
// down, move and up count 3 and stay POSSIBLE. It never returns ENDED, so this gesture does not
// rule itself out.
BaseGesture::State DefaultGesture::recognizing(const MotionEvent& e)
{
    TrackerPointer& track = m_trackers[e.getPointId()];
    track.addPointerEvent(e);
    return e.getEventType() == kUp && track.getPointCount() == 2 ? ACTIVE : POSSIBLE;
}

// Delivers the history pointer by pointer, not in order of time: with two fingers, all of one
// finger's events come before the first of the other's.
void DefaultGesture::replay()
{
    for (const auto& [id, track] : m_trackers)
        for (const MotionEvent& e : track.getBuffer())
            if (m_onUpdate) m_onUpdate(e);
}

BaseGesture::State DefaultGesture::onStartCallback()
{
    if (m_onStart) m_onStart();
    // The replay calls m_onUpdate directly and so leaves m_activePointers alone; the count is then
    // taken from the trackers, which must not be cleared before that.
    replay();
    m_activePointers = static_cast<int64_t>(m_trackers.size());
    m_trackers.clear();
    return ACTIVE;
}

// Keeps a count of the pointers that are down. The event is passed on before the count is tested,
// so the last up still reaches the listener ahead of the end.
BaseGesture::State DefaultGesture::onUpdateCallback(const MotionEvent& e)
{
    if (e.getEventType() == kDown) ++m_activePointers;
    if (e.getEventType() == kUp) --m_activePointers;
    if (m_onUpdate) m_onUpdate(e);
    return m_activePointers == 0 ? ENDED : ACTIVE;
}

BaseGesture::State DefaultGesture::onEndCallback()
{
    if (m_onEnd) m_onEnd();
    return ENDED;
}

// Claims a single moving finger, or two fingers too far apart to belong to one hand gesture.
// Unlike the default gesture it gives up on a palm at once.
BaseGesture::State DrawGesture::recognizing(const MotionEvent& e)
{
    if (isPalm(e)) return ENDED;
    TrackerPointer& track = m_trackers[e.getPointId()];
    track.addPointerEvent(e);
    switch (e.getEventType()) {
        case kDown: {
            if (m_trackers.size() != 2) return POSSIBLE;
            const MotionEvent& a = m_trackers.begin()->second.getOriginPointer();
            const MotionEvent& b = std::next(m_trackers.begin())->second.getOriginPointer();
            // At 96 pixels per inch, fingers 400 px apart are about 106 mm apart and are claimed
            // as drawing. At 300 px, about 79 mm, the sequence is given up if the two downs came
            // less than 1000 apart in event time, and otherwise stays open.
            if (px2mm(distance2(a, b)) > 100) return ACTIVE;
            return std::labs(a.getEventTime() - b.getEventTime()) < 1000 ? ENDED : POSSIBLE;
        }
        case kMove:
            // The down counts too, so a lone finger is claimed on its third move.
            return track.getPointCount() > 3 && m_trackers.size() == 1 ? ACTIVE : POSSIBLE;
        case kUp:
            // A lone stroke lifted before it was claimed: every other candidate fails on that
            // up as well, so the default gesture, left alone, delivers it. Delivering it here
            // too drew the stroke twice.
            return m_trackers.size() == 1 ? ENDED : POSSIBLE;
        default:
            return POSSIBLE;
    }
}

BaseGesture::State DrawGesture::onStartCallback()
{
    if (m_onStart) m_onStart();
    flushHistoryEvent();
    m_activePointers = static_cast<int64_t>(m_trackers.size());
    // If the history already holds the stroke's up, no further event would end it, so the start
    // itself reports ENDED and the state machine moves on from ACTIVE.
    if (m_trackers.size() == 1 && m_trackers.begin()->second.getLastPointer().getEventType() == kUp)
        return ENDED;
    m_trackers.clear();
    return ACTIVE;
}

// ---- drag --------------------------------------------------------------------------------

void DragGesture::reset()
{
    m_positions.clear();
    m_startCentroid = {};
    m_machine.go(POSSIBLE);
}

// Averages the positions of the fingers that are down. With none left it keeps the last centroid,
// which also avoids a division by zero.
void DragGesture::update()
{
    if (m_positions.empty()) return;
    Vec2 sum;
    for (const auto& [id, p] : m_positions) {
        sum.x += p.x;
        sum.y += p.y;
    }
    const float n = static_cast<float>(m_positions.size());
    m_centroid = {sum.x / n, sum.y / n};
}

// Waits until the centroid has moved more than 3 px. If fewer than m_requiredPointers fingers are
// down by then, the drag is given up; otherwise it starts.
BaseGesture::State DragGesture::recognizing(const MotionEvent& e)
{
    if (isPalm(e)) return ENDED;
    m_positions[e.getPointId()] = {e.getX(), e.getY()};
    if (e.getEventType() == kUp) {
        m_positions.erase(e.getPointId());
        if (m_positions.empty()) return ENDED;
    }
    const int n = static_cast<int>(m_positions.size());
    update();
    // A new finger shifts the centroid without any real movement: one at x 100 joined by one at
    // 300 moves it to 200. Measuring starts again from there, or the jump would pass for a drag.
    if (e.getEventType() == kDown) m_startCentroid = m_centroid;
    const float d = std::hypot(m_centroid.x - m_startCentroid.x, m_centroid.y - m_startCentroid.y);
    if (n < m_requiredPointers && d > 3) return ENDED;
    if (d > 3) {
        // Moves the reference to the present position, so the pixels spent on recognition do not
        // show up as a first jump of the translation.
        m_lastCentroid = m_startCentroid = m_centroid;
        return ACTIVE;
    }
    return POSSIBLE;
}

BaseGesture::State DragGesture::onStartCallback()
{
    m_translation = {};
    if (m_onStart) m_onStart(m_translation);
    return ACTIVE;
}

BaseGesture::State DragGesture::onUpdateCallback(const MotionEvent& e)
{
    m_positions[e.getPointId()] = {e.getX(), e.getY()};
    if (e.getEventType() == kDown) {
        update();
        // When a finger joins or leaves, only the reference centroid moves; the translation stays
        // and no update is sent. Without this the content would jump each time the number of
        // fingers changes.
        m_lastCentroid = m_centroid;
        return ACTIVE;
    }
    if (e.getEventType() == kUp) {
        m_positions.erase(e.getPointId());
        update();
        m_lastCentroid = m_centroid;
        return m_positions.empty() ? ENDED : ACTIVE;
    }
    update();
    // The translation is a running total since the start, not a step: centroid moves of 10 and
    // then 5 report 10 and then 15. Listeners must not add the reports up.
    m_translation.x += m_centroid.x - m_lastCentroid.x;
    m_translation.y += m_centroid.y - m_lastCentroid.y;
    m_lastCentroid = m_centroid;
    if (m_onUpdate) m_onUpdate(m_translation);
    return ACTIVE;
}

BaseGesture::State DragGesture::onEndCallback()
{
    if (m_onEnd) m_onEnd(m_translation);
    return ENDED;
}

// ---- scale -------------------------------------------------------------------------------

void ScaleGesture::reset()
{
    // An active pinch ends first, with its last factor and anchor: cleared before, its end made
    // the view's zoom final at 1 about the corner, throwing away what the preview showed.
    m_machine.go(POSSIBLE);
    m_context.scale = 1;
    m_context.anchorX = m_context.anchorY = 0;
    m_trackers.clear();
}

// Claims two fingers once both have moved more than 3 px from where they landed. A third finger,
// or a lone finger moving that far, gives the pinch up. Lifted fingers stay in m_trackers here, so
// n counts the pointers seen so far, not those still down.
BaseGesture::State ScaleGesture::addPointerEvent(const MotionEvent& e)
{
    if (isPalm(e)) return ENDED;
    m_trackers[e.getPointId()].addPointerEvent(e);
    const size_t n = m_trackers.size();
    if (e.getEventType() == kMove) {
        if (n >= 3) return ENDED;
        if (n == 2) {
            const float d1 = m_trackers.begin()->second.getHeadTailDistance();
            const float d2 = std::next(m_trackers.begin())->second.getHeadTailDistance();
            BrushLog::d("Recognizer", "scale d1:%f, d2:%f", d1, d2);
            return d1 > 3 && d2 > 3 ? ACTIVE : POSSIBLE;
        }
        return m_trackers.begin()->second.getHeadTailDistance() > 3 ? ENDED : POSSIBLE;
    }
    return e.getEventType() == kUp && n == 1 ? ENDED : POSSIBLE;
}

// Needs at least two trackers, which the ACTIVE verdict in addPointerEvent() guarantees; forcing
// the state without them would step past the end of the map.
BaseGesture::State ScaleGesture::onStartCallback()
{
    const TrackerPointer& t0 = m_trackers.begin()->second;
    const TrackerPointer& t1 = std::next(m_trackers.begin())->second;
    const Vec2 anchor = mid(t0.getOriginPointer(), t1.getOriginPointer());
    m_context.anchorX = anchor.x;
    m_context.anchorY = anchor.y;
    // The anchor comes from the landing points but the start distance from the latest ones, so the
    // first factor is close to 1 whatever the fingers moved during recognition.
    m_context.startDistance = distance2(t0.getLastPointer(), t1.getLastPointer());
    m_context.scale = 1;
    if (m_onStart) m_onStart(m_context);
    return ACTIVE;
}

void ScaleGesture::update()
{
    if (m_trackers.size() < 2 || m_context.startDistance <= 0) return;
    const float d = distance2(m_trackers.begin()->second.getLastPointer(),
                              std::next(m_trackers.begin())->second.getLastPointer());
    // Only 60 percent of the change is applied: from 200 px apart to 300 gives 1.3, to 100 gives
    // 0.7. As the distance cannot be negative, the factor does not fall below 0.4.
    m_context.scale = (d / m_context.startDistance - 1) * 0.6f + 1;
    if (m_onUpdate) m_onUpdate(m_context);
}

BaseGesture::State ScaleGesture::onUpdateCallback(const MotionEvent& e)
{
    auto it = m_trackers.find(e.getPointId());
    if (it != m_trackers.end()) {
        it->second.addPointerEvent(e);
        // After one finger lifts, update() finds fewer than two trackers and the factor stays
        // frozen, but the gesture ends only when the last one is up. Fingers that were not tracked
        // at the start are ignored.
        if (e.getEventType() == kUp) m_trackers.erase(it);
    }
    update();
    return m_trackers.empty() ? ENDED : ACTIVE;
}

BaseGesture::State ScaleGesture::onEndCallback()
{
    if (m_onEnd) m_onEnd(m_context);
    return ENDED;
}

// ---- rotate ------------------------------------------------------------------------------

void RotateGesture::reset()
{
    m_context = {};
    m_trackers.clear();
    m_machine.go(POSSIBLE);
}

BaseGesture::State RotateGesture::addPointerEvent(const MotionEvent& e)
{
    if (isPalm(e)) return ENDED;
    m_trackers[e.getPointId()].addPointerEvent(e);
    const size_t n = m_trackers.size();
    if (e.getEventType() == kDown) {
        if (n != 2) return POSSIBLE;
        const MotionEvent& a = m_trackers.begin()->second.getOriginPointer();
        const MotionEvent& b = std::next(m_trackers.begin())->second.getOriginPointer();
        // Fingers more than 100 mm apart, or landing more than 1000 apart in event time, are not
        // taken as a pair.
        return px2mm(distance2(a, b)) > 100 || std::labs(a.getEventTime() - b.getEventTime()) > 1000
                   ? ENDED
                   : POSSIBLE;
    }
    if (e.getEventType() == kMove) {
        if (n > 2) return ENDED;
        if (n != 2) return POSSIBLE;
        const TrackerPointer& t0 = m_trackers.begin()->second;
        const TrackerPointer& t1 = std::next(m_trackers.begin())->second;
        // A direction needs some travel to mean anything, so the decision waits until both fingers
        // have moved more than 3 px.
        if (t0.getHeadTailDistance() <= 3 || t1.getHeadTailDistance() <= 3) return POSSIBLE;
        const Vec2 u1 = t0.getDir(), u2 = t1.getDir();
        const Vec2 v = normalDir(t0.getOriginPointer(), t1.getOriginPointer());
        // c1 and c2 are cosines between each finger's path and the line joining the landing
        // points. The limit is about the cosine of 65 degrees, so both paths must run mostly
        // across that line: moving straight across gives 0 and passes, moving at 45 degrees gives
        // 0.71 and fails.
        const float c1 = u1.x * v.x + u1.y * v.y, c2 = u2.x * v.x + u2.y * v.y,
                    c3 = u1.x * u2.x + u1.y * u2.y;
        BrushLog::d("Recognizer", "rotate: cosAngle1:%f, cosAngle2:%f, cosAngle3:%f", c1, c2, c3);
        return std::fabs(c1) < 0.42261827f && std::fabs(c2) < 0.42261827f && c3 > 0 ? ACTIVE : ENDED;
    }
    return POSSIBLE;
}

BaseGesture::State RotateGesture::updatePointerEvent(const MotionEvent& e)
{
    auto it = m_trackers.find(e.getPointId());
    if (it == m_trackers.end()) return ACTIVE;
    it->second.addPointerEvent(e);
    if (e.getEventType() == kUp) {
        m_trackers.erase(it);
        if (m_trackers.empty()) return ENDED;
    }
    return ACTIVE;
}

BaseGesture::State RotateGesture::onStartCallback()
{
    m_context = {};
    if (m_onStart) m_onStart(m_context);
    return ACTIVE;
}

BaseGesture::State RotateGesture::onUpdateCallback(const MotionEvent& e)
{
    const State r = updatePointerEvent(e);
    // With one finger left there is no line to measure, so the last angle is kept without an
    // update until that finger lifts too.
    if (r != ACTIVE || m_trackers.size() < 2) return r;
    const TrackerPointer& t0 = m_trackers.begin()->second;
    const TrackerPointer& t1 = std::next(m_trackers.begin())->second;
    const Vec2 anchor = mid(t0.getOriginPointer(), t1.getOriginPointer());
    m_context.anchorX = anchor.x;
    m_context.anchorY = anchor.y;
    const Vec2 first = vecdir(t0.getOriginPointer(), t1.getOriginPointer());
    const Vec2 last = vecdir(t0.getLastPointer(), t1.getLastPointer());
    const double a0 = std::atan2(first.y, first.x), a1 = std::atan2(last.y, last.x);
    // The total turn in degrees since the fingers landed, not since the last event: a line going
    // from (100, 0) to (0, 100) gives 90.
    m_context.angle = static_cast<float>((a1 - a0) * 180 / M_PI);
    if (m_onUpdate) m_onUpdate(m_context);
    return r;
}

BaseGesture::State RotateGesture::onEndCallback()
{
    if (m_onEnd) m_onEnd(m_context);
    return ENDED;
}

// ---- multi-finger ------------------------------------------------------------------------

void MultiFingerGesture::reset()
{
    // An active palm ends first, where it last was: cleared before, the eraser's lift came at
    // the view's corner, and the eraser swept the page on its way there.
    m_machine.go(POSSIBLE);
    m_context = {};
    m_trackers.clear();
}

// Decides on the very first event: a palm-sized down is claimed and anything else gives up, so
// POSSIBLE is never returned.
BaseGesture::State MultiFingerGesture::addPointerEvent(const MotionEvent& e)
{
    if (e.getEventType() != kDown || !m_trackers.empty()) return ENDED;
    m_trackers[e.getPointId()].addPointerEvent(e);
    return isPalm(e) ? ACTIVE : ENDED;
}

BaseGesture::State MultiFingerGesture::updatePointerEvent(const MotionEvent& e)
{
    if (e.getEventType() == kDown) {
        const float d = std::hypot(e.getX() - m_context.anchorX, e.getY() - m_context.anchorY);
        // While active, a further contact joins without a palm test if it lands within 200 mm of
        // the anchor, about 756 px at 96 pixels per inch. One farther off is not tracked, and its
        // later moves and up fall through the lookup below.
        if (px2mm(d) < 200) m_trackers[e.getPointId()].addPointerEvent(e);
        return ACTIVE;
    }
    auto it = m_trackers.find(e.getPointId());
    if (it == m_trackers.end()) return ACTIVE;
    it->second.addPointerEvent(e);
    if (e.getEventType() == kUp) {
        m_trackers.erase(it);
        if (m_trackers.empty()) return ENDED;
    }
    return ACTIVE;
}

// One contact gives its touch major as it is; several give half the longer side of the box around
// their landing points, so (100, 100) and (300, 150) give 100. It is read at the start only, and
// updates leave the radius unchanged.
float MultiFingerGesture::getRadius()
{
    if (m_trackers.size() == 1) return m_trackers.begin()->second.getLastPointer().getTouchMajor();
    float minX = 1000000, minY = 1000000, maxX = 0, maxY = 0;
    for (const auto& [id, track] : m_trackers) {
        const MotionEvent& e = track.getOriginPointer();
        minX = std::min(minX, e.getX());
        minY = std::min(minY, e.getY());
        maxX = std::max(maxX, e.getX());
        maxY = std::max(maxY, e.getY());
    }
    return std::max(maxX - minX, maxY - minY) / 2;
}

void MultiFingerGesture::getAnchar(float& x, float& y)
{
    // Leaves x and y untouched when no contact is left. The end callback relies on this: the last
    // up has already removed its tracker, so the end is reported at the anchor of the previous
    // update.
    if (m_trackers.empty()) return;
    float sx = 0, sy = 0;
    for (const auto& [id, track] : m_trackers) {
        sx += track.getLastPointer().getX();
        sy += track.getLastPointer().getY();
    }
    x = sx / static_cast<float>(m_trackers.size());
    y = sy / static_cast<float>(m_trackers.size());
}

BaseGesture::State MultiFingerGesture::onStartCallback()
{
    m_context.radius = getRadius();
    getAnchar(m_context.anchorX, m_context.anchorY);
    m_context.pointerCount = static_cast<int>(m_trackers.size());
    if (m_onStart) m_onStart(m_context);
    return ACTIVE;
}

BaseGesture::State MultiFingerGesture::onUpdateCallback(const MotionEvent& e)
{
    const State r = updatePointerEvent(e);
    if (r != ACTIVE) return r;
    getAnchar(m_context.anchorX, m_context.anchorY);
    m_context.pointerCount = static_cast<int>(m_trackers.size());
    if (m_onUpdate) m_onUpdate(m_context);
    return ACTIVE;
}

BaseGesture::State MultiFingerGesture::onEndCallback()
{
    getAnchar(m_context.anchorX, m_context.anchorY);
    // Zero after a normal lift, but still the number of tracked contacts when reset() ends the
    // gesture early.
    m_context.pointerCount = static_cast<int>(m_trackers.size());
    if (m_onEnd) m_onEnd(m_context);
    return ENDED;
}

}  // namespace Brush2
