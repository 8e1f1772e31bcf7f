/*
 * Gives widgets a background drawn by the style and, with moveByDrag set, hands a left press to
 * the window system, which then moves the whole window.
 */
#include "ZUVWidgetExt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWindow>

ZUVWidgetExt::ZUVWidgetExt(QWidget* parent) : QWidget(parent) {}

void ZUVWidgetExt::setFixedSize(int width, int height)
{
    QWidget::setFixedSize(width, height);
}

void ZUVWidgetExt::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && moveByDrag) {
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

void ZUVWidgetExt::paintEvent(QPaintEvent* event)
{
    // A QWidget subclass does not draw its style sheet background by itself; the style has to be
    // asked for it.
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(0, 0, width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}
