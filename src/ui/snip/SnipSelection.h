#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

#include "SnipUtil.h"

// The selection of one display of the region screenshot: the capture states and what the mouse and
// the tool bar do to the selection and the annotations, in global coordinates. No windows: the
// panels feed it events and draw what it holds. Main thread.
class SnipSelection {
public:
    enum State { Never = 0, Hovering = 1, Pressed = 2, Selecting = 3, Selected = 4, Annotating = 5 };
    enum DrawType { Rectangle = 0, Ellipse = 1, Arrow = 2, Pen = 3, Text = 4 };
    enum class Outcome { None, Cancel, Ok };

    struct Annotation {
        int type = Rectangle;
        QPointF begin, end;
        QList<QPointF> points;
        QString text;
    };

    SnipSelection(const QRectF& display, QList<SnipUtil::WindowInfo> windows, double primaryHeight);

    void mouseMoved(QPointF m);
    // A double click in any state but hovering asks to deliver.
    Outcome mouseDown(QPointF m, int clickCount);
    void mouseDragged(QPointF m);
    void mouseUp(QPointF m);
    // Tags of the tool bar: 0 cancel, 1 OK, 2 to 6 the drawing tools.
    Outcome toolClicked(int tag);
    // A finished text box: begin its top-left, end its bottom-right corner.
    void addText(QPointF begin, QPointF end, const QString& text);

    State state() const { return m_state; }
    QRectF captureRect() const { return m_capture; }
    QRectF dragRect() const { return m_drag; }
    int drawType() const { return m_drawType; }
    bool toolbarVisible() const { return m_toolbar; }
    bool tipVisible() const { return m_tip; }
    const QList<Annotation>& annotations() const { return m_annotations; }
    const std::optional<Annotation>& current() const { return m_current; }
    // The delivered area: the selection on the display, in the display's own top-left coordinates,
    // made integral outwards.
    QRect outputRect() const;

private:
    QRectF m_display;
    QList<SnipUtil::WindowInfo> m_windows;
    double m_primaryHeight;
    State m_state = Hovering;
    QRectF m_capture, m_drag;
    QPointF m_start, m_end, m_begin;
    int m_direction = -1;
    int m_drawType = Rectangle;
    bool m_drawing = false;
    bool m_toolbar = false, m_tip = false;
    QList<QPointF> m_points;
    QList<Annotation> m_annotations;
    std::optional<Annotation> m_current;
};
