#pragma once

#include <QLabel>

class QMovie;

// Plays an animated image file while it is visible. Main thread.
class MovieLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setMovieFile(const QString& path);
    void startMovie();
    void stopMovie();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QMovie* m_movie = nullptr;
};
