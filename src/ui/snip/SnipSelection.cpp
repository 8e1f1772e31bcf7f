/*
 * Holds the state machine behind one screen's selection. A press leaves Hovering, a drag sizes the
 * area, the release makes it Selected, and a drawing tool moves on to Annotating, after which the
 * area stays fixed. Nothing leads back to Hovering, so each capture needs a new object.
 */
#include "SnipSelection.h"

#include <cmath>

SnipSelection::SnipSelection(const QRectF& display, QList<SnipUtil::WindowInfo> windows, double primaryHeight)
    : m_display(display), m_windows(std::move(windows)), m_primaryHeight(primaryHeight), m_capture(display)
{
}

void SnipSelection::mouseMoved(QPointF m)
{
    if (m_state != Hovering) return;
    // Clipped, so a window spanning two screens is highlighted here only in its part on this
    // display.
    m_capture =
        SnipUtil::intersect(SnipUtil::windowUnderMouse(m_windows, m, m_display, m_primaryHeight), m_display);
}

SnipSelection::Outcome SnipSelection::mouseDown(QPointF m, int clickCount)
{
    const Outcome outcome = clickCount == 2 && m_state != Hovering ? Outcome::Ok : Outcome::None;
    if (m_state == Hovering) {
        m_state = Pressed;
        // m_capture is left alone, so a click without a drag selects the hovered window.
        m_start = m;
    } else if (m_state == Selected) {
        m_start = m;
        m_capture = SnipUtil::uniformRect(m_capture);
        m_drag = m_capture;
        m_direction = SnipUtil::dragDirectionFromPoint(m, m_capture);
    }
    if (m_state != Annotating) {
        m_toolbar = false;
        return outcome;
    }
    // A shape must begin inside the selection; otherwise m_drawing stays false and the drag and
    // release are ignored.
    if (!SnipUtil::isPointInRect(m, m_capture)) return outcome;
    m_begin = m;
    m_drawing = true;
    m_points.clear();
    return outcome;
}

void SnipSelection::mouseDragged(QPointF m)
{
    if (m_state == Pressed || m_state == Selecting) {
        m_state = Selecting;
        m_end = m;
        m_capture = SnipUtil::dragSelection(m_start, m_end, m_display);
    } else if (m_state == Annotating && m_drawing) {
        Annotation a;
        a.type = m_drawType;
        if (m_drawType == Pen) {
            m_points.append(m);
            a.points = m_points;
        } else {
            a.begin = m_begin;
            a.end = m;
        }
        m_current = a;
    } else if (m_state == Selected && m_direction != -1) {
        // Works step by step: m_start moves to the returned end point, so the next move is
        // measured from there.
        const SnipUtil::Adjusted a = SnipUtil::adjust(m_direction, m_drag, m_start, m, m_display);
        m_drag = a.dragRect;
        m_capture = SnipUtil::intersect(a.captureRect, m_display);
        m_start = a.endPoint;
        m_tip = true;
    }
}

void SnipSelection::mouseUp(QPointF m)
{
    if (m_state == Pressed || m_state == Selecting) m_state = Selected;
    if (m_state != Annotating) {
        m_toolbar = true;
        m_tip = false;
        return;
    }
    if (!m_drawing) return;
    m_drawing = false;
    Annotation a;
    a.type = m_drawType;
    if (m_drawType == Pen) {
        a.points = m_points;
    } else {
        a.begin = m_begin;
        a.end = m;
    }
    m_annotations.append(a);
    // Dropped once stored, so the shape is not held both as finished and in progress.
    m_current.reset();
}

SnipSelection::Outcome SnipSelection::toolClicked(int tag)
{
    if (tag == 0) return Outcome::Cancel;
    if (tag == 1) return Outcome::Ok;
    if (tag >= 2 && tag <= 6) {
        // Tag 2 gives Rectangle (0), tag 6 gives Text (4).
        m_drawType = tag - 2;
        m_state = Annotating;
    }
    return Outcome::None;
}

void SnipSelection::addText(QPointF begin, QPointF end, const QString& text)
{
    m_drawing = false;
    Annotation a;
    a.type = Text;
    a.begin = begin;
    a.end = end;
    a.text = text;
    m_annotations.append(a);
}

QRect SnipSelection::outputRect() const
{
    const QRectF r = SnipUtil::intersect(m_capture, m_display);
    if (r.isEmpty()) return {};
    // Global (y up) to the display's own coordinates (y down from its top edge).
    const double x = r.x() - m_display.x();
    const double y = m_display.y() + m_display.height() - (r.y() + r.height());
    // On a 1920 by 1080 display at the origin, x 100.5, y 200.25, 300 by 400 gives a top of 1080 -
    // 600.25 = 479.75. Rounded outwards, the result starts at (100, 479) and measures 301 by 401.
    const int left = int(std::floor(x)), top = int(std::floor(y));
    const int right = int(std::ceil(x + r.width())), bottom = int(std::ceil(y + r.height()));
    return QRect(left, top, right - left, bottom - top);
}
