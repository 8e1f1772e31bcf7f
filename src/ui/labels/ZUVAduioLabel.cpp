/*
 * Draws a level as a rounded track with a filled part rising from its bottom. The setters store
 * the state and resizeEvent computes the track that levelHeight() and paintEvent share.
 */
#include "ZUVAduioLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ZUVAduioLabel::ZUVAduioLabel(QWidget* parent) : QLabel(parent) {}

void ZUVAduioLabel::setVolume(int volume)
{
    m_volume = std::min(volume, m_maximum);
    update();
}

void ZUVAduioLabel::setVolumeRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum of 0 or equal to the minimum keeps the old one: (0, 0) on a new label leaves 0 to
    // 100.
    if (maximum != 0 && maximum != minimum)
        m_maximum = maximum;
}

void ZUVAduioLabel::showVolumeIndication(bool show)
{
    m_show = show;
    if (!show)
        m_volume = 0;
    update();
}

void ZUVAduioLabel::setMargins(double left, double top, double right, double bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void ZUVAduioLabel::resizeEvent(QResizeEvent*)
{
    const double left = m_left * m_scale, top = m_top * m_scale, right = m_right * m_scale,
                 bottom = m_bottom * m_scale;
    int w = static_cast<int>(width() - left - right);
    // An odd width grows by one, 7 to 8, so the radius is whole.
    if (w % 2)
        ++w;
    m_track = QRectF(left, top, w, height() - top - bottom);
}

double ZUVAduioLabel::levelHeight() const
{
    if (!m_show || m_maximum == m_minimum || m_volume <= 0)
        return 0;
    // With the range 0 to 100 and a track 40 high, volume 50 fills 20.
    return m_volume * (m_track.height() / (m_maximum - m_minimum));
}

void ZUVAduioLabel::paintEvent(QPaintEvent*)
{
    if (!m_show || m_maximum == m_minimum || m_volume <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = m_track.width() / 2;
    painter.setBrush(QColor(93, 95, 107));
    painter.drawRoundedRect(m_track, radius, radius);
    const double level = levelHeight();
    // The gradient spans the widget, not the fill, so a given height keeps its colour as the level
    // moves.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(50, 205, 51));
    gradient.setColorAt(1, QColor(72, 168, 56));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(m_track.x(), m_track.y() + m_track.height() - level, m_track.width(), level), radius,
                            radius);
}
