#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QTimer>

// Push button playing a sequence of still images every 500 ms. Main thread.
class ZUVMovieButton : public QPushButton {
    Q_OBJECT
public:
    explicit ZUVMovieButton(QWidget* parent = nullptr);
    void setPixmap(const QString& path);
    void setMovie(QList<QString>& frames);
    void startMovie();
    void stopMovie();
    int frameIndex() const { return m_index; }
    bool isPlaying() const { return m_timer.isActive(); }
    void advance(); // one timer tick

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_still;
    QList<QString> m_frames;
    int m_index = 0;
    QTimer m_timer;
};
