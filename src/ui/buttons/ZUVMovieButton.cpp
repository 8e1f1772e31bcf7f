/*
 * Shows a still picture or steps through image files on a timer, drawing the current one centred
 * and in proportion.
 */
#include "ZUVMovieButton.h"

#include <QPainter>

ZUVMovieButton::ZUVMovieButton(QWidget* parent) : QPushButton(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &ZUVMovieButton::advance);
}

void ZUVMovieButton::setPixmap(const QString& path)
{
    m_still = QPixmap(path);
    update();
}

void ZUVMovieButton::setMovie(QList<QString>& frames)
{
    m_frames = frames;
}

void ZUVMovieButton::startMovie()
{
    m_index = 0;
    if (!m_timer.isActive())
        m_timer.start();
}

void ZUVMovieButton::stopMovie()
{
    if (m_timer.isActive())
        m_timer.stop();
}

// Loads one file per tick. The tick after the last frame only rewinds, so three frames take four
// ticks, 2 s, and the last stays up for two. An empty list stops the timer.
void ZUVMovieButton::advance()
{
    if (m_frames.isEmpty()) {
        m_timer.stop();
        return;
    }
    if (m_index < m_frames.size()) {
        m_still = QPixmap(m_frames.at(m_index));
        update();
        ++m_index;
    } else {
        m_index = 0;
    }
}

void ZUVMovieButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_still.isNull())
        return;
    const QPixmap scaled = m_still.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}
