#include "SecondMainWindow.h"

#include <QScreen>
#include <QVBoxLayout>

SecondMainWindow::SecondMainWindow(QWidget* parent) : ZUVMainWidget(parent)
{
    setObjectName("SecondMainWindow");
    contentLayout = new QVBoxLayout(this);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    resize(1280, 720);
}

void SecondMainWindow::moveToScreen(QScreen* screen)
{
    if (!screen) return;
    setGeometry(screen->availableGeometry());
}
