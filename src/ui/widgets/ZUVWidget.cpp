/*
 * Turns a widget's life events into signals, lets style sheets paint it and computes a fitted
 * geometry. Each event handler emits its signal before it calls the QWidget handler, so listeners
 * run before the default handling.
 */
#include "ZUVWidget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

QRect ZUVWidget::adjustedGeometry(const QSize& size, const QRect& area, bool hasParent)
{
    // Keeps 20 pixels free in each direction. A 2000 by 600 widget on a 1920 by 1080 screen at the
    // origin becomes 1900 by 600, placed at x 10 and y 240.
    const QSize fitted(std::min(size.width(), area.width() - 20), std::min(size.height(), area.height() - 20));
    // A child's position is relative to its parent, so the parent's own position in area must not
    // be added.
    if (hasParent)
        return QRect(QPoint(0, 0), fitted);
    return QRect(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

void ZUVWidget::adjust(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* parent = widget->parentWidget();
    QRect area;
    if (parent)
        area = parent->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    widget->setGeometry(adjustedGeometry(widget->size(), area, parent != nullptr));
}

void ZUVWidget::adjust()
{
    adjust(this);
}

void ZUVWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void ZUVWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    option.rect = rect();
    // A QWidget subclass with its own paintEvent gets no style-sheet background unless it draws
    // PE_Widget itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}

void ZUVWidget::resizeEvent(QResizeEvent* event)
{
    emit resized();
    QWidget::resizeEvent(event);
}

void ZUVWidget::closeEvent(QCloseEvent* event)
{
    // A close that an event filter has stopped, such as a refusal in ZUVTitleBar, does not get
    // here and emits nothing.
    emit closed();
    QWidget::closeEvent(event);
}

void ZUVWidget::showEvent(QShowEvent* event)
{
    emit visibleChanged(true);
    QWidget::showEvent(event);
}

void ZUVWidget::hideEvent(QHideEvent* event)
{
    emit visibleChanged(false);
    QWidget::hideEvent(event);
}
