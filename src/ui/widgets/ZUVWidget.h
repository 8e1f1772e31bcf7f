#pragma once

#include <QWidget>

// Plain base widget of the ZUVDpl set: reports its life events, paints style-sheet backgrounds and
// can fit a widget into its parent or the screen. Main thread.
class ZUVWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZUVWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    static void adjust(QWidget* widget);
    void adjust();
    // The geometry adjust gives a widget of the given size inside area (a parent when hasParent).
    static QRect adjustedGeometry(const QSize& size, const QRect& area, bool hasParent);

signals:
    void closed();
    void resized();
    void doubleClicked();
    void visibleChanged(bool visible);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
