#pragma once

#include <QPainterPath>
#include <QWidget>

class QLabel;

// Dark tool-tip bubble with an arrow on its left, pointing at an anchor point. Main thread.
class ArrowWidget : public QWidget {
    Q_OBJECT
public:
    explicit ArrowWidget(const QString& text, QWidget* parent = nullptr);
    void setPos(int x, int y);
    void setCenterWidget(QWidget* widget);
    // Where the bubble's top-left goes for an anchor and its height.
    static QPoint placeFor(int x, int y, int height) { return QPoint(x, y - height / 2); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPainterPath bubblePath() const;
    int m_textInset = 20;
    int m_arrowSize = 16;
    int m_x = 0;
    int m_y = 0;
    QLabel* m_label = nullptr;
};
