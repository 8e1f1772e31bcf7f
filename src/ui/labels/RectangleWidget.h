#pragma once

#include <QWidget>

// Green frame laid over a region; swallows presses. Main thread.
class RectangleWidget : public QWidget {
    Q_OBJECT
public:
    explicit RectangleWidget(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
