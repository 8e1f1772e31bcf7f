/*
 * Paints a green frame along the widget's own edges and gives the window helper a matching ring as
 * its region, so the painted line and the region must keep one width.
 */
#include "RectangleWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "window/TranslucentWindow.h"

namespace {
const QColor kColour(22, 200, 104);
constexpr int kLine = 10;
}  // namespace

RectangleWidget::RectangleWidget(QWidget* parent) : QWidget(parent)
{
    // The frame's line is the window: what it surrounds stays the screen's, with a compositor or without.
    zuv::platform::makeTranslucentWindow(this, [this] {
        return QRegion(rect()) - QRegion(rect().adjusted(kLine / 2, kLine / 2, -kLine / 2, -kLine / 2));
    }, kColour);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void RectangleWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void RectangleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 10-wide pen is centred on the widget's edge: its outer half is clipped and 5 pixels
    // show, matching the ring's kLine / 2.
    painter.setPen(QPen(kColour, kLine, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 1, 1);
}
