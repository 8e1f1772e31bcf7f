/*
 * Draws a checkable picture tile by hand and turns a release in its top right corner into a delete
 * request instead of a click. The setters store pictures and flags that paintEvent combines in
 * layers; hovering only decides whether the close picture shows.
 */
#include "ZUVSkinButton.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ZUVSkinButton::ZUVSkinButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A path that doesn't exist keeps the earlier picture.
void ZUVSkinButton::setBackgroundImage(const QString& path)
{
    if (QFileInfo::exists(path))
        m_background = QPixmap(path);
    update();
}

void ZUVSkinButton::setCheckedImage(const QString& path) { m_checkedPixmap = QPixmap(path); }
void ZUVSkinButton::setCloseImage(const QString& path) { m_closePixmap = QPixmap(path); }
void ZUVSkinButton::setCenterText(const QString& text) { m_centerText = text; }
void ZUVSkinButton::setBorder(bool border) { m_border = border; }

void ZUVSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (inDeleteCorner(size(), event->position().toPoint()) && !m_closePixmap.isNull()) {
        // The base handler is skipped, so the tile neither toggles nor emits clicked, and
        // setDown(false) has to end the pressed look. The button must outlive the closed signal,
        // as it is still used after it.
        emit closed(property("image").toString());
        event->accept();
        setDown(false);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void ZUVSkinButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ZUVSkinButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ZUVSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int W = width(), H = height();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, W, H), m_radius, m_radius);
    painter.setClipPath(rounded);
    if (!m_background.isNull()) {
        // Fills the tile and crops the rest: a 200 by 200 picture on a 100 by 60 tile scales to
        // 100 by 100 and starts at y = -20.
        const QPixmap scaled = m_background.scaled(W, H, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
        painter.drawPixmap((W - scaled.width()) / 2, (H - scaled.height()) / 2, scaled);
        if (m_border) {
            painter.setPen(QPen(QColor(240, 238, 238), 2));
            painter.drawPath(rounded);
        }
    }
    // The opaque fill covers the picture and border, so it has to come before the check marker and
    // the text.
    if (!m_centerText.isEmpty())
        painter.fillPath(rounded, QColor(94, 97, 102));
    if (isChecked()) {
        if (m_checkedPixmap.isNull()) {
            painter.setPen(QPen(QColor("#4D4DFF"), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(rounded);
        } else {
            painter.drawPixmap(W - 30, H - 30, m_checkedPixmap);
        }
    }
    if (!m_centerText.isEmpty()) {
        painter.setPen(QColor("#FFFFFF"));
        painter.drawText(QRect(0, 0, W, H), Qt::AlignCenter, m_centerText);
    }
    if (m_hovered && !m_closePixmap.isNull() && !isChecked())
        painter.drawPixmap(W - 16, 1, m_closePixmap);
}
