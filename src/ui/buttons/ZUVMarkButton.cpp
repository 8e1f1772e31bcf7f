/*
 * Keeps a small mark label pinned to one corner of a tool button and places it anew on each resize
 * and each change of the mark's size or graph.
 */
#include "ZUVMarkButton.h"

ZUVMarkButton::ZUVMarkButton(QWidget* parent) : QToolButton(parent)
{
    m_mark = new MarkLabel(this);
    m_mark->setFixedSize(4, 4);
    m_mark->clear();
    m_mark->hide();
}

// Returns false and leaves *out alone for any value but the four corners. On the right, x runs
// from the button's right edge to the mark's left edge: a 40 by 30 button with x 10, y 3 and a
// mark 4 high gives (30, 23).
bool ZUVMarkButton::markPosition(const QSize& b, int x, int y, Qt::Alignment corner, int mh, QPoint* out)
{
    if (corner == (Qt::AlignLeft | Qt::AlignTop))
        *out = QPoint(x, y);
    else if (corner == (Qt::AlignRight | Qt::AlignTop))
        *out = QPoint(b.width() - x, y);
    else if (corner == (Qt::AlignLeft | Qt::AlignBottom))
        *out = QPoint(x, b.height() - y - mh);
    else if (corner == (Qt::AlignRight | Qt::AlignBottom))
        *out = QPoint(b.width() - x, b.height() - y - mh);
    else
        return false;
    return true;
}

void ZUVMarkButton::placeMark()
{
    QPoint p;
    if (markPosition(size(), m_x, m_y, m_corner, m_mark->height(), &p))
        m_mark->move(p);
}

void ZUVMarkButton::setMarkColor(const QColor& color)
{
    m_mark->setMarkColor(color);
    m_mark->show();
}

void ZUVMarkButton::setMarkGraph(const MarkGraph& graph)
{
    m_mark->setMarkGraph(graph);
    m_mark->show();
    placeMark();
}

void ZUVMarkButton::setMarkSize(int width, int height)
{
    m_mark->setFixedSize(width, height);
    placeMark();
}

void ZUVMarkButton::setMarkPos(int x, int y, Qt::Alignment corner)
{
    m_x = x;
    m_y = y;
    m_corner = corner;
}

void ZUVMarkButton::resizeEvent(QResizeEvent* event)
{
    placeMark();
    QToolButton::resizeEvent(event);
}
