#include "SecondMainWindow.h"

#include <QScreen>

SecondMainWindow::SecondMainWindow(QWidget* parent) : ZUVMainWidget(parent)
{
    setObjectName("SecondMainWindow");
    resize(1280, 720);
}

void SecondMainWindow::moveToScreen(QScreen* screen)
{
    if (!screen) return;
    setGeometry(screen->availableGeometry());
}
