/*
 * Paints one of five shapes in the mark colour, scaled to the label's size; both setters schedule
 * a repaint.
 */
#include "MarkLabel.h"

#include <QPainter>

void MarkLabel::setMarkColor(const QColor& color)
{
    m_color = color;
    update();
}

void MarkLabel::setMarkGraph(const MarkGraph& graph)
{
    m_graph = graph;
    update();
}

void MarkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(m_color, 1, Qt::SolidLine));
    const int w = width(), h = height();
    switch (m_graph) {
    case Wave:
        // Angles count in sixteenths of a degree from three o'clock, so 180 * 16 is a half turn:
        // the left arc bulges up, the right one, swept clockwise, down.
        painter.drawArc(QRect(0, 0, w / 2, h), 0, 180 * 16);
        painter.drawArc(QRect(w / 2, 0, w / 2, h), 0, -180 * 16);
        break;
    case Line: painter.drawLine(0, h / 2, w, h / 2); break;
    case Ellipse: painter.drawEllipse(QRect(0, 0, w, h)); break;
    case Rect: painter.drawRect(rect()); break;
    case FilledRect: painter.fillRect(rect(), QBrush(m_color, Qt::SolidPattern)); break;
    }
}
