#pragma once

#include <QPixmap>
#include <QPushButton>

// Checkable picture tile with rounded corners, a check marker, an optional caption and a delete
// corner (the skin and background pickers). Main thread.
class ZUVSkinButton : public QPushButton {
    Q_OBJECT
public:
    explicit ZUVSkinButton(QWidget* parent = nullptr);
    void setBackgroundImage(const QString& path);
    void setCheckedImage(const QString& path);
    void setCloseImage(const QString& path);
    void setCenterText(const QString& text);
    void setBorder(bool border);
    // The delete corner of a W x H tile: x > W - 16 and y <= 15.
    static bool inDeleteCorner(const QSize& size, const QPoint& p) { return p.x() > size.width() - 16 && p.y() <= 15; }

signals:
    void closed(QString image);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QPixmap m_checkedPixmap;
    QPixmap m_closePixmap;
    QString m_centerText;
    int m_radius = 4;
    bool m_border = false;
    bool m_hovered = false;
};
