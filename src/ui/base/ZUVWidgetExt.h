#pragma once

#include <QWidget>

// Widget of the UI library that paints its style-sheet background and can be dragged by its body.
// Main thread.
class ZUVWidgetExt : public QWidget {
    Q_OBJECT
public:
    explicit ZUVWidgetExt(QWidget* parent = nullptr);

    void setFixedSize(int width, int height);

    float dpiScale = 1.0f;
    bool firstShow = true;
    bool moveByDrag = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
