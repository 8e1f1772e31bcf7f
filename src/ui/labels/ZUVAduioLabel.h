#pragma once

#include <QLabel>

// A participant's microphone level as a vertical pill filling from the bottom. Main thread.
class ZUVAduioLabel : public QLabel {
    Q_OBJECT
public:
    explicit ZUVAduioLabel(QWidget* parent = nullptr);

    void setVolume(int volume);
    void setVolumeRange(int minimum, int maximum);
    void showVolumeIndication(bool show);
    void setMargins(double left, double top, double right, double bottom);

    int volume() const { return m_volume; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    QRectF track() const { return m_track; }
    // The filled height for the current volume (0 when nothing is drawn).
    double levelHeight() const;

    // The screen's DPI / 96: the margins are given at 96 DPI.
    double m_scale = 1.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_volume = 0;
    QRectF m_track;
    bool m_show = true;
    double m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};
