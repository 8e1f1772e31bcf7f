/*
 * Draws a half-transparent bubble whose outline, a single path, serves both the painting and the
 * window shape used without a compositor. The anchor from setPos is only stored; the move happens
 * at the next show, once the height is known. Closing deletes the object, so it must live on the
 * heap and its pointer is dead afterwards.
 */
#include "ArrowWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include "window/TranslucentWindow.h"

ArrowWidget::ArrowWidget(const QString& text, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositor the bubble's outline is the window; its half-dark fill over the light
    // grey reads as it does over a light desktop.
    zuv::platform::makeTranslucentWindow(
        this, [this] { return zuv::platform::shapeOf(bubblePath(), size()); }, QColor(214, 214, 214));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setContentsMargins(15, 15, 15, 15);
    setStyleSheet("QWidget { color: white;}");
    m_label = new QLabel(text, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(QFont("Yahei", 12));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    layout->setSpacing(0);
    // The inset of 20 exceeds the 16 px arrow strip, so the text stays clear of the arrow. The
    // widget's own 15 px margins come on top.
    layout->setContentsMargins(m_textInset, 0, 0, 0);
    adjustSize();
}

void ArrowWidget::setPos(int x, int y)
{
    m_x = x;
    m_y = y;
}

void ArrowWidget::setCenterWidget(QWidget* widget)
{
    // The caller's widget replaces the text in the bubble's row.
    if (!widget)
        return;
    m_label->hide();
    // The layout reparents the widget to the bubble, which from then on owns it.
    layout()->addWidget(widget);
    adjustSize();
}

void ArrowWidget::showEvent(QShowEvent* event)
{
    move(placeFor(m_x, m_y, height()));
    QWidget::showEvent(event);
}

void ArrowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawPath(bubblePath());
}

QPainterPath ArrowWidget::bubblePath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(m_arrowSize, 0, width() - m_arrowSize, height()), 4, 4);
    QPolygonF triangle;
    // With a height of 40 the tip lies at (8, 20) and the base runs from (16, 28) to (16, 12),
    // flush with the rounded box.
    triangle << QPointF(8, height() / 2) << QPointF(m_arrowSize, (height() + m_arrowSize) / 2)
             << QPointF(m_arrowSize, (height() - m_arrowSize) / 2);
    path.addPolygon(triangle);
    return path;
}
