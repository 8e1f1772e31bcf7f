/*
 * Ties an animation to the label's visibility, so that a hidden label spends no time on decoding
 * frames.
 */
#include "MovieLabel.h"

#include <QMovie>

void MovieLabel::setMovieFile(const QString& path)
{
    // One QMovie, owned by the label, is reused for later files. Setting a file does not start it;
    // on a label already visible, call startMovie.
    if (!m_movie)
        m_movie = new QMovie(this);
    m_movie->setFileName(path);
    setMovie(m_movie);
}

void MovieLabel::startMovie()
{
    if (m_movie)
        m_movie->start();
}

void MovieLabel::stopMovie()
{
    if (m_movie)
        m_movie->stop();
}

void MovieLabel::showEvent(QShowEvent* event)
{
    startMovie();
    QLabel::showEvent(event);
}

void MovieLabel::hideEvent(QHideEvent* event)
{
    stopMovie();
    QLabel::hideEvent(event);
}
