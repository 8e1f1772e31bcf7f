#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Screen-geometry answers of the UI; all of them consult the primary screen only. Main thread.
class QtAPIAdaption {
public:
    static QRect availableGeometry(const QWidget* widget);
    static QRect availableGeometry();
    static QRect screenGeometry(const QWidget* widget);
    static QSize desktopSize();
    static QPoint desktopPosition();
};
