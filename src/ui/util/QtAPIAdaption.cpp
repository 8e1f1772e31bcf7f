/*
 * Answers each geometry query from the primary screen's full geometry and ignores the widget
 * passed in; without a screen the rectangle is null, giving size 0 x 0 at (0, 0).
 */
#include "QtAPIAdaption.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QRect primaryGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
} // namespace

QRect QtAPIAdaption::availableGeometry(const QWidget*) { return primaryGeometry(); }
QRect QtAPIAdaption::availableGeometry() { return primaryGeometry(); }
QRect QtAPIAdaption::screenGeometry(const QWidget*) { return primaryGeometry(); }
QSize QtAPIAdaption::desktopSize() { return primaryGeometry().size(); }
QPoint QtAPIAdaption::desktopPosition() { return primaryGeometry().topLeft(); }
