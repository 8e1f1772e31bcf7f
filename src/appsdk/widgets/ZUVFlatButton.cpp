#include "ZUVFlatButton.h"

#include "ZuvUtil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

ZUVFlatButton::ZUVFlatButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ZUVFlatButton::setBackgroundColor(const QColor& color)
{
    normal = color;
    hover = color;
    hover.setAlphaF(0.5);
    pressed = color;
    showColor(normal);
}

void ZUVFlatButton::showColor(const QColor& color)
{
    current = color;
    update();
}

void ZUVFlatButton::enterEvent(QEnterEvent* /*event*/)
{
    alreadyExitedValue = false;
    showColor(hover);
    if (showHandValue) {
        setCursor(Qt::PointingHandCursor);
    }
}

void ZUVFlatButton::leaveEvent(QEvent* /*event*/)
{
    alreadyExitedValue = true;
    showColor(normal);
    if (showHandValue) {
        setCursor(Qt::ArrowCursor);
    }
}

void ZUVFlatButton::mousePressEvent(QMouseEvent* event)
{
    alreadyExitedValue = false;
    showColor(pressed);
    leftDownValue = event->button() == Qt::LeftButton;
}

void ZUVFlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    showColor(hover);
    // While the button holds the pointer Qt sends its Leave only after the release: where the
    // release happens tells whether the pointer left.
    if (!rect().contains(event->position().toPoint())) alreadyExitedValue = true;
    if (alreadyExitedValue) {
        showColor(normal);
        return;
    }
    if (leftDownValue && isEnabled()) {
        const quint64 now = static_cast<quint64>(util::getTickCount() / 1000);
        const quint64 previous = triggerStamp;
        triggerStamp = now;
        if (now != previous) {
            QPointer<ZUVFlatButton> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) emit self->action(self);
            });
        }
    }
    showColor(normal);
    alreadyExitedValue = true;
}

void ZUVFlatButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(current);
    painter.drawRoundedRect(rect(), 3, 3);
    // A picture and a title: the picture above, the title under it, as a toolbar item shows them;
    // either alone sits in the middle.
    const bool pictured = !icon().isNull();
    const QSize s = pictured ? iconSize() : QSize();
    const int gap = 2;
    const int textHeight = text().isEmpty() ? 0 : fontMetrics().height();
    const int top = (height() - s.height() - (pictured && textHeight ? gap : 0) - textHeight) / 2;
    if (pictured) icon().paint(&painter, QRect(QPoint((width() - s.width()) / 2, top), s));
    if (textHeight) {
        painter.setPen(palette().color(QPalette::ButtonText));
        const int y = pictured ? top + s.height() + gap : top;
        painter.drawText(QRect(0, y, width(), textHeight), Qt::AlignCenter, text());
    }
}
