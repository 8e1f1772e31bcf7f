#pragma once

#include <QToolButton>

class QPushButton;
class ZUVAduioLabel;

// Tool button with a separate drop-down arrow part and a microphone level bar. Main thread.
class ZUVMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZUVMenuButton(QWidget* parent = nullptr);
    void setMenuButtonVisible(bool visible);
    void setMenuButtonPos(int x, int y, Qt::Alignment alignment);
    void setVolume(int volume);
    void setVolumeRange(int minimum, int maximum);
    void showVolumeIndication(bool show);
    void setVolumeGeometry(double x, double y, double width, double height);
    QPushButton* menuButton() const { return m_menu; }
    ZUVAduioLabel* levelBar() const { return m_level; }
    static QRect levelGeometry(int buttonWidth, double x, double y, double width, double height);
    // Multiplies the volume bar's place and size (DPI / 96); lays it out again at once.
    void setScale(double scale);
    double scale() const { return m_scale; }

signals:
    void sgnClicked(QPoint globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeParts();
    QPushButton* m_menu = nullptr;
    int m_menuX = 2;
    int m_menuY = 5;
    Qt::Alignment m_alignment = Qt::AlignRight | Qt::AlignTop;
    ZUVAduioLabel* m_level = nullptr;
    double m_gx = 4.0, m_gy = 6.0, m_gw = 8.0, m_gh = 12.0;
    double m_scale = 1.0;
};
