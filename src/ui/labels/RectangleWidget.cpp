#include "RectangleWidget.h"

#include <QMouseEvent>
#include <QPainter>

RectangleWidget::RectangleWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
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
    painter.setPen(QPen(QColor(22, 200, 104), 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 1, 1);
}
